// The one helper of win_gui_testutil.h that asks the X server itself, kept apart so that Xlib's names stay out of the
// tests.
#include "win_gui_testutil.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

bool WindowViewableOnServer(Win* win) {
    GdkWindow* top = win && win->window ? gtk_widget_get_window(win->window) : nullptr;
    if (!top || !GDK_IS_X11_WINDOW(top)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(GDK_WINDOW_XDISPLAY(top), GDK_WINDOW_XID(top), &attributes)) return false;
    return attributes.map_state == IsViewable;
}
