// Positions in the cabinet window's rail preview: which entry or which place between entries a point of the preview
// names, as clicks, drags and drops in the preview use them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "lists/cabinet_preview.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/cabinet_lists.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"

namespace {

class CabinetPreview : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        page = AddPage(1);
        ort = AddOrt("Cabinet");
    }
    // A contactor with its own tag and an article of the width.
    uint32_t Device(const char* name, const char* width) {
        uint32_t ref = AddTaggedRef(kSymContactor | 1, AddTag(name, ort), 12, page);
        SymRefSetArticleKey(S(std::string("T-") + name), ref);
        TypSetField(S(width), SymRefGetTyp(ref), 16);
        TypSetField(S("80"), SymRefGetTyp(ref), 17);
        return ref;
    }
    void MakeList(std::initializer_list<uint32_t> entries) {
        BoxReset();
        uint32_t offset = CabAddList();
        for (uint32_t e : entries)
            CabAppendEntry(offset, e);
    }
    // A panel of 216 points at the top of a 900 point wide window, not scrolled.
    CabPreviewGeometry g = CabPreviewGeometryOf(FloatRect{0, 54, 900, 216}, 0);
    uint32_t page = 0, ort = 0;
};

TEST_F(CabinetPreview, TheRailStartsAModuleInAndCentresOnThePanelAboveItsScrollBar) {
    EXPECT_FLOAT_EQ(g.x0, 18.5f);
    EXPECT_FLOAT_EQ(g.y0, std::round(54 + (216 - 15) / 2.0f) - 8);
    CabPreviewGeometry scrolled = CabPreviewGeometryOf(FloatRect{0, 54, 900, 216}, 100);
    EXPECT_FLOAT_EQ(scrolled.x0, g.x0 - 100) << "the panel origin moves the rail to the left";
}

TEST_F(CabinetPreview, PointsNameThePlacesBetweenAndOnTheEntries) {
    uint32_t k1 = Device("K1", "20"), k2 = Device("K2", "40");
    // K1 20 wide, a space 18, a rail break 36, a marked space 0, K2 40, a space.
    MakeList({k1, 0, kCabRowBreak, kCabMarked, k2, 0});
    float x0 = g.x0, y = g.y0;
    struct Case {
        float x, y;
        bool between;
        int32_t index;
    };
    const Case cases[] = {
        {x0 - 25, y, true, 0},       // left of the start's 20-unit margin
        {x0 - 15, y, true, 1},       // inside the margin: in front of K1
        {x0 + 9, y, true, 1},        // left half of K1
        {x0 + 11, y, true, 2},       // right half of K1: in front of the space
        {x0 + 20 + 10, y, true, 3},  // right half of the space
        {x0 + 38 + 30, y, true, 5},  // right half of the rail break: the marked space takes no room
        {x0 + 74 + 30, y, true, 6},  // right half of K2: in front of the last entry
        {x0 + 500, y, true, 6},      // far right: the entry count
        {x0 + 9, y + 101, true, 0},  // outside the band
        {x0 + 9, y - 100, true, 1},  // at its edge
        {x0 + 19, y, false, 1},      // on K1
        {x0 + 21, y, false, 2},      // on the space
        {x0 + 74 + 39, y, false, 5}, // on K2
        {x0 - 1, y, false, 0},       // before the rail
    };
    for (const Case& c : cases)
        EXPECT_EQ(CabRailIndexAt(g, 1, FloatPoint{c.x, c.y}, c.between), c.index)
            << (c.x - x0) << (c.between ? " between" : " inside");
    float x = 0;
    ASSERT_EQ(CabRailIndexAt(g, 1, FloatPoint{x0 + 74 + 10, y}, false, &x), 5);
    EXPECT_FLOAT_EQ(x, x0 + 74) << "the x where the entry starts";
}

TEST_F(CabinetPreview, AListOfOneDeviceGivesTheInsertionPointOneRightOfTheMargin) {
    uint32_t k1 = Device("K1", "20");
    MakeList({k1});
    for (float dx : {-19.0f, 0.0f, 10.0f, 300.0f})
        EXPECT_EQ(CabRailIndexAt(g, 1, FloatPoint{g.x0 + dx, g.y0}, true), 1) << dx;
    EXPECT_EQ(CabRailIndexAt(g, 1, FloatPoint{g.x0 - 21, g.y0}, true), 0);
    EXPECT_EQ(CabRailIndexAt(g, 2, FloatPoint{g.x0, g.y0}, true), 0) << "a list that does not exist";
}

// Whether any pixel of the bitmap in the rect is darker than light grey.
bool Ink(GfxContext* bitmap, float x0, float y0, float x1, float y1) {
    for (int y = int(y0); y < int(y1); ++y)
        for (int x = int(x0); x < int(x1); ++x) {
            GfxRGBA8 c = GfxBitmapContextGetPixel(bitmap, x, y);
            if (c.a > 0 && (c.r < 200 || c.g < 200 || c.b < 200)) return true;
        }
    return false;
}

TEST_F(CabinetPreview, DevicesStandOnTheRailAndAMarkedOneIsLeftOut) {
    uint32_t k1 = Device("K1", "45"), k2 = Device("K2", "27");
    for (bool marked : {false, true}) {
        MakeList({k1 | (marked ? kCabMarked : 0u), 0, kCabRowBreak, k2, 0});
        GfxContext* bitmap = GfxViewBitmapContextCreate(900, 300);
        ASSERT_NE(bitmap, nullptr);
        CabDrawPreview(bitmap, g, 1, 35, 4, 1, kPreviewAll);
        // A device is 80 high around the centre line, well beyond the rail's 35: the top edge of its box.
        EXPECT_EQ(Ink(bitmap, g.x0 + 5, g.y0 - 42, g.x0 + 40, g.y0 - 38), !marked) << "K1 marked " << marked;
        if (!marked) {
            GfxImage* image = GfxBitmapContextCreateImage(bitmap);
            EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/cabinet_preview.png"));
            GfxImageRelease(image);
        }
        GfxContextRelease(bitmap);
    }
}

} // namespace
