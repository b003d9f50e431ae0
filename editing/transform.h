// Moving and transforming the selection: offsets for drags, nudges and placing inserted objects; scale, mirror and
// rotate about the selection's centre. Every object kind keeps its geometry in its main item, so each is told
// item by item; a selected group or symbol head takes its members along.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"

// The symbol reference of a moved placed symbol learns its new position (reference point rounded to 16-bit
// integers, reference index from the symbol item). By default the project's reference table takes it (position,
// position code and the marks that make the partners' texts follow); tests may record the calls instead.
using SymRefMoveToFn = void (*)(GraphicRecord* g, QDPoint reference, uint32_t symRef);
extern SymRefMoveToFn SymRefMoveToHook;
void SymRefMoveTo(GraphicRecord* g, QDPoint reference, uint32_t symRef);

// Interactive move of every selected, unlocked object on an editable layer (and its group members); with Control
// held label fields leave their connection points at the pins. The selection rect moves along; not recounted.
void GraphicDragSelectionBy(GraphicRecord* g, float dx, float dy);
// Places just-inserted objects: every selected object on an editable layer, locked or not, without relinking;
// selCount becomes the number of top-level objects moved.
void GraphicMoveSelection(GraphicRecord* g, float dx, float dy);
// Moves the selected entries from entry `first` on (with the members of their groups) and leaves the others and the
// selection count alone; the number of top-level entries moved.
int32_t GraphicMoveSelectionFrom(GraphicRecord* g, int32_t first, float dx, float dy);
// Centre of the box over the characteristic points of the selected objects; (0, 0) when nothing is selected.
void GraphicSelectionCenter(GraphicRecord* g, FloatPoint& out);

// Applies the matrix to every selected, unlocked object on an editable layer and its members; angle is the rotation
// in degrees being applied (0 for scaling and mirroring, which then also scale attribute sizes).
void GraphicTransformSelection(GraphicRecord* g, const AffineMatrix& m, float angle);
// options bit 0x10000 scales line widths as well; text sizes scale in any case.
constexpr uint32_t kScaleLineWidths = 0x10000;
void GraphicScaleSelection(GraphicRecord* g, FloatPoint centre, float factor, uint32_t options);
// direction 1 mirrors about the vertical line through the centre, any other value about the horizontal line.
void GraphicFlipSelection(GraphicRecord* g, FloatPoint centre, int32_t direction);
void GraphicRotateSelection(GraphicRecord* g, float cx, float cy, float angle);

// Per-item transforms (the pen's rotation is the rotation of the item being transformed).
// angle: the rotation being applied (0 for scaling and mirroring).
void RectTransform(const AffineMatrix& m, FloatRect& r, float angle = 0);
void TextRectTransform(const AffineMatrix& m, FloatRect& r, float angle);
void AttrScale(const AffineMatrix& m, uint8_t* item);
void RailTurn(uint8_t* item, float angle);
