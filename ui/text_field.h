// Text fields: the text views the program places over its own surfaces for typing (the in-place editor over a
// text object, the cell editor of the list windows, the edit field of an item bar), styled from the pen's text
// attributes, with the Edit-menu commands, typing under a length limit with the raised digits of m2 and m3, fitting
// to the text; and the application-wide find, replace and list search texts. Lengths and selections count UTF-16
// units.
#pragma once

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "core/text_field.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct View;
struct Win;
struct GraphicRecord;
struct WinKeyEvent;
struct GfxContext;

// Option word of a text field.
constexpr uint32_t kTextFieldSuperscript = 0x1; // '2' and '3' after a metre 'm' become U+00B2 and U+00B3
constexpr uint32_t kTextFieldAutoWidth = 0x100; // the width follows the widest line
constexpr uint32_t kTextFieldSpelling = 0x2000; // spelling checked as you type (when the preferences allow it)

// The window that holds the open text editor; none when no editor is open.
extern Win* EditorWindow;

// ---- Creation ----
// The in-place editor: multi-line, styled from the pen's font, face and colour at the size and line height.
View* TextFieldCreate(View* parent, const FloatRect& rect, float size, float lineHeight, uint32_t options);
// The list-cell editor: the pen's attributes, line height size + 3.
View* TextFieldCreateCell(View* parent, const FloatRect& rect, uint32_t options);
// The item bar's edit field: single line, the superscript rule on, shown with the text.
View* TextFieldCreateBarField(View* parent, const FloatRect& rect, const ShortString& text);
// Opens the record's in-place editor over a rectangle in document units; none when the record has no page view
// or the field cannot be made.
View* EditorOpenTextField(GraphicRecord* g, const FloatRect& rect, std::string_view utf8, uint32_t options);
// The same for a table cell: the rectangle mapped about the anchor point and fitted to the pen's line value taken
// as the cell's number of lines; no white background.
View* EditorOpenCellField(GraphicRecord* g, float anchorX, float anchorY, const FloatRect& rect, std::string_view utf8,
                          uint32_t options);

// The option word and justification (0 left, 1 centred, 2 right) kept with a field.
uint32_t TextFieldGetOptions(const View* view);
void TextFieldSetJust(View* view, int32_t just);
int32_t TextFieldGetJust(const View* view);

// ---- Text and selection ----
void TextFieldSetText(View* view, std::string_view utf8); // also takes the focus
void TextFieldSetPString(View* view, const ShortString* text);
void EditorSetTextUTF8(GraphicRecord* g, std::string_view utf8);
// The text as UTF-8 cut to at most 254 bytes at a character boundary; returns the length.
int32_t TextFieldGetPString(const View* view, ShortString& out);
std::string TextFieldCopyUTF8(const View* view);
int32_t TextFieldGetLength(const View* view);
int32_t TextFieldLengthWithoutSelection(const View* view);
void TextFieldSelectAll(View* view);
void TextFieldSetSelection(View* view, int32_t start, int32_t length);
// Start in the low 32 bits, length in the high 32 bits.
uint64_t TextFieldGetSelection(const View* view);
void TextFieldMoveToStart(View* view);
// Key code 1 Home, 4 End: 0; any other code -9874 (not handled).
int32_t TextFieldMoveCaretHomeEnd(View* view, int32_t keyCode);
// Replaces the selection (deletes it for an empty text); returns the caret index behind the inserted text.
int32_t TextFieldReplaceSelection(View* view, std::string_view utf8);
// The same from UTF-8 bytes; returns the length.
int32_t TextFieldReplaceSelectionUTF8(View* view, const char* bytes, int32_t length);

// ---- Editing ----
bool TextFieldUndo(View* view);
bool TextFieldCut(View* view);
bool TextFieldCopy(View* view);
bool TextFieldClear(View* view);
// The clipboard's text in place of the selection, cut so that the field keeps at most the maximum length (in
// UTF-16 units); refused when the text without the selection already has it or the clipboard holds no text.
bool TextFieldPaste(View* view, int32_t maxLength);
// One character in place of the selection when the text without the selection is shorter than the maximum; a
// beep and false otherwise. The 8-bit form takes a Mac OS Roman character.
bool TextFieldInsertChar(View* view, uint8_t c, int32_t maxLength);
bool TextFieldInsertUniChar(View* view, char16_t c, int32_t maxLength);
bool EditorInsertUniChar(GraphicRecord* g, char16_t c, int32_t maxLength);
// The superscript rule: the character to insert at the caret of the text.
char16_t TextSuperscriptDigit(std::u16string_view text, int32_t caret, char16_t c, uint32_t options);
// Runs the text-changed handler after the field's text or selection changed.
void TextFieldUpdateEditMenu(View* view);
// What a change in a text field asks for (the text items of the Edit menu); installed by the shell at start-up.
// Returns the handler installed before; none runs while none is installed.
using TextFieldChangedHandler = std::function<void()>;
TextFieldChangedHandler TextFieldSetChangedHandler(TextFieldChangedHandler handler);

// ---- View handling ----
void TextFieldSetFocus(View* view, bool focus);
// Redraws the frame grown by 6 in the parent, where the focus ring lies.
void TextFieldInvalidate(View* view);
void EditorInvalidate(GraphicRecord* g);
// The focus ring around the frame in CurrentContext when the state has the active bit.
void TextFieldDrawFocus(View* view, uint32_t state);
// ---- The editor of a turned text ----
// A text view cannot turn. The editor of a turned text keeps its text view for the text, the caret, the selection, the
// keys and the clipboard, invisible, and the page draws what the view holds itself: the text through the page's own
// text layout, turned with the text about the same corner, with the selection and the caret.
bool EditorIsTurned(const GraphicRecord* g);
// The editor's part of the page view's drawing (page-view coordinates, after the page): the turned editor with its
// text, selection, caret and, when the state has the active bit, its focus ring turned with it; for any other editor
// its focus ring (TextFieldDrawFocus).
void EditorDraw(GfxContext* ctx, GraphicRecord* g, uint32_t state);
// A press at (x, y) in the page view: false when it misses the turned editor grown by 2 points; else the caret goes
// where the press lies in the turned text (the selection extends to it with Shift), and while the button is held the
// selection follows the pointer.
bool EditorTurnedPress(GraphicRecord* g, float x, float y);
// The caret up (negative) or down that many lines of the turned text as it is drawn, nearest to where it stands along
// its line; before the first line it goes to the text's start, after the last to its end. The selection extends
// from its anchor when asked.
void EditorTurnedMoveLine(GraphicRecord* g, int32_t lines, bool extend);
void TextFieldSetVisible(View* view, bool visible);
void ViewMoveBy(View* view, float dx, float dy);
// Auto width: as wide as the widest line, as high as the lines, keeping centred and right alignment; else only
// the height follows the line count.
void TextFieldFitToText(View* view);
// After a zoom: maps the record's in-place editor from the old view rectangle of the sheet to the record's new one
// and scales its text by the vertical factor.
void EditorRescale(GraphicRecord* g, const FloatRect& oldView);

// ---- Attributes ----
// The size is read back from the field, 12 when it cannot be; the line height is that of the first line.
int32_t TextFieldGetFontSize(const View* view); // whole points
// size x factor, the line height keeping its ratio to the size.
void TextFieldSetSizeScaled(View* view, float size, float factor);
inline constexpr auto& TextFieldGetSize = TextFieldGetFontSize;
void TextFieldSetLineHeight(View* view, float value, float factor); // value x factor, size unchanged
void TextFieldSetLineFactor(View* view, float factor);              // factor x size
int32_t TextFieldGetLineFactor256(const View* view);                // line height x 256 / size, truncated
void TextFieldScaleBy(View* view, float factor);                    // size and line height x factor
// The font of the number in the face's bold and italic; the face word becomes the style attribute.
void TextFieldSetFont(View* view, int32_t fontNumber, int32_t face);
inline constexpr auto& TextFieldGetLineSpacing = TextFieldGetLineFactor256;
void TextFieldSetFontKeepFace(View* view, int32_t fontNumber);
// Number and bold/italic of the font in use.
void TextFieldGetFontAndFace(const View* view, int32_t& fontNumber, int32_t& face);
inline constexpr auto& TextFieldGetFontFace = TextFieldGetFontAndFace;
int32_t TextFieldGetFace(const View* view); // the style attribute, sign-extended from 16 bits
void TextFieldSetColor(View* view, uint32_t rgb);
inline constexpr auto& TextFieldGetFaceBits = TextFieldGetFace;
// The colour (three 16-bit channels) of the characters from start to end; the whole text's colour when the range
// covers it.
void TextFieldSetColor(View* view, const uint16_t rgb[3], int32_t start, int32_t end);
uint32_t TextFieldGetColor(const View* view); // 0xRRGGBB
// Spelling checked as you type when the preferences have the spelling bit, else not.
void TextFieldSetSpellCheck(View* view);

// ---- Find, replace and list search texts ----
void FindTextCreate();
void FindTextRelease();
void ReplaceTextCreate();
void ReplaceTextRelease();
void ListFindTextCreate();
void ListFindTextRelease();
bool FindTextIsSet();
void FindSetText(View* view);
void ReplaceSetText(View* view);
// The texts as they are given (the program's own searches and tests).
void FindSetTextUTF8(std::string_view utf8);
void ReplaceSetTextUTF8(std::string_view utf8);
void ListFindSetTextUTF8(std::string_view utf8);
void ListFindSetText(View* view);
const std::string& FindTextGet();
const std::string& ReplaceTextGet();
const std::string& ListFindTextGet();
// The find bar's option word: 0x10000 when the find text is made, then loaded from and stored in the preferences.
extern uint32_t SearchOptions;
