// Alerts, modal dialogs with placed controls, and their modal runs. Every modal run can be answered by a script
// that a test pushes; without one the real window is shown and runs until answered.
#pragma once

#include "platform/gfx.h"
#include "platform/win.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Menu;

// ---- Alerts ----
enum class AlertStyle { Informational, Warning, Critical };

struct AlertSpec {
    AlertStyle style = AlertStyle::Warning;
    std::string message;              // the bold first line
    std::string informative;          // smaller text below; may be empty
    std::vector<std::string> buttons; // up to three, in order; the first is the default (Return). None: one "OK"
    int cancelButton = 0;             // 1-based button Escape chooses; 0: Escape does nothing
};

// Runs the alert modally; the 1-based number of the button chosen, 0 when no alert can be shown.
int AlertRun(const AlertSpec& alert);
// Scripted answers: the next AlertRun returns the button without showing anything. An answer function sees the
// alert it answers.
void AlertScript(int button);
void AlertScriptWith(std::function<int(const AlertSpec&)> answer);
size_t AlertScriptedLeft();
// The last alert AlertRun was asked to show (scripted or not).
AlertSpec AlertLastShown();

// ---- Dialog windows and modal runs ----
// A dialog window of the content size, centred over the screen (or the front document window), hidden, without a
// menu bar. Controls go into WinGetContentView(dialog), whose coordinates run from the top-left downwards.
Win* DialogWindowCreate(GfxSize contentSize, const std::string& title, bool closable, bool resizable);

// Shows the window modally and runs until DialogStopModal; returns the code it was given. Other windows take no
// input meanwhile. The window stays (hidden) afterwards; its owner disposes of it.
int DialogRunModal(Win* dialog);
// Ends the modal run of the window with the code (also from inside the run's handlers).
void DialogStopModal(Win* dialog, int code);
bool DialogIsRunning(const Win* dialog);

// Scripted answers: the next DialogRunModal runs `act` with the window instead of waiting for the user (the window
// is not shown unless `act` shows it). When `act` ends the run with DialogStopModal its code counts, else `code`.
struct DialogAnswer {
    std::function<void(Win* dialog)> act;
    int code = 0;
};
void DialogScript(const DialogAnswer& answer);
size_t DialogScriptedLeft();

// Return and Enter press the default button, Escape and Command-. the cancel button (null: none).
void WinSetDefaultButton(Win* win, View* button);
void WinSetCancelButton(Win* win, View* button);
View* WinGetDefaultButton(const Win* win);
View* WinGetCancelButton(const Win* win);

// ---- Controls: views placed at `frame` in the parent's coordinates ----
// Events: 0 clicked (buttons, check boxes, steppers), 1 changed (text edited, pop-up item chosen, radio cell
// chosen), 2 editing ended (text fields: Return, Tab or the focus leaving).
using ControlAction = std::function<void(View* control, int event)>;

View* ControlButtonCreate(View* parent, const GfxRect& frame, const std::string& title, ControlAction action = {});
// A radio button showing an image; image radios in the same parent form one group.
View* ControlImageRadioCreate(View* parent, const GfxRect& frame, GfxImage* image, ControlAction action = {});
// alignment: 0 left, 1 right, 2 centre.
View* ControlLabelCreate(View* parent, const GfxRect& frame, const std::string& text, int alignment = 0);
View* ControlCheckBoxCreate(View* parent, const GfxRect& frame, const std::string& title, int state,
                            ControlAction action = {});
// A group of radio buttons in `rows` x `columns` cells (titles row by row), cell k at
// (k % columns * (cell.width + spacing.width), k / columns * (cell.height + spacing.height)).
View* ControlRadioGroupCreate(View* parent, const GfxRect& frame, const std::vector<std::string>& titles, int rows,
                              int columns, GfxSize cell, GfxSize spacing, int selected, ControlAction action = {});
// A pop-up button showing the menu's items (the menu is retained); its value is the 0-based chosen index.
View* ControlPopUpButtonCreate(View* parent, const GfxRect& frame, Menu* menu, ControlAction action = {});
View* ControlStepperCreate(View* parent, const GfxRect& frame, int minimum, int maximum, int value, int increment,
                           ControlAction action = {});
View* ControlGroupBoxCreate(View* parent, const GfxRect& frame, const std::string& title);
// A progress bar from 0 to `maximum`; a maximum of 0 or less makes it indeterminate and animated.
View* ControlProgressBarCreate(View* parent, const GfxRect& frame, double maximum);
// A single-line text field (a search field when asked); see textview.h for its text, selection and undo.
View* ControlTextFieldCreate(View* parent, const GfxRect& frame, const std::string& text, bool search = false,
                             ControlAction action = {});

// Text of fields and labels, titles of buttons, check boxes and boxes; the chosen title of a pop-up button.
std::string ControlGetText(const View* control);
void ControlSetText(View* control, const std::string& text);
// Check state, 0-based radio cell, 0-based pop-up index, stepper value, progress value; 0 for others.
int ControlGetValue(const View* control);
void ControlSetValue(View* control, int value);
double ControlGetProgress(const View* control);
// Draws the bar at once, so that a long operation that keeps the main loop waiting still shows its progress.
void ControlSetProgress(View* control, double value);
void ControlSetRadioCellEnabled(View* control, int cell, bool enabled);
bool ControlIsRadioCellEnabled(const View* control, int cell);
std::string ControlGetRadioCellTitle(const View* control, int cell);
Menu* ControlPopUpGetMenu(const View* control);
// While the actions of an entry the user chooses run (the entry's menu item action, then the control's): the
// 0-based index in the pop-up's menu of that entry; -1 at any other time and for other controls.
int ControlPopUpGetChoosing(const View* control);
// The pop-up's menu changed: its entries are shown again.
void ControlPopUpReload(View* control);
// Fonts: the system font at its size, bold, small or small bold; or a named family at a size.
enum class ControlFont { System, SystemBold, Small, SmallBold };
void ControlSetFont(View* control, ControlFont font);
void ControlSetFontFamily(View* control, const std::string& family, double size, bool bold, bool italic);
// As if the user clicked it: a button fires, a check box toggles, a stepper steps up (down when `down`).
void ControlClick(View* control, bool down = false);
// As if the user clicked the 0-based cell of a radio group: the cell is chosen and the action told.
void ControlClickCell(View* control, int cell);
