// Placement of imported objects: turning by the page rotation, scaling, flipping and centring on the sheet, and the
// matrix decomposition that places pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/pdf_import_utils.h"
#include "exchange/pdf_placement.h"
#include "pdf_testutil.h"
#include "support/graphic_handle.h"

namespace {

constexpr float kScale = 1.4111111f;

void ExpectPoint(FloatPoint p, float x, float y, float tolerance = 1e-3f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

TEST(PdfPlacement, RotationTurnsPointsAboutTheExchangedBox) {
    GraphicHandle g = NewTestPage(1, 0);
    PenReset();
    ObjNewLine(g.get(), 0, 0, 100, 0, kStatusSelected);
    ObjNewLine(g.get(), 0, 0, 100, 0, 0); // not selected: stays
    PDFRotateObjects(g.get(), FloatRect{0, 0, 842, 595}, 90);
    std::vector<MadeObject> objects = ObjectsOf(g.get());
    ASSERT_EQ(objects.size(), 2u);
    ExpectPoint(objects[0].points[0], 0, 595);
    ExpectPoint(objects[0].points[1], 0, 495);
    ExpectPoint(objects[1].points[1], 100, 0);

    struct Case {
        int rotation;
        FloatPoint p;
    } cases[] = {{180, {842 - 10, 595 - 20}}, {270, {842 - 20, 10}}, {0, {10, 20}}, {45, {10, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        GraphicHandle h = NewTestPage(1, 0);
        ObjNewLine(h.get(), 10, 20, 10, 20, kStatusSelected);
        PDFRotateObjects(h.get(), FloatRect{0, 0, 842, 595}, c.rotation);
        ExpectPoint(ObjectsOf(h.get())[0].points[0], c.p.x, c.p.y);
    }
}

TEST(PdfPlacement, RotationTurnsTheAngleOfRectangles) {
    GraphicHandle g = NewTestPage(1, 0);
    PenReset();
    ObjNewRect(g.get(), 10, 20, 30, 40, kStatusSelected);
    PDFRotateObjects(g.get(), FloatRect{0, 0, 842, 595}, 90);
    MadeObject r = ObjectsOf(g.get())[0];
    EXPECT_FLOAT_EQ(r.rotation, 270);
    EXPECT_NEAR(r.rect.x, 20, 1e-3);
    EXPECT_NEAR(r.rect.y, 585, 1e-3);
    EXPECT_FLOAT_EQ(r.rect.w, 30); // the size is not changed
}

TEST(PdfPlacement, FittingScalesFlipsAndCentresOnTheSheet) {
    // An A4 sheet (840 x 1188 units) and a box of 595 x 842 points.
    // A page whose sheet is not laid out yet (it is not shown) is fitted onto the sheet of its format.
    GraphicHandle g = NewTestPage(1, 0);
    ASSERT_EQ(g->page.w, 0);
    float W = 840, H = 1188;
    FloatRect box{0, 0, 595, 842};
    float tx = (W - 595 * kScale) / 2, ty = (H + 842 * kScale) / 2;
    PenReset();
    Pen.lineWidth = 1;
    ObjNewLine(g.get(), 0, 0, 100, 50, kStatusSelected);
    ObjNewRect(g.get(), 10, 20, 30, 40, kStatusSelected);
    PDFFitObjects(g.get(), box, kScale);
    std::vector<MadeObject> o = ObjectsOf(g.get());
    ASSERT_EQ(o.size(), 2u);
    ExpectPoint(o[0].points[0], tx, ty);
    ExpectPoint(o[0].points[1], tx + 100 * kScale, ty - 50 * kScale);
    EXPECT_NEAR(o[0].lineWidth, kScale, 1e-5);
    // The rectangle's origin is its upper left corner on the sheet, its height positive.
    EXPECT_NEAR(o[1].rect.x, tx + 10 * kScale, 1e-3);
    EXPECT_NEAR(o[1].rect.y, ty - 60 * kScale, 1e-3);
    EXPECT_NEAR(o[1].rect.w, 30 * kScale, 1e-3);
    EXPECT_NEAR(o[1].rect.h, 40 * kScale, 1e-3);

    // A box that does not start at (0, 0) lands shifted by its scaled origin.
    GraphicHandle shifted = NewTestPage(1, 0);
    ObjNewLine(shifted.get(), 100, 100, 110, 100, kStatusSelected);
    PDFFitObjects(shifted.get(), FloatRect{100, 100, 595, 842}, kScale);
    ExpectPoint(ObjectsOf(shifted.get())[0].points[0], tx + 100 * kScale, ty - 100 * kScale);
}

TEST(PdfPlacement, FittingMirrorsAnglesAndFlipsTurnedRectangles) {
    GraphicHandle g = NewTestPage(1, 0);
    PenReset();
    Pen.rotation = 30;
    ObjNewRect(g.get(), 0, 0, 10, 20, kStatusSelected);
    PDFFitObjects(g.get(), FloatRect{0, 0, 595, 842}, 1);
    MadeObject r = ObjectsOf(g.get())[0];
    EXPECT_FLOAT_EQ(r.rotation, 330);
    // The flipped height -20 moves the origin along the turned side: x - sin(330) * -20, y + cos(330) * -20.
    float ty = (1188 + 842) / 2.0f, tx = (840 - 595) / 2.0f;
    double a = 330 * 3.14159265358979 / 180;
    EXPECT_NEAR(r.rect.x, tx + std::sin(a) * -20 * -1, 1e-3);
    EXPECT_NEAR(r.rect.y, ty + std::cos(a) * -20, 1e-3);
    EXPECT_NEAR(r.rect.h, 20, 1e-4);
}

TEST(PdfPlacement, MatrixDecomposition) {
    struct Case {
        PdfMatrix m;
        float x, y, sx, sy, angle;
    } cases[] = {
        {{100, 0, 0, 50, 10, 20}, 10, 20, 100, 50, 0},
        {{0, 100, -50, 0, 0, 0}, 0, 0, 100, 50, 90},
        {{100, 0, 0, -50, 10, 70}, 10, 70, 100, -50, 0},
        {{70.710678, 70.710678, -35.355339, 35.355339, 0, 0}, 0, 0, 100, 50, 45},
        {{50, 86.602540, -43.301270, 25, 0, 0}, 0, 0, 100, 50, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        PdfPlacement p;
        float angle = PDFMatrixDecompose(c.m, p);
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, 1e-3);
        EXPECT_NEAR(p.sx, c.sx, 1e-3);
        EXPECT_NEAR(p.sy, c.sy, 1e-3);
        EXPECT_NEAR(angle, c.angle, 1e-3);
    }
}

TEST(PdfPlacement, ImagesArePlacedAtTheMatrixAndStoredAsExtensions) {
    GraphicHandle g = NewTestPage(1, 0);
    PDFImportState state;
    state.drawing = g.get();
    state.ctm = PdfMatrix{200, 0, 0, 100, 50, 50};
    std::vector<uint8_t> jpeg(2000, 0xAB);
    PDFAppendJpegImage(state, jpeg.data(), jpeg.size());
    PDFAppendJpegImage(state, nullptr, 0); // empty data: nothing
    std::vector<MadeObject> o = ObjectsOf(g.get());
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].kind, kKindPict);
    EXPECT_FLOAT_EQ(o[0].rect.x, 50);
    EXPECT_FLOAT_EQ(o[0].rect.w, 200);
    EXPECT_FLOAT_EQ(o[0].rect.h, 100);
}

TEST(PdfPlacement, NamesAndTextStrings) {
    EXPECT_EQ(ShortStringToStd(PDFNameToString("Layer\nrest")), "Layer");
    EXPECT_EQ(ShortStringToStd(PDFNameToString(std::string(300, 'a'))).size(), 255u);
    std::string utf16 = "\xfe\xff";
    for (char c : std::string("Writer"))
        utf16 += {'\0', c};
    EXPECT_EQ(ShortStringToStd(PDFStringToShort(utf16)), "Writer");
    // A long text is cut at a whole character within 250 bytes.
    std::string longText;
    for (int k = 0; k < 200; ++k)
        longText += "\xc3\xa4";
    std::string cut = ShortStringToStd(PDFStringToShort("\xef\xbb\xbf" + longText));
    EXPECT_EQ(cut.size(), 250u);
    EXPECT_EQ(cut.substr(248), "\xc3\xa4");
}

} // namespace
