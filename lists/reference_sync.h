// Reference sync: keeps the symbol references of symData and the label fields of the pages in step after symbols
// are placed, deleted or moved and after the tables change, and tells the list windows what to rebuild or redraw.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"

struct Win; // platform window

// Sync sequences.
void SymRefSyncView(GraphicRecord* g);
// The same for a page none of whose entries before entry `first` is selected: only the symbols from there on are
// looked for (a placement's new symbol is found without walking the page).
void SymRefSyncViewFrom(GraphicRecord* g, int32_t first);
void SymRefSyncAfterEdit(GraphicRecord* g);
void SymRefSyncAfterDelete(GraphicRecord* g);
void GraphicDeleteSymbolRefs(GraphicRecord* g);
// `point` is the moved placed-symbol item's reference point.
void SymRefUpdatePosition(GraphicRecord* g, FloatPoint point, uint32_t r);
void GraphicRelinkAfterMove(GraphicRecord* g);
inline constexpr auto& SymRefRelinkMoved = GraphicRelinkAfterMove;
void GraphicRegisterSymbol(GraphicRecord* g, ObjectEntry* head);
// The same for a symbol as a page file stored it: its wire numbers keep the labels they were saved with, which only a
// renumbering command changes.
void GraphicRegisterStoredSymbol(GraphicRecord* g, ObjectEntry* head);
// The same for a symbol read from a drawing file into a page (SVG): registered as placed, with its follow-ups, but
// its wire numbers keep the labels the file shows.
void GraphicRegisterImportedSymbol(GraphicRecord* g, ObjectEntry* head);
// The reference of a placed symbol's 'symb' block (item 0xB1) at the reference point: kind, position code (page
// number times 10 plus the column), page, point, library symbol, article type and name; the item names it. 0 for an
// item of kind 0.
uint32_t SymRefNewSymb(GraphicRecord* g, uint8_t* item, FloatPoint point);
// SymRefNewSymb, and a terminal or alias terminal gets its record of the terminal plan.
uint32_t SymRefCreateForSymbol(GraphicRecord* g, uint8_t* item, FloatPoint point);
// The reference of an article placed on a mounting rail (item 0xB2, a 'work' block): its rail link becomes 1.
uint32_t SymRefNewWork(GraphicRecord* g, uint8_t* item, FloatPoint point);
// SymRefNewWork, and the cabinet lists are built again (not in the middle edition, which keeps none).
uint32_t SymRefCreateForRail(GraphicRecord* g, uint8_t* item, FloatPoint point);
// The text of a page or document field for a reference: code bits 4 to 7 0x20 a page field of the reference's page,
// 0x10 a document text (bits 0 to 3 the text's number, cut to 255). False when the text is empty.
bool FieldCodeGetText(ShortString& out, uint32_t ref, uint32_t code);
// Binds one label field of a symbol to the symbol's reference (0 for none): a connection label adds its pin, a
// contact-slot field makes a slot of the reference and is bound to that slot, an article field sets the article
// type's field, a denotation and text n (Tx1 to Tx4, n from 1) set the reference's texts. The index the field is
// bound to.
uint32_t SymRefBindField(uint8_t* item, uint32_t ref, int n = 0);

// The references of one placed symbol's 'symb' (0xB1) or 'work' (0xB2) item deleted (SymRefDelete) and the item
// unbound; the list refresh flags tell what changed.
void SymRefUnlinkSymb(GraphicRecord* g, uint8_t* item);
void SymRefUnlinkWork(GraphicRecord* g, uint8_t* item);

// Table maintenance.
void SymRefDelete(uint32_t r);
void PgeDeleteSymRefs(uint32_t page);
// Deletes a page of the project: its references go, the record is flagged deleted (0x8000) and keeps its place in
// the table (and its file number, so that saving removes the page's file), its names lose one use, its drawing and
// PDF document are released, and its number, names and texts are cleared.
void PgeDelete(uint32_t page);
// Releases the PDF document the page record holds.
void PgeReleasePdf(uint32_t page);
void PgeDropPdfDocument(uint32_t page);
void SymRefRequestAttach(uint32_t kind);
void SymRefPositionChanged(uint32_t kind, uint32_t r);
void SymRefDispatchMoved();
void SymRefDispatchMovedIfRequested();

// Label fields of a page view.
bool SymbolRefreshChangedFields(GraphicRecord* g, ObjectEntry* head);
void GraphicRefreshChangedFields(GraphicRecord* g);
void GraphicRefreshMarkedFields(GraphicRecord* g);
inline constexpr auto& GraphicRefreshChangedFieldsAndClear = GraphicRefreshMarkedFields;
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
