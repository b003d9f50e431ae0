// Character tables: Mac OS Roman against UTF-8 over every byte, the font and script-marker choice of table, the DXF
// byte tables, loose folding and unit superscripts.
#include "core/char_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pen_state.h"
#include "platform/locale.h"

namespace {

// Decodes one string holding the 256 byte values and matches the UTF-16 units with the table by
// position, then encodes the text back. The count is asserted first because the loop below indexes
// units up to 255; a byte that gave two units or none would also shift every later comparison.
TEST(CharTable, EveryMacRomanByteRoundTripsThroughUTF8) {
    const uint16_t* table = CharTableSetMacRoman(0);
    ASSERT_NE(table, nullptr);
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    std::string utf8;
    ASSERT_TRUE(LocaleDecodeToUTF8(all, kTextEncodingMacRoman, utf8));
    std::u16string units;
    ASSERT_TRUE(LocaleUTF8ToUTF16(utf8, units));
    ASSERT_EQ(units.size(), 256u) << "every byte is one character of the Basic Multilingual Plane";
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(uint16_t(units[size_t(b)]), table[b]) << "byte " << b;
    std::string back;
    ASSERT_TRUE(LocaleEncodeFromUTF8(utf8, kTextEncodingMacRoman, back));
    EXPECT_EQ(back, all);
    // Bytes are distinct characters: no two bytes share a code unit.
    for (int a = 128; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            EXPECT_NE(table[a], table[b]) << a << " and " << b;
}

TEST(CharTable, MacRomanLandmarks) {
    const uint16_t* t = CharTableSetMacRoman(0);
    // Spot values that pin the table to fixed code points, so an error shared by table and
    // converter still shows. 0xDB must be the euro sign, and 0xF0 lands on U+F8FF in the Private
    // Use Area.
    struct Case {
        int byte;
        uint16_t unit;
    } cases[] = {{0x41, 0x0041}, {0x80, 0x00C4}, {0x8A, 0x00E4}, {0xA7, 0x00DF}, {0xCA, 0x00A0},
                 {0xD1, 0x2014}, {0xDB, 0x20AC}, {0xF0, 0xF8FF}, {0xF8, 0x02C9}, {0xFF, 0x02C7}};
    for (const Case& c : cases)
        EXPECT_EQ(t[c.byte], c.unit) << "byte " << c.byte;
}

TEST(CharTable, TextsOutsideMacRomanAreRefused) {
    std::string out;
    // The euro sign before the Zhe has a Mac OS Roman byte, 0xDB, so the refusal comes from the
    // second character alone: one character without a byte fails the whole text.
    EXPECT_FALSE(LocaleEncodeFromUTF8("\xE2\x82\xAC\xD0\x96", kTextEncodingMacRoman, out)) << "Cyrillic Zhe";
    EXPECT_FALSE(LocaleEncodeFromUTF8("\xC3", kTextEncodingMacRoman, out)) << "a cut sequence";
    // The target here is UTF-8 itself, so the refusal concerns the form of the input: C0 80 is a
    // two-byte spelling of U+0000.
    EXPECT_FALSE(LocaleEncodeFromUTF8("\xC0\x80", kTextEncodingUTF8, out)) << "an overlong form";
    // U+00AF shares byte 0xF8 with U+02C9, the character that the table gives for that byte.
    // Encoding therefore accepts both, and a common macron does not come back as the same code
    // point.
    ASSERT_TRUE(LocaleEncodeFromUTF8("\xC2\xAF", kTextEncodingMacRoman, out)) << "the common macron";
    EXPECT_EQ(out, "\xF8");
}

TEST(CharTable, WindowsLatin1ThroughTheSystemConverter) {
    std::string utf8;
    // Byte 0x80 tells Windows Latin 1 from ISO 8859-1: here it is the euro sign, there a control
    // character.
    ASSERT_TRUE(LocaleDecodeToUTF8("\x80 \xE4\xDF", kTextEncodingWindowsLatin1, utf8));
    EXPECT_EQ(utf8, "\xE2\x82\xAC \xC3\xA4\xC3\x9F");
    std::string bytes;
    ASSERT_TRUE(LocaleEncodeFromUTF8(utf8, kTextEncodingWindowsLatin1, bytes));
    EXPECT_EQ(bytes, "\x80 \xE4\xDF");
    EXPECT_FALSE(LocaleEncodeFromUTF8("\xD0\x96", kTextEncodingWindowsLatin1, bytes));
    EXPECT_FALSE(LocaleDecodeToUTF8("x", 0x7777, utf8)) << "an unknown encoding";
}

// With a font other than 0, a closing pair 0x00, n is a script marker and is dropped from the
// output, so four bytes give two units. Script 7 selects the Cyrillic table; script 5 is dropped
// as well but leaves Mac OS Roman in force. A text of just the two marker bytes counts as plain
// characters. In Zapf Dingbats the sample bytes move up by 0x26E0, so 0x20 becomes 0x2700 and 0xFF
// becomes 0x27DF, while the carriage return stays as it is. In Symbol, byte 0x85 has no character
// and gives 0.
TEST(MacRomanToUnicode, ChoosesTheTableByFontAndMarker) {
    CharTableSetMacRoman(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int font;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"Cyrillic marker", {0x80, 0xE0, 0x00, 0x07}, 3, {0x0410, 0x0430}},
        {"other script: Mac OS Roman", {0x80, 0xE0, 0x00, 0x05}, 3, {0x00C4, 0x2021}},
        {"font 0 ignores markers", {0x80, 0xE0, 0x00, 0x07}, 0, {0x00C4, 0x2021, 0x0000, 0x0007}},
        {"too short for a marker", {0x00, 0x07}, 3, {0x0000, 0x0007}},
        {"Zapf Dingbats", {0x20, 0x21, 0xFF, 0x0D}, kFontZapfDingbats, {0x2700, 0x2701, 0x27DF, 0x000D}},
        {"Symbol",
         {0x61, 0x60, 0xA2, 0xBD, 0xD2, 0xE1, 0xFF, 0x85},
         kFontSymbol,
         {0x03B1, 0xF8E5, 0x02B9, 0x007C, 0xF8E8, 0x3008, 0x23AE, 0x0000}},
        {"Cyrillic program entries",
         {0xB5, 0xD7, 0xDF, 0xA2, 0xB6, 0xFF, 0, 7},
         3,
         {0x03BC, 0x25CA, 0xFB02, 0x00A2, 0x2202, 0x044F}},
    };
    for (const Case& c : cases) {
        // One unit per input byte is enough room, since markers only shorten the text. The 0xFFFF
        // filling exposes a unit that was counted but not written.
        std::vector<uint16_t> out(c.bytes.size(), 0xFFFF);
        int n = MacRomanToUnicode(out.data(), c.bytes.data(), int(c.bytes.size()), c.font);
        out.resize(size_t(n));
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(CharTable, SlotsOutsideTheBlockAreRefused) {
    // A slot number outside the block gives null instead of a pointer to neighbouring memory, so
    // callers have to check the result.
    EXPECT_EQ(CharTableSetMacRoman(2), nullptr);
    EXPECT_EQ(CharTableSetSymbol(-1), nullptr);
    EXPECT_EQ(CharTableSetIdentity(1)[0xC4], 0xC4);
}

TEST(UTF8ToUniChars, DecodesOrGivesZero) {
    const uint8_t good[] = {'m', 0xC2, 0xB2, 0xE2, 0x82, 0xAC};
    uint16_t out[6] = {};
    // The result counts units, not bytes: sequences of one, two and three bytes make three units.
    ASSERT_EQ(UTF8ToUniChars(out, good, 6), 3);
    EXPECT_EQ(out[1], 0x00B2);
    EXPECT_EQ(out[2], 0x20AC);
    // The euro sign is cut after two of its three bytes. The result is 0 for the whole text,
    // although the leading 'a' could be decoded.
    const uint8_t bad[] = {'a', 0xE2, 0x82};
    EXPECT_EQ(UTF8ToUniChars(out, bad, 3), 0);
}

// The same three bytes are read in three ways. As UTF-8, C3 A4 is one character, so two units
// result; in Mac OS Roman and Symbol each byte is a unit of its own.
TEST(TextToUniChars, UsesThePenFontOrUTF8) {
    CharTableSetMacRoman(0);
    const uint8_t bytes[] = {0x61, 0xC3, 0xA4};
    struct Case {
        int font;
        bool utf8;
        std::vector<uint16_t> expected;
    } cases[] = {
        {3, true, {0x61, 0xE4}},
        {3, false, {0x61, 0x221A, 0x00A7}},
        {kFontSymbol, false, {0x03B1, 0x2118, 0x2044}},
    };
    // The pen is shared state, and the font is put back after the loop so that later tests find it
    // unchanged.
    int32_t savedFont = Pen.font;
    for (const Case& c : cases) {
        Pen.font = c.font;
        // The count goes in as bytes and comes back as units, so it is set afresh for each case.
        int count = 3;
        std::unique_ptr<uint16_t[]> buffer = TextToUniCharBuffer(bytes, count, c.utf8);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(std::vector<uint16_t>(buffer.get(), buffer.get() + count), c.expected) << c.font << c.utf8;
    }
    Pen.font = savedFont;
    int none = 0;
    EXPECT_FALSE(TextToUniCharBuffer(bytes, none, true));
    // The sizes fit two units per byte, rounded up to a multiple of 8, with 128 as the least: 3
    // bytes give 128 instead of 6, 100 give 200, and 101 give 202, rounded to 208.
    EXPECT_EQ(TextUniCharBufferUnits(3), 128);
    EXPECT_EQ(TextUniCharBufferUnits(100), 200);
    EXPECT_EQ(TextUniCharBufferUnits(101), 208);
}

// Input bytes are Mac OS Roman: 142 is e acute and folds to E, 141 is c cedilla and folds to C.
// Sharp s (167), o with stroke (191) and dotless i (245) have no such fold and stay, and the
// control bytes 0 and 9 become blanks.
TEST(CharFoldUpper, FoldsToUnaccentedCapitals) {
    struct Case {
        uint8_t in;
        uint8_t out;
    } cases[] = {{'a', 'A'}, {'Z', 'Z'}, {9, ' '},   {0, ' '},   {142, 'E'}, {167, 167}, {191, 191},
                 {128, 'A'}, {141, 'C'}, {150, 'N'}, {205, 'O'}, {244, 'U'}, {245, 245}, {'[', '['}};
    for (const Case& c : cases)
        EXPECT_EQ(CharFoldUpper(c.in), c.out) << int(c.in);
}

// A 2 or 3 becomes a superscript after m, mm, cm or dm when no further letter stands before the
// unit, which is why km2 and Nm2 stay. Mode 2 also wants a character after the digit, and mode 3
// changes nothing. The result is a flag, not a count: "cm3 dm2 x" has two replacements and still
// returns 1.
TEST(UniCharsMarkSuperscripts, MetricUnitsOnly) {
    struct Case {
        const char* text;
        int mode;
        const char16_t* expected;
        int changed;
    } cases[] = {
        {"10 m2", 1, u"10 m\u00B2", 1},
        {"km2", 1, u"km2", 0},
        {"Nm2", 1, u"Nm2", 0},
        {"5mm3 ", 1, u"5mm\u00B3 ", 1},
        {"5mm3 ", 2, u"5mm\u00B3 ", 1},
        {"10 m2", 2, u"10 m2", 0}, // at the very end of the text mode 2 leaves it
        {"m2", 1, u"m\u00B2", 1},
        {"cm3 dm2 x", 2, u"cm\u00B3 dm\u00B2 x", 1},
        {"m2", 2, u"m2", 0},
        {"m2", 3, u"m2", 0},
        {"m4", 1, u"m4", 0},
    };
    for (const Case& c : cases) {
        std::u16string text;
        for (const char* p = c.text; *p; ++p)
            text += char16_t(*p);
        // The text is edited in place; a digit and its superscript are one unit each, so the
        // length never changes.
        int changed = UniCharsMarkSuperscripts(reinterpret_cast<uint16_t*>(text.data()), int(text.size()), c.mode);
        EXPECT_EQ(text, std::u16string(c.expected)) << c.text << " mode " << c.mode;
        EXPECT_EQ(changed, c.changed) << c.text << " mode " << c.mode;
    }
}

TEST(UniCharIsLetter, LatinRanges) {
    // Besides the ASCII letters, the cases probe the edges of the block U+00C0 to U+00FF: U+00BF
    // lies just below it and U+0100 just above.
    EXPECT_TRUE(UniCharIsLetter('q'));
    EXPECT_TRUE(UniCharIsLetter(0x00D7)) << "the multiplication sign counts";
    EXPECT_FALSE(UniCharIsLetter('1'));
    EXPECT_FALSE(UniCharIsLetter(0x0100));
    EXPECT_FALSE(UniCharIsLetter(0x00BF));
}

} // namespace
