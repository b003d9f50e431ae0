// Selection and hit testing: Selected bits and the drawing record's selection summary.
#include "render/selection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "core/wire_trace.h"
#include "render/fields.h"

namespace {

// Keeps the Selected bit in each entry's status word in step with the record's summary: selCount,
// selIndex and selBounds. Clicks, Select All and the marquee change the bits, then
// GraphicUpdateSelection rebuilds the summary through Recount, which leaves out entries that are
// not editable. Redraws are requested from selBounds, so a change that moves or shrinks the
// selection has to invalidate the old bounds before the update and the new ones after it. Groups
// are walked with a nesting depth from GroupNestingStep, and their head normally stands for the
// members.
bool BoundsEmpty(const FloatBounds& b) {
    return !(b.bottom > b.top && b.right > b.left);
}

// With nothing selected selBounds is all zero, so the empty test here spares the callers a check
// of their own.
void InvalBounds(GraphicRecord* g, const FloatBounds& b) {
    if (!BoundsEmpty(b)) GraphicInvalBounds(g, b.left, b.top, b.right, b.bottom);
}

// Recount skips entries that fail this even when their Selected bit is set, so such a bit can
// remain while selCount is 0. GraphicDeselectAllLayers clears those too.
bool Editable(GraphicRecord* g, const ObjectEntry* e) {
    return ObjIsEditable(g, e) != 0;
}

bool Shown(GraphicRecord* g, const ObjectEntry* e) {
    return LayerIsShown(g, ObjStatusLayer(e->status)) != 0;
}

// Recount of the selected entries on editable layers from entry `first` on (none before it may be selected); with
// bounds, the union of their entry bounds.
void Recount(GraphicRecord* g, bool setBounds, int32_t first = 1) {
    g->selIndex = 0;
    g->selCount = 0;
    // The seeds are inverted 16-bit extremes, so the first counted entry replaces all four: a top
    // of 10 gives min(32767, 10) = 10.
    int32_t top = 32767, left = 32767, bottom = -32768, right = -32768;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = std::max(first, 1); i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusSelected) || !Editable(g, e)) continue;
        top = std::min<int32_t>(top, e->top);
        left = std::min<int32_t>(left, e->left);
        bottom = std::max<int32_t>(bottom, e->bottom);
        right = std::max<int32_t>(right, e->right);
        // Overwritten at each hit, so it ends on the last selected entry. With a count of 1 that
        // is the selected entry itself, which DeselectOne relies on.
        g->selIndex = i;
        g->selCount++;
    }
    // Without setBounds the caller keeps the old selBounds, which may no longer match the new
    // count.
    if (!setBounds) return;
    // With no hit the seeds would form an inverted rectangle, so the bounds are zeroed, which
    // InvalBounds treats as empty.
    if (g->selCount > 0)
        g->selBounds = {float(left), float(top), float(right), float(bottom)};
    else
        g->selBounds = {0, 0, 0, 0};
}

// Leaves the outline in the shared point buffer for PolyBufHitRect. The rotation turns about the
// frame's origin corner, not its centre.
void RectOutline(const uint8_t* item, float rotation) {
    FloatRect r = ItemRect(item);
    PolyBufSetRect(r);
    if (rotation != 0) PolyBufRotate(r.x, r.y, rotation);
}

} // namespace

// ---- Selection state

int32_t GraphicSelectionCount(const GraphicRecord* g) {
    return g ? g->selCount : 0;
}

void GraphicUpdateSelection(GraphicRecord* g) {
    if (!g) return;
    // A count below 1 is believed without looking at the entries. Code that sets Selected bits
    // directly must therefore raise selCount before calling this, or its selection is left out of
    // the summary.
    if (g->selCount < 1) {
        g->selCount = 0;
        g->selBounds = {0, 0, 0, 0};
        return;
    }
    Recount(g, true);
}

// Unlike GraphicUpdateSelection this walks the entries whatever selCount says, and it leaves
// selBounds alone.
void GraphicRecountSelection(GraphicRecord* g) {
    if (g) Recount(g, false);
}

// Takes count and bounds from this one entry without a walk. The count is set to 1, not raised, so
// nothing else may be selected at this point.
void GraphicSelectFirst(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    entry->status |= kStatusSelected;
    g->selBounds = {float(entry->left), float(entry->top), float(entry->right), float(entry->bottom)};
    g->selCount = 1;
}

void GraphicInvalSelection(GraphicRecord* g) {
    if (g) InvalBounds(g, g->selBounds);
}

// Invalidates the old area before the bounds are rebuilt; the new area is not redrawn from here.
// GraphicRecalcSelection does the reverse.
void GraphicRefreshSelection(GraphicRecord* g) {
    GraphicInvalSelection(g);
    GraphicUpdateSelection(g);
}

void GraphicRecalcSelection(GraphicRecord* g) {
    GraphicUpdateSelection(g);
    GraphicInvalSelection(g);
}

void GraphicUpdateSelectionFrom(GraphicRecord* g, int32_t first) {
    if (!g) return;
    if (g->selCount < 1) {
        GraphicUpdateSelection(g);
        return;
    }
    // Counting starts from zero, so a selected entry before first would drop out of both the count
    // and the bounds.
    Recount(g, true, first);
}

void GraphicRecalcSelectionFrom(GraphicRecord* g, int32_t first) {
    GraphicUpdateSelectionFrom(g, first);
    GraphicInvalSelection(g);
}

// For changes where the old and the new area may differ: the first call erases what was shown, the
// last one draws what is selected now.
void GraphicRefreshSelectionBoth(GraphicRecord* g) {
    GraphicInvalSelection(g);
    GraphicUpdateSelection(g);
    GraphicInvalSelection(g);
}

void GraphicRefreshSelectionRect(GraphicRecord* g, bool update) {
    GraphicInvalSelection(g);
    if (!update) return;
    GraphicUpdateSelection(g);
    GraphicInvalSelection(g);
}

// Invalidates the upright box around the rotated selection without changing selBounds. A 20 by 10
// selection turned 90 degrees about its centre invalidates a 10 by 20 box.
void GraphicInvalSelectionRotated(GraphicRecord* g, float cx, float cy, float degrees) {
    if (!g) return;
    const FloatBounds& s = g->selBounds;
    FloatPoint corners[4] = {{s.left, s.top}, {s.right, s.top}, {s.right, s.bottom}, {s.left, s.bottom}};
    PointsRotate(corners, cx, cy, degrees, 4);
    FloatBounds b;
    BoundsOfPoints(b, corners, 4);
    InvalBounds(g, b);
}

// Shifts the bounds without a recount, for entries moved by the same amount, and invalidates the
// place left as well as the place reached.
void GraphicOffsetSelectionRect(GraphicRecord* g, float dx, float dy) {
    if (!g) return;
    GraphicInvalSelection(g);
    g->selBounds.left += dx;
    g->selBounds.right += dx;
    g->selBounds.top += dy;
    g->selBounds.bottom += dy;
    GraphicInvalSelection(g);
}

void ObjMarkDeleted(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    entry->status |= kStatusDeleted;
    // A deleted entry must not stay counted. The bounds still cover it until the next update.
    if (entry->status & kStatusSelected) {
        entry->status &= ~kStatusSelected;
        g->selCount--;
    }
}

// ---- Single entries

void ObjSelect(GraphicRecord* g, ObjectEntry* entry) {
    // The early return for an entry already selected keeps selCount exact when several paths
    // select the same entry. selIndex and selBounds wait for the caller's GraphicUpdateSelection.
    if (!g || !entry || (entry->status & kStatusSelected)) return;
    GraphicInvalEntry(g, entry);
    entry->status |= kStatusSelected;
    // The record remembers the kind of the entry selected last through this function.
    g->objKind = int16_t(ObjStatusKind(entry->status));
    g->selCount++;
}

void ObjDeselect(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || !(entry->status & kStatusSelected)) return;
    GraphicInvalEntry(g, entry);
    entry->status &= ~kStatusSelected;
    g->selCount--;
}

void ObjSelectOnly(GraphicRecord* g, int32_t n) {
    if (!g || ObjIndexCount(g) < 1) return;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (i == n)
            ObjSelect(g, e);
        else
            ObjDeselect(g, e);
    }
    // Set outright, because group members can carry the bit without being counted. With a head
    // counted as 1 and three selected members, selecting another entry would give 1 + 1 - 4 = -2.
    g->selCount = 1;
}

void GraphicSelectMarked(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && (e->status & TraceMark)) ObjSelect(g, e);
    }
    // Cleared only after the walk, which reads its marks from the same status words.
    GraphicClearStatusBits(g, 0xF000);
}

// Works on page records only: the trace from the line's main item marks the connected entries, and
// GraphicSelectMarked turns the marks into selection.
void ObjSelectWireNet(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || !(g->kind & kGraphicPage)) return;
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    if (item && WireTraceFrom(g, item)) GraphicSelectMarked(g);
}

void ObjSelectSlotCompanions(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || !(g->kind & kGraphicCanvas)) return;
    int32_t n = ObjIndexCount(g);
    // Companions follow their slot directly, so the run ends at the first entry of another kind.
    // The test i >= 2 stops the loop when the entry was not found and its index is 0.
    for (int32_t i = ObjIndexOfEntry(g, entry) + 1; i >= 2 && i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !SymFieldIsQueCompanion(ObjStatusKind(e->status))) break;
        ObjSelect(g, e);
    }
}

void ObjSelectExtras(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || !KeyIsCommandDown()) return;
    uint8_t kind = ObjStatusKind(entry->status);
    if (kind == 0xC6)
        ObjSelectSlotCompanions(g, entry);
    else if (kind == kKindLine)
        ObjSelectWireNet(g, entry);
}

int32_t GraphicClickSelect(GraphicRecord* g, int32_t n) {
    ObjectEntry* e = g ? ObjIndexEntry(g, n) : nullptr;
    if (!e || n < 1) return 0;
    if (KeyIsShiftDown()) {
        if (e->status & kStatusSelected)
            ObjDeselect(g, e);
        else
            ObjSelect(g, e);
    } else if (!(e->status & kStatusSelected)) {
        // Reached by a plain click on an unselected entry only. A click on one that is already
        // selected keeps the whole selection.
        ObjSelectOnly(g, n);
    }
    int32_t result = 0;
    e = ObjIndexEntry(g, n);
    // A Shift-click that has just deselected the entry brings in no extras and returns 0.
    if (e && (e->status & kStatusSelected)) {
        ObjSelectExtras(g, e);
        result = 1;
    }
    GraphicUpdateSelection(g);
    return result;
}

// ---- Whole selection

namespace {

// With one object selected, the one selected last: its bits, and those of its group's members, are all there is to
// clear (what a placement or a click on one object leaves), without a walk over the page.
bool DeselectOne(GraphicRecord* g) {
    // ObjSelect and GraphicSelectFirst do not set selIndex, so it may be stale. If it does not
    // lead to a selected, editable entry, the result is false and the caller walks all entries.
    ObjectEntry* e = g->selCount == 1 ? ObjIndexEntry(g, g->selIndex) : nullptr;
    if (!e || !(e->status & kStatusSelected) || !Editable(g, e)) return false;
    int32_t n = ObjIndexCount(g);
    int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
    e->status &= ~kStatusSelected;
    for (int32_t i = g->selIndex; depth > 0 && i < n;) {
        ObjectEntry* member = ObjIndexEntry(g, ++i);
        // Members that are not editable keep their bit, as they do in the full walk of
        // DeselectAll.
        if (Editable(g, member)) member->status &= ~kStatusSelected;
        depth = GroupNestingStep(ObjStatusKind(member->status), depth);
    }
    return true;
}

void DeselectAll(GraphicRecord* g, bool allLayers) {
    if (!g) return;
    // Has to come before selBounds is zeroed below, or the old highlight would stay on screen.
    GraphicInvalSelection(g);
    // Clearing all layers needs the walk even at a count of 0, since bits on entries that are not
    // editable are not counted. Otherwise the walk runs only when DeselectOne could not do the
    // job.
    if (allLayers || (g->selCount > 0 && !DeselectOne(g))) {
        int32_t n = ObjIndexCount(g);
        for (int32_t i = 1; i <= n; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && (allLayers || Editable(g, e))) e->status &= ~kStatusSelected;
        }
    }
    g->selCount = 0;
    g->selBounds = {0, 0, 0, 0};
    GraphicResetDuplicateOffset(g);
}

} // namespace

void GraphicDeselectAll(GraphicRecord* g) {
    DeselectAll(g, false);
}

void GraphicDeselectAllLayers(GraphicRecord* g) {
    DeselectAll(g, true);
}

void GraphicSelectAll(GraphicRecord* g) {
    if (!g) return;
    g->selCount = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !Editable(g, e) || !Shown(g, e)) continue;
        if (e->status & (kStatusLocked | kStatusDeleted)) {
            e->status &= ~kStatusSelected;
            continue;
        }
        e->status |= kStatusSelected;
        g->selCount++;
        // A group counts as one object: its head stays selected and the members lose the bit.
        // Moving i along keeps the outer loop from selecting them again.
        int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
        while (depth > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            member->status &= ~kStatusSelected;
            depth = GroupNestingStep(ObjStatusKind(member->status), depth);
        }
    }
    GraphicUpdateSelection(g);
    GraphicInvalSelection(g);
}

bool ObjHitRect(GraphicRecord* g, ObjectEntry* entry, const FloatBounds& marquee) {
    if (!g || !entry) return false;
    bool result = false;
    float rotation = 0;
    uint32_t block = entry->offset;
    // Each testable main item overwrites result, so the last one decides. A rotation item applies
    // to the items that come after it in the block.
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = ItemCode(item);
        if (!ItemIsMain(code)) {
            if (code == kItemRotate)
                rotation = ItemF32(item, offsetof(ValueItem, value));
            else if (code == kItemAnsPnt && ItemFits(item)) {
                PolyBufSetPoint(ItemPointAt(item, 0));
                result = PolyBufHitRect(marquee);
            }
            continue;
        }
        uint8_t kind = uint8_t(code);
        if (!ItemFits(item)) continue;
        // A symbol head is judged by the frame of its element in the next entry, using the
        // rotation found in that entry's block.
        if (kind == kKindBegSymbol) {
            // The symbol's own element, in the block of the entry that follows the head.
            ObjectEntry* member = ObjIndexEntry(g, ObjIndexOfEntry(g, entry) + 1);
            if (!member) continue;
            float r = 0;
            for (uint8_t* m = ObjItemFirst(g, member->offset); m; m = ObjItemNext(g, member->offset, m)) {
                uint16_t mc = ItemCode(m);
                if (!ItemIsMain(mc)) {
                    if (mc == kItemRotate) r = ItemF32(m, offsetof(ValueItem, value));
                    continue;
                }
                if (uint8_t(mc) >= 0xD0 || ItemSize(m) < sizeof(FrameItem)) continue;
                RectOutline(m, r);
                result = PolyBufHitRect(marquee);
            }
            continue;
        }
        if (kind == kKindPnt) {
            PolyBufSetPoint(ItemPointAt(item, 0));
        } else if (kind == kKindLine) {
            PolyBufSetLine(ItemPointAt(item, 0), ItemPointAt(item, 1));
        } else if (kind == kKindCrve) {
            PolyBufSetCurve(ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2));
        } else if (kind == kKindPoly || kind == kKindFree || kind == kKindPath) {
            std::vector<FloatPoint> pts = ItemPoints(item);
            if (kind == kKindPath)
                PolyBufSetPath(pts.data(), int32_t(pts.size()), code & kPathCubic);
            else
                PolyBufSetPolygon(pts.data(), int32_t(pts.size()), 0);
        } else {
            FloatRect r;
            if (!ItemGetRect(item, r)) continue;
            // The corners of a rotated frame stick out past a round rectangle or an oval, so under
            // rotation the real outline is tested.
            if (kind == kKindRRct && rotation != 0) {
                PolyBufSetRoundRect(r, ItemF32(item, offsetof(RRectItem, radius)));
                PolyBufRotate(r.x, r.y, rotation);
            } else if (kind == kKindOval && rotation != 0) {
                PolyBufSetOval(r);
                PolyBufRotate(r.x, r.y, rotation);
            } else if (kind == kKindArc) {
                PolyBufSetArc(r, ItemF32(item, offsetof(ArcItem, start)), ItemF32(item, offsetof(ArcItem, sweep)),
                              (Pen.fillKind & 0xFF) != 0);
                if (rotation != 0) PolyBufRotate(r.x, r.y, rotation);
            } else if (kind == kKindMemo) {
                // Memos cannot be hit while the draw mode hides them, even if an earlier item of
                // the block was hit.
                if (!(DrawMode & kModeMemos)) {
                    result = false;
                    continue;
                }
                PolyBufSetRect(r);
            } else if (kind >= 0xD0 && kind <= 0xDF) {
                // These kinds can be hit on canvas records only.
                if (!(g->kind & kGraphicCanvas)) {
                    result = false;
                    continue;
                }
                RectOutline(item, rotation);
            } else if (kind >= 0x80 && kind <= 0xCF) {
                RectOutline(item, rotation);
            } else {
                continue;
            }
        }
        result = PolyBufHitRect(marquee);
    }
    return result;
}

void GraphicMarqueeToggle(GraphicRecord* g, const FloatBounds& view) {
    if (!g || g->matrix.a == 0 || g->matrix.d == 0) return;
    const AffineMatrix& m = g->matrix;
    // Inverts view = document * scale + offset. With a = 2 and tx = 10, a view left of 50 becomes
    // (50 - 10) / 2 = 20. The zero test above guards the divisions.
    FloatBounds marquee{(view.left - m.tx) / m.a, (view.top - m.ty) / m.d, (view.right - m.tx) / m.a,
                        (view.bottom - m.ty) / m.d};
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !Editable(g, e) || !Shown(g, e) || (e->status & kStatusDeleted)) continue;
        // Taken before the hit test, because the members are passed over below whether or not the
        // head was hit.
        int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
        if (ObjHitRect(g, e, marquee)) {
            e = ObjIndexEntry(g, i);
            e->status ^= kStatusSelected;
            if (e->status & kStatusSelected) {
                // The head already has its bit, so ObjSelect skips it if the extras include it,
                // and it is counted once, below.
                ObjSelectExtras(g, e);
                g->selIndex = i;
                g->selCount++;
            } else {
                g->selCount--;
            }
        }
        while (depth > 0 && i < n)
            depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, ++i)->status), depth);
    }
    // The old bounds go first, since entries toggled off may lie outside the new ones.
    GraphicInvalSelection(g);
    GraphicUpdateSelection(g);
    GraphicInvalSelection(g);
}

void GraphicSelectGroups(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    if (g->kind & kGraphicCanvas) {
        // On a canvas nothing is expanded; label fields are only taken out of the selection.
        for (int32_t i = 1; i <= n; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && KindIsLabelField(ObjStatusKind(e->status)) && (e->status & kStatusSelected)) {
                e->status &= ~kStatusSelected;
                g->selCount--;
            }
        }
        return;
    }
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* head = ObjIndexEntry(g, i);
        if (!head || !Editable(g, head)) continue;
        int32_t depth = GroupNestingStep(ObjStatusKind(head->status), 0);
        if (depth <= 0) continue;
        bool selected = head->status & kStatusSelected;
        // A separate index leaves i in place, so nested heads get their own turn later. By then
        // they carry the outer head's state, and the second pass changes nothing.
        for (int32_t j = i + 1; j <= n && depth > 0; ++j) {
            ObjectEntry* member = ObjIndexEntry(g, j);
            depth = GroupNestingStep(ObjStatusKind(member->status), depth);
            if (selected) {
                member->status |= kStatusSelected;
            } else if (member->status & kStatusSelected) {
                member->status &= ~kStatusSelected;
                g->selCount--;
            }
        }
    }
}

void GraphicUnselectMembers(GraphicRecord* g) {
    if (!g || !(g->kind & kGraphicPage)) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusSelected) || !Editable(g, e)) continue;
        // Ends on the last selected head. selCount is left alone because GraphicSelectGroups did
        // not raise it for the members it selected.
        g->selIndex = i;
        int32_t depth = GroupNestingStep(ObjStatusKind(e->status), 0);
        while (depth > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            member->status &= ~kStatusSelected;
            depth = GroupNestingStep(ObjStatusKind(member->status), depth);
        }
    }
}
