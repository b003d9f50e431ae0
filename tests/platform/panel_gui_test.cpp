// The real open panel: opening a package folder chooses it as the document instead of browsing into it; closing it
// from the keyboard cancels it without a toolkit warning.
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/win_internal.h"
#include "support/temp_folder.h"
#include "win_gui_testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The timer callback is registered with null user data, so the test hands it the folder here and
// must set it before the main loop runs.
std::string gFolderToOpen;

// Moves the panel into the package folder once the panel is on screen; a loaded machine may take a while to show it.
gboolean OpenFolderInPanel(gpointer) {
    bool done = false;
    GList* tops = gtk_window_list_toplevels();
    // Toplevels also include windows that are no file chooser, or a chooser not yet shown; both
    // are passed over, so `done` stays false and the timer tries again.
    for (GList* t = tops; t; t = t->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data))) {
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(t->data), gFolderToOpen.c_str());
            done = true;
        }
    // The caller owns the list but not the windows in it, so only the list is freed.
    g_list_free(tops);
    return done ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Cancels each open file chooser, visible or not. It keeps its source alive on every tick, so the
// test can and must remove it by id after the panel returns.
gboolean CancelPanel(gpointer) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(t->data)) gtk_dialog_response(GTK_DIALOG(t->data), GTK_RESPONSE_CANCEL);
    g_list_free(tops);
    return G_SOURCE_CONTINUE;
}

TEST(PanelGui, OpeningAPackageFolderChoosesIt) {
    ASSERT_TRUE(WinEnsureGtk());
    TempFolder tmp;
    std::filesystem::path root = tmp.Path();
    std::filesystem::create_directory(root / "Works.vrf");
    std::ofstream(root / "Works.vrf" / "page1.vrd") << "x";
    PanelOptions opts;
    opts.title = "Open Schematic";
    opts.startFolder = root.string();
    opts.packageTypes = {"vrf", "vrl"};
    gFolderToOpen = (root / "Works.vrf").string();
    // Both timers sit on the default main context, so they fire only while the loop runs inside
    // `PanelChooseFiles`, which must block until the panel closes.
    guint opener = g_timeout_add(100, OpenFolderInPanel, nullptr);
    // Only a panel that never chooses is cancelled: the guard is far beyond what a slow run needs.
    guint guard = g_timeout_add(60000, CancelPanel, nullptr);
    std::vector<std::string> chosen = PanelChooseFiles(opts);
    g_source_remove(guard);
    // The opener normally has removed itself by now, and `g_source_remove` on a vanished id logs a
    // critical message. Looking the source up first covers both outcomes.
    if (GSource* left = g_main_context_find_source_by_id(nullptr, opener)) g_source_destroy(left);
    EXPECT_EQ(chosen, std::vector<std::string>{(root / "Works.vrf").string()});
}

// Shared between the test and the timer callback: the test fills `asked` before the panel opens,
// and the callback fills the rest. It must outlive the timer, which holds a bare pointer to it.
struct FiltersSeen {
    std::vector<std::string> names;
    std::string current;
    std::vector<std::string> shownByCurrent; // of the files asked about
    std::vector<std::string> asked;
    bool seen = false;
};

// Reads the open panel's filters once it is on screen, then cancels it.
gboolean ReadFiltersAndCancel(gpointer data) {
    auto* seen = static_cast<FiltersSeen*>(data);
    GtkFileChooser* chooser = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            chooser = GTK_FILE_CHOOSER(t->data);
    g_list_free(tops);
    if (!chooser) return G_SOURCE_CONTINUE;
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* f = filters; f; f = f->next) {
        const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(f->data));
        seen->names.emplace_back(name ? name : "");
    }
    // Only the list cells belong to the caller; the filters stay with the chooser.
    g_slist_free(filters);
    if (GtkFileFilter* current = gtk_file_chooser_get_filter(chooser)) {
        const char* name = gtk_file_filter_get_name(current);
        seen->current = name ? name : "";
        for (const std::string& path : seen->asked) {
            GtkFileFilterInfo info{};
            // GTK skips filter rules that need a field not flagged here, so the filter is judged
            // by the file name alone.
            info.contains = GTK_FILE_FILTER_FILENAME;
            info.filename = path.c_str();
            if (gtk_file_filter_filter(current, &info))
                seen->shownByCurrent.push_back(path.substr(path.rfind('/') + 1));
        }
    }
    // Also tells the test that this timer has ended itself and its id must not be removed again.
    seen->seen = true;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

// An open panel for any file offers the program's files first, and every file as the other filter.
TEST(PanelGui, TheOpenPanelOffersTheProgramsFilesFirst) {
    ASSERT_TRUE(WinEnsureGtk());
    TempFolder tmp;
    std::filesystem::path root = tmp.Path();
    std::filesystem::create_directory(root / "Works.vrf");
    std::filesystem::create_directory(root / "Folder");
    std::ofstream(root / "page.vrd") << "x";
    std::ofstream(root / "notes.txt") << "x";
    PanelOptions opts;
    opts.title = "Open";
    opts.startFolder = root.string();
    opts.packageTypes = {"vrf", "vrl"};
    opts.documentFilterName = "Orvanta";
    opts.documentTypes = {"vrf", "vrd"};
    FiltersSeen seen;
    // One case of each kind: a package folder, a plain folder, a document file and an unrelated
    // file.
    for (const char* name : {"Works.vrf", "Folder", "page.vrd", "notes.txt"})
        seen.asked.push_back((root / name).string());
    guint reader = g_timeout_add(50, ReadFiltersAndCancel, &seen);
    guint guard = g_timeout_add(60000, CancelPanel, nullptr);
    std::vector<std::string> chosen = PanelChooseFiles(opts);
    g_source_remove(guard);
    if (!seen.seen) g_source_remove(reader);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.names, (std::vector<std::string>{"Orvanta", "*"}));
    EXPECT_EQ(seen.current, "Orvanta");
    // "Works.vrf" and "page.vrd" match `documentTypes`, "Folder" has to pass although it matches
    // none, and "notes.txt" is the one held back. The order follows `asked`.
    EXPECT_EQ(seen.shownByCurrent, (std::vector<std::string>{"Works.vrf", "Folder", "page.vrd"}));
    EXPECT_TRUE(chosen.empty());
}

// Set once both key events have been delivered; it separates a panel closed by Escape from one
// closed by the guard, and shows whether the timer is still registered.
bool gEscapeSent = false;

// Presses and releases Escape in the open panel once it is on screen.
gboolean PressEscapeInPanel(gpointer) {
    GtkWidget* panel = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(t->data) && gtk_widget_get_mapped(GTK_WIDGET(t->data)))
            panel = GTK_WIDGET(t->data);
    g_list_free(tops);
    if (!panel) return G_SOURCE_CONTINUE;
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* e = gdk_event_new(type);
        // `gdk_event_free` drops a reference on the window and frees the string, so the event
        // needs its own reference and its own heap copy.
        e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(panel)));
        e->key.send_event = TRUE;
        e->key.time = GDK_CURRENT_TIME;
        e->key.keyval = GDK_KEY_Escape;
        e->key.string = g_strdup("");
        GdkKeymapKey* keys = nullptr;
        gint n = 0;
        // GTK resolves key bindings through the hardware keycode too, so the keyval alone may not
        // trigger Escape. With no entry in the keymap the keycode stays 0.
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), GDK_KEY_Escape,
                                              &keys, &n) &&
            n > 0)
            e->key.hardware_keycode = guint16(keys[0].keycode);
        g_free(keys);
        if (GdkDevice* keyboard = TestKeyboard()) gdk_event_set_device(e, keyboard);
        gtk_main_do_event(e);
        gdk_event_free(e);
    }
    gEscapeSent = true;
    return G_SOURCE_REMOVE;
}

TEST(PanelGui, EscapeClosesTheOpenPanelQuietly) {
    ASSERT_TRUE(WinEnsureGtk());
    TempFolder tmp;
    std::ofstream(tmp / "page.vrd") << "x";
    WinOptions o;
    o.title = "doc";
    o.content = {40, 40, 300, 200};
    Win* w = WinCreate(o);
    ASSERT_TRUE(ShowAndWait(w));
    PanelOptions opts;
    opts.title = "Open Schematic";
    opts.message = "Choose a page";
    opts.startFolder = tmp.Path();
    opts.allowedTypes = {"vrd"};
    opts.packageTypes = {"vrf", "vrl"};
    std::vector<std::string> chosen;
    Menu* main = MenuCreate("Main");
    Menu* file = MenuCreate("File");
    MenuItemSetSubmenu(MenuAppendItem(main, "File"), file);
    // The action captures `chosen` and `opts` by reference, so the menu must not run it after this
    // test's locals are gone; the bar is cleared at the end.
    MenuItem* open = MenuAppendItem(file, "Open", [&] { chosen = PanelChooseFiles(opts); });
    MenuItemSetKeyEquivalent(open, "o");
    MenuBarSet(main);
    MenuRelease(file);
    MenuRelease(main);
    {
        // Created before the panel opens and read after it has closed, so it spans the panel's
        // whole life.
        ToolkitWarnings warnings;
        gEscapeSent = false;
        guint escape = g_timeout_add(50, PressEscapeInPanel, nullptr);
        guint guard = g_timeout_add(60000, CancelPanel, nullptr);
        // Ctrl+O runs the menu action, which stays in `PanelChooseFiles` until Escape or the guard
        // ends the panel. The timers therefore have to be registered beforehand.
        SendKey(w, GDK_KEY_o, GDK_CONTROL_MASK);
        g_source_remove(guard);
        if (!gEscapeSent) g_source_remove(escape);
        EXPECT_TRUE(gEscapeSent) << "the panel was closed by the guard, not by Escape";
        // Handles events still queued from closing the panel, so that late warnings are counted as
        // well.
        WinProcessEvents();
        EXPECT_EQ(warnings.Messages(), std::vector<std::string>{});
    }
    // An empty result alone would also fit a shortcut that opened nothing; the `gEscapeSent` check
    // above rules that out.
    EXPECT_TRUE(chosen.empty());
    WinDispose(w);
    MenuBarSet(nullptr);
}

} // namespace
