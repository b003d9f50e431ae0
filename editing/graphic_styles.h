// Named graphic styles: the application's one list of named line, fill and text attribute sets that the attribute
// bar's pop-ups offer, the marks of the styles equal to the current pen with "Delete Style", saving, applying and
// deleting a style, the system colour picker behind the pop-ups' colour items, and Style Copy / Style Paste of the
// object context menu.
#pragma once

#include <cstdint>
#include <vector>

#include "core/data_buffer.h"
#include "core/pen_state.h"
#include "core/short_string.h"
#include "core/status.h"

struct GraphicRecord;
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
inline DataBuffer*& GraphicStyleList = StyleList;

// Start-up: keeps a list already loaded, else makes one with the built-in line and text styles.
void StyleListCreate();
void StyleListDispose();
inline void StyleListInit() {
    StyleListCreate();
}
inline void StyleListFinish() {
    StyleListDispose();
}
// Replaces the list by the stored bytes (sizes already floats); false, leaving the list alone, when they are not a
// whole list.
bool StyleListLoad(const std::vector<uint8_t>& bytes);

// Replaces the list by the conversion of the older stored form (tagged 'styl', 16.16 sizes, values in their older
// places); bytes without that tag are taken as a list of the present form.
bool StyleListLoadOld(const std::vector<uint8_t>& bytes);
inline constexpr auto& StyleListConvertOld = StyleListLoadOld;
// The preferences' style list of the older layout (PrfStyleData) converted.
inline bool PrfConvertOldStyles(const std::vector<uint8_t>& bytes) {
    return StyleListLoadOld(bytes);
}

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

// Loads the pen's line, fill or text attributes from the n-th entry of the tag (1-based among that tag's entries);
// false, the pen left alone, when there is none.
bool StyleLoadPen(const DataBuffer* list, int32_t n, uint32_t tag);

// Saving under a name (cut to 31 characters) into the application's list: a new name of that tag is appended; an
// existing one is replaced only when the user confirms. False when nothing was stored (no list, or cancelled).
bool StyleReplaceAsk(DataBuffer* list, const StyleEntry& entry, int32_t index);
bool StyleSaveLine(const ShortString& name, const LineAttributes& values);
bool StyleSaveFill(const ShortString& name, const FillAttributes& values);
bool StyleSaveText(const ShortString& name, const TextAttributes& values);
// "Save Style …": the pen takes the selection's attributes (the window's where the selection says nothing), the
// name dialog opens with a name made from them, and on OK the style is stored.
void LineStyleSaveCommand(GraphicWindowRecord* w);
void FillStyleSaveCommand(GraphicWindowRecord* w);
void TextStyleSaveCommand(GraphicWindowRecord* w);
// The default names the save commands offer: "Style name 0.5pt" for a line, "Style name" for a fill, the font's
// family with the size for a text ("Helvetica 12pt").
ShortString LineStyleDefaultName(float size);
ShortString FillStyleDefaultName();
ShortString TextStyleDefaultName(int16_t font, int16_t face, float size);

// The style items: style n of the tag becomes the pen and the window's current attributes, and the selected objects
// take it as one undo step (a text style goes to the edited text while the in-place editor is open). Nothing
// happens when the list has no such style.
void LineStyleApply(GraphicWindowRecord* w, int32_t n);
void FillStyleApply(GraphicWindowRecord* w, int32_t n);
void TextStyleApply(GraphicWindowRecord* w, int32_t n);

// Style Copy flags of a window (GraphicWindowRecord::copyFlags): which attribute groups were picked up.
constexpr uint32_t kCopiedLine = 0x1000;
constexpr uint32_t kCopiedFill = 0x2000;
constexpr uint32_t kCopiedText = 0x4000;
// Style Copy: the line, fill and text attribute items of the record's current object become the current attributes
// of the window that shows the record. Nothing without a current object or such a window.
void StyleCopy(GraphicRecord* g);
// Style Paste: the picked-up groups are written into the matching attribute items of the current object, or of
// every selected, unlocked object on an editable layer when two or more are selected; a locked current object
// is left as it is. One undo step is recorded before the paste. True when an object
// was pasted onto; only then is the drawing marked modified.
bool StylePaste(GraphicRecord* g);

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
