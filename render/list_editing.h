// What the page view's editing of a list table needs from the table: which cells accept typing, where a cell lies,
// the text and style an edited cell starts from, dragging the title height and column widths, replacing the
// table's settings, the row source number, and text attributes stored per column.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"

constexpr uint32_t kModifierShift = 0x200;

int32_t ListCellEditable(const uint8_t* item, GraphicRecord* g, uint32_t blockOffset, int32_t column, int32_t row);
// The next editable cell (column << 8 | row); the previous one when modifiers has Shift.
int32_t ListNextCell(GraphicRecord* g, ObjectEntry* entry, int32_t column, int32_t row, uint32_t modifiers);
void ListCellRect(FloatRect& out, GraphicRecord* g, uint32_t blockOffset, const uint8_t* item, int32_t column,
                  int32_t row);
// The current cell's frame on the page: the table turned with its rotation about its frame's corner, the bounds of
// the turned cell.
void ListCurrentCellFrame(GraphicRecord* g, ObjectEntry* entry, FloatRect& out);
// The current cell as the table lays it out before it is turned, and the turn: the table's rotation in degrees (0 for
// none), about the corner of its frame.
float ListCurrentCellUnturned(GraphicRecord* g, ObjectEntry* entry, FloatRect& cell, FloatPoint& corner);
// The current cell's text and flags; loads the cell's (or the title's) style into the pen.
int32_t ListEditCellText(GraphicRecord* g, ObjectEntry* entry, ShortString& out);
void ListSetHeaderHeight(GraphicRecord* g, uint8_t* item, float y);
void ListSetColumnWidth(GraphicRecord* g, uint32_t blockOffset, uint8_t* item, float x, int32_t column);
void ListColumnTitleLines(uint8_t* columnItem, const uint8_t* title, int32_t length);
bool ObjListGetHead(GraphicRecord* g, ObjectEntry* entry, uint8_t* out48);
// Takes choice, number, first, count, header, height and kind from the new head; a changed count replaces the
// rows by empty ones. Returns the byte change of the block.
int32_t ObjListReplaceHead(GraphicRecord* g, ObjectEntry* entry, const uint8_t* head48);
void ListSetNumber(GraphicRecord* g, ObjectEntry* entry, uint16_t number);
void GraphicSetListNumber(GraphicRecord* g, uint16_t number);

// Text attributes of the current cell's column (title or cell style), or of every column in both styles when the
// table has no current cell. 1 when something was set.
int32_t ObjListSetFont(GraphicRecord* g, ObjectEntry* entry, uint16_t font);
inline constexpr auto& ListSetTextFont = ObjListSetFont;
int32_t ObjListSetFace(GraphicRecord* g, ObjectEntry* entry, uint32_t command);
inline constexpr auto& ListSetTextFace = ObjListSetFace;
int32_t ObjListSetSize(GraphicRecord* g, ObjectEntry* entry, float size);
inline constexpr auto& ListSetTextSize = ObjListSetSize;
int32_t ObjListSetJust(GraphicRecord* g, ObjectEntry* entry, uint16_t justification);
inline constexpr auto& ListSetTextJust = ObjListSetJust;
int32_t ObjListSetColor(GraphicRecord* g, ObjectEntry* entry, uint32_t add, uint32_t mask);
inline constexpr auto& ListSetTextColor = ObjListSetColor;
int32_t ObjListSetTextStyle(GraphicRecord* g, ObjectEntry* entry);
inline constexpr auto& ListApplyTextPen = ObjListSetTextStyle;
// The face after a face command: 0 plain; below 0x1000 condense or extend keep the low bits, others add; from
// 0x1000 on a mask.
uint16_t TextFaceApply(uint16_t face, uint32_t command);
