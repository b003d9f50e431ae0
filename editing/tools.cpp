// The creation tools' objects, the removal of objects without extent and the arrow-key nudge.
#include "editing/tools.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/refresh_flags.h"
#include "core/shape_geometry.h"
#include "editing/info_bar_hooks.h"
#include "editing/tool_shaping.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "lists/reference_sync.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

// Turns a tool choice into a new object and tidies up once the pointer has shaped it. ToolPlanFor
// picks the tracking, and ToolMakeObject places an object at the press point, selected and
// current. When tracking is over, ToolFinishCreation drops what still has no extent through
// GraphicRemoveDegenerate and records an undo step only if a selection is left. The arrow-key
// nudge and the rotation angle stand apart from that path; the nudge runs its own sequence of
// move, undo record and refresh.
constexpr float kRoundRectRadius = 16.0f;
constexpr uint16_t kPolyCode = 0xA8;
constexpr uint16_t kPathCode = 0xA9;
constexpr uint16_t kFreeCode = 0xAA;
constexpr uint16_t kDimensionArrow = 0x4000;

// True when the main item has no extent: equal line or curve ends, a box of no width or height, a point list of
// fewer than two points.
bool ItemDegenerate(const uint8_t* item) {
    uint8_t kind = uint8_t(ItemCode(item) & 0xFF);
    switch (kind) {
    case kKindLine: {
        FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1);
        return a.x == b.x && a.y == b.y;
    }
    // Points 0 and 2 are the ends. The middle point is not looked at, so a curve that returns to
    // its start counts as having no extent however far it bulges.
    case kKindCrve: {
        FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 2);
        return a.x == b.x && a.y == b.y;
    }
    case kKindRect:
    case kKindRRct:
    case kKindOval:
    case kKindArc:
    case kKindForm:
    case kKindText: {
        // One zero side is enough: 40 by 0 is degenerate. Negative sizes are not, so a box drawn
        // up or to the left is kept.
        FloatRect r = ItemRect(item);
        return r.w == 0 || r.h == 0;
    }
    case kKindPoly:
    case kKindPath:
    case kKindFree:
        // Only the count matters here; two points at the same place still pass.
        return ItemPointCount(item) < 2;
    default:
        return false;
    }
}

} // namespace

// Tools without a case, kToolFree among them, get the default plan: no tracking, code 0 and step
// 0.
ToolPlan ToolPlanFor(uint32_t tool, int32_t variant) {
    switch (tool) {
    case kToolText:
        return {ToolTracking::Handle, kShapeText, 0};
    case kToolPoint:
        return {variant ? ToolTracking::None : ToolTracking::Move, 0, 0};
    case kToolSymbol:
        return {ToolTracking::Move, 0, 0};
    case kToolLine:
        return {ToolTracking::Line, 0, 0};
    case kToolLineVariant:
        return {ToolTracking::Handle, kShapeLine, 0};
    case kToolCurve:
        return {ToolTracking::Handle, kShapeCurve, 0};
    case kToolPath:
        // The object starts with three points and grows by two, so the count stays odd (3, 5, 7)
        // and each even index is a point the path runs through.
        return {ToolTracking::Points, kShapePath, 2};
    case kToolRoundPoly:
        return {ToolTracking::Points, kShapeRoundPoly, 1};
    case kToolRect:
    case kToolRRect:
        return {ToolTracking::Box, kShapeBox, 0};
    case kToolOval:
        return {ToolTracking::Box, kShapeOval, 0};
    case kToolArc:
        if (variant == 0) return {ToolTracking::Box, kShapeQuarterArc, 0};
        return {ToolTracking::Arc, kShapeArcCircle, 0};
    case kToolPoly:
        return {ToolTracking::Points, kShapePoly, 1};
    case kToolFilledPath:
        return {ToolTracking::Points, kShapeFilledPath, 2};
    case kToolForm:
    case kToolStar:
        return {ToolTracking::Box, kShapeForm, 0};
    default:
        return {};
    }
}

// Success is read from the growth of the object index, not from the constructors' results. The
// zero-sized box and the three equal points give tracking an object that starts without extent.
bool ToolMakeObject(GraphicRecord* g, uint32_t tool, int32_t variant, FloatPoint p, float radius) {
    if (!g || !g->objects) return false;
    int32_t before = ObjIndexCount(g);
    const uint32_t sel = kStatusSelected;
    FloatRect box{p.x, p.y, 0, 0};
    FloatPoint three[3] = {p, p, p};
    switch (tool) {
    case kToolText: {
        TextItemHead head{kKindText, 0, box, 0, 0};
        ObjNewText(g, head, nullptr, FourCC("text"), sel);
        break;
    }
    case kToolPoint:
        ObjNewPoint(g, p, sel);
        break;
    case kToolLine:
        ObjNewLine(g, p.x, p.y, p.x, p.y, sel);
        break;
    case kToolLineVariant:
        // The dimension variant works through the shared Pen before the constructor call.
        // Justification is overwritten, while the arrow bit is ORed in so that the other bits of
        // beginArrow survive.
        if (variant == 2) {
            Pen.justification = 1;
            Pen.beginArrow |= kDimensionArrow;
            ObjNewMeasureLine(g, p.x, p.y, p.x, p.y, nullptr, sel);
        } else {
            ObjNewLine(g, p.x, p.y, p.x, p.y, sel | (variant == 1 ? kFlagArrows : 0));
        }
        break;
    case kToolCurve: {
        const float points[6] = {p.x, p.y, p.x, p.y, p.x, p.y};
        ObjNewCurve(g, points, sel | (variant == 1 ? kFlagArrows : 0));
        break;
    }
    case kToolPath:
        ObjNewPath(g, three, 3, kPathCode, sel);
        break;
    case kToolRoundPoly:
        // Only the first two of the three equal points are passed; the path tools pass all three.
        ObjNewPolyRadius(g, three, 2, radius, sel);
        break;
    case kToolRect:
        ObjNewRect(g, p.x, p.y, 0, 0, sel);
        break;
    case kToolRRect:
        ObjNewRRect(g, box, kRoundRectRadius, sel);
        break;
    case kToolOval:
        ObjNewOval(g, box, sel);
        break;
    case kToolArc:
        if (variant == 2) {
            Pen.justification = 1;
            Pen.beginArrow |= kDimensionArrow;
            ObjNewMeasureArc(g, box, 0, 90, nullptr, sel);
        } else if (variant == 1) {
            ObjNewArc(g, box, 0, 90, sel | kFlagArrows);
        } else {
            // The plain arc starts at 270 degrees and the other variants at 0, in step with
            // ToolPlanFor, which tracks only variant 0 as a quarter arc in a box.
            ObjNewArc(g, box, 270, 90, sel);
        }
        break;
    case kToolPoly:
        ObjNewPoly(g, three, 2, kPolyCode, sel);
        break;
    case kToolFilledPath:
        ObjNewFilledPath(g, three, 3, kPathCode, sel);
        break;
    case kToolForm:
        ObjNewForm(g, box, 5, 0, sel);
        break;
    case kToolStar:
        ObjNewForm(g, box, 5, 128, sel);
        break;
    case kToolFree:
        ObjNewPoly(g, three, 2, kFreeCode, sel);
        break;
    default:
        // kToolSymbol ends here too: it has a tracking plan, but its object is not made by this
        // function.
        return false;
    }
    // A new entry is taken to be the last one, and indexes count from 1: with 4 entries before and
    // 5 after, entry 5 is measured and becomes current.
    int32_t after = ObjIndexCount(g);
    if (after <= before) return false;
    ObjectEntry* e = ObjIndexEntry(g, after);
    ObjUpdateBounds(g, e);
    g->selIndex = after;
    return true;
}

// Entries are only marked, never taken out of the index, so the count read once and the entry
// numbers stay valid during the loop.
int32_t GraphicRemoveDegenerate(GraphicRecord* g, int32_t first) {
    if (!g || !g->objects) return 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = std::max(first, 1); i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if ((e->status & (kStatusSelected | kStatusDeleted)) != kStatusSelected || !ObjIsEditable(g, e)) continue;
        uint8_t* block = ObjGetBlock(g, e->offset);
        if (!block) continue;
        bool degenerate = false;
        // Stops at the first main item without extent; a single one condemns the whole entry.
        for (uint8_t* item = ObjBlockItemFirst(block); item && !degenerate; item = ObjBlockItemNext(block, item))
            if (ItemIsMain(ItemCode(item))) degenerate = ItemDegenerate(item);
        if (!degenerate) continue;
        // Invalidated first, while the entry is still marked selected and not deleted.
        GraphicInvalEntry(g, e);
        e->status = (e->status | kStatusDeleted) & ~kStatusSelected;
        if (g->selCount > 0) g->selCount -= 1;
    }
    // This is the record's whole selection count, not the number of survivors from `first` on.
    // ToolFinishCreation relies on it to tell whether anything is left.
    return g->selCount;
}

bool ToolFinishCreation(GraphicRecord* g, int32_t first) {
    // The removal has to come before the undo record, so that dropped objects are no longer
    // selected when the selection is recorded. A click without a drag therefore leaves no undo
    // step for such an object.
    if (GraphicRemoveDegenerate(g, first) <= 0) return false;
    UndoRecordSelection(g, first);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    return true;
}

void SelectionNudge(GraphicRecord* g, float dx, float dy) {
    // The view height is the divisor below, so an empty view ends the nudge here.
    if (!g || g->view.h <= 0) return;
    // With a page height of 1600 and a view height of 800, a step of -1 becomes -2 units; with 400
    // and 800 the ratio 0.5 is raised to 1.
    float unit = std::max(g->page.h / g->view.h, 1.0f);
    dx *= unit;
    dy *= unit;
    ListRefreshFlagsClear();
    GraphicDragSelectionBy(g, dx, dy);
    GraphicRelinkAfterMove(g);
    // The undo record gets the scaled distance, the same one handed to the drag, not the raw key
    // step.
    UndoRecordMove(g, dx, dy, 0);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    GraphicUpdateSelection(g);
    GraphicRefreshInfo(g);
    ListsRefreshAfterMove();
}

bool SelectionNudgeKey(GraphicRecord* g, uint32_t character) {
    if (!g || GraphicSelectionCount(g) == 0) return false;
    switch (character) {
    case 28:
        SelectionNudge(g, -1, 0);
        return true;
    case 29:
        SelectionNudge(g, 1, 0);
        return true;
    case 30:
        SelectionNudge(g, 0, -1);
        return true;
    case 31:
        SelectionNudge(g, 0, 1);
        return true;
    default:
        return false;
    }
}

float RotateAngleOf(FloatPoint k, FloatPoint p, bool shift, float start) {
    float a = float(std::round(GeoVectorAngle(p.x - k.x, p.y - k.y)));
    if (!shift) return a;
    double d = a - start;
    // Half a step is added in the direction of d before truncating, so both directions round
    // alike. With start 10 and an angle of 50, d is 40, 47.5 / 15 truncates to 3 and the result is
    // 55. With start 40 and angle 0, the result is -5: the sum is not brought back into a 0 to 360
    // range.
    double d15 = 15.0 * std::trunc(d >= 0 ? (d + 7.5) / 15.0 : (d - 7.5) / 15.0);
    return float(start + d15);
}
