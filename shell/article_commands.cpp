// The article master window's routes, Window menu command, close operation and File menu saves.
#include "shell/article_commands.h"

#include "core/preferences_record.h"
#include "core/window_kinds.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "library/article_import.h"
#include "lists/article_import_dialog.h"
#include "lists/article_window.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/shell_state.h"

bool ArticleDatabaseKnown() {
    // The remembered path is taken over only while no file is set, so a database already in use
    // keeps its file.
    if (artDatabase.file.empty() && prf.PrfArticleURL) {
        std::string path = PrfURLGetPath(prf.PrfArticleURL);
        if (!path.empty()) ArtSetURL(path);
    }
    // An open window or loaded articles count as well, even if the file name is still empty.
    return ArtWindowGet() != nullptr || !artDatabase.file.empty() || artDatabase.articles != nullptr;
}

void WindowArticlesMenuCommand() {
    // The menus are refreshed whether or not a database is known.
    if (ArticleDatabaseKnown()) static_cast<void>(WindowArticlesCommand());
    MenuUpdateFront();
}

void ArticleWindowSaveCommand(Win* window, bool saveAs) {
    static_cast<void>(saveAs ? ArtDatabaseSaveAs(window) : ArtDatabaseSave(window));
}

void ArticleCommandsInstall() {
    ArtImportSetAssignHook([](ArtImport& context) { return ArtImportDialog(context); });
    // The lambdas capture nothing, so the installed hooks depend on no object's lifetime; the
    // close result is passed on as an int.
    WindowCloseSetOperation(kWindowArticles, [](Win* window) { return int(ArtWindowClose(window)); });
}
