// Text attribute commands: gathering the text attributes of the selection, the window's current text attributes
// and the appliers that write font, face, size, alignment, line spacing and colour into the selected objects by
// kind (texts, fields, memos, label fields, dimension lines, rails, list tables); also the Hyperlink toggle and the
// date format of date fields.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "editing/attribute_commands.h"

struct GraphicWindowRecord;

struct TextSlots {
    int16_t font;
    int16_t face;
    float size;
    int16_t justification;
    int16_t lineSpacing;
    uint32_t color;
};
static_assert(sizeof(TextSlots) == 16);

// The union of the faces met by the last gathering; the face command toggles by it.
extern int32_t TextFaceUnion;

void ObjGatherTextAttributes(GraphicRecord* g, struct ObjectEntry* entry, AttributeSet& set);
void ListGatherTextAttributes(GraphicRecord* g, uint32_t blockOffset, uint8_t* listItem, AttributeSet& set);
void GraphicGatherTextAttributes(GraphicRecord* g, AttributeSet& set);
// The text being edited in place, read from the editor's text view: font, face, size at 1:1, justification,
// spacing and colour; nothing when no editor is open.
void EditGatherTextAttributes(GraphicRecord* g, AttributeSet& set);
void WindowGatherTextAttributes(GraphicWindowRecord* w, AttributeSet& set);
void WindowLoadTextPen(GraphicWindowRecord* w);

// Before the Text pop-up opens: gather (the mixed marks go to the pop-up while walking), mark font, face, size,
// alignment, spacing and colour, and load the pen. The update also adds "…" to the colour item's title when colours
// are chosen in the system panel.
void TextPopupMark(Menu* menu, GraphicWindowRecord* w);
void TextPopupUpdate(Menu* menu, GraphicWindowRecord* w);
// The check marks (a dash for a mixed value) of the Text pop-up's submenus from a gathered set.
void TextPopupMarks(Menu* menu, const GraphicWindowRecord* w, const AttributeSet& set);

// Drawing-level operations: to the object edited in place while the editor is open (no undo step), else an undo
// step and the applier on the selection.
void GraphicTextFont(GraphicRecord* g, int16_t font);
void GraphicTextFace(GraphicRecord* g, uint32_t face);
void GraphicTextSize(GraphicRecord* g, float size);
void GraphicTextJust(GraphicRecord* g, uint16_t justification);
void GraphicTextLineStep(GraphicRecord* g, int16_t spacing);
void GraphicTextLineValue(GraphicRecord* g, float value);
void GraphicTextColor(GraphicRecord* g, uint32_t value, uint32_t keep);
void GraphicTextTransparency(GraphicRecord* g, uint32_t value, uint32_t keep);
void GraphicTextPen(GraphicRecord* g);

// Commands of the Text pop-up. The size and spacing menus' "Other" items ask for a value.
constexpr int32_t kTextSizeOtherItem = 15;
constexpr int32_t kTextLineOtherItem = 5;
void TextFontCommand(GraphicWindowRecord* w, int32_t fontTag);
void TextFaceCommand(GraphicWindowRecord* w, int32_t item);
void TextSizeCommand(GraphicWindowRecord* w, int32_t item);
void TextJustCommand(GraphicWindowRecord* w, int32_t item);
void TextLineCommand(GraphicWindowRecord* w, int32_t item);
void TextAlignCommand(GraphicWindowRecord* w, int32_t item);   // the style bar's alignment entries: TextJustCommand
void TextSpacingCommand(GraphicWindowRecord* w, int32_t item); // the style bar's spacing entries: TextLineCommand
// The pop-up's own items: the colour item chosen itself runs the colour picker; the rest are the style list's.
void TextPopupCommand(GraphicWindowRecord* w, int32_t item);
// The style list's items: "Save Style …" asks for a name; "Delete Style" deletes the style the update marked; a
// style item applies that style.
void TextStyleCommand(GraphicWindowRecord* w, int32_t item);
void TextColorChoose(int32_t swatch, int32_t palette);
void TextTransparencyChoose(int32_t swatch);

// Flips the link mark of the current text, remark field or plain document field: blue and underlined while set.
void HyperlinkToggle(GraphicRecord* g);
// Sets the date format of the selected date fields; true when one changed.
bool GraphicSetDateFormat(GraphicRecord* g, int32_t format);
// Bit i: format i is in use; bit 28: more than one date field (mixed).
uint32_t DateFormatMarks(GraphicRecord* g);
inline constexpr auto& GraphicSelectedDateFormats = DateFormatMarks;
constexpr uint32_t kDateFormatMixed = 1u << 28;
