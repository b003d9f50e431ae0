// Dialog toolkit: modal dialogs built control by control from the dialog text tables, values read back by tag, the
// checked number fields, and the Edit menu in its text-editing form while a dialog or panel is open.
#include "ui/dialog_toolkit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/current_context.h"
#include "core/number_text.h"
#include "core/overlay_menu_items.h"
#include "core/status.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/icons.h"
#include "ui/menu_build.h"

namespace {

// The user data is only pointed to, so its owner must keep it alive for as long as the control can
// send events.
struct ControlBinding {
    ControlHandler handler;
    void* userData = nullptr;
};

// Keyed by view address. Entries must go before their views do, or a later view at the same
// address would inherit a stale handler.
std::map<View*, ControlBinding>& Bindings() {
    static std::map<View*, ControlBinding> bindings;
    return bindings;
}

// Dialogs whose DialogEnd came while their modal run was going: the run frees them when it returns.
std::set<Win*>& EndedDialogs() {
    static std::set<Win*> ended;
    return ended;
}

// Refills the Edit menu once the last dialog has closed; empty until EditMenuSetApplicationFill is
// called.
std::function<void(Menu*)> gEditMenuApplicationFill;
// Counts dialogs that are open inside one another; the Edit menu keeps its text items while this
// is above 0.
int gEditMenuDialogDepth = 0;

constexpr double kSystemFontSize = 13;

// Group 1 is read for window titles and group 8 for control texts. The length is cleared first so
// that the string starts out empty.
ShortString DialogText(int32_t dialogId, int32_t group, int32_t item) {
    ShortString text;
    text.length = 0;
    GetDialogText(text, dialogId, group, item);
    return text;
}

// The action every control is made with: it calls whatever handler is bound to the control now.
ControlAction DialogAction() {
    return [](View* control, int event) {
        auto& bindings = Bindings();
        auto it = bindings.find(control);
        // Controls such as check boxes are made without a handler; their events end here until
        // DialogSetHandler binds one.
        if (it == bindings.end() || !it->second.handler) return;
        ControlBinding binding = it->second; // the handler may end the dialog and drop the binding
        binding.handler(control, event, binding.userData);
    };
}

void DialogBind(View* control, ControlHandler handler, void* userData) {
    // Binding a control again replaces its handler. A null control is ignored, so the Add
    // functions can pass on a failed creation without a test.
    if (control) Bindings()[control] = ControlBinding{std::move(handler), userData};
}

// Walks the live view tree, so it has to run before the window is disposed.
void DialogForgetControls(View* root) {
    if (!root) return;
    for (View* sub : ViewGetSubviews(root))
        DialogForgetControls(sub);
    Bindings().erase(root);
}

// Buttons are created 6 points larger on each side than the rectangle asked for: 80 by 24 becomes
// 92 by 36.
GfxRect Grow(GfxRect r, double d) {
    return GfxRect{r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d};
}

View* Find(View* view, int64_t tag) {
    return view ? ViewFindByTag(view, tag) : nullptr;
}

std::string ControlText(View* control) {
    return control ? ControlGetText(control) : std::string();
}

// The order matters: the bindings are found through the views, which go with the window.
// EditMenuRestore then balances the install made in DialogCreate, so this must run exactly once
// for each dialog.
void DialogFinish(Win* dialog) {
    DialogForgetControls(WinGetContentView(dialog));
    WinDispose(dialog);
    EditMenuRestore();
}

} // namespace

// ---- Windows ----

Win* DialogCreate(GfxRect contentRect, int32_t dialogId, uint32_t style) {
    std::string title = ShortStringToStd(DialogText(dialogId, 1, dialogId));
    // Of the style bits only 8 has an effect here.
    Win* dialog = DialogWindowCreate(GfxSize{contentRect.w, contentRect.h}, title, true, (style & 8) != 0);
    if (!dialog) return nullptr;
    // Done only once the window exists, so a failed creation leaves no menu change to undo.
    EditMenuInstallDialog();
    return dialog;
}

void DialogSetTitleItem(Win* dialog, int32_t dialogId, int32_t item) {
    ShortString text = DialogText(dialogId, 1, item);
    if (dialog && text.length) WinSetTitle(dialog, ShortStringToStd(text));
}

void DialogSetSizeLimits(Win* dialog, double minWidth, double maxWidth, double minHeight, double maxHeight) {
    if (dialog) WinSetMinMaxSize(dialog, GfxSize{minWidth, minHeight}, GfxSize{maxWidth, maxHeight});
}

// The dialog and its controls are gone when this returns, so values must be read in a handler
// before it calls DialogEnd.
int DialogRun(Win* dialog) {
    if (!dialog) return 0;
    int code = DialogRunModal(dialog);
    // Whether or not a handler ended it, the window is freed once, after its run.
    EndedDialogs().erase(dialog);
    DialogFinish(dialog);
    return code;
}

// While the dialog runs, this only stops the run and marks the window, so the calling handler can
// still use its views; DialogRun frees it later. A second call before that, from another key or
// click, does nothing. A dialog that is not running is freed at once, and its pointer must not be
// used again.
void DialogEnd(Win* dialog, int code) {
    if (!dialog) return;
    if (DialogIsRunning(dialog)) {
        DialogStopModal(dialog, code);
        EndedDialogs().insert(dialog);
        return;
    }
    if (EndedDialogs().count(dialog)) return; // already ended; the run frees it
    DialogFinish(dialog);
}

void DialogCancel(View* button) {
    DialogEnd(button ? ViewGetWindow(button) : nullptr, 0);
}

// ---- Buttons ----

View* DialogAddPushButton(View* view, GfxRect rect, int32_t dialogId, int32_t item, int alignment) {
    if (!view) return nullptr;
    std::string title = ShortStringToStd(DialogText(dialogId, 8, item));
    double needed = UITextWidth(title, 20);
    // Widens the button for a long title. If 110 points are needed in a rectangle of 80, alignment
    // 1 moves it 30 to the left and keeps the right edge, alignment 2 moves it 15 and keeps the
    // centre, and other values let it grow to the right.
    if (needed > rect.w) {
        double d = needed - rect.w;
        if (alignment == 1)
            rect.x -= d;
        else if (alignment == 2)
            rect.x -= d / 2;
        rect.w = needed;
    }
    View* button = ControlButtonCreate(view, Grow(rect, 6), title, DialogAction());
    ControlSetFont(button, ControlFont::System);
    return button;
}

View* DialogAddOKButton(Win* dialog, int32_t dialogId, ControlHandler handler, void* userData) {
    View* content = dialog ? WinGetContentView(dialog) : nullptr;
    if (!content) return nullptr;
    GfxRect bounds = ViewGetBounds(content);
    View* ok = DialogAddPushButton(content, GfxRect{bounds.w - 100, bounds.h - 44, 80, 24}, dialogId, 1, 1);
    ViewSetAutoresizing(ok, 9);
    // DialogAddCancelButton looks for tag 1 to place itself, so the OK button must be added first.
    ViewSetTag(ok, 1);
    DialogBind(ok, std::move(handler), userData);
    WinSetDefaultButton(dialog, ok);
    return ok;
}

View* DialogAddCancelButton(Win* dialog, int32_t dialogId) {
    View* content = dialog ? WinGetContentView(dialog) : nullptr;
    if (!content) return nullptr;
    GfxRect bounds = ViewGetBounds(content);
    View* ok = Find(content, 1);
    double okWidth = ok ? ViewGetFrame(ok).w : 0;
    // The frame width already contains the 12 points added by Grow. In a content 400 wide with an
    // OK frame of 92, x is 400 - 92 - 96 - 20 = 192; Cancel's frame then ends at 294, just where
    // the OK frame begins. A wider OK button pushes Cancel further left.
    View* cancel =
        DialogAddPushButton(content, GfxRect{bounds.w - okWidth - 96 - 20, bounds.h - 44, 96, 24}, dialogId, 2, 1);
    ViewSetAutoresizing(cancel, 9);
    ViewSetTag(cancel, 2);
    DialogBind(
        cancel, [](View* button, int, void*) { DialogCancel(button); }, nullptr);
    WinSetCancelButton(dialog, cancel);
    return cancel;
}

// Unlike DialogAddPushButton, this keeps the given width however long the title is. The text's
// item number is also the control's tag.
View* DialogAddButton(View* view, GfxRect rect, int32_t dialogId, int32_t item, ControlHandler handler,
                      void* userData) {
    if (!view) return nullptr;
    rect.y += 3;
    View* button =
        ControlButtonCreate(view, Grow(rect, 6), ShortStringToStd(DialogText(dialogId, 8, item)), DialogAction());
    ViewSetTag(button, item);
    DialogBind(button, std::move(handler), userData);
    return button;
}

// The given height is ignored: the control is 34 points high and starts 6 points above the
// rectangle. No handler is bound; DialogSetHandler adds one.
View* DialogAddImageRadio(View* view, GfxRect rect, int64_t tag, GfxImage* image) {
    if (!view) return nullptr;
    rect.y -= 6;
    rect.h = 34;
    View* radio = ControlImageRadioCreate(view, rect, image, DialogAction());
    ViewSetTag(radio, tag);
    return radio;
}

// ---- Texts ----

View* DialogAddStaticText(View* view, GfxRect rect, int64_t tag, const std::string& text, int alignment) {
    if (!view) return nullptr;
    rect.y += 2;
    // The height is fixed for a single line; texts of several lines go through
    // DialogAddStyledText, which takes the rectangle as it is.
    rect.h = 18;
    View* label = ControlLabelCreate(view, rect, text, alignment);
    ViewSetTag(label, tag);
    return label;
}

View* DialogAddText(View* view, GfxRect rect, int64_t tag, const ShortString& text, int alignment) {
    return DialogAddStaticText(view, rect, tag, ShortStringToStd(text), alignment);
}

// The item number picks the text and becomes the tag, so a dialog's other controls need different
// tags to be found.
View* DialogAddLabel(View* view, GfxRect rect, int32_t dialogId, int32_t item, int alignment) {
    ShortString text = DialogText(dialogId, 8, item);
    return DialogAddStaticText(view, rect, item, ShortStringToStd(text), alignment);
}

View* DialogAddStyledText(View* view, GfxRect rect, int64_t tag, const ShortString& text, int style, int alignment) {
    if (!view) return nullptr;
    View* label = ControlLabelCreate(view, rect, ShortStringToStd(text), alignment);
    ViewSetTag(label, tag);
    switch (style) {
    case 1:
        ControlSetFont(label, ControlFont::SystemBold);
        break;
    case 2:
        ControlSetFont(label, ControlFont::Small);
        break;
    case 3:
        ControlSetFont(label, ControlFont::SmallBold);
        break;
    case 2124:
        ControlSetFontFamily(label, "Helvetica", 24, true, true);
        break;
    default:
        ControlSetFont(label, ControlFont::System);
        break;
    }
    return label;
}

View* DialogAddStyledLabel(View* view, GfxRect rect, int32_t dialogId, int32_t item, int style, int alignment) {
    return DialogAddStyledText(view, rect, item, DialogText(dialogId, 8, item), style, alignment);
}

// The label has no tag and cannot be looked up later. For a field at x 160 with width 60 it starts
// at 222; a unit without a text gets no label.
View* DialogAddUnitLabel(View* view, GfxRect fieldRect, int32_t unitItem) {
    std::string unit = MenuTextCreate(323, uint32_t(unitItem));
    if (!view || unit.empty()) return nullptr;
    return ControlLabelCreate(view, GfxRect{fieldRect.x + fieldRect.w + 2, fieldRect.y + 2, 30, 18}, unit, 0);
}

// ---- Fields ----

View* DialogAddTextField(View* view, GfxRect rect, int64_t tag, const ShortString& text) {
    if (!view) return nullptr;
    // A row of 20 points gets a field of 22 that reaches one point beyond it above and below.
    rect.y -= 1;
    if (rect.h < 22) rect.h = 22;
    View* field = ControlTextFieldCreate(view, rect, ShortStringToStd(text), false, DialogAction());
    ViewSetTag(field, tag);
    return field;
}

View* DialogAddEditField(View* view, GfxRect rect, int64_t tag, const ShortString& text, ControlHandler handler,
                         void* userData) {
    View* field = DialogAddTextField(view, rect, tag, text);
    ViewSetAutoresizing(field, 34);
    // Bound after creation, so an event sent while the field is being made finds no handler.
    DialogBind(field, std::move(handler), userData);
    return field;
}

// The field itself accepts any text; only the handler, for example one that calls FieldCheckInt,
// holds it to numbers.
View* DialogAddIntField(View* view, GfxRect rect, int64_t tag, int32_t value, ControlHandler handler, void* userData) {
    View* field = DialogAddTextField(view, rect, tag, ShortStringFrom(std::to_string(value)));
    DialogBind(field, std::move(handler), userData);
    return field;
}

View* DialogAddFloatField(View* view, GfxRect rect, int64_t tag, float value, ControlHandler handler, void* userData) {
    View* field = DialogAddTextField(view, rect, tag, PStringFromFloat(value, 3));
    DialogBind(field, std::move(handler), userData);
    return field;
}

View* DialogAddSearchField(View* view, GfxRect rect, int64_t tag, const ShortString& text) {
    if (!view) return nullptr;
    rect.y -= 1;
    rect.h = 22;
    View* field = ControlTextFieldCreate(view, rect, ShortStringToStd(text), true, DialogAction());
    ViewSetTag(field, tag);
    return field;
}

View* DialogAddSearchEditField(View* view, GfxRect rect, int64_t tag, const ShortString& text, ControlHandler handler,
                               void* userData) {
    View* field = DialogAddSearchField(view, rect, tag, text);
    ViewSetAutoresizing(field, 34);
    DialogBind(field, std::move(handler), userData);
    return field;
}

// No tag is set, so the caller has to keep the returned view.
View* DialogAddTextBox(View* view, GfxRect rect) {
    if (!view) return nullptr;
    View* text = TextViewCreate(view, rect, true);
    if (!text) return nullptr;
    ViewSetAutoresizing(text, 16);
    TextViewSetFont(text, "", kSystemFontSize, false, false);
    return text;
}

// ---- Choices, boxes and other controls ----

View* DialogAddCheckBox(View* view, GfxRect rect, int32_t dialogId, int32_t item, int state) {
    if (!view) return nullptr;
    View* box =
        ControlCheckBoxCreate(view, rect, ShortStringToStd(DialogText(dialogId, 8, item)), state, DialogAction());
    ViewSetTag(box, item);
    return box;
}

namespace {
// The group is one control with the tag firstItem and takes count consecutive texts from there.
// Its value is the index of the selected cell, not an item number.
View* DialogAddRadioMatrix(View* view, GfxRect frame, int32_t dialogId, int32_t firstItem, int count, int rows,
                           int columns, GfxSize cell, GfxSize spacing, int selected) {
    if (!view || count < 1) return nullptr;
    std::vector<std::string> titles;
    for (int k = 0; k < count; ++k)
        titles.push_back(ShortStringToStd(DialogText(dialogId, 8, firstItem + k)));
    View* group = ControlRadioGroupCreate(view, frame, titles, rows, columns, cell, spacing, selected, DialogAction());
    ViewSetTag(group, firstItem);
    return group;
}
} // namespace

// pitch is the distance between the left edges of neighbouring buttons: three buttons of width 60
// with pitch 80 make a frame 240 wide with gaps of 20.
View* DialogAddRadioRow(View* view, GfxRect rect, int32_t dialogId, int32_t firstItem, int count, double pitch,
                        int selected) {
    return DialogAddRadioMatrix(view, GfxRect{rect.x, rect.y + 2, count * pitch, 18}, dialogId, firstItem, count, 1,
                                count, GfxSize{rect.w, 18}, GfxSize{pitch - rect.w, 0}, selected);
}

// rowHeight is the distance from row to row: with 25, the 18-point cells are 7 apart and two rows
// take 50.
View* DialogAddRadioColumn(View* view, GfxRect rect, int32_t dialogId, int32_t firstItem, int count, double rowHeight,
                           int selected) {
    return DialogAddRadioMatrix(view, GfxRect{rect.x, rect.y + 2, rect.w, count * rowHeight}, dialogId, firstItem,
                                count, count, 1, GfxSize{rect.w, 18}, GfxSize{0, rowHeight - 18}, selected);
}

// Once the button is made, the caller's reference to the menu is given up; read what is needed
// from the menu first, or get it again through DialogGetPopupMenu.
View* DialogAddPopup(View* view, GfxRect rect, int64_t tag, Menu* menu) {
    if (!view || !menu) return nullptr;
    View* popup = ControlPopUpButtonCreate(view, GfxRect{rect.x - 2, rect.y, rect.w + 5, 24}, menu, DialogAction());
    MenuRelease(menu); // the button keeps its own reference
    ViewSetTag(popup, tag);
    return popup;
}

View* DialogAddStepper(View* view, GfxRect rect, int64_t tag, int minimum, int maximum, int value, int increment) {
    if (!view) return nullptr;
    // Two halves of at least 13 points each, centred on the row of the field beside it.
    rect.y += rect.h / 2 - 14;
    // Set only after the shift, which needs the old height: a row at y 80 with height 20 gives 80
    // + 10 - 14 = 76, so the stepper is centred on 90 like the row.
    rect.h = 28;
    View* stepper = ControlStepperCreate(view, rect, minimum, maximum, value, increment, DialogAction());
    ViewSetTag(stepper, tag);
    return stepper;
}

View* DialogAddBox(View* view, GfxRect rect, int32_t dialogId, int32_t item) {
    if (!view) return nullptr;
    return ControlGroupBoxCreate(view, rect, ShortStringToStd(DialogText(dialogId, 8, item)));
}

View* DialogAddProgressBar(View* view, GfxRect rect, int steps) {
    if (!view) return nullptr;
    // Positions count from 0, so ten steps give a maximum of 9; with fewer than two the value
    // passed is 0, never a negative one.
    return ControlProgressBarCreate(view, rect, steps >= 2 ? double(steps - 1) : 0.0);
}

View* DialogAddView(View* view, GfxRect rect) {
    return view ? ViewCreate(view, rect) : nullptr;
}

void DialogSetHandler(View* control, ControlHandler handler, void* userData) {
    DialogBind(control, std::move(handler), userData);
}

// ---- Values by tag ----

int DialogGetText(View* view, int64_t tag, ShortString& out, int maximumSize) {
    View* control = Find(view, tag);
    // A missing control reads like an empty field, so a wrong tag shows up only as an empty text.
    if (!control) {
        out.length = 0;
        return 0;
    }
    return FieldGetPString(control, out, maximumSize);
}

void DialogSetText(View* view, int64_t tag, const ShortString& text) {
    if (View* control = Find(view, tag)) FieldSetPString(control, text);
}

// No range is checked here; callers that store the number in a narrow field have to clamp it.
int32_t DialogGetInt(View* view, int64_t tag) {
    ShortString text;
    DialogGetText(view, tag, text, 31);
    return PStringToInt(text);
}

// 0 can mean a missing control as well as the first choice or an unchecked box.
int32_t DialogGetIntValue(View* view, int64_t tag) {
    View* control = Find(view, tag);
    return control ? ControlGetValue(control) : 0;
}

// The same value under the name the pop-up readers use.
static int32_t DialogGetIntegerValue(View* view, int64_t tag) {
    return DialogGetIntValue(view, tag);
}

void DialogSetIntValue(View* view, int64_t tag, int32_t value) {
    if (View* control = Find(view, tag)) ControlSetValue(control, value);
}

float DialogGetFloat(View* view, int64_t tag) {
    ShortString text;
    DialogGetText(view, tag, text, 31);
    return PStringToFloat(text);
}

void DialogSetFloat(View* view, int64_t tag, float value, int decimals) {
    DialogSetText(view, tag, PStringFromFloat(value, decimals));
}

// False also when the value was out of range and has just been corrected, so a caller can refuse
// it once while the field already shows the limit.
bool DialogCheckFloat(View* view, int64_t tag, float minimum, float maximum) {
    View* control = Find(view, tag);
    return control && FieldCheckFloat(control, minimum, maximum) == 1;
}

int DialogGetRadioRow(View* view, int64_t tag) {
    return DialogGetIntValue(view, tag);
}

int DialogGetRadioColumn(View* view, int64_t tag) {
    return DialogGetIntValue(view, tag);
}

void DialogSelectRadio(Win* dialog, int64_t tag, int row, int column) {
    View* group = dialog ? Find(WinGetContentView(dialog), tag) : nullptr;
    // Cells are numbered row by row; a group is one row or one column, so one of the two is 0.
    if (group) ControlSetValue(group, row + column);
}

int DialogGetPopupIndex(View* view, int64_t tag) {
    return DialogGetIntegerValue(view, tag);
}

void DialogSetPopupIndex(View* view, int64_t tag, int index) {
    DialogSetIntValue(view, tag, index);
}

Menu* DialogGetPopupMenu(View* view, int64_t tag) {
    View* popup = Find(view, tag);
    return popup ? ControlPopUpGetMenu(popup) : nullptr;
}

MenuItem* DialogGetPopupItem(View* view, int64_t tag) {
    Menu* menu = DialogGetPopupMenu(view, tag);
    // The pop-up counts from 0 and the menu from 1, so index 0 is menu item 1.
    return menu ? MenuGetItem(menu, DialogGetPopupIndex(view, tag) + 1) : nullptr;
}

int DialogGetPopupHovered(View* view, int64_t tag) {
    return ControlPopUpGetChoosing(Find(view, tag));
}

void DialogFocusControl(View* view, int64_t tag) {
    if (View* control = Find(view, tag)) ViewSetFocus(control);
}

void DialogSetAutoresize(View* view, int64_t tag, uint32_t mask) {
    if (View* control = Find(view, tag)) ViewSetAutoresizing(control, mask);
}

// ---- Field helpers ----

int FieldGetPString(View* field, ShortString& out, int bufferSize) {
    out.length = 0;
    std::string text = ControlText(field);
    if (bufferSize < 1) return 0;
    // One byte of the buffer is for the length, and a length byte cannot count beyond 255.
    size_t limit = std::min<size_t>(size_t(bufferSize - 1), 255);
    // Cut at a character boundary so that the text never ends inside a UTF-8 sequence.
    if (text.size() > limit) {
        // The byte at the cut is the first one dropped; while it is a continuation byte the cut
        // moves back. With limit 2, "aé" (61 C3 A9) moves from A9 to C3 and leaves "a". The index
        // is valid because the text is longer than the limit.
        size_t cut = limit;
        while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    out = ShortStringFrom(text);
    return out.length;
}

void FieldSetPString(View* field, const ShortString& text) {
    if (field) ControlSetText(field, ShortStringToStd(text));
}

int FieldCheckInt(View* field, int32_t minimum, int32_t maximum, int maximumLength) {
    ShortString text;
    FieldGetPString(field, text, 31);
    // Too long a text is cut and returned at once, so the range test below sees only texts within
    // the length. The limit is kept from going below 0 before it is narrowed to a byte.
    if (text.length > maximumLength) {
        WinBeep();
        text.length = uint8_t(std::max(maximumLength, 0));
        FieldSetPString(field, text);
        return text.length;
    }
    int length = text.length;
    // An empty field is the user on the way to a new number (typing over the selected text deletes it first): it
    // stays empty, and the dialog's OK refuses it, instead of taking the minimum the user did not ask for.
    if (length == 0) return 0;
    // With limits 1 and 65535, 0 becomes 1 and 70000 becomes 65535, each with a beep. The value
    // returned is the length of the text before this correction.
    int32_t value = PStringToInt(text);
    if (value < minimum) {
        WinBeep();
        value = minimum;
    } else if (value > maximum) {
        WinBeep();
        value = maximum;
    }
    // The text is written back only when it changes, so that the caret stays where the user types.
    ShortString corrected = ShortStringFrom(std::to_string(value));
    // Compared as texts, not as numbers, so 007 is replaced by 7 without a beep.
    if (ShortStringView(corrected) != ShortStringView(text)) FieldSetPString(field, corrected);
    return length;
}

int FieldCheckFloat(View* field, float minimum, float maximum) {
    ShortString text;
    FieldGetPString(field, text, 31);
    float value = PStringToFloat(text);
    int inside = 1;
    if (value < minimum) {
        WinBeep();
        value = minimum;
        inside = 0;
    } else if (value > maximum) {
        WinBeep();
        value = maximum;
        inside = 0;
    }
    // Unlike FieldCheckInt, this sets the text every time, so a value within the limits is also
    // rewritten with three decimals and an emptied field is filled.
    FieldSetPString(field, PStringFromFloat(value, 3));
    return inside;
}

// Keeps the digits, '.' and the extra character, a ',' taken as '.'; every other character is dropped with a beep.
static void PStringFilterDecimal(ShortString& text, char extra) {
    std::string kept;
    for (char c : ShortStringView(text)) {
        // Changed before the test so that a comma passes as a point. With '-' as the extra
        // character, "-1,5 m" becomes "-1.5" with two beeps, one for each dropped character. The
        // number and place of the points are not checked.
        if (c == ',') c = '.';
        if ((c >= '0' && c <= '9') || c == '.' || c == extra)
            kept += c;
        else
            WinBeep();
    }
    text = ShortStringFrom(kept);
}

// The text is set again even when nothing was dropped, and is cut to 30 bytes.
void FieldFilterDecimal(View* field, char extra) {
    ShortString text;
    FieldGetPString(field, text, 31);
    PStringFilterDecimal(text, extra);
    FieldSetPString(field, text);
}

// ---- Redraw ----

void DialogInvalidateControl(View* control) {
    // The frame is in the parent's coordinates and the area reaches 4 points beyond it, so the
    // parent is redrawn and not the control alone.
    View* parent = control ? ViewGetParent(control) : nullptr;
    if (parent) ViewInvalRect(parent, Grow(ViewGetFrame(control), 4));
}

// The control's frame is used in view's coordinates, so view must be its direct parent.
void DialogInvalidateFrame(View* view, View* control) {
    if (view && control) ViewInvalRect(view, Grow(ViewGetFrame(control), 6));
}

void DialogRedrawControl(View* view, int64_t tag) {
    View* control = Find(view, tag);
    View* parent = control ? ViewGetParent(control) : nullptr;
    if (parent) ViewInvalRect(parent, Grow(ViewGetFrame(control), 6));
}

void DialogInvalidateWide(View* control) {
    View* parent = control ? ViewGetParent(control) : nullptr;
    if (!parent) return;
    GfxRect f = ViewGetFrame(control);
    // Reaches 24 points to each side and 6 above and below: a control of 60 by 20 marks an area of
    // 108 by 32.
    ViewInvalRect(parent, GfxRect{f.x - 24, f.y - 6, f.w + 48, f.h + 12});
}

// Measures in the system font and adds extra, rounded to whole points. An empty text gives 12
// without extra; 80 is the fallback when the font, string or line cannot be made.
double UITextWidth(const std::string& text, double extra) {
    if (text.empty()) return 12;
    TextFont* font = TextFontCreateUI(TextUIFontType::System, kSystemFontSize);
    if (!font) return 80;
    double width = 80;
    if (TextAttrString* s = TextAttrStringCreate(text)) {
        TextAttrStringSetFont(s, 0, text.size(), font);
        if (TextLine* line = TextLineCreate(s)) {
            width = std::round(TextLineGetTypographicBounds(line, nullptr, nullptr, nullptr) + extra);
            TextLineRelease(line);
        }
        TextAttrStringRelease(s);
    }
    TextFontRelease(font);
    return width;
}

// ---- The Edit menu while a dialog or panel is open ----

namespace {
void EditActionOnFront(EditAction action) {
    // The menu may be used while no window is active; then the frontmost dialog gets the action.
    Win* front = WinGetActive();
    if (!front) front = WinFrontOfClass(WinClass::Dialog, true);
    // Cut, copy and paste with no text field in focus reach the dialog itself: the beep says nothing happened.
    if (!front || !WinPerformEditAction(front, action)) WinBeep();
}
} // namespace

// Only appends, so the caller has to empty the menu first. The code of each entry selects its
// title and becomes its tag, and the table's order is the menu's order.
void EditMenuBuildForText(Menu* menu, int32_t menuId) {
    if (!menu) return;
    struct Entry {
        uint32_t code;
        const char* key;
        EditAction action;
        bool separatorBefore;
    };
    static constexpr Entry kEntries[] = {
        {FourCC('u', 'n', 'd', 'o'), "z", EditAction::Undo, false},
        {FourCC('c', 'u', 't', ' '), "x", EditAction::Cut, true},
        {FourCC('c', 'o', 'p', 'y'), "c", EditAction::Copy, false},
        {FourCC('p', 'a', 's', 't'), "v", EditAction::Paste, false},
        {FourCC('c', 'l', 'e', 'a'), "", EditAction::Delete, false},
        {FourCC('s', 'a', 'l', 'l'), "a", EditAction::SelectAll, true},
    };
    for (const Entry& e : kEntries) {
        std::string title = MenuTextCreate(menuId, e.code);
        // Comes before the separator, so an entry without a title leaves no stray line behind.
        if (title.empty()) continue;
        if (e.separatorBefore) MenuAppendSeparator(menu);
        EditAction action = e.action;
        MenuItem* item = MenuAppendItem(menu, title, [action] { EditActionOnFront(action); });
        MenuItemSetKeyEquivalent(item, e.key);
        MenuItemSetKeyModifiers(item, WinModCommand);
        MenuItemSetTag(item, int64_t(e.code));
        MenuItemSetEnabled(item, true);
    }
}

void EditMenuInstallDialog() {
    // Counted even when the Edit menu is not found, because EditMenuRestore counts down in that
    // case too.
    ++gEditMenuDialogDepth;
    Menu* edit = MenuFindInMainMenu(258);
    if (!edit) return;
    MenuRemoveAllItems(edit);
    EditMenuBuildForText(edit, 258);
}

// Needs one call for each EditMenuInstallDialog. With a dialog opened from a dialog, the depth
// goes from 2 to 1 and the text items are built again; at 0 the application's own items return, or
// the menu stays empty if no fill was set.
void EditMenuRestore() {
    if (gEditMenuDialogDepth > 0) --gEditMenuDialogDepth;
    Menu* edit = MenuFindInMainMenu(258);
    if (!edit) return;
    MenuRemoveAllItems(edit);
    if (gEditMenuDialogDepth > 0) {
        // A dialog is still open under the one that ended (a panel from a dialog): it keeps the text items.
        EditMenuBuildForText(edit, 258);
        return;
    }
    if (gEditMenuApplicationFill) gEditMenuApplicationFill(edit);
}

// Only stores the function; it runs the next time the last dialog closes.
void EditMenuSetApplicationFill(std::function<void(Menu* editMenu)> fill) {
    gEditMenuApplicationFill = std::move(fill);
}

// Works only while CurrentContext is set, as the About box does with CurrentContextScope in its
// draw handler; otherwise nothing is drawn. The view is tested for null but not drawn into
// directly.
void DialogDrawIcon(View* view, GfxRect rect, const char* iconName) {
    GfxContext* ctx = CurrentContext;
    if (view == nullptr || ctx == nullptr) return;
    GfxImage* image = IconLoadPNG(iconName);
    if (image == nullptr) return;
    // Saved and restored around the picture so that the change made by IconFlipRect does not carry
    // over to the next one drawn in the same pass.
    GfxSaveGState(ctx);
    IconFlipRect(ctx, FloatRect{float(rect.x), float(rect.y), float(rect.w), float(rect.h)});
    GfxDrawImage(ctx, rect, image);
    GfxRestoreGState(ctx);
    // The image is loaded anew on each call, so it is released here once it has been drawn.
    GfxImageRelease(image);
}
