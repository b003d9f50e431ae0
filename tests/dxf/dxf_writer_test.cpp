// DXF group writer: exact bytes of groups, numbers, handles, and the encoding of texts and names into the file's
// code page.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "dxf/dxf_entities_out.h"
#include "dxf/dxf_objects_out.h"
#include "dxf/dxf_writer.h"

namespace {

// One row of the table test. `kind` picks the case of the switch and with it which of `text`,
// `real` and `number` is read; the other fields are filler. A kind without a case writes nothing,
// so its row fails against a non-empty `expected`.
struct GroupCase {
    const char* what;
    int32_t code;
    char kind; // 's' string, 'i' int, 'l' long, 'r' real, 't' text
    const char* text;
    double real;
    int32_t number;
    std::string expected;
};

TEST(DXFGroupWriter, WritesCodeAndValueLinesWithCRLF) {
    // Codes are right-aligned in three columns and integers in six: 7 becomes five blanks and the
    // digit, -12 three blanks and three characters. A code of four digits simply takes the room it
    // needs.
    const GroupCase cases[] = {
        {"a section head, 14 bytes", 0, 's', "SECTION", 0, 0, "  0\r\nSECTION\r\n"},
        {"a two-digit code takes one blank", 62, 'i', nullptr, 0, 7, " 62\r\n     7\r\n"},
        {"a negative integer keeps its sign before the digits", 62, 'i', nullptr, 0, -12, " 62\r\n   -12\r\n"},
        {"a four-digit code has no blank", 1001, 's', "ACAD", 0, 0, "1001\r\nACAD\r\n"},
        {"zero is 0.0", 10, 'r', nullptr, 0.0, 0, " 10\r\n0.0\r\n"},
        {"a whole number keeps one decimal", 10, 'r', nullptr, 1189, 0, " 10\r\n1189.0\r\n"},
        {"a quarter", 20, 'r', nullptr, 0.25, 0, " 20\r\n0.25\r\n"},
        {"a negative half", 20, 'r', nullptr, -0.5, 0, " 20\r\n-0.5\r\n"},
        {"a text loses its trailing CRs", 1, 't', "Motor\r\r", 0, 0, "  1\r\nMotor\r\n"},
    };
    for (const GroupCase& k : cases) {
        DXFExportContext c;
        switch (k.kind) {
        case 's':
            DXFWriteGroupString(c, k.code, k.text);
            break;
        case 'i':
            DXFWriteGroupInt(c, k.code, k.number);
            break;
        case 'r':
            DXFWriteGroupReal(c, k.code, k.real);
            break;
        case 't':
            DXFWriteGroupText(c, k.code, k.text);
            break;
        }
        EXPECT_EQ(c.out, k.expected) << k.what;
        // The byte count covers both line ends as well: for the section head 3 + 2 + 7 + 2 = 14.
        EXPECT_EQ(DXFWritten(c), k.expected.size()) << k.what;
    }
}

TEST(DXFGroupWriter, RefusesCodesOutsideTheFieldAndCountsHandles) {
    DXFExportContext c;
    // A refused code leaves no half group behind: neither the code line nor the value is written,
    // and each refusal adds one beep.
    DXFWriteGroupString(c, 10000, "x");
    DXFWriteGroupString(c, -1, "x");
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.beeps, 2u);
    // The handle is written as bare capital hex under code 5, and then the counter moves on.
    // `nextHandle` is therefore the first free handle: two writes from 0x24 use 24 and 25 and
    // leave 0x26.
    c.nextHandle = 0x24;
    DXFWriteHandle(c);
    DXFWriteHandle(c);
    EXPECT_EQ(c.out, "  5\r\n24\r\n  5\r\n25\r\n");
    EXPECT_EQ(c.nextHandle, 0x26u);
    EXPECT_EQ(DXFFormatHex(0x1A0), "1A0");
    EXPECT_EQ(DXFFormatHex(0), "0");
}

TEST(DXFGroupWriter, RealsReadBackAsTheSameValue) {
    // Coordinates in millimetres are float page coordinates times 0.25: written in full, they read back exactly,
    // so two ends that are equal on the page are equal in the file, and nothing moves by a micrometre.
    const float values[] = {0.1f, 12.34567f, 297.0f, 1e-5f, -0.00001f, 99999.99f, 1234567.0f, 0.03125f, 1.0f / 3};
    for (float v : values) {
        // The text must carry the float's exact value, not its short spelling: 0.1f widens to
        // about 0.10000000149, so writing "0.1" would fail the comparison below.
        std::string text = DXFFormatReal(v);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text << ": plain decimal notation";
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        double back = 0;
        // A failed parse leaves `back` at 0, which no value in the list equals, so it shows up as
        // a mismatch without a check of the result code.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, double(v)) << text;
    }
    // Two thirds has more digits in double than a float can hold, so a detour through float inside
    // the formatter would show here.
    double precise = 2.0 / 3.0;
    double back = 0;
    std::string text = DXFFormatReal(precise);
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, precise) << "a value computed in double precision keeps it";
}

TEST(DXFGroupWriter, LineWeightsTakeTheFirstRowWhoseBoundTheWidthDoesNotExceed) {
    // Each bound itself still gives its row's weight; a little more gives the next row's.
    struct Case {
        float width;
        int32_t weight;
    };
    const Case cases[] = {
        {0.0625f, 0}, {0.1f, 0},   {0.11f, 18},  {0.5f, 18},  {0.51f, 25},  {1.0f, 25},
        {1.01f, 35},  {1.5f, 35},  {1.51f, 50},  {2.0f, 50},  {2.01f, 70},  {3.0f, 70},
        {3.01f, 100}, {4.0f, 100}, {4.01f, 140}, {6.0f, 140}, {6.01f, 200}, {32.0f, 200},
    };
    for (const Case& k : cases) {
        // `expected` is built with the integer writer, whose layout has its own test. This one
        // pins the group code 370 and the weight chosen.
        DXFExportContext c, expected;
        DXFWriteLineWeight(c, k.width);
        DXFWriteGroupInt(expected, 370, k.weight);
        EXPECT_EQ(c.out, expected.out) << "width " << k.width;
    }
    // No group for no width, nor when the file carries no weights.
    for (float none : {0.0f, -1.0f}) {
        DXFExportContext c;
        DXFWriteLineWeight(c, none);
        EXPECT_EQ(c.out, "") << none;
    }
    DXFExportContext off;
    off.lineWeights = 0;
    // A width of 2.0 gives weight 50 in the table above, so the empty output comes from the
    // switched-off weights and not from the width.
    DXFWriteLineWeight(off, 2.0f);
    EXPECT_EQ(off.out, "");
}

TEST(DXFGroupWriter, NumberedNamesWriteDigitsOverTheTemplatesEnd) {
    // The number is laid over the template from the right and the length stays the same. 12
    // replaces two zeros of "dash_0000"; the seven digits of 1234567 cover all of "SYM_0000" but
    // the S.
    EXPECT_EQ(DXFNumberedName("dash_0000", 12), "dash_0012");
    EXPECT_EQ(DXFNumberedName("dash_0000", 0), "dash_0000");
    EXPECT_EQ(DXFNumberedName("SYM_0000", 7), "SYM_0007");
    EXPECT_EQ(DXFNumberedName("Hatch_000", 31), "Hatch_031");
    EXPECT_EQ(DXFNumberedName("SYM_0000", 1234567), "S1234567") << "never over the first character";
}

TEST(DXFTextEncoding, TextsGoIntoTheCodePageWithEscapesForTheRest) {
    struct Case {
        const char* what;
        std::string utf8;
        // The bytes expected in the file. An escape is a single backslash, `U+` and four capital
        // hex digits; the doubled backslash is C++ spelling. E9 followed by `t` is no valid UTF-8
        // sequence, so that byte passes through as it is.
        std::string file;
    } cases[] = {
        {"ASCII stays", "K1 -Q2", "K1 -Q2"},
        {"A with diaeresis is one byte", "\xC3\x84", "\xC4"},
        {"the euro sign has its own byte in 1252", "\xE2\x82\xAC", "\x80"},
        {"a Greek letter is escaped", "\xCE\xA9", "\\U+03A9"},
        {"a CJK character is escaped", "\xE6\xBC\xA2", "\\U+6F22"},
        {"line breaks and tabs part words; trailing ones go", "a\nb\tc\r\n", "a b c"},
        {"a stray byte is read as its 1252 character", "\xE9t\xE9", "\xE9t\xE9"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DXFStringFromUTF8(k.utf8), k.file) << k.what;
}

TEST(DXFTextEncoding, NamesAreValidForOtherReaders) {
    struct Case {
        const char* what;
        std::string utf8;
        // Replacement goes by character, not by byte: the two bytes of the Greek letter give one
        // underscore. Texts escape such a letter, whereas names take the underscore, and an empty
        // name becomes "_" too.
        std::string name;
    } cases[] = {
        {"plain", "Wiring", "Wiring"},
        {"refused characters become underscores", "A/B:C<D>*?|=\"`;\\", "A_B_C_D_________"},
        {"blanks would be stripped by readers", " Layer 2 ", "_Layer_2_"},
        {"Latin 1 letters stay in the code page", "K\xC3\xBChlung", "K\xFChlung"},
        {"characters outside the code page", "\xCE\xA9-Netz", "_-Netz"},
        {"empty", "", "_"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DXFNameFromUTF8(k.utf8), k.name) << k.what;
}

TEST(DXFTags, FieldAndSymbolTagsNameWhatTheyHold) {
    EXPECT_EQ(DXFFieldTag(0xC1, 0), "QRB_opSymKen");
    EXPECT_EQ(DXFFieldTag(0xC6, 2), "QRB_opSymQue_NO");
    EXPECT_EQ(DXFFieldTag(0xC7, 3), "QRB_opSymTyp_typHersteller");
    EXPECT_EQ(DXFFieldTag(0xC7, 6), "QRB_opSymTyp");
    EXPECT_EQ(DXFFieldTag(0xC8, 0), "QRB_opSymBez");
    EXPECT_EQ(DXFFieldTag(0xC8, 3), "QRB_opSymBez_3");
    EXPECT_EQ(DXFFieldTag(0xCB, 0), "QRB_opSymTx3");
    EXPECT_EQ(DXFFieldTag(0xCF, 1), "QRB_opQueBez_1");
    EXPECT_EQ(DXFSymbolTag(0, 0), "QRB_opSymPict");
    EXPECT_EQ(DXFSymbolTag(0x101, 0x111), "QRB_opSymPict_LAbb_Input");
    EXPECT_EQ(DXFSymbolTag(0x203, 0), "QRB_opSymPict_LKab_C");
    EXPECT_EQ(DXFSymbolTag(0x480, 0), "QRB_opSymPict_LZus");
    EXPECT_EQ(DXFSymbolTag(0x502, 0), "QRB_opSymPict_LKon_NO");
    // The low byte 0x0C appears as three decimal digits, 012. With 0x1000 set, as in the next
    // line, the low byte selects a contact name instead.
    EXPECT_EQ(DXFSymbolTag(0x60C, 0), "QRB_opSymPict_LMod__012");
    EXPECT_EQ(DXFSymbolTag(0x1601, 0), "QRB_opSymPict_LMod_NC");
    EXPECT_EQ(DXFSymbolTag(0x700, 0), "QRB_opSymPict");
    // Contact kinds by their five low bits: the last named ones, the gap without names, the bits above left out.
    EXPECT_EQ(DXFFieldTag(0xC6, 21), "QRB_opSymQue_XO");
    EXPECT_EQ(DXFFieldTag(0xC6, 25), "QRB_opSymQue_");
    // 0x20 | 31 is 63; its five low bits are 31, which gives GZ. An unnamed kind such as 25 keeps
    // the underscore with nothing after it.
    EXPECT_EQ(DXFFieldTag(0xC6, 0x20 | 31), "QRB_opSymQue_GZ");
    EXPECT_EQ(DXFSymbolTag(0x51E, 0), "QRB_opSymPict_LKon_GA");
    EXPECT_EQ(DXFSymbolTag(0x516, 0), "QRB_opSymPict_LKon_");
    EXPECT_EQ(DXFSymbolTag(0x160E, 0), "QRB_opSymPict_LMod_3L");
}

TEST(DXFTags, DesignationsSplitIntoPlantLocationAndDevice) {
    struct Case {
        // `=` opens the plant part and `+` the location; the device keeps its `-`. A text without
        // any sign is all device, and the control characters in the last row end up in none of the
        // parts.
        std::string text, plant, location, device;
    } cases[] = {
        {"=A1-K1", "=A1", "", "-K1"},
        {"=A1+S2-K1", "=A1", "+S2", "-K1"},
        {"K1", "", "", "K1"},
        {"+S2\r-K1\x01", "", "+S2", "-K1"},
    };
    for (const Case& k : cases) {
        std::string plant, location, device;
        DXFSplitDesignation(k.text, plant, location, device);
        EXPECT_EQ(plant, k.plant) << k.text;
        EXPECT_EQ(location, k.location) << k.text;
        EXPECT_EQ(device, k.device) << k.text;
    }
}

} // namespace
