// The page-number field of a page document's toolbar: a bar text field over the toolbar's edit field 110 that shows
// the number of the page the window shows, takes digits only, and applies the typed number through the page-number
// commit of the page fields when it is committed.
#pragma once

#include <cstdint>
#include <string>

struct GraphicWindowRecord;
struct View;

// The bar field's mode (the record's fieldMode) while the page-number field is open: its target, the field's id.
constexpr int16_t kFieldModePageNumber = 110;
constexpr int32_t kPageNumberFieldId = 110;
// Digits a page number of a page document can have (page numbers 1 to 999).
constexpr size_t kPageNumberFieldDigits = 3;

// What typing adds to the field holding `current` (the selection already taken out): the digits of `typed`, as many
// as still fit; a beep when some had to be left out.
std::string PageNumberFieldFilterTyped(const std::string& current, const std::string& typed);
// Opens the text field over item `item` of the window's toolbar (an edit field with id 110) with the shown page's
// number, all of it selected; Return and Tab commit it. None when the window shows no page, another bar field or the
// in-place editor is open, or the item is no such field.
View* PageNumberFieldOpen(GraphicWindowRecord* w, int32_t item);
// Closes the open page-number field and applies the typed number as the page fields' page-number commit does; a
// refused number (out of range, already in use) is shown with its message and the page keeps its number. 0, or the
// message number of the refusal.
int32_t PageNumberFieldCommit(GraphicWindowRecord* w);
