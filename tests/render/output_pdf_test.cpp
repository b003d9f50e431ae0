// A page with one object of every kind, shapes as well as texts, a memo, a placed symbol, a list table and a picture,
// all drawn through the renderer's object path, written as a one-page PDF (kept in the build folder as
// render-all-kinds.pdf for people to look at) and read back: the page is drawn into a bitmap and sampled.
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/handle_registry.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "render/drawing_stream.h"
#include "render/line_styles.h"
#include "render/list_table.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/text_drawing.h"
#include "render_testutil.h"
#include "support/test_paths.h"

namespace {

// Builds a page record, draws it into a PDF held in memory and checks the result in two ways. The
// fixture's set-up does the building and writing for each test, so a test starts with finished PDF
// bytes. One test draws those bytes back into a bitmap and samples pixels at document coordinates;
// the other searches the content stream for text operators. The builders and drawers share the
// global pen and RenderContext, so pen settings must precede the object that uses them. Positions
// in the builders and in the checks belong together, and moving an object means moving its
// samples.
constexpr double kPageWidth = 595, kPageHeight = 842;
// An inch is 25.4 mm, or 101.6 units, and also 72 points, so one unit is about 0.709 points. The
// 840 x 1188 unit sheet comes to about 595 x 842 points.
constexpr double kPointsPerUnit = 72.0 / 101.6; // one document unit is 0.25 mm
constexpr int kPixelsPerPoint = 2;

// Clears arrows and rotation as well, because the pen is global and would carry them over from the
// object before. Arrows must therefore be set after this call. The fill is left as it was, so
// unfilled shapes need their own PenFill.
void Line(uint16_t kind, uint16_t caps, float width, uint32_t color) {
    PenLine(kind, caps, width, color);
    Pen.beginArrow = Pen.endArrow = 0;
    Pen.rotation = 0;
}

// Fills the style store that numbers such as 256 + 1, 0x101, 0x6001 and 0x7001 in BuildAllKinds
// refer to. A pattern or gradient goes in as a head followed directly by its body, and the size in
// the head counts both.
void AddStyles(GraphicRecord* g) {
    StyleAddDash(g, DashPattern{4, 10, {6, 1, 1, 2}});
    StyleHead pattern{uint32_t(sizeof(StyleHead) + kPatternBodySize), kStylePattern, {}};
    StyleAddHead(g->styles, pattern);
    uint8_t body[kPatternBodySize] = {};
    // Seven floats take 28 bytes, which is why the path's handle is stored at offset 28.
    float cell[7] = {0, 0, 10, 10, 10, 10, 0};
    std::memcpy(body, cell, sizeof cell);
    GfxPath* path = GfxPathCreate();
    GfxPathAddEllipseInRect(path, GfxRect{2, 2, 6, 6});
    // The body has room for a 32-bit handle, not a pointer. The registry gets the path together
    // with the function that releases it, so the path is not released here.
    StoreU32(body + 28, HandleRegister(path, [](void* p) { GfxPathRelease(static_cast<GfxPath*>(p)); }));
    StyleAddBody(g->styles, body, kPatternBodySize);
    StyleHead gradient{uint32_t(sizeof(StyleHead) + kGradientBodySize), kStyleGradient, {}};
    StyleAddHead(g->styles, gradient);
    uint8_t grad[kGradientBodySize] = {};
    float geometry[5] = {0.5f, 0.5f, 0.3f, 0.3f, 0.5f}; // linear: left top to centre; radial: centre, focus, r
    std::memcpy(grad, geometry, sizeof geometry);
    // The five geometry floats fill bytes 0 to 19, and the number of stops follows them.
    StoreI32(grad + 20, 3);
    float offsets[3] = {0, 0.5f, 1};
    uint32_t colors[3] = {0xFFCC00, 0x00AA55, 0x2040C0};
    for (int i = 0; i < 3; ++i) {
        // Offsets start at byte 24 and colours at byte 56, two separate arrays and not pairs. The
        // third stop, for example, has its offset at 32 and its colour at 64.
        StoreF32(grad + 24 + 4 * i, offsets[i]);
        StoreU32(grad + 56 + 4 * i, colors[i]);
    }
    StyleAddBody(g->styles, grad, kGradientBodySize);
}

// The objects, in document units (0.25 mm) on an A4 sheet of 840 x 1188 units.
void BuildAllKinds(GraphicRecord* g) {
    // Lines: plain red, arrows at both ends, a dimension line, a curve with arrows and a point.
    Line(0, 0, 2, 0xFF0000);
    // This line runs along y = 60, where the test samples red at x = 170 and expects nothing ten
    // units below.
    ObjNewLine(g, 40, 60, 300, 60, 0);
    Line(0, 1, 1, 0x000000);
    Pen.beginArrow = 0x064;
    Pen.endArrow = 0x164;
    ObjNewLine(g, 40, 90, 300, 90, kFlagArrows);
    Pen.beginArrow = 0x4055;
    Pen.endArrow = 0x055;
    Pen.font = 21;
    Pen.textSize = 10;
    Pen.textColor = 0x000000;
    Pen.justification = 1;
    ObjNewMeasureLine(g, 40, 125, 300, 125, nullptr, 0);
    Line(0, 1, 1.5f, 0x0060C0);
    Pen.beginArrow = 0x0D64;
    Pen.endArrow = 0xE64;
    // Three points as x, y pairs: (340, 110), (440, 20) and (540, 110).
    float curve[6] = {340, 110, 440, 20, 540, 110};
    ObjNewCurve(g, curve, kFlagArrows);
    Line(0, 0, 3, 0x008000);
    ObjNewPoint(g, FloatPoint{600, 60}, 0);
    Line(0, 0, 1, 0x000000);
    Pen.beginArrow = 0x344;
    Pen.endArrow = 0x544;
    ObjNewLine(g, 640, 60, 800, 60, kFlagArrows);
    Pen.beginArrow = 0x244;
    Pen.endArrow = 0x444;
    ObjNewLine(g, 640, 100, 800, 100, kFlagArrows);

    // Every built-in dash, and the three caps.
    for (int k = 1; k <= 13; ++k) {
        // The thirteen lines lie 8 units apart, from y = 158 for kind 1 down to y = 254 for kind
        // 13.
        Line(uint16_t(k), 0, 1, 0x000000);
        ObjNewLine(g, 40, 150 + 8.0f * k, 380, 150 + 8.0f * k, 0);
    }
    for (int cap = 0; cap < 3; ++cap) {
        // A width of 10 makes the ends large enough for the three caps to be told apart by eye.
        Line(0, uint16_t(cap), 10, 0x804000);
        ObjNewLine(g, 440, 170 + 30.0f * cap, 600, 170 + 30.0f * cap, 0);
    }
    // Refers to the dash that AddStyles put into the store, so the store must be filled before the
    // page is drawn.
    Line(256 + 1, 0, 2, 0x8000A0); // the named dash
    ObjNewLine(g, 640, 170, 800, 170, 0);

    // Frame shapes: hatch, gradients, a pie, an arc with arrows and its angle text.
    Line(0, 0, 1, 0x000000);
    PenFill(19, 0, 0x0000FF);
    ObjNewRect(g, 40, 290, 100, 100, 0);
    // The test expects the end colour of this gradient at x = 210, the middle of the shape, and
    // not at its right edge.
    PenFill(0x2040, 0, 0x00F0000F);
    ObjNewRRect(g, FloatRect{160, 290, 100, 100}, 20, 0);
    PenFill(0x2844, 0, 0x00F0F00F);
    ObjNewOval(g, FloatRect{280, 290, 120, 100}, 0);
    Line(0, 0, 2, 0xFF0000);
    PenFill(4, 0, 0x00A000);
    ObjNewArc(g, FloatRect{420, 290, 100, 100}, 30, 120, 0);
    Line(0, 0, 1, 0x000000);
    Pen.beginArrow = 0x4044;
    Pen.endArrow = 0x044;
    ObjNewMeasureArc(g, FloatRect{560, 290, 120, 120}, 200, 120, nullptr, 0);

    // Point lists: a transparent polygon, a freehand line, a rounded polyline, a path, a star and a hatched form.
    Line(0, 1, 2, 0x000000);
    PenFill(3, 0, 0xC00000);
    FloatPoint triangle[3] = {{40, 540}, {100, 430}, {160, 540}};
    ObjNewPoly(g, triangle, 3, kKindPoly | 0x400, 0);
    // The polygon's fill is still in the pen at this point; without this call the freehand line
    // would be made with it.
    PenFill(0, 0, 0);
    Line(2, 1, 1.5f, 0x006000);
    FloatPoint zigzag[6] = {{180, 540}, {200, 440}, {220, 540}, {240, 440}, {260, 540}, {280, 440}};
    ObjNewPoly(g, zigzag, 6, kKindFree, 0);
    Line(0, 1, 2, 0x603000);
    FloatPoint corner[4] = {{300, 540}, {300, 440}, {400, 440}, {400, 540}};
    ObjNewPolyRadius(g, corner, 4, 25, 0);
    Line(0, 1, 2, 0x000080);
    // Seven points make a start point and two cubic segments of three points each.
    FloatPoint cubic[7] = {{420, 540}, {440, 420}, {500, 420}, {520, 500}, {540, 500}, {560, 540}, {580, 440}};
    ObjNewPath(g, cubic, 7, kKindPath | 0x100, 0);
    Line(0, 0, 1, 0x000000);
    PenFill(1, 0, 0xFFD700);
    ObjNewForm(g, FloatRect{600, 430, 100, 110}, 5, 110, 0);
    PenFill(0x1005, 8, 0x404040);
    ObjNewForm(g, FloatRect{710, 430, 100, 110}, 6, 0, 0);

    // Wires: green-yellow solid and striped, one colour, red-white.
    Line(kLineKindWire, 0, 6, WireColorRGB(13));
    ObjNewLine(g, 40, 590, 380, 590, 0);
    Line(kLineKindWire | 1, 0, 6, WireColorRGB(13));
    ObjNewLine(g, 40, 615, 380, 615, 0);
    Line(kLineKindWire, 0, 6, WireColorRGB(7));
    ObjNewLine(g, 440, 590, 800, 590, 0);
    Line(kLineKindWire | 1, 0, 6, WireColorRGB(14));
    ObjNewLine(g, 440, 615, 800, 615, 0);

    // Fixed hatches 9 to 32 and scalable hatches 1 to 16 as swatches.
    for (int k = 9; k <= 32; ++k) {
        Line(0, 0, 0.5f, 0x000000);
        PenFill(uint16_t(k), 0, 0x000000);
        // Swatches repeat every 32 units: hatch 9 starts at x = 40 and hatch 32 at 40 + 32 * 23 =
        // 776, ending at 800, the right limit of the range the test counts.
        ObjNewRect(g, 40 + 32.0f * (k - 9), 680, 24, 24, 0);
    }
    for (int k = 1; k <= 16; ++k) {
        Line(0, 0, 0.5f, 0x000000);
        PenFill(uint16_t(0x1000 + k), 6, 0x000000);
        // Hatch 16 starts at 40 + 48 * 15 = 760 and ends at 800, so this row spans the same width
        // as the one above.
        ObjNewRect(g, 40 + 48.0f * (k - 1), 730, 40, 40, 0);
    }

    // The style store's pattern and gradients.
    Line(0, 0, 1, 0x000000);
    PenFill(0x101, 0, 0x800000);
    ObjNewRect(g, 40, 820, 120, 100, 0);
    PenFill(0x6001, 0, 0);
    ObjNewRect(g, 180, 820, 120, 100, 0);
    PenFill(0x7001, 0, 0);
    ObjNewOval(g, FloatRect{320, 820, 120, 100}, 0);

    // Frames of the text boxes drawn below.
    Line(0, 0, 0.5f, 0x808080);
    PenFill(0, 0, 0);
    // These two rectangles repeat the numbers of kSingleBox and kWrappedBox and must change with
    // them.
    ObjNewRect(g, 40, 980, 200, 30, 0);
    ObjNewRect(g, 280, 980, 200, 120, 0);
}

struct TextBox {
    float x, y, w, h;
};
// Shared by BuildElements, which places the objects, and by the checks, which sample relative to
// these boxes.
constexpr TextBox kSingleBox{40, 980, 200, 30}, kWrappedBox{280, 980, 200, 120}, kMemoBox{520, 980, 200, 60};
constexpr FloatRect kSymbolFrame{40, 1110, 60, 60}, kTableFrame{140, 1110, 300, 66}, kImageFrame{480, 1110, 80, 60};

// Only the frame and the characters are passed; font, size, colour and justification have to be in
// the pen beforehand. The length is kept in 16 signed bits, so a text must stay below 32768 bytes.
void TextObject(GraphicRecord* g, const FloatRect& frame, const char* text) {
    TextItemHead head{kKindText, 0, frame, 0, int16_t(std::strlen(text))};
    ObjNewText(g, head, text, FourCC('t', 'e', 'x', 't'), 0);
}

// A 10 x 10 drawing stream: a blue square with a black diagonal.
DataBuffer* SymbolStream() {
    // The caller owns the returned buffer and gives it up with ReleaseRef.
    DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 1, 0);
    StreamSetFillStyle(s, 1, 0);
    StreamSetFillColor(s, 0x0000FF);
    StreamAddRect(s, 0, 0, 10, 10);
    StreamSetFillStyle(s, 0, 0);
    StreamSetLineSize(s, 1);
    StreamSetLineColor(s, 0x000000);
    StreamAddLine(s, {0, 0}, {10, 10});
    // The end mark comes before the length is set, so that the length covers it.
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    FloatRect frame{0, 0, 10, 10};
    // Writes the drawing's exact bounds into the stream header at offset 16. They are what gets
    // fitted to the symbol's frame: 10 units become 60, a scale of six.
    std::memcpy(DataBytes(s) + 16, &frame, 16);
    return s;
}

// Texts, a memo, a placed symbol, a list table and a picture: made as objects and drawn by the renderer's drawers.
void BuildElements(GraphicRecord* g) {
    Pen.font = 21;
    Pen.face = 0;
    Pen.textSize = 20;
    Pen.justification = 0;
    Pen.lineSpacing = 256;
    Pen.textColor = 0x000000;
    // The item is 20 units high, the same as the text size, so there is room for one line and the
    // text has to be narrowed to fit 200 units. The visible frame around it is 30 high.
    TextObject(g, {kSingleBox.x, kSingleBox.y, kSingleBox.w, 20}, "A fitted line squeezed into its box");
    Pen.textSize = 14;
    Pen.justification = 1;
    Pen.textColor = 0x0000A0;
    TextObject(g, {kWrappedBox.x, kWrappedBox.y, kWrappedBox.w, kWrappedBox.h},
               "A wrapped text box: its words are broken into lines over the width of the box.");
    Pen.textSize = 12;
    Pen.justification = 0;
    Pen.textColor = 0x000000;
    Line(0, 0, 1, 0x000000);
    PenFill(1, 0, 0xFFFFC0);
    const char memo[] = "A memo in its bubble";
    TextItemHead head{kKindMemo, 0, {kMemoBox.x, kMemoBox.y, kMemoBox.w, kMemoBox.h}, 2, int16_t(std::strlen(memo))};
    ObjNewMemo(g, head, memo, 0);

    DataBuffer* stream = SymbolStream();
    // The symbol item does not hold the drawing itself; it names it by the index returned here.
    int32_t index = GraphicExtAddSharedStream(g, DataBytes(stream), int32_t(DataLength(stream)));
    ReleaseRef(stream);
    // The item is laid out by hand: kind at 0, its size of 36 at 2, the frame at 4 to 19 and the
    // stream index at 28. The remaining bytes stay zero.
    uint8_t symb[36] = {};
    StoreU16(symb, 0x8B1);
    StoreU16(symb + 2, 36);
    std::memcpy(symb + 4, &kSymbolFrame, 16);
    StoreU32(symb + 28, uint32_t(index));
    Pen.lineColor = 0x000000;
    ObjNewSymb(g, symb, {kSymbolFrame.x, kSymbolFrame.y});

    ListItemHead h{};
    h.kind = kListPge | kListFrame | kListColumnLines;
    h.frame.x = kTableFrame.x;
    h.frame.y = kTableFrame.y;
    h.frame.w = kTableFrame.w;
    h.frame.h = kTableFrame.h;
    // The heights add up to the frame: a header of 30 and two rows of 18 make 66, the height of
    // kTableFrame.
    h.header = 30;
    h.height = 18;
    h.rows = 2;
    h.columns = 2;
    uint8_t listHead[48];
    std::memcpy(listHead, &h, 48);
    // One entry for each row, so the array must be as long as h.rows says.
    uint32_t rows[2] = {1, 2};
    Line(0, 0, 1, 0x000000);
    PenFill(0, 0, 0);
    ObjNewList(g, listHead, rows, 0);
    // The widths add up to the 300 units of kTableFrame, and their number must match h.columns.
    // The second column therefore starts 100 units from the left edge.
    for (float width : {100.0f, 200.0f}) {
        ColumnItemHead c{};
        c.width = width;
        c.column = 0x100;
        c.titleFont = c.cellFont = 21;
        c.titleSize = c.cellSize = 12;
        c.titleLines = 1;
        // Must match the length of the title passed below: "Title" has five characters.
        c.titleLength = 5;
        uint8_t column[48];
        std::memcpy(column, &c, 48);
        ObjAddColumn(g, column, "Title");
    }

    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 255}; // red, blue
    // In the 80 unit wide frame each of the two pixels covers 40 units, so the test samples at 20
    // and 60, the pixel centres, where smoothing between red and blue has the least effect.
    GfxImage* image = GfxImageCreateWithRGBA(2, 1, pixels);
    std::vector<uint8_t> png = GfxImagePNGData(image);
    // The encoded PNG bytes stand on their own, so the image can go before they are added to the
    // record.
    GfxImageRelease(image);
    int32_t picture = GraphicExtAdd(g, png.data(), int32_t(png.size()), kExtPng);
    PictItem item{0x8AC, 32, kImageFrame, kExtPng, 0, uint32_t(picture)};
    ObjNewPict(g, item, 0);
}

// The test framework creates a new fixture for each test, so the PDF is built afresh and no test
// sees the drawing of another. The bitmap stays null until RenderBack is called.
struct OutputPdf : ::testing::Test {
    GraphicRecord* g = nullptr;
    std::vector<uint8_t> pdf;
    GfxContext* page = nullptr; // the PDF page drawn into a bitmap

    void SetUp() override {
        PenReset();
        // The mode is global and has to be set before the drawing; TearDown puts it back to 0.
        PenSetMode(kModeColor | kModeOutput | kModeMemos);
        g = GraphicCreatePage(1, 0);
        ASSERT_NE(g, nullptr);
        AddStyles(g);
        BuildAllKinds(g);
        BuildElements(g);
        GfxRect media{0, 0, kPageWidth, kPageHeight};
        GfxContext* ctx = GfxPDFContextCreateData(media, GfxPDFInfo{"Every kind of object", "", "", "", ""});
        ASSERT_NE(ctx, nullptr);
        GfxPDFBeginPage(ctx);
        // GraphicDrawForOutput takes no context argument, so the target is handed over through
        // this global.
        RenderContext = ctx;
        GfxSaveGState(ctx);
        // Document units run down from the top left, while PDF points run up from the bottom left.
        // This maps one to the other: y = 60 units becomes about 842 - 42.5 = 799.5 points.
        DrawConcatFlip(ctx, 0, float(kPageHeight), float(kPointsPerUnit));
        // An EXPECT and not an ASSERT, since returning here would leave RenderContext set and the
        // context unreleased.
        EXPECT_TRUE(GraphicDrawForOutput(g));
        GfxRestoreGState(ctx);
        GfxPDFEndPage(ctx);
        bool ok = false;
        pdf = GfxPDFContextFinish(ctx, &ok);
        GfxContextRelease(ctx);
        // The context is gone, so the global must not go on pointing to it.
        RenderContext = nullptr;
        ASSERT_TRUE(ok);
        // The copy on disk is for looking at; the tests read the bytes in memory.
        std::ofstream(std::string(TestBinaryDir()) + "/render-all-kinds.pdf", std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    }
    void TearDown() override {
        // Runs even when SetUp stopped early, and also after tests that never draw the page back,
        // so the bitmap may be null.
        if (page) GfxContextRelease(page);
        GraphicDispose(g);
        PenReset();
        PenSetMode(0);
    }
    // Reads the PDF back and draws its page into a bitmap, kPixelsPerPoint pixels per point.
    void RenderBack() {
        PdfDoc* doc = PdfDocCreateWithData(pdf.data(), pdf.size());
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(PdfDocGetPageCount(doc), 1u);
        // The bitmap is 1190 x 1684 pixels. It needs the matching scale below, or the page would
        // fill just a quarter of it.
        page = GfxBitmapContextCreate(int(kPageWidth) * kPixelsPerPoint, int(kPageHeight) * kPixelsPerPoint);
        ASSERT_NE(page, nullptr);
        GfxScaleCTM(page, kPixelsPerPoint, kPixelsPerPoint);
        ASSERT_TRUE(PdfPageDraw(page, PdfDocGetPage(doc, 1)));
        // Pending drawing has to reach the pixels before they are read.
        GfxContextFlush(page);
        PdfDocRelease(doc);
    }
    // The pixel at a point in document units.
    GfxRGBA8 At(float x, float y) {
        // One unit is about 1.417 pixels, so the point (170, 60) reads the pixel (241, 85).
        double s = kPointsPerUnit * kPixelsPerPoint;
        return GfxBitmapContextGetPixel(page, int(std::lround(x * s)), int(std::lround(y * s)));
    }
    // Pixels drawn dark (text on a light fill).
    int DarkIn(float x0, float y0, float x1, float y1) {
        int n = 0;
        double s = kPointsPerUnit * kPixelsPerPoint;
        for (int row = int(y0 * s); row < int(y1 * s); ++row)
            for (int col = int(x0 * s); col < int(x1 * s); ++col) {
                GfxRGBA8 px = GfxBitmapContextGetPixel(page, col, row);
                // Blue is not looked at, so dark blue counts as dark too. The memo's pale yellow
                // fill has full red and green and is left out.
                n += px.a > 200 && px.r < 100 && px.g < 100;
            }
        return n;
    }
    // Counts covered pixels of whatever colour by their alpha, which works because the bitmap is
    // transparent where nothing was drawn. Over a filled area it would count the fill as well;
    // DarkIn is for that case.
    int InkIn(float x0, float y0, float x1, float y1) {
        int n = 0;
        double s = kPointsPerUnit * kPixelsPerPoint;
        for (int row = int(y0 * s); row < int(y1 * s); ++row)
            for (int col = int(x0 * s); col < int(x1 * s); ++col)
                n += GfxBitmapContextGetPixel(page, col, row).a > 100;
        return n;
    }
};

TEST_F(OutputPdf, EveryKindIsDrawnWhereItBelongs) {
    RenderBack();
    EXPECT_TRUE(IsColor(At(170, 60), 0xFF0000)) << "the red line";
    EXPECT_EQ(At(170, 70).a, 0) << "nothing beside it";
    // The range lies 5 units inside the rectangle, so its outline cannot make up for a missing
    // hatch.
    EXPECT_GT(InkIn(45, 295, 135, 385), 400) << "the hatched rectangle";
    // The strip lies between the hatched rectangle, which ends at x = 140, and the next shape,
    // which starts at 160. Two units on either side leave room for the outlines.
    EXPECT_EQ(InkIn(142, 295, 158, 385), 0) << "the hatch stays inside its rectangle";
    EXPECT_GT(At(162, 340).r, 200) << "gradient start colour at the left";
    EXPECT_GT(At(210, 340).b, 200) << "gradient end colour in the middle";
    EXPECT_GT(At(340, 340).b, 200) << "radial end colour (blue) in the middle of the oval";
    EXPECT_GT(At(285, 340).g, 200) << "radial start colour (yellow) at its rim";
    EXPECT_TRUE(IsColor(At(100, 590), 0xF0D000)) << "green-yellow wire's core";
    EXPECT_GT(InkIn(40, 680, 800, 704), 2000) << "fixed hatch swatches";
    EXPECT_GT(InkIn(40, 730, 800, 770), 2000) << "scalable hatch swatches";
    EXPECT_GT(InkIn(40, 820, 160, 920), 1000) << "the named pattern";
    EXPECT_GT(InkIn(kSingleBox.x, kSingleBox.y, kSingleBox.x + kSingleBox.w, kSingleBox.y + kSingleBox.h), 200)
        << "the fitted text";
    // Looks at the gap between the two text boxes, x = 242 to 278, where a line that was not
    // narrowed would run out.
    EXPECT_EQ(InkIn(kSingleBox.x + kSingleBox.w + 2, kSingleBox.y + 2, kWrappedBox.x - 2, kSingleBox.y + 28), 0)
        << "the fitted text stays in its box";
    // Size 14 in single spacing: baselines at 10.5, 24.5 and 38.5 below the box's top.
    EXPECT_GT(InkIn(kWrappedBox.x, kWrappedBox.y + 29, kWrappedBox.x + kWrappedBox.w, kWrappedBox.y + 41), 100)
        << "the wrapped text's third line";
    // A fourth baseline would lie 52.5 units below the top. The range starts under the third
    // line's descenders and keeps 2 units away from the frame lines.
    EXPECT_EQ(InkIn(kWrappedBox.x + 2, kWrappedBox.y + 45, kWrappedBox.x + kWrappedBox.w - 2,
                    kWrappedBox.y + kWrappedBox.h - 2),
              0)
        << "no fourth line";
    // Sampled low in the bubble, below the strip in which the text is counted.
    EXPECT_TRUE(IsColor(At(kMemoBox.x + 150, kMemoBox.y + 45), 0xFFFFC0)) << "the memo's bubble";
    EXPECT_GT(DarkIn(kMemoBox.x + 4, kMemoBox.y + 4, kMemoBox.x + kMemoBox.w - 4, kMemoBox.y + 20), 50)
        << "the memo's text";
    // This point is 15 units to the right of the diagonal, which passes through the middle of the
    // frame at (30, 30), the point sampled next.
    EXPECT_TRUE(IsColor(At(kSymbolFrame.x + 45, kSymbolFrame.y + 30), 0x0000FF)) << "the symbol's blue square";
    EXPECT_TRUE(IsColor(At(kSymbolFrame.x + 30, kSymbolFrame.y + 30), 0x000000)) << "its diagonal";
    EXPECT_GT(InkIn(kTableFrame.x, kTableFrame.y - 1, kTableFrame.x + kTableFrame.w, kTableFrame.y + 1), 100)
        << "the list table's frame";
    // The range stays inside the second column, 100 to 300 units from the left, and inside the 30
    // unit header.
    EXPECT_GT(InkIn(kTableFrame.x + 110, kTableFrame.y + 4, kTableFrame.x + 290, kTableFrame.y + 26), 20)
        << "the wide column's title";
    EXPECT_TRUE(IsColor(At(kImageFrame.x + 20, kImageFrame.y + 30), 0xFF0000)) << "the picture's left pixel";
    EXPECT_TRUE(IsColor(At(kImageFrame.x + 60, kImageFrame.y + 30), 0x0000FF)) << "its right pixel";
}

// The operators of a content stream's form objects, and of theirs, appended to ops.
void AppendFormOperators(PdfDict* resources, std::string& ops, int depth) {
    PdfDict* forms = nullptr;
    // The depth limit ends the walk if forms refer to each other in a circle. A stream without
    // resources or without XObjects ends it as well.
    if (depth > 8 || !resources || !PdfDictGetDictionary(resources, "XObject", &forms)) return;
    for (const std::string& name : PdfDictGetKeys(forms)) {
        PdfStream* form = nullptr;
        std::string subtype;
        // Images are XObjects too; their data is skipped, since its bytes could contain the
        // searched letters by chance.
        if (!PdfDictGetStream(forms, name, &form) ||
            !PdfDictGetName(PdfStreamGetDictionary(form), "Subtype", &subtype) || subtype != "Form")
            continue;
        std::vector<uint8_t> data;
        PdfDataFormat format;
        if (PdfStreamCopyData(form, &data, &format)) ops.append(data.begin(), data.end());
        PdfDict* own = nullptr;
        // Descends only through a form's own resources; a form without them adds just its
        // operators.
        if (PdfDictGetDictionary(PdfStreamGetDictionary(form), "Resources", &own))
            AppendFormOperators(own, ops, depth + 1);
    }
}

TEST_F(OutputPdf, TextsStayTextInThePdf) {
    PdfDoc* doc = PdfDocCreateWithData(pdf.data(), pdf.size());
    ASSERT_NE(doc, nullptr);
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc, 1));
    ASSERT_NE(content, nullptr);
    std::vector<uint8_t> data;
    ASSERT_TRUE(PdfContentCopyData(content, &data));
    // The memo's soft shadow makes cairo put the page's drawing into a form object.
    std::string ops(data.begin(), data.end());
    // Without the forms' operators the search would see just the page's outer stream, which may do
    // no more than paint a form.
    AppendFormOperators(PdfContentGetResources(content), ops, 0);
    // In PDF, BT opens a text object and Tf selects a font. Texts turned into outlines would need
    // neither.
    EXPECT_NE(ops.find("BT"), std::string::npos);
    EXPECT_NE(ops.find("Tf"), std::string::npos);
    PdfContentRelease(content);
    PdfDocRelease(doc);
}

} // namespace
