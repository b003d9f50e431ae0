// Helpers for the window tests: showing a window and waiting (bounded) until it is on screen, and events made as
// the display would deliver them.
#pragma once

#include "platform/image.h"
#include "platform/win_internal.h"
#include "support/gui_display.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

// With a window manager on the display, showing a window asks the manager to map it: the widgets count as mapped at
// once, and the window may have the focus, before the manager has mapped the frame it put the window in. Until then
// the server refuses a grab in the window as not viewable, and a menu opening from its menu bar closes again as it
// opens. The wait is for the window viewable on the server, which it is at once without a window manager.
inline bool ShowAndWait(Win* win) {
    WinShow(win);
    bool mapped = WinRunUntil(
        [&] {
            return gtk_widget_get_mapped(win->content->widget) && GuiWindowViewable(gtk_widget_get_window(win->window));
        },
        30);
    if (!mapped)
        std::cerr << "[ timed out ] waited 30 s for the window \"" << WinGetTitle(win) << "\" to show on the screen"
                  << std::endl;
    WinProcessEvents();
    return mapped;
}

inline GdkDevice* TestKeyboard() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return seat ? gdk_seat_get_keyboard(seat) : nullptr;
}

inline GdkDevice* TestPointer() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// A key press for the window, with the hardware key that types the keyval on this display.
inline void SendKey(Win* win, guint keyval, guint state) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win->window)));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.state = state;
    e->key.keyval = keyval;
    e->key.string = g_strdup("");
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) &&
        n > 0) {
        e->key.hardware_keycode = guint16(keys[0].keycode);
        e->key.group = guint8(keys[0].group);
    }
    g_free(keys);
    if (GdkDevice* keyboard = TestKeyboard()) gdk_event_set_device(e, keyboard);
    gtk_main_do_event(e);
    gdk_event_free(e);
}

// A button press or release at (x, y) of a pane with the server time given, as the display delivers it; the caller
// frees it.
inline GdkEvent* ButtonEvent(View* view, GdkEventType type, guint button, double x, double y, guint32 time) {
    GdkWindow* window = gtk_layout_get_bin_window(GTK_LAYOUT(view->container));
    GdkEvent* e = gdk_event_new(type);
    e->button.window = GDK_WINDOW(g_object_ref(window));
    e->button.time = time;
    e->button.x = x;
    e->button.y = y;
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    e->button.x_root = ox + x;
    e->button.y_root = oy + y;
    e->button.button = button;
    if (GdkDevice* pointer = TestPointer()) gdk_event_set_device(e, pointer);
    return e;
}

// A button press or release at (x, y) of a pane, delivered to the pane's own window.
inline void SendButton(View* view, GdkEventType type, guint button, double x, double y, guint state = 0) {
    GdkEvent* e = ButtonEvent(view, type, button, x, y, GDK_CURRENT_TIME);
    e->button.send_event = TRUE;
    e->button.state = state;
    gtk_main_do_event(e);
    gdk_event_free(e);
}

// Pixel of a flipped bitmap, row 0 at the top.
inline GfxRGBA8 PixelAt(GfxContext* bitmap, int x, int row) {
    return GfxBitmapContextGetPixel(bitmap, x, row);
}

// Counts the warnings and criticals GLib, GObject and GTK log while it lives.
class ToolkitWarnings {
public:
    ToolkitWarnings() {
        for (const char* domain : kDomains)
            ids_.push_back(
                g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), Note, this));
    }
    ~ToolkitWarnings() {
        for (size_t i = 0; i < ids_.size(); ++i)
            g_log_remove_handler(kDomains[i], ids_[i]);
    }
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    static void Note(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
        static_cast<ToolkitWarnings*>(self)->messages_.push_back(std::string(domain) + ": " + message);
    }
    static constexpr const char* kDomains[] = {"GLib", "GLib-GObject", "Gtk", "Gdk"};
    std::vector<guint> ids_;
    std::vector<std::string> messages_;
};
