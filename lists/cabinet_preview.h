// The cabinet window's rail preview: the shown cabinet list laid out on one long mounting rail under a module
// ruler, drawn by the rail objects' own layout, and the positions between and on its entries that clicks and drags
// in the preview use.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"

struct GfxContext;

// What the preview draws: the devices (and rail cuts at rail breaks), their designations, the selection and the
// insertion mark, and the entries after a rail break.
constexpr uint32_t kPreviewDevices = 0x04;
constexpr uint32_t kPreviewLabels = 0x08;
constexpr uint32_t kPreviewSelection = 0x10;
constexpr uint32_t kPreviewPastBreaks = 0x40;
// The whole preview, and what the drag layer shows over it (only the selection and the insertion mark).
constexpr uint32_t kPreviewAll = 0x5F;
constexpr uint32_t kPreviewDragged = 0x50;

struct CabPreviewGeometry {
    FloatRect area; // the panel without its scroll bar
    float x0;       // where the rail's first module starts
    float y0;       // the rail's centre line
};
// The geometry of a panel rect scrolled by `origin` points.
CabPreviewGeometry CabPreviewGeometryOf(const FloatRect& panel, int32_t origin);

// Draws the preview of cabinet list `list` (the "+" location's index; nothing for a list that does not exist): the
// ruler and the rail profile with the rail type (35 top hat, 32 G-rail) only with kPreviewDevices, then the entries.
// The selection is the first entry and a signed count; count 0 is an insertion point in front of the first entry.
void CabDrawPreview(GfxContext* ctx, const CabPreviewGeometry& g, int32_t list, int32_t railType, int32_t selFirst,
                    int32_t selCount, uint32_t options);

// The position of a point in the preview: between entries (`between`: the index a drop or an insertion point goes
// in front of) or on an entry. Only within 100 units of the centre line (else 0); past the last boundary the entry
// count. Widths come from the entry words: a rail break two modules, a space one, a device its article's width
// (negative on its contactor), marked spaces and breaks nothing; entries of width 0 or less are passed over. The x
// where the position starts is returned in `x` when asked for.
int32_t CabRailIndexAt(const CabPreviewGeometry& g, int32_t list, FloatPoint p, bool between, float* x = nullptr);
// The x where entry n starts on the preview's rail as positions count it; past the last entry, where it ends.
float CabRailEntryX(const CabPreviewGeometry& g, int32_t list, int32_t n);
