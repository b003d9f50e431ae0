#include "support/page_document_windows.h"

#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/page_documents.h"

std::vector<Win*> PageDocumentWindows() {
    std::vector<Win*> docs;
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowSchematic) docs.push_back(w);
    return docs;
}

std::vector<std::string> PageDocumentTitles() {
    std::vector<std::string> titles;
    for (Win* w : PageDocumentWindows())
        titles.push_back(WinGetTitle(w));
    return titles;
}

Win* PageDocumentTitled(const std::string& prefix) {
    for (Win* w : PageDocumentWindows())
        if (WinGetTitle(w).rfind(prefix, 0) == 0) return w;
    return nullptr;
}

GraphicRecord* PageDocumentGraphic(Win* window) {
    GraphicWindowRecord* r = GraphicWindowRecordOf(window);
    return r ? r->graphic : nullptr;
}

std::vector<std::string> WindowMenuDocumentItems(bool marks) {
    std::vector<std::string> items;
    Menu* menu = MenuFindInMainMenu(263);
    std::vector<Win*> documents = PageDocumentWindows();
    for (int i = DocWindowMenuFirstPosition() + 1; menu && i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        bool document = false;
        for (Win* w : documents)
            document = document || MenuItemGetTag(item) == int64_t(WindowGetNumber(w));
        if (document) items.push_back((marks && MenuItemGetState(item) ? "*" : "") + MenuItemGetTitle(item));
    }
    return items;
}
