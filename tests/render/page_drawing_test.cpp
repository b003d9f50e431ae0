// Placed pictures, placed symbols and embedded drawings drawn through the renderer, and selection handles.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "render/handles.h"
#include "render/placed_images.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/stream_drawing.h"
#include "render/stream_objects.h"
#include "render_testutil.h"
#include "support/hostile_pdfs.h"
#include "support/pdf_bytes.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream in(std::string(TestFixturesDir()) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A w x h image of RGBA pixels encoded as PNG.
std::vector<uint8_t> Png(int w, int h, const std::vector<uint8_t>& rgba) {
    GfxImage* image = GfxImageCreateWithRGBA(w, h, rgba);
    std::vector<uint8_t> data = image ? GfxImagePNGData(image) : std::vector<uint8_t>{};
    GfxImageRelease(image);
    return data;
}

// A one-page PDF of 100 x 100 whose left half is red.
std::vector<uint8_t> RedLeftPdf() {
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 100, 100}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    GfxSetFillColor(pdf, GfxColor{1, 0, 0, 1});
    GfxFillRect(pdf, GfxRect{0, 0, 50, 100});
    GfxPDFEndPage(pdf);
    std::vector<uint8_t> data = GfxPDFContextFinish(pdf);
    GfxContextRelease(pdf);
    return data;
}

struct PageDrawing : RenderFixture {
    void Picture(const std::vector<uint8_t>& data, uint32_t type, FloatRect frame) {
        int32_t index = GraphicExtAdd(g, data.data(), int32_t(data.size()), type);
        ASSERT_GT(index, 0);
        PictItem item{0x8AC, 32, frame, type, 0, uint32_t(index)};
        ObjNewPict(g, item, 0);
        ObjUpdateBounds(g, LastEntry());
    }
    bool Red(int x, int y) { return IsColor(At(x, y), 0xFF0000, 60); }
    bool Blue(int x, int y) { return IsColor(At(x, y), 0x0000FF, 60); }
};

const std::vector<uint8_t> kRedBlue = {255, 0, 0, 255, 0, 0, 255, 255}; // 2 x 1: red, blue

} // namespace

TEST_F(PageDrawing, PngPictureIsDrawnUprightAndMirroredForNegativeWidth) {
    Picture(Png(2, 1, kRedBlue), kExtPng, {20, 20, 80, 40});
    Picture(Png(1, 2, {255, 0, 0, 255, 0, 0, 255, 255}), kExtPng, {20, 100, 40, 80}); // red above blue
    Picture(Png(2, 1, kRedBlue), kExtPng, {190, 140, -80, 40});
    DrawAll();
    EXPECT_TRUE(Red(30, 40));
    EXPECT_TRUE(Blue(90, 40));
    EXPECT_TRUE(Red(40, 110));
    EXPECT_TRUE(Blue(40, 170));
    EXPECT_TRUE(Blue(120, 160)); // mirrored: blue on the left
    EXPECT_TRUE(Red(180, 160));
}

TEST_F(PageDrawing, JpegAndPdfPicturesAreDrawn) {
    Picture(Fixture("red_blue_16x8_150dpi.jpg"), kExtJpeg, {0, 0, 160, 80});
    Picture(RedLeftPdf(), kExtPdf, {0, 100, 100, 100});
    DrawAll();
    EXPECT_TRUE(Red(20, 20));
    EXPECT_TRUE(Blue(140, 20));
    EXPECT_TRUE(Red(20, 150));
    EXPECT_FALSE(Ink(80, 150));
}

TEST_F(PageDrawing, PdfPictureStaysVectorInPdfOutput) {
    Picture(RedLeftPdf(), kExtPdf, {0, 0, 100, 100});
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 200, 200}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    GfxConcatCTM(pdf, GfxMatrix{1, 0, 0, -1, 0, 200}); // the page transform: y down from the top
    GraphicDrawObjects(g, pdf, 0);
    GfxPDFEndPage(pdf);
    std::vector<uint8_t> out = GfxPDFContextFinish(pdf);
    GfxContextRelease(pdf);
    ASSERT_FALSE(out.empty());
    std::string text(out.begin(), out.end());
    EXPECT_EQ(text.find("/Image"), std::string::npos);
    // The output shows the picture: drawn back into the bitmap, its left half is red.
    PdfDoc* doc = PdfDocCreateWithData(out.data(), out.size());
    ASSERT_NE(doc, nullptr);
    DrawPDFInFrame(ctx, {0, 0, 200, 200}, doc);
    PdfDocRelease(doc);
    EXPECT_TRUE(Red(20, 50));
    EXPECT_FALSE(Ink(150, 50));
}

namespace {

// A PDF of one 100 x 100 page painting form 5, each form painting the next `times` times over `depth` levels, the
// last one a red square: a few kilobytes that ask the renderer to run times^depth forms.
std::vector<uint8_t> NestedFormsPdf(int times, int depth) {
    std::string uses;
    for (int i = 0; i < times; ++i)
        uses += "/F Do\n";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /F 5 0 R >> >> "
        "/Contents 4 0 R >>",
        PdfTestStream("", "/F Do"),
    };
    for (int level = 0; level < depth; ++level)
        objects.push_back(
            PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /F " +
                              std::to_string(6 + level) + " 0 R >> >>",
                          uses));
    objects.push_back(PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "1 0 0 rg 0 0 100 100 re f"));
    const std::string pdf = PdfTestMake(objects);
    return std::vector<uint8_t>(pdf.begin(), pdf.end());
}

// Runs what waits for the main loop's idle turn, as the program's loop would after a redraw.
void RunIdleWork() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

} // namespace

// A PDF picture of forms painting forms is left out (the renderer would run ten thousand forms at every draw, a
// million or more in the files this guards against), wherever the page is drawn, while an ordinary PDF picture beside
// it is drawn; the user is told once, after the drawing, however often the page is drawn again.
TEST_F(PageDrawing, PdfPictureAskingTooMuchWorkIsLeftOutAndToldOnce) {
    std::vector<AlertSpec> told;
    AlertScriptWith([&](const AlertSpec& a) {
        told.push_back(a);
        return 1;
    });
    Picture(NestedFormsPdf(100, 2), kExtPdf, {0, 0, 100, 100});
    Picture(RedLeftPdf(), kExtPdf, {0, 100, 100, 100});
    for (int redraw = 0; redraw < 3; ++redraw) {
        DrawAll();
        EXPECT_TRUE(told.empty()) << "nothing is shown in the middle of a drawing";
    }
    EXPECT_EQ(CoveredCount(0, 0, 100, 100), 0) << "the picture is left out";
    EXPECT_TRUE(Red(20, 150)) << "the ordinary picture is drawn";
    // PDF output (export, printing, the previews written at saving) leaves it out too.
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 200, 200}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    GraphicDrawObjects(g, pdf, 0);
    GfxPDFEndPage(pdf);
    std::vector<uint8_t> out = GfxPDFContextFinish(pdf);
    GfxContextRelease(pdf);
    EXPECT_FALSE(out.empty());
    RunIdleWork();
    ASSERT_EQ(told.size(), 1u) << "told once";
    ShortString title, text;
    title.length = text.length = 0;
    GetMessageText(title, text, kMessagePdfPictureLeftOut);
    EXPECT_GT(title.length, 0);
    EXPECT_EQ(told[0].message, ShortStringToStd(title));
    EXPECT_EQ(told[0].informative, ShortStringToStd(text));
    // Drawn again, the picture is neither drawn nor told about again.
    AlertScriptWith([&](const AlertSpec& a) {
        told.push_back(a);
        return 1;
    });
    DrawAll();
    RunIdleWork();
    EXPECT_EQ(told.size(), 1u) << "not again at the next redraw";
    EXPECT_EQ(CoveredCount(0, 0, 100, 100), 0);
    EXPECT_EQ(AlertScriptedLeft(), 1u);
    AlertRun(AlertSpec{}); // the answer kept for a notice that did not come
}

// PDF pictures whose drawing would take the program down or hold it (fonts drawing themselves, masks and glyphs
// painting nested forms, images whose data claims another size, a sampled function of millions of samples) are
// tried in a process of their own and left out, on the screen and in PDF output, while the ordinary picture beside
// them is drawn; the user is told once for all of them.
TEST_F(PageDrawing, PdfPicturesThatWouldTakeTheProgramDownAreLeftOutAndToldOnce) {
    std::vector<AlertSpec> told;
    AlertScriptWith([&](const AlertSpec& a) {
        told.push_back(a);
        return 1;
    });
    std::vector<HostilePdf> hostile = HostilePdfs();
    for (size_t i = 0; i < hostile.size(); ++i) {
        // Each picture's own bytes: a verdict of an earlier test on the same file is not what this one shows.
        std::string bytes = hostile[i].bytes + "% placed\n";
        Picture(std::vector<uint8_t>(bytes.begin(), bytes.end()), kExtPdf, {float(i) * 20, 0, 20, 20});
    }
    Picture(RedLeftPdf(), kExtPdf, {0, 100, 100, 100});
    for (int redraw = 0; redraw < 2; ++redraw)
        DrawAll();
    EXPECT_TRUE(Red(20, 150)) << "the ordinary picture is drawn";
    EXPECT_EQ(CoveredCount(0, 0, 160, 20), 0) << "the hostile pictures are left out";
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 200, 200}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    GraphicDrawObjects(g, pdf, 0);
    GfxPDFEndPage(pdf);
    bool written = false;
    std::vector<uint8_t> out = GfxPDFContextFinish(pdf, &written);
    GfxContextRelease(pdf);
    EXPECT_TRUE(written);
    RunIdleWork();
    EXPECT_EQ(told.size(), 1u) << "told once";
}

TEST_F(PageDrawing, UnknownPictureDataDrawsNothing) {
    Picture({1, 2, 3, 4, 5, 6, 7, 8}, kExtPicture, {0, 0, 100, 100});
    DrawAll();
    EXPECT_EQ(CoveredCount(0, 0, 100, 100), 0);
}

namespace {

// A stream of a 10 x 10 drawing with exact bounds.
DataBuffer* TenByTen(void (*add)(DataBuffer*)) {
    DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 1, 0);
    add(s);
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    FloatRect frame{0, 0, 10, 10};
    std::memcpy(DataBytes(s) + 16, &frame, 16);
    return s;
}

} // namespace

TEST_F(PageDrawing, PlacedSymbolTakesThePenColourAndFillsItsFrame) {
    DataBuffer* s = TenByTen([](DataBuffer* b) {
        StreamSetFillStyle(b, 1, 0);
        StreamAddRect(b, 0, 0, 10, 10);
    });
    int32_t index = GraphicExtAddSharedStream(g, DataBytes(s), int32_t(DataLength(s)));
    ReleaseRef(s);
    ASSERT_GT(index, 0);
    uint8_t symb[36] = {};
    StoreU16(symb, 0x8B1);
    StoreU16(symb + 2, 36);
    FloatRect frame{50, 50, 40, 40};
    std::memcpy(symb + 4, &frame, 16);
    StoreU32(symb + 28, uint32_t(index));
    Pen.lineColor = 0x0000FF;
    ObjNewSymb(g, symb, {50, 50});
    ObjUpdateBounds(g, LastEntry());
    DrawAll();
    EXPECT_TRUE(Blue(70, 70));
    EXPECT_TRUE(Blue(52, 88));
    EXPECT_FALSE(Ink(45, 70));
    EXPECT_FALSE(Ink(95, 70));
}

// Lines keep their nominal width in an enlarged drawing and shrink with a reduced one.
TEST_F(PageDrawing, StreamLineWidthsFollowTheScaleOnlyWhenReduced) {
    DataBuffer* s = TenByTen([](DataBuffer* b) {
        StreamSetLineSize(b, 2);
        StreamAddLine(b, {5, 0}, {5, 10});
    });
    EXPECT_EQ(StreamDrawData(ctx, DataBytes(s), DataLength(s), {0, 0, 40, 40}, 0), kStatusOK); // x = 20, 2 wide
    EXPECT_EQ(StreamDrawData(ctx, DataBytes(s), DataLength(s), {100, 0, 5, 5}, 0), kStatusOK); // x = 102.5, 1 wide
    ReleaseRef(s);
    int enlarged = CoveredCount(0, 10, 40, 11);
    int reduced = CoveredCount(95, 2, 110, 3);
    EXPECT_GE(enlarged, 2);
    EXPECT_LE(enlarged, 3);
    EXPECT_GE(reduced, 1);
    EXPECT_LE(reduced, 2);
    EXPECT_EQ(LineWidthDivisor, 1.0f);
}

// A logo shows the project's drawing that it names at the drawing's own size in the middle of its frame, made
// smaller only to fit; the drawing's colour 0 stays black.
TEST_F(PageDrawing, ALogoShowsTheProjectsDrawingInTheMiddleOfItsFrameAndShrinksOnlyToFit) {
    ASSERT_EQ(pro.extensions, nullptr);
    ProjectExtCreate();
    DataBuffer* s = TenByTen([](DataBuffer* b) {
        StreamSetFillStyle(b, 1, 0);
        StreamAddRect(b, 0, 0, 10, 10);
    });
    ProjectExtPutStream(s, 0);
    ReleaseRef(s);
    ASSERT_EQ(GraphicExtCount(pro.extensions), 1);
    // A frame larger than the 10 x 10 drawing, and one narrower than it.
    for (FloatRect frame : {FloatRect{50, 50, 40, 40}, FloatRect{120, 50, 6, 40}}) {
        LogoItem logo{{uint16_t(0x800 | kKindLogo), 32}, frame, 1, 0, 1};
        uint8_t item[32];
        std::memcpy(item, &logo, sizeof item);
        ObjNewLogo(g, item, 0);
        ObjUpdateBounds(g, LastEntry());
    }
    DrawAll();
    ProjectExtFree();
    struct Spot {
        int x, y;
        bool ink;
        const char* what;
    } const spots[] = {
        {66, 66, true, "the drawing's top left, at its own size in the middle"},
        {74, 74, true, "its bottom right"},
        {62, 70, false, "left of it"},
        {78, 70, false, "right of it"},
        {70, 55, false, "above it, inside the frame"},
        {123, 70, true, "the narrow frame: shrunk to its width, in the middle of its height"},
        {123, 62, false, "above the shrunk drawing"},
        {123, 78, false, "below it"},
    };
    for (const Spot& p : spots) {
        EXPECT_EQ(Ink(p.x, p.y), p.ink) << p.what;
        if (p.ink) {
            EXPECT_TRUE(IsColor(At(p.x, p.y), 0x000000, 60)) << p.what;
        }
    }
}

TEST_F(PageDrawing, DamagedStreamDrawsNoMoreThanItsSoundItems) {
    DataBuffer* s = TenByTen([](DataBuffer* b) {
        StreamSetFillStyle(b, 1, 0);
        StreamAddRect(b, 0, 0, 5, 10);
        StreamAddImage(b, 0, 0, 10, 10, "%PDF", 4);
    });
    StoreU32(DataBytes(s) + 32 + 8 + 20 + 20, 0x7FFFFFF0); // the picture's data length points far past the end
    EXPECT_EQ(StreamDraw(ctx, DataBytes(s), DataLength(s), {0, 0, 100, 100}, 0, 0, false), kStatusStreamDamaged);
    ReleaseRef(s);
    EXPECT_TRUE(Ink(20, 50));
    EXPECT_FALSE(Ink(80, 50));
}

// An embedded drawing written into a stream and read back is still drawn.
TEST_F(PageDrawing, EmbeddedDrawingIsDrawnAfterARoundTrip) {
    DataBuffer* inner = TenByTen([](DataBuffer* b) {
        StreamSetFillStyle(b, 1, 0);
        StreamAddRect(b, 0, 0, 10, 10);
    });
    int32_t index = GraphicExtAddSharedStream(g, DataBytes(inner), int32_t(DataLength(inner)));
    ReleaseRef(inner);
    PictItem item{0x8AC, 32, {20, 20, 60, 60}, kExtStream, 0, uint32_t(index)};
    ObjNewPict(g, item, 0);
    DataBuffer* outer = StreamCreate(0, 0, 0, 0, 0, 0, 0);
    StreamAddObjects(g, outer);
    GraphicRecord* original = g;
    g = GraphicCreatePage(2, 0);
    g->matrix = original->matrix;
    ASSERT_EQ(StreamToObjects(g, outer), kStatusOK);
    ReleaseRef(outer);
    GraphicDispose(original);
    ObjUpdateBounds(g, LastEntry());
    DrawAll();
    EXPECT_TRUE(Ink(50, 50));
}

namespace {

struct Handles : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        g->page = {0, 0, 200, 200};
        g->view = {0, 0, 200, 200};
        g->layerOptions = 0;
    }
    void Draw() {
        GfxRect all{0, 0, 200, 200};
        GraphicDrawHandles(ctx, g, std::span<const GfxRect>(&all, 1));
    }
    ObjectEntry* Rect(uint32_t status) {
        ObjNewRect(g, 50, 50, 60, 40, status);
        ObjectEntry* e = LastEntry();
        ObjUpdateBounds(g, e);
        g->selCount++;
        return e;
    }
};

} // namespace

TEST_F(Handles, SelectedRectShowsGreenCornerHandles) {
    Rect(kStatusSelected);
    Draw();
    GfxRGBA8 px = At(50, 50);
    EXPECT_GT(px.a, 0);
    EXPECT_GT(px.g, px.r);
    EXPECT_TRUE(At(110, 90).a > 0);
    EXPECT_EQ(At(80, 70).a, 0); // nothing in the middle
    EXPECT_EQ(At(50, 58).a, 0); // a handle is 6 units square
}

TEST_F(Handles, LockedObjectsShowWhiteHandles) {
    Rect(kStatusSelected | kStatusLocked);
    Draw();
    GfxRGBA8 px = At(50, 50);
    EXPECT_GT(px.r, 200);
    EXPECT_GT(px.b, 200);
}

TEST_F(Handles, NoHandlesOffTheEditableLayerOrWithoutSelection) {
    Rect(kStatusSelected | (1u << kStatusLayerShift));
    Draw();
    EXPECT_EQ(At(50, 50).a, 0);
    g->layerOptions = kLayerAllLayers;
    Draw();
    EXPECT_GT(At(50, 50).a, 0);
}

TEST_F(Handles, RotatedRectHandlesFollowTheRotationAndPolygonsDoNot) {
    Pen.rotation = 90;
    ObjNewRect(g, 100, 100, 40, 20, kStatusSelected); // corners (100, 100), (100, 140), (80, 140), (80, 100)
    ObjUpdateBounds(g, LastEntry());
    Pen.rotation = 0;
    FloatPoint p[2] = {{20, 20}, {20, 60}};
    ObjNewPoly(g, p, 2, 0xA8, kStatusSelected);
    ObjUpdateBounds(g, LastEntry());
    g->selCount = 2;
    Draw();
    EXPECT_GT(At(80, 140).a, 0);
    EXPECT_EQ(At(140, 100).a, 0); // where the unrotated corner would be
    EXPECT_GT(At(20, 60).a, 0);
}

TEST_F(Handles, SelectedBodyCellOfATableIsOutlined) {
    uint8_t head[48] = {};
    FloatRect frame{20, 20, 150, 100};
    std::memcpy(head + 4, &frame, 16);
    StoreF32(head + 20, 20);                     // header height
    StoreF32(head + 24, 16);                     // row height
    StoreI32(head + 44, 3);                      // columns
    StoreU16(head + 46, uint16_t((2 << 8) | 1)); // body of column 2
    ObjNewList(g, head, nullptr, kStatusSelected);
    for (float width : {50.0f, 60.0f, 40.0f}) {
        uint8_t column[48] = {};
        StoreF32(column + 4, width);
        ObjAddColumn(g, column, nullptr);
    }
    ObjUpdateBounds(g, LastEntry());
    g->selCount = 1;
    Draw();
    GfxRGBA8 edge = At(100, 40); // the body's top edge in column 2 (x 70 to 130)
    EXPECT_GT(edge.a, 0);
    EXPECT_GT(edge.g, edge.r);
    EXPECT_EQ(At(100, 30).a, 0); // the header is not outlined
    EXPECT_EQ(At(45, 40).a, 0);  // nor column 1
}

// Rail and conductor marks of a symbol stand in its stream as component items; they are drawn, in the fill colour
// in force, only where components are asked for (symbol previews), never on a page.
TEST_F(PageDrawing, ComponentItemsDrawTheirMarksOnlyWhenAsked) {
    DataBuffer* s = TenByTen([](DataBuffer* b) {
        StreamSetFillColor(b, 0xFF0000);
        StreamAddComp(b, 0, 0, 5, 5, kKindRail, 0);
        StreamSetFillColor(b, 0x0000FF);
        StreamAddComp(b, 5, 5, 5, 5, kKindCond, 0);
        StreamAddComp(b, 5, 0, 5, 5, 0xD3, 0); // no mark of that kind
    });
    struct Case {
        bool components;
        bool marks;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
        GfxSaveGState(ctx);
        EXPECT_EQ(StreamDraw(ctx, DataBytes(s), DataLength(s), {0, 0, 100, 100}, 0, 0, c.components), kStatusOK);
        GfxRestoreGState(ctx);
        EXPECT_EQ(Red(25, 25), c.marks);
        EXPECT_EQ(Blue(75, 75), c.marks);
        EXPECT_FALSE(Ink(75, 25));
    }
    ReleaseRef(s);
}

// Rail and conductor objects of a symbol canvas written into a stream come back as marks in their places.
TEST_F(PageDrawing, RailAndConductorObjectsAreDrawnFromTheirStream) {
    struct {
        uint16_t code, size;
        FloatRect r;
    } rail{kKindRail, 20, {20, 20, 60, 30}}, cond{kKindCond, 20, {20, 120, 30, 60}};
    Pen.fillColor = 0xFF0000;
    ObjNewComponent(g, reinterpret_cast<const uint8_t*>(&rail), 0);
    Pen.fillColor = 0x0000FF;
    ObjNewComponent(g, reinterpret_cast<const uint8_t*>(&cond), 0);
    DataBuffer* s = StreamCreate(0, 0, 0, 0, 1, 1, 0);
    StreamAddObjects(g, s);
    FloatRect frame{0, 0, 200, 200};
    std::memcpy(DataBytes(s) + 16, &frame, 16);
    EXPECT_EQ(StreamDraw(ctx, DataBytes(s), DataLength(s), frame, 0, 0, true), kStatusOK);
    ReleaseRef(s);
    EXPECT_TRUE(Red(50, 35));
    EXPECT_TRUE(Blue(35, 150));
    EXPECT_FALSE(Ink(100, 35));
    EXPECT_FALSE(Ink(35, 100));
}

// A component item cut short, by its size word or by the end of the stream, ends the drawing as damage; the items
// before it are drawn.
TEST_F(PageDrawing, ShortComponentItemIsDamage) {
    DataBuffer* s = TenByTen([](DataBuffer* b) {
        StreamSetFillStyle(b, 1, 0);
        StreamAddRect(b, 0, 0, 5, 10);
    });
    std::vector<uint8_t> sound(DataBytes(s), DataBytes(s) + DataLength(s) - 4); // without the end item
    ReleaseRef(s);
    auto put = [](std::vector<uint8_t>& v, uint32_t word) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(word >> (8 * i)));
    };
    const float half = 5, whole = 10;
    uint32_t x, y;
    std::memcpy(&x, &half, 4);
    std::memcpy(&y, &whole, 4);
    struct Case {
        const char* name;
        std::vector<uint32_t> tail; // words after the sound items
    } cases[] = {
        {"size word below the fields", {0x000C009D, x, 0, 0x0004000F}},
        {"stream ends inside the item", {0x001C009D, x, 0, x, y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = sound;
        for (uint32_t w : c.tail)
            put(bytes, w);
        StoreU32(bytes.data(), uint32_t(bytes.size()));
        GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
        GfxSaveGState(ctx);
        EXPECT_EQ(StreamDraw(ctx, bytes.data(), bytes.size(), {0, 0, 100, 100}, 0, 0, true), kStatusStreamDamaged);
        GfxRestoreGState(ctx);
        EXPECT_TRUE(Ink(20, 50));
        EXPECT_FALSE(Ink(80, 50));
    }
}
