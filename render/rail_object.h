// The rail object: the mounting plate of a cabinet with its rails and wire ducts, the rails filled left to right
// with the articles of the devices of one cabinet list, drawn to scale, with accessories on their devices, optional
// numbering labels and a note of what did not fit.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "platform/gfx.h"

// Layout mode flags.
constexpr uint32_t kWorkRails = 0x10000;
constexpr uint32_t kWorkArticles = 0x40000;
constexpr uint32_t kWorkNumbers = 0x80000;
constexpr uint32_t kWorkSelection = 0x100000;
constexpr uint32_t kWorkBreakGaps = 0x400000;

// The picture of an article on the rails: the one-page PDF preview of the library symbol with that id, null when the
// open library has no such symbol. The library installs it (the renderer does not read the library); without it
// every article shows as a framed white box of its size. With the version of a symbol (a number that changes
// whenever the symbol's file changes, 0 when there is none) each picture is read once and kept ready to draw while
// its version stays; without it every draw reads it again. Installing them lets go of the pictures kept.
using RailSymbolPreviewReader = DataBuffer* (*)(uint32_t symbolId);
using RailSymbolVersion = uint64_t (*)(uint32_t symbolId);
void RailSetSymbolPreviewReader(RailSymbolPreviewReader reader, RailSymbolVersion version = nullptr);

// The objWork main item and its rail and duct sub-items are WorkItem and RailItem of core/object_items.h.

struct RailLayoutState;
// Takes one entry the layout placed on a rail, in place of drawing it: the list's offset, the entry's index, its
// place on the row (x at its start, y the row's centre line), its width and its reference; gives the half height of
// what it placed. The exports lay out the rails as the page does and write the entries themselves.
using RailEntryPlacer = float (*)(RailLayoutState& s, uint32_t listOffset, int32_t index, float x, float y, float w,
                                  uint32_t ref);

// State of one layout pass.
struct RailLayoutState {
    uint32_t mode;
    int16_t numbering;
    uint8_t labelSide;
    int32_t first, shown, selStart, selCount;
    float scale, module, railHeight, originX, originY, halfBand, remaining;
    int32_t list;
    int32_t lastTag, counter;
    uint16_t labelFont, labelFace;
    float labelSize, labelFlush;
    uint32_t labelColor;
    GfxContext* ctx;
    RailEntryPlacer place; // none: the entries are drawn into ctx
    void* placeData;       // what the placer writes to
};

// The width an entry takes on the rail: an article's width (negative for an accessory), a space's module width,
// 0 for a row break.
float RailEntryWidth(uint32_t entry, const RailLayoutState& s);
// Places the entries from `start` along the row at (x, y); returns the index of the first entry not shown.
int32_t RailLayoutRow(float x, float y, RailLayoutState& s, int32_t start);
// The whole layout of an objWork item; rails' first and count fields are rewritten.
void WorkDraw(GfxContext* ctx, GraphicRecord* g, uint32_t blockOffset, uint8_t* item, uint32_t mode);
// The entries from `from` to the list's end that the note counts: entries that are not empty, and the sum of their
// positive article widths in millimetres.
void WorkOverflow(int32_t list, int32_t from, int32_t& count, float& widthMm);
void WorkDrawInsertionMark(GfxContext* ctx, float x, float y, float h);
void WorkDrawBreakMark(GfxContext* ctx, float x, float y, float h, float w);
// The cabinet preview's names for the same drawing: the entries along the rail (RailLayoutRow), a rail cut
// (WorkDrawBreakMark), the insertion mark (WorkDrawInsertionMark) and the rail's profile (DrawRailMark).
int32_t RailDrawEntries(float x, float y, RailLayoutState& s, int32_t start);
void RailDrawCut(GfxContext* ctx, float x, float y, float halfHeight, float halfWidth);
void RailDrawInsertMark(GfxContext* ctx, float x, float y, float halfHeight);
void RailDrawProfile(GfxContext* ctx, const FloatRect& rect, int32_t railType, uint32_t fillColor);
