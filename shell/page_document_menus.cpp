// The File menu of the single-page editions.
#include "shell/page_document_menus.h"

#include "core/edition.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/print.h"
#include "library/library_actions.h"
#include "library/library_print.h"
#include "lists/list_output.h"
#include "platform/menu.h"
#include "shell/article_commands.h"
#include "shell/doc_commands.h"
#include "shell/exchange_commands.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/print_commands.h"
#include "shell/shell_state.h"
#include "shell/symbol_export.h"
#include "ui/menu_build.h"

namespace {

constexpr uint32_t C(const char (&s)[5]) {
    return FourCC(s);
}

// Command-Option with the letter: the alternate of the item before, shown while Option is held.
constexpr MenuKey OptionAlternate(char letter, bool shift = false) {
    return 0x00188000u | (shift ? 0x20000u : 0u) | uint32_t(uint8_t(letter));
}

bool IsListKind(uint32_t kind) {
    return kind == kWindowDeviceList || kind == kWindowPartsList || kind == kWindowConnectionList;
}

Win* Front() {
    return FrontDocumentWindow();
}

// The smallest edition has no article master and no list windows: the callbacks leave those kinds alone.
bool Smallest() {
    return EditionCurrent() == Edition::Fennik;
}

// The smallest edition's menu lacks the article-master item (the middle edition's position 10): from there on each
// position holds the item that the middle edition keeps one place lower.
int MiddlePosition(int position) {
    return Smallest() && position >= 10 ? position + 1 : position;
}

} // namespace

void DocFileMenuBuild() {
    struct Entry {
        uint32_t code; // 0 for a separator
        MenuKey key;
        void (*handler)();
    };
    static constexpr Entry kItems[] = {
        {C("new "), 'n', [] { static_cast<void>(DocNewPage()); }},
        {C("open"), 'o', [] { static_cast<void>(FileMenuOpen()); }},
        {C("clos"), 'w', FileCloseCommand},
        {4, OptionAlternate('w'), DocFileCloseAllCommand},
        {C("save"), 's', DocFileSaveCommand},
        {6, OptionAlternate('s'), DocFileSaveAllCommand},
        {C("svas"), 'S', DocFileSaveAsCommand},
        {0, 0, nullptr},
        {C("OLib"), 0, LibraryOpenCommand},
        {C("OArt"), 0, ArtOpenCommand},
        {0, 0, nullptr},
        {C("Impt"), 'I', FileImportCommand},
        {C("Expt"), 'E', DocFileExportCommand},
        {14, OptionAlternate('E', true), FileMenuExportAll},
        {0, 0, nullptr},
        {C("page"), 'P', FileMenuPageSetup},
        {17, 'p', FileMenuPrint},
        {18, OptionAlternate('p'), FileMenuPrintAll},
    };
    Menu* menu = MenuCreateTitled(257);
    if (!menu) return;
    MenuSetShowsCheckColumn(menu, false); // no File item is ever checked
    for (const Entry& e : kItems) {
        if (e.code == 0) {
            MenuAddSeparator(menu);
            continue;
        }
        if (Smallest() && e.code == C("OArt")) continue;
        MenuHandler handler;
        if (e.handler) handler = e.handler;
        MenuItem* item = MenuAddItem(menu, 257, e.code, e.key, handler);
        // Export all and the two print items are numbered by their places, one lower in the smallest edition; their
        // texts are the middle edition's.
        if (Smallest() && e.code >= 14 && e.code <= 18) MenuItemSetTag(item, int64_t(e.code - 1));
    }
    MenuBarAppendMenu(menu, 257);
    MenuRelease(menu);
}

bool DocFileMenuItemEnabled(int position, uint32_t kind) {
    if (kind == kWindowNone) return position == 1 || position == 2 || position == 9;
    position = MiddlePosition(position);
    switch (position) {
    case 5:
    case 12:
        return kind == kWindowSymbolEditor || kind == kWindowSchematic || kind == kWindowArticles;
    case 6:
    case 14:
        return kind == kWindowSymbolEditor || kind == kWindowSchematic;
    case 7:
        return kind == kWindowSchematic || kind == kWindowArticles;
    case 17:
        return kind != kWindowSymbolEditor;
    case 18:
        return kind == kWindowLibrary || kind == kWindowSchematic;
    case 8:
    case 11:
    case 15:
        return false;
    default:
        return position >= 1 && position <= 18;
    }
}

void DocFileMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    uint32_t kind = window ? GetWindowKind(window) : kWindowNone;
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (MenuItemIsSeparator(item)) continue;
        // The print titles name what the front window prints.
        int at = MiddlePosition(i);
        if (at == 17 || at == 18) MenuSetItemTextById(item, 257, uint32_t(at));
        // An item whose command is not served stays disabled whatever the rule says.
        MenuItemSetEnabled(item, DocFileMenuItemEnabled(i, kind) && MenuItemHasAction(item));
    }
}

void DocFileCloseAllCommand() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(DocCloseAll(front));
    else if (kind == kWindowSymbolEditor)
        static_cast<void>(SymbolWindowCloseAll(front));
    MenuUpdateFront();
}

void DocFileSaveCommand() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowArticles && !Smallest())
        ArticleWindowSaveCommand(front, false);
    else if (kind == kWindowSchematic)
        static_cast<void>(DocSave(front));
    else if (kind == kWindowSymbolEditor)
        static_cast<void>(SymbolWindowSave(front));
    MenuUpdateFront();
}

void DocFileSaveAllCommand() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(DocSaveAll(front));
    else if (kind == kWindowSymbolEditor)
        static_cast<void>(SymbolWindowSaveAll(front));
    MenuUpdateFront();
}

void DocFileSaveAsCommand() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowArticles && !Smallest())
        ArticleWindowSaveCommand(front, true);
    else if (kind == kWindowSchematic)
        static_cast<void>(DocSaveAs(front));
    MenuUpdateFront();
}

// Export never looks at the Option key here: Export all is an item of its own.
void DocFileExportCommand() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(DocExport(front));
    else if (kind == kWindowSymbolEditor)
        SymbolExportWindow(front);
    else if (kind == kWindowLibrary)
        LibraryExportSymbol();
    else if (IsListKind(kind) && !Smallest())
        ListWindowExportText(front);
    MenuUpdateFront();
}

void FileMenuExportAll() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(DocExportAll(front));
    else if (kind == kWindowSymbolEditor)
        SymbolExportAllWindows(front);
    else if (kind == kWindowLibrary)
        LibraryExportSector();
    MenuUpdateFront();
}

void FileMenuPrint() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(DocPrint(front));
    else if (kind == kWindowLibrary)
        LibraryPrintSector(); // the group shown; Print all prints every group
    else if (IsListKind(kind) && !Smallest())
        ListWindowPrint(front);
    MenuUpdateFront();
}

void FileMenuPageSetup() {
    if (!Smallest()) {
        FilePageSetupCommand();
        return;
    }
    // The page's own format, or the library's; a symbol editor has none to set up.
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(WindowPageSetup(front));
    else if (kind == kWindowLibrary)
        LibraryPageSetup();
}

void FileMenuPrintAll() {
    Win* front = Front();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(DocPrintAll(front));
    else if (kind == kWindowLibrary)
        LibraryPrintAll();
    MenuUpdateFront();
}
