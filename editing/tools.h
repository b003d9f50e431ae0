// The creation tools: the object a tool makes at the press point and how its tracking shapes it, the removal of
// objects that came out without extent, and the arrow-key nudge of the selection.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"

// Tool numbers of a drawing window.
constexpr uint32_t kToolSelect = 0;
constexpr uint32_t kToolText = 1;
constexpr uint32_t kToolSymbol = 2;
constexpr uint32_t kToolPoint = 3;
constexpr uint32_t kToolLine = 4;
constexpr uint32_t kToolLineVariant = 5;
constexpr uint32_t kToolCurve = 6;
constexpr uint32_t kToolPath = 7;
constexpr uint32_t kToolRoundPoly = 8;
constexpr uint32_t kToolRect = 9;
constexpr uint32_t kToolRRect = 10;
constexpr uint32_t kToolOval = 11;
constexpr uint32_t kToolArc = 12;
constexpr uint32_t kToolPoly = 13;
constexpr uint32_t kToolFilledPath = 14;
constexpr uint32_t kToolForm = 15;
constexpr uint32_t kToolStar = 16;
constexpr uint32_t kToolRotate = 17;
constexpr uint32_t kToolZoom = 18;
constexpr uint32_t kToolFree = 20;

// How a creation tool follows the pointer after its object is made.
enum class ToolTracking {
    None,   // nothing follows (a free polyline, or no object)
    Move,   // the new object moves with the pointer (point)
    Line,   // lines along a direction
    Handle, // one handle, Shift keeps 45 degrees
    Box,    // a box corner, Shift keeps a square
    Arc,    // two phases: the circle while held, the sweep until the next press
    Points, // multi-click paths and polygons
};

struct ToolPlan {
    ToolTracking tracking = ToolTracking::None;
    int32_t code = 0; // creation code handed to GraphicDragHandle
    int32_t step = 0; // points added a click (Points)
};

// The tracking of a tool with its variant (the tool bar value of the tool's variant item).
ToolPlan ToolPlanFor(uint32_t tool, int32_t variant);
// Makes the tool's object at p, selected and current; false when the tool makes none. radius is the window's
// current polygon radius.
bool ToolMakeObject(GraphicRecord* g, uint32_t tool, int32_t variant, FloatPoint p, float radius);
// Marks the selected editable objects without extent deleted; the selection count left. With `first`, none before
// that entry is selected (a tool's new objects follow what was there): the entries from there on are looked at.
int32_t GraphicRemoveDegenerate(GraphicRecord* g, int32_t first = 1);
// After a creation: when something is left selected, one undo step and the page marked modified; true then.
bool ToolFinishCreation(GraphicRecord* g, int32_t first = 1);

// An arrow key (28 left, 29 right, 30 up, 31 down) moves the selection by one view pixel, at least one unit; false
// for any other key or no selection.
bool SelectionNudgeKey(GraphicRecord* g, uint32_t character);
void SelectionNudge(GraphicRecord* g, float dx, float dy);
inline constexpr auto& GraphicNudgeSelection = SelectionNudge;

// The angle of p seen from the centre k in whole degrees; with shift in 15-degree steps from start.
float RotateAngleOf(FloatPoint k, FloatPoint p, bool shift, float start);
