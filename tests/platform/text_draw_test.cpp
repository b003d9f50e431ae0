// Drawing text lines into contexts: baseline at the text position, glyphs upright in the y-up text space, the text
// position moving on, colours of the runs.
#include "gfx_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "platform/text.h"
#include "platform/text_internal.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LineDeleter {
    void operator()(TextLine* l) const { TextLineRelease(l); }
};
using LinePtr = std::unique_ptr<TextLine, LineDeleter>;

LinePtr MakeLine(const std::string& text, double size, const TextColor* color = nullptr) {
    TextAttrString* s = TextAttrStringCreate(text);
    TextFont* f = TextFontCreate("Helvetica-Bold", size);
    TextAttrStringSetFont(s, 0, text.size(), f);
    if (color) TextAttrStringSetColor(s, 0, text.size(), *color);
    LinePtr line(TextLineCreate(s));
    TextFontRelease(f);
    TextAttrStringRelease(s);
    return line;
}

bool IsInk(GfxRGBA8 p) {
    return p.r < 128 && p.g < 128 && p.b < 128;
}

// Where the ink of a drawn "L" lies: its rows (row 0 at the top) and the row with the most ink, which is the foot.
struct InkShape {
    int top = -1, bottom = -1, left = -1, right = -1;
    int footRow = -1;
};

InkShape FindInk(const GfxImage* image) {
    InkShape shape;
    int best = 0;
    int width = GfxImageGetWidth(image);
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    for (int row = 0; row < GfxImageGetHeight(image); ++row) {
        int count = 0;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(row) * width + x) * 4];
            if (!IsInk({p[0], p[1], p[2], p[3]})) continue;
            ++count;
            if (shape.top < 0) shape.top = row;
            shape.bottom = row;
            if (shape.left < 0 || x < shape.left) shape.left = x;
            if (x > shape.right) shape.right = x;
        }
        if (count > best) {
            best = count;
            shape.footRow = row;
        }
    }
    return shape;
}

TEST(TextDraw, GlyphsStandOnTheBaselineUprightInTextSpace) {
    constexpr int kSize = 120;
    struct Case {
        const char* what;
        GfxTestKind kind;
        bool flipCTM;        // the caller flips its user space to y down itself
        bool flipTextMatrix; // the text matrix (1, 0, 0, -1, 0, 0)
        double baselineY;    // in user space
        int baselineRow;     // the same baseline in image rows
        bool upright;
    } cases[] = {
        {"y-up bitmap", GfxTestKind::Bitmap, false, false, 20, kSize - 20, true},
        {"y-up PDF page", GfxTestKind::PDF, false, false, 20, kSize - 20, true},
        {"flipped view, flipped text matrix", GfxTestKind::View, false, true, 100, 100, true},
        {"bitmap flipped by the caller, flipped text matrix", GfxTestKind::Bitmap, true, true, 100, 100, true},
        {"flipped view, identity text matrix: upside down", GfxTestKind::View, false, false, 20, 20, false},
    };
    for (const Case& c : cases) {
        LinePtr line = MakeLine("L", 80);
        GfxTestImagePtr image = GfxTestSnapshot(c.kind, kSize, kSize, [&](GfxContext* ctx) {
            if (c.flipCTM) {
                GfxTranslateCTM(ctx, 0, kSize);
                GfxScaleCTM(ctx, 1, -1);
            }
            TextSetMatrix(ctx, c.flipTextMatrix ? GfxMatrix{1, 0, 0, -1, 0, 0} : GfxMatrix{});
            TextSetPosition(ctx, 20, c.baselineY);
            TextLineDraw(line.get(), ctx);
        });
        ASSERT_TRUE(image) << c.what;
        InkShape ink = FindInk(image.get());
        ASSERT_GE(ink.top, 0) << c.what << ": nothing drawn";
        EXPECT_GT(ink.bottom - ink.top, 40) << c.what;
        EXPECT_NEAR(ink.left, 20, 10) << c.what << ": the line starts at the text position";
        if (c.upright) {
            EXPECT_NEAR(ink.bottom, c.baselineRow, 2) << c.what << ": the glyph stands on the baseline";
            EXPECT_GE(ink.footRow, ink.bottom - 15) << c.what << ": the foot of the L is at the bottom";
        } else {
            EXPECT_NEAR(ink.top, c.baselineRow, 2) << c.what << ": the glyph hangs from the baseline";
            EXPECT_LE(ink.footRow, ink.top + 15) << c.what << ": the foot of the L is at the top";
        }
    }
}

TEST(TextDraw, DrawingMovesTheTextPositionAlongTheBaseline) {
    LinePtr line = MakeLine("Relay", 20);
    double width = TextLineGetTypographicBounds(line.get(), nullptr, nullptr, nullptr);
    struct Case {
        const char* what;
        GfxMatrix matrix;
        GfxPoint expected; // after drawing from (10, 30)
    } cases[] = {
        {"identity", {}, {10 + width, 30}},
        {"flipped", {1, 0, 0, -1, 0, 0}, {10 + width, 30}},
        {"turned a quarter", {0, 1, -1, 0, 0, 0}, {10, 30 + width}},
        {"scaled by 2", {2, 0, 0, 2, 0, 0}, {10 + 2 * width, 30}},
    };
    for (const Case& c : cases) {
        GfxContext* ctx = GfxBitmapContextCreate(50, 50);
        ASSERT_NE(ctx, nullptr);
        GfxMatrix start = TextGetMatrix(ctx);
        EXPECT_EQ(start.a, 1);
        EXPECT_EQ(start.d, 1);
        EXPECT_EQ(start.tx, 0) << "a new context starts with the identity";
        TextSetMatrix(ctx, c.matrix);
        TextSetPosition(ctx, 10, 30);
        // The text matrix is not part of the graphics state.
        GfxSaveGState(ctx);
        TextLineDraw(line.get(), ctx);
        GfxRestoreGState(ctx);
        GfxMatrix after = TextGetMatrix(ctx);
        EXPECT_NEAR(after.tx, c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(after.ty, c.expected.y, 1e-9) << c.what;
        EXPECT_EQ(TextGetMatrix(ctx).d, c.matrix.d) << c.what;
        GfxContextRelease(ctx);
    }
}

TEST(TextDraw, RunsDrawInTheirColourAndBlackByDefault) {
    TextColor red{1, 0, 0, 1};
    struct Case {
        const char* what;
        const TextColor* color;
        GfxRGBA8 expected;
    } cases[] = {
        {"red run", &red, {255, 0, 0, 255}},
        {"no colour", nullptr, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        LinePtr line = MakeLine("\xE2\x96\x88", 60, c.color); // a full block: solid ink to sample
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) {
            GfxSetFillColor(ctx, {0, 0, 1, 1}); // the fill colour does not colour text
            TextSetPosition(ctx, 20, 30);
            TextLineDraw(line.get(), ctx);
        });
        ASSERT_TRUE(image);
        // Sample the middle of the block, halfway up from the baseline (row 70) towards the ascent.
        GfxRGBA8 p = GfxTestImagePixel(image.get(), 35, 70 - 20);
        EXPECT_TRUE(GfxTestNear(p, c.expected, 10)) << c.what << " " << GfxTestDescribe(p);
    }
}

TEST(TextDraw, TextInPdfOutputStaysText) {
    LinePtr line = MakeLine("Relay K1", 12);
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 200, 100}, {});
    ASSERT_NE(ctx, nullptr);
    GfxPDFBeginPage(ctx);
    TextSetPosition(ctx, 10, 50);
    TextLineDraw(line.get(), ctx);
    GfxPDFEndPage(ctx);
    bool ok = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    ASSERT_TRUE(ok);

    // Glyphs shown from an embedded font, not outlines filled as paths.
    PdfDoc* doc = PdfDocCreateWithData(bytes.data(), bytes.size());
    ASSERT_NE(doc, nullptr);
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc, 1));
    std::vector<uint8_t> data;
    PdfContentCopyData(content, &data);
    std::string operators(data.begin(), data.end());
    EXPECT_TRUE(operators.find("Tj") != std::string::npos || operators.find("TJ") != std::string::npos) << operators;
    PdfDict* fonts = nullptr;
    EXPECT_TRUE(PdfDictGetDictionary(PdfContentGetResources(content), "Font", &fonts));
    EXPECT_FALSE(PdfDictGetKeys(fonts).empty());
    PdfContentRelease(content);
    PdfDocRelease(doc);
}

// Lines drawn from their cached glyph runs show exactly the pixels pango's renderer shows for them, and lines the
// runs cannot show (decorations, missing glyphs) are left to pango.
TEST(TextDraw, GlyphRunsShowThePixelsOfPangosRenderer) {
    struct Piece {
        const char* text;
        const char* font;
        double size;
        TextColor color; // alpha 0: no colour set
        double kerning;
        bool underline;
    };
    struct Case {
        const char* what;
        std::vector<Piece> pieces; // one attributed string, one piece after the other
        double justifyTo;          // justified to this width when above 0
        bool fromRuns;             // drawn from glyph runs (else through pango)
    };
    const TextColor none{0, 0, 0, 0}, red{0.8, 0.1, 0.1, 1}, faded{0, 0.3, 0.9, 0.4};
    const std::vector<Case> cases = {
        {"plain black", {{"Motor protection -Q1.2", "Helvetica", 10, none, 0, false}}, 0, true},
        {"coloured, small", {{"-K12.3", "Helvetica-Bold", 7.3, red, 0, false}}, 0, true},
        {"translucent colour", {{"Pump 4 (0.75 kW)", "Times", 13, faded, 0, false}}, 0, true},
        {"condensed", {{"Emergency stop", "Helvetica", 11, none, -0.9, false}}, 0, true},
        {"runs of fonts and colours",
         {{"Valve ", "Courier", 9, none, 0, false},
          {"open", "Helvetica-Bold", 12, red, 0, false},
          {" / closed", "Times-Italic", 10.5, faded, 0.7, false}},
         0,
         true},
        {"accents and other scripts", {{"Schütz Ø ÅÉÎ – Ω ΔΣ Жук", "Helvetica", 10, none, 0, false}}, 0, true},
        {"right to left", {{"Relay \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12", "Helvetica", 10, none, 0, false}}, 0, true},
        {"justified", {{"Main contactor K1", "Helvetica", 10, none, 0, false}}, 140, true},
        {"underlined", {{"Fan relay", "Helvetica", 10, none, 0, true}}, 0, false},
    };
    // Every line drawn under several text matrices and positions, as text frames, mirrored and turned texts meet it.
    const GfxMatrix matrices[] = {
        {1, 0, 0, -1, 0, 0}, {1, 0, 0, 1, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, 1, 1, 0, 0, 0}, {0.8, 0.6, 0.6, -0.8, 0, 0},
    };
    for (const Case& c : cases) {
        TextAttrString* s = TextAttrStringCreate([&] {
            std::string all;
            for (const Piece& p : c.pieces)
                all += p.text;
            return all;
        }());
        size_t start = 0;
        for (const Piece& p : c.pieces) {
            size_t n = std::string(p.text).size();
            TextFont* f = TextFontCreate(p.font, p.size);
            TextAttrStringSetFont(s, start, n, f);
            TextFontRelease(f);
            if (p.color.alpha > 0) TextAttrStringSetColor(s, start, n, p.color);
            if (p.kerning != 0) TextAttrStringSetKerning(s, start, n, p.kerning);
            if (p.underline) TextAttrStringSetUnderline(s, start, n, true);
            start += n;
        }
        LinePtr line(TextLineCreate(s));
        TextAttrStringRelease(s);
        ASSERT_TRUE(line) << c.what;
        if (c.justifyTo > 0) line.reset(TextLineCreateJustified(line.get(), 1, c.justifyTo));
        ASSERT_TRUE(line) << c.what;
        EXPECT_EQ(TextLineGlyphRuns(line.get()) != nullptr, c.fromRuns) << c.what;

        auto scene = [&](GfxContext* ctx) {
            GfxScaleCTM(ctx, 1.37, 1.37);
            int i = 0;
            for (const GfxMatrix& m : matrices) {
                for (double shift : {0.0, 0.31, 0.5, 0.77}) {
                    TextSetMatrix(ctx, m);
                    TextSetPosition(ctx, 60 + 20 * (i % 3) + shift, 20 + 17 * i + shift / 3);
                    TextLineDraw(line.get(), ctx);
                    ++i;
                }
            }
        };
        for (GfxTestKind kind : {GfxTestKind::View, GfxTestKind::Bitmap}) {
            bool before = TextSetGlyphRunDrawing(true);
            GfxTestImagePtr fast = GfxTestSnapshot(kind, 420, 520, scene);
            TextSetGlyphRunDrawing(false);
            GfxTestImagePtr slow = GfxTestSnapshot(kind, 420, 520, scene);
            TextSetGlyphRunDrawing(before);
            ASSERT_TRUE(fast && slow) << c.what;
            EXPECT_EQ(GfxTestCountDifferentPixels(fast.get(), slow.get(), 0), 0)
                << c.what << " on " << GfxTestKindName(kind);
            if (kind == GfxTestKind::View && c.pieces.size() > 1)
                GfxImageWritePNGFile(fast.get(), std::string(TestBinaryDir()) + "/text_glyph_runs.png");
        }
    }
}

// Glyphs far larger than the view (a deep zoom, or a size scaled up by damaged data) are filled as outlines rather
// than rendered into masks of their full size. They still show in their run's colour, the same from glyph runs and
// through pango (which an underline needs), also past the largest size a font can be scaled to.
TEST(TextDraw, HugeGlyphsAreFilledInTheirColourFromRunsAndThroughPango) {
    const TextColor red{0.9, 0, 0, 1};
    struct Case {
        double scale, x; // the view's scale, and where the text starts (the first H's left stem crosses the view)
        int leastRed;
        const char* picture;
    };
    const Case cases[] = {
        {20, -3, 2000, "text_huge_glyphs.png"}, // 2,000 pixels to the em
        {2000, -14, 39000, nullptr},            // 200,000 pixels to the em: the view lies inside the stem
    };
    for (const Case& c : cases) {
        for (bool underline : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", underline " << underline);
            TextAttrString* s = TextAttrStringCreate("HH");
            TextFont* f = TextFontCreate("Helvetica-Bold", 100);
            TextAttrStringSetFont(s, 0, 2, f);
            TextFontRelease(f);
            TextAttrStringSetColor(s, 0, 2, red);
            if (underline) TextAttrStringSetUnderline(s, 0, 2, true);
            LinePtr line(TextLineCreate(s));
            TextAttrStringRelease(s);
            ASSERT_TRUE(line);
            EXPECT_EQ(TextLineGlyphRuns(line.get()) != nullptr, !underline);
            auto scene = [&](GfxContext* ctx) {
                GfxScaleCTM(ctx, c.scale, c.scale);
                for (const GfxMatrix& m : {GfxMatrix{1, 0, 0, -1, 0, 0}, GfxMatrix{1, 0, 0, 1, 0, 0}}) {
                    TextSetMatrix(ctx, m);
                    TextSetPosition(ctx, c.x, m.d < 0 ? 30 : -5);
                    TextLineDraw(line.get(), ctx);
                }
            };
            bool before = TextSetGlyphRunDrawing(true);
            GfxTestImagePtr fast = GfxTestSnapshot(GfxTestKind::View, 200, 200, scene);
            TextSetGlyphRunDrawing(false);
            GfxTestImagePtr slow = GfxTestSnapshot(GfxTestKind::View, 200, 200, scene);
            TextSetGlyphRunDrawing(before);
            ASSERT_TRUE(fast && slow);
            int redPixels = 0, other = 0;
            std::vector<uint8_t> rgba = GfxImageCopyRGBA(fast.get());
            for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
                GfxRGBA8 p{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
                if (p.a < 250 || (p.r > 250 && p.g > 250 && p.b > 250)) continue; // paper or an edge
                (p.r > 200 && p.g < 30 && p.b < 30 ? redPixels : other)++;
            }
            EXPECT_GT(redPixels, c.leastRed);
            EXPECT_EQ(other, 0);
            EXPECT_LE(GfxTestCountDifferentPixels(fast.get(), slow.get(), 8), 20);
            if (c.picture) GfxImageWritePNGFile(fast.get(), std::string(TestBinaryDir()) + "/" + c.picture);
        }
    }
}

} // namespace
