// Designation parsing under the three norms, display flags, and resolving against the project.
#include "core/designations.h"

#include <gtest/gtest.h>

#include <string>

#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "support/project_fixture.h"

namespace {

// One input with the norm and flags to read it under, and the expected parts. A 0 in the letter
// fields means that the name has no such character.
struct ParseCase {
    const char* what;
    uint32_t norm;
    uint32_t flags;
    std::string text;
    bool usable;
    const char* anl;
    const char* ort;
    const char* name;
    const char* pin;
    char letter1, letter2, char3, dot;
    int32_t number;
};

// The low three bits of the flags choose the mode: 0 keeps a manual name whole, 2 asks for a
// number, and 4 is content with a letter. The signs =, +, - and : each open a part, so
// "=A1+S2-K12:13" gives plant, location, name and pin. The norm decides where the characters after
// the number go: for "K1.2" norm 0 puts the dot in letter2 and the 2 in char3, whereas norm 1
// reads "QA1.2" with A as letter2 and the dot in its own field.
TEST(KenParseDesignation, PartsLettersAndNumbersByNorm) {
    const ParseCase cases[] = {
        {"all four parts", 0, 2, "=A1+S2-K12:13", true, "A1", "S2", "K12", "13", 'K', 0, 0, 0, 12},
        {"blank in a name is dropped", 0, 2, "K 12", true, "", "", "K12", "", 'K', 0, 0, 0, 12},
        {"blanks stay in the pin part", 0, 2, "-K1: a", true, "", "", "K1", " a", 'K', 0, 0, 0, 1},
        {"capitals with 0x400", 0, 0x402, "=a1-k3", true, "A1", "", "K3", "", 'K', 0, 0, 0, 3},
        {"small letters stay without 0x400", 0, 2, "=a1-k3", true, "a1", "", "k3", "", 'k', 0, 0, 0, 3},
        {"DIN: dot becomes the second letter", 0, 2, "K1.2", true, "", "", "K1.2", "", 'K', '.', '2', 0, 1},
        {"DIN: three letters", 0, 2, "K12AB", true, "", "", "K12AB", "", 'K', 'A', 'B', 0, 12},
        {"EN: two letters, dot and index", 1, 2, "QA1.2", true, "", "", "QA1.2", "", 'Q', 'A', '2', '.', 1},
        {"EN: a third letter is ignored", 2, 2, "KFX12", true, "", "", "KFX12", "", 'K', 'F', 0, 0, 12},
        {"only a location is usable in mode 2", 0, 2, "+S2", true, "", "S2", "", "", 0, 0, 0, 0, 0},
        {"mode 2 needs a number", 0, 2, "-K", false, "", "", "K", "", 'K', 0, 0, 0, 0},
        {"mode 4 needs only a letter", 0, 4, "-K", true, "", "", "K", "", 'K', 0, 0, 0, 0},
        {"empty text in mode 2", 0, 2, "", false, "", "", "", "", 0, 0, 0, 0, 0},
        {"empty text in manual mode", 0, 0, "", false, "", "", "", "", 0, 0, 0, 0, 0},
        {"manual mode keeps the whole text", 0, 0, "=A1 -K 1", true, "", "", "=A1 -K 1", "", 0, 0, 0, 0, 0},
        {"CR switches back to the name", 0, 2, "=A1\rK2", true, "A1", "", "K2", "", 'K', 0, 0, 0, 2},
        // A manual name shown with signs reads back as the name shown, not with the display's sign in it.
        {"manual without signs keeps a leading minus", 0, 0, "-S1", true, "", "", "-S1", "", 0, 0, 0, 0, 0},
        {"manual with signs: the minus is the display's", 0, 0x10, "-S1", true, "", "", "S1", "", 0, 0, 0, 0, 0},
        {"manual with signs: only one minus is", 0, 0x10, "--S1", true, "", "", "-S1", "", 0, 0, 0, 0, 0},
        {"manual with signs: signs inside stay", 0, 0x10, "-K1-2+3", true, "", "", "K1-2+3", "", 0, 0, 0, 0, 0},
        {"manual with signs: plant and location lines", 0, 0x6010, "=A1\r+S2\r-K1", true, "A1", "S2", "K1", "", 0, 0, 0,
         0, 0},
        {"manual with signs: a location alone names nothing", 0, 0x2010, "+S2", false, "", "S2", "", "", 0, 0, 0, 0, 0},
        {"signs only", 0, 2, "=+-:", false, "", "", "", "", 0, 0, 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        // The parser takes the norm from the shared project record and not from an argument; it is
        // set back to 0 after the loop for the tests that follow.
        pro.norm = c.norm;
        Designation d;
        EXPECT_EQ(KenParseDesignation(d, S(c.text), c.flags), c.usable) << c.what;
        EXPECT_EQ(Str(d.anlText), c.anl) << c.what;
        EXPECT_EQ(Str(d.ortText), c.ort) << c.what;
        EXPECT_EQ(Str(d.name), c.name) << c.what;
        EXPECT_EQ(Str(d.pinText), c.pin) << c.what;
        EXPECT_EQ(d.letter1, uint8_t(c.letter1)) << c.what;
        EXPECT_EQ(d.letter2, uint8_t(c.letter2)) << c.what;
        EXPECT_EQ(d.char3, uint8_t(c.char3)) << c.what;
        EXPECT_EQ(d.dot, uint8_t(c.dot)) << c.what;
        EXPECT_EQ(d.number, c.number) << c.what;
        // After parsing, position starts out equal to the number; manual names are left out of
        // this check.
        if (c.flags & 7) {
            EXPECT_EQ(d.position, d.number) << c.what;
        }
    }
    pro.norm = 0;
}

TEST(KenParseDesignation, OverlongAndMalformedInputStaysInBounds) {
    pro.norm = 0;
    Designation d;
    // Every part keeps at most 30 bytes, whatever the input.
    std::string longName = "K" + std::string(34, 'A');
    // With bits 2 and 4 both set the weaker demand wins: the name has no digit and is still
    // usable.
    EXPECT_TRUE(KenParseDesignation(d, S("-" + longName), 2 | 4));
    EXPECT_EQ(Str(d.name), longName.substr(0, 30));
    std::string full = "=" + std::string(80, 'P') + "+" + std::string(80, 'L') + "-" + std::string(40, 'K') + ":" +
                       std::string(51, '9');
    // 255 bytes is the most a short string can hold, so this confirms that the text reaches the
    // parser uncut: 81 + 81 + 41 + 52.
    ASSERT_EQ(full.size(), 255u);
    EXPECT_TRUE(KenParseDesignation(d, S(full), 4));
    EXPECT_EQ(d.anlText.length, 30);
    EXPECT_EQ(d.ortText.length, 30);
    EXPECT_EQ(d.name.length, 30);
    EXPECT_EQ(d.pinText.length, 30);
    // The manual form is cut at 31 bytes.
    EXPECT_TRUE(KenParseDesignation(d, S(std::string(200, 'x')), 0));
    EXPECT_EQ(d.name.length, 31);
    // A cut never leaves half a character behind.
    EXPECT_TRUE(KenParseDesignation(d, S(std::string(30, 'x') + "\xC3\xA9"), 0));
    // The input has 32 bytes, and a cut at 31 would fall inside the two-byte character. The cut
    // moves back to 30.
    EXPECT_EQ(d.name.length, 30);
    EXPECT_TRUE(KenParseDesignation(d, S("K" + std::string(28, '1') + "\xC3\xA9"), 4));
    // The same rule at the limit of 30 for parsed names: 29 bytes plus a two-byte character would
    // make 31, so the character is dropped whole.
    EXPECT_EQ(d.name.length, 29);
    // A run of digits does not overflow the number.
    EXPECT_TRUE(KenParseDesignation(d, S("K99999999999999999999"), 2));
    EXPECT_GT(d.number, 0);
    // Twenty nines stop at the largest nine-digit value, which fits an int32_t.
    EXPECT_EQ(d.number, 999999999);
    // Control bytes and bytes below the printable range are dropped from the name.
    EXPECT_FALSE(KenParseDesignation(d, S(std::string("\x01\x02\x1F ", 4)), 2));
    EXPECT_EQ(d.name.length, 0);
}

// Bit 0x800 asks for the compact form, which applies to terminals, cables and their aliases but
// not to devices. It clears 0x800 and 0x2000 and turns mode 5 into mode 2, while 0x4000, 0x400 and
// 0x10 stay: 0x6C15 becomes 0x4412.
TEST(BmkFlags, CompactFormAndKinds) {
    struct Case {
        uint32_t flags, kind, expected;
    } cases[] = {
        {0xC05, 0x1B00, 0x402}, // terminal: compact form
        {0xC05, 0x0A00, 0x402}, // cable
        {0xC05, 0x0300, 0x402}, // terminal alias
        {0xC05, 0x0200, 0x402}, // cable alias
        {0xC05, 0x1C00, 0xC05}, // device keeps the flags
        {0x405, 0x1B00, 0x405}, // without 0x800 nothing changes
        {0x6C15, 0x0B00, 0x4412},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BmkFlagsForKind(c.flags, c.kind), c.expected) << std::hex << c.flags << " " << c.kind;
    EXPECT_EQ(KenCompactFlags(0x405), 0x405u);
    // Setting the flags also stores their compact form beside them, so both fields must change
    // together.
    ProSetBmkFlags(0xC05);
    EXPECT_EQ(pro.bmk, 0xC05u);
    EXPECT_EQ(pro.bmkCompact, 0x402u);
}

// Cleaning removes blanks and the signs that separate parts, keeps dots, and returns the new
// length: the 8 bytes of "a1 b-2.x" shrink to 6. Without this a plant name could be read back as
// several parts.
TEST(DesignationText, CleaningNames) {
    struct Case {
        const char* in;
        uint32_t flags;
        const char* out;
    } cases[] = {
        {"a1 b-2.x", 0x400, "A1B2.X"},
        {"a1 b-2.x", 0, "a1b2.x"},
        {"+=-:/", 0, ""},
    };
    for (const Case& c : cases) {
        ShortString s = S(c.in);
        EXPECT_EQ(AnlCleanText(s, c.flags), int(std::string(c.out).size()));
        EXPECT_EQ(Str(s), c.out);
    }
}

class DesignationProject : public ProjectTest {};

// A single digit counts as a column and is joined to the page number: 12 * 10 + 3 = 123. A number
// of two digits is taken as written, and without a page there is nothing to join.
TEST_F(DesignationProject, NumberFromTextIsAColumnOfThePage) {
    AddPage(1);
    uint32_t p12 = AddPage(12);
    EXPECT_EQ(KenNumberFromText(S("K3"), p12), 123);
    EXPECT_EQ(KenNumberFromText(S("K12"), p12), 12);
    EXPECT_EQ(KenNumberFromText(S("K3"), 0), 3);
}

// Parsing yields texts only; resolving then looks up plant, location and tag and leaves 0 where
// nothing fits. KenDesignationMissing turns that state into a message and the text to show with
// it.
TEST_F(DesignationProject, ResolvingFindsNamesAndTagsAndReportsWhatIsMissing) {
    uint32_t p1 = AddPage(1);
    uint32_t a1 = AnlAppend(S("A1"));
    uint32_t s2 = OrtAppend(S("S2"));
    uint32_t ref = AddRef(kSymDevice | kSymMain | 11, p1, 12);
    Designation d;
    ASSERT_TRUE(KenParseDesignation(d, S("=A1+S2-K5"), 2));
    KenResolveDesignation(d, p1, 2);
    EXPECT_EQ(d.anl, a1);
    EXPECT_EQ(d.ort, s2);
    EXPECT_EQ(d.tag, 0u);
    ShortString text;
    EXPECT_EQ(KenDesignationMissing(d, text), kMsgDesignationNotFound);
    // Plant and location were found, so it is the device that is missing, and the whole
    // designation is reported.
    EXPECT_EQ(Str(text), "=A1+S2-K5");

    uint32_t tag = KenCreate(d, SymRefGetKind(ref));
    ASSERT_NE(tag, 0u);
    EXPECT_EQ(AnlGetUsed(a1), 2); // the append and the new tag
    // The parsed texts have not changed; it is the new record that makes the second lookup
    // succeed.
    KenResolveDesignation(d, p1, 2);
    EXPECT_EQ(d.tag, tag);
    EXPECT_EQ(KenDesignationMissing(d, text), 0);

    ASSERT_TRUE(KenParseDesignation(d, S("=ZZ-K5"), 2));
    KenResolveDesignation(d, p1, 2);
    // An unknown plant is reported ahead of the missing tag, and the text names just that part.
    // The same goes for the unknown location below.
    EXPECT_EQ(KenDesignationMissing(d, text), kMsgAnlNotFound);
    EXPECT_EQ(Str(text), "=ZZ");
    ASSERT_TRUE(KenParseDesignation(d, S("+QQ-K5"), 2));
    KenResolveDesignation(d, p1, 2);
    EXPECT_EQ(KenDesignationMissing(d, text), kMsgOrtNotFound);
    EXPECT_EQ(Str(text), "+QQ");
}

// By page and column, a device renamed with a number of its own carries that name; a typed designation that gives
// the name finds it, and a short name that no device carries is read as the device at that column of the page.
TEST_F(DesignationProject, ResolvingByPageFindsANameAsTypedOrTheColumnsDevice) {
    // Positions 17 and 13 are columns 7 and 3 of page 1. The first device gets the name K1,
    // although it does not stand in column 1; the second gets a letter without a number and takes
    // its name from page and column, 1K3.
    uint32_t p1 = AddPage(1);
    uint32_t renamed = AddRef(kSymDevice | kSymMain | 11, p1, 17),
             atColumn = AddRef(kSymDevice | kSymMain | 11, p1, 13);
    Designation d;
    for (auto [ref, name] : {std::pair{renamed, "-K1"}, std::pair{atColumn, "-K"}}) {
        ASSERT_TRUE(KenParseDesignation(d, S(name), 0xC05));
        KenResolveForRef(d, ref, p1, 0xC05);
        ASSERT_NE(SymRefNewKen(ref, d), 0u);
    }
    auto name = [](uint32_t ref) {
        ShortString s;
        SymRefGetKenName(s, ref, 0);
        return Str(s);
    };
    ASSERT_EQ(name(renamed), "K1");
    ASSERT_EQ(name(atColumn), "1K3");
    // "K1" could also mean column 1, but a device carrying that name comes first, and a pin part
    // does not disturb the search. "-K3" is no device's name, so it is read as column 3 and finds
    // 1K3. "-K2" matches neither a name nor a column and leaves the tag 0.
    const struct {
        const char* typed;
        uint32_t ref;
    } cases[] = {{"-K1:13", renamed}, {"K1", renamed}, {"-K3", atColumn}, {"1K3", atColumn}, {"-K2", 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(KenParseDesignation(d, S(c.typed), 0xC05)) << c.typed;
        KenResolveDesignation(d, p1, 0xC05);
        EXPECT_EQ(d.tag, c.ref ? SymRefGetKen(c.ref) : 0u) << c.typed;
    }
}

// The existing tag record is changed in place, so the reference keeps its tag while letter, number
// and location move. Location S9 does not exist beforehand and has to be added on the way.
TEST_F(DesignationProject, ApplyingADesignationMovesTheTagsNames) {
    uint32_t p1 = AddPage(1);
    uint32_t ref = AddRef(kSymDevice | kSymMain | 11, p1, 12);
    Designation d;
    ASSERT_TRUE(KenParseDesignation(d, S("-K5"), 2));
    KenResolveForRef(d, ref, p1, 2);
    ASSERT_NE(SymRefNewKen(ref, d), 0u);
    uint32_t tag = SymRefGetKen(ref);
    ASSERT_TRUE(KenParseDesignation(d, S("+S9-Q7"), 2));
    KenResolveForRef(d, ref, p1, 2);
    KenApplyDesignation(tag, d);
    ShortString t;
    // 0x10 shows the signs and 0x2000 the location, so the text proves that both name and location
    // were replaced.
    KenGetDesignation(t, tag, p1, 0x2012, false);
    EXPECT_EQ(Str(t), "+S9-Q7");
    EXPECT_EQ(KenGetNumber(tag), 7);
    // Moving a tag to another location must release the old entry and count the new one; a slip
    // there would show up here.
    ExpectUseCountsRight();
}

// A label stores the designation as the display shows it, and the stored text is read back when the page is opened
// again: under every manual format the text read back names the tag it was shown from, round after round.
TEST_F(DesignationProject, AManualNameShownAndReadBackStaysTheSame) {
    uint32_t p1 = AddPage(1);
    uint32_t a2 = AnlAppend(S("A2")), s3 = OrtAppend(S("S3"));
    const uint32_t formats[] = {0, kBmkShowSigns, kBmkShowSigns | kBmkShowAnl | kBmkShowOrt, kBmkShowSigns | 0x400};
    for (uint32_t flags : formats) {
        // "-Q1" is the hard case: with signs it is shown as "--Q1", and reading must take off
        // exactly one minus. Without signs the minus belongs to the name and has to stay.
        for (const char* name : {"S1", "K1-2", "-Q1"}) {
            SCOPED_TRACE(std::string(name) + " with flags " + std::to_string(flags));
            uint32_t ref = AddRef(kSymDevice | kSymMain | 19, p1, 12);
            // The designation is filled by hand instead of parsed, so the name enters the tag
            // exactly as written; the braces clear the remaining fields.
            Designation d{};
            d.name = S(name);
            d.anl = a2;
            d.ort = s3;
            ASSERT_NE(SymRefNewKen(ref, d), 0u);
            uint32_t tag = SymRefGetKen(ref);
            for (int round = 0; round < 3; ++round) {
                ShortString shown;
                KenGetDesignationLines(shown, tag, p1, flags);
                Designation back;
                ASSERT_TRUE(KenParseDesignation(back, shown, flags)) << Str(shown);
                EXPECT_EQ(Str(back.name), name) << "read back from " << Str(shown);
                // The name read back is stored again before the next round, so a small loss, such
                // as one minus per reading, would add up and be noticed.
                KenSetName(back.name, tag);
            }
        }
    }
}

} // namespace
