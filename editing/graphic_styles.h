// Named graphic styles: the application's one list of named line, fill and text attribute sets that the attribute
// bar's pop-ups offer, the marks of the styles equal to the current pen with "Delete Style", deleting a style, and
// the system colour picker behind the pop-ups' colour items.
#pragma once

#include <cstdint>
#include <vector>

#include "core/data_buffer.h"
#include "core/short_string.h"
#include "core/status.h"

struct GraphicWindowRecord;
struct Menu;

// Kind tags of style entries (the four-character code as a native word).
constexpr uint32_t kStyleLine = FourCC("line");
constexpr uint32_t kStyleFill = FourCC("fill");
constexpr uint32_t kStyleText = FourCC("text");

// One entry: its size (56, fill 52), tag, name (a short string of at most 31 characters) and the values laid out
// as the pen's line, fill or text attributes.
struct StyleEntry {
    uint32_t size;
    uint32_t tag;
    uint8_t name[32];
    uint8_t values[16];
};
static_assert(sizeof(StyleEntry) == 56);

// The list: a count, a zero word and the entries back to back. Lives from start-up to shut-down.
extern DataBuffer* StyleList;

// Start-up: keeps a list already loaded, else makes one with the built-in line and text styles.
void StyleListCreate();
void StyleListDispose();
// Replaces the list by the stored bytes (sizes already floats); false, leaving the list alone, when they are not a
// whole list.
bool StyleListLoad(const std::vector<uint8_t>& bytes);

// Replaces the list by the conversion of the older stored form (tagged 'styl', 16.16 sizes, values in their older
// places); bytes without that tag are taken as a list of the present form.
bool StyleListLoadOld(const std::vector<uint8_t>& bytes);

// Entries by position in the whole list (1-based); false past the end or in a damaged list.
int32_t StyleCount(const DataBuffer* list);
bool StyleEntryAt(const DataBuffer* list, int32_t index, StyleEntry& out);
// The 1-based position of the first entry of the tag with that name; 0 when none.
int32_t StyleFindIndex(const DataBuffer* list, const ShortString& name, uint32_t tag);
void StyleAppend(DataBuffer* list, const StyleEntry& entry);
// The names of the entries of a tag in list order, as the pop-ups list them.
std::vector<ShortString> StyleNames(const DataBuffer* list, uint32_t tag);
StyleEntry StyleMake(uint32_t tag, const ShortString& name, const void* values, uint32_t valueSize);

// Equality with the pen: line kind, caps, size, colour and both arrows (bits 0-11); fill kind, wide and colour;
// text font, face, size and colour.
bool LineStyleMatchesPen(const StyleEntry& entry);
bool FillStyleMatchesPen(const StyleEntry& entry);
bool TextStyleMatchesPen(const StyleEntry& entry);

// Checks every style of the tag that equals the pen (the k-th of the tag is item first + k - 1) and enables
// "Delete Style" (Line and Text item 9, Fill item 8) when one did.
void StyleMarkLine(const DataBuffer* list, Menu* menu, int32_t first);
void StyleMarkFill(const DataBuffer* list, Menu* menu, int32_t first);
void StyleMarkText(const DataBuffer* list, Menu* menu, int32_t first);

// "Delete Style": the first style of the tag equal to the pen is deleted when the user confirms; nothing without
// one. True when an entry was removed.
bool StyleDeleteAsk(DataBuffer* list, int32_t index);
bool StyleDeleteLine(DataBuffer* list);
bool StyleDeleteFill(DataBuffer* list);
bool StyleDeleteText(DataBuffer* list);

// The system colour picker on a colour word (shown as the window shows it): true when a colour was chosen, which
// becomes the word's RGB with no transparency.
bool ColorPickerRun(GraphicWindowRecord* w, uint32_t& color);
// The pop-ups' colour items chosen themselves: the picked colour becomes the window's current line, fill or text
// colour (its transparency kept); selected objects are left as they are.
void LineColorPick(GraphicWindowRecord* w);
void FillColorPick(GraphicWindowRecord* w);
void TextColorPick(GraphicWindowRecord* w);
