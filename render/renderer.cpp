// The renderer: screen and output passes over a drawing record's objects, and the walk of one object's items.
#include "render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/attribute_items.h"
#include "core/data_buffer.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "render/composite_drawing.h"
#include "render/line_styles.h"
#include "render/pdf_links.h"
#include "render/placed_images.h"
#include "render/render_state.h"
#include "render/shape_drawing.h"
#include "render/slot_symbols.h"
#include "render/text_drawing.h"

namespace {

// The drawer of every main item kind that is not a shape, fixed when the program is built: no start-up step has to
// install it, so every way into the renderer (the program, printing, PDF export, previews, tests) draws alike.
struct KindDrawer {
    uint8_t first, last; // a range of kinds
    ObjectItemDrawer drawer;
};
constexpr KindDrawer kKindDrawers[] = {
    {kKindPict, kKindPict, DrawPictItem},
    {kKindText, kKindText, DrawTextItem},
    {kKindSymb, kKindSymb, DrawSymbItem},
    {kKindWork, kKindWork, DrawWorkItem},
    {kKindList, kKindList, ObjListDraw},
    {kKindFeld, kKindFeld, DrawFieldItem},
    {kKindMemo, kKindMemo, DrawMemoItem},
    {kKindLogo, kKindLogo, DrawLogoItem},
    {kKindFieldFirst + 1, kKindFieldLast, DrawSymFieldItem},
    {kKindRail, kKindRail, DrawRailItem},
    {kKindCond, kKindCond, DrawCondItem},
};

constexpr std::array<ObjectItemDrawer, 256> kItemDrawers = [] {
    std::array<ObjectItemDrawer, 256> table{};
    for (const KindDrawer& k : kKindDrawers)
        for (int kind = k.first; kind <= k.last; ++kind)
            table[size_t(kind)] = k.drawer;
    return table;
}();

// Main items of the current output pass that no drawer could draw.
int32_t gUndrawnItems = 0;

constexpr uint32_t kDrawableMask = 0x800080; // Deleted and the drawable-kind bit
constexpr uint32_t kMarkRed = 0xFF0000;
constexpr uint32_t kMarkBlue = 0x0000FF;

bool EntryDrawable(const ObjectEntry* e) {
    return (e->status & kDrawableMask) == 0x80;
}

bool EntryLayerShown(GraphicRecord* g, const ObjectEntry* e) {
    return LayerIsShown(g, ObjStatusLayer(e->status)) != 0;
}

// The entry's bounds in view coordinates (scale and translation of the view transform only), grown by 4.
GfxRect EntryViewRect(const GraphicRecord* g, const ObjectEntry* e) {
    const AffineMatrix& m = g->matrix;
    double x = m.tx + double(m.a) * e->left, y = m.ty + double(m.d) * e->top;
    double w = double(e->right - e->left) * m.a, h = double(e->bottom - e->top) * m.d;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return GfxRect{x - 4, y - 4, w + 8, h + 8};
}

bool RectsMeet(const GfxRect& a, const GfxRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool MeetsRegion(const GfxRect& r, std::span<const GfxRect> region) {
    return std::any_of(region.begin(), region.end(), [&](const GfxRect& q) { return RectsMeet(r, q); });
}

// Reference and connection points are shown with the editing aids, on a canvas, or on a page whose label mask asks
// for them.
bool MarksShown(const GraphicRecord* g) {
    if (!(DrawMode & kModeEditAids)) return false;
    return (g->kind & kGraphicCanvas) || (g->flags & 0x4000);
}

void DrawConnectionMark(GfxContext* ctx, GraphicRecord* g, const ObjectEntry* entry, FloatPoint p) {
    if ((g->kind & kGraphicCanvas) && (entry->status & kStatusSelected)) {
        GfxSetFillColor(ctx, GfxColor{0, 1, 0, 0.5});
        GfxBeginPath(ctx);
        GfxAddEllipseInRect(ctx, GfxRect{p.x - 3.0, p.y - 3.0, 6, 6});
        GfxFillPath(ctx);
    }
    DrawMarkCross(ctx, p.x, p.y, 3, kMarkBlue);
}

void DrawMainItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item) {
    auto kind = uint8_t(ItemCode(item));
    if (DrawShapeItem(ctx, g, item)) return;
    // The symbol editor's rail and conductor marks belong to the canvas.
    if ((kind == kKindRail || kind == kKindCond) && !(g->kind & kGraphicCanvas)) return;
    if (kind == kKindBegGroup || kind == kKindBegSymbol) return; // heads draw nothing themselves
    if (ObjectItemDrawer drawer = kItemDrawers[kind])
        drawer(ctx, g, entry, item);
    else
        ++gUndrawnItems;
}

// Begins a pass over a record: its text encoding and style definitions, the translation made ready.
void PassBegin(GraphicRecord* g) {
    LineWidthDivisor = 1.0f;
    RenderTextEncoding = g->coding;
    RenderStyles = g->styles;
    if (RenderTranslationPrepare) RenderTranslationPrepare();
}

void PassEnd() {
    if (RenderTranslationRelease) RenderTranslationRelease();
    RenderStyles = nullptr;
}

} // namespace

float LayerDrawOpacity(GraphicRecord* g, int32_t layer) {
    float opacity = 1.0f;
    if (!LayerIsShown(g, layer))
        opacity = 0.0f;
    else if (layer == g->layer)
        opacity = 1.0f;
    else if (g->layerOptions & kLayerHideOthers)
        opacity = 0.0f;
    else if (g->layerOptions & kLayerDimOthers)
        opacity = 0.4f;
    Pen.opacity = opacity;
    return opacity;
}

void GraphicDrawObject(GraphicRecord* g, ObjectEntry* entry) {
    GfxContext* ctx = RenderContext;
    if (!g || !entry || !ctx) return;
    RenderPassScope pass;
    Pen.rotation = 0;
    // The block is looked up once: drawing an item changes nothing in the record's stream.
    uint8_t* block = ObjGetBlock(g, entry->offset);
    for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemEnd) break;
        if (ItemIsMain(code)) {
            DrawMainItem(ctx, g, entry, item);
            continue;
        }
        if (code == kItemSymRefPt || code == kItemAnsRefPt || code == kItemAnsPnt) {
            if (MarksShown(g) && ItemFits(item)) {
                FloatPoint p;
                ItemGetPoint(item, p);
                GfxSaveGState(ctx);
                if (code == kItemSymRefPt)
                    DrawMarkCross(ctx, p.x, p.y, 3, kMarkRed);
                else
                    DrawConnectionMark(ctx, g, entry, p);
                GfxRestoreGState(ctx);
            }
            continue;
        }
        PenApplyAttribute(item);
    }
}

void GraphicDrawAll(GraphicRecord* g) {
    if (!g || !g->objects) return;
    RenderPassScope pass;
    uint32_t mode = DrawMode;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && EntryDrawable(e) && EntryLayerShown(g, e)) GraphicDrawObject(g, e);
    }
    DrawMode = mode;
}

void GraphicDrawSelected(GraphicRecord* g) {
    if (!g || !g->objects) return;
    RenderPassScope pass;
    uint32_t mode = DrawMode;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusSelected) || !EntryLayerShown(g, e)) continue;
        GraphicDrawObject(g, e);
        int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
        // The members of a group or symbol follow its head up to its closing mark.
        while (depth > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            if (!member) break;
            GraphicDrawObject(g, member);
            depth = GroupNestingStep(ObjStatusKind(member->status), depth);
        }
    }
    DrawMode = mode;
}

void GraphicDraw(GraphicRecord* g, std::span<const GfxRect> region) {
    GfxContext* ctx = RenderContext;
    if (!g || !ctx) return;
    RenderPassScope pass;
    PassBegin(g);
    GfxSaveGState(ctx);
    DrawConcatView(ctx, g);
    if (prf.PrfAppOption & kPrfAppNoAntialias) {
        GfxSetShouldAntialias(ctx, false);
        GfxSetFlatness(ctx, 4.0);
    }
    GfxSetLineJoin(ctx, GfxLineJoin::Round);
    uint32_t mode = DrawMode;
    bool allLayers = g->layerOptions & kLayerAllLayers;
    if (allLayers) GraphicDrawWatermark(ctx, g);
    int32_t n = g->objects ? ObjIndexCount(g) : 0;
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !EntryDrawable(e) || !MeetsRegion(EntryViewRect(g, e), region)) continue;
        if (allLayers) {
            if (EntryLayerShown(g, e)) GraphicDrawObject(g, e);
        } else if (LayerDrawOpacity(g, ObjStatusLayer(e->status)) != 0.0f) {
            GraphicDrawObject(g, e);
        }
    }
    DrawMode = mode;
    Pen.opacity = 1.0f;
    GraphicDrawRotationMarker(ctx, g);
    if (!(DrawMode & kModeOutput) && (g->markPoint.x != 0 || g->markPoint.y != 0))
        DrawMarkCross(ctx, g->markPoint.x, g->markPoint.y, 5, kMarkRed);
    GfxRestoreGState(ctx);
    PassEnd();
}

bool GraphicDrawForOutput(GraphicRecord* g) {
    GfxContext* ctx = RenderContext;
    if (!g || !ctx) return false;
    RenderPassScope pass;
    gUndrawnItems = 0;
    PassBegin(g);
    GfxSaveGState(ctx);
    GfxSetLineJoin(ctx, GfxLineJoin::Round);
    GraphicDrawAll(g);
    PdfAddPageDestination(ctx, g);
    GfxRestoreGState(ctx);
    PassEnd();
    return gUndrawnItems == 0;
}

bool GraphicDrawSelectionForOutput(GraphicRecord* g) {
    GfxContext* ctx = RenderContext;
    if (!g || !ctx) return false;
    RenderPassScope pass;
    gUndrawnItems = 0;
    PassBegin(g);
    GfxSetLineJoin(ctx, GfxLineJoin::Round);
    GraphicDrawSelected(g);
    PassEnd();
    return gUndrawnItems == 0;
}

void GraphicDrawObjects(GraphicRecord* g, GfxContext* ctx, uint32_t flags) {
    if (!g || !ctx) return;
    RenderPassScope pass(ctx);
    RenderTextEncoding = g->coding;
    RenderStyles = g->styles;
    GfxSetLineJoin(ctx, GfxLineJoin::Round);
    if (flags & 1)
        GraphicDrawSelected(g);
    else
        GraphicDrawAll(g);
}
