// DXF group reader: code and value lines, line ends, the end of the input, long lines, numbers, and the text
// decoder's "%%" and MTEXT codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "dxf_testutil.h"
#include "platform/locale.h"

namespace {

std::string Str(const ShortString& s) {
    return std::string(s.text, s.length);
}

TEST(DXFGroupReader, CodeLinesReadTheirDigitsOnly) {
    struct Case {
        const char* line;
        int32_t code;
    };
    // Only the digits count, so "-3" reads as 3 and no code comes out negative. The last entry's
    // 100000000 is not an exact result but a floor, compared with "at least" below.
    const Case cases[] = {{"  0", 0},
                          {" 10", 10},
                          {"999", 999},
                          {"-3", 3},
                          {"1001", 1001},
                          {"  9 ", 9},
                          {"99999999999999999999", 100000000}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        DXFTestContext t(std::string(test.line) + "\nvalue\n");
        ShortString value;
        EXPECT_GT(DXFReadGroup(t.c, value), 0);
        EXPECT_GE(t.c.groupCode, 0);
        if (test.code < 100000000)
            EXPECT_EQ(t.c.groupCode, test.code);
        else
            EXPECT_GE(t.c.groupCode, 100000000); // held below overflow, however many digits follow
        EXPECT_EQ(Str(value), "value");
    }
}

TEST(DXFGroupReader, ValuesKeepBlanksAndDropControlBytes) {
    struct Case {
        std::string value;
        std::string read;
    };
    // The last literal is split after \x01 because a hex escape takes all the hex digits that
    // follow: in one piece, "\x01c" would hold the single byte 0x1C.
    const Case cases[] = {{"ENDSEC ", "ENDSEC "},
                          {"  padded", "  padded"},
                          {"", ""},
                          {"a\tb\x01"
                           "c",
                           "abc"}};
    for (const Case& test : cases) {
        // The group behind the value shows that the value used up exactly its own line. If the
        // empty value's line were skipped, "  0" would be read as the value and the pairs would
        // shift.
        DXFTestContext t(" 1\n" + test.value + "\n  0\nEOF\n");
        ShortString value;
        EXPECT_GT(DXFReadGroup(t.c, value), 0) << test.value;
        EXPECT_EQ(Str(value), test.read);
        EXPECT_FALSE(DXFNameIs(value, "ENDSEC") && test.value == "ENDSEC ");
        // The next group is read from the next line.
        EXPECT_GT(DXFReadGroup(t.c, value), 0);
        EXPECT_EQ(t.c.groupCode, 0);
        EXPECT_EQ(Str(value), "EOF");
    }
}

TEST(DXFGroupReader, CrLfAndCrAloneReadLikeLf) {
    // Lists the same five groups, written with the given line end, as code=value pairs. If CR LF
    // counted as two ends, an empty line would stand between code and value.
    auto groups = [](const char* end) {
        DXFTestContext t(DXFGroups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "EOF"}}, end));
        std::string seen;
        ShortString value;
        while (DXFReadGroup(t.c, value) > 0)
            seen += std::to_string(t.c.groupCode) + "=" + Str(value) + ";";
        return seen;
    };
    std::string lf = groups("\n");
    EXPECT_EQ(lf, "0=SECTION;2=HEADER;9=$ACADVER;1=AC1015;0=EOF;");
    EXPECT_EQ(groups("\r\n"), lf);
    EXPECT_EQ(groups("\r"), lf);
}

TEST(DXFGroupReader, TheEndOfTheInputEndsEveryLoop) {
    // The input stops after a code line, which gives three results in turn: a full group (above
    // 0), a code without its value (0) and nothing left (-1). Loops that go on while the result is
    // above 0 end at either.
    DXFTestContext t(" 0\nLINE\n 10\n");
    ShortString value;
    EXPECT_GT(DXFReadGroup(t.c, value), 0);
    // A code line whose value lies behind the end: 0 and an empty value.
    EXPECT_EQ(DXFReadGroup(t.c, value), 0);
    EXPECT_EQ(value.length, 0);
    EXPECT_EQ(DXFReadGroup(t.c, value), -1);
    EXPECT_EQ(t.c.groupCode, 0);
    // Skipping at the end stops too.
    EXPECT_EQ(DXFSkipEntity(t.c), -1);
}

TEST(DXFGroupReader, LinesLongerThanAValueAreCutAndReadThrough) {
    // A value line far longer than a short string, and a code line longer than any code: both are read to their
    // ends, so the next group starts where it should.
    std::string huge(200000, 'x');
    DXFTestContext t(" 1\n" + huge + "\n" + std::string(5000, ' ') + "8\nLayer\n");
    ShortString value;
    EXPECT_GT(DXFReadGroup(t.c, value), 0);
    EXPECT_EQ(value.length, 255);
    EXPECT_GT(DXFReadGroup(t.c, value), 0);
    EXPECT_EQ(t.c.groupCode, 8);
    EXPECT_EQ(Str(value), "Layer");
}

TEST(DXFGroupReader, SkipEntityLeavesTheNextNameAndNamesAreCutTo31) {
    std::string longName(40, 'N');
    // Groups 8 and 10 are skipped, and the 0 group's 40 letters are stored as 31. The skip uses up
    // that name, so the next read gives LINE.
    DXFTestContext t(DXFGroups({{8, "0"}, {10, "1"}, {0, longName}, {0, "LINE"}}));
    EXPECT_GT(DXFSkipEntity(t.c), 0);
    EXPECT_EQ(Str(t.c.entityName), std::string(31, 'N'));
    EXPECT_GT(DXFReadGroupName(t.c), 0);
    EXPECT_EQ(Str(t.c.entityName), "LINE");
}

TEST(DXFGroupReader, SeekingBackReadsTheSameGroupsAgain) {
    DXFTestContext t(DXFGroups({{0, "A"}, {0, "B"}, {0, "C"}}));
    ASSERT_GT(DXFReadGroupName(t.c), 0);
    // Taken after A, the mark has to be the place of the next unread group, not of input buffered
    // ahead. After the seek B comes again, not C.
    int64_t mark = DXFReaderTell(t.c);
    ASSERT_GT(DXFReadGroupName(t.c), 0);
    EXPECT_EQ(Str(t.c.entityName), "B");
    ASSERT_EQ(DXFReaderSeek(t.c, mark), mark);
    ASSERT_GT(DXFReadGroupName(t.c), 0);
    EXPECT_EQ(Str(t.c.entityName), "B");
}

TEST(DXFGroupReader, NumbersOfValues) {
    struct Case {
        const char* text;
        double number;
        int32_t integer;
    };
    // Reading stops at the first character that does not belong to the number, so "7x" gives 7 and
    // "abc" gives 0. Numbers are held within plus and minus 1e9, which fits int32_t, and integers
    // are cut towards zero: -3.75 becomes -3.
    const Case cases[] = {
        {"12.5", 12.5, 12}, {"  -3.75", -3.75, -3},     {"+2e3", 2000, 2000},          {"abc", 0, 0}, {"", 0, 0},
        {"7x", 7, 7},       {"1e300", 1e9, 1000000000}, {"-1e300", -1e9, -1000000000}, {"nan", 0, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        ShortString value = ShortStringFrom(test.text);
        double n = DXFNumber(value);
        // For "nan" either a NaN or 0 is accepted as the number, but the integer must be 0:
        // converting a NaN to an integer is undefined in C++.
        if (std::isnan(n))
            EXPECT_EQ(DXFInteger(value), 0);
        else
            EXPECT_DOUBLE_EQ(n, test.number);
        EXPECT_EQ(DXFInteger(value), test.integer);
    }
}

// Decodes a text as the text readers do and returns the context's text.
std::string Decode(DXFImportContext& c, const std::string& in, bool multiLine, int32_t* stop = nullptr) {
    std::string bytes = in;
    int32_t end = DXFDecodeText(c, reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()), 0, multiLine);
    if (stop) *stop = end;
    return Str(c.text);
}

TEST(DXFTextDecoder, ControlCodesBecomeTheirCharacters) {
    struct Case {
        const char* in;
        std::string out;
    };
    // The expected characters are single Latin-1 bytes; DXFReadText turns them into UTF-8. Three
    // digits after "%%" are a decimal code, 065 being "A". MTEXT codes with an argument, such as
    // \H2.5; vanish through their semicolon, while \L and \l vanish alone.
    const Case cases[] = {
        {"%%c50", "\xF8"
                  "50"},
        {"%%d", "\xB0"},
        {"%%P", "\xB1"},
        {"%%v", "|"},
        {"a%%ub%%oc", "abc"},
        {"%%065", "A"},
        {"%%999x", "x"}, // above the table: dropped
        {"%%1", ""},     // cut short
        {"\\A1;Left\\H2.5;x", "Leftx"},
        {"\\LUnder\\l", "Under"},
        {"\\U+00B0", "+00B0"},
        {"\\\\ \\{ \\}", "\\ { }"},
        {"{\\C1;red}", "red"},
        {"\\Sa^b;", ""},
        {"tail\\", "tail\\"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.in);
        DXFTestContext t("");
        EXPECT_EQ(Decode(t.c, test.in, true), test.out);
    }
}

TEST(DXFTextDecoder, ParagraphsEndASingleLineAndCountInMultiLineText) {
    DXFTestContext t("");
    int32_t stop = 0;
    EXPECT_EQ(Decode(t.c, "\\PSecond", false, &stop), "");
    // The position just behind the two bytes of \P, where the next line begins. In multi-line text
    // the code becomes a CR instead and decoding runs through all 8 bytes.
    EXPECT_EQ(stop, 2);
    EXPECT_EQ(Decode(t.c, "\\PSecond", true, &stop), "\rSecond");
    EXPECT_EQ(t.c.textLines, 2);
    EXPECT_EQ(stop, 8);
}

TEST(DXFTextDecoder, FontCodesSetFaceAndTheFontOnlyWhenNoneIsSet) {
    DXFTestContext t("");
    // Font 0 stands for none set, so the code may choose Arial. Bold is face bit 1 and italic bit
    // 2: b1|i0 gives 1, b0|i1 gives 2.
    t.c.textFont = 0;
    t.c.textFace = 0;
    EXPECT_EQ(Decode(t.c, "{\\fArial|b1|i0|c0|p34;Text}", true), "Text");
    EXPECT_EQ(t.c.textFace, 1);
    EXPECT_EQ(t.c.textFont, kDXFFontArial);
    t.c.textFont = kDXFFontCourier;
    t.c.textFace = 0;
    EXPECT_EQ(Decode(t.c, "\\Farial|b0|i1;x", true), "x");
    EXPECT_EQ(t.c.textFont, kDXFFontCourier);
    EXPECT_EQ(t.c.textFace, 2);
}

TEST(DXFTextDecoder, TextsTooLongLeaveThePreviousText) {
    DXFTestContext t("");
    Decode(t.c, "kept", true);
    // 300 bytes exceed the 255 of a short string; the decoder rejects such a text instead of
    // cutting it.
    std::string bytes(300, 'y');
    EXPECT_EQ(Decode(t.c, bytes, true), "kept");
}

TEST(DXFTextDecoder, Utf8SequencesSwitchTheEncodingForGood) {
    DXFTestContext t("");
    EXPECT_EQ(t.c.textEncoding, kTextEncodingWindowsLatin1);
    DXFReadText(t.c, ShortStringFrom("Gr\xC3\xB6\xC3\x9F"
                                     "e"));
    EXPECT_EQ(t.c.textEncoding, kTextEncodingUTF8);
    EXPECT_EQ(Str(t.c.text), "Gr\xC3\xB6\xC3\x9F"
                             "e");
    // Plain ASCII reads the same in both encodings, so it gives no reason to switch back.
    DXFReadText(t.c, ShortStringFrom("plain"));
    EXPECT_EQ(t.c.textEncoding, kTextEncodingUTF8);
}

TEST(DXFTextDecoder, Latin1TextsBecomeUtf8) {
    DXFTestContext t("");
    DXFReadText(t.c, ShortStringFrom("M\xFC"
                                     "nchen %%d"));
    EXPECT_EQ(Str(t.c.text), "M\xC3\xBC"
                             "nchen \xC2\xB0");
    // An empty value leaves the text as it was.
    DXFReadText(t.c, ShortString{});
    EXPECT_EQ(Str(t.c.text), "M\xC3\xBC"
                             "nchen \xC2\xB0");
    // A text that doubles past 255 bytes is cut at a character boundary.
    DXFReadText(t.c, ShortStringFrom(std::string(200, '\xE9')));
    // The 200 characters take two bytes each in UTF-8. 127 whole ones fit, which makes 254; a
    // 255th byte would be half a character.
    EXPECT_EQ(t.c.text.length, 254);
}

} // namespace
