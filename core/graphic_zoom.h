// Zoom of a drawing window: the sheet's place in the page view, the view matrix and the zoom steps.
#pragma once

#include <cstdint>

struct GraphicWindowRecord;
struct GraphicRecord;

// Zoom percentages: entry 0 the current fit value, then the fixed steps.
extern int16_t ZoomSteps[16];
// The zoom steps with the fit value 25.
void ZoomStepsInit();

// The zoom percentage that fits the record's sheet into a frame of the given size, truncated.
int32_t GraphicZoomFitValue(const GraphicRecord* g, float width, float height);
// Lays out the record's view and matrix for the window's zoom.
void GraphicViewFromZoom(GraphicWindowRecord* w);
inline constexpr auto& GraphicZoomViewRect = GraphicViewFromZoom;
// The zoom percentage of the window's zoom step (the fit value below step 1, 100 above step 11).
void GraphicWindowUpdateZoom(GraphicWindowRecord* w);
// The next zoom step down or up; 1 when the zoom changed, else 0.
int32_t GraphicZoomOut(GraphicWindowRecord* w);
int32_t GraphicZoomIn(GraphicWindowRecord* w);
