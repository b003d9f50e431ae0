/*
 * Hit-tests, selects, moves and edits the entries mounted on the rails of a rail object, and drags
 * the rails themselves. WorkHitTest leaves its findings in the graphic record (part, sub-item
 * number, entry index, insertion index, hit point), and WorkMouseDown acts on them, so a hit test
 * has to come before it. The drags run the same test again for the points they follow. Mouse and
 * keys share one selection, editRangeLoc with editRangeLen: a 1-based insertion index and a length
 * that may be negative while it is being extended leftwards.
 */
#include "render/rail_editing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/list_window_hooks.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/table_hooks.h"
#include "platform/win.h"
#include "render/cabinet_lists.h"
#include "render/line_styles.h"
#include "render/list_table.h"
#include "render/rail_articles.h"
#include "render/rail_object.h"
#include "render/text_drawing.h"

namespace {

// The rect given by its corner and size holds the point (its left and top edges included).
bool PointInRect(float x, float y, float rx, float ry, float rw, float rh) {
    return RectContainsPoint(x, y, FloatRect{rx, ry, rw, rh});
}

// The first of the points whose open square of +- tolerance contains the point (1-based), stored as the drawing
// record's hit point; 0 when none does.
int32_t HandleHitTest(GraphicRecord* g, FloatPoint point, const FloatPoint* points, int32_t count, float tolerance) {
    // Where the squares overlap, as on a very short rail, the earlier point wins; WorkHitTest
    // passes the start first.
    for (int32_t i = 0; i < count; ++i) {
        if (std::fabs(point.x - points[i].x) < tolerance && std::fabs(point.y - points[i].y) < tolerance) {
            g->hitPoint = points[i];
            return i + 1;
        }
    }
    return 0;
}

// The result points into the object's own block, so what WorkSetBoxList and WorkSetLabelMode write
// through it changes the object itself.
uint8_t* WorkItemOf(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return nullptr;
    for (uint8_t* p = ObjItemFirst(g, entry->offset); p; p = ObjItemNext(g, entry->offset, p))
        if (uint8_t(ItemCode(p)) == kKindWork && ItemSize(p) >= sizeof(WorkItem)) return p;
    return nullptr;
}

// The whole word with its flag bits, which the callers test for marks, row breaks and accessories.
// The index is checked while still signed, before it is passed on; 0 stands for no entry.
uint32_t RawEntry(uint32_t offset, int32_t j) {
    uint32_t* p = j >= 1 ? CabGetEntryPtr(offset, j) : nullptr;
    return p ? *p : 0;
}

// The rail's row as drawn: entries, left edges and widths along the rail.
bool RailHitEntries(GraphicRecord* g, const RailItem& rail, const WorkItem& work, FloatPoint point, int32_t& part) {
    // Works in two axes, along the rail and across it, so that one walk serves horizontal and
    // vertical rails. On success the insertion index and its point are in the record and part is
    // kWorkPartEntry.
    uint32_t offset = CabGetListOffset(SymRefGetLink(work.sym));
    if (!offset) return false;
    RailLayoutState s{};
    s.scale = work.scale;
    s.module = rail.module * work.scale;
    float halfBand = 50 * work.scale, railHeight = rail.height * work.scale;
    bool horizontal = RectIsHorizontal(rail.rect);
    float start, line, along, across, length;
    if (horizontal) {
        start = work.frame.x + rail.rect.x;
        line = work.frame.y + rail.rect.y + railHeight / 2;
        along = point.x;
        across = point.y;
        length = rail.rect.w;
    } else {
        start = work.frame.y + rail.rect.y;
        line = work.frame.x + rail.rect.x + rail.rect.w / 2;
        along = point.y;
        across = point.x;
        length = rail.rect.h;
    }
    // The point may lie up to 50 scaled units to either side of the centre line (25 at scale 0.5)
    // and up to one module before the rail's start, but not beyond its end.
    if (std::fabs(across - line) > halfBand || along < start - s.module || along > start + length) return false;
    // The insertion index changes at the middle of an entry, not at its edge. With start 0 and
    // widths 20 and 30 the middles are 10 and 35: a point at 8 gives index 1 at 0, one at 15 gives
    // index 2 at 20, one at 40 gives index 3 at 50. Starting previousMid a module early lets a
    // point just before the rail count for the first entry.
    float left = start, previousMid = start - s.module;
    int32_t shown = 0, j = rail.first;
    int32_t n = int32_t(CabGetWord(offset));
    auto mark = [&](float at, int32_t index) {
        part = kWorkPartEntry;
        g->editCaret = index;
        g->hitPoint = horizontal ? FloatPoint{at, line} : FloatPoint{line, at};
    };
    // Marked entries are passed over without using up the rail's count; entries of width 0 use it
    // up but take no room.
    for (; j >= 1 && j <= n && shown < rail.count; ++j) {
        uint32_t entry = RawEntry(offset, j);
        if (entry & kCabMarked) continue;
        ++shown;
        float w = RailEntryWidth(entry, s);
        if (w > 0) {
            // The entry under the point is noted apart from the insertion index: in the right half
            // of entry 1 editIndex is 1 while editCaret is already 2. WorkMouseDown needs it to
            // tell whether a selected entry was pressed.
            if (left <= along && along < left + w) g->editIndex = j;
            float mid = left + w / 2;
            if (previousMid <= along && along < mid) {
                mark(left, j);
                return true;
            }
            previousMid = mid;
            left += w;
        }
        // Leaving here skips the increment, so j still names the row break and a point behind the
        // row inserts before the break, on this rail.
        if (entry & kCabRowBreak) break;
    }
    // Behind the last middle the insertion point goes to the row's end. A row without entries also
    // ends here, with index rail.first at the rail's start.
    if (along >= previousMid) {
        mark(left, j);
        return true;
    }
    return false;
}

// Tells the arrow keys where to halt. An index outside the list is a stop, which ends the walk at
// either end; so is an entry without a reference. Accessories and articles of width 0 are not.
bool IsStop(uint32_t offset, int32_t index) {
    int32_t n = int32_t(CabGetWord(offset));
    if (index < 1 || index > n) return true;
    uint32_t entry = RawEntry(offset, index);
    uint32_t ref = entry & kCabRefMask;
    if (!ref) return true;
    return !(entry & kCabAccessory) && SymRefGetArticleWidth(ref) != 0;
}

// The rail object is redrawn and an open cabinet window follows its list.
void Redraw(GraphicRecord* g, ObjectEntry* entry) {
    if (entry) GraphicInvalEntry(g, entry);
    CabinetListsChanged();
}

void DeleteSpacesOfSelection(GraphicRecord* g, uint32_t offset, int32_t& removed) {
    CabRange range{g->editRangeLoc, g->editRangeLen};
    removed = CabDeleteSpaces(offset, range);
    g->editRangeLoc = range.start;
    g->editRangeLen = range.count;
}

} // namespace

// Returns 0 for a point outside the object and at least kWorkPartInside for one within it. fldKind
// is written only when an end or an entry is hit and otherwise keeps its earlier value.
int32_t WorkHitTest(GraphicRecord* g, uint32_t blockOffset, const uint8_t* workItem, FloatPoint point,
                    float tolerance) {
    WorkItem w{};
    if (!g || !ItemLoad(workItem, w)) return 0;
    g->objPart = 0;
    // The frame is widened by the tolerance so that the end of a rail touching the frame's edge
    // can also be caught from just outside.
    if (!PointInRect(point.x, point.y, w.frame.x - tolerance, w.frame.y - tolerance, w.frame.w + 2 * tolerance,
                     w.frame.h + 2 * tolerance))
        return 0;
    // The work item itself is number 1, so the first rail or kKindCond item is 2. WorkTrackSubItem
    // finds the item again by this number and has to count the same way.
    int32_t sub = 1, part = 0;
    g->editIndex = 0;
    g->editCaret = 0;
    for (uint8_t* p = ObjItemNext(g, blockOffset, const_cast<uint8_t*>(workItem)); p && !part;
         p = ObjItemNext(g, blockOffset, p)) {
        uint16_t code = ItemCode(p);
        RailItem r{};
        if ((code != kKindRail && code != kKindCond) || !ItemLoad(p, r)) continue;
        ++sub;
        float x = w.frame.x + r.rect.x, y = w.frame.y + r.rect.y;
        FloatPoint a, b;
        if (RectIsHorizontal(r.rect)) {
            a = {x, y + r.rect.h / 2};
            b = {x + r.rect.w, y + r.rect.h / 2};
        } else {
            a = {x + r.rect.w / 2, y};
            b = {x + r.rect.w / 2, y + r.rect.h};
        }
        const FloatPoint ends[2] = {a, b};
        // The ends are tested before the entries, so a handle wins over an article lying beneath
        // it.
        int32_t end = HandleHitTest(g, point, ends, 2, tolerance);
        if (end == 1) {
            part = kWorkPartStart;
        } else if (end == 2) {
            part = kWorkPartEnd;
        } else if (code == kKindRail && EditionCurrent() == Edition::Zarvo) {
            // Only the fullest edition mounts articles on rails; elsewhere they are never hit.
            RailHitEntries(g, r, w, point, part);
        }
        if (part) g->fldKind = int16_t(sub);
    }
    if (!part) part = kWorkPartInside;
    g->objPart = part;
    return part;
}

int32_t WorkGetBoxList(GraphicRecord* g, ObjectEntry* entry) {
    uint8_t* item = WorkItemOf(g, entry);
    return item ? int32_t(SymRefGetLink(ItemU32(item, offsetof(WorkItem, sym)))) : 0;
}

// From index 5, with accessories at 3 and 4 and their article at 2, the result is 3, which puts
// the insertion point before the article. It never leads below index 1.
int32_t RailStepsBack(int32_t list, int32_t index) {
    uint32_t offset = CabGetListOffset(uint32_t(std::max(list, 0)));
    int32_t k = 0;
    while (index - k > 1) {
        ++k;
        if (!offset || IsStop(offset, index - k)) break;
    }
    return k;
}

// The walk may reach n + 1, the insertion point behind the last entry. From index 2, with
// accessories at 3 and 4 and an article at 5, the result is 3.
int32_t RailStepsForward(int32_t list, int32_t index) {
    uint32_t offset = CabGetListOffset(uint32_t(std::max(list, 0)));
    int32_t n = offset ? int32_t(CabGetWord(offset)) : 0;
    int32_t k = 0;
    while (index + k < n + 1) {
        ++k;
        if (!offset || IsStop(offset, index + k)) break;
    }
    return k;
}

// Called in WorkKeyDown before the key is acted on, so that it meets the list and the selection
// still unchanged.
WorkUndoRecorder WorkUndoHook = nullptr;
// Given the dragged item's rect in document units at each step of WorkTrackSubItem.
WorkInfoShower WorkInfoHook = nullptr;

namespace {

// Home, End and the arrow keys move the insertion point, with Shift the selection's far end; articles with a
// width are stops, the spaces and accessories between them are passed over.
void WorkMoveCursor(GraphicRecord* g, ObjectEntry* entry, int32_t list, int32_t n, bool shift, int32_t character) {
    int32_t& start = g->editRangeLoc;
    int32_t& count = g->editRangeLen;
    // The move is worked out on copies, so the comparison at the end can tell whether anything
    // changed; Left at index 1 changes nothing and causes no redraw.
    int32_t s = start, c = count;
    // The up and down arrows (30 and 31) act as Home (1) and End (4).
    switch (character) {
    case 1:
    case 30:
        if (shift) {
            // The far end stays where it was: start 4 with length 2 becomes start 1 with length 5,
            // which still ends before entry 6.
            c = s + c - 1;
            s = 1;
        } else {
            s = 1;
            c = 0;
        }
        break;
    case 4:
    case 31:
        if (shift) {
            s = 1;
            c = n;
        } else {
            s = n;
            c = 0;
        }
        break;
    case 28:
        // Shift moves the far end s + c, and the length turns negative once that end passes the
        // start. Without Shift a selection collapses to its left end: start 5 with length -2 gives
        // 3. Right collapses to the right end in the same manner.
        if (shift)
            c -= RailStepsBack(list, s + c);
        else if (c == 0)
            s -= RailStepsBack(list, s);
        else if (c < 0) {
            s += c;
            c = 0;
        } else
            c = 0;
        break;
    default: // 29
        if (shift)
            c += RailStepsForward(list, s + c);
        else if (c == 0)
            s += RailStepsForward(list, s);
        else if (c < 0)
            c = 0;
        else {
            s += c;
            c = 0;
        }
        break;
    }
    if (s == start && c == count) return;
    start = s;
    count = c;
    // The stored point belongs to the last mouse hit and no longer matches the moved insertion
    // point.
    if (count == 0) g->hitPoint = {0, 0};
    Redraw(g, entry);
}

// Backspace: with only an insertion point the entry before it is selected first; then the spaces and row breaks of
// the selection are removed.
void WorkDeleteBackward(GraphicRecord* g, ObjectEntry* entry, uint32_t offset) {
    // Index 4 becomes the range of entry 3 alone. At index 1 there is no entry before the
    // insertion point, so the range stays empty.
    if (g->editRangeLen == 0 && g->editRangeLoc >= 2) {
        g->editRangeLoc -= 1;
        g->editRangeLen = 1;
        g->hitPoint = {0, 0};
    }
    int32_t removed = 0;
    DeleteSpacesOfSelection(g, offset, removed);
    if (removed) Redraw(g, entry);
}

// Inserts a space (0) or a row break at the selection, in place of the spaces and row breaks selected.
void WorkInsertEntry(GraphicRecord* g, ObjectEntry* entry, int32_t list, uint32_t offset, uint32_t value) {
    int32_t removed = 0;
    DeleteSpacesOfSelection(g, offset, removed);
    // The offset is looked up again because the deletion has just changed the list it was taken
    // from.
    offset = CabGetListOffset(uint32_t(list));
    if (CabInsertEntry(offset, uint32_t(std::max(g->editRangeLoc, 0)), value)) {
        g->hitPoint = {0, 0};
        // The insertion point steps behind the new entry, so that typing goes on in order: after a
        // space at index 3 it stands at 4.
        g->editRangeLoc += 1;
        g->editRangeLen = 0;
        Redraw(g, entry);
    } else if (removed) {
        // Even when nothing could be inserted, the deletion before it has changed the list and has
        // to be shown.
        Redraw(g, entry);
    }
}

} // namespace

int32_t WorkKeyDown(GraphicRecord* g, ObjectEntry* entry, uint32_t modifiers, int32_t character) {
    // The keys act on the rail's articles, which only the fullest edition has: elsewhere they go on.
    if (EditionCurrent() != Edition::Zarvo) return kKeyNotHandled;
    if (WorkUndoHook) WorkUndoHook(g);
    int32_t list = WorkGetBoxList(g, entry);
    uint32_t offset = list > 0 ? CabGetListOffset(uint32_t(list)) : 0;
    int32_t n = offset ? int32_t(CabGetWord(offset)) : 0;
    bool shift = modifiers & 0x200;
    // Known keys count as handled even when the object has no list, so they do not go on to
    // another handler.
    switch (character) {
    case 1:
    case 4:
    case 28:
    case 29:
    case 30:
    case 31:
        if (offset) WorkMoveCursor(g, entry, list, n, shift, character);
        return 0;
    case 8:
        if (offset) WorkDeleteBackward(g, entry, offset);
        return 0;
    case 13:
    case 32:
        if (offset) WorkInsertEntry(g, entry, list, offset, character == 13 ? kCabRowBreak : 0);
        return 0;
    default:
        return kKeyNotHandled;
    }
}

void WorkSetBoxList(GraphicRecord* g, int32_t list) {
    if (!g) return;
    ObjectEntry* entry = ObjIndexEntry(g, g->objIndex);
    uint8_t* item = WorkItemOf(g, entry);
    if (!item) return;
    // The list number is kept in the work item, in its rails and as the link of the work item's
    // reference, and the three have to agree. Hit testing and the keys go by the link, so changing
    // the items alone would leave them editing the former list.
    ItemSetU32(item, offsetof(WorkItem, ort), uint32_t(list));
    for (uint8_t* p = ObjItemNext(g, entry->offset, item); p; p = ObjItemNext(g, entry->offset, p))
        if (ItemCode(p) == kKindRail && ItemSize(p) >= sizeof(RailItem))
            ItemSetU32(p, offsetof(RailItem, ort), uint32_t(list));
    SymRefSetLink(ItemU32(item, offsetof(WorkItem, sym)), uint32_t(list));
    Redraw(g, entry);
}

void WorkSetLabelMode(GraphicRecord* g, int32_t mode) {
    if (!g) return;
    ObjectEntry* entry = ObjIndexEntry(g, g->selIndex);
    uint8_t* item = WorkItemOf(g, entry);
    if (!item) return;
    ItemSetU32(item, offsetof(WorkItem, label), uint32_t(mode));
    Redraw(g, entry);
}

void GraphicRefreshCabinetElements(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        uint8_t kind = ObjStatusKind(e->status);
        // A list is refreshed before it is invalidated, so the redraw shows its new content; rail
        // objects are only redrawn.
        if (kind == kKindList) ObjListRefresh(g, e, false);
        if (kind == kKindList || kind == kKindWork) GraphicInvalEntry(g, e);
    }
}

// Writes the index of the rail's first list entry on its middle. The rect is relative to the work
// item's frame and used as it is, so the context's origin has to be at the frame's corner already.
void RailDrawNumber(GfxContext* ctx, const uint8_t* railItem) {
    RailItem r{};
    if (!ctx || !ItemLoad(railItem, r)) return;
    FloatRect f{std::rint(r.rect.x), std::rint(r.rect.y), std::rint(r.rect.w), std::rint(r.rect.h)};
    // Half a unit of the scaled output: at a scale of 4 the shift is 0.125.
    if (Pen.drawingScale > 1) {
        f.x += 0.5f / Pen.drawingScale;
        f.y += 0.5f / Pen.drawingScale;
    }
    ShortString text;
    FillNumberTemplateText(text, "###", r.first);
    // The pen is shared by all drawing, so its text style is put back at the end.
    TextAttributes saved;
    PenGetTextStyle(saved);
    Pen.font = 21;
    Pen.face = 0;
    Pen.textSize = 12;
    Pen.justification = 1;
    Pen.textColor = 0x007FFF;
    GfxSaveGState(ctx);
    // Half the text box's width of 24 is taken off the middle: on a rail from 0 to 100 the box
    // runs from 38 to 62.
    DrawConcatTextFlip(ctx, f.x + f.w / 2 - 12, f.y + f.h / 2 - 4.2f, 1, 1);
    TextDrawSingle(ctx, 0, 0, 24, 12, ShortStringView(text));
    GfxRestoreGState(ctx);
    PenSetTextStyle(saved);
}

namespace {

View* WorkTrackView(GraphicRecord* g) {
    GraphicWindowRecord* w = g->window ? GraphicWindowRecordOf(g->window) : nullptr;
    return w ? w->pageView : nullptr;
}

// A page-view point in document units (the view rect mapped onto the page rect).
FloatPoint WorkViewToDocument(GraphicRecord* g, GfxPoint p) {
    // With a page 1000 wide in a view 500 wide, a point 100 from the view's left edge lies 200
    // from the page's. Without usable sizes the point is passed through, which avoids dividing by
    // zero.
    if (g->view.w > 0 && g->view.h > 0 && g->page.w > 0 && g->page.h > 0)
        return {float(g->page.x + (p.x - g->view.x) * g->page.w / g->view.w),
                float(g->page.y + (p.y - g->view.y) * g->page.h / g->view.h)};
    return {float(p.x), float(p.y)};
}

float WorkTolerance(GraphicRecord* g) {
    return (g->view.w > 0 && g->page.w > 0) ? 4 * g->page.w / g->view.w : 4;
}

// The part of the rail object's entry under a point of the page view: the point taken into document units and
// hit-tested with a tolerance of 4 view points.
int32_t GraphicHitAtViewPoint(GraphicRecord* g, ObjectEntry* entry, uint8_t* item, GfxPoint at) {
    // The test overwrites objPart, editIndex and editCaret in the record, so the drags read the
    // insertion index from there and set objPart again when they end.
    return WorkHitTest(g, entry->offset, item, WorkViewToDocument(g, at), WorkTolerance(g));
}

// Follows the mouse until it is released, calling step with each point of the page view and whether Shift is held
// with it.
template <class Step> void WorkTrack(GraphicRecord* g, Step step) {
    View* view = WorkTrackView(g);
    // The bound on the rounds ends the tracking even if no release is ever reported.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        GfxPoint where;
        uint32_t modifiers = 0;
        WinTrackResult r = WinTrackMouse(view, &where, 0.05, &modifiers);
        // A timeout brings no new point and is passed over. The release does run the step, so the
        // final position counts.
        if (r != WinTrackTimedOut) step(where, (modifiers & WinModShift) != 0);
        if (r == WinTrackMouseUp) break;
    }
}

void WorkDragSelect(GraphicRecord* g, ObjectEntry* entry, uint8_t* item) {
    // The start is the fixed end of the selection. Dragging from 5 back to 3 gives length -2 on
    // the way, and the lines after the tracking turn that into start 3 with length 2. Points off
    // the entries leave the selection as it was.
    int32_t start = g->editRangeLoc;
    WorkTrack(g, [&](GfxPoint at, bool shift) {
        int32_t count = g->editRangeLen;
        if (GraphicHitAtViewPoint(g, entry, item, at) == kWorkPartEntry && g->editCaret - start != count) {
            g->editRangeLen = g->editCaret - start;
            Redraw(g, entry);
        }
    });
    g->objPart = kWorkPartEntry;
    if (g->editRangeLen < 0) {
        g->editRangeLoc += g->editRangeLen;
        g->editRangeLen = -g->editRangeLen;
    }
}

// Moves the selected entries before the insertion index; the selection follows them.
void WorkMoveSelection(GraphicRecord* g, ObjectEntry* entry, int32_t caret) {
    uint32_t offset = CabGetListOffset(uint32_t(std::max(WorkGetBoxList(g, entry), 0)));
    if (!offset) return;
    // CabMoveEntries returns the start of the moved block; its length stays the same.
    g->editRangeLoc = CabMoveEntries(offset, g->editRangeLoc, g->editRangeLen, caret);
    Redraw(g, entry);
}

void WorkDragSelection(GraphicRecord* g, ObjectEntry* entry, uint8_t* item) {
    int32_t start = g->editRangeLoc, count = g->editRangeLen;
    int32_t caretAtStart = g->editCaret, caret = caretAtStart;
    bool valid = false;
    WorkTrack(g, [&](GfxPoint at, bool shift) {
        if (GraphicHitAtViewPoint(g, entry, item, at) == kWorkPartEntry) {
            caret = g->editCaret;
            // Entries cannot be moved into their own range. The last entry position hit decides,
            // so letting go off the rail still uses it.
            valid = CabIndexOutsideRange(caret, start, count) != 0;
        }
    });
    g->editRangeLoc = start;
    g->editRangeLen = count;
    g->objPart = kWorkPartEntry;
    // A press released at the same insertion index leaves the order and the selection untouched.
    if (caret == caretAtStart || !valid) return;
    WorkMoveSelection(g, entry, caret);
}

void WorkTrackSubItem(GraphicRecord* g, ObjectEntry* entry, uint8_t* item, int32_t part, FloatPoint grab) {
    int32_t number = 1;
    uint8_t* sub = nullptr;
    for (uint8_t* p = ObjItemNext(g, entry->offset, item); p; p = ObjItemNext(g, entry->offset, p)) {
        uint16_t code = ItemCode(p);
        if ((code != kKindRail && code != kKindCond) || ItemSize(p) < sizeof(RailItem)) continue;
        if (++number == g->fldKind) {
            sub = p;
            break;
        }
    }
    if (!sub) return;
    WorkItem w{};
    ItemLoad(item, w);
    // Each step starts from this rect and the point of the press, not from the previous step, so
    // pulling past a limit and back adds up no error.
    FloatRect start = ItemRect(sub);
    bool horizontal = RectIsHorizontal(start);
    WorkTrack(g, [&](GfxPoint at, bool shift) {
        FloatPoint p = WorkViewToDocument(g, at);
        FloatRect r = start;
        float dx = p.x - grab.x, dy = p.y - grab.y;
        if (part == kWorkPartStart) {
            // With Shift the item slides only along its own direction.
            if (shift) (horizontal ? dy : dx) = 0;
            // The start handle moves the whole item within the frame: 150 wide in a frame of 200,
            // x stays between 0 and 50. The inner max keeps the upper limit from falling below the
            // lower one, which std::clamp does not allow.
            r.x = std::clamp(start.x + dx, 0.0f, std::max(0.0f, w.frame.w - start.w));
            r.y = std::clamp(start.y + dy, 0.0f, std::max(0.0f, w.frame.h - start.h));
        } else if (horizontal) {
            // The end handle changes the length alone. Twice the thickness is the least, since the
            // direction is read from the longer side and a shorter rail could turn from horizontal
            // to vertical.
            r.w = std::clamp(start.w + dx, 2 * start.h, std::max(2 * start.h, w.frame.w - start.x));
        } else {
            r.h = std::clamp(start.h + dy, 2 * start.w, std::max(2 * start.w, w.frame.h - start.y));
        }
        ItemSetRect(sub, r);
        Redraw(g, entry);
        if (WorkInfoHook) WorkInfoHook(g, FloatRect{w.frame.x + r.x, w.frame.y + r.y, r.w, r.h});
    });
}

// A click on an entry: with Shift the selection reaches to the insertion index, else the insertion point moves
// there; then the selection follows the mouse.
void WorkClickEntry(GraphicRecord* g, ObjectEntry* entry, uint8_t* item) {
    if (KeyGetModifiers() & 0x200) {
        // A click inside the object sets the start to 0, meaning no insertion point; extending
        // then begins at the first entry.
        g->editRangeLoc = std::max(g->editRangeLoc, 1);
        g->editRangeLen = g->editCaret - g->editRangeLoc;
    } else {
        g->editRangeLoc = g->editCaret;
        g->editRangeLen = 0;
    }
    Redraw(g, entry);
    WorkDragSelect(g, entry, item);
}

} // namespace

// Expects the part, entry and insertion index of this press in the record, and the point in
// document units.
void WorkMouseDown(GraphicRecord* g, FloatPoint point) {
    if (!g) return;
    ObjectEntry* entry = ObjIndexEntry(g, g->selIndex);
    uint8_t* item = WorkItemOf(g, entry);
    if (!item) return;
    int32_t& start = g->editRangeLoc;
    int32_t& count = g->editRangeLen;
    switch (g->objPart) {
    case kWorkPartEntry: {
        // The length may still be negative after Shift with an arrow key: start 5 with length -2
        // covers entries 3 and 4. A press on one of them drags the selection, while a press
        // elsewhere begins a new one.
        int32_t a = std::min(start, start + count), b = std::max(start, start + count);
        if (count != 0 && g->editIndex >= a && g->editIndex < b) {
            WorkDragSelection(g, entry, item);
            return;
        }
        WorkClickEntry(g, entry, item);
        return;
    }
    case kWorkPartInside:
        start = 0;
        count = 0;
        g->hitPoint = {0, 0};
        Redraw(g, entry);
        return;
    case kWorkPartStart:
    case kWorkPartEnd:
        WorkTrackSubItem(g, entry, item, g->objPart, point);
        return;
    default:
        return;
    }
}
