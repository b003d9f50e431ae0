// Typing values into the info bar: a field opens over a value of the one selected object, takes digits, "-" and a
// decimal point, and on Return or Tab its value is converted to document units and written into the object as one
// undo step. Tab moves on to the next field of the bar, Shift-Tab back, both wrapping.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

struct GraphicWindowRecord;
struct View;

// The status a key handler gives for a key it did not take.
constexpr int32_t kInfoKeyNotTaken = -9874;
// The longest text a field takes.
constexpr int32_t kInfoFieldMaxLength = 15;
// Message shown when a typed value cannot be taken (left of or above the page, out of the drawing's range).
constexpr int32_t kInfoOutOfRangeMessage = 8197;

// With the info bar shown: no layout chosen yet, no changed values, and the bar showing X, Y, W and H.
void InfoBarReset(GraphicWindowRecord* w);
inline constexpr auto& InfoFieldsReset = InfoBarReset;
// The item-bar edit-field flag when the info fields take typing (exactly one object selected, no in-place editor
// open), else 0.
uint32_t InfoFieldsEditable(GraphicRecord* g);
// The text the info bar's item at that index shows.
void InfoFieldTextById(GraphicWindowRecord* w, ShortString& out, int32_t item);

// A click on item `item` of the info bar: opens the field when it is a visible edit field, exactly one object is
// selected and no in-place editor is open. True when a field opened.
bool InfoFieldClick(GraphicWindowRecord* w, int32_t item);
// Opens the field over the item with its present text (all of it selected); the bar-field mode becomes 3, the window
// returns to the selection tool and the menus follow. The field's view, or none when it cannot open.
View* InfoFieldOpen(GraphicWindowRecord* w, int32_t item);
// A key while the field is open (character codes: 1 Home, 4 End, 28 to 31 arrows, 3 Enter, 13 Return, 9 Tab,
// 8 Backspace, 127 Delete): 0 when taken, kInfoKeyNotTaken when it goes on to the window's other handling.
int32_t InfoFieldKey(GraphicWindowRecord* w, uint32_t c);
// Commits the open field and opens the next visible edit field (the previous with `backward`), wrapping around.
void InfoFieldTab(GraphicWindowRecord* w, bool backward);
// Takes the edited field's value into the object (a field left unedited changes nothing) and closes the field.
void InfoFieldCommit(GraphicWindowRecord* w);
// Closes the open field without taking its text: the item index that was open, 0 when none was.
int32_t InfoFieldClose(GraphicWindowRecord* w);
inline constexpr auto& InfoFieldsClose = InfoFieldClose;
// What typed text becomes in a field that holds `current` (UTF-8): digits and "-" as typed, "," and "." as ".",
// nothing else, and no more than the field's length allows (a beep when something was cut).
std::string InfoFieldFilterTyped(const std::string& current, const std::string& typed);

// Stores a typed value of the field with the id into the record's info values: 0 when stored; else it was refused
// with a beep and message 8197 (not finite, left of or above the page, or outside the drawing's coordinates).
int32_t InfoStoreValue(GraphicRecord* g, float value, int32_t id);
// A value in the drawing's unit and scale in document units (pt: the value itself).
float InfoValueToDocument(const GraphicRecord* g, float value);
// Writes the stored value into the one selected object as one undo step and marks the record modified; a locked
// object is left as it is and no step is recorded. With another selection count only the selection is updated.
void InfoApply(GraphicRecord* g, int32_t id);
// The stored value written into the selected object (unless it is locked), which becomes the only selected object
// and shows its values.
void InfoApplyToObject(GraphicRecord* g, int32_t id);
// The stored value of the field id written into the object's items.
void InfoWriteObject(GraphicRecord* g, int32_t entry, int32_t id);
