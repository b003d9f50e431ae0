// Swatch grids: the colour, shade, pattern and gradient choices of the style pop-ups, drawn as grids of small
// swatches into a custom view inside one menu item. The cell under the mouse is framed; releasing the mouse over a
// cell applies its value to the front drawing window at once (through the choose handler that editing/ installs) and
// closes the menu.
#pragma once

#include <cstdint>
#include <functional>

#include "core/geometry_types.h"
#include "platform/gfx.h"

struct Menu;
struct MenuItemView;

enum class SwatchKind { Pattern, Color, Shade, Gradient };

// One per grid view; it lives as long as the view (the view's data).
struct SwatchGrid {
    int32_t attribute; // 36 line colour, 49 pattern, 52 fill colour, 54/55 gradient colours, 58/59 gradients, 68 text
    SwatchKind kind;
    int32_t cells;
    int32_t columns;
    float cellWidth;
    float cellHeight;
    float margin;      // 5 around every grid
    int32_t hover;     // 1-based cell under the mouse, 0 none
    uint64_t current;  // colour and shade: 1-based index; pattern and gradient: one bit per cell
    int32_t paletteId; // the palette the colour grid shows
};

// The grid records and their views (size = cells and margins). The colour grid shows the palette in
// CurrentPaletteId; the gradient grids are of kind 58 (linear) or 59 (radial).
SwatchGrid PatternSwatchGrid(int32_t attribute);
SwatchGrid ColorSwatchGrid(int32_t attribute, int32_t paletteId);
SwatchGrid ShadeSwatchGrid(int32_t attribute);
SwatchGrid GradientSwatchGrid(int32_t kind);
GfxSize SwatchViewSize(const SwatchGrid& grid);
MenuItemView PatternSwatchView(int32_t attribute);
MenuItemView ColorSwatchView(int32_t attribute);
MenuItemView ShadeSwatchView(int32_t attribute);
MenuItemView GradientSwatchView(int32_t kind);
// The grid record behind the view of the menu's item (1-based); null when the item holds no grid.
SwatchGrid* SwatchGridOfItem(Menu* menu, int item);

// Preselection after building the menu: the grid in item 1 (item 3 for the shade grid of a colour menu).
void PatternSwatchPreselect(Menu* menu, uint64_t cellSet);
inline constexpr auto& SwatchMarkBits = PatternSwatchPreselect;
void GradientSwatchPreselect(Menu* menu, uint64_t cellSet);
void ColorSwatchPreselect(Menu* menu, uint32_t rgb, int32_t paletteId);
inline constexpr auto& SwatchMarkColor = ColorSwatchPreselect;
void ShadeSwatchPreselect(Menu* menu, uint32_t colorWord);
inline constexpr auto& SwatchMarkTransparency = ShadeSwatchPreselect;
// The 1-based index of the last entry of the palette equal to rgb (searched from the end); 0 when none matches.
int32_t PaletteFindColor(uint32_t rgb, int32_t paletteId);

// Geometry: the cell (0-based) inset on all sides, and the 1-based cell under a point of the view (0 outside the
// cells or in the margin).
FloatRect SwatchCellRect(const SwatchGrid& grid, int32_t index, float inset);
int32_t SwatchHitTest(const GfxRect& bounds, GfxPoint point, const SwatchGrid& grid);
// The fill code a gradient cell (1-based) applies.
uint32_t SwatchGradientCode(const SwatchGrid& grid, int32_t cell);

// The view's callbacks.
void SwatchDraw(SwatchGrid& grid, GfxContext* ctx);
void SwatchTrack(SwatchGrid& grid, GfxPoint where);
void SwatchLeave(SwatchGrid& grid);
// Applies the cell under the mouse through the choose handler (nothing when hover is 0 or no handler is installed).
void SwatchChoose(const SwatchGrid& grid);
// What a released cell applies: the handler gets the grid with its cell under the mouse (hover, 1-based). Installed
// by editing/ (SwatchChoiceInstall); returns the handler installed before.
using SwatchChooseHandler = std::function<void(const SwatchGrid& grid)>;
SwatchChooseHandler SwatchSetChooseHandler(SwatchChooseHandler handler);

// A frame around a cell: 3 points in blue when highlighted, else 1 point in black.
void SwatchFrame(GfxContext* ctx, const FloatRect& rect, bool highlighted);
