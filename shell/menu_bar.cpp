// The menu bar: one builder per menu, items with their codes, keys and handlers, the Preferences submenu, and the
// menu state of the front document window.
#include "shell/menu_bar.h"
#include "shell/page_index_commands.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_limits.h"
#include "core/page_table.h"
#include "core/palette.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/status.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "diagnostics/app_info.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "library/library_window.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/app.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/article_commands.h"
#include "shell/drawing_menu_state.h"
#include "shell/edit_commands.h"
#include "shell/exchange_commands.h"
#include "shell/file_menu.h"
#include "shell/graphic_window_bars.h"
#include "shell/help_menu.h"
#include "shell/layer_list.h"
#include "shell/library_commands.h"
#include "shell/menu_state_hooks.h"
#include "shell/object_menu.h"
#include "shell/page_actions.h"
#include "shell/page_document_menus.h"
#include "shell/page_documents.h"
#include "shell/page_thumbnails.h"
#include "shell/page_view.h"
#include "shell/preferences.h"
#include "shell/print_commands.h"
#include "shell/project_restore.h"
#include "shell/schematic_window.h"
#include "shell/special_menu.h"
#include "texts/text_lookup.h"
#include "ui/about_box.h"
#include "ui/alerts.h"
#include "ui/dialog_toolkit.h"
#include "ui/menu_build.h"
#include "ui/panels.h"
#include "ui/text_field.h"
#include "ui/value_dialogs.h"

namespace {

constexpr uint32_t kSeparator = 0xFFFFFFFFu;

// One menu-bar item: its code (kSeparator for a line), its MenuKey and its handler. Items whose command belongs to
// a window kind that is not served yet carry no handler: the menu state keeps them disabled.
struct MenuEntry {
    uint32_t code;
    MenuKey key;
    void (*handler)();
};

constexpr uint32_t C(const char (&s)[5]) {
    return FourCC(s);
}

void MenuAddEntries(Menu* menu, int32_t menuId, const MenuEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const MenuEntry& e = entries[i];
        if (e.code == kSeparator) {
            MenuAddSeparator(menu);
            continue;
        }
        MenuHandler handler;
        if (e.handler) handler = e.handler;
        MenuAddItem(menu, menuId, e.code, e.key, handler);
    }
}

Menu* SubmenuFromGroup(const char* name, int32_t group, std::initializer_list<int> items, void (*choose)(int item)) {
    Menu* sub = MenuCreate(name);
    if (!sub) return nullptr;
    for (int item : items) {
        if (item == 0) {
            MenuAddSeparator(sub);
            continue;
        }
        MenuHandler handler;
        if (choose) handler = [choose, item] { choose(item); };
        MenuAddItem(sub, group, uint32_t(item),
                    item == 9 && group == 274    ? 0x0012002Du
                    : item == 10 && group == 274 ? 0x0012002Bu
                                                 : 0u,
                    handler);
    }
    return sub;
}

Menu* SubmenuFromTexts(const char* name, std::initializer_list<const char*> titles, void (*choose)(int item)) {
    Menu* sub = MenuCreate(name);
    if (!sub) return nullptr;
    int item = 0;
    for (const char* title : titles) {
        ++item;
        int chosen = item;
        MenuAddTextItem(sub, ShortStringFrom(title), 0, [choose, chosen] { choose(chosen); });
    }
    return sub;
}

Menu* PrefsSubmenu(int item) {
    Menu* app = MenuFindInMainMenu(256);
    Menu* prefs = app ? MenuGetItemSubmenu(app, 3) : nullptr;
    return prefs ? MenuGetItemSubmenu(prefs, item) : nullptr;
}

void DisableItemsWithoutCommand(Menu* menu) {
    // The menu state leaves the application and Help menus alone: an item whose command is not served yet is
    // switched off once, here.
    for (int i = 1; menu && i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (!MenuItemIsSeparator(item) && !MenuItemHasAction(item) && !MenuItemGetSubmenu(item))
            MenuItemSetEnabled(item, false);
    }
}

void RedrawWindowsOfKinds(uint32_t first, uint32_t last) {
    for (Win* w = FrontDocumentWindow(); w; w = WinNext(w)) {
        uint32_t kind = GetWindowKind(w);
        if (kind >= first && kind <= last) WindowInvalRect(w, ViewGetBounds(WinGetContentView(w)));
    }
}

// Symbol editors and schematic windows.
void RedrawDrawingWindows() {
    RedrawWindowsOfKinds(kWindowSymbolEditor, kWindowSchematic);
}

// ---- Handlers of the menu-bar items that this shell serves ----

} // namespace

bool ShellProjectIsOpen() {
    return GraphicSchematicWindow() != nullptr;
}

bool MenuBarEditionHasMenu(int32_t menuId) {
    Edition edition = EditionCurrent();
    if (menuId == 261) return edition == Edition::Zarvo;
    if (menuId == 262) return edition != Edition::Fennik;
    return menuId >= 256 && menuId <= 264;
}

// ---- Application menu and Preferences submenu ----

namespace {

// The Preferences submenu (272) with its named submenus.
Menu* PrefsMenuBuild() {
    Menu* prefs = MenuCreate("Preferenz");
    MenuAddSubmenuItem(prefs, 272, 1, 0, SubmenuFromGroup("KenNorm", 273, {1, 2, 3}, PrefsChooseNorm));
    MenuAddSeparator(prefs);
    MenuAddSubmenuItem(
        prefs, 272, 3, 0,
        SubmenuFromGroup("GridColor", 274, {1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 0, 12}, PrefsChooseGridColor));
    MenuAddSubmenuItem(prefs, 272, 4, 0, SubmenuFromTexts("GridSpace", {"  5 mm", "10 mm"}, PrefsChooseGridSpace));
    MenuAddSubmenuItem(prefs, 272, 5, 0, SubmenuFromGroup("ColorTable", 276, {1, 2, 3, 4}, PrefsChooseColorTable));
    for (int item : {6, 7, 8})
        MenuAddItem(prefs, 272, uint32_t(item), 0, [item] { PrefsToggle(item); });
    MenuAddSubmenuItem(prefs, 272, 9, 0,
                       SubmenuFromGroup("PrefLibrary", 277, {1, 2, 0, 4, 5, 6, 7}, PrefsChooseLibrary));
    MenuAddItem(prefs, 272, 10, 0, [] { PrefsRunWatermark(); });
    MenuAddSeparator(prefs);
    // The single-page editions neither save automatically nor with a preview, and their page limit is fixed: the
    // update check and the language follow the separator at once.
    if (EditionCurrent() == Edition::Zarvo) {
        for (int item : {12, 13})
            MenuAddItem(prefs, 272, uint32_t(item), 0, [item] { PrefsToggle(item); });
        MenuAddSubmenuItem(
            prefs, 272, 14, 0,
            SubmenuFromTexts("MaxPages",
                             {"max.   999", "max. 1999", "max. 3999", "max. 5999", "max. 7999", "max. 9999"},
                             PrefsChooseMaxPages));
        MenuAddSeparator(prefs);
    }
    // The single-page editions number the update check and the language by their places, 12 and 13.
    bool projects = EditionCurrent() == Edition::Zarvo;
    MenuAddItem(prefs, 272, projects ? 16 : 12, 0, [] { PrefsToggle(16); });
    MenuAddSubmenuItem(prefs, 272, projects ? 17 : 13, 0,
                       SubmenuFromGroup("Language", 279, {1, 0, 3, 4, 5}, PrefsChooseLanguage));
    DisableItemsWithoutCommand(prefs);
    return prefs;
}

} // namespace

void AppMenuBuild() {
    ShortString name;
    name.length = 0;
    GetMiscText(name, 10, 0);
    if (name.length == 0) return;
    Menu* menu = MenuCreate(ShortStringToStd(name));
    if (!menu) return;
    MenuAddItem(menu, 256, 1, 0, [] { AboutCommand(); });
    MenuAddSeparator(menu);

    MenuAddSubmenuItem(menu, 256, 3, 0, PrefsMenuBuild());
    // Quit asks the program to quit as the desktop would: every window is closed front to back, and a cancelled
    // save question stops it.
    MenuAddSeparator(menu);
    MenuAddItem(menu, 256, C("quit"), 'q', [] { AppRequestQuit(); });
    DisableItemsWithoutCommand(menu);

    MenuBarInstall(menu, ShortStringToStd(name));
    MenuRelease(menu);
}

void AboutCommand() {
    // With Alt (the Option key) held, the developer diagnostics viewer opens over the front document window
    // instead; without one, nothing happens.
    if (KeyIsOptionDown()) {
        if (Win* window = FrontDocumentWindow()) AppInfosShow(window, kAppInfoDialog);
        return;
    }
    DialogRunAbout(kAboutDialog);
}

void PrefsChooseNorm(int item) {
    if (item < 1 || item > 3) return;
    prf.PrfKenNormIdx = uint32_t(item - 1);
    pro.norm = uint32_t(item - 1);
    PrefsMenuRefresh(1);
}

void PrefsChooseGridColor(int item) {
    static constexpr uint32_t kColors[] = {0, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00};
    if (item >= 1 && item <= 7) {
        prf.PrfGridColor = kColors[item - 1];
    } else if (item == 9) {
        if (!(prf.PrfGridLight < 0.9275f)) {
            WinBeep();
            return;
        }
        prf.PrfGridDark += 0.0625f;
        prf.PrfGridLight = prf.PrfGridDark + (1 - prf.PrfGridDark) * 0.5f;
    } else if (item == 10) {
        if (!(prf.PrfGridDark > 0.0625f)) {
            WinBeep();
            return;
        }
        prf.PrfGridDark -= 0.0625f;
        prf.PrfGridLight = prf.PrfGridDark + (1 - prf.PrfGridDark) * 0.5f;
    } else if (item == 12) {
        prf.PrfGridColor = 0x00FFFF;
        prf.PrfGridDark = 0.5625f;
        prf.PrfGridLight = 0.78125f;
    } else {
        return;
    }
    RedrawDrawingWindows();
    PrefsMenuRefresh(3);
}

void PrefsChooseGridSpace(int item) {
    if (item != 1 && item != 2) return;
    prf.PrfGridSpace = item == 1 ? 20 : 40;
    RedrawDrawingWindows();
    PrefsMenuRefresh(4);
}

void PrefsChooseColorTable(int item) {
    if (item < 1 || item > 4) return;
    prf.PrfColorTable = 1000 + item;
    PrefsMenuRefresh(5);
}

void PrefsToggle(int item) {
    uint32_t bit = 0;
    switch (item) {
    case 6:
        bit = kPrfAppInstalledFonts;
        break;
    case 7:
        bit = 0x4000;
        break;
    case 8:
        bit = kPrfAppNoAntialias;
        break;
    case 12:
        bit = kPrfAppSaveOnClose;
        break;
    case 13:
        bit = kPrfAppQuickLook;
        break;
    case 16:
        bit = kPrfAppUpdateCheck;
        break;
    default:
        return;
    }
    prf.PrfAppOption ^= bit;
    if (item == 8) RedrawWindowsOfKinds(kWindowSchematic, kWindowSchematic);
    PrefsMenuRefresh(item);
}

namespace {

// Takes the library window's layout word: stored, the window laid out anew and item 9 refreshed; nothing when
// unchanged.
void PrefLibraryApply(uint32_t value) {
    if (value == prf.PrfLibOption) return;
    prf.PrfLibOption = value;
    PrefsMenuRefresh(9);
    LibraryWindowApplyLayout();
}

} // namespace

void PrefsChooseLibrary(int item) {
    uint32_t old = prf.PrfLibOption, value = old;
    if (item == 1)
        value = old & 15;
    else if (item == 2)
        value = (old & 15) | 0x100;
    else if (item >= 4 && item <= 7)
        value = (old & 0x300) | uint32_t(item - 3);
    else
        return;
    PrefLibraryApply(value);
}

void PrefsChooseMaxPages(int item) {
    static constexpr int32_t kLimits[] = {999, 1999, 3999, 5999, 7999, 9999};
    if (item < 1 || item > 6) return;
    int32_t limit = kLimits[item - 1];
    prf.PrfMaxPages = limit;
    pro.pages = uint32_t(limit);
    // The document's limit never falls below the pages that exist; the preference keeps the chosen value.
    MaxPagesApply();
    PrefsMenuRefresh(14);
}

void PrefsChooseLanguage(int item) {
    static constexpr const char* kCodes[] = {"**", nullptr, "de", "en", "fr"};
    if (item < 1 || item > 5 || !kCodes[item - 1]) return;
    const char* code = kCodes[item - 1];
    if (std::memcmp(prf.PrfLanguage, code, 2) == 0) return;
    std::memcpy(prf.PrfLanguage, code, 2);
    // The language is chosen at start-up only; the check marks keep showing the language in use.
    AlertMessage(518);
}

void PrefsMenuUpdate() {
    for (int item = 1; item <= 17; ++item)
        PrefsMenuRefresh(item);
}

int PrefsItemPosition(int item) {
    if (EditionCurrent() == Edition::Zarvo) return item;
    if (item >= 12 && item <= 15) return 0;
    return item >= 16 ? item - 4 : item;
}

// One item of the Preferences submenu checked by its preference; its position follows the edition's items.
static void PrefsMenuUpdateItem(Menu* prefs, int item) {
    int position = PrefsItemPosition(item);
    if (!prefs || position == 0) return;
    Menu* sub = PrefsSubmenu(position);
    auto checkIf = [prefs, position](bool on) { MenuSetItemState(prefs, position, on ? 1 : 0); };
    switch (item) {
    case 1:
        if (prf.PrfKenNormIdx <= 2) MenuCheckItemOnly(sub, int(prf.PrfKenNormIdx) + 1, 1);
        break;
    case 3: {
        static constexpr uint32_t kColors[] = {0, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00};
        int chosen = 0;
        for (int i = 0; i < 7; ++i)
            if (prf.PrfGridColor == kColors[i]) chosen = i + 1;
        for (int i = 1; i <= 7; ++i)
            MenuSetItemState(sub, i, i == chosen ? 1 : 0);
        MenuSetItemState(sub, 12, prf.PrfGridColor == 0x00FFFF && prf.PrfGridDark == 0.5625f ? 1 : 0);
        break;
    }
    case 4:
        MenuCheckItemOnly(sub, prf.PrfGridSpace == 20 ? 1 : 2, 1);
        break;
    case 5:
        for (int i = 1; i <= 4; ++i)
            MenuSetItemState(sub, i, prf.PrfColorTable == 1000 + i ? 1 : 0);
        CurrentPaletteId = prf.PrfColorTable;
        SwatchPaletteId = prf.PrfColorTable == 0 ? 1001 : prf.PrfColorTable;
        break;
    case 6:
        checkIf(prf.PrfAppOption & kPrfAppInstalledFonts);
        break;
    case 7:
        checkIf(prf.PrfAppOption & 0x4000);
        break;
    case 8:
        checkIf(!(prf.PrfAppOption & kPrfAppNoAntialias));
        break;
    case 9:
        MenuSetItemState(sub, 1, (prf.PrfLibOption & 0x100) ? 0 : 1);
        MenuSetItemState(sub, 2, (prf.PrfLibOption & 0x100) ? 1 : 0);
        for (int i = 4; i <= 7; ++i)
            MenuSetItemState(sub, i, int(prf.PrfLibOption & 15) == i - 3 ? 1 : 0);
        break;
    case 12:
        checkIf(prf.PrfAppOption & kPrfAppSaveOnClose);
        break;
    case 13:
        checkIf(prf.PrfAppOption & kPrfAppQuickLook);
        break;
    case 14: {
        int32_t m = prf.PrfMaxPages;
        int chosen = m < 1000 ? 1 : m < 2000 ? 2 : m < 4000 ? 3 : m < 6000 ? 4 : m <= 7999 ? 5 : 6;
        MenuCheckItemOnly(sub, chosen, 1);
        break;
    }
    case 16:
        checkIf(prf.PrfAppOption & kPrfAppUpdateCheck);
        break;
    case 17: {
        int chosen = std::memcmp(prf.PrfLanguage, "de", 2) == 0   ? 3
                     : std::memcmp(prf.PrfLanguage, "en", 2) == 0 ? 4
                     : std::memcmp(prf.PrfLanguage, "fr", 2) == 0 ? 5
                                                                  : 1;
        MenuCheckItemOnly(sub, chosen, 1);
        break;
    }
    default:
        break;
    }
}

void PrefsMenuRefresh(int item) {
    Menu* app = MenuFindInMainMenu(256);
    PrefsMenuUpdateItem(app ? MenuGetItemSubmenu(app, 3) : nullptr, item);
}

// ---- File ----

void FileMenuBuild() {
    if (EditionCurrent() != Edition::Zarvo) {
        DocFileMenuBuild();
        return;
    }
    // Libraries, articles, import and export go to the routes their subsystems install; a missing one is told.
    static constexpr MenuEntry kItems[] = {
        {C("new "), 'n', FileNewCommand},
        {C("open"), 'o', FileOpenCommand},
        {C("clos"), 'w', FileCloseCommand},
        {C("save"), 's', FileSaveCommand},
        {5, 0x00188073u, FileSaveAllCommand},
        {C("svas"), 'S', FileSaveAsCommand},
        {C("Conv"), 0, FileConvertCommand},
        {8, 0x00188000u, FileRestoreCommand},
        {kSeparator, 0, nullptr},
        {C("OLib"), 0, LibraryOpenMenu},
        {C("OArt"), 0, ArtOpenCommand},
        {kSeparator, 0, nullptr},
        {C("Impt"), 'I', FileImportCommand},
        {C("Expt"), 'E', FileExportCommand},
        {kSeparator, 0, nullptr},
        {C("page"), 'P', FilePageSetupCommand},
        {17, 'p', FilePrintCommand},
        {18, 0x00188070u, FilePrintPageCommand},
    };
    Menu* menu = MenuCreateTitled(257);
    if (!menu) return;
    MenuSetShowsCheckColumn(menu, false); // no File item is ever checked
    MenuAddEntries(menu, 257, kItems, std::size(kItems));
    MenuBarAppendMenu(menu, 257);
    MenuRelease(menu);
}

// ---- Edit ----

void EditMenuFill(Menu* menu) {
    // The drawing and list commands come with interactive editing and the list windows.
    static constexpr MenuEntry kItems[] = {
        {C("undo"), 'z', EditUndoCommand},
        {kSeparator, 0, nullptr},
        {C("cut "), 'x', EditCutCommand},
        {C("copy"), 'c', EditCopyCommand},
        {C("past"), 'v', EditPasteCommand},
        {C("PPos"), 'V', EditPasteInPlaceCommand},
        {C("clea"), 0, EditDeleteCommand},
        {kSeparator, 0, nullptr},
        {C("sall"), 'a', EditSelectAllCommand},
        {C("DSel"), 'A', EditDeselectAllCommand},
        {C("Dupl"), 'd', EditDuplicateCommand},
        {kSeparator, 0, nullptr},
        {C("DIns"), 0, EditInsertDateCommand},
        {C("DFmt"), 0, nullptr},
        {kSeparator, 0, nullptr},
        {16, 0x00180066u, EditFindCommand},
        {17, 'g', EditFindNextCommand},
        {18, 'G', EditFindPreviousCommand},
        {C("aspc"), 0, EditSpellingCommand},
        {kSeparator, 0, nullptr},
        {21, 0, EditTranslateCommand},
        {22, 0, EditTranslationFileCommand},
    };
    if (!menu) return;
    for (const MenuEntry& e : kItems) {
        if (e.code == kSeparator) {
            MenuAddSeparator(menu);
        } else if (e.code == C("DFmt")) {
            // The date-format submenu: the ten formats with their sample dates.
            MenuAddSubmenuItem(menu, 258, e.code, 0, EditDateMenuCreate());
        } else {
            // Every item goes to the list window, the open bar field, the in-place editor or the drawing.
            MenuAddItem(menu, 258, e.code, e.key, e.handler);
        }
    }
    EditMenuUpdate(menu, FrontDocumentWindow());
}

void EditMenuBuild() {
    Menu* menu = MenuCreateTitled(258);
    if (!menu) return;
    EditMenuFill(menu);
    MenuBarAppendMenu(menu, 258);
    MenuRelease(menu);
}

// ---- Object ----

namespace {

Menu* RotateMenuBuild() {
    return SubmenuFromGroup("Rotate", 304, {1, 2, 3, 4}, ObjectRotateCommand);
}

Menu* DistributeMenuBuild() {
    return SubmenuFromGroup("Distribute", 307, {1, 2, 3}, ObjectDistributeCommand);
}

// The middle edition offers three list tables: devices, parts and connections.
Menu* NewListMenuBuild() {
    return EditionCurrent() == Edition::Dornel
               ? SubmenuFromGroup("NewList", 344, {1, 2, 3}, ObjectNewListCommand)
               : SubmenuFromGroup("NewList", 344, {1, 0, 3, 4, 5, 0, 7, 8, 9, 0, 11}, ObjectNewListCommand);
}

} // namespace

void ObjectMenuBuild() {
    // Every command acts on the selection of the front drawing window.
    static constexpr MenuEntry kItems[] = {
        {C("Frnt"), 'f', [] { ObjectArrangeCommand(1); }},
        {C("Fwrd"), 'F', [] { ObjectArrangeCommand(2); }},
        {C("Bwrd"), 'B', [] { ObjectArrangeCommand(3); }},
        {C("Back"), 'b', [] { ObjectArrangeCommand(4); }},
        {kSeparator, 0, nullptr},
        {C("Scal"), 0, ObjectScaleDialogCommand},
        {C("Scto"), 'u', ObjectScaleByCommand},
        {C("Orig"), 0, ObjectOriginalSizeCommand},
        {kSeparator, 0, nullptr},
        {C("FlpH"), 0, [] { ObjectFlipCommand(1); }},
        {C("FlpV"), 0, [] { ObjectFlipCommand(2); }},
    };
    static constexpr MenuEntry kTail[] = {
        {C("Roto"), 't', ObjectRotateByCommand},
        {kSeparator, 0, nullptr},
        {C("Algn"), 0, ObjectAlignCommand},
    };
    static constexpr MenuEntry kEnd[] = {
        {kSeparator, 0, nullptr},
        {C("Lock"), 0, ObjectLockCommand},
        {C("Ulck"), 0, ObjectUnlockCommand},
        {kSeparator, 0, nullptr},
    };
    Menu* menu = MenuCreateTitled(259);
    if (!menu) return;
    MenuSetShowsCheckColumn(menu, false); // no Object item is ever checked
    MenuAddEntries(menu, 259, kItems, std::size(kItems));
    MenuAddSubmenuItem(menu, 259, C("Rote"), 0, RotateMenuBuild());
    MenuAddEntries(menu, 259, kTail, std::size(kTail));
    MenuAddSubmenuItem(menu, 259, C("Dist"), 0, DistributeMenuBuild());
    MenuAddEntries(menu, 259, kEnd, std::size(kEnd));
    // The smallest edition makes no list tables: Multiple Lines follows the separator after Unlock.
    if (EditionCurrent() != Edition::Fennik) {
        MenuAddSubmenuItem(menu, 259, C("NLst"), 0, NewListMenuBuild());
        MenuAddItem(menu, 259, C("CLst"), 0, [] { ObjectChangeListCommand(); });
        MenuAddSeparator(menu);
    }
    MenuAddItem(menu, 259, C("MLin"), 0, [] { ObjectMultiLineCommand(); });
    MenuBarAppendMenu(menu, 259);
    MenuRelease(menu);
}

// ---- Layout ----

namespace {

// The Layout submenus act on the front drawing window (a schematic or symbol-editor window); nothing otherwise.
GraphicWindowRecord* FrontDrawingWindow() {
    return GraphicWindowRecordOf(FrontDocumentWindow());
}
void LayoutChooseGridWidth(int item) {
    WindowSetGridWidth(FrontDrawingWindow(), item);
}
void LayoutChooseUnit(int item) {
    WindowSetUnit(FrontDrawingWindow(), item);
}
void LayoutChooseScale(int item) {
    WindowSetScale(FrontDrawingWindow(), item);
}

// The record of the front window when it is a symbol editor or (for the items that only a schematic window has) the
// schematic window; none otherwise.
GraphicWindowRecord* FrontLayoutWindow(bool schematicOnly) {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (kind != kWindowSchematic && (schematicOnly || kind != kWindowSymbolEditor)) return nullptr;
    return GraphicWindowRecordOf(front);
}

// Shows or hides a window part and keeps the choice for the next window. A symbol editor never has the thumbnails
// and the layer list, and an open info field is no lasting state: those bits of the preference stay as they were.
void LayoutTogglePart(void (*toggle)(GraphicWindowRecord*), bool schematicOnly) {
    GraphicWindowRecord* w = FrontLayoutWindow(schematicOnly);
    if (!w) return;
    toggle(w);
    uint32_t kept = kWindowPartInfoFieldOpen | kWindowPartFindBar;
    if (WindowRecordKind(&w->head) != kWindowSchematic) kept |= kWindowPartThumbs | kWindowPartLayers;
    prf.PrfGraOption = (w->head.partFlags & ~kept) | (prf.PrfGraOption & kept & ~kWindowPartInfoFieldOpen);
    if (w->contentView) ViewInvalidate(w->contentView);
    MenuUpdateFront();
}

// Switches one of the window's view options; the schematic window keeps it in the project.
void LayoutToggleOption(uint32_t bit) {
    GraphicWindowRecord* w = FrontLayoutWindow(false);
    if (!w) return;
    w->option ^= bit;
    if (w->graphic) GraphicInvalFrame(w->graphic);
    if (w->pageView) ViewInvalidate(w->pageView);
    WindowSyncViewFlag(w, bit);
    MenuUpdateFront();
}

// Grid snap and object snap: the style bar's toggle shows the same state, and the schematic window keeps it in the
// project.
void LayoutToggleSnap(void (*toggle)(GraphicWindowRecord*)) {
    GraphicWindowRecord* w = FrontLayoutWindow(false);
    if (!w) return;
    toggle(w);
    MenuUpdateFront();
}

constexpr uint32_t kModeGridLines = 0x20;
constexpr uint32_t kZoomIn = 10, kZoomOut = 11;

// Fit Page (0), a zoom step (1 to 9), Zoom In or Zoom Out, around the middle of what the page view shows.
void LayoutZoom(uint32_t code) {
    GraphicWindowRecord* w = FrontLayoutWindow(false);
    if (!w || !w->graphic) return;
    int32_t index = int32_t(code);
    if (code == kZoomIn) {
        if (w->zoomIndex > 10) return;
        index = w->zoomIndex + 1;
    } else if (code == kZoomOut) {
        if (w->zoomIndex < 2) return;
        index = w->zoomIndex - 1;
    }
    ZoomSetIndex(w, int16_t(index));
    MenuUpdateFront();
}

Menu* DocGridMenuBuild() {
    return SubmenuFromGroup("DocGrid", 322, {1, 2, 3, 4, 5, 6, 7, 8}, LayoutChooseGridWidth);
}

Menu* DocUnitMenuBuild() {
    return SubmenuFromGroup("DocUnit", 323, {1, 2, 3, 4, 5}, LayoutChooseUnit);
}

Menu* DocScaleMenuBuild() {
    return SubmenuFromGroup("DocScale", 324, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 12}, LayoutChooseScale);
}

// Fit Page, the zoom steps 25 % to 800 %, Zoom In and Zoom Out.
void ZoomItemsAdd(Menu* menu) {
    static constexpr MenuKey kZoomKeys[] = {'0', 0, '5', '7', '1', '2', '3', '4', '6', '8', 0x0018002Bu, 0x0018002Du};
    for (uint32_t code = 0; code < std::size(kZoomKeys); ++code)
        MenuAddItem(menu, 260, code == 0 ? C("ZFit") : code, kZoomKeys[code], [code] { LayoutZoom(code); });
}

} // namespace

void LayoutMenuBuild() {
    Menu* menu = MenuCreateTitled(260);
    if (!menu) return;
    MenuAddItem(menu, 260, C("Grid"), 'r', [] { LayoutToggleSnap(WindowToggleGridSnap); });
    MenuAddSubmenuItem(menu, 260, C("GWid"), 0, DocGridMenuBuild());
    MenuAddItem(menu, 260, C("SGrd"), 'l', [] { LayoutToggleOption(kModeGridLines); });
    MenuAddSeparator(menu);
    MenuAddItem(menu, 260, C("SRul"), 0, [] { LayoutTogglePart(WindowToggleRulers, false); });
    MenuAddSubmenuItem(menu, 260, C("Unit"), 0, DocUnitMenuBuild());
    MenuAddSubmenuItem(menu, 260, C("Meas"), 0, DocScaleMenuBuild());
    static constexpr MenuEntry kItems[] = {
        {kSeparator, 0, nullptr},
        {C("Snap"), 'R', [] { LayoutToggleSnap(WindowToggleObjectSnap); }},
        {C("SInf"), 0, [] { LayoutTogglePart(WindowToggleInfoBar, false); }},
    };
    static constexpr MenuEntry kPages[] = {
        {C("SPge"), 0, [] { LayoutTogglePart(ThumbToggle, true); }},
    };
    static constexpr MenuEntry kTail[] = {
        {C("STbl"), 0, [] { LayoutTogglePart(LayerPanelToggle, true); }},
        {kSeparator, 0, nullptr},
        {C("SFrm"), 'L', [] { LayoutToggleOption(kModeEditAids); }},
        {C("SCol"), 'C', [] { LayoutToggleOption(kModeColor); }},
        {C("IBck"), 0, [] { LayoutToggleOption(kModeInverted); }},
        {kSeparator, 0, nullptr},
    };
    MenuAddEntries(menu, 260, kItems, std::size(kItems));
    // A page document shows one page: the single-page editions have no page thumbnails to show.
    if (EditionCurrent() == Edition::Zarvo) MenuAddEntries(menu, 260, kPages, std::size(kPages));
    MenuAddEntries(menu, 260, kTail, std::size(kTail));
    ZoomItemsAdd(menu);
    MenuBarAppendMenu(menu, 260);
    MenuRelease(menu);
}

// ---- Page ----

namespace {

// The schematic window in front and the drawing it shows; none for any other front window.
Win* FrontSchematic() {
    Win* front = FrontDocumentWindow();
    return GetWindowKind(front) == kWindowSchematic ? front : nullptr;
}
GraphicRecord* FrontSchematicGraphic() {
    GraphicWindowRecord* w = GraphicWindowRecordOf(FrontSchematic());
    return w ? w->graphic : nullptr;
}

// The Page menu acts on the schematic window; the page index's own page commands are its rows' business.
void PageMenuOnWindow(void (*action)(Win*)) {
    if (Win* window = FrontSchematic()) action(window);
    MenuUpdateFront();
}
// New, insert and delete act on the page index's rows when it is in front, else on the schematic window.
void PageMenuOnIndexOrWindow(void (*index)(Win*), void (*action)(Win*)) {
    Win* front = FrontDocumentWindow();
    if (GetWindowKind(front) == kWindowPageIndex)
        index(front);
    else if (Win* window = FrontSchematic())
        action(window);
    MenuUpdateFront();
}
void PageMenuOnGraphic(void (*action)(GraphicRecord*)) {
    if (GraphicRecord* g = FrontSchematicGraphic()) action(g);
}

} // namespace

void PageMenuBuild() {
    static constexpr MenuEntry kItems[] = {
        {C("OPge"), 'o', [] { PageMenuOnWindow(PageGoChoose); }},
        {C("pFst"), '*', [] { PageMenuOnGraphic(PageGoFirst); }},
        {C("pPre"), '-', [] { PageMenuOnGraphic(PageGoPrevious); }},
        {C("pSwp"), '/', [] { PageMenuOnGraphic(PageGoBack); }},
        {C("pNxt"), '+', [] { PageMenuOnGraphic(PageGoNext); }},
        {C("pLst"), '=', [] { PageMenuOnGraphic(PageGoLast); }},
        {kSeparator, 0, nullptr},
        {C("NPge"), 0x0018006Eu, [] { PageMenuOnIndexOrWindow(CatalogNewPage, PageNewCommand); }},
        {C("IPge"), 'n', [] { PageMenuOnIndexOrWindow(CatalogInsertPage, PageInsertCommand); }},
        {C("DPge"), 0, [] { PageMenuOnIndexOrWindow(CatalogDeletePages, PageDeleteCommand); }},
        {C("MPge"), 0, [] { PageMenuOnWindow(PageMoveCommand); }},
        {kSeparator, 0, nullptr},
        {C("STmp"), 0, [] { PageMenuOnWindow([](Win* w) { static_cast<void>(PageSaveTemplate(w)); }); }},
    };
    Menu* menu = MenuCreateTitled(261);
    if (!menu) return;
    MenuAddEntries(menu, 261, kItems, std::size(kItems));
    MenuBarAppendMenu(menu, 261);
    MenuRelease(menu);
}

// ---- Special ----

namespace {

Menu* KenFormatMenuBuild() {
    return SubmenuFromGroup("KenFormat", 309, {1, 2, 3, 4, 5, 6, 0, 8, 9}, SpecialKenFormatChoose);
}

Menu* ConNumberMenuBuild() {
    return SubmenuFromGroup("ConNumber", 305, {1, 2, 3}, SpecialConNumberChoose);
}

Menu* SPSNumberMenuBuild() {
    return SubmenuFromGroup("SPSNumber", 306, {1, 2, 3}, SpecialSPSNumberChoose);
}

Menu* PfadMenuBuild() {
    return SubmenuFromGroup("Pfad", 308, {1, 2, 3}, SpecialPfadChoose);
}

} // namespace

void SpecialMenuBuild() {
    Menu* menu = MenuCreateTitled(262);
    if (!menu) return;
    MenuAddItem(menu, 262, C("TCon"), 0, SpecialToggleTrace);
    MenuAddItem(menu, 262, C("BCon"), 0, SpecialToggleBreak);
    MenuAddSeparator(menu);
    MenuAddSubmenuItem(menu, 262, C("KFmt"), 0, KenFormatMenuBuild());
    MenuAddItem(menu, 262, C("KenR"), 0, SpecialKenRenumber);
    // A page document has no "=" plant and "+" location ranges over pages to rename.
    bool projects = EditionCurrent() == Edition::Zarvo;
    if (projects) {
        MenuAddItem(menu, 262, C("EAnl"), 0, SpecialRenameAnl);
        MenuAddItem(menu, 262, C("EOrt"), 0, SpecialRenameOrt);
    }
    MenuAddSeparator(menu);
    MenuAddItem(menu, 262, C("KleR"), 0, SpecialRenumberTerminals);
    MenuAddItem(menu, 262, C("KabR"), 0, SpecialRenumberCables);
    MenuAddSubmenuItem(menu, 262, C("ConN"), 0, ConNumberMenuBuild());
    MenuAddSubmenuItem(menu, 262, C("SpsN"), 0, SPSNumberMenuBuild());
    MenuAddSeparator(menu);
    // The open page documents' references are entered anew in place of relinking the project's interruption points.
    if (projects)
        MenuAddItem(menu, 262, C("RAbb"), 0, SpecialRelinkInterruptions);
    else
        MenuAddItem(menu, 262, C("EVer"), 0, SpecialEnterReferences);
    MenuAddSeparator(menu);
    MenuAddSubmenuItem(menu, 262, C("Pfad"), 0, PfadMenuBuild());
    MenuBarAppendMenu(menu, 262);
    MenuRelease(menu);
}

// ---- Window ----

namespace {

// A chosen symbol window comes to the front: the item's tag is the window's Window-menu number.
void SymWindowsChoose(int64_t number) {
    if (Win* w = WindowFindByNumber(int32_t(number))) WindowShowAndSelect(w);
}

// The submenu of the open symbol windows, empty at first: the symbol windows add, rename and remove their items.
Menu* SymWindowsMenuBuild() {
    Menu* symbols = MenuCreate("SymWindows");
    SymWindowsMenu = symbols;
    SymWindowsSetChooseHandler(SymWindowsChoose);
    return symbols;
}

} // namespace

void WindowMenuBuild() {
    Menu* menu = MenuCreateTitled(263);
    if (!menu) return;
    // The library, article and list windows come with their subsystems; the symbol windows are listed here.
    MenuAddItem(menu, 263, C("WLib"), 0, [] { WindowLibraryCommand(); });
    MenuAddSubmenuItem(menu, 263, C("WSym"), 0, SymWindowsMenuBuild());
    // The smallest edition has neither an article master nor list windows: its page documents follow the separator.
    bool smallest = EditionCurrent() == Edition::Fennik;
    if (!smallest) MenuAddItem(menu, 263, C("WPro"), 0, [] { WindowArticlesMenuCommand(); });
    MenuAddSeparator(menu);
    if (smallest) {
        MenuBarAppendMenu(menu, 263);
        MenuRelease(menu);
        return;
    }
    if (EditionCurrent() != Edition::Zarvo) {
        // The lists over all open page documents; each document adds its own item after the separator when it opens.
        static constexpr std::pair<uint32_t, uint32_t> kDocLists[] = {
            {C("WGer"), kWindowDeviceList}, {C("WStk"), kWindowPartsList}, {C("WCon"), kWindowConnectionList}};
        for (const auto& [code, kind] : kDocLists)
            MenuAddItem(menu, 263, code, 0, [kind] { static_cast<void>(ListWindowShow(kind)); });
        MenuAddSeparator(menu);
        MenuBarAppendMenu(menu, 263);
        MenuRelease(menu);
        return;
    }
    MenuAddItem(menu, 263, C("WSch"), 0, [] {
        if (Win* w = GraphicSchematicWindow()) WindowShowAndSelect(w);
    });
    MenuAddItem(menu, 263, C("WCat"), 0, [] { static_cast<void>(ListWindowShow(kWindowPageIndex)); });
    // The project's lists: an open list comes to the front, else it opens over the project.
    static constexpr std::pair<uint32_t, uint32_t> kLists[] = {
        {C("WGer"), kWindowDeviceList},     {C("WStk"), kWindowPartsList}, {C("WKle"), kWindowTerminalPlan},
        {C("WCon"), kWindowConnectionList}, {C("WCab"), kWindowCabinet},
    };
    for (const auto& [code, kind] : kLists)
        MenuAddItem(menu, 263, code, 0, [kind] { static_cast<void>(ListWindowShow(kind)); });
    MenuBarAppendMenu(menu, 263);
    MenuRelease(menu);
}

void AppBuildMenus() {
    AppMenuBuild();
    FileMenuBuild();
    EditMenuBuild();
    ObjectMenuBuild();
    LayoutMenuBuild();
    if (MenuBarEditionHasMenu(261)) PageMenuBuild();
    if (MenuBarEditionHasMenu(262)) SpecialMenuBuild();
    WindowMenuBuild();
    HelpMenuBuild();
    EditMenuSetApplicationFill(EditMenuFill);
    PrefsMenuUpdate();
    MenuUpdateFront();
}

// ---- Menu state ----

void MenuUpdateFront() {
    MenuUpdateAll(FrontDocumentWindow());
    HelpMenuUpdate();
}

void MenuUpdateAll(Win* window) {
    Menu* main = MenuBarGet();
    if (!main) return;
    for (int i = 1; i <= MenuCountItems(main); ++i) {
        MenuItem* item = MenuGetItem(main, i);
        Menu* menu = MenuItemGetSubmenu(item);
        switch (MenuItemGetTag(item)) {
        case 257:
            FileMenuUpdate(menu, window);
            break;
        case 258:
            EditMenuUpdate(menu, window);
            break;
        case 261:
            PageMenuUpdate(menu, window);
            break;
        case 259:
            ObjectMenuUpdate(menu, window);
            break;
        case 260:
            LayoutMenuUpdate(menu, window);
            break;
        case 262:
            SpecialMenuUpdate(menu, window);
            break;
        case 263:
            WindowMenuUpdate(menu, window);
            break;
        default:
            break;
        }
    }
}

void FileMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    if (EditionCurrent() != Edition::Zarvo) {
        DocFileMenuUpdate(menu, window);
        return;
    }
    int count = MenuCountItems(menu);
    uint32_t kind = GetWindowKind(window);
    for (int i = 1; i <= count; ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        bool enabled;
        if (!window) {
            enabled = i == 1 || i == 2 || i == 8 || i == 10 || i == 11;
        } else {
            switch (i) {
            case 1:
            case 2:
                enabled = !ShellProjectIsOpen();
                break;
            case 4:
                enabled = kind == kWindowSymbolEditor || kind == kWindowSchematic || kind == kWindowArticles;
                break;
            case 5:
                enabled = kind == kWindowSchematic;
                break;
            case 6:
                enabled = kind == kWindowSchematic || kind == kWindowArticles;
                break;
            case 13:
                enabled = kind == kWindowLibrary || kind == kWindowSymbolEditor || kind == kWindowSchematic ||
                          kind == kWindowArticles;
                break;
            case 17:
                enabled = kind != kWindowSymbolEditor;
                break;
            case 18:
                enabled = kind == kWindowSchematic || (kind == kWindowPageIndex && PgeCountMarked() > 0);
                break;
            default:
                enabled = true;
                break;
            }
        }
        // Titles that name the front window's kind are fetched again.
        if (i == 4 || i == 5 || i == 6 || i == 17 || i == 18) {
            static constexpr uint32_t kCodes[] = {C("save"), 5, C("svas")};
            uint32_t code = i <= 6 ? kCodes[i - 4] : uint32_t(i);
            MenuSetItemTextById(item, 257, code);
        }
        // An item whose command is not served yet stays disabled whatever the rule says.
        MenuItemSetEnabled(item, enabled && MenuItemHasAction(item));
    }
}

void EditMenuUpdateList(Menu* menu, Win* window) {
    if (!menu) return;
    MenuEnableAll(menu, false);
    ListWindowRecord* r = ListRecordOf(window);
    if (!r) return;
    // Undo, Cut, Copy, Paste and Delete act on an open cell or, in the kinds that keep rows on the clipboard, on the
    // selected rows; where the list has no such operation the item stays off rather than doing nothing.
    // Deselect All also takes the marks off (the page index marks its selected pages).
    bool rowsSelected = r->selection[2] >= 1 || r->markedCount > 0;
    uint32_t kind = GetWindowKind(window);
    bool finds =
        kind == kWindowPageIndex || kind == kWindowDeviceList || kind == kWindowPartsList || kind == kWindowArticles;
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (MenuItemIsSeparator(item)) continue;
        uint32_t code = uint32_t(MenuItemGetTag(item));
        bool on = false;
        if (code == C("sall"))
            on = true;
        else if (code == C("DSel"))
            on = rowsSelected || r->openField != nullptr;
        else if (code == C("undo") || code == C("cut ") || code == C("copy") || code == C("past") || code == C("clea"))
            on = ListEditMenuEnabled(window, code);
        else if (code == 17 || code == 18)
            on = finds && FindTextIsSet();
        if (on) MenuItemSetEnabled(item, MenuItemHasAction(item));
    }
    EditMenuUpdateFindItem(menu, window, r->flags);
}

void EditMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    uint32_t kind = GetWindowKind(window);
    // The page index, the lists, the terminal plan, the cabinet and the article master.
    if (kind >= kWindowPageIndex && kind <= kWindowArticles)
        EditMenuUpdateList(menu, window);
    else
        EditMenuUpdateDrawing(menu, window);
}

void EditMenuUpdateDrawing(Menu* menu, Win* window) {
    if (!menu) return;
    uint32_t kind = GetWindowKind(window);
    GraphicWindowRecord* w =
        kind == kWindowSymbolEditor || kind == kWindowSchematic ? GraphicWindowRecordOf(window) : nullptr;
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g) {
        MenuEnableAll(menu, false);
        return;
    }
    // An open bar field or in-place editor takes the text commands.
    if (w->barField || w->fieldMode != 0 || EditIsActive(g)) {
        EditMenuUpdateTextEditing(menu);
        EditMenuUpdateDateFormat(menu, window);
        EditMenuUpdateTextItems(menu);
        return;
    }
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        int64_t code = MenuItemGetTag(item);
        bool enabled = !MenuItemIsSeparator(item) && EditMenuItemEnabled(window, uint32_t(code));
        MenuItemSetEnabled(item, enabled && (MenuItemHasAction(item) || MenuItemGetSubmenu(item) != nullptr));
    }
    EditMenuUpdateFindItem(menu, window, w->head.partFlags);
    EditMenuUpdateDateFormat(menu, window);
    EditMenuUpdateTextItems(menu);
}

void EditMenuUpdateTextEditing(Menu* menu) {
    if (!menu) return;
    for (int i : {1, 3, 4, 5, 7, 9, 10, 13, 14}) {
        MenuItem* item = MenuGetItem(menu, i);
        MenuItemSetEnabled(item, MenuItemHasAction(item) || MenuItemGetSubmenu(item) != nullptr);
    }
    for (int i : {6, 11, 21, 22})
        MenuEnableItem(menu, i, false);
    MenuItem* spelling = MenuGetItem(menu, 19);
    MenuItemSetEnabled(spelling, MenuItemHasAction(spelling));
    MenuItemSetState(spelling, (prf.PrfAppOption & kPrfAppSpelling) ? 1 : 0);
}

void EditMenuUpdateWindow(Win* window) {
    EditMenuUpdate(MenuFindInMainMenu(258), window);
}

void FileMenuUpdateWindow(Win* window) {
    FileMenuUpdate(MenuFindInMainMenu(257), window);
}

void PageMenuUpdateWindow(Win* window) {
    PageMenuUpdate(MenuFindInMainMenu(261), window);
}

void MenuUpdateFileMenu(Win* window) {
    FileMenuUpdateWindow(window);
}

void MenuUpdatePageMenu(Win* window) {
    PageMenuUpdateWindow(window);
}

void PageMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    // With the page index in front: a new page, a file as a page, and deleting the marked pages.
    if (GetWindowKind(window) == kWindowPageIndex) {
        for (int i = 1; i <= MenuCountItems(menu); ++i) {
            MenuItem* item = MenuGetItem(menu, i);
            bool enabled = i == 8 || i == 9 || (i == 10 && PgeCountMarked() > 0);
            MenuItemSetState(item, 0);
            MenuItemSetEnabled(item, enabled && MenuItemHasAction(item));
        }
        return;
    }
    if (GetWindowKind(window) != kWindowSchematic) {
        MenuEnableAll(menu, false);
        return;
    }
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    uint32_t shown = g && (g->kind & kGraphicPage) && g->owner > 0 ? uint32_t(g->owner) : 0;
    bool first = shown != 0 && shown == PgeFindFirst();
    bool last = shown != 0 && shown == PgeFindLast();
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        bool enabled;
        if (!g) {
            enabled = i == 8 || i == 9;
        } else {
            enabled = (i == 3 && first) || (i == 5 && last) ? false : true;
        }
        MenuItemSetState(item, g && ((i == 2 && first) || (i == 6 && last)) ? 1 : 0);
        MenuItemSetEnabled(item, enabled && MenuItemHasAction(item));
    }
}

void WindowMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    uint32_t kind = GetWindowKind(FrontDocumentWindow());
    MenuItem* lib = MenuGetItem(menu, 1);
    bool libraryKnown = prf.PrfLibraryURL != 0;
    MenuItemSetEnabled(lib, libraryKnown && MenuItemHasAction(lib));
    MenuItemSetState(lib, libraryKnown && kind == kWindowLibrary ? 1 : 0);
    Menu* symbols = MenuGetItemSubmenu(menu, 2);
    MenuEnableItem(menu, 2, symbols && MenuCountItems(symbols) > 0);
    if (symbols) {
        uint32_t number = WindowGetNumber(FrontDocumentWindow());
        for (int i = 1; i <= MenuCountItems(symbols); ++i)
            MenuSetItemState(symbols, i, number != 0 && MenuGetItemTag(symbols, i) == int64_t(number) ? 1 : 0);
    }
    if (EditionCurrent() == Edition::Fennik) {
        // The items after the separator are the page documents; the one in front is checked.
        WindowMenuCheckDocuments(menu, FrontDocumentWindow());
        return;
    }
    MenuItem* articles = MenuGetItem(menu, 3);
    MenuItemSetEnabled(articles, ArticleDatabaseKnown() && MenuItemHasAction(articles));
    MenuItemSetState(articles, kind == kWindowArticles ? 1 : 0);
    if (EditionCurrent() != Edition::Zarvo) {
        // The three lists are always there to open; a page document's item is checked while its window is in front.
        static constexpr uint32_t kLists[] = {kWindowDeviceList, kWindowPartsList, kWindowConnectionList};
        for (int i = 5; i <= 7; ++i) {
            MenuItem* item = MenuGetItem(menu, i);
            MenuItemSetEnabled(item, MenuItemHasAction(item));
            MenuItemSetState(item, kind == kLists[i - 5] ? 1 : 0);
        }
        WindowMenuCheckDocuments(menu, FrontDocumentWindow());
        return;
    }
    bool project = ShellProjectIsOpen();
    for (int i = 5; i <= 11; ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (!item) continue;
        MenuItemSetEnabled(item, project && MenuItemHasAction(item));
        MenuItemSetState(item, project && kind == uint32_t(i - 2) ? 1 : 0);
    }
}
