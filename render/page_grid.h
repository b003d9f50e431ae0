// The grid the page view draws between the sheet and the objects when the window's grid is on: on a page the
// drawing frame's zones (major lines), their subdivision by the preferences' grid spacing (minor lines) and the zone
// labels around the frame; on a symbol canvas a unit grid that thins out at small zooms and the origin cross.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry_types.h"
#include "platform/gfx.h"

struct GraphicRecord;
struct GraphicWindowRecord;

// Grid lines across an integral clip rectangle (page-view coordinates) into the context, through DrawGridLinesH and
// DrawGridLinesV: from the origin both ways at the step, leaving out every skip-th line counted from the origin (the
// origin line itself is drawn; a skip below 1 leaves out every line), at rounded positions; stroked together.
// Horizontal lines span the clip's width, vertical lines its height.
void GridDrawHLines(GfxContext* ctx, double originY, double step, const GfxRect& clip, int32_t skip);
void GridDrawVLines(GfxContext* ctx, double originX, double step, const GfxRect& clip, int32_t skip);

// The stroke colour of minor (level = the preferences' light level) or major lines (dark level): the grid colour's
// components, each 0 replaced by the level; complemented when the draw mode is inverted.
GfxColor GridStrokeColor(uint32_t rgb, double level, bool inverted);
void GridSetStrokeColor(GfxContext* ctx, double level);

// The window's grid for the dirty rectangle; nothing unless the window's view options have 0x20 and the record has
// a unit record.
void PageViewDrawGrid(GraphicWindowRecord* w, GfxContext* ctx, const GfxRect& dirty);
void GridDrawPage(GfxContext* ctx, GraphicRecord* g, const GfxRect& dirty, const FloatRect& gridFrame, double z);
void GridDrawCanvas(GfxContext* ctx, GraphicRecord* g, const GfxRect& dirty, double major, double z, int32_t n);
void GridDrawOrigin(GfxContext* ctx, GraphicRecord* g, double z);
// The number of subdivisions a canvas grid shows for a major step in points: 1 at 7 points or less, else the unit's
// subdivisions halved until a division is at least 7 points.
int32_t GridCanvasDivisions(double major, int32_t subdivisions);
// True when a page gets only row letters on its left: A4 portrait or A3 landscape with the frame's bottom above
// 1052.5 units, A4 landscape with the bottom above 745.
bool GridUsesRowLetters(int16_t pageFormat, const FloatRect& frame);

// One zone label: its character and where it is drawn (baseline start, page-view coordinates).
struct GridLabel {
    std::string text;
    double x, y;
};
// Row letters at the minor row lines (reduced labels) and the zone labels on all four sides (full labels), for the
// frame and grid mapped into the view (frame in view points; origin the first column and row lines' view positions
// of the grid frame's origin; steps the zone width and height in view points).
std::vector<GridLabel> GridRowLetters(const GfxRect& clip, const GfxRect& frame, double firstRowLine, double minorStep,
                                      double z);
std::vector<GridLabel> GridZoneLabels(const GfxRect& clip, const GfxRect& frame, double originX, double originY,
                                      double columnStep, double rowStep, double z);
void GridDrawRowLetters(GfxContext* ctx, const GfxRect& clip, const GfxRect& frame, double firstRowLine,
                        double minorStep, double z);
void GridDrawZoneLabels(GfxContext* ctx, const GfxRect& clip, const GfxRect& frame, double originX, double originY,
                        double columnStep, double rowStep, double z);
