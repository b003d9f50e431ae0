// Applying the texts typed into the dynamic fields of a page (page number, page texts, the page's "=" and "+" names,
// its dates, the document strings) and into the label fields of the symbol editor. Results are 0 or the message
// number of the refusal, which the page-field route has shown.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"

// After a page number was typed, a project marked modified is saved at once when the preferences ask for it. The
// project lifecycle installs the save; without it nothing is saved.
extern void (*EditPageNumberSaveHook)();

int32_t EditApplyPageField(GraphicRecord* g, ObjectEntry* entry, const ShortString& text);
int32_t EditApplyPageNumber(GraphicRecord* g, ShortString& text);
// Page texts by page record index.
void EditApplyPageIndex(const ShortString& text, uint32_t page);
void EditApplyPageText2(const ShortString& text, uint32_t page);
// The page index's sign column: page text 2 (EditApplyPageText2).
void EditApplyPageSign(const ShortString& text, uint32_t page);
void EditApplyPageCreated(const ShortString& text, uint32_t page);
void EditApplyPageModified(const ShortString& text, uint32_t page);
// The page's "=" or "+" name; returns the number of the page's devices left with the old name because a device of
// the same designation exists under the new one.
int32_t EditApplyPageAnl(const ShortString& text, uint32_t page, uint32_t flags);
int32_t EditApplyPageOrt(const ShortString& text, uint32_t page, uint32_t flags);
int32_t EditApplyPageText(const ShortString& text, uint32_t page, int n);
constexpr int32_t kMessageTextNotHere = 12803;
// The commit of a list-table cell on a page: the cell is the record's objPart (column in bits 8 to 12, row in bits 0
// to 7) and its column kind the record's fldKind. Row 0 renames the column; other rows change the page, reference or
// designation the row stands for. The table's edited-cell mark is cleared in every case.
int32_t EditApplyListCell(GraphicRecord* g, ObjectEntry* entry, const ShortString& text);
// A label field of the symbol editor keeps exactly the typed text.
void EditApplyCanvasField(GraphicRecord* g, ObjectEntry* entry, const ShortString& text);
