// The cabinet window's rail preview.
#include "lists/cabinet_preview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/current_context.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "platform/gfx.h"
#include "platform/text.h"
#include "render/cabinet_lists.h"
#include "render/rail_object.h"
#include "render/slot_symbols.h"
#include "render/text_lines.h"

namespace {

// Lays out one cabinet list along a rail at 18 units per module, draws it and converts between
// points and entry positions. The caller makes a geometry from the panel and its scroll origin and
// hands the same one to drawing and hit testing, so both start at the same x0 and y0. Positions
// are found by adding up entry widths from x0, and nothing is remembered between calls.
constexpr float kModule = 18;
constexpr float kRailLength = 32000;

uint32_t ListOffsetOf(int32_t list) {
    return list >= 1 && uint32_t(list) <= CabGetListCount() ? CabGetListOffset(uint32_t(list)) : 0;
}

uint32_t EntryAt(uint32_t offset, int32_t j) {
    const uint32_t* p = CabGetEntryPtr(offset, j);
    return p ? *p : 0;
}

// The width of an entry as positions in the preview count it.
float IndexWidth(uint32_t entry) {
    // Spaces and breaks are compared as whole words, so one with an extra bit, such as a check
    // mark, falls through to width 0.
    if (entry == kCabRowBreak) return 2 * kModule;
    if (entry == 0) return kModule;
    if ((entry & kCabRefMask) == 0) return 0; // a marked space or rail break
    RailLayoutState unit{};
    unit.scale = 1;
    unit.module = kModule;
    // Bits other than the reference and the accessory bit are dropped, so a checked device keeps
    // its width.
    return RailEntryWidth(entry & (kCabRefMask | kCabAccessory), unit);
}

void DrawRuler(GfxContext* ctx, const CabPreviewGeometry& g) {
    GfxSetGrayStrokeColor(ctx, 0.4, 1);
    GfxSetLineWidth(ctx, 1);
    TextFont* font = TextFontCreate("Helvetica", 9);
    TextColor grey{0.4, 0.4, 0.4, 1};
    float right = g.area.x + g.area.w;
    // Ticks left of the panel are skipped, with their digits counted on.
    int32_t first = g.x0 < g.area.x ? int32_t((g.area.x - g.x0) / kModule) : 0;
    // The first tick may lie just left of the panel, where the clip cuts it: with x0 100 units
    // left of the edge, counting starts at 5, whose tick is 10 units outside. Tick 0 is labelled 1
    // and tick 9 is labelled 0.
    for (int32_t k = first;; ++k) {
        float x = g.x0 + float(k) * kModule;
        if (x >= right) break;
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, x, g.area.y + 2);
        GfxAddLineToPoint(ctx, x, g.area.y + 12);
        GfxStrokePath(ctx);
        if (font) TextDrawLineAt(x + 2, g.area.y + 11, 10, 10, std::to_string((k + 1) % 10), font, &grey, 0);
    }
    if (font) TextFontRelease(font);
}

} // namespace

CabPreviewGeometry CabPreviewGeometryOf(const FloatRect& panel, int32_t origin) {
    CabPreviewGeometry g;
    g.area = {panel.x, panel.y, panel.w, std::max(0.0f, panel.h - 15)};
    // At scroll origin 0 the first entry starts one module inside the panel. The half unit puts
    // one-unit vertical lines on whole pixels.
    g.x0 = std::round(g.area.x + kModule - float(origin)) + 0.5f;
    g.y0 = std::round(g.area.y + g.area.h / 2) - 8;
    return g;
}

void CabDrawPreview(GfxContext* ctx, const CabPreviewGeometry& g, int32_t list, int32_t railType, int32_t selFirst,
                    int32_t selCount, uint32_t options) {
    if (ctx == nullptr) return;
    CurrentContextScope scope(ctx);
    GfxSaveGState(ctx);
    GfxClipToRect(ctx, {g.area.x, g.area.y, g.area.w, g.area.h});
    PenReset();
    PenSetMode(kModeColor);
    float h = float(railType == 32 ? 32 : 35);
    // Without the devices option the background stays unpainted, so a drag layer shows the panel
    // beneath it.
    if (options & kPreviewDevices) {
        GfxSetGrayFillColor(ctx, 1, 1);
        GfxFillRect(ctx, {g.area.x, g.area.y, g.area.w, g.area.h});
        DrawRuler(ctx, g);
        // The rail, and a cut at its left end.
        float top = std::round(g.y0 - h / 2) + 0.5f;
        RailDrawProfile(ctx, {g.x0 - kModule, top, kRailLength, h}, railType, 0xFFFFFF);
        RailDrawCut(ctx, g.x0 - kModule, g.y0, h / 2, kModule / 2);
    }
    // A missing list still leaves the ruler and the empty rail on show.
    if (ListOffsetOf(list) != 0) {
        RailLayoutState s{};
        s.ctx = ctx;
        s.mode = ((options & kPreviewDevices) ? kWorkArticles : 0) | ((options & kPreviewLabels) ? kWorkNumbers : 0) |
                 ((options & kPreviewSelection) ? kWorkSelection : 0) |
                 ((options & kPreviewPastBreaks) ? kWorkBreakGaps : 0);
        s.numbering = (options & kPreviewLabels) ? 1 : 0;
        s.scale = 1;
        s.module = kModule;
        s.railHeight = h;
        s.originX = g.x0;
        s.originY = g.y0;
        s.halfBand = 50;
        s.remaining = kRailLength;
        s.list = list;
        s.lastTag = -1;
        s.labelFont = 21;
        s.labelFace = 0;
        s.labelSize = 12;
        s.labelFlush = 0.5f;
        s.labelColor = 0x007FFF;
        s.selStart = selFirst;
        s.selCount = selCount;
        RailDrawEntries(g.x0, g.y0, s, 1);
    }
    GfxRestoreGState(ctx);
}

int32_t CabRailIndexAt(const CabPreviewGeometry& g, int32_t list, FloatPoint p, bool between, float* x) {
    uint32_t listOffset = ListOffsetOf(list);
    if (std::fabs(p.y - g.y0) > 100 || listOffset == 0) return 0;
    int32_t n = int32_t(CabGetWord(listOffset));
    // When looking between entries, a point up to 20 units before the rail's start still counts as
    // in front of entry 1.
    float previous = between ? g.x0 - 20 : g.x0;
    float at = g.x0;
    for (int32_t i = 1; i < n; ++i) {
        float w = IndexWidth(EntryAt(listOffset, i));
        if (w <= 0) continue;
        // With widths 18, 36 and 18 from x 0, the places between entries change at 9 and 36, so x
        // 20 gives 2 and x 40 gives 3. On entries the limits are 18 and 54, so x 20 gives 2 as
        // well.
        float boundary = between ? at + w / 2 : at + w;
        if (p.x > previous && p.x <= boundary) {
            if (x) *x = at;
            return i;
        }
        previous = boundary;
        at += w;
    }
    // A point that is not beyond the last boundary and matched no entry lies left of the start.
    if (p.x <= previous) return 0;
    if (x) *x = at;
    return std::max(n, 1);
}

float CabRailEntryX(const CabPreviewGeometry& g, int32_t list, int32_t n) {
    uint32_t listOffset = ListOffsetOf(list);
    float x = g.x0;
    int32_t count = listOffset ? int32_t(CabGetWord(listOffset)) : 0;
    for (int32_t i = 1; i < n && i <= count; ++i)
        x += std::max(0.0f, IndexWidth(EntryAt(listOffset, i)));
    return x;
}
