// Alerts on GtkMessageDialog; dialog windows are the layer's own windows with GTK controls placed in the content
// view, run modally in a nested main loop.
#include "platform/dialog.h"

#include "platform/gfx_internal.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win_internal.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Answers queued ahead of time for alerts. AlertRun takes one from the front for each alert, so
// they are used in the order they were queued, and a real dialog appears only when the queue is
// empty.
std::deque<std::function<int(const AlertSpec&)>> gAlertScript;
AlertSpec gLastAlert;
// Works like the alert queue, but for DialogRunModal: each entry can act on the dialog window and
// supplies the code to return if that act did not stop the dialog itself.
std::deque<DialogAnswer> gDialogScript;

enum class ControlKind { Button, ImageRadio, Label, CheckBox, RadioGroup, PopUp, Stepper, Box, Progress };

// State behind one control view, allocated by the create function and freed by the view's
// onDispose, which Place installs. Each kind uses only some of the fields; the rest keep their
// defaults, so cells stays empty for everything but a radio group.
struct ControlState {
    ControlKind kind = ControlKind::Button;
    View* view = nullptr;
    ControlAction action;
    // Set while code rather than the user changes the widget. GTK emits "toggled" and "changed"
    // for both, and Fire drops the event while this is set.
    bool programmatic = false;
    GtkWidget* inner = nullptr;    // the label of a label, the bar of a progress bar, the combo box of a pop-up
    std::vector<GtkWidget*> cells; // radio buttons of a group
    Menu* menu = nullptr;          // pop-up button
    std::vector<int> popupItems;   // 1-based menu item of each combo row
    int choosing = -1;             // 0-based menu index of the entry being chosen while its actions run
    int minimum = 0, maximum = 0, value = 0, increment = 1;
    double progressMaximum = 0, progress = 0;
    guint pulseTimer = 0;
};

// Yields null for a null view and for views of another kind, text fields included, so callers need
// a single null test before using the state.
ControlState* StateOf(const View* view) {
    return view && view->kind == ViewKind::Control ? static_cast<ControlState*>(view->controlData) : nullptr;
}

// The event number is passed on unchanged: buttons, check boxes, image radios and steppers send 0,
// radio groups and pop-ups send 1.
void Fire(ControlState* s, int event) {
    if (s->programmatic || !s->action) return;
    // Calling through the copy keeps the function object alive even if disposing of the control
    // deletes s, and s is not read again here once the call has started.
    ControlAction action = s->action; // the action may dispose of the control
    action(s->view, event);
}

// Last step shared by the create functions: hands the widget to the view layer and ties the
// state's life to the view. On failure both the widget and s are already gone, so a caller must
// not touch s after a null result.
View* Place(View* parent, GtkWidget* widget, const GfxRect& frame, ControlState* s) {
    View* view = ViewAdopt(parent, widget, frame, ViewKind::Control);
    if (!view) {
        gtk_widget_destroy(widget);
        delete s;
        return nullptr;
    }
    s->view = view;
    view->controlData = s;
    // The pulse timer has to be removed here because its callback holds a bare pointer to the bar
    // and would go on running after the bar is destroyed. The menu reference taken at creation is
    // given back at the same time.
    view->onDispose = [s] {
        if (s->pulseTimer) g_source_remove(s->pulseTimer);
        if (s->menu) MenuRelease(s->menu);
        delete s;
    };
    return view;
}

// Alignment 1 is right and 2 is centre; any other value counts as left.
float XAlign(int alignment) {
    return alignment == 1 ? 1.0f : alignment == 2 ? 0.5f : 0.0f;
}

gboolean ProgressPulse(gpointer data) {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(data));
    return G_SOURCE_CONTINUE;
}

// A maximum of zero or less gives fraction 0, which also avoids the division. Otherwise progress
// 30 of a maximum of 120 shows as 0.25.
void ShowProgress(ControlState* s) {
    double f = s->progressMaximum > 0 ? std::clamp(s->progress / s->progressMaximum, 0.0, 1.0) : 0;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(s->inner), f);
}

// ---- Pop-up buttons ----

gboolean PopUpRowIsSeparator(GtkTreeModel* model, GtkTreeIter* iter, gpointer) {
    gboolean separator = FALSE;
    gtk_tree_model_get(model, iter, 1, &separator, -1);
    return separator;
}

// Rebuilds the combo rows from the menu. Separators get a row too, so row r always stands for menu
// item r + 1: row 2 is item 3.
void PopUpFill(ControlState* s) {
    GtkComboBox* combo = GTK_COMBO_BOX(s->inner);
    // The active row must be read before the model is replaced, since a new model resets the
    // selection.
    int active = gtk_combo_box_get_active(combo);
    GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_BOOLEAN);
    s->popupItems.clear();
    for (int i = 1; i <= MenuCountItems(s->menu); ++i) {
        MenuItem* item = MenuGetItem(s->menu, i);
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        gtk_list_store_set(store, &it, 0, MenuItemGetTitle(item).c_str(), 1, MenuItemIsSeparator(item), -1);
        s->popupItems.push_back(i);
    }
    // Both the model change and the new selection can emit "changed"; neither is a choice by the
    // user, so the control's action must not run.
    s->programmatic = true;
    gtk_combo_box_set_model(combo, GTK_TREE_MODEL(store));
    // The combo box holds its own reference to the model now, so the creating reference is
    // dropped.
    g_object_unref(store);
    int count = int(s->popupItems.size());
    // The selection is kept by row number, not by title. If row 4 was active and only 3 rows
    // remain, row 0 is chosen; an empty menu leaves no selection (-1). A new pop-up starts at -1
    // and so ends up on its first row.
    gtk_combo_box_set_active(combo, active >= 0 && active < count ? active : (count > 0 ? 0 : -1));
    s->programmatic = false;
}

// Runs for a choice by the user: first the action of the menu item, if it has one, then the action
// of the control with event 1.
void PopUpChanged(GtkComboBox* combo, gpointer data) {
    auto* s = static_cast<ControlState*>(data);
    if (s->programmatic) return;
    int row = gtk_combo_box_get_active(combo);
    // The entry being chosen is known to the item's action and the control's action, and only while they run.
    int previous = s->choosing;
    if (row >= 0 && row < int(s->popupItems.size())) {
        // popupItems is 1-based and choosing is 0-based: row 2 holds item 3, so choosing becomes
        // 2.
        s->choosing = s->popupItems[size_t(row)] - 1;
        MenuItem* item = MenuGetItem(s->menu, s->popupItems[size_t(row)]);
        if (item && MenuItemHasAction(item)) MenuItemPerform(item);
    }
    Fire(s, 1);
    s->choosing = previous;
}

} // namespace

// ---- Alerts ----

void AlertScript(int button) {
    // The fixed button number is wrapped in a function, so that AlertRun has one kind of queue
    // entry to deal with.
    gAlertScript.push_back([button](const AlertSpec&) { return button; });
}

void AlertScriptWith(std::function<int(const AlertSpec&)> answer) {
    gAlertScript.push_back(std::move(answer));
}

size_t AlertScriptedLeft() {
    return gAlertScript.size();
}

AlertSpec AlertLastShown() {
    return gLastAlert;
}

// Returns the 1-based number of the chosen button. 0 means no valid answer: a scripted number out
// of range, or GTK could not be set up.
int AlertRun(const AlertSpec& alert) {
    AlertSpec request = alert;
    // At most three buttons are kept. The trimmed request is what gets recorded, handed to a
    // script and shown, so all three agree on the count.
    if (request.buttons.size() > 3) request.buttons.resize(3);
    int count = int(request.buttons.size());
    gLastAlert = request;
    if (!gAlertScript.empty()) {
        // The answer is copied and removed from the queue before it is called, so it may queue
        // further answers or run another alert without meeting itself again.
        auto answer = gAlertScript.front();
        gAlertScript.pop_front();
        int button = answer(request);
        // An alert without buttons still has the implied OK, so 1 is valid even when count is 0.
        // With two buttons, 1 and 2 pass and 3 becomes 0.
        return button >= 1 && button <= std::max(count, 1) ? button : 0;
    }
    if (!WinEnsureGtk()) return 0;
    GtkMessageType type = request.style == AlertStyle::Critical        ? GTK_MESSAGE_WARNING
                          : request.style == AlertStyle::Informational ? GTK_MESSAGE_INFO
                                                                       : GTK_MESSAGE_OTHER;
    // The first visible window in the list becomes the parent; without one the dialog stands
    // alone.
    GtkWindow* parent = nullptr;
    for (Win* w : WinList())
        if (w->visible) {
            parent = GTK_WINDOW(w->window);
            break;
        }
    // The message goes through "%s" because the function takes a printf format: a percent sign in
    // the text would otherwise be read as a conversion.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", request.message.c_str());
    if (!request.informative.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", request.informative.c_str());
    if (count == 0) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", 1);
    } else {
        // The first button sits at the right, as the default does.
        for (int i = count; i >= 1; --i)
            gtk_dialog_add_button(GTK_DIALOG(dialog), request.buttons[size_t(i - 1)].c_str(), i);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 1);
    int result = 0;
    // Closing the dialog or pressing Escape gives a negative GTK response. It counts as the cancel
    // button if there is a valid one, or as button 1 when there is at most one button. With two or
    // more buttons and no cancel button the result stays 0 and the dialog is shown again until a
    // button is pressed.
    while (result == 0) {
        int response = gtk_dialog_run(GTK_DIALOG(dialog));
        if (response >= 1 && response <= std::max(count, 1))
            result = response;
        else if (request.cancelButton >= 1 && request.cancelButton <= count)
            result = request.cancelButton;
        else if (count <= 1)
            result = 1;
    }
    gtk_widget_destroy(dialog);
    return result;
}

// ---- Dialog windows ----

Win* DialogWindowCreate(GfxSize contentSize, const std::string& title, bool closable, bool resizable) {
    WinOptions o;
    GfxRect screen = WinScreenAvailableBounds();
    // Centred across, with a third of the spare height above: 400 x 300 on a 1920 x 1080 area
    // starts 760 from the left and 260 from the top. The max keeps a dialog larger than the screen
    // at the screen's top left corner.
    o.content = {screen.x + std::max(0.0, (screen.w - contentSize.width) / 2),
                 screen.y + std::max(0.0, (screen.h - contentSize.height) / 3), contentSize.width, contentSize.height};
    o.title = title;
    o.windowClass = WinClass::Dialog;
    o.closable = closable;
    o.resizable = resizable;
    o.menuBar = false;
    Win* win = WinCreate(o);
    if (!win) return nullptr;
    // A transient window is kept above the document window it belongs to.
    if (Win* front = WinFrontOfClass(WinClass::Document, true))
        gtk_window_set_transient_for(GTK_WINDOW(win->window), GTK_WINDOW(front->window));
    return win;
}

void DialogScript(const DialogAnswer& answer) {
    gDialogScript.push_back(answer);
}

size_t DialogScriptedLeft() {
    return gDialogScript.size();
}

// Blocks until DialogStopModal is called for this window and returns the code given there. A null
// window, or one that is already in a modal run, returns 0 at once.
int DialogRunModal(Win* dialog) {
    if (!dialog || dialog->modal) return 0;
    // The run record lives on this stack frame, so the window's pointer to it must be cleared
    // before returning.
    ModalRun run;
    dialog->modal = &run;
    if (!gDialogScript.empty()) {
        DialogAnswer answer = gDialogScript.front();
        gDialogScript.pop_front();
        if (answer.act) answer.act(dialog);
        // The window may be gone: the run record says what happened.
        bool stopped = run.stopped;
        // A code passed to DialogStopModal during the act wins over the scripted one.
        int code = stopped ? run.code : answer.code;
        // The window is looked up by address in the list of live windows, so a pointer to a
        // destroyed window is compared but not followed.
        for (Win* w : WinList())
            if (w == dialog) {
                w->modal = nullptr;
                if (w->visible) WinHide(w);
            }
        return code;
    }
    gtk_window_set_modal(GTK_WINDOW(dialog->window), TRUE);
    WinSelect(dialog);
    // Each turn waits for an event and dispatches it, so the rest of the program keeps running;
    // the flag is looked at between turns.
    while (!run.stopped)
        g_main_context_iteration(nullptr, TRUE);
    for (Win* w : WinList())
        if (w == dialog) {
            w->modal = nullptr;
            gtk_window_set_modal(GTK_WINDOW(w->window), FALSE);
            WinHide(w);
        }
    return run.code;
}

// Only records the result; the window is hidden when the loop in DialogRunModal sees the flag. The
// caller's code therefore runs on first, and a second stop before then replaces the code.
void DialogStopModal(Win* dialog, int code) {
    if (!dialog || !dialog->modal) return;
    dialog->modal->stopped = true;
    dialog->modal->code = code;
    // Ends a wait in the main loop, so that the flag is noticed without another event having to
    // arrive.
    g_main_context_wakeup(nullptr);
}

// Already false once a stop was asked for, even though DialogRunModal may not have returned yet.
bool DialogIsRunning(const Win* dialog) {
    return dialog && dialog->modal && !dialog->modal->stopped;
}

void WinSetDefaultButton(Win* win, View* button) {
    if (!win) return;
    win->defaultButton = button;
    // GTK accepts only a widget marked as able to be the default, so the mark comes before the
    // call. A view that is not a GTK button is just remembered in the window record.
    if (button && GTK_IS_BUTTON(button->widget)) {
        gtk_widget_set_can_default(button->widget, TRUE);
        gtk_window_set_default(GTK_WINDOW(win->window), button->widget);
    }
}

void WinSetCancelButton(Win* win, View* button) {
    if (win) win->cancelButton = button;
}

View* WinGetDefaultButton(const Win* win) {
    return win ? win->defaultButton : nullptr;
}

View* WinGetCancelButton(const Win* win) {
    return win ? win->cancelButton : nullptr;
}

// ---- Controls ----

View* ControlButtonCreate(View* parent, const GfxRect& frame, const std::string& title, ControlAction action) {
    if (!parent) return nullptr;
    auto* s = new ControlState;
    s->kind = ControlKind::Button;
    s->action = std::move(action);
    GtkWidget* button = gtk_button_new_with_label(title.c_str());
    g_signal_connect(button, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer data) { Fire(static_cast<ControlState*>(data), 0); }), s);
    return Place(parent, button, frame, s);
}

// Image radios under the same parent form one group with no separate group object: a new one joins
// whichever image radio is found among the parent's children.
View* ControlImageRadioCreate(View* parent, const GfxRect& frame, GfxImage* image, ControlAction action) {
    if (!parent) return nullptr;
    GtkRadioButton* group = nullptr;
    for (View* sibling : parent->children)
        if (ControlState* st = StateOf(sibling); st && st->kind == ControlKind::ImageRadio)
            group = GTK_RADIO_BUTTON(sibling->widget);
    auto* s = new ControlState;
    s->kind = ControlKind::ImageRadio;
    s->action = std::move(action);
    GtkWidget* radio = group ? gtk_radio_button_new_from_widget(group) : gtk_radio_button_new(nullptr);
    if (image && image->surface) {
        GtkWidget* picture = gtk_image_new_from_surface(image->surface);
        gtk_button_set_image(GTK_BUTTON(radio), picture);
        gtk_button_set_always_show_image(GTK_BUTTON(radio), TRUE);
        gtk_button_set_image_position(GTK_BUTTON(radio), GTK_POS_RIGHT);
        // A picture choice shows as a toggle button holding the picture, without a radio indicator of its own.
        gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(radio), FALSE);
    }
    if (image) GfxImageRelease(image); // the control takes over the caller's reference
    g_signal_connect(radio, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer data) {
                         // A change of choice emits "toggled" twice, for the button going off and
                         // for the one going on. Only the latter is reported.
                         if (gtk_toggle_button_get_active(b)) Fire(static_cast<ControlState*>(data), 0);
                     }),
                     s);
    return Place(parent, radio, frame, s);
}

View* ControlLabelCreate(View* parent, const GfxRect& frame, const std::string& text, int alignment) {
    if (!parent) return nullptr;
    auto* s = new ControlState;
    s->kind = ControlKind::Label;
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), XAlign(alignment));
    gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
    gtk_label_set_justify(GTK_LABEL(label), alignment == 1   ? GTK_JUSTIFY_RIGHT
                                            : alignment == 2 ? GTK_JUSTIFY_CENTER
                                                             : GTK_JUSTIFY_LEFT);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    s->inner = label;
    return Place(parent, label, frame, s);
}

View* ControlCheckBoxCreate(View* parent, const GfxRect& frame, const std::string& title, int state,
                            ControlAction action) {
    if (!parent) return nullptr;
    auto* s = new ControlState;
    s->kind = ControlKind::CheckBox;
    s->action = std::move(action);
    GtkWidget* box = gtk_check_button_new_with_label(title.c_str());
    // The state is on above 0, off at 0 and mixed below 0. It is set before the handler is
    // connected, so setting it up reports nothing.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), state > 0);
    gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(box), state < 0);
    g_signal_connect(box, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer data) {
                         auto* st = static_cast<ControlState*>(data);
                         if (st->programmatic) return;
                         // GTK does not clear the mixed look by itself. A mixed box is also
                         // inactive, so the user's first click turns it plainly on.
                         gtk_toggle_button_set_inconsistent(b, FALSE);
                         Fire(st, 0);
                     }),
                     s);
    return Place(parent, box, frame, s);
}

// All buttons live in one layout widget and act as a single control whose value is the 0-based
// cell index. Titles beyond rows * columns get no button.
View* ControlRadioGroupCreate(View* parent, const GfxRect& frame, const std::vector<std::string>& titles, int rows,
                              int columns, GfxSize cell, GfxSize spacing, int selected, ControlAction action) {
    if (!parent || titles.empty()) return nullptr;
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    auto* s = new ControlState;
    s->kind = ControlKind::RadioGroup;
    s->action = std::move(action);
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    GtkRadioButton* group = nullptr;
    for (size_t k = 0; k < titles.size() && int(k) < rows * columns; ++k) {
        GtkWidget* radio = group ? gtk_radio_button_new_with_label_from_widget(group, titles[k].c_str())
                                 : gtk_radio_button_new_with_label(nullptr, titles[k].c_str());
        if (!group) group = GTK_RADIO_BUTTON(radio);
        // Cells fill row by row: with 3 columns, k = 5 goes to column 2, row 1. With cells 80 wide
        // and spacing 10 its x is 2 * 90 = 180.
        int col = int(k) % columns, row = int(k) / columns;
        gtk_layout_put(GTK_LAYOUT(layout), radio, int(std::lround(col * (cell.width + spacing.width))),
                       int(std::lround(row * (cell.height + spacing.height))));
        gtk_widget_set_size_request(radio, int(std::lround(cell.width)), int(std::lround(cell.height)));
        gtk_widget_show(radio);
        s->cells.push_back(radio);
    }
    s->programmatic = true;
    // An index out of range leaves the first button on, because GTK turns on the first radio
    // button of a group.
    if (selected >= 0 && selected < int(s->cells.size()))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(s->cells[size_t(selected)]), TRUE);
    s->programmatic = false;
    for (GtkWidget* radio : s->cells)
        g_signal_connect(radio, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer data) {
                             if (gtk_toggle_button_get_active(b)) Fire(static_cast<ControlState*>(data), 1);
                         }),
                         s);
    return Place(parent, layout, frame, s);
}

View* ControlPopUpButtonCreate(View* parent, const GfxRect& frame, Menu* menu, ControlAction action) {
    if (!parent || !menu) return nullptr;
    auto* s = new ControlState;
    s->kind = ControlKind::PopUp;
    s->action = std::move(action);
    MenuRetain(menu);
    s->menu = menu;
    GtkWidget* combo = gtk_combo_box_new();
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), text, TRUE);
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), text, "text", 0);
    gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(combo), PopUpRowIsSeparator, nullptr, nullptr);
    s->inner = combo;
    // Filled before "changed" is connected and before the view exists, so the first selection
    // cannot reach the action.
    PopUpFill(s);
    g_signal_connect(combo, "changed", G_CALLBACK(PopUpChanged), s);
    return Place(parent, combo, frame, s);
}

View* ControlStepperCreate(View* parent, const GfxRect& frame, int minimum, int maximum, int value, int increment,
                           ControlAction action) {
    if (!parent) return nullptr;
    auto* s = new ControlState;
    s->kind = ControlKind::Stepper;
    s->action = std::move(action);
    s->minimum = minimum;
    // A maximum below the minimum is raised to it, which keeps the range valid for the clamps here
    // and in later changes. An increment of zero or less becomes 1.
    s->maximum = std::max(minimum, maximum);
    s->value = std::clamp(value, s->minimum, s->maximum);
    s->increment = increment > 0 ? increment : 1;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* up = gtk_button_new_from_icon_name("pan-up-symbolic", GTK_ICON_SIZE_MENU);
    GtkWidget* down = gtk_button_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
    // The two halves share the stepper's small frame: without the theme's minimum button size and padding they
    // stay inside it instead of spilling over the controls below.
    GtkCssProvider* compact = gtk_css_provider_new();
    gtk_css_provider_load_from_data(compact, "button { min-height: 0; min-width: 0; padding: 0; }", -1, nullptr);
    for (GtkWidget* half : {up, down})
        gtk_style_context_add_provider(gtk_widget_get_style_context(half), GTK_STYLE_PROVIDER(compact),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(compact);
    gtk_box_pack_start(GTK_BOX(box), up, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), down, TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    View* view = Place(parent, box, frame, s);
    if (!view) return nullptr;
    // Connected only after Place succeeded, as the handlers need s->view. Both arrows go through
    // ControlClick, so a mouse click and a click made by code follow the same path.
    g_signal_connect_swapped(
        up, "clicked", G_CALLBACK(+[](gpointer data) { ControlClick(static_cast<ControlState*>(data)->view, false); }),
        s);
    g_signal_connect_swapped(
        down, "clicked", G_CALLBACK(+[](gpointer data) { ControlClick(static_cast<ControlState*>(data)->view, true); }),
        s);
    return view;
}

View* ControlGroupBoxCreate(View* parent, const GfxRect& frame, const std::string& title) {
    if (!parent) return nullptr;
    auto* s = new ControlState;
    s->kind = ControlKind::Box;
    GtkWidget* box = gtk_frame_new(title.empty() ? nullptr : title.c_str());
    return Place(parent, box, frame, s);
}

View* ControlProgressBarCreate(View* parent, const GfxRect& frame, double maximum) {
    if (!parent) return nullptr;
    auto* s = new ControlState;
    s->kind = ControlKind::Progress;
    s->progressMaximum = maximum;
    GtkWidget* bar = gtk_progress_bar_new();
    s->inner = bar;
    // Without a positive maximum the amount of work is unknown: the bar moves by a tenth of its
    // length every 100 ms until the view is disposed of.
    if (maximum <= 0) {
        gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(bar), 0.1);
        s->pulseTimer = g_timeout_add(100, ProgressPulse, bar);
    }
    View* view = Place(parent, bar, frame, s);
    if (view) ShowProgress(s);
    return view;
}

// A text field is a text view, not a control with a ControlState; that is why ControlGetText and
// ControlSetText test for that kind first. The action gets event 1 for a change, and 2 when the
// focus leaves or Return is pressed.
View* ControlTextFieldCreate(View* parent, const GfxRect& frame, const std::string& text, bool search,
                             ControlAction action) {
    TextViewHandlers h;
    View* field = TextViewCreateField(parent, frame, false, search, h);
    if (!field) return nullptr;
    // The handlers need the finished field, so they are installed last, and the starting text is
    // set without calling the action.
    TextViewSetText(field, text);
    if (action) {
        h.changed = [field, action] { action(field, 1); };
        h.focusLost = [field, action] { action(field, 2); };
        h.returnKey = [field, action] {
            action(field, 2);
            return false;
        };
        TextViewSetHandlers(field, h);
    }
    return field;
}

std::string ControlGetText(const View* control) {
    if (control && control->kind == ViewKind::TextView) return TextViewGetText(control);
    ControlState* s = StateOf(control);
    if (!s) return {};
    switch (s->kind) {
    case ControlKind::Label:
        return gtk_label_get_text(GTK_LABEL(s->inner));
    case ControlKind::Button:
    case ControlKind::CheckBox: {
        const char* t = gtk_button_get_label(GTK_BUTTON(control->widget));
        return t ? t : "";
    }
    case ControlKind::Box: {
        const char* t = gtk_frame_get_label(GTK_FRAME(control->widget));
        return t ? t : "";
    }
    case ControlKind::PopUp: {
        int row = gtk_combo_box_get_active(GTK_COMBO_BOX(s->inner));
        // The title comes from the menu item and not from the combo row, so it is current even if
        // the item was renamed since the last fill.
        return row >= 0 && row < int(s->popupItems.size())
                   ? MenuItemGetTitle(MenuGetItem(s->menu, s->popupItems[size_t(row)]))
                   : std::string();
    }
    default:
        return {};
    }
}

void ControlSetText(View* control, const std::string& text) {
    if (control && control->kind == ViewKind::TextView) {
        TextViewSetText(control, text);
        return;
    }
    ControlState* s = StateOf(control);
    if (!s) return;
    switch (s->kind) {
    case ControlKind::Label:
        gtk_label_set_text(GTK_LABEL(s->inner), text.c_str());
        break;
    case ControlKind::Button:
    case ControlKind::CheckBox:
        gtk_button_set_label(GTK_BUTTON(control->widget), text.c_str());
        break;
    case ControlKind::Box:
        gtk_frame_set_label(GTK_FRAME(control->widget), text.c_str());
        break;
    default:
        break;
    }
}

// Check boxes and image radios give 1, 0, or -1 for mixed; groups and pop-ups give a 0-based
// index, 0 also when nothing is selected; progress is rounded to a whole number.
int ControlGetValue(const View* control) {
    ControlState* s = StateOf(control);
    if (!s) return 0;
    switch (s->kind) {
    case ControlKind::CheckBox:
    case ControlKind::ImageRadio: {
        GtkToggleButton* b = GTK_TOGGLE_BUTTON(control->widget);
        if (gtk_toggle_button_get_inconsistent(b)) return -1;
        return gtk_toggle_button_get_active(b) ? 1 : 0;
    }
    case ControlKind::RadioGroup:
        for (size_t i = 0; i < s->cells.size(); ++i)
            if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s->cells[i]))) return int(i);
        return 0;
    case ControlKind::PopUp:
        return std::max(0, gtk_combo_box_get_active(GTK_COMBO_BOX(s->inner)));
    case ControlKind::Stepper:
        return s->value;
    case ControlKind::Progress:
        return int(std::lround(s->progress));
    default:
        return 0;
    }
}

// Sets the value without running the control's action. An index out of range leaves a group or
// pop-up as it is, while a stepper clamps the value.
void ControlSetValue(View* control, int value) {
    ControlState* s = StateOf(control);
    if (!s) return;
    s->programmatic = true;
    switch (s->kind) {
    case ControlKind::CheckBox:
    case ControlKind::ImageRadio:
        // For a negative value the widget ends up mixed and inactive. The "toggled" handler of a
        // check box returns early while programmatic is set, so it does not wipe out the mixed
        // mark.
        gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(control->widget), value < 0);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control->widget), value > 0);
        break;
    case ControlKind::RadioGroup:
        if (value >= 0 && value < int(s->cells.size()))
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(s->cells[size_t(value)]), TRUE);
        break;
    case ControlKind::PopUp:
        if (value >= 0 && value < int(s->popupItems.size())) gtk_combo_box_set_active(GTK_COMBO_BOX(s->inner), value);
        break;
    case ControlKind::Stepper:
        s->value = std::clamp(value, s->minimum, s->maximum);
        break;
    case ControlKind::Progress:
        ControlSetProgress(control, value);
        break;
    default:
        break;
    }
    s->programmatic = false;
}

double ControlGetProgress(const View* control) {
    ControlState* s = StateOf(control);
    return s && s->kind == ControlKind::Progress ? s->progress : 0;
}

void ControlSetProgress(View* control, double value) {
    ControlState* s = StateOf(control);
    if (!s || s->kind != ControlKind::Progress) return;
    // A bar without a positive maximum stores 0 whatever is passed in.
    s->progress = s->progressMaximum > 0 ? std::clamp(value, 0.0, s->progressMaximum) : 0;
    ShowProgress(s);
    // The long operation that advances the bar keeps the main loop waiting: the bar is drawn at once.
    ViewUpdateNow(control);
}

void ControlSetRadioCellEnabled(View* control, int cell, bool enabled) {
    ControlState* s = StateOf(control);
    if (s && cell >= 0 && cell < int(s->cells.size())) gtk_widget_set_sensitive(s->cells[size_t(cell)], enabled);
}

bool ControlIsRadioCellEnabled(const View* control, int cell) {
    ControlState* s = StateOf(control);
    // Reads the cell's own flag, which stays true when only a surrounding widget is disabled.
    // ControlClickCell asks for the effective state instead.
    return s && cell >= 0 && cell < int(s->cells.size()) && gtk_widget_get_sensitive(s->cells[size_t(cell)]);
}

std::string ControlGetRadioCellTitle(const View* control, int cell) {
    ControlState* s = StateOf(control);
    if (!s || cell < 0 || cell >= int(s->cells.size())) return {};
    const char* t = gtk_button_get_label(GTK_BUTTON(s->cells[size_t(cell)]));
    return t ? t : "";
}

int ControlPopUpGetChoosing(const View* control) {
    ControlState* s = StateOf(control);
    return s && s->kind == ControlKind::PopUp ? s->choosing : -1;
}

// The menu is returned without an extra reference: the control's own reference is released when
// its view is disposed of.
Menu* ControlPopUpGetMenu(const View* control) {
    ControlState* s = StateOf(control);
    return s ? s->menu : nullptr;
}

// Needed after the menu's items change, since the combo rows are a copy made at the last fill.
void ControlPopUpReload(View* control) {
    ControlState* s = StateOf(control);
    if (s && s->kind == ControlKind::PopUp) PopUpFill(s);
}

void ControlSetFont(View* control, ControlFont font) {
    if (!control) return;
    bool bold = font == ControlFont::SystemBold || font == ControlFont::SmallBold;
    bool small = font == ControlFont::Small || font == ControlFont::SmallBold;
    WidgetSetFont(control->widget, "", 0, bold, false, small);
}

void ControlSetFontFamily(View* control, const std::string& family, double size, bool bold, bool italic) {
    if (control) WidgetSetFont(control->widget, family, size, bold, italic);
}

// Acts like a click by the user, so the action runs, unlike with ControlSetValue. A cell that is
// already on stays on and reports nothing.
void ControlClickCell(View* control, int cell) {
    ControlState* s = StateOf(control);
    if (!s || s->kind != ControlKind::RadioGroup || cell < 0 || cell >= int(s->cells.size()) ||
        !gtk_widget_is_sensitive(s->cells[size_t(cell)]))
        return;
    gtk_button_clicked(GTK_BUTTON(s->cells[size_t(cell)]));
}

// The direction matters only to a stepper. Kinds without a case here, such as groups and pop-ups,
// ignore the call.
void ControlClick(View* control, bool down) {
    ControlState* s = StateOf(control);
    if (!s || !gtk_widget_is_sensitive(control->widget)) return;
    switch (s->kind) {
    case ControlKind::Button:
        gtk_button_clicked(GTK_BUTTON(control->widget));
        break;
    case ControlKind::CheckBox:
    case ControlKind::ImageRadio:
        gtk_button_clicked(GTK_BUTTON(control->widget));
        break;
    case ControlKind::Stepper: {
        // With value 9, increment 5 and maximum 10, a click up gives 10 and one event; the next
        // click up changes nothing and stays silent.
        int next = std::clamp(s->value + (down ? -s->increment : s->increment), s->minimum, s->maximum);
        if (next != s->value) {
            // Stored before the event is sent, so the action reads the new value through
            // ControlGetValue.
            s->value = next;
            Fire(s, 0);
        }
        break;
    }
    default:
        break;
    }
}
