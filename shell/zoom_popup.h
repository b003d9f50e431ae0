// The zoom box of the drawing windows: a click shows it pressed and opens the zoom menu beside it.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"

struct GraphicWindowRecord;
struct Menu;

// The zoom menu with the window's zoom checked: 1 Fit Page, 2 to 10 the steps 25 % to 800 %, 11 Zoom In, 12 Zoom
// Out. *marked is the checked entry. The caller releases it.
Menu* ZoomPopupMenu(const GraphicWindowRecord* w, int32_t* marked);
// Entry k chosen: 1 to 10 set the zoom index k - 1; Zoom In raises it by one unless it is above 10, Zoom Out lowers
// it by one unless it is below 2. False when the zoom stays as it was.
bool ZoomPopupChoose(GraphicWindowRecord* w, int32_t entry);
// Opens the menu at the zoom box's top-right corner (window coordinates of the content view), the checked entry
// under the pointer; only with a drawing.
void ZoomPopup(GraphicWindowRecord* w, const FloatRect& box);
// The press: the box is shaded in the window's overlay while the menu is open, and cleared afterwards.
void ZoomBoxClick(GraphicWindowRecord* w);
