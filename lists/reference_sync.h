// Reference sync: keeps the symbol references of symData and the label fields of the pages in step after symbols
// are placed, deleted or moved and after the tables change, and tells the list windows what to rebuild or redraw.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"

struct Win; // platform window

// Sync sequences.
void SymRefSyncView(GraphicRecord* g);
void SymRefSyncAfterEdit(GraphicRecord* g);
void SymRefSyncAfterDelete(GraphicRecord* g);
void GraphicDeleteSymbolRefs(GraphicRecord* g);
// `point` is the moved placed-symbol item's reference point.
void SymRefUpdatePosition(GraphicRecord* g, FloatPoint point, uint32_t r);
void GraphicRelinkAfterMove(GraphicRecord* g);
void GraphicRegisterSymbol(GraphicRecord* g, ObjectEntry* head);
// The same for a symbol as a page file stored it: its wire numbers keep the labels they were saved with, which only a
// renumbering command changes.
void GraphicRegisterStoredSymbol(GraphicRecord* g, ObjectEntry* head);
uint32_t SymRefCreateForSymbol(GraphicRecord* g, uint8_t* item, FloatPoint point);
// The reference of an article placed on a mounting rail (item 0xB2): its rail link becomes 1 and the cabinet lists
// are built again.
uint32_t SymRefCreateForRail(GraphicRecord* g, uint8_t* item, FloatPoint point);

// Table maintenance.
void SymRefDelete(uint32_t r);
void PgeDeleteSymRefs(uint32_t page);
// Deletes a page of the project: its references go, the record is flagged deleted (0x8000) and keeps its place in
// the table (and its file number, so that saving removes the page's file), its names lose one use, its drawing and
// PDF document are released, and its number, names and texts are cleared.
void PgeDelete(uint32_t page);
// Releases the PDF document the page record holds.
void PgeReleasePdf(uint32_t page);
void PgeCopyToGraphic(uint32_t page, GraphicRecord* g);
void SymRefRequestAttach(uint32_t kind);
void SymRefPositionChanged(uint32_t kind, uint32_t r);
void SymRefDispatchMoved();
void SymRefDispatchMovedIfRequested();

// Label fields of a page view.
bool SymbolRefreshChangedFields(GraphicRecord* g, ObjectEntry* head);
void GraphicRefreshChangedFields(GraphicRecord* g);
void GraphicRefreshChangedFieldsAndClear(GraphicRecord* g);
void GraphicInvalChangedFields(GraphicRecord* g);
void WindowRefreshChangedFieldsAndClear(Win* window);
void WindowInvalChangedFields(Win* window);

// List windows.
void ListsRefreshAfterMove();
void ListsRebuildWindows();
void ListsRebuildIfRequested();
void ListsRefreshPinColumns();
void TerminalsRenumbered();
void CablesRenumbered();
