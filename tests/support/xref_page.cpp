// Pages for the cross-reference tests.
#include "support/xref_page.h"

#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"

// Builds cross-reference test pages: one function makes the page's drawing record, and the others
// append wires, symbols and connection fields through the core object constructors. Frames are
// worked out from the point given, so a symbol at (50, 50) gets the frame from (40, 40) to (60,
// 60).
GraphicHandle NewXrefPage(uint32_t page, int16_t number) {
    GraphicHandle g = NewTestPage(uint16_t(number));
    g->owner = int32_t(page);
    g->pageNumber = number;
    g->pfad = {0, 0, 100, 100};
    return g;
}

void DrawWire(GraphicRecord* g, float x1, float y1, float x2, float y2) {
    ObjNewLine(g, x1, y1, x2, y2, 0);
}

int32_t DrawSymbolHead(GraphicRecord* g, uint32_t kind, float x, float y, uint32_t status) {
    ObjNewSymbolBegin(g, {x - 10, y - 10, 20, 20}, 0, status);
    // Read before the placed-symbol item is added, while the head is still the last entry.
    int32_t head = ObjIndexCount(g);
    SymbItem item{};
    item.head = {kKindSymb, sizeof(SymbItem)};
    item.frame = {x - 10, y - 10, 20, 20};
    item.kind = kind;
    ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, y});
    return head;
}

void DrawConnectionField(GraphicRecord* g, float x, float y, uint32_t ref, uint32_t fieldKind,
                         const std::string& label) {
    FieldItemHead head{};
    head.frame = {x, y - 8, 20, 8};
    head.argument = fieldKind;
    head.reference = ref;
    ObjNewAns(g, head, {x, y}, ShortStringFrom(label), 0);
}
