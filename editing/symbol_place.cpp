// Placing a library symbol on a page, and the wire bevel of the point tool.
#include "editing/symbol_place.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/attribute_items.h"
#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/status.h"
#include "editing/hit_test.h"
#include "editing/symbol_editor_fields.h"
#include "editing/symbol_fields.h"
#include "editing/transform.h"
#include "editing/wires.h"
#include "library/library_symbols.h"
#include "library/symbol_file.h"
#include "lists/reference_sync.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "render/selection.h"
#include "render/stream_objects.h"

namespace {

constexpr uint32_t kTagWork = FourCC("work");
constexpr uint32_t kTagSymb = FourCC("symb");
constexpr uint32_t kConnectionKind = 197;
// These offsets count bytes from the start of the main item.
constexpr int32_t kSymbolItemReference = 24; // symbol reference index of a 'symb' or 'work' main item
constexpr int32_t kSymbolItemExtension = 28; // extension index of the drawing
constexpr int32_t kSymbolItemFlags = 21;
constexpr int32_t kSymbolItemName = 36;
constexpr float kBevelCut = 10.0f;

// Appends a copy of a definition block as a new unselected entry of that status; its entry number.
int32_t AddBlockCopy(GraphicRecord* g, const std::vector<uint8_t>& block, uint32_t status) {
    // An offset of 0 means that no entry was made. The block's address is looked up only after
    // ObjNew.
    uint32_t offset = ObjNew(g, int32_t(block.size()), status);
    uint8_t* at = offset ? StreamPtr(g, offset, int32_t(block.size())) : nullptr;
    if (!at) return 0;
    std::memcpy(at, block.data(), block.size());
    // The new entry is the last one in the index, so the count is its number.
    return ObjIndexCount(g);
}

// Walks a copied block's items.
template <class F> void ForItems(std::vector<uint8_t>& block, F f) {
    // The step to the next item starts from the current one after f has run, so f may change an
    // item's values but must not change its size.
    uint8_t* item = ObjBlockItemFirst(block.data());
    for (; item; item = ObjBlockItemNext(block.data(), item))
        f(item);
}

} // namespace

// Builds the symbol as a group at the end of the index: a head, a copy of each definition block,
// then the end entry. Returns the head's entry number, or 0 when nothing could be inserted. The
// drawing's scale is left in Pen.drawingScale for the caller.
int32_t GraphicInsertSymbol(GraphicRecord* g, float x, float y, const SymbolRecord& symbol) {
    if (!g || !g->objects || !symbol.definition) return 0;
    Pen.rotation = 0;
    // Stays 0 when no block brings a usable drawing; SymbolFitScale then does nothing.
    Pen.drawingScale = 0;
    ObjNewSymbolBegin(g, FloatRect{x, y, 0, 0}, 0, kStatusSelected);
    int32_t head = ObjIndexCount(g);
    const uint8_t* def = DataBytes(symbol.definition);
    int64_t length = DataLength(symbol.definition);
    // The definition starts with eight bytes, of which the first four are the block count; the
    // blocks follow from byte 8.
    uint32_t count = length >= 8 ? LoadU32(def) : 0;
    int64_t at = 8;
    for (uint32_t b = 0; b < count && at + 12 <= length; ++b) {
        uint32_t size = LoadU32(def + at);
        // A block's size includes its own header. A bad size ends the loop instead of being
        // skipped, because the size is what leads to the next block; blocks already added stay.
        if (size < 12 || (size & 3) || at + size > length) break;
        // Works on a copy, so the changes below never reach the library record.
        std::vector<uint8_t> block(def + at, def + at + size);
        at += size;
        uint32_t tag = LoadU32(block.data() + 4);
        if (tag == kTagWork || tag == kTagSymb) {
            uint8_t kind = tag == kTagWork ? kKindWork : kKindSymb;
            int32_t ext = 0;
            Pen.rotation = 0;
            // Without a stream of at least 16 bytes, ext stays 0 and the scale is left as it was.
            if (symbol.stream && DataLength(symbol.stream) >= 16) {
                Pen.drawingScale = StreamGetScale(symbol.stream);
                ext = GraphicExtAddStream(g, symbol.stream);
            }
            ShortString key = SymbolArticleKey(symbol.types);
            ForItems(block, [&](uint8_t* item) {
                uint16_t code = ItemCode(item);
                if (!ItemIsMain(code) || (code & 0xFF) != kind) return;
                // The index stored in the definition does not carry over to this drawing, so the
                // new symbol starts without a reference.
                ItemSetU32(item, kSymbolItemReference, 0);
                if (code & kFlagExtension) ItemSetU32(item, kSymbolItemExtension, uint32_t(ext));
                // The article key is filled in only where flag 0x8 is set and the name is still
                // empty; a name already in the definition stays. The 64 bytes are the length byte
                // and up to 63 characters.
                if (kind == kKindSymb && ItemHas(item, kSymbolItemName, 64) && (item[kSymbolItemFlags] & 0x8) &&
                    item[kSymbolItemName] == 0) {
                    uint8_t n = uint8_t(std::min<int>(key.length, 63));
                    item[kSymbolItemName] = n;
                    std::memcpy(item + kSymbolItemName + 1, key.text, n);
                }
            });
            AddBlockCopy(g, block, kind | kFlagExtension);
        } else {
            uint32_t kind = 0;
            bool connection = false;
            ForItems(block, [&](uint8_t* item) {
                uint16_t code = ItemCode(item);
                // One such item makes the whole block a connection: its entry gets status kind 197
                // instead of the kind of its main item.
                if (code == kItemAnsRefPt) connection = true;
                if (ItemIsMain(code)) kind = code & 0xFFF;
            });
            AddBlockCopy(g, block, connection ? kConnectionKind : kind);
        }
    }
    ObjNewSymbolEnd(g);
    int32_t end = ObjIndexCount(g);
    // Kept across the move and put back, because GraphicPlaceSymbol hands this value to
    // SymbolFitScale.
    float scale = Pen.drawingScale;
    // The new group alone goes to the press point (its head counted as selected when it was made); what was
    // selected before stays where it is.
    GraphicMoveSelectionFrom(g, head, x, y);
    Pen.drawingScale = scale;
    for (int32_t i = head; i <= end; ++i)
        ObjUpdateBounds(g, ObjIndexEntry(g, i));
    // SymbolFitScale finds the symbol through selIndex, so it has to point at the head.
    g->selIndex = head;
    return head;
}

// Rescales the symbol at selIndex from its drawing scale s to the scale of g, with (x, y) as the
// fixed point. With a scale of 50 in g and s = 100, f is 0.5, and for x = 100 a point at 140 moves
// to 120.
void SymbolFitScale(GraphicRecord* g, float x, float y, float s) {
    if (!g || s <= 0) return;
    ObjectEntry* headEntry = ObjIndexEntry(g, g->selIndex);
    if (!headEntry || ObjStatusKind(headEntry->status) != kKindBegSymbol) return;
    float f = GraphicGetScale(g) / s;
    if (!std::isfinite(f) || f <= 0 || f == 1) return;
    auto map = [&](FloatPoint p) { return FloatPoint{x + (p.x - x) * f, y + (p.y - y) * f}; };
    auto mapRect = [&](FloatRect r) {
        FloatPoint a = map({r.x, r.y});
        return FloatRect{a.x, a.y, r.w * f, r.h * f};
    };
    int32_t n = ObjIndexCount(g);
    for (int32_t i = g->selIndex; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* block = ObjGetBlock(g, e->offset);
        // Starts at 0 for each entry. A text style item sets it for the label fields that come
        // after it in the same block, so the item order matters.
        uint16_t justification = 0;
        for (uint8_t* item = block ? ObjBlockItemFirst(block) : nullptr; item; item = ObjBlockItemNext(block, item)) {
            uint16_t code = ItemCode(item);
            uint16_t low = code & 0xFF;
            if (code >= 96 && code <= 111) {
                ItemSetPointAt(item, 0, map(ItemPointAt(item, 0)));
            } else if (code == kItemTextStyle) {
                justification = ItemU16(item, 4 + 4 + 4 + 4);
            } else if (ItemIsMain(code) && low >= 0xB0 && low <= 0xBF) {
                ItemSetRect(item, mapRect(ItemRect(item)));
                if (low == kKindWork) ItemSetF32(item, 44, ItemF32(item, 44) * 4 * f);
            } else if (low >= 0xD0 && low <= 0xDF && !ItemIsMain(code)) {
                FloatRect r = ItemRect(item);
                // These rectangles are scaled without the fixed point, unlike the absolute ones
                // above: their x and y are treated as offsets.
                ItemSetRect(item, FloatRect{r.x * f, r.y * f, r.w * f, r.h * f});
            } else if (ItemIsMain(code) && KindIsLabelField(low)) {
                FloatRect r = ItemRect(item);
                // Label fields keep their width and height; only the point they are aligned to is
                // mapped. A centred field at x = 100, 40 wide, has its anchor at 120; with the
                // fixed point at 0 and f = 0.5 that becomes 60, so the left edge is 40.
                float anchor = justification == 1 ? r.x + r.w / 2 : justification == 2 ? r.x + r.w : r.x;
                FloatPoint m = map({anchor, r.y});
                float left = justification == 1 ? m.x - r.w / 2 : justification == 2 ? m.x - r.w : m.x;
                ItemSetRect(item, FloatRect{left, m.y, r.w, r.h});
            }
        }
        ObjUpdateBounds(g, e);
        // Stops at the end of this symbol, so objects behind it keep their size.
        if (ObjStatusKind(e->status) == kKindSymbolEnd) break;
    }
}

bool GraphicPlaceSymbol(GraphicRecord* g, float x, float y, const SymbolRecord& symbol) {
    if (!g) return false;
    // With nothing selected before, the new symbol is the whole selection: it is registered and counted from its
    // head on, without a walk over the page.
    int32_t first = GraphicSelectionCount(g) > 0 ? 1 : ObjIndexCount(g) + 1;
    if (!GraphicInsertSymbol(g, x, y, symbol)) return false;
    // Must come after the insertion, which sets both Pen.drawingScale and selIndex.
    SymbolFitScale(g, x, y, Pen.drawingScale);
    // Set back to 1 so that this symbol's scale does not carry over into later drawing.
    Pen.drawingScale = 1;
    // Only pages register symbol references.
    if (g->kind & kGraphicPage) SymRefSyncViewFrom(g, first);
    GraphicRecalcSelectionFrom(g, first);
    return true;
}

bool ToolPlaceSymbol(GraphicRecord* g, float x, float y, uint32_t viewOptions) {
    if (!g) return false;
    SymbolRecord symbol{};
    if (!LibraryCopyCurrentSymbol(symbol)) {
        // The record is released on each path once the copy was tried, a failed copy included.
        SymbolRecordRelease(symbol);
        return false;
    }
    GraphicWireModeReset(g, viewOptions);
    bool placed = false;
    // On a symbol editor's canvas the drawing is broken up into its objects; on other graphics the
    // symbol goes in as one group.
    if (g->kind & kGraphicCanvas) {
        placed = SymbolDrawingToCanvas(g, x, y, symbol);
    } else {
        placed = GraphicPlaceSymbol(g, x, y, symbol);
    }
    SymbolRecordRelease(symbol);
    return placed;
}

bool SymbolDrawingToCanvas(GraphicRecord* g, float x, float y, const SymbolRecord& symbol) {
    if (!g || !g->objects || !symbol.stream) return false;
    // The move below acts on the whole selection, so older objects must be unselected first or
    // they would move along.
    if (GraphicSelectionCount(g) > 0) GraphicDeselectAll(g);
    int32_t before = ObjIndexCount(g);
    if (StreamToObjects(g, symbol.stream) != kStatusOK) return false;
    // A stream can be read without error and still add no objects; that counts as nothing placed.
    if (ObjIndexCount(g) == before) return false;
    // The drawing lies round its own origin; only the new objects are selected.
    GraphicMoveSelection(g, x, y);
    GraphicUpdateSelectedBoundsAll(g);
    // Needs the new objects still selected, since it lays out and counts the selected label
    // fields.
    SymbolFieldsPlaced(g);
    GraphicRecalcSelection(g);
    return true;
}

// Cuts 10 units off the end of a vertical or horizontal line nearest the pointer and adds a
// slanted line there. For a line from (50, 0) to (50, 100) and p.y = 95, the end moves to (50, 90)
// and the bevel runs to (40, 100), or to (60, 100) with shift. pixel serves the hit test, p the
// choice of the end.
bool ToolBevel(GraphicRecord* g, FloatPoint p, FloatPoint pixel, bool shift) {
    if (!g || !g->objects) return false;
    Probe probe;
    ProbeMake(g, pixel.x, pixel.y, probe);
    int32_t n = ObjIndexCount(g);
    // Runs from the last entry down, so where lines overlap the later one in the index is taken.
    for (int32_t i = n; i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e->status & (kStatusLocked | kStatusDeleted)) continue;
        if (ObjStatusKind(e->status) != kKindLine || !ObjIsEditable(g, e)) continue;
        if (!ProbeInShortBounds(probe, *e)) continue;
        uint8_t* block = ObjGetBlock(g, e->offset);
        for (uint8_t* item = block ? ObjBlockItemFirst(block) : nullptr; item; item = ObjBlockItemNext(block, item)) {
            uint16_t code = ItemCode(item);
            if (!ItemIsMain(code)) {
                // Attribute items ahead of the line are applied to the pen as they are passed,
                // before the bevel is created.
                PenApplyTextAttribute(item);
                continue;
            }
            if ((code & 0xFF) != kKindLine) continue;
            FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1);
            // Exact comparison: slanted lines and lines of zero length match neither test, and the
            // search goes on.
            bool vertical = a.x == b.x && a.y != b.y;
            bool horizontal = a.y == b.y && a.x != b.x;
            if (!vertical && !horizontal) continue;
            // The end nearer to the pointer is shortened towards the other end.
            int32_t k = vertical ? (std::fabs(p.y - a.y) <= std::fabs(p.y - b.y) ? 0 : 1)
                                 : (std::fabs(p.x - a.x) <= std::fabs(p.x - b.x) ? 0 : 1);
            FloatPoint end = k == 0 ? a : b, other = k == 0 ? b : a, cut = end, old = end;
            if (vertical) {
                cut.y += end.y < other.y ? kBevelCut : -kBevelCut;
                old.x += shift ? kBevelCut : -kBevelCut;
            } else {
                cut.x += end.x < other.x ? kBevelCut : -kBevelCut;
                old.y += shift ? -kBevelCut : kBevelCut;
            }
            // Invalidated before and after the change, so that both the old and the shortened
            // extent are redrawn.
            GraphicInvalEntry(g, e);
            ItemSetPointAt(item, k, cut);
            ObjUpdateBounds(g, e);
            GraphicInvalEntry(g, e);
            ObjNewLine(g, cut.x, cut.y, old.x, old.y, kStatusSelected);
            // The bevel was appended, so it is the last entry in the index.
            ObjectEntry* bevel = ObjIndexEntry(g, ObjIndexCount(g));
            if (bevel) ObjUpdateBounds(g, bevel);
            GraphicUpdateSelection(g);
            return true;
        }
    }
    return false;
}
