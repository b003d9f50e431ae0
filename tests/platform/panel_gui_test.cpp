// The real open panel: opening a package folder chooses it as the document instead of browsing into it.
#include "platform/panel.h"
#include "platform/win_internal.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string gFolderToOpen;

gboolean OpenFolderInPanel(gpointer) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(t->data), gFolderToOpen.c_str());
    g_list_free(tops);
    return G_SOURCE_REMOVE;
}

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
    g_timeout_add(100, OpenFolderInPanel, nullptr);
    guint guard = g_timeout_add(5000, CancelPanel, nullptr);
    std::vector<std::string> chosen = PanelChooseFiles(opts);
    g_source_remove(guard);
    EXPECT_EQ(chosen, std::vector<std::string>{(root / "Works.vrf").string()});
}

} // namespace
