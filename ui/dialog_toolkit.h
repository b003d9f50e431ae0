// Dialog toolkit: modal dialog windows built in code, control by control, at fixed coordinates in a content view
// whose origin is the top-left corner. Texts come from the dialog text tables (dialog id, group 8, item); controls
// are found again by their tags (1 OK, 2 Cancel, else the text item or the builder's tag). While a dialog or a
// panel is open the Edit menu holds only the standard text-editing items.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/short_string.h"
#include "platform/gfx.h"

struct Win;
struct View;
struct Menu;
struct WinKeyEvent;

// Every control with a handler calls it with the control, the event kind (0 clicked, 1 changed or chosen, 2 editing
// ended) and the user data given at creation.
using ControlHandler = std::function<void(View* control, int event, void* userData)>;

// ---- Windows ----
// Style bit 8 makes the window resizable. The title is dialog text (id, 1, id). Puts the Edit menu in its dialog
// form. None without a display.
Win* DialogCreate(GfxRect contentRect, int32_t dialogId, uint32_t style);
void DialogSetTitleItem(Win* dialog, int32_t dialogId, int32_t item);
void DialogSetSizeLimits(Win* dialog, double minWidth, double maxWidth, double minHeight, double maxHeight);
// Runs the dialog modally until a handler calls DialogEnd; returns the code given there. The window is gone
// afterwards.
int DialogRun(Win* dialog);
// Ends the modal run with the code, closes and frees the window and restores the Edit menu. Read values first.
void DialogEnd(Win* dialog, int code);
// The Cancel button's handler: DialogEnd with 0.
void DialogCancel(View* button);

// ---- Buttons ----
// Widened to fit its title (alignment 1 keeps the right edge, 2 the centre, else the left); frame grown by 6.
View* DialogAddPushButton(View* view, GfxRect rect, int32_t dialogId, int32_t item, int alignment);
// OK at the bottom right, tag 1, the default button (Return and Enter).
View* DialogAddOKButton(Win* dialog, int32_t dialogId, ControlHandler handler, void* userData);
// Cancel left of the OK button (add OK first), tag 2, answering Escape and Command-".".
View* DialogAddCancelButton(Win* dialog, int32_t dialogId);
View* DialogAddButton(View* view, GfxRect rect, int32_t dialogId, int32_t item, ControlHandler handler, void* userData);
View* DialogAddImageRadio(View* view, GfxRect rect, int64_t tag, GfxImage* image);
inline constexpr auto& DialogAddImageButton = DialogAddImageRadio;

// ---- Texts ----
View* DialogAddStaticText(View* view, GfxRect rect, int64_t tag, const std::string& text, int alignment);
View* DialogAddText(View* view, GfxRect rect, int64_t tag, const ShortString& text, int alignment);
View* DialogAddLabel(View* view, GfxRect rect, int32_t dialogId, int32_t item, int alignment);
// Styles: 0 system 13 pt, 1 bold, 2 small, 3 small bold; labels also 2124, Helvetica bold oblique 24 pt.
View* DialogAddStyledText(View* view, GfxRect rect, int64_t tag, const ShortString& text, int style, int alignment);
View* DialogAddStyledLabel(View* view, GfxRect rect, int32_t dialogId, int32_t item, int style, int alignment);
// The unit name (menu text 323: 1 pt, 2 mm, 3 cm, 4 dm, 5 m, 6 %, 7 °) right of a field.
View* DialogAddUnitLabel(View* view, GfxRect fieldRect, int32_t unitItem);

// ---- Fields ----
View* DialogAddTextField(View* view, GfxRect rect, int64_t tag, const ShortString& text);
View* DialogAddEditField(View* view, GfxRect rect, int64_t tag, const ShortString& text, ControlHandler handler,
                         void* userData);
View* DialogAddIntField(View* view, GfxRect rect, int64_t tag, int32_t value, ControlHandler handler, void* userData);
View* DialogAddFloatField(View* view, GfxRect rect, int64_t tag, float value, ControlHandler handler, void* userData);
View* DialogAddSearchField(View* view, GfxRect rect, int64_t tag, const ShortString& text);
View* DialogAddSearchEditField(View* view, GfxRect rect, int64_t tag, const ShortString& text, ControlHandler handler,
                               void* userData);
// A multi-line text with a vertical scroller; returns the text view.
View* DialogAddTextBox(View* view, GfxRect rect);

// ---- Choices, boxes and other controls ----
View* DialogAddCheckBox(View* view, GfxRect rect, int32_t dialogId, int32_t item, int state);
View* DialogAddRadioRow(View* view, GfxRect rect, int32_t dialogId, int32_t firstItem, int count, double pitch,
                        int selected);
View* DialogAddRadioColumn(View* view, GfxRect rect, int32_t dialogId, int32_t firstItem, int count, double rowHeight,
                           int selected);
// Takes over the caller's reference to the menu.
View* DialogAddPopup(View* view, GfxRect rect, int64_t tag, Menu* menu);
View* DialogAddStepper(View* view, GfxRect rect, int64_t tag, int minimum, int maximum, int value, int increment);
View* DialogAddBox(View* view, GfxRect rect, int32_t dialogId, int32_t item);
// Steps of 2 or more: determinate from 0 to steps - 1; fewer: indeterminate and animated.
View* DialogAddProgressBar(View* view, GfxRect rect, int steps);
View* DialogAddView(View* view, GfxRect rect);

// Sets the handler of a control made without one (radio groups, check boxes, pop-ups, steppers).
void DialogSetHandler(View* control, ControlHandler handler, void* userData);

// ---- Values by tag ----
int DialogGetText(View* view, int64_t tag, ShortString& out, int maximumSize);
void DialogSetText(View* view, int64_t tag, const ShortString& text);
int32_t DialogGetInt(View* view, int64_t tag);
int32_t DialogGetIntValue(View* view, int64_t tag);
void DialogSetIntValue(View* view, int64_t tag, int32_t value);
float DialogGetFloat(View* view, int64_t tag);
void DialogSetFloat(View* view, int64_t tag, float value, int decimals);
bool DialogCheckFloat(View* view, int64_t tag, float minimum, float maximum);
int DialogGetRadioRow(View* view, int64_t tag);
int DialogGetRadioColumn(View* view, int64_t tag);
void DialogSelectRadio(Win* dialog, int64_t tag, int row, int column);
int DialogGetPopupIndex(View* view, int64_t tag);
void DialogSetPopupIndex(View* view, int64_t tag, int index);
void DialogFocusControl(View* view, int64_t tag);
void DialogSetAutoresize(View* view, int64_t tag, uint32_t mask);
inline constexpr auto& DialogSetAutoresizing = DialogSetAutoresize;

// ---- Field helpers ----
int FieldGetPString(View* field, ShortString& out, int bufferSize);
void FieldSetPString(View* field, const ShortString& text);
// Cuts a text longer than maximumLength, else clamps the number into the range; a beep for each correction. An
// empty text stays empty.
int FieldCheckInt(View* field, int32_t minimum, int32_t maximum, int maximumLength);
// Clamps into the range with a beep and writes the value back with up to 3 decimals; 1 when it was inside.
int FieldCheckFloat(View* field, float minimum, float maximum);
// Keeps digits, '.' and the extra character; ',' becomes '.'; every other character is dropped with a beep.
void FieldFilterDecimal(View* field, char extra);

Menu* DialogGetPopupMenu(View* view, int64_t tag);
// The pop-up's selected item; none when nothing is selected.
struct MenuItem* DialogGetPopupItem(View* view, int64_t tag);
// Read inside the action of one of the pop-up's menu items: the index in its menu of the item the user is choosing
// right now; -1 when no choice is being made.
int DialogGetPopupHovered(View* view, int64_t tag);
inline constexpr auto& DialogGetPopupChosenIndex = DialogGetPopupHovered;

// ---- Redraw ----
// The control's frame grown by 4 (Control), by 6 (Frame, Tag, Focus) or by 24 sideways and 6 up and down (Wide).
void DialogInvalidateControl(View* control);
void DialogInvalidateFrame(View* view, View* control);
void DialogRedrawControl(View* view, int64_t tag);
inline constexpr auto& DialogInvalidateTag = DialogRedrawControl;
void DialogInvalidateWide(View* control);

// In the view's draw event: the resource PNG of the name drawn upright into the rectangle; nothing when missing.
void DialogDrawIcon(View* view, GfxRect rect, const char* iconName);

// The width of a text in the 13 pt system font plus the extra width, rounded; 12 for an empty text.
double UITextWidth(const std::string& text, double extra);

// ---- The Edit menu while a dialog or panel is open ----
// Undo, Cut, Copy, Paste, Delete, Select All acting on the focused text of the front dialog.
void EditMenuBuildForText(Menu* menu, int32_t menuId);
void EditMenuInstallDialog();
// Refills the Edit menu with the application's own items through the function the shell registers.
void EditMenuRestore();
void EditMenuSetApplicationFill(std::function<void(Menu* editMenu)> fill);
