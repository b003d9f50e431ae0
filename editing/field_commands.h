// The dynamic text fields of the window's "Insert" pop-up (field codes by pop-up item) and the label-field and view
// toggles of its "Show" pop-up.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

struct GraphicWindowRecord;
struct Menu;

// Marks the field pop-up: without a drawing record every item is disabled; else the item of the selected dynamic
// field's code is checked.
void FieldPopupState(Menu* menu, const GraphicWindowRecord* w);
// The check mark of the selected dynamic field's item (none when no single field is selected).
void PageFieldPopupMarks(Menu* menu, const GraphicWindowRecord* w);
// Adds the field of the pop-up item at the insertion point, selected alone: a dynamic text field, a note, or the
// project's logo. An item without a field code beeps and adds nothing. False when nothing was added.
bool FieldInsert(GraphicRecord* g, int32_t item);
// With one dynamic field selected and an item of an own text, a document string or a page field, the selected field
// takes the item's code; otherwise the field is inserted.
void FieldChangeOrInsert(GraphicRecord* g, int32_t item);

// Toggles the label-field kind of a "Show" item (1 shows every kind; 3 to 14 the kinds 193 to 204; 15 the
// connection points, 16 the conductor numbers) in the record's label mask and lays those fields out again. False
// when nothing changed.
bool LabelToggle(GraphicRecord* g, int32_t item);
// A "Show" pop-up item: the label toggles above (the mask also becomes the project's and the project is modified),
// 18 the notes and 19 the watermark of the window's view options (kept by the project and for new pages).
void ShowPopupChoose(GraphicWindowRecord* w, int32_t item);
// The two view options at the end of the "Show" pop-up: 18 the notes, 19 the watermark; other items do nothing.
void ShowOptionCommand(GraphicWindowRecord* w, int32_t item);
