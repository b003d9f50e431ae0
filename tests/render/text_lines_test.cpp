// Text lines: fitting into widths, lines and paragraphs drawn into the current context, the view mapping of the
// in-place editor, and the small character, colour and string helpers.
#include "render/text_lines.h"

#include "core/current_context.h"
#include "core/graphic_record.h"
#include "core/pen_state.h"
#include "core/text_measure.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "support/overrides.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns its context and releases it once. A copy would release the same context again, so the tests
// only use it as a local object.
struct Bitmap {
    GfxContext* ctx;
    Bitmap(int w, int h) : ctx(GfxViewBitmapContextCreate(w, h)) {}
    ~Bitmap() { GfxContextRelease(ctx); }
    // The columns (rows) that hold ink, as [first, last]; -1 when none.
    std::pair<int, int> InkColumns(int w, int h) {
        // Pending drawing has to reach the bitmap before its pixels are read.
        GfxContextFlush(ctx);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (GfxBitmapContextGetPixel(ctx, x, y).a > 40) {
                    // One pixel with alpha above 40 is enough for a column, so the scan moves on
                    // to the next; first keeps the earliest hit and last the latest.
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    std::pair<int, int> InkRows(int w, int h) {
        GfxContextFlush(ctx);
        int first = -1, last = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (GfxBitmapContextGetPixel(ctx, x, y).a > 40) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
};

// Releases the font even when an ASSERT leaves the test early.
struct FontHolder {
    TextFont* font = TextFontCreate("Helvetica", 12);
    ~FontHolder() { TextFontRelease(font); }
};

} // namespace

TEST(TextLines, FittingSqueezesSlightlyLongLinesAndCutsLongerOnes) {
    FontHolder f;
    std::string text = "Motor protection switch";
    float natural = TextMeasureWithFont(text, f.font);
    TextAttrString* s = TextCreateAttributed(text, f.font, nullptr);
    // One ellipsis line serves all the fitting calls below and stays the test's to release, as
    // does each fitted line.
    TextLine* token = TextEllipsisLine(f.font, nullptr);
    struct Case {
        float width;
        bool cut;
        const char* what;
    } cases[] = {
        {natural + 5, false, "fits: unchanged"},
        {natural / 1.05f, false, "5 % too wide: squeezed"},
        {natural / 1.2f, true, "20 % too wide: cut with an ellipsis"},
    };
    for (const Case& c : cases) {
        TextLine* line = TextFitLine(s, c.width, token, TextTruncation::End);
        ASSERT_NE(line, nullptr);
        std::string shown = TextLineCopyText(line);
        EXPECT_EQ(shown.find("\xE2\x80\xA6") != std::string::npos, c.cut) << c.what;
        EXPECT_LE(TextLineGetTypographicBounds(line, nullptr, nullptr, nullptr), std::max(c.width, natural) + 0.5)
            << c.what;
        TextLineRelease(line);
    }
    // A width of 3 is far too small for "MW", yet the text comes back whole, because the character
    // count is checked before any fitting.
    TextAttrString* two = TextCreateAttributed("MW", f.font, nullptr);
    TextLine* kept = TextFitLine(two, 3, token, TextTruncation::End);
    EXPECT_EQ(TextLineCopyText(kept), "MW") << "fewer than 3 characters are never fitted";
    TextLineRelease(kept);
    TextAttrStringRelease(two);
    TextLineRelease(token);
    TextAttrStringRelease(s);
    // An empty text gives no attributed string at all, so callers must expect null here.
    EXPECT_EQ(TextCreateAttributed("", f.font, nullptr), nullptr);
    EXPECT_EQ(TextMeasureWithFont("", f.font), 12) << "an empty text measures 12";
}

TEST(TextLines, LinesArePlacedByTheFlushFactorInTheCurrentContext) {
    FontHolder f;
    struct Case {
        float flush;
        int minLeft, maxLeft;
    } cases[] = {{0, 10, 12}, {0.5f, 80, 110}, {1, 160, 200}};
    // The flush factor is the share of the free width left of the text: 0 starts at column 10, 1
    // ends by column 210, and 0.5 splits the rest evenly.
    int left[3];
    int i = 0;
    for (const Case& c : cases) {
        Bitmap b(220, 30);
        // The drawing calls take no context and use the current one. The scope is declared after
        // the bitmap, so it ends before the context is released.
        CurrentContextScope scope(b.ctx);
        TextColor black{0, 0, 0, 1};
        TextDrawLineAt(10, 20, 200, 20, "KXH", f.font, &black, c.flush);
        auto cols = b.InkColumns(220, 30);
        left[i++] = cols.first;
        EXPECT_GE(cols.first, c.minLeft) << c.flush;
        EXPECT_LE(cols.first, c.maxLeft) << c.flush;
        EXPECT_LE(cols.second, 210) << c.flush;
        auto rows = b.InkRows(220, 30);
        EXPECT_LE(rows.second, 20) << "glyphs stand upright on the baseline";
        EXPECT_GE(rows.first, 8);
        // A flipped matrix left behind would turn the next text drawn in this context upside down.
        EXPECT_EQ(TextGetMatrix(b.ctx).d, 1) << "the text matrix is back to the identity";
    }
    EXPECT_LT(left[0], left[1]);
    EXPECT_LT(left[1], left[2]);

    Bitmap b(100, 30);
    CurrentContextScope scope(b.ctx);
    TextDrawLine(0, 20, 60, 20, "A text far too long for its cell", f.font, nullptr, 0, TextTruncation::End);
    EXPECT_LE(b.InkColumns(100, 30).second, 61) << "the fitted line stays inside its width";
}

TEST(TextLines, WrappedParagraphsStopAtTheirHeight) {
    FontHolder f;
    std::string text = "one two three four five six seven eight nine ten eleven twelve";
    auto rowsFor = [&](float height) {
        Bitmap b(120, 200);
        CurrentContextScope scope(b.ctx);
        // Baselines start 12 below the top and follow 15 apart: 22, 37, 52. The tall box must hold
        // ink below 52, while the box 30 high ends at row 40 and has no room for the third; the 4
        // extra rows are for descenders.
        TextDrawWrapped(5, 10, 100, height, text, 15, 12, 0, f.font, nullptr);
        return b.InkRows(120, 200);
    };
    auto tall = rowsFor(190), shortBox = rowsFor(30);
    EXPECT_GE(tall.first, 10) << "the paragraph starts at its top";
    EXPECT_GT(tall.second, 10 + 12 + 15 * 2) << "several lines";
    EXPECT_LE(shortBox.second, 10 + 30 + 4) << "no baseline below the height";
}

// The scale is the view's width over the page's: 400 / 800 = 0.5 puts x at 10 + 100 * 0.5 + 0.5 =
// 60.5. The half point is added up to scale 1 and dropped at 2. A height of -20 first moves y up
// to 80. In the turned case the pivot is (200 - 40, 200 - 20) = (160, 180), and the corner's
// offset (40, 20) becomes (-20, 40), hence (140, 220); width and height are not swapped.
TEST(TextLines, ViewMappingScalesMovesAndRotates) {
    GraphicRecord g{};
    g.page = {0, 0, 800, 600};
    struct Case {
        FloatRect view, in;
        float rotation;
        FloatRect out;
        float scale;
        const char* what;
    } cases[] = {
        {{10, 20, 400, 300}, {100, 100, 40, 20}, 0, {60.5f, 70.5f, 20, 10}, 0.5f, "half size adds half a point"},
        {{0, 0, 1600, 1200}, {100, 100, 40, 20}, 0, {200, 200, 80, 40}, 2, "zoomed in: no half point"},
        {{0, 0, 800, 600}, {100, 100, 40, -20}, 0, {100.5f, 80.5f, 40, 20}, 1, "normalised"},
        {{0, 0, 1600, 1200}, {100, 100, 40, 20}, 90, {140, 220, 80, 40}, 2, "rotated about (x - w/2, y - h/2)"},
    };
    for (const Case& c : cases) {
        Override<float> rotation(Pen.rotation, c.rotation);
        g.view = c.view;
        FloatRect r = c.in;
        EXPECT_FLOAT_EQ(RectToView(&g, r), c.scale) << c.what;
        EXPECT_NEAR(r.x, c.out.x, 1e-3) << c.what;
        EXPECT_NEAR(r.y, c.out.y, 1e-3) << c.what;
        EXPECT_NEAR(r.w, c.out.w, 1e-3) << c.what;
        EXPECT_NEAR(r.h, c.out.h, 1e-3) << c.what;
    }
}

// Each colour byte is widened to 16 bits by repeating it, so 0x80 becomes 0x8080. White turns into
// black, and without the colour bit 0x100 every colour does.
TEST(TextLines, CharacterTestsColoursAndStrings) {
    struct ColourCase {
        uint32_t mode, packed;
        uint16_t r, g, b;
    } colours[] = {
        {0x100, 0x00FF8000, 0xFFFF, 0x8080, 0},
        {0x100, 0xFFFFFF, 0, 0, 0},
        {0x100, 0, 0, 0, 0},
        {0, 0x00FF8000, 0, 0, 0},
    };
    for (const ColourCase& c : colours) {
        Override<uint32_t> mode(DrawMode, c.mode);
        // Starting at 1 shows that the zeros are really written.
        uint16_t out[3] = {1, 1, 1};
        TextFieldColor(out, c.packed);
        EXPECT_EQ(out[0], c.r);
        EXPECT_EQ(out[1], c.g);
        EXPECT_EQ(out[2], c.b);
    }
    ShortString s;
    const char16_t mu[] = u"M\u00FCller";
    // The same six characters take six bytes in Mac Roman, where the u with umlaut is 0x9F, and
    // seven in UTF-8. A Han character has no Mac Roman byte, so that conversion reports failure.
    EXPECT_TRUE(PStringFromUniChars(mu, 6, s, kTextEncodingMacRoman));
    EXPECT_EQ(ShortStringToStd(s), "M\x9Fller");
    EXPECT_TRUE(PStringFromUniChars(mu, 6, s, kTextEncodingUTF8));
    EXPECT_EQ(ShortStringToStd(s), "M\xC3\xBCller");
    const char16_t han[] = u"\u6F22";
    EXPECT_FALSE(PStringFromUniChars(han, 1, s, kTextEncodingMacRoman));
}
