// Measuring text: widths and wrapped line counts by font number, style and encoding.
#include "core/text_measure.h"

#include <gtest/gtest.h>

#include <string>

// Measures text with real fonts, so widths are compared with each other or with loose bounds
// instead of fixed numbers. Exact values appear where no measuring takes place: empty, null or
// undecodable input gives the font size as its width, and one line as its line count where that is
// tested. The later tests look up fonts by number, where an unknown number yields a null font.
TEST(TextMeasure, WidthsGrowWithTheTextAndFallBackToTheSize) {
    float one = TextMeasureWidth("Motor", 12, 21, 0);
    float two = TextMeasureWidth("Motor Motor", 12, 21, 0);
    EXPECT_GT(one, 10);
    // More than double, because the space between the two words has a width too.
    EXPECT_GT(two, 2 * one);
    EXPECT_GT(TextMeasureWidth("Motor", 24, 21, 0), 1.8f * one) << "twice the size, about twice the width";
    EXPECT_LT(TextMeasureWidth("Motor", 12, 21, kFaceCondensed), one) << "condensed text is kerned closer";
    EXPECT_GT(TextMeasureWidth("Motor", 12, 21, kFaceExtended), one);
    EXPECT_LT(TextMeasureWidth("Motor", 12, 21, kFaceCondensed | kFaceExtended), one) << "condensed wins";

    EXPECT_EQ(TextMeasureWidth("", 13, 21, 0), 13) << "an empty text measures as its size";
    // 0xC3 opens a two-byte UTF-8 character, but 0x28 is no continuation byte.
    const char invalid[] = "\xC3\x28";
    EXPECT_EQ(TextMeasureBytes(invalid, 2, 9, 21, 0, kTextEncodingUTF8), 9) << "undecodable bytes give the size";
    EXPECT_EQ(TextMeasureBytes(nullptr, 4, 9, 21, 0, kTextEncodingUTF8), 9);
    ShortString roman = ShortStringFrom("M\x9Arz"); // "März" in Mac OS Roman
    // Read as UTF-8 the lone 0x9A would be invalid and the result exactly 12, so a larger width
    // shows that the encoding argument is used.
    EXPECT_GT(TextMeasurePString(roman, 12, 21, 0, kTextEncodingMacRoman), 12);
}

TEST(TextMeasure, LineCountsAtAWidth) {
    std::string text = "one two three four five six seven eight nine ten";
    // The limits are derived from the measured width, so the cases hold whatever the font's exact
    // metrics are.
    float full = TextMeasureWidth(text, 12, 21, 0);
    // At width 1 the ten words need at least ten lines; 60 leaves room for a line for each of the
    // 48 characters.
    struct Case {
        float width;
        int32_t atLeast, atMost;
        const char* what;
    } cases[] = {
        {full + 10, 1, 1, "fits on one line"},
        {full / 2 + 20, 2, 3, "about half the width"},
        {-(full + 10), 1, 1, "a negative width counts by its size"},
        {1, 10, 60, "narrower than any word: every word or character on its own line"},
    };
    for (const Case& c : cases) {
        int32_t n = TextCountLinesBytes(text.data(), int32_t(text.size()), 12, c.width, 21, 0, kTextEncodingUTF8);
        EXPECT_GE(n, c.atLeast) << c.what;
        EXPECT_LE(n, c.atMost) << c.what;
    }
    EXPECT_EQ(TextCountLines("", 12, 100, 21, 0), 1) << "an empty text is one line";
    EXPECT_EQ(TextCountLinesBytes("\xFF\xFE", 2, 12, 100, 21, 0, kTextEncodingUTF8), 1);
}

TEST(TextMeasure, FontsByNumber) {
    struct Case {
        int32_t number, style;
        bool made;
    } cases[] = {{21, 0, true}, {21, 3, true}, {-25408, 1, true}, {-3680, 0, true}, {12345, 0, false}};
    for (const Case& c : cases) {
        TextFont* f = FontCreateCTFont(c.number, c.style, 12);
        EXPECT_EQ(f != nullptr, c.made) << c.number;
        // Also reached with nullptr for number 12345, so releasing must accept a null font.
        TextFontRelease(f);
    }
    // The top byte is 128, yet the expected alpha is 127/255, which fits 255 - 128: a higher top
    // byte means a more transparent colour.
    TextColor red = ColorCreateFromPacked(0x80FF0000);
    EXPECT_DOUBLE_EQ(red.red, 1);
    EXPECT_DOUBLE_EQ(red.green, 0);
    EXPECT_NEAR(red.alpha, 127.0 / 255.0, 1e-9);
}

TEST(TextMeasure, FamilyNamesOfFontNumbers) {
    struct Case {
        int32_t number, style;
        const char* family; // nullptr: no font
    } cases[] = {{21, 0, "Helvetica"},        {21, 3, "Helvetica"}, {4684, 1, "Helvetica Neue"},
                 {-25408, 2, "Arial Narrow"}, {20, 0, "Times"},     {12345, 0, nullptr}};
    for (const Case& c : cases) {
        // When no font is found the name is still overwritten, with "Style", so callers must test
        // the returned font and not the text.
        ShortString family = ShortStringFrom("stale");
        TextFont* font = FontGetFamilyName(family, c.number, c.style, 11);
        EXPECT_EQ(font != nullptr, c.family != nullptr) << c.number;
        EXPECT_EQ(ShortStringToStd(family), c.family ? c.family : "Style") << c.number;
        if (font) {
            EXPECT_DOUBLE_EQ(TextFontGetSize(font), 11);
        }
        TextFontRelease(font);
    }
    EXPECT_EQ(FontsRefCopyData(), nullptr);
}
