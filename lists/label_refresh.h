// Label refresh: which label fields, dynamic text fields and list tables of a page view are rewritten or redrawn
// after a change of the project's tables, and the same for every window that shows such data.
#pragma once

#include <cstdint>
#include <functional>

#include "core/graphic_record.h"
#include "core/object_store.h"

struct Win; // platform window

// Page views. "Redrawn" means the element's area is invalidated in the window that shows the record; "rewritten"
// means its text is formed again from the tables and its frame recomputed.
void GraphicRefreshDesignations(GraphicRecord* g);
void GraphicRefreshWindowDesignations(GraphicRecord* g);
// A page document's page after the designation format changed: its designation fields rewritten, the designation,
// position and contact-position fields redrawn, the page and document fields (groups 32 and 48) and the list tables
// of the device and connection kinds (0x500, 0xE00) redrawn.
void GraphicRefreshDesignationFormat(GraphicRecord* g);
void GraphicRefreshAnl(GraphicRecord* g);
void GraphicRefreshOrt(GraphicRecord* g);
// ref -1: every article field.
void GraphicRefreshArticleFields(GraphicRecord* g, int32_t ref);
inline constexpr auto& GraphicRefreshArticleOfRef = GraphicRefreshArticleFields;
// type -1: every article field.
void GraphicRefreshArticleOfType(GraphicRecord* g, int32_t type);
void GraphicRefreshText(GraphicRecord* g, uint32_t ref, int n);
void GraphicRefreshPageNumber(GraphicRecord* g);
// Table kind as in bits 8 to 11 of a list table's kind word (0x600 terminals, 0xE00 connections, ...).
void GraphicRefreshListTables(GraphicRecord* g, uint32_t tableKind);
// Every list table of the drawing, whatever its kind, computed and drawn again.
void GraphicRefreshListElements(GraphicRecord* g);
void GraphicRefreshMemos(GraphicRecord* g);
inline constexpr auto& MemoRefreshAll = GraphicRefreshMemos;
// The dynamic fields of the code and the page tables are redrawn; symbols whose free text fields show that page field
// take its new value and are laid out again.
void GraphicRefreshFieldCode(GraphicRecord* g, uint16_t code);
// kind -1: every label field.
void GraphicInvalLabelFields(GraphicRecord* g, int32_t kind);

void WindowRefreshAnl(Win* window);
void WindowRefreshOrt(Win* window);
void WindowRefreshArticleOfRef(Win* window, int32_t ref);
void WindowRefreshArticleOfType(Win* window, int32_t type);
void WindowRefreshText(Win* window, uint32_t ref, int n);
void WindowRefreshFieldCode(Win* window, uint16_t code);
void WindowRefreshListTables(Win* window, uint32_t tableKind);
void WindowRefreshPageNumber(Win* window);

// Every open window, front to back, by its kind.
void PgeNumbersChanged();
void SymRefTextChanged(uint32_t ref, int n);
void AnlRefreshWindows();
void OrtRefreshWindows();
void PgeTextChanged(int n);
void DocTextChanged(uint16_t code);
void DesignationsChanged();

// Called with the entry number of every element these refreshers redraw, before its area is invalidated; an empty
// function removes it. Lets a caller see what a change reaches on a page no window shows.
void LabelRefreshSetRedrawObserver(std::function<void(const GraphicRecord*, int32_t)> observer);
// Tells that observer of an element the reference sync redraws (the list tables after a placement).
void LabelRefreshNoteRedraw(const GraphicRecord* g, int32_t i);
