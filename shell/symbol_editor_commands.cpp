// The symbol editor window's kind pop-up, Insert pop-up and numbered commands.
#include "shell/symbol_editor_commands.h"

#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/preferences_record.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "editing/symbol_articles.h"
#include "editing/symbol_editor_fields.h"
#include "editing/text_edit_hooks.h"
#include "library/library_symbols.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/shell_state.h"
#include "shell/symbol_info.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/popup_menus.h"
#include "ui/symbol_kind_menu.h"

namespace {

// Turns clicks in the symbol editor's two pop-up cells and its numbered commands into changes of
// the edited symbol. SymbolEditorCellPopup opens the kind or Insert menu, and the choice goes on
// to SymbolKindChoose or, by the tag of its submenu, through SymbolInsertChoose to one of the
// insert commands. Those check the window again, change the symbol, and refresh the tool and menus
// when the change succeeded.
constexpr int32_t kArticleTypesItem = 3;
constexpr int32_t kMessageNoArticles = 8721;

// The tests run from left to right, so a null record or one without a graphic gives false before
// its kind is read. Code past this check may use w->graphic freely.
bool IsSymbolEditor(const GraphicWindowRecord* w) {
    return w && w->graphic && WindowRecordKind(&w->head) == kWindowSymbolEditor;
}

void AfterChange(GraphicWindowRecord* w) {
    GraphicWindowSetTool(w, 0);
    MenuUpdateAll(w->head.window);
}

void SymKindPopup(GraphicWindowRecord* w, const FloatRect& frame) {
    Menu* menu = SymKindMenu(w->graphic->symKind, int32_t(prf.PrfKenNormIdx));
    if (!menu) return;
    View* view = WindowGetContentView(w->head.window);
    int32_t submenu = 0, item = 0;
    // The choice is applied while the menu still exists, because it is read from the menu; the
    // release comes after, whether or not something was chosen.
    if (MenuPopUp(menu, view, GfxPoint{frame.x - 1, frame.y + frame.h + 5}) && SymKindMenuChoice(menu, submenu, item))
        SymbolKindChoose(w, submenu, item);
    MenuRelease(menu);
}
// A second name bound to the same function, not a wrapper around it.
inline constexpr auto& SymbolKindPopup = SymKindPopup;

void InsertPopup(GraphicWindowRecord* w, const FloatRect& frame) {
    Menu* menu = MenuCreate("Insert");
    if (!menu) return;
    InsertPopupFill(menu, kSymbolInsertCell);
    SymbolInsertMenuUpdate(menu, w->graphic);
    View* view = WindowGetContentView(w->head.window);
    if (MenuPopUp(menu, view, GfxPoint{frame.x - 1, frame.y + frame.h + 7})) {
        int32_t top = MenuGetChosenIndex(menu);
        MenuItem* chosen = top > 0 ? MenuGetItem(menu, top) : nullptr;
        Menu* sub = chosen ? MenuItemGetSubmenu(chosen) : nullptr;
        // An entry in a submenu is passed on as its parent's tag and its position in that submenu.
        // A top-level entry without a submenu goes out with tag 0 and its own position. A parent
        // with nothing chosen inside it inserts nothing.
        if (sub && MenuGetChosenIndex(sub) > 0)
            SymbolInsertChoose(w, MenuItemGetTag(chosen), MenuGetChosenIndex(sub));
        else if (chosen && !sub)
            SymbolInsertChoose(w, 0, top);
    }
    MenuRelease(menu);
}

} // namespace

bool SymbolEditorCellPopup(GraphicWindowRecord* w, const FloatRect& frame, int32_t id) {
    if (!IsSymbolEditor(w) || (id != kSymbolKindCell && id != kSymbolInsertCell)) return false;
    // If editing cannot be ended, no menu opens, but the result is still true because the cell
    // belongs to this window.
    if (GraphicWindowEndEditing(w) != 0) return true;
    if (id == kSymbolKindCell)
        SymbolKindPopup(w, frame);
    else
        InsertPopup(w, frame);
    return true;
}

void SymbolKindChoose(GraphicWindowRecord* w, int32_t menu, int32_t item) {
    // When SymbolSetKind reports no change, the bar and menus are left as they are.
    if (!IsSymbolEditor(w) || !SymbolSetKind(w->graphic, menu, item)) return;
    SymbolToolBarUpdate(w);
    MenuUpdateAll(w->head.window);
}

void SymbolFieldCommand(GraphicWindowRecord* w, int32_t item) {
    if (IsSymbolEditor(w) && SymbolInsertField(w->graphic, item)) AfterChange(w);
}

void ArtFieldCommand(GraphicWindowRecord* w, int32_t item) {
    if (IsSymbolEditor(w) && SymbolInsertArticleField(w->graphic, item)) AfterChange(w);
}

// Rails and wire ducts belong to the cabinets of the larger editions.
void SymRailCommand(GraphicWindowRecord* w, int32_t item) {
    // The edition is tested before the insert call, so in the smallest edition the symbol stays
    // unchanged.
    if (IsSymbolEditor(w) && EditionCurrent() != Edition::Fennik && SymbolInsertRail(w->graphic, item)) AfterChange(w);
}

void SymCondCommand(GraphicWindowRecord* w, int32_t item) {
    if (IsSymbolEditor(w) && EditionCurrent() != Edition::Fennik && SymbolInsertConduit(w->graphic, item))
        AfterChange(w);
}

// Tag 106 with item 2, for example, becomes SymRailCommand(w, 2). An unknown tag is ignored.
void SymbolInsertChoose(GraphicWindowRecord* w, int64_t tag, int32_t item) {
    switch (tag) {
    case 0:
        SymbolFieldCommand(w, item);
        break;
    case 105:
        ArtFieldCommand(w, item);
        break;
    case 106:
        SymRailCommand(w, item);
        break;
    case 107:
        SymCondCommand(w, item);
        break;
    default:
        break;
    }
}

void SymbolBarUpdate(GraphicWindowRecord* w) {
    SymbolToolBarUpdate(w);
}

void SymbolToolBarUpdate(GraphicWindowRecord* w) {
    if (!IsSymbolEditor(w) || !w->toolBar) return;
    // The kind cell is redrawn before the button check below, so that it also follows the symbol
    // in a bar without the article button.
    ItemBarRedrawId(w->toolBar, kSymbolKindCell);
    // The button is found by its command: the smallest edition's bar has none, and its third item is Info.
    if (ItemBarGetItemId(w->toolBar, kArticleTypesItem) != kCommandArticleTypes) return;
    if (SymKindHasArticles(w->graphic->symKind))
        ItemBarEnableItem(w->toolBar, kArticleTypesItem, true);
    else
        ItemBarDisableItem(w->toolBar, kArticleTypesItem, true);
}

// True means the id was recognised, even if the command had nothing to do; false means another
// kind of window or an unknown id.
bool SymbolWindowCommand(GraphicWindowRecord* w, int32_t id) {
    if (!IsSymbolEditor(w)) return false;
    Win* window = w->head.window;
    switch (id) {
    case kCommandSaveSymbol:
        static_cast<void>(SymbolWindowSave(window));
        return true;
    case kCommandArticleTypes:
        // The smallest edition keeps no article types: the command does nothing there.
        if (EditionCurrent() == Edition::Fennik) return true;
        // A symbol kind without articles gets a beep and a message naming the window instead of
        // the article types command.
        if (!SymKindHasArticles(w->graphic->symKind)) {
            ShortString title;
            WindowGetTitle(window, title, 255);
            AlertMessageBeep(kMessageNoArticles, nullptr, &title);
        } else {
            SymbolArticleTypesCommandByWindow(window);
        }
        return true;
    case kCommandSymbolInfo:
        SymbolInfoOpen();
        return true;
    default:
        return false;
    }
}
