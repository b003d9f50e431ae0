// Text drawing: colours, upright text inside its box, fitted, wrapped and field boxes, dimension texts and the
// rotation marker, drawn into a view bitmap (y down).
#include "render/text_drawing.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "core/data_buffer.h"
#include "core/pen_state.h"
#include "core/status.h"
#include "render/line_styles.h"
#include "render/render_state.h"
#include "render_testutil.h"
#include "support/overrides.h"

namespace {

// The pen values are set after the base SetUp, so they hold whatever that does to the pen. Tests
// then change only the attributes they are about.
struct TextDrawing : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        Pen.font = 21;
        Pen.face = 0;
        Pen.textSize = 40;
        Pen.justification = 0;
        Pen.lineSpacing = 256;
        Pen.textColor = 0x000000;
    }
    // Runs the drawing with the origin at the box's top-left corner and y up, as the text callers set it up.
    template <typename F> void InBox(float x, float y, F draw) {
        // Without the save and restore, the shift and flip of one call would pile up on the next,
        // and tests that draw several boxes would place them wrongly.
        GfxSaveGState(ctx);
        DrawConcatTextFlip(ctx, x, y, 1, 1);
        draw();
        GfxRestoreGState(ctx);
    }
    // The start values lie outside any bitmap, so the first ink pixel replaces all four sides. The
    // sides are inclusive, and right stays -1 when nothing was found.
    struct InkBox {
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        bool Empty() const { return right < 0; }
    };
    // The range excludes x1 and y1, and -1 stands for the bitmap's edge. Only pixels with alpha
    // above 60 count, which leaves out the faint fringe of antialiased glyphs. Results are bitmap
    // coordinates, not relative to x0 and y0.
    InkBox Bounds(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
        InkBox b;
        if (x1 < 0) x1 = width;
        if (y1 < 0) y1 = height;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y).a > 60) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    // Counts ink in the single row y; an x1 of -1 runs to the right edge.
    int RowInk(int y, int x0 = 0, int x1 = -1) { return InkCount(x0, y, x1 < 0 ? width : x1, y + 1); }
};

TEST(TextColors, PlaceholderRedStaysRedInEveryDisplay) {
    PenReset();
    // Covers all four combinations of the inverted and colour bits, because 0xFF0101 has to escape
    // both the reduction to ink and the inversion.
    for (uint32_t mode : {0u, kModeInverted, kModeColor, kModeColor | kModeInverted}) {
        PenSetMode(mode);
        TextColor red = TextColorCreate(0xFF0101);
        EXPECT_EQ(red.red, 1) << mode;
        EXPECT_EQ(red.green, 0) << mode;
        EXPECT_EQ(red.blue, 0) << mode;
    }
    PenSetMode(0);
    EXPECT_EQ(TextColorCreate(0x0000FF).blue, 0) << "other colours are ink in monochrome";
    PenSetMode(kModeInverted);
    EXPECT_EQ(TextColorCreate(0x000000).red, 1) << "ink is white when inverted";
    PenSetMode(kModeColor);
    // The pen's opacity multiplies the colour's own alpha. The top byte of the packed colour
    // counts transparency, so 0 is opaque and 0x7F leaves 255 - 127 = 128 parts of 255, which
    // gives about 0.25 after the halving.
    Pen.opacity = 0.5f;
    EXPECT_NEAR(TextColorCreate(0x0000FF).alpha, 0.5, 1e-6);
    EXPECT_NEAR(TextColorCreate(0x7F0000FF).alpha, 0.5 * 128 / 255.0, 1e-3);
    // Pen and mode are global, so both go back to their defaults for the tests that follow.
    PenReset();
    PenSetMode(0);
}

TEST(TextBytes, DecodeInTheEncodingInForceAndCountTheirUTF16Units) {
    struct Case {
        TextEncoding encoding;
        std::string bytes;
        bool decoded;
        std::string utf8;
        int32_t units;
        const char* what;
    } cases[] = {
        {kTextEncodingUTF8, "-K12.1", true, "-K12.1", 6, "plain ASCII"},
        {kTextEncodingUTF8, "Sch\xC3\xBCtz 24\xE2\x80\xAFV", true, "Sch\xC3\xBCtz 24\xE2\x80\xAFV", 11,
         "two- and three-byte characters are one unit each"},
        {kTextEncodingUTF8, "\xF0\x9F\x94\x8C!", true, "\xF0\x9F\x94\x8C!", 3,
         "a character beyond the basic plane takes two units"},
        {kTextEncodingUTF8, "ab\xC3", false, "", 0, "a sequence cut off at the end"},
        {kTextEncodingUTF8, "\xC0\xAF", false, "", 0, "an overlong sequence"},
        {kTextEncodingUTF8, "\xED\xA0\x80", false, "", 0, "an encoded surrogate"},
        {kTextEncodingUTF8, "", false, "", 0, "nothing"},
        {kTextEncodingMacRoman, "Sch\x9Ftz \xA5", true, "Sch\xC3\xBCtz \xE2\x80\xA2", 8, "Mac OS Roman bytes"},
    };
    Override<TextEncoding> encoding(RenderTextEncoding);
    PenReset();
    CharTableSetMacRoman(0); // as the program sets it at start-up
    for (const Case& c : cases) {
        RenderTextEncoding = c.encoding;
        // Starting from a filled string and a count of -1 shows that a failed decode really clears
        // the string and sets the count to 0, and does not merely leave them untouched.
        std::string utf8 = "left over";
        int32_t units = -1;
        auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(TextBytesToUTF8(bytes, int32_t(c.bytes.size()), utf8, &units), c.decoded) << c.what;
        EXPECT_EQ(utf8, c.utf8) << c.what;
        EXPECT_EQ(units, c.units) << c.what;
        // The unit count is optional: leaving out the pointer must not change the result or the
        // text.
        std::string again;
        EXPECT_EQ(TextBytesToUTF8(bytes, int32_t(c.bytes.size()), again), c.decoded) << c.what << ", units not asked";
        EXPECT_EQ(again, c.utf8) << c.what;
    }
}

// The box starts at row 20 and the text size is 40, so the baseline is at 20 + 0.75 * 40 = 50. A T
// has no descender, so its ink has to end there.
TEST_F(TextDrawing, SingleLineIsUprightAndInsideItsBox) {
    InBox(20, 20, [&] { TextDrawSingle(ctx, 0, 0, 160, 60, "T"); });
    InkBox b = Bounds();
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.left, 20);
    EXPECT_GE(b.top, 20);
    EXPECT_LE(b.bottom, 50) << "the baseline lies 0.75 size below the top";
    EXPECT_GT(b.bottom, 40);
    // Upright: the T's bar is at the top of the ink, its stem below.
    int barRow = b.top + 1, stemRow = b.bottom - 1;
    // The bar of the T is much wider than its stem, so a glyph drawn upside down would reverse
    // this comparison.
    EXPECT_GT(RowInk(barRow), 3 * RowInk(stemRow));
}

TEST_F(TextDrawing, JustificationPlacesTheLineInTheWidth) {
    // The box spans columns 20 to 180. Right justification puts the T at the far end, with 2
    // pixels allowed for glyph edges.
    Pen.justification = 2;
    InBox(20, 20, [&] { TextDrawSingle(ctx, 0, 0, 160, 60, "T"); });
    InkBox b = Bounds();
    EXPECT_GT(b.left, 140);
    EXPECT_LE(b.right, 182);
}

TEST_F(TextDrawing, LongLinesAreSqueezedIntoTheirBoxButTwoCharactersOverflow) {
    Pen.textSize = 20;
    // Sixteen letters at size 20 are wider than the 100 available, so they have to be narrowed to
    // end near column 110.
    InBox(10, 10, [&] { TextDrawSingle(ctx, 0, 0, 100, 30, "ABCDEFGHIJKLMNOP"); });
    InkBox b = Bounds(0, 0, width, 45);
    EXPECT_LE(b.right, 112);
    EXPECT_GE(b.left, 10);
    Pen.textSize = 60;
    // Two characters are left at their natural width: the box ends at column 30, yet the ink must
    // pass 60. The text is drawn at row 100 and searched from row 90, which keeps the first line
    // out of the result.
    InBox(10, 100, [&] { TextDrawSingle(ctx, 0, 0, 20, 60, "WW"); });
    InkBox w = Bounds(0, 90, width, height);
    EXPECT_GT(w.right, 60);
}

// A redraw finds the fitted lines it drew before; the same text in another width, size or colour is fitted anew.
TEST_F(TextDrawing, TheSameTextRedrawnInOtherAttributesIsFittedAnew) {
    Pen.textSize = 20;
    const char text[] = "ABCDEFGHIJKLMNOP";
    // The bitmap is cleared before each draw, otherwise the bounds would still include the longer
    // line drawn earlier.
    auto draw = [&](float w) {
        GfxClearRect(ctx, GfxRect{0, 0, double(width), double(height)});
        InBox(10, 10, [&] { TextDrawSingle(ctx, 0, 0, w, 30, text); });
        return Bounds(0, 0, width, 45);
    };
    // The order matters: the narrow draw must not pick up the line kept for 1000, and the third
    // draw must not pick up the squeezed one.
    InkBox wide = draw(1000), narrow = draw(100), again = draw(1000);
    EXPECT_GT(wide.right, 150) << "natural width";
    EXPECT_LE(narrow.right, 112) << "squeezed into 100";
    EXPECT_EQ(again.right, wide.right) << "the wide line again";
    Pen.textColor = 0xFF0000;
    // Text, width and size are the same as before, so only the colour can tell this line from the
    // kept one.
    draw(1000);
    int red = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < wide.right; ++x)
            red += IsColor(At(x, y), 0xFF0000, 60);
    EXPECT_GT(red, 50) << "drawn in the new colour";
    Pen.textSize = 10;
    EXPECT_LT(draw(1000).right, wide.right - 40) << "drawn at the new size";
}

// A page with more texts than the kept lines first make room for: every text drawn again finds its own line.
TEST_F(TextDrawing, ManyTextsRedrawnEachFindTheirOwnLine) {
    Pen.textSize = 12;
    // The number at the end makes every text unique, while the count of W runs from 1 to 23 and
    // starts over: 0 gives "W0" and 24 gives "WW24".
    auto text = [](int i) { return std::string(size_t(1 + i % 23), 'W') + std::to_string(i); };
    auto draw = [&](int i) {
        GfxClearRect(ctx, GfxRect{0, 0, double(width), double(height)});
        std::string t = text(i);
        InBox(5, 10, [&] { TextDrawSingle(ctx, 0, 0, 1000, 20, t); });
        return Bounds(0, 0, width, 40).right;
    };
    constexpr int kTexts = 3000;
    std::vector<int> first(kTexts, -1);
    for (int i = 0; i < kTexts; ++i) {
        // Every seventh text has its right edge recorded; the others are drawn just to fill the
        // kept lines. The comparison starts only after all 3000 were drawn, so a text that finds
        // another one's line shows up as a different edge.
        if (i % 7 == 0) {
            first[size_t(i)] = draw(i);
            continue;
        }
        std::string t = text(i);
        InBox(5, 10, [&] { TextDrawSingle(ctx, 0, 0, 1000, 20, t); });
    }
    for (int i = 0; i < kTexts; i += 7)
        EXPECT_EQ(draw(i), first[size_t(i)]) << text(i);
    EXPECT_LT(draw(1), draw(22)) << "one W against 23";
}

TEST_F(TextDrawing, BoxesBreakIntoLinesWhenTheLineHeightIsBelowTheBoxHeight) {
    Pen.textSize = 10;
    // 10 high: one line, its baseline 7.5 below the top.
    InBox(10, 10, [&] { TextDrawBox(ctx, 0, 0, 60, 10, "aaa bbb ccc ddd"); });
    // The search stops at row 100, where the second box begins. The line height of 10 is not below
    // this box's height of 10, so nothing wraps; half a unit more is enough for the second box to
    // do so.
    InkBox one = Bounds(0, 0, width, 100);
    EXPECT_LE(one.bottom, 19) << "one line only";
    EXPECT_LE(one.right, 72) << "squeezed into the width";
    // 10.5 high: wrapped over the width, lines 10 apart.
    InBox(10, 100, [&] { TextDrawBox(ctx, 0, 0, 60, 10.5f, "aaa bbb ccc ddd"); });
    EXPECT_GT(InkCount(0, 101, width, 108), 0) << "first line";
    EXPECT_GT(InkCount(0, 111, width, 118), 0) << "second line, 10 lower";
    // The box runs from column 10 to 70, with 2 pixels allowed for glyph edges.
    EXPECT_EQ(InkCount(72, 100, width, height), 0) << "lines broken at the width";
}

// With the box's top at row 10 the baselines fall at 28.75 and 40.75. The rows searched, 22 to 28
// and 34 to 40, lie just above each of them.
TEST_F(TextDrawing, FieldBoxSpreadsItsLinesOverTheBox) {
    Pen.textSize = 10;
    const char text[] = "aaaa bbbb";
    // 40 high, 2 lines: the lines are 12 apart, the first baseline 9 + 9.75 below the top.
    InBox(10, 10, [&] {
        TextDrawFieldBox(ctx, 0, 0, 30, 40, reinterpret_cast<const uint8_t*>(text), int32_t(std::strlen(text)), 2);
    });
    EXPECT_GT(InkCount(0, 22, width, 29), 0) << "first line";
    EXPECT_GT(InkCount(0, 34, width, 41), 0) << "second line";
    EXPECT_EQ(InkCount(0, 0, width, 20), 0) << "nothing above the reduced box";
    EXPECT_EQ(InkCount(0, 44, width, height), 0);
}

// A line count of 0 still draws the text as one line. The second call has a count but no bytes,
// and must simply return.
TEST_F(TextDrawing, FieldBoxWithoutALineCountDrawsOneLine) {
    Pen.textSize = 10;
    const char text[] = "abc";
    InBox(10, 10, [&] {
        TextDrawFieldBox(ctx, 0, 0, 60, 40, reinterpret_cast<const uint8_t*>(text), 3, 0);
        TextDrawFieldBox(ctx, 0, 0, 60, 40, reinterpret_cast<const uint8_t*>(text), 0, 1);
    });
    EXPECT_GT(InkCount(0, 0, width, 50), 0);
}

// Three rows: a text that fits, one slightly too wide, one far too wide; an empty row between them.
bool ColumnCells(void*, int32_t row, std::string& bytes, uint32_t& flags) {
    // Rows are numbered from 1, so entry 0 is only a filler. The index is not checked, so the row
    // count given to the drawing must not exceed 4.
    static const char* const kRows[5] = {"", "HHHH", "", "HHHHHHH", "HHHHHHHHHHHHHHHHHHHHHHHH"};
    bytes = kRows[row];
    flags = 0;
    return true;
}

TEST_F(TextDrawing, TableCellsAreSqueezedOrCutWithAnEllipsis) {
    Pen.textSize = 20;
    // The natural width of the seven-letter row decides the column width: 95 % of it squeezes, it does not cut.
    InBox(0, 0, [&] { TextDrawSingle(ctx, 0, 0, 1000, 30, "HHHHHHH"); });
    InkBox natural = Bounds();
    ASSERT_FALSE(natural.Empty());
    // The text was drawn from column 0, so its last ink column plus one is its natural width.
    float w = float(natural.right + 1) * 0.95f;
    GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
    // Four rows of 30 start at row 10, so their tops are at 10, 40, 70 and 100. The checks below
    // search each band separately.
    InBox(10, 10, [&] { DrawTableColumnText(ctx, 4, 0, 0, w, 30, ColumnCells, nullptr); });
    EXPECT_GT(InkCount(0, 10, width, 40), 0) << "first row";
    EXPECT_EQ(InkCount(0, 40, width, 70), 0) << "the empty second row still takes its height";
    InkBox squeezed = Bounds(0, 70, width, 100);
    InkBox cut = Bounds(0, 100, width, 130);
    ASSERT_FALSE(squeezed.Empty());
    ASSERT_FALSE(cut.Empty());
    EXPECT_LE(squeezed.right, 10 + int(w) + 1) << "squeezed into the cell";
    EXPECT_LE(cut.right, 10 + int(w) + 1) << "cut to the cell";
    // A whole H at the end has a stem reaching up through these rows; an ellipsis would leave them
    // empty.
    EXPECT_GT(InkCount(squeezed.right - 3, 71, squeezed.right + 1, 84), 0) << "squeezed ends in a full H";
    // The ellipsis is low: the cut row's last columns hold ink only near the baseline.
    EXPECT_EQ(InkCount(cut.right - 3, 101, cut.right + 1, 114), 0);
    // The fourth row's baseline is at 100 + 0.75 * 20 = 115, and the dots sit there.
    EXPECT_GT(InkCount(cut.right - 3, 114, cut.right + 1, 126), 0);
}

TEST_F(TextDrawing, CondensedAndExtendedFacesKern) {
    Pen.textSize = 20;
    int widths[3];
    // 0x20 draws the letters closer together and 0x40 further apart. With both bits set, 0x60, the
    // text must come out as wide as with neither.
    int32_t faces[3] = {0, 0x20, 0x40};
    for (int i = 0; i < 3; ++i) {
        GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
        Pen.face = faces[i];
        InBox(0, 0, [&] { TextDrawSingle(ctx, 0, 0, 1000, 30, "MMMMMMM"); });
        InkBox b = Bounds();
        widths[i] = b.right - b.left;
    }
    EXPECT_LT(widths[1], widths[0] - 6) << "condensed";
    EXPECT_GT(widths[2], widths[0] + 6) << "extended";
    GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
    Pen.face = 0x60;
    InBox(0, 0, [&] { TextDrawSingle(ctx, 0, 0, 1000, 30, "MMMMMMM"); });
    InkBox both = Bounds();
    EXPECT_NEAR(both.right - both.left, widths[0], 1) << "both bits: no kerning";
}

TEST_F(TextDrawing, PlaceholderTextIsRedInAMonochromeDisplay) {
    PenSetMode(0);
    Pen.textColor = 0xFF0101;
    InBox(20, 20, [&] { TextDrawSingle(ctx, 0, 0, 160, 60, "H"); });
    // The most opaque pixel is taken as the sample, because those at the glyph's edge are only
    // partly covered and would not show the full colour.
    GfxRGBA8 best{};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < width; ++x)
            if (At(x, y).a > best.a) best = At(x, y);
    EXPECT_TRUE(IsColor(best, 0xFF0000));
}

TEST_F(TextDrawing, DimensionTextStandsAboveALeftToRightLine) {
    Pen.textSize = 30;
    Pen.lineWidth = 1;
    Pen.justification = 1;
    // The vector starts at column 20 and is 160 long, so its middle is at column 100 and a centred
    // T lies between 80 and 120.
    DrawTextAlongVector(ctx, FloatPoint{20, 150}, 160, 0, ShortStringFrom("T"));
    InkBox b = Bounds();
    ASSERT_FALSE(b.Empty());
    EXPECT_LT(b.bottom, 150) << "above the line";
    EXPECT_GT(b.left, 80) << "centred along the line";
    EXPECT_LT(b.right, 120);
    EXPECT_GT(RowInk(b.top + 1), 3 * RowInk(b.bottom - 1)) << "upright";
}

TEST_F(TextDrawing, ArcTextIsCentredOverTheCircleAndLeavesTheJustificationCentred) {
    Pen.textSize = 20;
    Pen.lineWidth = 1;
    Pen.justification = 0;
    // With y down, an angle of -pi/2 points to the top of the circle, at (100, 120 - 50) = (100,
    // 70). The call leaves the pen's justification at 1, so a caller that needs its earlier value
    // has to save it.
    DrawTextBesideCircle(ctx, FloatPoint{100, 120}, 50, float(-std::numbers::pi / 2), ShortStringFrom("T"));
    EXPECT_EQ(Pen.justification, 1);
    InkBox b = Bounds();
    ASSERT_FALSE(b.Empty());
    EXPECT_LT(b.bottom, 70) << "above the circle's top";
    EXPECT_NEAR((b.left + b.right) / 2.0, 100, 4);
}

TEST_F(TextDrawing, RotationMarkerKeepsItsSizeAtEveryZoom) {
    uint8_t mark[24] = {};
    StoreU32(mark, FourCC('R', 'o', 't', 'a'));
    StoreF32(mark + 4, 30);
    int extents[2];
    for (int i = 0; i < 2; ++i) {
        float scale = i == 0 ? 1.0f : 2.0f;
        GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
        // The centre is divided by the scale so that it lands on pixel (100, 60) both times: at
        // scale 2 it is stored as (50, 30).
        StoreF32(mark + 16, 100 / scale);
        StoreF32(mark + 20, 60 / scale);
        GfxSaveGState(ctx);
        GfxScaleCTM(ctx, scale, scale);
        // The marker takes the zoom from the pen and not from the context, so this value has to
        // match the scaling above for the size on screen to stay the same.
        Pen.drawingScale = scale;
        DrawRotationMarker(ctx, mark);
        GfxRestoreGState(ctx);
        InkBox b = Bounds();
        extents[i] = b.right - b.left;
        EXPECT_GT(At(108, 68).r, 150) << "a red wedge below and right of the centre";
    }
    EXPECT_NEAR(extents[0], extents[1], 3);
    Pen.drawingScale = 1;
}

TEST_F(TextDrawing, OutlinedTextIsFilledOverAWhiteOutline) {
    // The black ground makes the white outline countable; the two pixel tests below cannot both
    // hold for one pixel.
    GfxSetGrayFillColor(ctx, 0, 1);
    GfxFillRect(ctx, GfxRect{0, 0, 200, 200});
    // The bitmap has y down, so the text matrix flips y to keep the letter upright.
    TextSetMatrix(ctx, GfxMatrix{1, 0, 0, -1, 0, 0});
    TextFont* font = TextFontCreate("Helvetica-Bold", 60);
    DrawOutlinedText(ctx, 40, 120, "H", font, TextColor{1, 0, 0, 1});
    TextFontRelease(font);
    int white = 0, red = 0;
    for (int y = 60; y < 130; ++y)
        for (int x = 30; x < 120; ++x) {
            GfxRGBA8 px = At(x, y);
            white += px.r > 220 && px.g > 220 && px.b > 220;
            red += px.r > 220 && px.g < 40;
        }
    EXPECT_GT(white, 50) << "the outline shows around the letter";
    EXPECT_GT(red, 300) << "the letter is filled";
}

TEST_F(TextDrawing, RotationMarkerNeedsItsTag) {
    // Called before the test has attached a mark, then with a mark whose tag is still zero;
    // neither may draw. Only the third call, with the tag stored, leaves anything in the bitmap.
    GraphicDrawRotationMarker(ctx, g);
    uint8_t mark[24] = {};
    StoreF32(mark + 16, 100);
    StoreF32(mark + 20, 100);
    g->rotationMark = mark;
    GraphicDrawRotationMarker(ctx, g);
    EXPECT_EQ(CoveredCount(0, 0, width, height), 0);
    StoreU32(mark, FourCC('R', 'o', 't', 'a'));
    GraphicDrawRotationMarker(ctx, g);
    EXPECT_GT(CoveredCount(0, 0, width, height), 0);
    // The mark is a local array, so the record must let go of it before the test returns.
    g->rotationMark = nullptr;
}

} // namespace
