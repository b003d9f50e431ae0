/*
 * Lays out, draws and tracks grids of swatches that sit as custom views in menu items. A maker
 * fills a SwatchGrid record, ViewOf puts a shared copy behind the view's callbacks, and the
 * preselect functions reach that copy through the menu to set its current choice. Mouse moves
 * write hover through SwatchHitTest, drawing reads hover and current, and a release hands the grid
 * to the handler in gChoose. Drawing loops count cells from 0 while hover counts from 1, with 0
 * for no cell. SwatchCellRect and SwatchHitTest work from the same margin and cell size, so they
 * must change together.
 */
#include "ui/swatch_grid.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/current_context.h"
#include "core/palette.h"
#include "core/pen_state.h"
#include "core/text_measure.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "render/fills.h"
#include "render/render_state.h"
#include "render/text_lines.h"

namespace {

constexpr float kMargin = 5.0f;
constexpr int32_t kFontHelveticaNeue = 4684;

// What a released cell applies; installed by editing/.
SwatchChooseHandler gChoose;

// Owns a palette for one scope, so early returns dispose of it too. Copying is disabled because
// two holders would dispose of the same table twice. The table can be null and has to be tested
// before use.
struct PaletteHolder {
    explicit PaletteHolder(int32_t id) : table(PaletteCreate(id)) {}
    ~PaletteHolder() { PaletteDispose(table); }
    PaletteHolder(const PaletteHolder&) = delete;
    PaletteHolder& operator=(const PaletteHolder&) = delete;
    ColorPalette* table;
};

GfxRect ToGfx(const FloatRect& r) {
    return GfxRect{r.x, r.y, r.w, r.h};
}

// Bit n stands for the cell with 0-based index n: the set 0x5 holds cells 0 and 2. The range test
// comes first because shifting a 64-bit value by 64 or more is undefined.
bool CellInSet(uint64_t set, int32_t index) {
    return index >= 0 && index < 64 && ((set >> index) & 1) != 0;
}

void FillCell(GfxContext* ctx, const FloatRect& r, double red, double green, double blue) {
    GfxSetFillColor(ctx, GfxColor{red, green, blue, 1});
    GfxFillRect(ctx, ToGfx(r));
}

void DrawPatternGrid(const SwatchGrid& grid, GfxContext* ctx) {
    static constexpr double kGreys[8] = {0, 0.125, 0.25, 0.5, 0.75, 0.875, 0.9375, 1.0};
    // The hatches are drawn with the pen's opacity; the grid shows them whole whatever the pen holds.
    RenderPassScope pass;
    Pen.opacity = 1.0f;
    DrawMode = 0;
    for (int32_t i = 0; i < grid.cells; ++i) {
        FloatRect r = SwatchCellRect(grid, i, 2.5f);
        // The first eight cells are plain greys; from index 8 on the pattern number is the index
        // plus one, so the ninth cell shows pattern 9.
        if (i < 8) {
            FillCell(ctx, r, kGreys[i], kGreys[i], kGreys[i]);
        } else {
            GfxSaveGState(ctx);
            GfxBeginPath(ctx);
            GfxAddRect(ctx, ToGfx(r));
            DrawFillPatternPrint(ctx, 0x000000, i + 1);
            GfxRestoreGState(ctx);
        }
        // While a cell is under the mouse it alone is framed; otherwise every cell in the
        // preselected set is, which may be several.
        bool lit = grid.hover > 0 ? grid.hover == i + 1 : CellInSet(grid.current, i);
        SwatchFrame(ctx, r, lit);
    }
}

void SwatchDrawLabel(GfxContext* ctx, const FloatRect& r, const ShortString& text, float size, bool black) {
    // TextDrawLineAt takes no context argument, so the context is made current for the length of
    // this function.
    CurrentContextScope scope(ctx);
    TextFont* font = FontCreateCTFont(kFontHelveticaNeue, 0, size);
    if (!font) return;
    TextColor color = ColorCreateFromPacked(black ? 0x00000000 : 0x00FFFFFF);
    GfxSaveGState(ctx);
    TextSetMatrixFlipped(ctx);
    TextDrawLineAt(r.x, r.y + size, r.w, r.h, ShortStringToStd(text), font, &color, 0.5f);
    GfxRestoreGState(ctx);
    TextFontRelease(font);
}

void DrawColorGrid(SwatchGrid& grid, GfxContext* ctx) {
    // For this kind current is a 1-based index, not a bit set, so it can stand in for hover.
    // Drawing therefore changes the record: after the mouse leaves, the next draw frames the
    // preselected cell again.
    if (grid.hover == 0) grid.hover = int32_t(grid.current);
    PaletteHolder palette(grid.paletteId);
    if (!palette.table) return;
    // The cell count was fixed when the record was made; taking the smaller number keeps the loop
    // inside the palette as it is now.
    int32_t count = std::min(grid.cells, PaletteGetCount(grid.paletteId));
    for (int32_t i = 0; i < count; ++i) {
        FloatRect r = SwatchCellRect(grid, i, 1.5f);
        uint32_t rgb = PaletteGetColor(palette.table, i, grid.paletteId) & 0xFFFFFF;
        double red = ((rgb >> 16) & 0xFF) / 255.0, green = ((rgb >> 8) & 0xFF) / 255.0, blue = (rgb & 0xFF) / 255.0;
        FillCell(ctx, r, red, green, blue);
        SwatchFrame(ctx, r, grid.hover == i + 1);
        if (grid.paletteId == kPaletteRAL) {
            ShortString number = PaletteGetRALNumber(palette.table, i);
            if (number.length > 15) number.length = 15;
            // Black text goes on light cells, judged by the sum of the three channels: yellow
            // gives 2.0 and black text, pure red gives 1.0 and white text.
            SwatchDrawLabel(ctx, r, number, 11, red + green + blue > 1.5);
        }
    }
}

void DrawShadeGrid(SwatchGrid& grid, GfxContext* ctx) {
    if (grid.hover == 0) grid.hover = int32_t(grid.current);
    for (int32_t i = 0; i < grid.cells; ++i) {
        FloatRect r = SwatchCellRect(grid, i, 1.5f);
        // Cell i shows level i of 15. At i = 5 the outer grey is 1/3 and the black laid inside has
        // opacity 2/3, which leaves 1/9 in the middle; the last cell is white with nothing visible
        // over it.
        double grey = i == 0 ? 0 : i / 15.0;
        FillCell(ctx, r, grey, grey, grey);
        SwatchFrame(ctx, r, grid.hover == i + 1);
        // Black at the cell's transparency level over the grey of that level.
        GfxSetFillColor(ctx, GfxColor{0, 0, 0, 1.0 - i / 15.0});
        // The inset of 3.5 keeps this fill clear of the highlighted frame, which reaches 3 points
        // into the cell.
        GfxFillRect(ctx, ToGfx(SwatchCellRect(grid, i, 3.5f)));
    }
}

// The previews of the gradient grids: the gradient of the code in the colours of the word.
static void GradientPreviewLinear(GfxContext* ctx, const FloatRect& r, uint32_t color, int32_t code) {
    DrawGradientLinear(ctx, r, color, code);
}

static void GradientPreviewRadial(GfxContext* ctx, const FloatRect& r, uint32_t color, int32_t code) {
    DrawGradientRadial(ctx, r, color, code);
}

void DrawGradientGrid(const SwatchGrid& grid, GfxContext* ctx) {
    for (int32_t i = 0; i < grid.cells; ++i) {
        FloatRect r = SwatchCellRect(grid, i, 2.5f);
        GfxSaveGState(ctx);
        // The clip keeps the gradient inside its cell. It is lifted before SwatchFrame runs, since
        // half of the frame's line lies outside this rectangle.
        GfxClipToRect(ctx, ToGfx(r));
        int32_t column = i % grid.columns, row = i / grid.columns;
        // The same column and row steps as in SwatchGradientCode, without its base value; if they
        // differ, a cell previews another gradient than it applies. Index 10 of the linear grid is
        // column 1, row 1, hence 18 here and 0x2012 there.
        if (grid.attribute == 58)
            GradientPreviewLinear(ctx, r, 0xF0F0F, column * 16 + row * 2);
        else
            GradientPreviewRadial(ctx, r, 0xF0F0F, column * 32 + row * 2);
        GfxRestoreGState(ctx);
        bool lit = grid.hover > 0 ? grid.hover == i + 1 : CellInSet(grid.current, i);
        SwatchFrame(ctx, r, lit);
    }
}

// The values are matched to the fields by position, so the order must follow the struct. The three
// zeros leave hover, current and paletteId unset.
SwatchGrid MakeGrid(int32_t attribute, SwatchKind kind, int32_t cells, int32_t columns, float w, float h) {
    return SwatchGrid{attribute, kind, cells, columns, w, h, kMargin, 0, 0, 0};
}

// The callbacks hold a plain pointer to the record, and view.data holds the shared ownership that
// keeps it alive. They must not be called once that data is gone. SwatchGridOfItem later finds the
// same record, which is how a preselection reaches the drawing.
MenuItemView ViewOf(const SwatchGrid& record) {
    auto grid = std::make_shared<SwatchGrid>(record);
    MenuItemView view;
    view.size = SwatchViewSize(*grid);
    SwatchGrid* g = grid.get();
    view.draw = [g](GfxContext* ctx, GfxSize) { SwatchDraw(*g, ctx); };
    view.mouseMoved = [g](GfxPoint where) { SwatchTrack(*g, where); };
    view.mouseUp = [g](GfxPoint where) {
        // Hover is worked out anew from the release point, because drawing may have put the
        // preselected cell there. A release over the margin thus gives 0 and chooses nothing.
        SwatchTrack(*g, where);
        SwatchChoose(*g);
    };
    view.mouseExited = [g] { SwatchLeave(*g); };
    view.data = grid;
    return view;
}

} // namespace

SwatchGrid PatternSwatchGrid(int32_t attribute) {
    return MakeGrid(attribute, SwatchKind::Pattern, 32, 4, 28, 28);
}

SwatchGrid ColorSwatchGrid(int32_t attribute, int32_t paletteId) {
    // RAL cells are twice as wide to hold their number and come half as many to a row, so both
    // layouts are 298 wide: 8 * 36 or 16 * 18, plus two margins of 5. Palette 0 gives an empty
    // grid.
    bool ral = paletteId == kPaletteRAL;
    SwatchGrid grid = MakeGrid(attribute, SwatchKind::Color, paletteId == 0 ? 0 : PaletteGetCount(paletteId),
                               ral ? 8 : 16, ral ? 36 : 18, 18);
    grid.paletteId = paletteId;
    return grid;
}

SwatchGrid ShadeSwatchGrid(int32_t attribute) {
    return MakeGrid(attribute, SwatchKind::Shade, 16, 16, 18, 18);
}

// Every kind other than 58 yields the radial grid, with attribute 59.
SwatchGrid GradientSwatchGrid(int32_t kind) {
    return kind == 58 ? MakeGrid(58, SwatchKind::Gradient, 36, 9, 30, 30)
                      : MakeGrid(59, SwatchKind::Gradient, 25, 5, 30, 30);
}

GfxSize SwatchViewSize(const SwatchGrid& grid) {
    // Rounds up so that a partly filled last row gets its full height: 20 cells in 16 columns make
    // (20 + 15) / 16 = 2 rows.
    int32_t rows = grid.columns > 0 ? (grid.cells + grid.columns - 1) / grid.columns : 0;
    return GfxSize{grid.cellWidth * grid.columns + 2 * grid.margin, rows * grid.cellHeight + 2 * grid.margin};
}

MenuItemView PatternSwatchView(int32_t attribute) {
    return ViewOf(PatternSwatchGrid(attribute));
}

MenuItemView ColorSwatchView(int32_t attribute) {
    // The palette id is copied into the record here, so a later change of CurrentPaletteId does
    // not affect a view already built.
    return ViewOf(ColorSwatchGrid(attribute, CurrentPaletteId));
}

MenuItemView ShadeSwatchView(int32_t attribute) {
    return ViewOf(ShadeSwatchGrid(attribute));
}

MenuItemView GradientSwatchView(int32_t kind) {
    return ViewOf(GradientSwatchGrid(kind));
}

// The cast is unchecked: ask only for items whose view data is a SwatchGrid or absent.
SwatchGrid* SwatchGridOfItem(Menu* menu, int item) {
    MenuItem* it = menu && item >= 1 ? MenuGetItem(menu, item) : nullptr;
    return static_cast<SwatchGrid*>(MenuItemGetViewData(it));
}

void PatternSwatchPreselect(Menu* menu, uint64_t cellSet) {
    if (SwatchGrid* grid = SwatchGridOfItem(menu, 1)) grid->current = cellSet;
}

void GradientSwatchPreselect(Menu* menu, uint64_t cellSet) {
    if (SwatchGrid* grid = SwatchGridOfItem(menu, 1)) grid->current = cellSet;
}

void ColorSwatchPreselect(Menu* menu, uint32_t rgb, int32_t paletteId) {
    // A colour not in the palette gives 0, which leaves no cell preselected.
    if (SwatchGrid* grid = SwatchGridOfItem(menu, 1))
        grid->current = uint64_t(PaletteFindColor(rgb & 0xFFFFFF, paletteId));
}

void ShadeSwatchPreselect(Menu* menu, uint32_t colorWord) {
    // The top four bits are the level, 0 to 15, and the cell is one more: 0x50000000 selects cell
    // 6, the one drawn at index 5.
    if (SwatchGrid* grid = SwatchGridOfItem(menu, 3)) grid->current = (colorWord >> 28) + 1;
}

int32_t PaletteFindColor(uint32_t rgb, int32_t paletteId) {
    PaletteHolder palette(paletteId);
    if (!palette.table) return 0;
    // Runs downwards so that the highest index wins among equal colours. Both sides are masked, so
    // the top byte never affects the match.
    for (int32_t i = PaletteGetCount(paletteId) - 1; i >= 0; --i) {
        if ((PaletteGetColor(palette.table, i, paletteId) & 0xFFFFFF) == (rgb & 0xFFFFFF)) return i + 1;
    }
    return 0;
}

// In the pattern grid index 5 is column 1, row 1; with an inset of 2.5 its corner is at 28 + 5 +
// 2.5 = 35.5 both ways and its side is 23. A grid without columns puts each index on the first
// cell instead of dividing by zero.
FloatRect SwatchCellRect(const SwatchGrid& grid, int32_t index, float inset) {
    int32_t column = grid.columns > 0 ? index % grid.columns : 0;
    int32_t row = grid.columns > 0 ? index / grid.columns : 0;
    return FloatRect{column * grid.cellWidth + grid.margin + inset, row * grid.cellHeight + grid.margin + inset,
                     grid.cellWidth - 2 * inset, grid.cellHeight - 2 * inset};
}

int32_t SwatchHitTest(const GfxRect& bounds, GfxPoint point, const SwatchGrid& grid) {
    double left = bounds.x + grid.margin, top = bounds.y + grid.margin;
    double right = bounds.x + bounds.w - grid.margin, bottom = bounds.y + bounds.h - grid.margin;
    // The right and bottom edges are excluded, so a point exactly on them counts as margin.
    if (point.x < left || point.x >= right || point.y < top || point.y >= bottom) return 0;
    int32_t row = int32_t((point.y - top) / grid.cellHeight);
    int32_t column = int32_t((point.x - left) / grid.cellWidth);
    // Bounds wider than the grid would otherwise carry a point past the last column into the next
    // row's cells.
    if (column >= grid.columns) return 0;
    int32_t cell = row * grid.columns + column + 1;
    // Covers the unused end of the last row: with 20 cells in 16 columns, row 1, column 5 gives 22
    // and so 0.
    return cell > grid.cells ? 0 : cell;
}

// The cell must be at least 1 and the grid must have columns; neither is checked here. Cell 8 of
// the radial grid is column 2, row 1, hence 0x2800 + 64 + 2 = 0x2842.
uint32_t SwatchGradientCode(const SwatchGrid& grid, int32_t cell) {
    uint32_t column = uint32_t((cell - 1) % grid.columns), row = uint32_t((cell - 1) / grid.columns);
    return grid.attribute == 58 ? 0x2000 + column * 16 + row * 2 : 0x2800 + column * 32 + row * 2;
}

void SwatchDraw(SwatchGrid& grid, GfxContext* ctx) {
    if (!ctx) return;
    GfxSaveGState(ctx);
    switch (grid.kind) {
    case SwatchKind::Pattern:
        DrawPatternGrid(grid, ctx);
        break;
    case SwatchKind::Color:
        DrawColorGrid(grid, ctx);
        break;
    case SwatchKind::Shade:
        DrawShadeGrid(grid, ctx);
        break;
    case SwatchKind::Gradient:
        DrawGradientGrid(grid, ctx);
        break;
    }
    GfxRestoreGState(ctx);
}

void SwatchTrack(SwatchGrid& grid, GfxPoint where) {
    GfxSize size = SwatchViewSize(grid);
    // The point is taken relative to the view's own corner, so the bounds start at 0, 0.
    grid.hover = SwatchHitTest(GfxRect{0, 0, size.width, size.height}, where, grid);
}

void SwatchLeave(SwatchGrid& grid) {
    grid.hover = 0;
}

SwatchChooseHandler SwatchSetChooseHandler(SwatchChooseHandler handler) {
    // After the swap the parameter holds the former handler, so a caller can put it back later.
    std::swap(gChoose, handler);
    return handler;
}

void SwatchChoose(const SwatchGrid& grid) {
    if (grid.hover < 1 || !gChoose) return;
    gChoose(grid);
}

// The line is centred on the rectangle's edge, so the 3-point frame reaches 1.5 points outwards.
// Callers pass cells inset by at least that much, which keeps a frame out of the neighbouring
// cells.
void SwatchFrame(GfxContext* ctx, const FloatRect& rect, bool highlighted) {
    GfxSaveGState(ctx);
    if (highlighted) {
        GfxSetLineWidth(ctx, 3);
        GfxSetStrokeColor(ctx, GfxColor{0.2, 0.4, 0.8, 1});
    } else {
        GfxSetLineWidth(ctx, 1);
        GfxSetStrokeColor(ctx, GfxColor{0, 0, 0, 1});
    }
    GfxStrokeRect(ctx, ToGfx(rect));
    GfxRestoreGState(ctx);
}
