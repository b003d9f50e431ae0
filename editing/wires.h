// Wires attached to moved objects: in follow mode the wire ends, points and wire-like symbols touching the selection
// are marked before a drag and move with it; in insert mode a symbol dropped onto a straight wire cuts it between
// two of its connection points and lifting it out again joins the pieces.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"

// Drag mode bits, kept in the record's objPart while a drag runs.
constexpr int32_t DragModeFollow = 64;
constexpr int32_t DragModeInsert = 128;
constexpr int32_t DragModeMarked = 4096;
// Window view options that switch the modes on.
constexpr uint32_t kWindowWiresFollow = 0x40;
constexpr uint32_t kWindowSymbolsInWires = 0x80;
// Record flags (the kind word): the first drag of fresh copies neither pulls nor cuts wires.
constexpr uint32_t SkipFollowOnce = 0x40;
constexpr uint32_t SkipInsertOnce = 0x80;
// Entry mark of an object that follows the drag, and the item code bits saying which coordinates follow.
constexpr uint32_t FollowMark = 0x40000;
constexpr uint16_t kFollowStartX = 0x1000;
constexpr uint16_t kFollowStartY = 0x2000;
constexpr uint16_t kFollowEndX = 0x4000;
constexpr uint16_t kFollowEndY = 0x8000;
constexpr uint16_t FollowBits = 0xF000;

// Sets the drag mode from the window's options and the record's skip flags (pages only); Option held keeps wires
// from following.
void GraphicWireModeBegin(GraphicRecord* g, uint32_t windowOptions);
// Clears the skip flags; insert mode when the window has it (before a symbol is placed, before Cut and Delete).
void GraphicWireModeReset(GraphicRecord* g, uint32_t windowOptions);
// Follow mode: marks what touches the selection. Otherwise heals wires at the selection's old place.
void WireFollowBegin(GraphicRecord* g);
// Moves the marked parts by the step the selection just moved.
void WireFollowMove(GraphicRecord* g, float dx, float dy);
// Follow mode: clears the marks. Otherwise cuts wires at the selection's new place.
void WireFollowEnd(GraphicRecord* g);

void ObjMarkAttached(GraphicRecord* g, struct ObjectEntry* entry);
void WireMarkAttached(GraphicRecord* g, FloatPoint a, FloatPoint b, uint16_t bits);

// Insert mode only: cut the wires running through two connection points of a selected symbol / join the two
// pieces on either side of a selected symbol.
void GraphicInsertSymbolsInWires(GraphicRecord* g);
void GraphicHealWires(GraphicRecord* g);
// The connection points of the symbol whose head is entry `head`, into the point buffer; their number.
int32_t SymbolCollectPins(GraphicRecord* g, int32_t head);
void GraphicSplitWires(GraphicRecord* g, const FloatBounds& symbolBounds);
// Cuts a line at the first two collected points lying on it; true with the cut-off piece.
bool WireCutAtPins(uint8_t* lineItem, FloatPoint piece[2]);
// Appends a plain line with the pen's line style and that status; its entry number.
int32_t WireNewLine(GraphicRecord* g, const FloatPoint piece[2], uint32_t status);
void WireJoinAtPins(GraphicRecord* g, const FloatBounds& symbolBounds);
