// A page drawing record drawn into a view bitmap (y down, one pixel per view point), for render tests.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "platform/gfx.h"
#include "platform/image.h"

#include <gtest/gtest.h>

struct RenderFixture : ::testing::Test {
    GraphicRecord* g = nullptr;
    GfxContext* ctx = nullptr;
    int width = 200, height = 200;

    void SetUp() override;
    void TearDown() override;
    // View points per document unit; the view transform is (s, 0, 0, s, 0, 0).
    void SetScale(float s);
    // Draws every object with GraphicDrawAll under the view transform.
    void DrawAll();
    // The screen pass over the whole bitmap.
    void DrawScreen();
    GfxRGBA8 At(int x, int y);
    bool Ink(int x, int y) { return At(x, y).a > 100; }
    // Drawn pixels in the rectangle [x0, x1) x [y0, y1).
    int InkCount(int x0, int y0, int x1, int y1);
    // Pixels with any coverage in the rectangle.
    int CoveredCount(int x0, int y0, int x1, int y1);
    // The block of the object made last: its first item.
    struct ObjectEntry* LastEntry();
};

// Sets the pen's line and fill in one go.
void PenLine(uint16_t kind, uint16_t caps, float width, uint32_t color);
void PenFill(uint16_t kind, uint16_t wide, uint32_t color);

// True when the colour is near the expected 0xRRGGBB with full coverage.
::testing::AssertionResult IsColor(GfxRGBA8 px, uint32_t rgb, int tolerance = 40);
