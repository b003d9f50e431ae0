// Dynamic text fields: the texts of dynamic text elements (page numbers, page and project texts, dates, file name,
// device counts) and of symbol label fields computed from the project record, their placeholders, which label
// fields a page shows, label frames fitted to their texts, the refresh that stores computed texts before saving, and
// the field pop-up's codes.
#pragma once

#include <cstdint>

#include "core/dates.h"
#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"

// FieldCode groups.
constexpr uint16_t kFieldGroupOwn = 0x00;
constexpr uint16_t kFieldGroupDocString = 0x10;
constexpr uint16_t kFieldGroupPage = 0x20;
constexpr uint16_t kFieldGroupDocument = 0x30;
constexpr uint16_t kFieldGroupDeviceCount = 0x80;
inline uint16_t FieldGroup(uint16_t code) {
    return code & 0xF0;
}

// FieldTextKind values of dynamic text elements.
constexpr int32_t kFieldTextOwn = 0x2003;
constexpr int32_t kFieldTextShared = 0x2002;
constexpr int32_t kFieldTextComputed = 0;

// The page's creation (or modification) date in a date format index; empty when there is no such page. Each text
// is formatted once and kept.
void PageDateText(ShortString& out, uint32_t page, bool modified, int dateFormat);
// A date in a date format index, formatted once and kept.
void DateTextOf(ShortString& out, PackedDate date, int dateFormat);

// Dynamic text elements (text items of code 0xB8: rect at +4, FieldCode at +20, length at +22, text at +24).
// FieldGetText returns the FieldTextKind; mode bit 0x400 (editing aids) shows placeholders for empty texts.
int32_t FieldGetText(GraphicRecord* g, ShortString& out, const uint8_t* item, uint32_t mode);
void FieldGetOwnText(ShortString& out, const uint8_t* item);
// The placeholder of an empty field; sets the pen's text colour to the placeholder red in every case.
void FieldGetPlaceholder(ShortString& out, uint16_t code);
int32_t FieldGetPathNumber(GraphicRecord* g, const uint8_t* item);
bool FieldIsEditable(uint16_t code);
uint16_t ObjGetFieldCode(GraphicRecord* g, ObjectEntry* entry);
void ObjSetFieldCode(GraphicRecord* g, ObjectEntry* entry, uint16_t code);
// The field pop-up: item number to code (0 with a beep for separators) and the item to check for the selection.
uint16_t FieldMenuItemToCode(int32_t item, int32_t dateFormat);
inline constexpr auto& FieldCodeFromMenuItem = FieldMenuItemToCode;
int32_t FieldGetPopupItem(GraphicRecord* g);
inline constexpr auto& FieldMenuItemOfSelection = FieldGetPopupItem;
int32_t FieldCodeToMenuItem(uint16_t code);
// The page-document edition's name for the item of the selected field.
int32_t FieldCurrentMenuItem(GraphicRecord* g);
// Re-codes the single selected dynamic text element; 1 when it changed.
int32_t FieldSetCode(GraphicRecord* g, uint16_t code);
inline constexpr auto& FieldSetSelectedCode = FieldSetCode;

// The text a label field of a page document shows: what its reference gives while the open documents resolve it,
// else the text its page stored.
void SymFieldGetDocumentText(ShortString& out, const uint8_t* item, uint32_t flags);

// Symbol label fields (items 0xC1 to 0xCF: rect at +4, argument at +20, reference at +24, short string at +28).
// The reference's current text; -1 (empty) for an item that is no label field.
int32_t SymFieldGetText(ShortString& out, const uint8_t* item, uint32_t bmkFlags);
inline constexpr auto& SymFieldRebuild = SymFieldGetText;
// Non-zero when the record's label mask shows the field.
uint32_t SymFieldIsShown(GraphicRecord* g, const uint8_t* item);
// The placeholder a page shows for the field when it is empty, with these designation flags; empty when its code
// has none.
ShortString SymFieldPlaceholder(const uint8_t* item, uint32_t bmkFlags);
// The text a page shows (placeholders with the editing aids); returns the SymFieldTextKind.
int32_t SymFieldGetDisplayText(GraphicRecord* g, ShortString& out, const uint8_t* item);
// The text a symbol canvas shows; returns 0 or 1.
int32_t SymFieldGetCanvasText(GraphicRecord* g, const uint8_t* item, ShortString& out);
int32_t SymFieldTextKind(const uint8_t* item);
bool SymFieldIsQueCompanion(uint32_t kind);
// The stored short string of a label item, bounded by the item.
ShortString SymFieldStoredText(const uint8_t* item);

// Frames of label fields fitted to the reference's text (page) or the stored text (canvas).
void SymFieldGetFrame(GraphicRecord* g, const uint8_t* item, FloatRect& out, int32_t anchor);
void SymFieldGetStoredFrame(GraphicRecord* g, const uint8_t* item, FloatRect& out, int32_t anchor);
void TextBoxForString(const uint8_t* item, FloatRect& out, const ShortString& text, int32_t minimumChars);
void SymFieldFitFrame(const uint8_t* item, FloatRect& out, const ShortString& text, int32_t minimumChars,
                      int32_t anchor);

// Storing computed texts into the elements (before a page is written, when the project is saved).
void GraphicRefreshFields(GraphicRecord* g);
void GraphicRefreshSelectedFields(GraphicRecord* g);
inline constexpr auto& GraphicFreezeFieldTexts = GraphicRefreshSelectedFields;
void SymFieldRefresh(GraphicRecord* g, ObjectEntry* entry);
// A page document's label field (0xC1 to 0xCC) takes its reference's text as its stored text, so that its page file
// carries it: an empty text clears a designation, a location, a cross reference not typed by hand and a symbol's
// own designation text, and leaves the others as they were. Without a reference to resolve, nothing changes.
void SymFieldStoreText(GraphicRecord* g, ObjectEntry* entry);
// The same, only when the reference's change mark for the field's kind is set (the contact slot's for 0xC6).
void SymFieldStoreChangedText(GraphicRecord* g, ObjectEntry* entry);
void FieldRefreshText(GraphicRecord* g, ObjectEntry* entry);
void SymbRefreshType(GraphicRecord* g, ObjectEntry* entry);
void WorkRefreshType(GraphicRecord* g, ObjectEntry* entry);
