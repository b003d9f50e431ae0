// Pages for the cross-reference tests: a page record with its drawing record, and one-line builders for the wires,
// connection fields and symbols drawn on it.
#pragma once

#include <cstdint>
#include <string>

#include "core/graphic_record.h"
#include "support/graphic_handle.h"

// A drawing record bound to the page record `page` with the given number, path columns 100 units wide from x 0.
GraphicHandle NewXrefPage(uint32_t page, int16_t number);
// A straight wire.
void DrawWire(GraphicRecord* g, float x1, float y1, float x2, float y2);
// The head of a symbol group of that kind at (x, y) with that status, and its placed-symbol item; the entry number
// of the head. The caller adds the label fields and ends the group (ObjNewSymbolEnd).
int32_t DrawSymbolHead(GraphicRecord* g, uint32_t kind, float x, float y, uint32_t status);
// A connection field of reference `ref` at the point; fieldKind carries the class bits of the symbol's kind.
void DrawConnectionField(GraphicRecord* g, float x, float y, uint32_t ref, uint32_t fieldKind,
                         const std::string& label = "");
