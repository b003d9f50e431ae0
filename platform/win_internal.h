// What the other window-layer files of platform/ (menus, dialogs, panels, text views) need of windows and views:
// the GTK widgets behind them. Only platform/ and its tests include this header.
#pragma once

#include "platform/win.h"

#include <gtk/gtk.h>

#include <map>
#include <utility>

enum class ViewKind { Pane, ScrollBar, Control, TextView, ScrollView };

struct View {
    ViewKind kind = ViewKind::Pane;
    Win* win = nullptr;
    View* parent = nullptr;
    std::vector<View*> children;
    GtkWidget* widget = nullptr;      // placed in the parent's layout
    GtkWidget* container = nullptr;   // the GtkLayout that holds subviews (panes only)
    GtkWidget* focusWidget = nullptr; // takes the keyboard focus for the view (null: container or widget)
    GfxRect frame;
    uint32_t autoresizing = 0;
    int64_t tag = 0;
    bool acceptsFocus = false;
    bool enabled = true;
    ViewHandlers handlers;
    std::function<void(int)> scrollAction;
    bool scrollFromProgram = false; // the value is being set by the program, not the user
    // Controls keep their own state here; run when the view is disposed.
    std::function<void()> onDispose;
    void* controlData = nullptr;
    View* document = nullptr; // the document pane of a scroll view
};

struct WinOverlay {
    Win* win = nullptr;
    GfxRect frame;
    double alpha = 0;
    bool shadow = false;
    bool shown = false;
    cairo_surface_t* surface = nullptr; // what was drawn, premultiplied ARGB at one pixel per unit
};

struct Win {
    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;     // menu bar above the content
    GtkWidget* menuBar = nullptr; // null without one
    GtkWidget* overlayHost = nullptr;
    GtkWidget* overlayArea = nullptr; // draws the overlays, passes clicks through
    View* content = nullptr;
    WinOptions options;
    WinHandlers handlers;
    void* refCon = nullptr;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> properties;
    std::string title;
    bool modified = false;
    std::string proxyPath;
    bool visible = false;
    bool mapped = false; // the X server has mapped the window (a window manager maps it once it has placed it)
    bool active = false;
    bool disposing = false;
    GfxRect placedContent; // last content bounds asked for or reported
    std::vector<WinOverlay*> overlays;
    View* defaultButton = nullptr;    // Return and Enter press it
    View* cancelButton = nullptr;     // Escape and Command-. press it
    struct ModalRun* modal = nullptr; // the modal run of this window (dialog.cpp), null when none
};

// A modal run: lives on the stack of the function that runs it, so that the window may be disposed of inside.
struct ModalRun {
    bool stopped = false;
    int code = 0;
};

// The GtkApplication while AppRun runs, else null.
GtkApplication* AppGtkApplication();

// Makes sure GTK is initialised (tests run without AppRun) and WinDispatchEvent takes the display's events; false
// without a display.
bool WinEnsureGtk();
// The program's handler of every event the display delivers: hands it to the toolkit as an event of its own, so that
// a press is told from the next one even when the two share memory and server time.
void WinDispatchEvent(GdkEvent* event, gpointer = nullptr);
// The key event in the program's terms.
WinKeyEvent WinKeyEventFromGdk(const GdkEventKey* event);
uint32_t WinModifiersFromGdk(guint state);
// Places a widget as a subview of `parent` and registers it; returns the view.
View* ViewAdopt(View* parent, GtkWidget* widget, const GfxRect& frame, ViewKind kind);
// The window whose dialog runs modally now, or null.
Win* WinModalWindow();
// The view a widget (or its nearest ancestor) belongs to; binding makes a further widget stand for the view.
View* ViewFromWidget(GtkWidget* widget);
void ViewBindWidget(GtkWidget* widget, View* view);
// Sets a widget's font through its style (inherited by its children); empty family and size 0 keep the theme's.
// The size is in points, or in pixels when asked.
void WidgetSetFont(GtkWidget* widget, const std::string& family, double size, bool bold, bool italic,
                   bool smaller = false, bool pixels = false);
// Text views as dialog fields (textview.cpp).
View* TextViewCreateField(View* parent, const GfxRect& frame, bool multiline, bool search,
                          const struct TextViewHandlers& handlers);

// Menu bar of a window, built from the program's menus (menu.cpp); null when there is no menu bar.
GtkWidget* MenuBarWidgetCreate();
// A submenu's shell is filled with its items when it first opens; this fills it at once (nothing when it is filled).
void MenuShellFill(GtkWidget* shell);
// An open menu shows, for each item with alternates, the alternate whose modifiers are `held` (WinMod bits).
void MenuShellModifiersChanged(GtkWidget* shell, uint32_t held);
// Handles a key as the menu bar's key equivalent; true when an item took it.
bool MenuBarHandleKeyEvent(const WinKeyEvent& key);
