// State of the Object, Layout and Special menus for the front drawing window: which items are enabled, which carry a
// check mark, and the titles that follow the window's options, parts, zoom and values.
#pragma once

#include <cstdint>

struct GraphicRecord;
struct GraphicWindowRecord;
struct Menu;
struct Win;

void ObjectMenuUpdate(Menu* menu, Win* window);
// The Object menu's items enabled for the drawing: none while its in-place editor is open (or without a drawing);
// otherwise Distribute from 3 selected objects, Multiple Lines always, the list items on pages only (Change List
// for one selected list table), every other item from 1 selected object.
void ObjectMenuItemsUpdate(Menu* menu, GraphicRecord* g);
void LayoutMenuUpdate(Menu* menu, Win* window);
void SpecialMenuUpdate(Menu* menu, Win* window);

// The scale submenu's item of the drawing's scale: 1:1 1, 1:2 2, 1:5 3, 1:10 4, 1:20 5, 1:50 6, 1:100 7, 2:1 8,
// 5:1 9, 10:1 10, any other 12; 1 without a drawing or in points.
int32_t ScaleToItem(const GraphicRecord* g);
// Radio checks of the unit and scale submenus (Layout and the style bar's cells). The scale offers only 1:1 while
// the unit is pt. Without a drawing both check item 1 and disable every item.
void UnitMenuUpdate(Menu* submenu, const GraphicWindowRecord* w);
void ScaleMenuUpdate(Menu* submenu, const GraphicWindowRecord* w);
// Checks of the designation-format submenu for the display flags.
void KenFormatMenuUpdate(Menu* submenu, uint32_t flags);

// One Layout item (or all from the zoom items on) and one Special item evaluated again for the record's window, when
// it is the front window.
void LayoutMenuRefreshItem(GraphicWindowRecord* w, int item);
void LayoutMenuUpdateZoom(GraphicWindowRecord* w);
