// A schematic window for the tests of its bars, layer list and thumbnails: a 1480 x 800 content view (wide enough for
// the style and info bars beside the layer list) with a record of kind 3 that shows a page of an open test project, the
// five bars, the layer list and the thumbnail column placed where the window's layout puts them, and a bitmap to draw
// the parts into.
#pragma once

#include <string>

#include "core/graphic_window.h"
#include "support/project_fixture.h"

struct GfxContext;
struct GraphicRecord;

class WindowPartsTest : public ProjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A page of that number with its drawing record loaded, shown in the window.
    uint32_t ShowNewPage(int16_t number, int16_t format = 0);
    // The page drawing record the window shows.
    GraphicRecord* Graphic() { return record.graphic; }
    // Draws every part into a fresh 1480 x 800 bitmap (the window active) and writes it as <name>.png into the
    // build folder when a name is given; the caller releases the context.
    GfxContext* DrawParts(const std::string& name = "");
    // Writes the rectangle of a drawn bitmap as its own PNG into the build folder.
    void WriteCrop(GfxContext* ctx, const FloatRect& rect, const std::string& name);

    Win* win = nullptr;
    GraphicWindowRecord record{};
    static constexpr float kWidth = 1480;
    static constexpr float kHeight = 800;
    static constexpr FloatRect kToolbar{0, 0, kWidth, 54};
    static constexpr FloatRect kStyleBar{207, 53, kWidth - 207 + 2 - 253, 27};
    static constexpr FloatRect kInfoBar{208, 80, kWidth - 176 - 32 - 252, 26};
    static constexpr FloatRect kToolColumn{175, 53, 33, kHeight - 54 - 13};
    static constexpr FloatRect kThumbs{0, 54, 176, kHeight - 54};
    static constexpr FloatRect kLayers{kWidth - 252, 53, 252, kHeight - 53};
};
