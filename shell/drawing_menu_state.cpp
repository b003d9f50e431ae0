// Object, Layout and Special menu state of drawing windows.
#include "shell/drawing_menu_state.h"

#include <cmath>
#include <string>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/number_text.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/text_edit_hooks.h"
#include "platform/menu.h"
#include "shell/graphic_window_bars.h"
#include "texts/text_lookup.h"
#include "ui/menu_build.h"

namespace {

constexpr uint32_t C(const char (&s)[5]) {
    return FourCC(s);
}

// View option bits of a drawing window.
constexpr uint32_t kOptionSnapObjects = 0x08, kOptionSnapGrid = 0x10, kOptionGridShown = 0x20;
constexpr uint32_t kOptionTraceConnections = 0x40, kOptionBreakConnections = 0x80, kOptionColours = 0x100;
constexpr uint32_t kOptionTextFrames = 0x400;
// Designation display flags: the prefix and capitals switches.
constexpr uint32_t kBmkPrefixBit = 0x10, kBmkCapitalsBit = 0x400;
// The first zoom item of the Layout menu: Fit Page, then the zoom steps.
constexpr int kLayoutZoomFirst = 18;
// Items by their position in the menus, separators counted.
constexpr int kObjectScaleItem = 7, kObjectRotateItem = 13, kObjectDistribute = 16, kObjectNewList = 21,
              kObjectChangeList = 22, kObjectMultipleLines = 24;
enum LayoutItem {
    kLayoutSnapGrid = 1,
    kLayoutGridWidth = 2,
    kLayoutShowGrid = 3,
    kLayoutRulers = 5,
    kLayoutUnit = 6,
    kLayoutScale = 7,
    kLayoutSnapObjects = 9,
    kLayoutInfoBar = 10,
    kLayoutThumbs = 11,
    kLayoutLayers = 12,
    kLayoutTextFrames = 14,
    kLayoutColours = 15,
};
enum SpecialItem {
    kSpecialTrace = 1,
    kSpecialBreak = 2,
    kSpecialKenFormat = 4,
    kSpecialKenRenumber = 5,
    kSpecialEditAnl = 6,
    kSpecialEditOrt = 7,
    kSpecialConNumber = 11,
    kSpecialSpsNumber = 12,
    kSpecialPaths = 16,
};

// The item a position of the Layout or Special menu holds, numbered as in the fullest edition's menus. The
// single-page editions' Layout menu lacks the thumbnails item (11), so every item from there on stands one place
// higher. The middle edition's Special menu lacks the two renaming items (6, 7): the items from the separator after
// them stand two places higher.
int LayoutItemAt(int position) {
    return EditionCurrent() != Edition::Zarvo && position >= kLayoutThumbs ? position + 1 : position;
}
// The smallest edition's Object menu lacks the two list-table items and the separator after them (21 to 23): Multiple
// Lines stands three places higher.
int ObjectItemAt(int position) {
    return EditionCurrent() == Edition::Fennik && position >= kObjectNewList ? position + 3 : position;
}
int SpecialItemAt(int position) {
    return EditionCurrent() != Edition::Zarvo && position >= kSpecialEditAnl ? position + 2 : position;
}

// The drawing window record of a front window of kind 2 or 3 with a drawing and no open bar field; none otherwise.
GraphicWindowRecord* DrawingOf(Win* window) {
    uint32_t kind = GetWindowKind(window);
    if (kind != kWindowSymbolEditor && kind != kWindowSchematic) return nullptr;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic || w->barField) return nullptr;
    return w;
}

// An item the rule enables stays disabled while its command is not served.
void SetEnabled(MenuItem* item, bool enabled) {
    MenuItemSetEnabled(item, enabled && (MenuItemHasAction(item) || MenuItemGetSubmenu(item) != nullptr));
}

// The title of the menu's text for the code with the value in place of its placeholder: "###.#" with the suffix.
void SetValueTitle(MenuItem* item, int32_t menu, uint32_t code, float value, const char* suffix) {
    ShortString text;
    text.length = 0;
    GetMenuText(text, menu, code);
    ShortString number = ShortStringFrom(std::string("###.#") + suffix);
    int32_t tenths = int32_t(std::lround(double(value) * 10));
    if (tenths == 0)
        number = ShortStringFrom("0");
    else
        FillNumberTemplateFixed(number, tenths, 1);
    std::string title = ShortStringToStd(text);
    std::string filled = ShortStringToStd(number);
    if (size_t at = title.find('\001'); at != std::string::npos)
        title.replace(at, 1, filled);
    else
        title += filled;
    MenuItemSetTitle(item, title);
}

void SetTitle(MenuItem* item, int32_t menu, bool shown, uint32_t hide, uint32_t show) {
    MenuSetItemTextById(item, menu, shown ? hide : show);
}

} // namespace

int32_t ScaleToItem(const GraphicRecord* g) {
    if (!g || g->unit == 0) return 1;
    switch (int32_t(std::lround(double(g->scale) * 100))) {
    case 100:
        return 1;
    case 50:
        return 2;
    case 20:
        return 3;
    case 10:
        return 4;
    case 5:
        return 5;
    case 2:
        return 6;
    case 1:
        return 7;
    case 200:
        return 8;
    case 500:
        return 9;
    case 1000:
        return 10;
    default:
        return 12;
    }
}

void UnitMenuUpdate(Menu* submenu, const GraphicWindowRecord* w) {
    if (!submenu) return;
    const GraphicRecord* g = w ? w->graphic : nullptr;
    MenuCheckItemOnly(submenu, g ? GraphicUnitMenuItem(g) : 1, 1);
    for (int i = 1; i <= MenuCountItems(submenu); ++i)
        MenuEnableItem(submenu, i, g != nullptr);
}

void ScaleMenuUpdate(Menu* submenu, const GraphicWindowRecord* w) {
    if (!submenu) return;
    const GraphicRecord* g = w ? w->graphic : nullptr;
    MenuCheckItemOnly(submenu, ScaleToItem(g), 1);
    for (int i = 1; i <= MenuCountItems(submenu); ++i)
        MenuEnableItem(submenu, i, g != nullptr && (i == 1 || g->unit != 0));
}

void KenFormatMenuUpdate(Menu* submenu, uint32_t flags) {
    if (!submenu) return;
    uint32_t mode = flags & 7, form = flags & 0x4007;
    const bool checked[] = {mode == 0, form == 2, form == 0x4002, mode == 4, mode == 5, (flags & 0x800) != 0};
    for (int i = 1; i <= int(std::size(checked)) && i <= MenuCountItems(submenu); ++i) {
        MenuEnableItem(submenu, i, true);
        MenuSetItemState(submenu, i, checked[i - 1] ? 1 : 0);
    }
    // The norm form always shows its prefix: With Prefix is checked and cannot be switched off there.
    bool norm = form == 0x4002;
    MenuEnableItem(submenu, 8, !norm);
    MenuSetItemState(submenu, 8, norm || (flags & kBmkPrefixBit) ? 1 : 0);
    MenuSetItemState(submenu, 9, (flags & kBmkCapitalsBit) ? 1 : 0);
}

void ObjectMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    GraphicWindowRecord* w = DrawingOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    ObjectMenuItemsUpdate(menu, g);
    if (!g || EditIsActive(g)) return;
    SetValueTitle(MenuGetItem(menu, kObjectScaleItem), 259, C("Scto"), w->scalePercent, "%");
    SetValueTitle(MenuGetItem(menu, kObjectRotateItem), 259, C("Roto"), w->rotateAngle, "\xC2\xB0");
}

void ObjectMenuItemsUpdate(Menu* menu, GraphicRecord* g) {
    if (!menu) return;
    if (!g || EditIsActive(g)) {
        MenuEnableAll(menu, false);
        return;
    }
    bool canvas = !(g->kind & kGraphicPage);
    int32_t selected = g->selCount;
    bool oneList = false;
    if (selected == 1) {
        ObjectEntry* last = ObjIndexEntry(g, g->selIndex);
        oneList = last && ObjStatusKind(last->status) == kKindList;
    }
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        bool enabled = selected > 0;
        int at = ObjectItemAt(i);
        if (at == kObjectDistribute)
            enabled = selected >= 3;
        else if (at == kObjectNewList)
            enabled = !canvas;
        else if (at == kObjectChangeList)
            enabled = !canvas && oneList;
        else if (at == kObjectMultipleLines)
            enabled = true;
        SetEnabled(MenuGetItem(menu, i), enabled);
    }
}

// One item of the Layout menu evaluated for a drawing window: its check, title and whether it is enabled.
static void LayoutMenuUpdateItem(MenuItem* item, int i, GraphicWindowRecord* w, bool schematic) {
    uint32_t parts = w->head.partFlags, option = w->option;
    bool enabled = true;
    int state = 0;
    int at = LayoutItemAt(i);
    switch (at) {
    case kLayoutSnapGrid:
        state = (option & kOptionSnapGrid) ? 1 : 0;
        break;
    case kLayoutGridWidth:
        if (Menu* widths = MenuItemGetSubmenu(item)) {
            MenuCheckItemOnly(widths, GraphicGridWidthItem(w->graphic), 1);
            for (int k = 1; k <= MenuCountItems(widths); ++k)
                MenuEnableItem(widths, k, true);
        }
        break;
    case kLayoutShowGrid:
        SetTitle(item, 260, option & kOptionGridShown, C("HGrd"), C("SGrd"));
        break;
    case kLayoutRulers:
        SetTitle(item, 260, parts & kWindowPartRulers, C("HRul"), C("SRul"));
        break;
    case kLayoutUnit:
        UnitMenuUpdate(MenuItemGetSubmenu(item), w);
        break;
    case kLayoutScale:
        ScaleMenuUpdate(MenuItemGetSubmenu(item), w);
        break;
    case kLayoutSnapObjects:
        state = (option & kOptionSnapObjects) ? 1 : 0;
        break;
    case kLayoutInfoBar:
        SetTitle(item, 260, parts & kWindowPartInfoBar, C("HInf"), C("SInf"));
        break;
    case kLayoutThumbs:
        enabled = schematic;
        SetTitle(item, 260, parts & kWindowPartThumbs, C("HPge"), C("SPge"));
        break;
    case kLayoutLayers:
        enabled = schematic;
        SetTitle(item, 260, parts & kWindowPartLayers, C("HTbl"), C("STbl"));
        break;
    case kLayoutTextFrames:
        SetTitle(item, 260, option & kOptionTextFrames, C("HFrm"), C("SFrm"));
        break;
    case kLayoutColours:
        SetTitle(item, 260, option & kOptionColours, C("HCol"), C("SCol"));
        break;
    default:
        // The zoom items from Fit Page on carry the check of the window's zoom.
        state = at == w->zoomIndex + kLayoutZoomFirst ? 1 : 0;
        break;
    }
    MenuItemSetState(item, state);
    SetEnabled(item, enabled);
}

// One item of the Special menu evaluated for a drawing window with a record; the symbol editor offers fewer.
static void SpecialMenuUpdateItem(MenuItem* item, int i, GraphicWindowRecord* w, GraphicRecord* g, bool editor) {
    Menu* submenu = MenuItemGetSubmenu(item);
    bool enabled = !editor;
    int state = 0;
    switch (SpecialItemAt(i)) {
    case kSpecialTrace:
        state = !editor && (w->option & kOptionTraceConnections) ? 1 : 0;
        break;
    case kSpecialBreak:
        state = !editor && (w->option & kOptionBreakConnections) ? 1 : 0;
        break;
    case kSpecialKenFormat:
        enabled = true;
        KenFormatMenuUpdate(submenu, w->displayFlags);
        break;
    case kSpecialKenRenumber:
        enabled = !editor && (w->displayFlags & 7) == 2;
        break;
    case kSpecialConNumber:
        if (submenu) MenuCheckItemOnly(submenu, int(pro.connum & 7) + 1, 1);
        break;
    case kSpecialSpsNumber:
        enabled = true;
        if (submenu) MenuCheckItemOnly(submenu, prf.PrfSPSNumber == 8 ? 1 : prf.PrfSPSNumber == 10 ? 2 : 3, 1);
        break;
    case kSpecialPaths:
        if (submenu) {
            float column = g->pfad.w;
            int32_t paths = column > 0 ? int32_t(g->page.w / column) : int32_t(prf.PrfPfadNumber);
            MenuCheckItemOnly(submenu, paths == 8 ? 1 : paths == 10 ? 2 : 3, 1);
        }
        break;
    default:
        break;
    }
    MenuItemSetState(item, state);
    SetEnabled(item, enabled);
}

void LayoutMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    GraphicWindowRecord* w = DrawingOf(window);
    if (!w) {
        MenuEnableAll(menu, false);
        return;
    }
    bool schematic = GetWindowKind(window) == kWindowSchematic;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        LayoutMenuUpdateItem(MenuGetItem(menu, i), i, w, schematic);
}

void SpecialMenuUpdate(Menu* menu, Win* window) {
    if (!menu) return;
    uint32_t kind = GetWindowKind(window);
    if (kind == kWindowPageIndex) {
        for (int i = 1; i <= MenuCountItems(menu); ++i)
            SetEnabled(MenuGetItem(menu, i), i == kSpecialEditAnl || i == kSpecialEditOrt);
        return;
    }
    GraphicWindowRecord* w =
        kind == kWindowSymbolEditor || kind == kWindowSchematic ? GraphicWindowRecordOf(window) : nullptr;
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g) {
        MenuEnableAll(menu, false);
        return;
    }
    bool editor = kind == kWindowSymbolEditor;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        SpecialMenuUpdateItem(MenuGetItem(menu, i), i, w, g, editor);
}

// The rules are stateless and cheap: one item is brought up to date by evaluating its menu for the window.
void LayoutMenuRefreshItem(GraphicWindowRecord* w, int item) {
    if (!w || w->head.window != FrontDocumentWindow() || item < 1) return;
    LayoutMenuUpdate(MenuFindInMainMenu(260), w->head.window);
}

void LayoutMenuUpdateZoom(GraphicWindowRecord* w) {
    LayoutMenuRefreshItem(w, kLayoutZoomFirst);
}
