// The menu bar: the builders of menus 256 to 264 (which menus an edition has), the Preferences submenu and its
// handlers, and the menu state computed from the front document window after every change.
#pragma once

#include <cstdint>

struct Menu;
struct Win;

// Builds the edition's menus in order (256 application, 257 File, 258 Edit, 259 Object, 260 Layout, 261 Page,
// 262 Special, 263 Window, 264 Help; the smaller editions lack 261, the smallest also 262), then the Preferences
// check marks and the menu state of the front window.
void AppBuildMenus();
// The menu bar of the editions whose pages are documents of their own: the same builders, each edition's menus.
inline constexpr auto& MenuBarBuild = AppBuildMenus;
// Whether the current edition has the menu.
bool MenuBarEditionHasMenu(int32_t menuId);

// The application menu: About, the Preferences submenu and Quit (Command-Q).
// About shows the About box; with Alt held it opens the diagnostics viewer over the front document window.
void AboutCommand();
void AppMenuBuild();
void FileMenuBuild();
void EditMenuBuild();
// The application's own Edit items, also used to refill the Edit menu after a dialog.
void EditMenuFill(Menu* menu);
void ObjectMenuBuild();
void LayoutMenuBuild();
void PageMenuBuild();
void SpecialMenuBuild();
void WindowMenuBuild();
void HelpMenuBuild();

// ---- Menu state ----
void MenuUpdateFront();
void MenuUpdateAll(Win* window);
void FileMenuUpdate(Menu* menu, Win* window);
void EditMenuUpdate(Menu* menu, Win* window);
// The Edit menu of a schematic or symbol-editor window: off without a drawing, the text commands while a text is
// being typed, otherwise by the selection and the clipboard.
void EditMenuUpdateDrawing(Menu* menu, Win* window);
// The Edit items of a text being typed (a bar field, the in-place editor, a list cell): the text commands enabled,
// Paste in Position, Duplicate and the translation items disabled, spelling checked by the preference.
void EditMenuUpdateTextEditing(Menu* menu);
// One menu for a given window.
void EditMenuUpdateWindow(Win* window);
void FileMenuUpdateWindow(Win* window);
void PageMenuUpdateWindow(Win* window);
// The File and Page menus for a list window whose marks changed (FileMenuUpdateWindow, PageMenuUpdateWindow).
void MenuUpdateFileMenu(Win* window);
void MenuUpdatePageMenu(Win* window);
// The Page menu: only for the schematic window; First and Last checked on the first and last page, Previous and
// Next disabled there; without a shown page only New and Insert.
void PageMenuUpdate(Menu* menu, Win* window);
void WindowMenuUpdate(Menu* menu, Win* window);
// Check marks of the Preferences submenu, items 1 to 17.
void PrefsMenuUpdate();
void PrefsMenuRefresh(int item);
// Where a Preferences item (numbered as the fullest edition's submenu holds it) stands in the current edition's
// submenu; 0 when the edition lacks it. The single-page editions have no items 12 to 15: 16 and 17 stand at 12 and 13.
int PrefsItemPosition(int item);

// ---- Preferences submenu handlers (item numbers of their submenus) ----
void PrefsChooseNorm(int item);       // KenNorm 1-3
void PrefsChooseGridColor(int item);  // GridColor 1-7, 9 brighter, 10 darker, 12 standard
void PrefsChooseGridSpace(int item);  // GridSpace 1-2
void PrefsChooseColorTable(int item); // ColorTable 1-4
void PrefsToggle(int item);           // 6, 7, 8, 12, 13, 16
void PrefsChooseLibrary(int item);    // PrefLibrary 1, 2, 4-7
void PrefsChooseMaxPages(int item);   // MaxPages 1-6
void PrefsChooseLanguage(int item);   // Language 1, 3-5

// True while a project is open (its schematic window exists).
bool ShellProjectIsOpen();
