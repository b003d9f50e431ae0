// Mouse tracking of the page view's tools.
#include "shell/tool_tracking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data_buffer.h"
#include "core/draw_feedback.h"
#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "core/refresh_flags.h"
#include "core/shape_geometry.h"
#include "core/status.h"
#include "core/system_helpers.h"
#include "editing/constraints.h"
#include "editing/handle_drag.h"
#include "editing/hit_test.h"
#include "editing/info_bar_hooks.h"
#include "editing/info_drag.h"
#include "editing/symbol_place.h"
#include "editing/text_edit_hooks.h"
#include "editing/tool_shaping.h"
#include "editing/tool_snap.h"
#include "editing/tools.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "editing/wires.h"
#include "lists/reference_sync.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/line_styles.h"
#include "render/rail_editing.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/rulers.h"
#include "render/selection.h"
#include "shell/menu_state_hooks.h"
#include "shell/page_view.h"
#include "shell/schematic_window.h"
#include "ui/item_bar.h"

namespace {

// Runs the mouse gestures of the page view's tools as polling loops that return when the gesture
// is over. A press enters through one of the slots near the end, which starts a tool's click
// function or, while a loop runs, leaves the press to that loop. The loops read the pointer
// through GraphicTrackMouse, snap it, change the selected objects, and afterwards record undo and
// refresh the window. They share the tracked window, the last scroll step, the modifier keys and a
// press or release waiting to be read. A poll can run events that close the window, so Alive must
// be tested after it.
constexpr double kPollSeconds = 0.01;
// In view pixels. ViewWaitDrag wants a distance greater than the threshold, so a pointer exactly 2
// away is still a click.
constexpr float kSelectionDragThreshold = 2.0f;
constexpr float kLineDragThreshold = 3.0f;
constexpr float kZoomDragThreshold = 1.0f;
constexpr float kZoomRectMinimum = 8.0f;
constexpr int kLargestZoomStep = 11;
constexpr uint32_t kRotationMarkTag = FourCC('R', 'o', 't', 'a');
constexpr int32_t kRotationMarkSize = 24;

// The scroll step of the latest poll, in view pixels. FollowPointer counts a non-zero step as
// movement even under a still pointer, because the document has slid beneath it, and the marquee
// adds it to its fixed corner.
FloatPoint gLastAutoScroll{0, 0};
// The window whose page view a loop is tracking; cleared when that window goes away, which ends the loop.
GraphicWindowRecord* gTracking = nullptr;
// Stays set when an inner scope ends, so the outer loops of the same gesture learn of the loss
// too.
bool gTrackingLost = false;
// A press that reached the page view while a loop waited with the button up (the loops of paths, polygons and the
// arc's sweep): the loop takes it as its next click.
bool gPendingPress = false;
// Page-view pixels, with a meaning only while gPendingPress is true.
FloatPoint gPendingWhere{};
// The modifier keys as of the gesture's last event (the press, then each poll).
uint32_t gPollModifiers = 0;
// A release that the wait for a drag read: the gesture ended there, so the loop that follows ends at it, not at
// wherever the pointer has gone since.
bool gReleaseTaken = false;
// Valid only while gReleaseTaken is true; page-view pixels, with the platform's modifier bits
// beside it, not yet converted.
GfxPoint gReleaseWhere{};
uint32_t gReleaseModifiers = 0;

// Makes w the tracked window for the life of the scope, then puts the previous one back. Scopes
// nest: SelectToolClick holds one while SelectionDragLive opens another. Only the outermost reads
// the keyboard and drops a stored release. An inner scope has to leave that release alone, because
// ViewWaitDrag may just have stored the one that ends the drag about to start.
struct TrackingScope {
    GraphicWindowRecord* previous;
    explicit TrackingScope(GraphicWindowRecord* w) : previous(gTracking) {
        gTracking = w;
        gTrackingLost = false;
        gPendingPress = false;
        if (!previous) {
            gPollModifiers = KeyGetModifiers();
            gReleaseTaken = false;
        }
    }
    ~TrackingScope() { gTracking = previous; }
};

// The lost flag is tested before the record's fields, so a window record that has gone away is not
// read. Test this after each call that can run events.
bool Alive(GraphicWindowRecord* w) {
    return !gTrackingLost && w && w->pageView && w->graphic;
}

bool Same(FloatPoint a, FloatPoint b) {
    return a.x == b.x && a.y == b.y;
}

bool NoAutoScroll() {
    return gLastAutoScroll.x == 0 && gLastAutoScroll.y == 0;
}

// The loops take the keys from here and not from the keyboard, so a release replayed by
// GraphicTrackMouse brings the keys held at that release.
uint32_t Modifiers() {
    return gPollModifiers;
}

// The ruler marks follow the pointer (page-view pixels).
void RulerMarks(GraphicWindowRecord* w, FloatPoint p) {
    if (!w->pageView) return;
    FloatRect frame;
    GraphicWindowPageFrame(w, frame);
    GfxRect view = ViewGetFrame(w->pageView);
    GfxRect f{frame.x, frame.y, frame.w, frame.h};
    // Shifts the point from the page view to the page frame's origin: with the view at 20, the
    // frame at 16 and the pointer at 50, x is 54. If the marks moved, the 16-pixel strips above
    // and left of the frame are redrawn.
    float x = float(view.x - frame.x) + p.x, y = float(view.y - frame.y) + p.y;
    if (RulerTrackPoint(w, f, x, y)) {
        GraphicWindowInvalContent(w, FloatRect{frame.x, frame.y - 16, frame.w, 16});
        GraphicWindowInvalContent(w, FloatRect{frame.x - 16, frame.y, 16, frame.h});
    }
}

// Polls, maps the pointer to the document and refreshes the drawing mode.
int32_t PollDocument(GraphicWindowRecord* w, FloatPoint& pixel, FloatPoint& doc) {
    // The poll may scroll the view, so the pixel is mapped to the document only after it. DrawMode
    // is copied from the window at each poll, so an option changed during a drag takes effect at
    // once. When the window is gone, doc is left as it was; callers therefore test Alive before
    // they use it.
    int32_t r = GraphicTrackMouse(w, pixel);
    if (!Alive(w)) return kTrackUp;
    DrawMode = w->option;
    RulerMarks(w, pixel);
    GraphicPixelToDoc(w->graphic, doc, pixel.x, pixel.y);
    return r;
}

// The common part of the loops that follow the pointer: poll until the release; each poll maps the pointer to the
// document and lets `adjust` (point, last) snap or constrain it; when it differs from the last point applied, or the
// view scrolled, `apply` (point, last) acts on it and it becomes the last point. `last` starts as `start`; `pixel` is
// where the pointer is taken to be until a poll tells. False when the window went away meanwhile.
template <class Adjust, class Apply>
bool FollowPointer(GraphicWindowRecord* w, FloatPoint start, FloatPoint& last, Adjust adjust, Apply apply,
                   FloatPoint pixel = {}) {
    FloatPoint p{};
    last = start;
    for (;;) {
        int32_t r = PollDocument(w, pixel, p);
        if (!Alive(w)) return false;
        adjust(p, last);
        if (!Same(p, last) || !NoAutoScroll()) {
            apply(p, last);
            last = p;
        }
        // Tested after apply, so movement that arrives together with the release still reaches the
        // object.
        if (r == kTrackUp) return true;
    }
}

void SetCursorId(int32_t id) {
    SetProgramCursor(id);
}

// ---- Creation loops

void ToolTrackMove(GraphicWindowRecord* w, FloatPoint start) {
    GraphicRecord* g = w->graphic;
    ListRefreshFlagsClear();
    SetCursorId(kCursorArrow);
    FloatPoint last{};
    FollowPointer(
        w, start, last, [&](FloatPoint& p, FloatPoint) { GraphicSnapPoint(g, p); },
        [&](FloatPoint p, FloatPoint previous) {
            // Each step moves by the difference to the previous point, and the steps add up to the
            // whole way: from 0 over 4 to 10 the selection moves 4, then 6.
            GraphicDragSelectionBy(g, p.x - previous.x, p.y - previous.y);
            GraphicRelinkAfterMove(g);
        });
    ListsRefreshAfterMove();
}

// Snapping of a handle follows the pointer: grid from the start, Shift constraint, clamp, object snap.
void SnapHandle(GraphicRecord* g, FloatPoint anchor, FloatPoint start, FloatPoint& p, bool square) {
    // The order sets the priority. The Shift constraint works on the grid point, the clamp then
    // keeps the result in the drawing, and the object snap comes last, so a nearby object can win
    // over both grid and Shift.
    if (DrawMode & kModeGridSnap) PointSnapToGrid(start, p, g->grid);
    if (Modifiers() & kKeyShift) {
        if (square)
            ConstrainSquare(anchor, p);
        else
            Constrain45(anchor, p);
    }
    GraphicClampToDraw(g, p);
    GraphicSnapToObjects(g, p);
}

// Drags one handle of the new object until the release. The start is both the origin of the grid
// snap and the anchor of the Shift constraint. Unlike a move, each step passes the pointer's full
// position, not a difference.
void TrackHandle(GraphicWindowRecord* w, FloatPoint start, int32_t code, bool square) {
    GraphicRecord* g = w->graphic;
    SetCursorId(kCursorArrow);
    FloatPoint last{};
    FollowPointer(
        w, start, last, [&](FloatPoint& p, FloatPoint) { SnapHandle(g, start, start, p, square); },
        [&](FloatPoint p, FloatPoint) { GraphicDragHandle(g, p, code); });
}

// Shift keeps the handle on 45-degree directions from the start.
void ToolTrackHandle(GraphicWindowRecord* w, FloatPoint start, int32_t code) {
    TrackHandle(w, start, code, false);
}

// Shift makes the box square.
void ToolTrackBox(GraphicWindowRecord* w, FloatPoint start, int32_t code) {
    TrackHandle(w, start, code, true);
}

// A new text's frame: the pointer snapped as any point is, its corner following it.
void ToolTrackText(GraphicWindowRecord* w, FloatPoint start) {
    GraphicRecord* g = w->graphic;
    SetCursorId(kCursorArrow);
    FloatPoint last{};
    FollowPointer(
        w, start, last, [&](FloatPoint& p, FloatPoint) { GraphicSnapPoint(g, p); },
        [&](FloatPoint p, FloatPoint) { GraphicDragHandle(g, p, kShapeText); });
}

// The direction comes from ViewWaitDrag: 2, a sideways drag, pins y to the start, and 1, an
// upright drag, pins x. With 0, a single line, the 45-degree constraint holds without Shift. It is
// applied after the grid snap, so the direction counts for more than the grid.
void ToolTrackLine(GraphicWindowRecord* w, FloatPoint start, int32_t direction) {
    GraphicRecord* g = w->graphic;
    SetCursorId(kCursorArrow);
    FloatPoint last{};
    FollowPointer(
        w, start, last,
        [&](FloatPoint& p, FloatPoint) {
            if (DrawMode & kModeGridSnap) PointSnapToGrid(start, p, g->grid);
            if (direction == 2)
                p.y = start.y;
            else if (direction == 1)
                p.x = start.x;
            else
                Constrain45(start, p);
            GraphicClampToDraw(g, p);
        },
        [&](FloatPoint p, FloatPoint) { GraphicDragLineEnd(g, p.x, p.y, direction); });
}

// Two gestures in one: dragging with the button down sets the circle, then the pointer with the
// button up sets the sweep until another press. If the first drag ends on its start point, the
// sweep part is skipped.
void ToolTrackArc(GraphicWindowRecord* w, FloatPoint start) {
    GraphicRecord* g = w->graphic;
    SetCursorId(kCursorCross);
    FloatPoint pixel{}, p{}, last = start;
    for (;;) {
        int32_t r = PollDocument(w, pixel, p);
        if (!Alive(w)) return;
        SnapHandle(g, start, start, p, false);
        GraphicDragHandle(g, p, kShapeArcCircle);
        last = p;
        if (r == kTrackUp) break;
    }
    if (Same(last, start)) return;
    // The sweep follows the free pointer until the next press.
    for (;;) {
        int32_t r = PollDocument(w, pixel, p);
        if (!Alive(w)) return;
        GraphicDragHandle(g, p, kShapeArcSweep);
        if (r == kTrackDown) break;
    }
    // The press that ended the sweep is the user's; its release belongs to it.
    while (Alive(w) && PollDocument(w, pixel, p) != kTrackUp) {
    }
}

// Draws a shape press by press. The end of the shape follows the pointer; each further press fixes
// it there and appends step points at the same place, which follow next. A press on the start
// point, or a second one on the last fixed point, ends the shape.
void ToolTrackPoints(GraphicWindowRecord* w, FloatPoint start, int32_t step, int32_t code) {
    GraphicRecord* g = w->graphic;
    SetCursorId(kCursorCross);
    FloatPoint last = start, previous = start, pixel{}, p{};
    int32_t added = 0;
    bool up = false;
    for (;;) {
        int32_t r = PollDocument(w, pixel, p);
        if (!Alive(w)) return;
        // The start and the last fixed point attract the pointer ahead of grid and object snap,
        // because the tests below end the shape only on an exact match with one of them.
        if (!SnapToClosePoint(g, start.x, start.y, p) && !SnapToClosePoint(g, last.x, last.y, p))
            SnapHandle(g, last, start, p, false);
        if (!Same(p, previous) || !NoAutoScroll()) {
            GraphicDragHandle(g, p, code);
            previous = p;
        }
        if (r == kTrackUp) {
            up = true;
            continue;
        }
        // A press counts only once the button has been seen up. The flag is cleared again with
        // each press, so one press cannot add points twice.
        if (r != kTrackDown || !up) continue;
        up = false;
        if (Same(p, start)) break;
        if (Same(p, last)) {
            // The points still following the pointer lie on the last fixed one. They are taken off
            // again, and the bounds are worked out without them.
            ObjRemoveLastPoints(g, step, 0);
            ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
            if (e) {
                GraphicInvalEntry(g, e);
                ObjUpdateBounds(g, e);
            }
            break;
        }
        // Tested before points are added: with step 2, a press at 998 still adds and a press at
        // 1000 ends the shape.
        if (added > 999) break;
        // Two points are all this buffer holds, so step must not be larger than 2.
        FloatPoint more[2] = {p, p};
        ObjAddPoints(g, more, step);
        last = p;
        added += step;
    }
    // The release of the press that ended the shape.
    while (Alive(w) && PollDocument(w, pixel, p) != kTrackUp) {
    }
}

// The variant a tool's button in the tool column shows (point or bevel, the line, curve and arc kinds).
int32_t ToolVariant(GraphicWindowRecord* w, uint32_t tool) {
    // The item number in the tool column is the tool number plus one. A tool outside these four,
    // or a window without a tool column, gives variant 0.
    if (tool != kToolPoint && tool != kToolLineVariant && tool != kToolCurve && tool != kToolArc) return 0;
    return w->toolColumn ? ItemBarGetItemValue(w->toolColumn, int32_t(tool) + 1) : 0;
}

void ToolLine(GraphicWindowRecord* w, FloatPoint pixel, FloatPoint p) {
    GraphicRecord* g = w->graphic;
    if (w->lineCount > 1) {
        // Parallel lines need to know their direction before they are made, so a press without a
        // drag makes none.
        int32_t direction = ViewWaitDrag(w, pixel.x, pixel.y, kLineDragThreshold);
        if (direction == 0) return;
        float line[4] = {p.x, p.y, p.x, p.y};
        // Lines dragged sideways lie one above the other: a vertical series.
        ObjNewParallelLines(g, line, kStatusSelected, w->lineCount, direction == 2 ? 4 : 0, Modifiers());
        int32_t n = ObjIndexCount(g);
        // The new lines are the last entries of the index: with 10 entries and 4 lines these are 7
        // to 10. The lower limit of 1 holds if fewer entries exist than lines were asked for.
        for (int32_t i = std::max(1, n - w->lineCount + 1); i <= n; ++i)
            ObjUpdateBounds(g, ObjIndexEntry(g, i));
        ToolTrackLine(w, p, direction);
        return;
    }
    if (!ToolMakeObject(g, kToolLine, 0, p, 0)) return;
    ToolTrackLine(w, p, 0);
}

// Carries one press of a creation tool through to its release. Lines, symbols and bevels have
// paths of their own; for other tools the object is made at p first and then shaped by the loop
// its plan names. Both forms of the press are needed: p is the snapped document point, pixel the
// raw place in the view from which a drag is measured.
void ToolRun(GraphicWindowRecord* w, uint32_t tool, FloatPoint pixel, FloatPoint p) {
    GraphicRecord* g = w->graphic;
    int32_t variant = ToolVariant(w, tool);
    if (tool == kToolLine) {
        ToolLine(w, pixel, p);
        return;
    }
    if (tool == kToolSymbol) {
        if (ToolPlaceSymbol(g, p.x, p.y, w->option)) ToolTrackMove(w, p);
        // Runs after the move has ended, so the wires are matched with the symbol's final place.
        // The move may have lost the window, hence the test.
        if (Alive(w)) GraphicInsertSymbolsInWires(g);
        return;
    }
    if (tool == kToolPoint && variant) {
        ToolBevel(g, p, pixel, (Modifiers() & kKeyShift) != 0);
        return;
    }
    ToolPlan plan = ToolPlanFor(tool, variant);
    if (!ToolMakeObject(g, tool, variant, p, w->cornerRadius)) return;
    switch (plan.tracking) {
    case ToolTracking::Move:
        ToolTrackMove(w, p);
        break;
    case ToolTracking::Handle:
        ToolTrackHandle(w, p, plan.code);
        break;
    case ToolTracking::Box:
        ToolTrackBox(w, p, plan.code);
        break;
    case ToolTracking::Arc:
        ToolTrackArc(w, p);
        break;
    case ToolTracking::Points:
        ToolTrackPoints(w, p, plan.step, plan.code);
        break;
    default:
        break;
    }
    if (Alive(w) && (plan.tracking == ToolTracking::Box || plan.tracking == ToolTracking::Handle ||
                     plan.tracking == ToolTracking::Line))
        GraphicNormalizeSelection(g);
}

// ---- Selection tool

// A handle of the one selected object from the handle point h: one undo step before the drag (a repeated drag of the
// same object keeps the step it has), the handle following the pointer, snapped or as it is, until the release.
template <class Drag> void SingleHandleDrag(GraphicWindowRecord* w, FloatPoint h, bool snap, Drag drag) {
    GraphicRecord* g = w->graphic;
    SetCursorId(kCursorCross);
    // Recorded before the first change, while the object still has the shape that undo has to
    // bring back.
    UndoRecordObject(g);
    FloatPoint last{};
    bool released = FollowPointer(
        w, h, last,
        [&](FloatPoint& p, FloatPoint) {
            if (snap) GraphicSnapPoint(g, p);
        },
        [&](FloatPoint p, FloatPoint) { drag(p); });
    if (!released) return;
    // A handle that ends where it began leaves the document unmarked, even if it moved in between.
    if (!Same(last, h)) {
        GraphicMarkModified(g);
        GraphicUpdatePreview(g);
    }
    GraphicUpdateSelection(g);
    GraphicClearSnapMark(g);
}

void ObjectHandleDrag(GraphicWindowRecord* w, FloatPoint h, int32_t index, uint32_t code) {
    GraphicRecord* g = w->graphic;
    SingleHandleDrag(w, h, true, [&](FloatPoint p) { GraphicDragObjectHandle(g, p, index, code); });
}

// The index is read once before the drag, so each step addresses the same object. The pointer is
// passed on without snapping.
void SpecialHandleDrag(GraphicWindowRecord* w, FloatPoint h, uint32_t code) {
    GraphicRecord* g = w->graphic;
    int32_t index = g->selIndex;
    SingleHandleDrag(w, h, false, [&](FloatPoint p) { GraphicDragSpecialHandle(g, p, index, code); });
}

// A point of a rotated selection's resize: turned back about the handle point, then snapped to the grid from it.
void GraphicSnapRotated(GraphicRecord* g, FloatPoint& p, FloatPoint h, float rotation) {
    // Turning the point by -rotation brings it into the selection's own unturned axes, where the
    // way from h is a plain x and y offset for the resize.
    PointsRotate(&p, h.x, h.y, -rotation, 1);
    if (DrawMode & kModeGridSnap) PointSnapToGrid(h, p, g->grid);
}

// Resizes the selection as a whole, in increments between successive adjusted points. Undo gets
// their sum, the last point minus h: a handle drawn from 100 over 110 to 125 is resized by 10 and
// 15 and recorded as 25.
void SelectionResize(GraphicWindowRecord* w, FloatPoint h, float rotation, uint32_t code) {
    GraphicRecord* g = w->graphic;
    SetCursorId(kCursorCross);
    // Squared shapes cannot be resized back by the negated offset: their blocks are kept for the undo step.
    std::vector<uint8_t> before = UndoCopyResizeBlocks(g);
    FloatPoint previous{};
    bool released = FollowPointer(
        w, h, previous,
        [&](FloatPoint& p, FloatPoint) {
            if (rotation != 0) {
                GraphicSnapRotated(g, p, h, rotation);
            } else {
                GraphicSnapPoint(g, p);
            }
        },
        [&](FloatPoint p, FloatPoint last) { GraphicResizeSelection(g, p.x - last.x, p.y - last.y, code); });
    if (!released) return;
    GraphicRefreshInfo(g);
    GraphicNormalizeSelection(g);
    if (!Same(previous, h)) {
        UndoRecordResize(g, previous.x - h.x, previous.y - h.y, code, before);
        GraphicMarkModified(g);
        GraphicUpdatePreview(g);
    }
    if (GraphicRemoveDegenerate(g) == 0) EditObjectMenusUpdate(g);
    GraphicUpdateSelection(g);
    GraphicClearSnapMark(g);
}

// Gives a click on an entry part of a kKindWork object to that object's own handler, provided the
// object was already the sole selection and Shift is up; the click that first selects it does not
// count. True means the press is used up, so the caller starts neither an edit nor a drag.
bool RailEditorTakes(GraphicWindowRecord* w, bool wasSelected, FloatPoint doc) {
    GraphicRecord* g = w->graphic;
    if (!wasSelected || g->selCount != 1 || (Modifiers() & kKeyShift)) return false;
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    if (!e || ObjStatusKind(e->status) != kKindWork) return false;
    uint8_t* item = ObjFindMainItem(g, e->offset);
    if (!item) return false;
    Probe probe;
    ProbeMake(g, 0, 0, probe);
    // Four view pixels expressed in document units: a page 1000 wide shown 2000 wide gives 2.
    // Without a valid view width, 4 units are used.
    float tolerance = g->view.w > 0 ? 4 * g->page.w / g->view.w : 4;
    if (WorkHitTest(g, e->offset, item, doc, tolerance) != kWorkPartEntry) return false;
    WorkMouseDown(g, doc);
    return true;
}

// The entry a double-click edits: the text area under the pointer when it is the very entry the click hit (a label
// field or text inside a symbol or group is edited, not its group), else the object the click selected.
int32_t DoubleClickTarget(GraphicRecord* g, float x, float y, int32_t selected) {
    // The hit index and kind are saved before the second hit test, which reports through the same
    // fields. When its result is not the entry that was clicked, selIndex and objKind are put back
    // for the caller.
    int32_t hit = g->objIndex;
    int16_t kind = g->objKind;
    if (hit >= 1 && GraphicHitEditable(g, x, y) != 0 && g->selIndex == hit) return hit;
    g->selIndex = selected;
    g->objKind = kind;
    return selected;
}

} // namespace

// ---- Polling

ToolPollObserver ToolTrackingPollObserver = nullptr;

// One poll of the mouse for all loops. It uses up a release stored by ViewWaitDrag if there is one
// and otherwise asks the platform. On return, point is the pointer in page-view pixels. A window
// that goes away gives kTrackUp, which ends loops waiting for a release; a loop waiting for a
// press relies on its own Alive test.
int32_t GraphicTrackMouse(GraphicWindowRecord* w, FloatPoint& point) {
    if (!Alive(w)) return kTrackUp;
    GfxPoint where{point.x, point.y};
    // Read before the platform call, so that it describes the event about to be fetched. A
    // scripted release does not wait for a further press.
    bool scripted = WinScriptedTrackingLeft() > 0;
    bool taken = gReleaseTaken;
    uint32_t platformModifiers = 0;
    WinTrackResult r = WinTrackMouseUp;
    if (taken) {
        gReleaseTaken = false;
        where = gReleaseWhere;
        platformModifiers = gReleaseModifiers;
    } else {
        r = WinTrackMouse(w->pageView, &where, kPollSeconds, &platformModifiers);
    }
    if (!Alive(w)) return kTrackUp;
    gPollModifiers = WindowModifiersFromPlatform(platformModifiers);
    point = {float(where.x), float(where.y)};
    if (r == WinTrackMouseUp && !scripted && !taken) {
        // With the button up the platform answers at once: wait a poll's time for the next press, which the page
        // view hands over as a pending press.
        WinRunUntil([] { return gPendingPress; }, kPollSeconds);
        // WinRunUntil lets events run, and one of them may have closed the window.
        if (!Alive(w)) return kTrackUp;
        // The press carries its own position, which replaces the one read above, and turns the
        // result into kTrackDown.
        if (gPendingPress) {
            gPendingPress = false;
            point = gPendingWhere;
            r = WinTrackMouseDown;
        }
    }
    // Scrolling is done before the result goes out, so a caller maps the point with the view as it
    // now stands.
    GraphicAutoScroll(w, point.x, point.y);
    if (ToolTrackingPollObserver) ToolTrackingPollObserver(w);
    if (!Alive(w)) return kTrackUp;
    if (r == WinTrackMouseUp) return kTrackUp;
    if (r == WinTrackMouseDown) return kTrackDown;
    return kTrackNothing;
}

// Scrolls when the pointer is outside the view, by at most kAutoScrollStep per axis and call and
// not past the drawing's edge. The step is also kept in gLastAutoScroll, with zero stored when
// nothing scrolls, so a step from an earlier poll is not counted again.
FloatPoint GraphicAutoScroll(GraphicWindowRecord* w, float x, float y) {
    FloatPoint step{0, 0};
    if (!w || !w->pageView || !w->graphic) {
        gLastAutoScroll = step;
        return step;
    }
    GfxRect b = ViewGetBounds(w->pageView);
    const FloatRect& v = w->graphic->view;
    auto axis = [](float p, float extent, float origin, float size) {
        // The step is limited to what is still hidden on this side: an origin of -5 allows at most
        // 5, and an origin of 0 or more allows nothing.
        if (p < 0) return std::clamp(std::round(-origin), 0.0f, kAutoScrollStep);
        // Eight pixels of margin stay visible past the far edge. With an extent of 500, an origin
        // of -100 and a size of 600 the end lies at 508, so the step is -8 before the limit; at
        // origin -108 nothing moves.
        if (p > extent && origin + size + 8 > extent)
            return std::clamp(std::round(extent - (origin + size + 8)), -kAutoScrollStep, 0.0f);
        return 0.0f;
    };
    step.x = axis(x, float(b.w), v.x, v.w);
    step.y = axis(y, float(b.h), v.y, v.h);
    if (step.x != 0 || step.y != 0) GraphicWindowScrollBy(w, step.x, step.y);
    gLastAutoScroll = step;
    return step;
}

// Tells a click from a drag: 0 when the button comes up within the threshold, 2 for a drag that is
// more sideways, otherwise 1. Equal distances give 1, so a way of (5, 5) counts as upright. It
// does not update gPollModifiers, so after a plain click these are still the keys of the press.
int32_t ViewWaitDrag(GraphicWindowRecord* w, float x, float y, float threshold) {
    gReleaseTaken = false;
    if (!Alive(w)) return 0;
    for (;;) {
        GfxPoint where{x, y};
        uint32_t modifiers = 0;
        WinTrackResult r = WinTrackMouse(w->pageView, &where, 0, &modifiers);
        if (!Alive(w)) return 0;
        float dx = std::fabs(float(where.x) - x), dy = std::fabs(float(where.y) - y);
        if (dx > threshold || dy > threshold) {
            // A quick flick can cross the threshold and release in the same event. The release is
            // stored here and ends the loop that follows at its first poll.
            if (r == WinTrackMouseUp) {
                gReleaseTaken = true;
                gReleaseWhere = where;
                gReleaseModifiers = modifiers;
            }
            return dx > dy ? 2 : 1;
        }
        if (r == WinTrackMouseUp) return 0;
    }
}

// ---- Creation tools

void ToolClick(GraphicWindowRecord* w, float x, float y, uint32_t tool) {
    // The selection is cleared, the press is snapped, ToolRun makes and drags the object, and the
    // finishing steps then work on the entries from first on. If the window is lost during the
    // drag, none of those steps run.
    if (!w || !w->graphic) return;
    TrackingScope scope(w);
    GraphicRecord* g = w->graphic;
    if (GraphicSelectionCount(g) > 0) GraphicDeselectAll(g);
    // Nothing is selected now: what the tool makes, it appends selected, and the steps after it look for the
    // selection from there on instead of walking the page.
    const int32_t first = ObjIndexCount(g) + 1;
    PenLoadFromWindow(g);
    DrawMode = w->option;
    FloatPoint p{};
    GraphicPixelToDoc(g, p, x, y);
    GraphicSnapPoint(g, p);
    ToolRun(w, tool, {x, y}, p);
    if (!Alive(w)) return;
    ToolFinishCreation(g, first);
    GraphicClearSnapMark(g);
    GraphicUpdateSelectionFrom(g, first);
    EditObjectMenusUpdate(g);
    GraphicRefreshInfo(g);
}

void TextToolClick(GraphicWindowRecord* w, const WinMouseEvent& event, float x, float y) {
    // A press on an editable text opens it. Elsewhere a drag of more than 2 pixels draws a new
    // text frame and opens that, while a plain click only clears the selection.
    if (!w || !w->graphic) return;
    TrackingScope scope(w);
    GraphicRecord* g = w->graphic;
    GraphicDeselectAll(g);
    if (GraphicHitEditable(g, x, y)) {
        (void)EditOpenObject(g);
    } else if (ViewWaitDrag(w, x, y, kSelectionDragThreshold) != 0 && Alive(w)) {
        PenLoadFromWindow(g);
        DrawMode = w->option;
        FloatPoint p{};
        GraphicPixelToDoc(g, p, x, y);
        GraphicSnapPoint(g, p);
        if (ToolMakeObject(g, kToolText, 0, p, 0)) {
            ToolTrackText(w, p);
            if (Alive(w)) {
                GraphicNormalizeSelection(g);
                // The text box stays for the in-place editor even while it is empty.
                UndoRecordSelection(g);
                GraphicMarkModified(g);
                GraphicUpdatePreview(g);
                GraphicUpdateSelection(g);
                (void)EditOpenObject(g);
            }
        }
    }
    if (Alive(w)) {
        GraphicClearSnapMark(g);
        GraphicRefreshInfo(g);
    }
}

// ---- Selection tool

void SelectToolClick(GraphicWindowRecord* w, const WinMouseEvent& event, float x, float y, int32_t clicks) {
    // Sorts the press by what lies under it: a handle first, then an object, else empty ground,
    // where a marquee starts. On an object the attempts follow in order, selecting, the object's
    // own handler, a double-click edit and last a drag, and an earlier one that takes the press
    // rules out the later ones.
    if (!w || !w->graphic) return;
    TrackingScope scope(w);
    GraphicRecord* g = w->graphic;
    DrawMode = w->option;
    FloatPoint doc{};
    GraphicPixelToDoc(g, doc, x, y);
    int32_t code = GraphicHitHandle(g, x, y);
    if (code != 0) {
        float rotation = Pen.rotation;
        // The special bit is tested before the selection count and is masked off for the call. Any
        // count other than one then resizes the selection as a whole, and a single kKindWork
        // object handles the press itself.
        if (code & kHandleSpecial)
            SpecialHandleDrag(w, g->handlePoint, uint32_t(code) & kHandleSubCodeMask);
        else if (g->selCount != 1)
            SelectionResize(w, g->handlePoint, rotation, uint32_t(code));
        else if ((g->objKind & 0xFF) != kKindWork)
            ObjectHandleDrag(w, g->handlePoint, g->selIndex, uint32_t(code));
        else
            WorkMouseDown(g, doc);
    } else if (!GraphicHitObject(g, x, y)) {
        MarqueeSelect(w, x, y);
    } else {
        // Read before GraphicClickSelect, which may change the status; RailEditorTakes needs to
        // know whether the object was selected before this click.
        ObjectEntry* hit = ObjIndexEntry(g, g->selIndex);
        bool wasSelected = hit && (hit->status & kStatusSelected);
        int32_t index = g->selIndex;
        if (GraphicClickSelect(g, index) && !RailEditorTakes(w, wasSelected, doc)) {
            bool edited = clicks >= 2 && ObjDoubleClick(g, event, doc, DoubleClickTarget(g, x, y, index), clicks) != 0;
            if (!edited && Alive(w)) {
                // A field without an editor leaves the symbol it belongs to the current object, as the click made it.
                g->selIndex = index;
                // Reached only when no editor took the click. The axis found here is the one the
                // Command key constrains the drag to.
                int32_t axis = ViewWaitDrag(w, x, y, kSelectionDragThreshold);
                if (axis != 0 && Alive(w)) SelectionDrag(w, x, y, axis);
            }
        }
    }
    if (!Alive(w)) return;
    EditObjectMenusUpdate(g);
    // Cleared last, because the drag hands objPart to its undo step.
    g->objPart = 0;
}

void SelectionDrag(GraphicWindowRecord* w, float x, float y, int32_t axis) {
    if (!w || !w->graphic) return;
    // Up to kLiveDragLimit objects move along with the pointer. Above that only an outline
    // follows, and the objects move once, after the release.
    if (w->graphic->selCount <= kLiveDragLimit)
        SelectionDragLive(w, x, y, axis);
    else
        SelectionDragBlock(w, x, y, axis);
}

void SelectionDragLive(GraphicWindowRecord* w, float x, float y, int32_t axis) {
    TrackingScope scope(w);
    GraphicRecord* g = w->graphic;
    ListRefreshFlagsClear();
    GraphicWireModeBegin(g, w->option);
    // Opens the wire following before anything has moved. WireFollowMove must then be told each
    // increment the selection makes, and WireFollowEnd closes it after the undo step is recorded.
    WireFollowBegin(g);
    FloatPoint s{}, q{};
    GraphicPixelToDoc(g, s, x, y);
    bool released = FollowPointer(
        w, s, q,
        [&](FloatPoint& p, FloatPoint last) {
            ConstrainCommandAxis(s, p, axis, (Modifiers() & kKeyCommand) != 0);
            // Other objects are tried first, starting from the last point. Only if none attracts
            // the selection is the whole way from the press s snapped.
            if (!GraphicSnapDragToObjects(g, last, p)) GraphicSnapDelta(g, s, p);
        },
        [&](FloatPoint p, FloatPoint last) {
            float dx = p.x - last.x, dy = p.y - last.y;
            GraphicDragSelectionBy(g, dx, dy);
            WireFollowMove(g, dx, dy);
            GraphicRelinkAfterMove(g);
            // The display gets the whole way from the press, while the objects and wires above got
            // the increment alone.
            InfoShowDrag(g, p.x - s.x, p.y - s.y);
        },
        FloatPoint{x, y});
    if (!released) return;
    // Compares the end with the press, so a selection brought back to its old place adds no undo
    // step and leaves the document unmarked.
    if (!Same(q, s)) {
        UndoRecordMove(g, q.x - s.x, q.y - s.y, uint32_t(g->objPart));
        GraphicMarkModified(g);
        GraphicUpdatePreview(g);
    }
    WireFollowEnd(g);
    GraphicUpdateSelection(g);
    // The bit applies to a single drag, so it is cleared before the next one can see it.
    g->kind &= ~SkipFollowOnce;
    ListsRefreshAfterMove();
    GraphicRefreshInfo(g);
    GraphicClearSnapMark(g);
}

// The outline of the selection moved by (dx, dy) view pixels into the window's overlay: the selection box and the
// object that was hit (with its members when it heads a group).
void SelectionOutlineDraw(GraphicWindowRecord* w, float dx, float dy) {
    GraphicRecord* g = w->graphic;
    if (!w->overlay || !w->pageView) return;
    GfxRect frame = ViewGetFrame(w->pageView);
    GfxRect overlay = WinOverlayGetFrame(w->overlay);
    // The page view's area in the overlay's own coordinates. Clearing and clipping stay inside it,
    // so the rest of the overlay is untouched.
    GfxRect clip{frame.x - overlay.x, frame.y - overlay.y, frame.w, frame.h};
    OverlayClearRect(w->overlay, clip);
    GfxContext* ctx = OverlayBeginDraw(w->overlay);
    if (!ctx) return;
    GfxSaveGState(ctx);
    GfxClipToRect(ctx, clip);
    // The shift applies to box and objects alike. The box corners are mapped to view pixels by
    // hand, while the objects, in document units, need DrawConcatView on top of it.
    GfxTranslateCTM(ctx, clip.x + dx, clip.y + dy);
    const FloatBounds& s = g->selBounds;
    FloatPoint a{s.left, s.top}, b{s.right, s.bottom};
    PointMapRect(a, g->page, g->view);
    PointMapRect(b, g->page, g->view);
    GfxRect box{a.x, a.y, b.x - a.x, b.y - a.y};
    DrawSetHighlightColors(ctx, 0); // the same greys in the inverted display
    GfxFillRect(ctx, box);
    GfxSetLineWidth(ctx, 1);
    GfxStrokeRect(ctx, box);
    GfxContext* previous = RenderContext;
    // RenderContext is a global, so the former context is kept and put back once the objects are
    // drawn.
    RenderContext = ctx;
    GfxSaveGState(ctx);
    DrawConcatView(ctx, g);
    int32_t n = ObjIndexCount(g);
    ObjectEntry* hit = ObjIndexEntry(g, g->objIndex);
    if (hit) {
        GraphicDrawObject(g, hit);
        uint8_t kind = ObjStatusKind(hit->status);
        if (kind == kKindBegGroup || kind == kKindBegSymbol) {
            int32_t depth = 1;
            // The depth count finds the end of the group, nested ones included. With a group at 5,
            // a line at 6, a symbol from 7 to 8 and the group's end at 9, the depth runs 1, 2, 1,
            // 0: entries 6 to 8 are drawn and the loop stops at 9.
            for (int32_t i = g->objIndex + 1; i <= n && depth > 0; ++i) {
                ObjectEntry* e = ObjIndexEntry(g, i);
                uint8_t k = ObjStatusKind(e->status);
                if (k == kKindBegGroup || k == kKindBegSymbol) depth += 1;
                if (k == kKindGroupEnd || k == kKindSymbolEnd) depth -= 1;
                if (depth > 0 && !(e->status & kStatusDeleted)) GraphicDrawObject(g, e);
            }
        }
    }
    GfxRestoreGState(ctx);
    RenderContext = previous;
    GfxRestoreGState(ctx);
    OverlayEndDraw(w->overlay, ctx);
}

void ToolOverlayClear(GraphicWindowRecord* w) {
    if (!w || !w->overlay || !w->pageView) return;
    GfxRect frame = ViewGetFrame(w->pageView);
    GfxRect overlay = WinOverlayGetFrame(w->overlay);
    OverlayClearRect(w->overlay, GfxRect{frame.x - overlay.x, frame.y - overlay.y, frame.w, frame.h});
}

void MarqueeDraw(GraphicWindowRecord* w, const FloatBounds& out) {
    if (!w || !w->overlay || !w->pageView) return;
    GfxRect frame = ViewGetFrame(w->pageView);
    GfxRect overlay = WinOverlayGetFrame(w->overlay);
    GfxRect clip{frame.x - overlay.x, frame.y - overlay.y, frame.w, frame.h};
    OverlayClearRect(w->overlay, clip);
    GfxContext* ctx = OverlayBeginDraw(w->overlay);
    if (!ctx) return;
    GfxSaveGState(ctx);
    GfxClipToRect(ctx, clip);
    // The band is in page-view pixels and is shifted by the clip's origin: with the view 40 right
    // of the overlay's edge, a left side of 100 is drawn at 140.
    GfxRect band{clip.x + out.left, clip.y + out.top, out.right - out.left, out.bottom - out.top};
    GfxSetFillColor(ctx, GfxColor{0.2, 0.45, 0.9, 0.15});
    GfxFillRect(ctx, band);
    GfxSetStrokeColor(ctx, GfxColor{0.2, 0.45, 0.9, 0.9});
    GfxSetLineWidth(ctx, 1);
    GfxStrokeRect(ctx, band);
    GfxRestoreGState(ctx);
    OverlayEndDraw(w->overlay, ctx);
}

// The drag for large selections: while the button is down only the overlay changes, and the
// document is touched after the release.
void SelectionDragBlock(GraphicWindowRecord* w, float x, float y, int32_t axis) {
    TrackingScope scope(w);
    GraphicRecord* g = w->graphic;
    PenReset();
    DrawMode = w->option;
    FloatPoint s{}, q{}, pixel{x, y}, p{};
    GraphicPixelToDoc(g, s, x, y);
    q = s;
    for (;;) {
        int32_t r = PollDocument(w, pixel, p);
        if (!Alive(w)) return;
        ConstrainCommandAxis(s, p, axis, (Modifiers() & kKeyCommand) != 0);
        GraphicSnapDelta(g, s, p);
        if (!Same(p, q)) {
            // Document units to view pixels: a page 1000 wide shown 2000 wide gives 2, so a way of
            // 15 moves the outline by 30.
            float scale = g->page.w > 0 ? g->view.w / g->page.w : 1;
            SelectionOutlineDraw(w, (p.x - s.x) * scale, (p.y - s.y) * scale);
            InfoShowDrag(g, p.x - s.x, p.y - s.y);
            q = p;
        }
        if (r == kTrackUp) break;
    }
    ToolOverlayClear(w);
    if (Same(q, s)) {
        GraphicRefreshInfo(g);
        GraphicClearSnapMark(g);
        return;
    }
    // The whole way is now applied in one step, with the same order as in the live drag: begin the
    // wire following, move objects and wires, relink, record undo, end the following.
    float dx = q.x - s.x, dy = q.y - s.y;
    ListRefreshFlagsClear();
    GraphicWireModeBegin(g, w->option);
    WireFollowBegin(g);
    GraphicDragSelectionBy(g, dx, dy);
    WireFollowMove(g, dx, dy);
    GraphicRelinkAfterMove(g);
    UndoRecordMove(g, dx, dy, uint32_t(g->objPart));
    WireFollowEnd(g);
    GraphicUpdateSelection(g);
    g->kind &= ~SkipFollowOnce;
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    ListsRefreshAfterMove();
    GraphicRefreshInfo(g);
    GraphicClearSnapMark(g);
}

void MarqueeTrack(GraphicWindowRecord* w, float x, float y, FloatBounds& out) {
    TrackingScope scope(w);
    FloatPoint corner{x, y}, pixel{x, y};
    out = {x, y, x, y};
    for (;;) {
        int32_t r = GraphicTrackMouse(w, pixel);
        if (!Alive(w)) return;
        // The corner is tied to the document, not to the window, so it moves with the scrolled
        // content: after a scroll of -10 a corner at y 80 is at 70, and the band grows while the
        // pointer rests.
        corner.x += gLastAutoScroll.x;
        corner.y += gLastAutoScroll.y;
        out = {std::min(corner.x, pixel.x), std::min(corner.y, pixel.y), std::max(corner.x, pixel.x),
               std::max(corner.y, pixel.y)};
        MarqueeDraw(w, out);
        if (r == kTrackUp) break;
    }
    ToolOverlayClear(w);
}

void MarqueeSelect(GraphicWindowRecord* w, float x, float y) {
    GraphicRecord* g = w->graphic;
    FloatBounds band{};
    MarqueeTrack(w, x, y, band);
    if (!Alive(w)) return;
    // Shift is taken as of the last poll, which is the release. Without it the old selection is
    // dropped before the band is toggled; with it the toggle works on top of that selection.
    if (!(Modifiers() & kKeyShift)) GraphicDeselectAll(g);
    GraphicMarqueeToggle(g, band);
    GraphicRefreshInfo(g);
}

// ---- Rotate and zoom tools

void RotateToolClick(GraphicWindowRecord* w, float x, float y) {
    // Turns the selection about its centre k. Here a0 is the angle of the press, b the angle
    // applied so far and a the new one. Objects turn by a - b at each change, while undo gets the
    // total b - a0: from 30 over 45 to 60 they turn by 15 twice, and 30 is recorded.
    if (!w || !w->graphic) return;
    TrackingScope scope(w);
    GraphicRecord* g = w->graphic;
    if (GraphicSelectionCount(g) == 0) return;
    Pen.rotation = 0;
    SetCursorId(kCursorArrow);
    FloatPoint k{};
    GraphicSelectionCenter(g, k);
    auto* mark = static_cast<uint8_t*>(MemAllocClear(kRotationMarkSize));
    if (!mark) return;
    // The tag is at byte 0, the angle turned so far at 4, zero until the first turn, and the
    // centre at 16 and 20. The block then belongs to g->rotationMark, so the one it held before is
    // freed.
    StoreU32(mark, kRotationMarkTag);
    StoreF32(mark + 16, k.x);
    StoreF32(mark + 20, k.y);
    MemFree(g->rotationMark);
    g->rotationMark = mark;
    auto invalMark = [&] {
        FloatPoint c = k;
        PointMapRect(c, g->page, g->view);
        GraphicInvalRect(g, FloatRect{c.x - 18, c.y - 18, 36, 54});
    };
    invalMark();
    FloatPoint press{};
    GraphicPixelToDoc(g, press, x, y);
    float a0 = RotateAngleOf(k, press, (Modifiers() & kKeyShift) != 0, 0);
    // The start angle itself is the base of the 15-degree steps.
    a0 = float(std::round(GeoVectorAngle(press.x - k.x, press.y - k.y)));
    float b = a0;
    FloatPoint pixel{x, y}, p{};
    for (;;) {
        int32_t r = PollDocument(w, pixel, p);
        if (!Alive(w)) return;
        float a = RotateAngleOf(k, p, (Modifiers() & kKeyShift) != 0, a0);
        if (a != b) {
            // Both places need redrawing: the old one, at angle b - a0, before the objects turn,
            // and the new one afterwards. Otherwise traces of the old position would remain.
            GraphicInvalSelectionRotated(g, k.x, k.y, b - a0);
            invalMark();
            GraphicRotateSelection(g, k.x, k.y, a - b);
            StoreF32(mark + 4, a - a0);
            invalMark();
            GraphicInvalSelectionRotated(g, k.x, k.y, a - a0);
            b = a;
        }
        if (r == kTrackUp) break;
    }
    invalMark();
    // A turn that comes back to its start angle leaves nothing to undo and does not mark the
    // document.
    if (b != a0) {
        UndoRecordRotate(g, k, b - a0);
        GraphicMarkModified(g);
        GraphicUpdatePreview(g);
    }
    g->rotationMark = MemFree(g->rotationMark);
    GraphicUpdateSelection(g);
}

void ZoomToolClick(GraphicWindowRecord* w, float x, float y) {
    if (!w || !w->graphic) return;
    TrackingScope scope(w);
    GraphicRecord* g = w->graphic;
    // A drag zooms to the rectangle drawn. A plain click, or a rectangle no more than 8 pixels
    // wide or high, goes on to the single zoom step below, out instead of in with Shift.
    if (ViewWaitDrag(w, x, y, kZoomDragThreshold) != 0 && Alive(w)) {
        SetCursorId((Modifiers() & kKeyShift) ? kCursorZoomOut : kCursorZoomIn);
        FloatBounds band{};
        MarqueeTrack(w, x, y, band);
        if (!Alive(w)) return;
        float bw = band.right - band.left, bh = band.bottom - band.top;
        if (bw > kZoomRectMinimum && bh > kZoomRectMinimum) {
            FloatPoint a{band.left, band.top}, b{band.right, band.bottom};
            PointMapRect(a, g->view, g->page);
            PointMapRect(b, g->view, g->page);
            // The largest zoom at which the rectangle fits the view, at most the largest step.
            GfxRect bounds = ViewGetBounds(w->pageView);
            // The smaller ratio wins, so both sides fit: a view of 800 by 600 and a rectangle of
            // 200 by 200 give 400 and 300, hence 300 percent. The conversion below drops any
            // fraction, which keeps the rectangle inside.
            float fit = std::min(float(bounds.w) * 100 / (b.x - a.x), float(bounds.h) * 100 / (b.y - a.y));
            w->zoomPercent = int16_t(std::min<float>(fit, ZoomSteps[kLargestZoomStep]));
            // A fitted percentage need not be one of the zoom steps, so no step index is kept.
            w->zoomIndex = -1;
            GraphicWindowZoomAt(w, (a.x + b.x) / 2, (a.y + b.y) / 2);
            return;
        }
    }
    // Mapped before the zoom changes, so p is the document point that was under the press and can
    // serve as the centre of the new zoom.
    FloatPoint p{};
    GraphicPixelToDoc(g, p, x, y);
    bool in = !(Modifiers() & kKeyShift);
    if ((in ? GraphicZoomIn(w) : GraphicZoomOut(w)) == 0) {
        WinBeep();
        return;
    }
    PageViewApplyZoom(w, p.x, p.y);
}

// ---- Keys

int32_t ObjectKey(GraphicRecord* g, uint32_t modifiers, uint32_t character) {
    // A lone PLC module takes its own keys; the smaller editions' windows have no such handling.
    if (g && GraphicSelectionCount(g) == 1 && EditionCurrent() == Edition::Zarvo) {
        ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
        if (e && (e->status & kStatusSelected) && ObjStatusKind(e->status) == kKindWork) {
            int32_t r = WorkKeyDown(g, e, modifiers, int32_t(character));
            if (r != kKeyNotHandled) return 0;
        }
    }
    // In these key functions 0 means the key was used; this value lets the caller try something
    // else.
    return kWindowEventNotHandled;
}

int32_t SelectionKey(GraphicWindowRecord* w, uint32_t modifiers, uint32_t character) {
    if (!w || !w->graphic) return kWindowEventNotHandled;
    GraphicRecord* g = w->graphic;
    // The object's own keys come first, even with Command held. After that Command excludes the
    // nudge, so such keys stay free for others.
    if (ObjectKey(g, modifiers, character) == 0) return 0;
    if (modifiers & kKeyCommand) return kWindowEventNotHandled;
    return SelectionNudgeKey(g, character) ? 0 : kWindowEventNotHandled;
}

// ---- Installation

namespace {

// While a loop runs, a press in its window's page view is the loop's next click, not a new gesture.
bool DeliverPress(GraphicWindowRecord* w, GfxPoint where) {
    // Keeps one gesture from starting inside another; true means the press is used up. In the
    // tracked window it waits for the next GraphicTrackMouse, and a later press replaces one not
    // yet read. In other windows it is dropped while the loop runs.
    if (!gTracking) return false;
    if (w == gTracking) {
        gPendingPress = true;
        gPendingWhere = {float(where.x), float(where.y)};
    }
    return true;
}

void SelectionSlot(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where, int32_t clicks) {
    if (DeliverPress(w, where)) return;
    SelectToolClick(w, event, float(where.x), float(where.y), clicks);
}
void TextSlot(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where) {
    if (DeliverPress(w, where)) return;
    TextToolClick(w, event, float(where.x), float(where.y));
}
void RotateSlot(GraphicWindowRecord* w, const WinMouseEvent&, GfxPoint where) {
    if (DeliverPress(w, where)) return;
    RotateToolClick(w, float(where.x), float(where.y));
}
void ZoomSlot(GraphicWindowRecord* w, const WinMouseEvent&, GfxPoint where) {
    if (DeliverPress(w, where)) return;
    ZoomToolClick(w, float(where.x), float(where.y));
}
void DrawSlot(GraphicWindowRecord* w, const WinMouseEvent&, GfxPoint where, uint32_t tool, uint32_t) {
    if (DeliverPress(w, where)) return;
    ToolClick(w, float(where.x), float(where.y), tool);
}

} // namespace

void ToolTrackingInstall() {
    // Installing an empty table first yields the table that is edited here. Only five entries are
    // set, so the others it came with go back in unchanged.
    PageViewToolHandlers handlers = PageViewToolHandlersInstall(PageViewToolHandlers{});
    handlers.selection = SelectionSlot;
    handlers.text = TextSlot;
    handlers.rotate = RotateSlot;
    handlers.zoom = ZoomSlot;
    handlers.draw = DrawSlot;
    PageViewToolHandlersInstall(handlers);
}

void ToolTrackingWindowGone(GraphicWindowRecord* w) {
    // Only the flag is set; the loops unwind by themselves at their next Alive test. The null test
    // matters because gTracking is null too when no loop runs.
    if (w && w == gTracking) gTrackingLost = true;
}
