// Number texts: the digit templates of the program's output, numbers read from typed text, numbers written as text.
#include "core/number_text.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "shell/preferences.h"

namespace {

// Runs tables of templates, typed texts and values through the number calls. Templates are filled
// in place, digits going into their places from the right, and the radix parser does the reverse
// by turning a typed text into a value and a template for the next one. S and T convert between
// standard strings and the length-prefixed ones the calls take.
ShortString S(std::string_view s) {
    return ShortStringFrom(s);
}
std::string T(const ShortString& s) {
    return ShortStringToStd(s);
}

TEST(FillNumberTemplate, FillsFromTheRight) {
    // With 1234, "####.#" takes 4, steps over the point, takes 3, 2 and 1, and loses the '#' left
    // over: 123.4. A '0' place always shows a digit, so 5 in "##0.00" is 0.05, while 0 in "###"
    // leaves nothing.
    struct Case {
        const char* templ;
        int64_t value;
        const char* expected;
    } cases[] = {
        {"####.#", 1234, "123.4"},
        {"##0.00", 5, "0.05"},
        {"K####", 12, "K12"},
        {"###", 0, ""},
        {"#0", 0, "0"},
        {"####", 123456, "3456"}, // leading digits are lost
        {"###", 1514, "514"},
        {"0000", 7, "0007"},
        {"###0.dxf", 7, "7.dxf"},
        {"###0.dxf", 123, "123.dxf"},
        {"", 5, ""},
        {"E###", 42, "E42"},
    };
    for (const Case& c : cases) {
        ShortString t = S(c.templ);
        FillNumberTemplate(t, c.value);
        EXPECT_EQ(T(t), c.expected) << c.templ << " with " << c.value;
    }
}

TEST(FillNumberTemplate, WorksAtTheFullLength) {
    // This makes 255 bytes, the most a length byte can count. Three places are used and the other
    // 251 have to be removed from in front of them.
    const std::string bytes = std::string(254, '#') + "%";
    ShortString t = S(bytes);
    FillNumberTemplate(t, 987);
    EXPECT_EQ(T(t), "987%");
}

TEST(FillNumberTemplateFixed, DropsTrailingFractionZeros) {
    // The value is in units of the last decimal: 150 with 2 decimals is 1.50, shown as 1.5, and
    // 100 loses its point as well. Dropping starts at the very end of the text, so a percent or
    // degree sign there keeps the zeros.
    struct Case {
        const char* templ;
        int32_t value;
        int decimals;
        const char* expected;
    } cases[] = {
        {"####0.00", 101, 2, "1.01"},
        {"####0.00", 150, 2, "1.5"},
        {"####0.00", 100, 2, "1"},
        {"####0.00", 0, 2, "0"},
        {"####0.00", 0, 0, "0"},
        {"##0.00", -150, 2, "-1.5"},
        {"####0.00", -5, 2, "-0.05"},
        {"###.#%", 1000, 1, "100.0%"}, // the '%' stops the dropping
        {"###.#%", 125, 1, "12.5%"},
        {"###.#\xC2\xB0", 900, 1, "90.0\xC2\xB0"},
        {"-##0.00\xC2\xB0", 1234, 2, "-12.34\xC2\xB0"},
        {"####0", 7, 0, "7"},
        {"##0.00", -2147483647 - 1, 2, "-836.48"}, // the most negative value: no overflow, high digits lost
    };
    for (const Case& c : cases) {
        ShortString t = S(c.templ);
        FillNumberTemplateFixed(t, c.value, c.decimals);
        EXPECT_EQ(T(t), c.expected) << c.templ << " with " << c.value;
    }
}

TEST(FillNumberTemplate, PaddedAndRadixForms) {
    // Here unused places take the pad character instead of vanishing. The plain padded form still
    // writes one 0 for zero and shows a negative value as 0, whereas the hex form pads every place
    // for zero, as "**" shows.
    struct Case {
        const char* name;
        void (*fill)(ShortString&, int32_t, uint8_t);
        const char* templ;
        int32_t value;
        uint8_t pad;
        const char* expected;
    } cases[] = {
        {"padded", FillNumberTemplatePadded, "###", 42, ' ', " 42"},
        {"padded zero", FillNumberTemplatePadded, "###", 0, ' ', "  0"},
        {"padded negative", FillNumberTemplatePadded, "A###", -3, '_', "A__0"},
        {"padded build number", FillNumberTemplatePadded, " (###)", 419, '0', " (419)"},
        {"octal", FillNumberTemplateOct, "E#.#", 16, '0', "E2.0"},
        {"octal zero", FillNumberTemplateOct, "###", 0, '0', "000"},
        {"decimal", FillNumberTemplateDec, "MacOS X ##.##.##", 100905, ' ', "MacOS X 10.09.05"},
        {"decimal short version", FillNumberTemplateDec, "MacOS X ##.##.##", 60105, ' ', "MacOS X  6.01.05"},
        {"hex", FillNumberTemplateHex, "A###", 0x2AF, '0', "A2AF"},
        {"hex zero", FillNumberTemplateHex, "##", 0, '*', "**"},
        {"hex too many digits", FillNumberTemplateHex, "##", 0x1234, '0', "34"},
    };
    for (const Case& c : cases) {
        ShortString t = S(c.templ);
        c.fill(t, c.value, c.pad);
        EXPECT_EQ(T(t), c.expected) << c.name;
    }
}

TEST(ParseNumberTemplateRadix, ReadsAddressAndWritesTheNext) {
    // The radix is read from the shared preferences, so they are reset before and after, to keep
    // later tests from running in radix 16.
    PrfSetDefaults(prf);
    struct Case {
        int radix;
        const char* typed;
        int32_t value;
        const char* templ;
        const char* next;
    } cases[] = {
        {8, "E1.7", 15, "E#.#", "E2.0"},
        {10, "E1.7", 17, "E#.#", "E1.8"},
        {16, "A1f", 1, "A#f", "A2f"}, // a lower-case f is no digit
        {16, "EA12.F", 0x12F, "EA##.#", "EA13.0"},
        {8, "A9", 1, "A#", "A2"}, // 9 counts as its low three bits
        {10, "Q", 0, "Q", "Q"},
    };
    for (const Case& c : cases) {
        prf.PrfSPSNumber = c.radix;
        ShortString text = S(c.typed);
        // The call rewrites text into the template, so it has to run before the template is
        // compared and filled with the next value.
        EXPECT_EQ(ParseNumberTemplateRadix(text), c.value) << c.typed << " in radix " << c.radix;
        EXPECT_EQ(T(text), c.templ) << c.typed;
        FillNumberTemplateRadix(text, c.value + 1, '0');
        EXPECT_EQ(T(text), c.next) << c.typed;
    }
    PrfSetDefaults(prf);
}

TEST(NumberReading, TypedTextToNumbers) {
    // Characters that are no digits are skipped, not taken as an end, and a minus counts even
    // between digits: 5-5 reads as -55.
    struct IntCase {
        const char* text;
        int32_t value;
    } ints[] = {{"12a34", 1234}, {"-", 0}, {"5-5", -55}, {"", 0}, {"dash_0012", 12}, {"  -7 ", -7}};
    for (const IntCase& c : ints)
        EXPECT_EQ(PStringToInt(S(c.text)), c.value) << c.text;

    // Comma and point both start the fraction, and a second one is ignored. Other characters end
    // the reading, so a leading space gives 0. A minus may follow the digits, and two of them
    // cancel out.
    struct FloatCase {
        const char* text;
        float value;
    } floats[] = {{"-1,25", -1.25f}, {"1.2.3", 1.23f}, {"12-", -12.0f},   {" 5", 0.0f},
                  {"3.5mm", 3.5f},   {"", 0.0f},       {"0,125", 0.125f}, {"--2", 2.0f}};
    for (const FloatCase& c : floats)
        EXPECT_FLOAT_EQ(PStringToFloat(S(c.text)), c.value) << c.text;

    const std::string digits(100, '9');
    // A hundred nines lie beyond the range of a float, so the result runs to infinity instead of
    // failing.
    EXPECT_TRUE(std::isinf(PStringToFloat(S(digits))));

    // Characters that are no hex digits are skipped, which is how both the x of a prefix and a
    // dash may stand in the text.
    EXPECT_EQ(PStringHexToInt(S("0x1F")), 0x1Fu);
    EXPECT_EQ(PStringHexToInt(S("ab-CD")), 0xABCDu);
    EXPECT_EQ(PStringHexToInt(S("1234567890")), 0x34567890u) << "higher digits are shifted out";
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('A'), 10);
    EXPECT_EQ(HexDigitValue('7'), 7);
}

TEST(NumberWriting, NumbersToText) {
    // With decimals the last one is rounded, 123.456 giving 123.46, but with none the fraction is
    // cut, 2.7 giving 2. Trailing zeros go, while the sign stays even when every digit is zero.
    struct FloatCase {
        float x;
        int decimals;
        const char* text;
    } floats[] = {
        {0.5f, 2, "0.5"},
        {2.0f, 2, "2"},
        {12.25f, 2, "12.25"},
        {-0.25f, 2, "-0.25"},
        {2000000.0f, 2, "2000000"},
        {2.7f, 0, "2"},
        {0.004f, 2, "0"},
        {-0.004f, 2, "-0"},
        {0.0f, 3, "0"},
        {1.005f, 1, "1"},
        {123.456f, 2, "123.46"},
        {1e20f, 2, "100000002004087734272"},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(T(PStringFromFloat(c.x, c.decimals)), c.text) << c.x << " with " << c.decimals;
    // Many decimals of a tiny value: more fraction digits than a 64-bit scale holds.
    std::string tiny = T(PStringFromFloat(1e-30f, 60));
    // The first non-zero digit of 1e-30 is the thirtieth decimal, so the text starts with "0." and
    // 29 zeros, and the longer size below shows that digits follow them.
    EXPECT_EQ(tiny.substr(0, 31), "0.00000000000000000000000000000") << tiny;
    EXPECT_EQ(tiny.find_first_not_of("0123456789", 2), std::string::npos) << tiny;
    EXPECT_GT(tiny.size(), 31u) << tiny;
    EXPECT_EQ(T(PStringFromFloat(-1e-30f, 2)), "-0");

    // The lowest value is included because its positive counterpart does not fit in 32 bits.
    struct IntCase {
        int32_t value;
        const char* text;
    } ints[] = {{0, "0"}, {-42, "-42"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const IntCase& c : ints)
        EXPECT_EQ(T(PStringFromInt(c.value)), c.text);

    // Halves go away from zero on both sides; -2.4 is compared after cutting to an integer, so
    // only its whole part is held to.
    EXPECT_FLOAT_EQ(FloatRoundBias(2.5f), 3.0f);
    EXPECT_FLOAT_EQ(FloatRoundBias(-2.5f), -3.0f);
    EXPECT_EQ(int(FloatRoundBias(-2.4f)), -2);
}

} // namespace
