// The item bars of drawing windows: building, click classification and tracking, tools and view-option toggles.
#include "shell/graphic_window_bars.h"
#include "shell/find_commands.h"

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "editing/attribute_commands.h"
#include "editing/field_commands.h"
#include "editing/graphic_styles.h"
#include "editing/info_typing.h"
#include "editing/text_attributes.h"
#include "editing/text_edit_hooks.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "platform/menu.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "render/selection.h"
#include "shell/drawing_menu_state.h"
#include "shell/layer_list.h"
#include "shell/menu_bar.h"
#include "shell/menu_state_hooks.h"
#include "shell/page_thumbnails.h"
#include "shell/page_window_bars.h"
#include "shell/symbol_editor_commands.h"
#include "texts/text_lookup.h"
#include "ui/item_bar.h"
#include "ui/layout_dialogs.h"
#include "ui/popup_menus.h"
#include "ui/value_dialogs.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// ---- Handlers the rest of the program installs ----

static WindowBarActions gActions;

// The whole set is replaced, so an entry left null also removes the handler installed before.
// Callers here test the entries before use: a missing command or bar toggle beeps, and a missing
// showPage makes GraphicWindowShowPageNumber return false. The returned copy lets a caller put the
// earlier set back.
WindowBarActions WindowBarActionsInstall(const WindowBarActions& actions) {
    WindowBarActions previous = gActions;
    gActions = actions;
    return previous;
}

static void RunCommand(GraphicWindowRecord* w, int32_t id, uint32_t modifiers) {
    if (gActions.command)
        gActions.command(w, id, modifiers);
    else
        WinBeep();
}

// ---- Tools ----

void GraphicWindowSetTool(GraphicWindowRecord* w, uint32_t tool) {
    if (w == nullptr || w->tool == tool) return;
    w->tool = tool;
    // Tools count from 0 and bar items from 1, so tool 4 lights item 5.
    ItemBarSetActiveRedraw(w->toolColumn, int32_t(tool) + 1);
}

// The version for a tool chosen by the user: it refuses while a text edit is open or no drawing is
// shown. GraphicWindowSetTool has neither check, so commands that have already ended the editing
// call that one directly.
void GraphicWindowSelectTool(GraphicWindowRecord* w, uint32_t tool) {
    if (w == nullptr || w->graphic == nullptr || w->tool == tool || EditIsActive(w->graphic)) return;
    GraphicWindowSetTool(w, tool);
}

void SchematicWindowSelectTool(uint32_t tool) {
    for (Win* window : WinList()) {
        if (WindowRecordKind(WindowGetRecord(window)) != kWindowSchematic) continue;
        GraphicWindowSelectTool(GraphicWindowRecordOf(window), tool);
        // The search ends at the first schematic window in list order, even when that window
        // refused the tool.
        return;
    }
}

void GraphicSetTool(const GraphicRecord* g, uint32_t tool) {
    if (g != nullptr) GraphicWindowSetTool(GraphicWindowRecordOf(g->window), tool);
}

// The format items, the grid text (item 1) and the grid toggle (item 143), stand in the style bar of both window
// kinds.
void GraphicRedrawFormatItems(const GraphicRecord* g) {
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (w == nullptr) return;
    ItemBarRedrawId(w->styleBar, 1);
    ItemBarRedrawId(w->styleBar, 143);
}

// Called through the hook table, and w is used unchecked: the caller of the hook must pass a
// window record.
static void GraphicWindowInvalidateInfoBar(const GraphicWindowRecord* w) {
    if (w->infoBar != nullptr) ItemBarInvalidate(w->infoBar);
}

// A drawing's change reaches the menus that follow its selection; a change without one, every menu.
static void GraphicWindowUpdateMenuState(GraphicRecord* g) {
    if (g)
        EditObjectMenusUpdate(g);
    else
        MenuUpdateFront();
}

void GraphicWindowBarsInstall() {
    GraphicWindowHooks hooks;
    hooks.redrawInfoBar = GraphicWindowInvalidateInfoBar;
    hooks.redrawFormatItems = GraphicRedrawFormatItems;
    hooks.updateMenus = GraphicWindowUpdateMenuState;
    hooks.refreshThumbnail = ThumbInvalidatePage;
    GraphicWindowHooksInstall(hooks);
}

// ---- Building ----

constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;

// A toolbar is as wide as its items (the last one's end + 1) and 54 high.
static void FinishRowBar(ItemBar* bar) {
    int32_t n = ItemBarCount(bar);
    FloatRect frame = ItemBarGetFrame(bar);
    // The item's right edge counts from the same origin as the frame, hence the subtraction: a bar
    // at 10 whose last item ends at 310 becomes 301 wide. An empty bar keeps the width it was
    // created with.
    if (n > 0) ItemBarSetWidth(bar, ItemBarGetItemRight(bar, n) - frame.x + 1);
    ItemBarSetHeight(bar, 54);
}

ItemBar* SchematicToolbarCreate(Win* window, const FloatRect& frame) {
    // The smaller editions' windows show one page document: their toolbar has no page cells.
    if (EditionCurrent() != Edition::Zarvo) return PageDocumentToolbarCreate(window, frame);
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 19);
    if (bar == nullptr) return nullptr;
    // Every append returns the x from which the next item is placed, so the order of the calls is
    // the order on screen, and a gap is made by adding to x between two calls.
    float x = 8;
    for (int32_t id : {514, 518, 538, 539, 540, 541})
        x = ItemBarAppendIconButton(bar, x, 4, id, 0, kVisibleEnabled);
    // The page number cell and the four navigation cells share their borders.
    x = ItemBarAppendCell(bar, x + 8, 14, 72, 22, 139, 1, kItemKindIconCell | kVisibleEnabled | kItemPopup);
    // The argument after the id tells a cell's place in the joined row: 1 for the leftmost cell, 2
    // for the inner ones and 3 for the rightmost. A cell added at either end has to take over that
    // end's number.
    x = ItemBarAppendCell(bar, x - 1, 14, 26, 22, 134, 2, kItemKindIconCell | kVisibleEnabled);
    for (int32_t id : {135, 136, 137})
        x = ItemBarAppendCell(bar, x - 1, 14, 26, 22, id, 2, kItemKindIconCell | kVisibleEnabled);
    x = ItemBarAppendCell(bar, x - 1, 14, 26, 22, 138, 3, kItemKindIconCell | kVisibleEnabled);
    x += 8;
    for (int32_t id : {591, 592, 593, 594, 595, 596})
        x = ItemBarAppendIconButton(bar, x, 4, id, 0, kVisibleEnabled);
    FinishRowBar(bar);
    return bar;
}

ItemBar* SymbolToolbarCreate(Win* window, const FloatRect& frame) {
    // The smallest edition keeps no article types: its bar has no button for them.
    bool articleTypes = EditionCurrent() != Edition::Fennik;
    // The last argument equals the number of items appended below, four with the article types
    // button and three without. It has to change together with the appends.
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, articleTypes ? 4 : 3);
    if (bar == nullptr) return nullptr;
    float x = ItemBarAppendIconButton(bar, 8, 4, 528, 0, kVisibleEnabled);
    x = ItemBarAppendCustomCell(bar, x + 4, 12, 200, 532, 0, kItemVisible);
    if (articleTypes)
        x = ItemBarAppendIconButton(bar, x + 4, 4, 533, 0, kVisibleEnabled);
    else
        x += 4;
    // Item 534 follows directly after 533, or, where 533 is left out, stands in the place 533
    // would have had, because the other branch adds the same gap of 4.
    ItemBarAppendIconButton(bar, x, 4, 534, 0, kVisibleEnabled);
    FinishRowBar(bar);
    return bar;
}

// The six items both style bars begin with: fill, line and text, each a vector icon and its sample cell.
static void AppendStyleSamples(ItemBar* bar) {
    // Each sample starts 22 right of its icon, and each following group starts 12 after the sample
    // before it: the fill sample covers 30 to 86 and the line icon stands at 98. The text sample
    // ends at 434, which is why both style bars go on at 446. The samples' ids 48, 32 and 64 are
    // the ones StyleBarPopupMenu switches on.
    ItemBarAppendCell(bar, 8, 4, 18, 18, 191, 0, kItemKindIcon | kItemVisible);
    ItemBarAppendCustomCell(bar, 30, 2, 56, 48, 0, kItemVisible);
    ItemBarAppendCell(bar, 98, 4, 18, 18, 192, 0, kItemKindIcon | kItemVisible);
    ItemBarAppendCustomCell(bar, 120, 2, 160, 32, 0, kItemVisible);
    ItemBarAppendCell(bar, 292, 4, 18, 18, 193, 0, kItemKindIcon | kItemVisible);
    ItemBarAppendCustomCell(bar, 314, 2, 120, 64, 0, kItemVisible);
}

// Sets just the starting state from the window's options. Afterwards ToggleOption keeps the check
// mark in step, so the pair of id and bit given here must match the pair used in the WindowToggle
// functions.
static void AppendToggle(ItemBar* bar, float x, int32_t id, uint32_t bit, uint32_t option, uint32_t extra) {
    uint32_t on = (option & bit) ? kItemOn : 0;
    ItemBarAppendCell(bar, x, 0, 27, 27, id, 0, kItemKindToggle | kVisibleEnabled | extra | on);
}

bool GraphicWindowFitBarLabels(GraphicWindowRecord* w) {
    if (!w) return false;
    bool moved = false;
    // The project window's toolbar keeps every button inside the window: long labels are cut when it is narrow.
    float toolbarWidth = 0;
    if (w->toolBar && WindowRecordKind(&w->head) == kWindowSchematic && EditionCurrent() == Edition::Zarvo) {
        FloatRect frame;
        GraphicWindowToolbarFrame(frame, w);
        toolbarWidth = frame.w - 8; // the margin its first button keeps from the left edge
    }
    moved = ItemBarFitLabels(w->toolBar, toolbarWidth);
    // In the loop the fitting call stands before the "|| moved", because the other way round the
    // short-circuit would skip the remaining bars once one of them had moved.
    for (ItemBar* bar : {w->styleBar, w->infoBar, w->findBar})
        moved = ItemBarFitLabels(bar) || moved;
    return moved;
}

void GraphicWindowFrameBar(ItemBar* bar, const FloatRect& frame) {
    if (bar == nullptr) return;
    ItemBarSetFrame(bar, frame);
    // Items count from 1. The first space item found triggers a layout of the whole bar, so the
    // loop ends there. A bar without a space item just gets its new frame and keeps its items
    // where they were placed.
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        if (ItemBarKindOf(ItemBarGetItem(bar, i)) != kItemKindSpace) continue;
        FloatRect rect = frame;
        ItemBarLayoutFlexible(bar, rect);
        return;
    }
}

ItemBar* SchematicStyleBarCreate(Win* window, const FloatRect& frame, uint32_t option) {
    // 14 is the number of items appended below: the six shared samples, three cells, the space and
    // four toggles.
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 14);
    if (bar == nullptr) return nullptr;
    AppendStyleSamples(bar);
    ItemBarAppendCustomCell(bar, 446, 2, 84, 97, 0, kItemVisible);
    ItemBarAppendCustomCell(bar, 542, 2, 84, 98, 0, kItemVisible);
    ItemBarAppendCustomCell(bar, 638, 2, 160, 80, 0, kItemVisible);
    // The 105 is the width of the toggles to the right of the space: they are 27 wide and stand 26
    // apart, so that neighbours share a border, which gives 3 * 26 + 27. Another toggle would add
    // 26 to it.
    ItemBarAppendCell(bar, 802, 3, 0, 20, 1, 105, kItemKindSpace | kItemVisible);
    AppendToggle(bar, 801, 143, kModeSnapGrid, option, kItemPopup);
    AppendToggle(bar, 827, 144, kModeSnapPoints, option, 0);
    AppendToggle(bar, 853, 145, 0x40, option, 0);
    AppendToggle(bar, 879, 146, 0x80, option, 0);
    GraphicWindowFrameBar(bar, frame);
    return bar;
}

ItemBar* SymbolStyleBarCreate(Win* window, const FloatRect& frame, uint32_t option) {
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 10);
    if (bar == nullptr) return nullptr;
    AppendStyleSamples(bar);
    ItemBarAppendCustomCell(bar, 446, 2, 84, 104, 0, kItemVisible);
    // 53 is the width of the two toggles that follow, 26 + 27, by the same sum as in the schematic
    // bar.
    ItemBarAppendCell(bar, 534, 3, 0, 20, 1, 53, kItemKindSpace | kItemVisible);
    AppendToggle(bar, 533, 143, kModeSnapGrid, option, kItemPopup);
    AppendToggle(bar, 559, 144, kModeSnapPoints, option, 0);
    GraphicWindowFrameBar(bar, frame);
    return bar;
}

ItemBar* InfoBarCreate(Win* window, const FloatRect& frame) {
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 22);
    if (bar == nullptr) return nullptr;
    struct Pair {
        int32_t icon, field;
        float width;
    };
    // The rows stand in screen order, not in field order. Each field number is a single bit of its
    // own, so a new field needs an unused power of two, not the next number.
    static constexpr Pair kPairs[] = {{181, 1, 72},   {182, 2, 72},  {183, 4, 72},  {184, 8, 72}, {189, 256, 72},
                                      {188, 128, 72}, {186, 16, 56}, {187, 32, 56}, {185, 64, 56}};
    float x = 8;
    for (const Pair& p : kPairs) {
        ItemBarAppendCell(bar, x, 4, 16, 16, p.icon, 0, kItemKindIcon | kItemVisible);
        x = ItemBarAppendEditField(bar, x + 20, 4, p.width, p.field, kItemVisible);
        // Every icon stands 8 after the field before it, except the last angle's, which follows directly.
        if (p.field != 32) x += 8;
    }
    // From here on the items stand at fixed positions and no longer follow x. A wider field or a
    // further pair in the table above means moving these cells, the space and the close box by
    // hand.
    x = ItemBarAppendCustomCell(bar, 856, 1, 52, 323, 0, kItemVisible);
    ItemBarAppendCustomCell(bar, 920, 1, 64, 324, 0, kItemVisible);
    // The space item is what makes GraphicWindowFrameBar lay the bar out again for a new width.
    // Without it the close box would stay at 984 whatever the window's size.
    ItemBarAppendCell(bar, 984, 4, 0, 0, 0, 22, kItemKindSpace | kItemVisible);
    ItemBarAppendCell(bar, 984, 4, 17, 17, 142, 0, kItemKindCloseBox | kVisibleEnabled);
    GraphicWindowFrameBar(bar, frame);
    return bar;
}

ItemBar* ToolColumnCreate(Win* window, const FloatRect& frame, int32_t lineCount) {
    ItemBar* bar = ItemBarCreate(window, frame.x, frame.y, frame.w, frame.h, 19);
    if (bar == nullptr) return nullptr;
    // The position in this table is the tool number kept in the window: id 160 is tool 0 and id
    // 164 is tool 4. Since 177 is not in the list, id 178 is tool 17 and not 18. Inserting or
    // reordering ids therefore renumbers the tools that constants such as kToolRotate rely on.
    static constexpr int32_t kIds[] = {160, 161, 162, 163, 164, 165, 166, 167, 168, 169,
                                       170, 171, 172, 173, 174, 175, 176, 178, 179};
    float y = 0;
    for (int32_t id : kIds) {
        // These are exactly the ids for which ToolPopupMenu builds a menu: the four with variants,
        // the line count of 164 and the corner radius of 168. The flag is also what makes
        // ItemBarTrackWithPopup wait for a held press.
        bool popup = id == 163 || id == 164 || id == 165 || id == 166 || id == 168 || id == 172;
        y = ItemBarAppendToolButton(bar, 0, y, id, kItemVisible | (popup ? kItemPopup : 0));
    }
    // Item 5 is id 164, whose value is the number of parallel lines and not a variant index as on
    // the other buttons.
    ItemBarSetItemValue(bar, 5, lineCount);
    ItemBarSetWidth(bar, 33);
    // The 19 buttons stand 26 apart, and the extra 1 closes the border below the last one, 495 in
    // all. The number of buttons appears here and in the create call as well as in the table.
    ItemBarSetHeight(bar, 19 * 26 + 1);
    ItemBarSetActive(bar, 1);
    return bar;
}

void GraphicWindowCreateBars(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    Win* window = w->head.window;
    // The bars start with an empty frame, so the layout done while they are created is
    // provisional. They need their real frames, by way of GraphicWindowFrameBar where a bar has a
    // space item, before they are of use.
    FloatRect none{0, 0, 0, 0};
    bool schematic = WindowRecordKind(&w->head) == kWindowSchematic;
    GraphicWindowToolbarCreate(w);
    w->styleBar =
        schematic ? SchematicStyleBarCreate(window, none, w->option) : SymbolStyleBarCreate(window, none, w->option);
    w->infoBar = InfoBarCreate(window, none);
    w->findBar = ItemBarCreateFindBar(window, none);
    // A window that has a line count of its own keeps it; a count of 0 falls back to the
    // preference.
    w->toolColumn = ToolColumnCreate(window, none, w->lineCount > 0 ? w->lineCount : prf.PrfLineCount);
    // Replaces the first button, which ToolColumnCreate made current, with the button of the
    // window's own tool.
    ItemBarSetActive(w->toolColumn, int32_t(w->tool) + 1);
}

void GraphicWindowFreeBars(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    // The loop runs over the addresses of the fields so that each one can be set to null after its
    // bar is disposed. No field is left pointing at a freed bar, and the null tests elsewhere keep
    // working.
    for (ItemBar** bar : {&w->toolBar, &w->styleBar, &w->infoBar, &w->findBar, &w->toolColumn}) {
        ItemBarDispose(*bar);
        *bar = nullptr;
    }
}

// Drops the open field's view without reading its text. Whoever wants to keep what was typed has
// to commit the field first, as the bar click functions do.
void GraphicWindowCloseField(GraphicWindowRecord* w) {
    if (w == nullptr || w->barField == nullptr) return;
    ViewDispose(static_cast<View*>(w->barField));
    w->barField = nullptr;
}

// ---- Tracking ----

int32_t ItemBarTrackWithPopup(ItemBar* bar, float x, float y, int32_t i, bool* openedPopup) {
    if (openedPopup) *openedPopup = false;
    ItemBarItem* item = ItemBarGetItem(bar, i);
    if (item == nullptr) return 0;
    FloatRect rect;
    ItemBarGetItemFrame(bar, item, rect);
    uint32_t start = SysTicks();
    // Each timed-out wait of 0.1 seconds counts as 6 ticks, at 60 ticks a second. The larger of
    // this sum and the clock decides, so four timeouts (24) reach the limit of 21 even if SysTicks
    // has not advanced, while three (18) do not.
    uint32_t waited = 0; // ticks the timed-out waits stand for
    bool pressed = false;
    bool popup = false;
    GfxPoint where{x, y};
    for (;;) {
        bool inside = ItemBarHitItemRect(item, rect, FloatPoint{float(where.x), float(where.y)});
        if (inside != pressed) {
            pressed = inside;
            // The pressed state lives above the low 16 bits, which hold the item's lasting flags.
            // The mask removes it and the second half sets it again when the pointer is inside;
            // the same mask clears it at the end.
            item->flags = (item->flags & 0xFFFF) | (pressed ? kItemPressed : 0);
            ItemBarInvalRect(bar, rect);
            SetProgramCursorIf(pressed ? 10 : 0, true);
        }
        int result;
        if (item->flags & kItemPopup) {
            // A mouse held still reports nothing, so an item with a pop-up is polled with a short
            // timeout to notice that the hold has lasted long enough. Other items have nothing to
            // time and wait without one.
            result = WindowTrackMouse(bar->window, where, 0.1);
            if (result == WinTrackTimedOut) waited += 6;
            // Result 2 ends the press, so a release never opens the menu. The time runs from the
            // start of the press and does not restart when the pointer leaves: coming back onto
            // the item after 21 ticks, about a third of a second, opens the menu at once.
            if (result != 2 && pressed && std::max(SysTicks() - start, waited) >= 21) {
                popup = true;
                break;
            }
        } else {
            result = WindowTrackMouse(bar->window, where, -1.0);
        }
        if (result == 2) break;
    }
    if (popup) {
        // The held press opens the item's pop-up; the release that ends the menu is the menu's own.
        if (openedPopup) *openedPopup = true;
        // Null for a bar in another kind of window; the hold then ends without a menu.
        GraphicWindowRecord* w = GraphicWindowRecordOf(bar->window);
        if (w != nullptr && item->id == 143)
            GridPopup(w, rect);
        else if (w != nullptr && bar == w->toolColumn)
            ToolPopup(w, i, rect);
    } else {
        // The loop ends on the release before testing the new position, so the last state may be
        // out of date. Testing once more makes the place of the release decide, and a release
        // outside the item returns 0.
        pressed = ItemBarHitItemRect(item, rect, FloatPoint{float(where.x), float(where.y)});
    }
    item->flags &= 0xFFFF;
    ItemBarInvalRect(bar, rect);
    SetProgramCursorIf(0, true);
    // After a pop-up pressed is still true and the id is returned like that of a click. A caller
    // that acts on the id must look at openedPopup first, as StyleBarClick does.
    return pressed ? item->id : 0;
}

// ---- The grid pop-up of the grid-snap toggle ----

static constexpr float kGridWidths[] = {0.5f, 1, 2, 4, 5, 8, 10, 20};

// The item of a grid width; 0 (no item checked) for a width outside the list, as a page file may carry one.
int32_t GridWidthToItem(float width) {
    // Comparing floats exactly works here because the widths in the table have exact binary values
    // and WindowSetGridWidth stores them unchanged. A width of 5 is found at k = 4 and gives item
    // 5.
    for (int32_t k = 0; k < 8; ++k)
        if (kGridWidths[k] == width) return k + 1;
    return 0;
}

int32_t GraphicGridWidthItem(const GraphicRecord* g) {
    return g == nullptr ? 0 : GridWidthToItem(g->grid);
}

// The grid width a pop-up or menu item stands for; 1 for an item outside the list.
float GridWidthFromItem(int32_t item) {
    return item >= 1 && item <= 8 ? kGridWidths[item - 1] : 1.0f;
}

void WindowSetGridWidth(GraphicWindowRecord* w, int32_t item) {
    if (w == nullptr || w->graphic == nullptr || item < 1 || item > 8) return;
    GraphicRecord* g = w->graphic;
    g->grid = GridWidthFromItem(item);
    GraphicResetDuplicateOffset(g);
    // The width chosen on a page becomes the preference as well; one chosen for another kind of
    // drawing, such as a symbol, stays with that drawing.
    if (g->kind & kGraphicPage) prf.PrfGridWidth = g->grid;
    StyleBarRedrawGridText(w);
    // The Layout menu's grid-width item follows.
    MenuUpdateAll(w->head.window);
}

void GridPopup(GraphicWindowRecord* w, const FloatRect& frame) {
    if (w == nullptr || w->graphic == nullptr) return;
    Menu* menu = MenuCreate("Grid");
    GridWidthFill(menu, 322);
    int32_t marked = GraphicGridWidthItem(w->graphic);
    // A width outside the list gives 0, which is no item of the menu, so the state is set just for
    // a real position.
    if (marked >= 1 && marked <= 8) MenuItemSetState(MenuGetItem(menu, marked), 1);
    View* view = WindowGetContentView(w->head.window);
    if (MenuPopUp(menu, view, GfxPoint{frame.x - 1, frame.y + frame.h + 4})) {
        int chosen = MenuGetChosenIndex(menu);
        if (chosen >= 1 && chosen <= 8) {
            WindowSetGridWidth(w, chosen);
            // Choosing a width also switches the snap on when it was off. It is never switched off
            // here, because the toggle is called only while the option bit is clear.
            if (!(w->option & kModeSnapGrid)) WindowToggleGridSnap(w);
        }
    }
    MenuRelease(menu);
}

// ---- Menus of the tool buttons held down ----

namespace {

// Tool numbers count from 0 and item positions from 1, so tool 4 here and item 5 in
// kToolLineCountItem are the same button.
constexpr uint32_t kToolParallelLines = 4;
constexpr uint32_t kToolRotate = 17;
constexpr int32_t kToolLineCountItem = 5;   // the parallel-lines tool (id 164): its value is the line count
constexpr float kUnitsPerRadiusStep = 4.0f; // one millimetre of corner radius

// How many variants a tool button offers; 0 for a button without variants.
int32_t ToolVariantCount(int32_t id) {
    // Ids 164 and 168 do have a menu but no variants, so they return 0 and both callers handle
    // them separately. A count here must match the number of variants the button can show, since
    // it limits what ToolPopupChoose accepts.
    switch (id) {
    case 163:
    case 166:
        return 2;
    case 165:
    case 172:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Builds the menu without showing it and hands it to the caller, who releases it. The result is
// null for a button without a menu, and marked is then 0.
Menu* ToolPopupMenu(const GraphicWindowRecord* w, int32_t item, int32_t* marked) {
    if (marked) *marked = 0;
    if (w == nullptr || w->toolColumn == nullptr) return nullptr;
    int32_t id = ItemBarGetItemId(w->toolColumn, item);
    int32_t value = ItemBarGetItemValue(w->toolColumn, item);
    int32_t variants = ToolVariantCount(id);
    if (variants == 0 && id != 164 && id != 168) return nullptr;
    Menu* menu = MenuCreate("Tool");
    if (menu == nullptr) return nullptr;
    int32_t mark = 0;
    if (variants > 0) {
        ToolVariantsFill(menu, id, variants);
        // Variants are stored from 0 and menu items count from 1; ToolPopupChoose subtracts the 1
        // again.
        mark = value + 1;
    } else if (id == 164) {
        DigitsFill(menu);
        mark = value;
    } else {
        RadiusFill(menu, 168);
        // The cast cuts off fractions: a radius of 12 marks item 3, and one of 10 marks item 2,
        // although choosing that item would set 8.
        mark = int32_t(w->cornerRadius / kUnitsPerRadiusStep);
    }
    // A value that matches no entry, such as a radius below 4, leaves the menu without a check
    // mark.
    if (mark < 1 || mark > MenuCountItems(menu)) mark = 0;
    if (mark > 0) MenuItemSetState(MenuGetItem(menu, mark), 1);
    if (marked) *marked = mark;
    return menu;
}

void ToolPopupChoose(GraphicWindowRecord* w, int32_t item, int32_t index) {
    if (w == nullptr || w->toolColumn == nullptr || index < 1) return;
    int32_t id = ItemBarGetItemId(w->toolColumn, item);
    int32_t variants = ToolVariantCount(id);
    if (variants > 0) {
        if (index <= variants) ItemBarChangeItemValue(w->toolColumn, item, index - 1);
    } else if (id == 164) {
        if (index > 9) return;
        // The line count is kept in three places that must agree: the button's value, the window
        // and the preference for windows created later. ToolColumnDoubleClick writes the same
        // three after its dialog.
        ItemBarChangeItemValue(w->toolColumn, item, index);
        w->lineCount = int16_t(index);
        prf.PrfLineCount = index;
    } else if (id == 168) {
        // The six items give radii from 4 to 24. The button's value is not touched, since the menu
        // takes its mark from the window's radius.
        if (index <= 6) w->cornerRadius = float(index) * kUnitsPerRadiusStep;
    }
}

void ToolPopup(GraphicWindowRecord* w, int32_t item, const FloatRect& frame) {
    int32_t marked = 0;
    Menu* menu = ToolPopupMenu(w, item, &marked);
    if (menu == nullptr) return;
    View* view = WindowGetContentView(w->head.window);
    // The current choice opens under the pointer, at the button's top-right corner.
    if (MenuPopUpWithItem(menu, marked, view, GfxPoint{frame.x + frame.w, frame.y}))
        ToolPopupChoose(w, item, MenuGetChosenIndex(menu));
    MenuRelease(menu);
}

// ---- Pop-up cells of the style bar and the info bar ----

// Open typing ends before a command acts on the drawing; false when the text edit refused.
static bool EndEditingOf(GraphicWindowRecord* w) {
    return GraphicWindowEndEditing(w) == 0;
}

static constexpr float kScaleFactors[] = {1.0f, 0.5f, 0.2f, 0.1f, 0.05f, 0.02f, 0.01f, 2.0f, 5.0f, 10.0f};
// The ten factors in the table take items 1 to 10 and this one opens the dialog. Item 11 belongs
// to neither, so WindowSetScale ignores it.
constexpr int32_t kScaleAskItem = 12;

Menu* StyleBarPopupMenu(GraphicWindowRecord* w, int32_t id) {
    if (w == nullptr) return nullptr;
    // The id is checked before a menu is created, so an unknown cell costs nothing and leaves
    // nothing to release. A new cell must be listed here and in the second switch, where the
    // default branch stands for 98.
    switch (id) {
    case 323:
    case 324:
    case 32:
    case 48:
    case 64:
    case 97:
    case 98:
        break;
    default:
        return nullptr;
    }
    Menu* menu = MenuCreate("GraphicStyle");
    if (menu == nullptr) return nullptr;
    switch (id) {
    case 323:
        // Here and in the cases below the entries are filled in first, and the update then works
        // on the finished menu with the window's state; the two calls cannot change places.
        UnitFill(menu, 323);
        UnitMenuUpdate(menu, w);
        break;
    case 324:
        ScaleFill(menu, 324);
        ScaleMenuUpdate(menu, w);
        break;
    case 32:
        LinePopupFill(menu, 32, w, StyleNames(StyleList, kStyleLine));
        LinePopupUpdate(menu, w);
        break;
    case 48:
        FillPopupFill(menu, 48, StyleNames(StyleList, kStyleFill));
        FillPopupUpdate(menu, w);
        break;
    case 64:
        TextPopupFill(menu, 64, StyleNames(StyleList, kStyleText));
        TextPopupUpdate(menu, w);
        break;
    case 97:
        FieldPopupBuild(menu, 97);
        FieldPopupState(menu, w);
        break;
    default:
        ShowPopupFill(menu, 98);
        ShowMenuUpdate(menu, w);
        break;
    }
    return menu;
}

namespace {

// The choice of a pop-up with submenus: the tag of the submenu it was made in (0 for an entry of the menu itself)
// and its position there. A choice on a swatch grid was carried out by the grid itself and comes back as none.
struct CellChoice {
    int64_t tag = 0;
    int32_t index = 0;
};

CellChoice ReadCellChoice(Menu* menu) {
    CellChoice choice;
    int32_t top = MenuGetChosenIndex(menu);
    MenuItem* item = top > 0 ? MenuGetItem(menu, top) : nullptr;
    if (item == nullptr) return choice;
    Menu* sub = MenuItemGetSubmenu(item);
    // An item can have a submenu and still be chosen itself. That shows in the submenu having no
    // choice of its own, and the position in the top menu then counts, with the tag left at 0.
    if (sub == nullptr || MenuGetChosenIndex(sub) == 0) {
        // An entry of the menu itself (a colour entry chosen itself, a style, "Save Style ...").
        choice.index = top;
        return choice;
    }
    int index = 0;
    // One call yields both halves of the answer: the tag is returned and the position comes back
    // through index.
    choice.tag = MenuGetChosen(menu, index);
    choice.index = index;
    // Walk to the chosen entry: a custom-drawn one (a swatch grid) has acted already.
    for (Menu* m = sub; m != nullptr;) {
        MenuItem* chosen = MenuGetItem(m, MenuGetChosenIndex(m));
        if (chosen == nullptr) break;
        if (MenuItemHasView(chosen)) return CellChoice{};
        Menu* next = MenuItemGetSubmenu(chosen);
        // Goes one level deeper as long as the submenu holds a choice, so a swatch grid is
        // recognised at any depth.
        m = (next != nullptr && MenuGetChosenIndex(next) > 0) ? next : nullptr;
    }
    return choice;
}

// Tag 0 means the choice was made in the pop-up's top level, so the index counts that menu's
// entries. Under another tag the same index counts the entries of that submenu. The fill and text
// versions below work alike.
void LineCellChoose(GraphicWindowRecord* w, const CellChoice& c) {
    switch (c.tag) {
    case 33:
        LineKindCommand(w, c.index);
        break;
    case 34:
        LineWidthCommand(w, c.index);
        break;
    case 35:
        LineCapsCommand(w, c.index);
        break;
    case 37:
        ArrowBeginCommand(w, c.index);
        break;
    case 38:
        ArrowEndCommand(w, c.index);
        break;
    case 0:
        LinePopupCommand(w, c.index);
        break;
    default: // the colour grids (36) choose by themselves
        break;
    }
}

void FillCellChoose(GraphicWindowRecord* w, const CellChoice& c) {
    switch (c.tag) {
    case 50:
        FillPatternCommand(w, c.index);
        break;
    case 53:
        FillGradientCommand(w, c.index);
        break;
    case 0:
        FillPopupCommand(w, c.index);
        break;
    default: // patterns, colours and gradient grids choose by themselves
        break;
    }
}

void TextCellChoose(GraphicWindowRecord* w, const CellChoice& c) {
    switch (c.tag) {
    case 65:
        TextFontCommand(w, c.index); // the index is the chosen font's number
        break;
    case 66:
        TextFaceCommand(w, c.index);
        break;
    case 67:
        TextSizeCommand(w, c.index);
        break;
    case 69:
        TextAlignCommand(w, c.index);
        break;
    case 70:
        TextSpacingCommand(w, c.index);
        break;
    case 0:
        TextPopupCommand(w, c.index);
        break;
    default: // the colour grids (68) choose by themselves
        break;
    }
}

} // namespace

void PageFieldCommand(GraphicWindowRecord* w, int32_t item) {
    // Typing has to be ended before the drawing is changed; if the text edit refuses, neither the
    // field nor the tool changes.
    if (w == nullptr || w->graphic == nullptr || !EndEditingOf(w)) return;
    FieldChangeOrInsert(w->graphic, item);
    GraphicWindowSetTool(w, 0);
}

void StyleBarPopupChoose(GraphicWindowRecord* w, int32_t id, Menu* menu) {
    if (w == nullptr || menu == nullptr) return;
    CellChoice choice = ReadCellChoice(menu);
    // An index of 0 covers both no choice at all and a choice on a swatch grid, which has been
    // carried out already and must not run a second time.
    if (choice.index < 1) return;
    switch (id) {
    case 323:
        WindowSetUnit(w, choice.index);
        break;
    case 324:
        WindowSetScale(w, choice.index);
        break;
    case 32:
        LineCellChoose(w, choice);
        break;
    case 48:
        FillCellChoose(w, choice);
        break;
    case 64:
        TextCellChoose(w, choice);
        break;
    case 97:
        PageFieldCommand(w, choice.index);
        break;
    case 98:
        ShowPopupChoose(w, choice.index);
        break;
    default:
        break;
    }
}

void StyleBarPopup(GraphicWindowRecord* w, const FloatRect& frame, int32_t id) {
    Menu* menu = StyleBarPopupMenu(w, id);
    if (menu == nullptr) return;
    View* view = WindowGetContentView(w->head.window);
    if (MenuPopUp(menu, view, GfxPoint{frame.x - 1, frame.y + frame.h + 7})) StyleBarPopupChoose(w, id, menu);
    // The choice is read from the menu itself, so the menu may be released only after
    // StyleBarPopupChoose has returned.
    MenuRelease(menu);
}

void WindowSetUnit(GraphicWindowRecord* w, int32_t item) {
    if (w == nullptr || w->graphic == nullptr || item < 1 || item > 5) return;
    // Menu items 1 to 5 stand for the units 0 to 4, so item 3 sets unit 2.
    GraphicSetUnit(w->graphic, item - 1);
    // The Layout menu's unit and scale items follow.
    MenuUpdateAll(w->head.window);
}

void WindowSetScale(GraphicWindowRecord* w, int32_t item) {
    if (w == nullptr || w->graphic == nullptr) return;
    if (item >= 1 && item <= int32_t(std::size(kScaleFactors)))
        GraphicSetScale(w->graphic, kScaleFactors[item - 1]);
    else if (item == kScaleAskItem)
        GraphicAskScaleFactor(w->graphic);
    else
        return;
    // Also reached when the scale dialog was cancelled; the menus are then refreshed with the old
    // scale.
    MenuUpdateAll(w->head.window);
}

void GraphicAskScaleFactor(GraphicRecord* g) {
    if (g == nullptr) return;
    ValueDialogRecord record{g->scale, 0.001f, 1000.0f, 0};
    // A result of 0 means the dialog was cancelled and the scale stays. Menus are not updated
    // here, so a caller other than WindowSetScale has to do that itself.
    if (DialogRunValue(record, 8340) != 0) GraphicSetScale(g, record.value);
}

// ---- Option toggles ----

static void ToggleOption(GraphicWindowRecord* w, int32_t id, uint32_t bit) {
    if (w == nullptr) return;
    w->option ^= bit;
    bool on = (w->option & bit) != 0;
    ItemBarCheckItem(w->styleBar, id, on);
    // A schematic window's options are the project's and become those of new projects.
    if (WindowRecordKind(&w->head) == kWindowSchematic) {
        // The window's new state is copied into the project and the preferences instead of
        // flipping their bits too. If the window had the bit off and the project had it on,
        // flipping both would keep them opposed; this way both end up on.
        pro.option = on ? (pro.option | bit) : (pro.option & ~bit);
        prf.PrfDocOption = on ? (prf.PrfDocOption | bit) : (prf.PrfDocOption & ~bit);
    }
    // The Layout and Special menus tick the same options.
    MenuUpdateAll(w->head.window);
}

void WindowToggleGridSnap(GraphicWindowRecord* w) {
    ToggleOption(w, 143, kModeSnapGrid);
    StyleBarRedrawGridText(w);
}

void WindowToggleObjectSnap(GraphicWindowRecord* w) {
    ToggleOption(w, 144, kModeSnapPoints);
}

void WindowToggleTrace(GraphicWindowRecord* w) {
    // The bits 0x40 here and 0x80 in WindowToggleBreak are the ones SchematicStyleBarCreate reads
    // for the same two ids, so they must be changed in both places.
    ToggleOption(w, 145, 0x40);
}

void WindowToggleBreak(GraphicWindowRecord* w) {
    ToggleOption(w, 146, 0x80);
}

void StyleBarRedrawGridText(GraphicWindowRecord* w) {
    if (w != nullptr) ItemBarRedrawId(w->styleBar, 1);
}

// ---- Page commands ----

static int32_t ShownPageNumber(const GraphicWindowRecord* w) {
    // A page drawing's owner is the page's id, which is not its number; PgeGetNumber turns one
    // into the other. The result 0 stands for no drawing, a drawing that is no page, or a page
    // drawing without an owner.
    if (w == nullptr || w->graphic == nullptr || !(w->graphic->kind & kGraphicPage) || w->graphic->owner <= 0) return 0;
    return PgeGetNumber(uint32_t(w->graphic->owner));
}

int32_t ToolbarPageTarget(const GraphicWindowRecord* w, int32_t id) {
    int32_t shown = ShownPageNumber(w);
    int32_t target = 0;
    switch (id) {
    case 134:
        target = PgeMapFirstUsed();
        break;
    case 135:
        target = shown > 0 ? PgeMapPrevUsed(shown) : 0;
        break;
    case 136:
        // The remembered page may have been removed or renumbered since, so its number must still
        // be in use.
        target =
            (w != nullptr && w->previousPage > 0 && PgeMapGet(uint32_t(w->previousPage)) != 0) ? w->previousPage : 0;
        break;
    case 137:
        target = shown > 0 ? PgeMapNextUsed(shown) : 0;
        break;
    case 138:
        target = PgeMapLastUsed();
        break;
    default:
        break;
    }
    // The shown page itself counts as no target. With the first page shown, the button for the
    // first page gives 0, and SchematicPageNavigate beeps.
    if (target <= 0 || target == shown || PgeMapGet(uint32_t(target)) == 0) return 0;
    return target;
}

bool GraphicWindowShowPageNumber(GraphicWindowRecord* w, int32_t number) {
    if (w == nullptr || number <= 0 || gActions.showPage == nullptr) return false;
    // Must be read before showPage runs, since afterwards the window already shows the new page.
    int32_t before = ShownPageNumber(w);
    if (!gActions.showPage(w, number)) return false;
    // Remembered just after a successful change to a different page. That makes button 136 swap
    // between two pages: going from 3 to 7 keeps 3, and the button then shows 3 and keeps 7.
    if (before > 0 && before != number) w->previousPage = before;
    return true;
}

void SchematicPageNavigate(GraphicWindowRecord* w, int32_t id) {
    int32_t target = ToolbarPageTarget(w, id);
    if (target == 0 || !GraphicWindowShowPageNumber(w, target)) WinBeep();
}

// ---- Clicks ----

static void HideBar(GraphicWindowRecord* w, void (*toggle)(GraphicWindowRecord*)) {
    if (toggle)
        toggle(w);
    else
        WinBeep();
}

static bool EndEditing(GraphicWindowRecord* w) {
    return GraphicWindowEndEditing(w) == 0;
}

void SymbolToolbarClick(GraphicWindowRecord* w, float x, float y) {
    if (w == nullptr || w->graphic == nullptr || !EndEditing(w)) return;
    int32_t i = 0;
    int32_t hit = ItemBarHitTest(w->toolBar, x, y, i);
    if (hit == kHitPopup) {
        GraphicWindowCellPopup(w, w->toolBar, i);
    } else if (hit == kHitPress) {
        // The tracking returns 0 when the mouse was released outside the button, and no command
        // runs.
        if (int32_t id = ItemBarTrack(w->toolBar, FloatPoint{x, y}, i)) SymbolCommand(w, id);
    }
}

void SymbolCommand(GraphicWindowRecord* w, int32_t id) {
    // The symbol editor's own commands run here in every edition; the rest goes to the shell's handler.
    if (SymbolWindowCommand(w, id))
        MenuUpdateFront();
    else
        RunCommand(w, id, 0);
}

void SchematicToolbarClick(GraphicWindowRecord* w, float x, float y, uint32_t modifiers) {
    // A missing drawing is no reason to return here, unlike in the symbol editor's toolbar,
    // because one button must work without a shown page.
    if (w == nullptr || !EndEditing(w)) return;
    int32_t i = 0;
    int32_t hit = ItemBarHitTest(w->toolBar, x, y, i);
    // Without a shown page only "Insert Page" reacts.
    if (w->graphic == nullptr && ItemBarGetItemId(w->toolBar, i) != 538) return;
    if (hit == kHitPress) {
        int32_t id = ItemBarTrack(w->toolBar, FloatPoint{x, y}, i);
        if (id != 0) RunCommand(w, id, modifiers);
    } else if (hit == kHitPopup) {
        ToolbarPagePopup(w, i);
    } else if (hit == kHitIconCell) {
        // The navigation cells are carried out in this file and need no modifiers, while the plain
        // buttons above go to the installed command handler.
        int32_t id = ItemBarTrack(w->toolBar, FloatPoint{x, y}, i);
        if (id != 0) SchematicPageNavigate(w, id);
    }
}

// The n-th page number in use, counted from the lowest; 0 when there are fewer.
static int32_t PageMapNthNumber(int32_t n) {
    // Walks the numbers in use in the same rising order as PagePopupFill, so that a position in
    // the menu leads to the right page. With pages 1, 3 and 7 in use, n = 2 gives 3.
    int32_t number = PgeMapFirstUsed();
    for (int32_t k = 1; k < n && number > 0; ++k)
        number = PgeMapNextUsed(number);
    return n >= 1 ? number : 0;
}

void PagePopupItemText(ShortString& out, uint32_t page) {
    int32_t number = PgeGetNumber(page);
    // Three digits, four once the project allows page numbers above 999, so that the entries line up.
    int width = pro.pages > 999 ? 4 : 3;
    std::string digits = std::to_string(std::max(number, 0));
    // Page 7 becomes "007", or "0007" in a project with more than 999 pages. A number that is
    // already longer is left as it is.
    if (digits.size() < size_t(width)) digits.insert(0, size_t(width) - digits.size(), '0');
    ShortString title;
    PgeGetText(title, page, 4);
    // The title is cut at 240 characters to leave room for the digits and the two spaces: with
    // four digits the entry has at most 246 characters.
    out = ShortStringFrom(digits + "  " + std::string(ShortStringView(title)).substr(0, 240));
}

void PagePopupFill(Menu* menu, int32_t shown, int32_t previous) {
    if (menu == nullptr) return;
    for (int32_t number = PgeMapFirstUsed(); number > 0; number = PgeMapNextUsed(number)) {
        uint32_t page = PgeMapGet(uint32_t(number));
        ShortString text;
        PagePopupItemText(text, page);
        MenuItem* entry = MenuAppendItem(menu, ShortStringToStd(text));
        // The tag holds the page's id, whereas PagePopup hands back the entry's position. Entries
        // that are no pages would therefore shift what PageMapNthNumber finds.
        MenuItemSetTag(entry, int64_t(page));
        // The shown page is checked, the page shown before it (where the swap command goes) carries the mixed mark.
        if (number == shown)
            MenuItemSetState(entry, 1);
        else if (number == previous)
            MenuItemSetState(entry, -1);
        // Ends the loop when the next number is not higher than this one, so a page map that wraps
        // round cannot keep the menu growing.
        if (PgeMapNextUsed(number) <= number) break;
    }
}

Menu* PagePopupMenu(GraphicWindowRecord* w) {
    Menu* menu = MenuCreate("DocPages");
    // The window is read without a null test; ToolbarPagePopup has checked it before coming here.
    PagePopupFill(menu, ShownPageNumber(w), w->previousPage);
    return menu;
}

int32_t PagePopup(GraphicWindowRecord* w, const FloatRect& frame) {
    Menu* menu = PagePopupMenu(w);
    View* view = WindowGetContentView(w->head.window);
    // The position is read before the menu is released, and 0 means the menu was closed without a
    // choice.
    int32_t chosen = MenuPopUp(menu, view, GfxPoint{frame.x - 1, frame.y + frame.h + 5}) ? MenuGetChosenIndex(menu) : 0;
    MenuRelease(menu);
    return chosen;
}

void PageGoToNth(GraphicWindowRecord* w, int32_t n) {
    int32_t number = PageMapNthNumber(n);
    // Choosing the page already shown does nothing and makes no sound; the beep is kept for a page
    // that could not be shown.
    if (number > 0 && number != ShownPageNumber(w) && !GraphicWindowShowPageNumber(w, number)) WinBeep();
}

void ToolbarPagePopup(GraphicWindowRecord* w, int32_t item) {
    if (w == nullptr) return;
    FloatRect frame;
    // The cell stays drawn as pressed while its menu is open and is released after the choice has
    // been carried out. Each path past the null test below has to reach the release.
    ItemBarItem* pressed = ItemBarPressItem(w->toolBar, item, frame);
    if (pressed == nullptr) return;
    if (pressed->id == 139) {
        int32_t n = PagePopup(w, frame);
        if (n > 0) PageGoToNth(w, n);
    }
    ItemBarReleaseItem(w->toolBar, pressed, frame);
}

void GraphicWindowCellPopup(GraphicWindowRecord* w, ItemBar* bar, int32_t item) {
    if (w == nullptr || bar == nullptr) return;
    FloatRect frame;
    ItemBarItem* pressed = ItemBarPressItem(bar, item, frame);
    if (pressed == nullptr) return;
    // The layer menu needs a drawing. Without one, id 80 passes on to the other two, and
    // StyleBarPopup builds no menu for it. The symbol editor's cells are tried before the general
    // ones, and a true result there ends the search.
    if (pressed->id == 80 && w->graphic != nullptr)
        LayerPopup(w, frame);
    else if (!SymbolEditorCellPopup(w, frame, pressed->id))
        StyleBarPopup(w, frame, pressed->id);
    ItemBarReleaseItem(bar, pressed, frame);
}

void StyleBarClick(GraphicWindowRecord* w, float x, float y) {
    if (w == nullptr) return;
    (void)GraphicWindowCommitField(w);
    // Unlike the info bar, a click here does not end open typing; a command that needs it ended
    // does so itself, as PageFieldCommand does.
    int32_t i = 0;
    int32_t hit = ItemBarHitTest(w->styleBar, x, y, i);
    if (hit == kHitPress) {
        bool popup = false;
        int32_t id = ItemBarTrackWithPopup(w->styleBar, x, y, i, &popup);
        // The held press has opened the grid menu, which did its own work. The tracking still
        // returns 143, so going on would toggle the snap that the menu may just have switched on.
        if (popup) return;
        switch (id) {
        case 143:
            WindowToggleGridSnap(w);
            break;
        case 144:
            WindowToggleObjectSnap(w);
            break;
        case 145:
            WindowToggleTrace(w);
            break;
        case 146:
            WindowToggleBreak(w);
            break;
        default:
            break;
        }
    } else if (hit == kHitPopup) {
        GraphicWindowCellPopup(w, w->styleBar, i);
    }
}

void InfoBarClick(GraphicWindowRecord* w, float x, float y) {
    if (w == nullptr) return;
    (void)GraphicWindowCommitField(w);
    // The bar's own field was committed above; this ends typing in the drawing. If that is
    // refused, the click has no further effect, the close box included.
    if (!EndEditing(w)) return;
    int32_t i = 0;
    int32_t hit = ItemBarHitTest(w->infoBar, x, y, i);
    if (hit == kHitPress) {
        if (ItemBarTrack(w->infoBar, FloatPoint{x, y}, i) == 142) HideBar(w, gActions.toggleInfoBar);
    } else if (hit == kHitPopup) {
        GraphicWindowCellPopup(w, w->infoBar, i);
    } else if (hit == kHitField) {
        if (InfoFieldClick(w, i)) MenuUpdateFront();
    }
}

void FindBarClick(GraphicWindowRecord* w, float x, float y) {
    if (w == nullptr) return;
    (void)GraphicWindowCommitField(w);
    int32_t i = 0;
    int32_t hit = ItemBarHitTest(w->findBar, x, y, i);
    // These three kinds of hit need no tracking and go on with their hit code, by which the
    // receiver tells them apart. They end at the next line, since they are not kHitPress.
    if (hit == kHitField || hit == kHitPopup || hit == kHitClearSearch) FindBarFieldClick(w, hit, i);
    if (hit != kHitPress) return;
    int32_t id = ItemBarTrack(w->findBar, FloatPoint{x, y}, i);
    if (id == 142)
        HideBar(w, gActions.toggleFindBar);
    else if (id != 0)
        RunCommand(w, id, 0);
}

void ToolColumnSelect(GraphicWindowRecord* w, uint32_t tool) {
    if (w == nullptr) return;
    // Sets the tool without redrawing the column, because ToolColumnClick has already made the
    // clicked button current. Code that changes the tool from elsewhere uses GraphicWindowSetTool,
    // which redraws.
    w->tool = tool;
    // Tools 1 to 16 drop the selection. Tool 0 and those from 17 up keep it, and the rotate tool
    // depends on that: its double click acts on the selected objects.
    if (tool >= 1 && tool <= 16 && w->graphic != nullptr && w->graphic->selCount > 0) {
        GraphicDeselectAll(w->graphic);
        GraphicWindowRedrawInfoBar(w);
    }
}

// Rotates the selection about its centre by the angle as the Object menu does: one undo step, the page marked
// modified and its preview renewed.
static void RotateSelectionBy(GraphicRecord* g, float angle) {
    FloatPoint centre{0, 0};
    // The centre is taken once, before the objects move, and the same point goes into the undo
    // step, so that undoing turns about the point that was used.
    GraphicSelectionCenter(g, centre);
    GraphicRotateSelection(g, centre.x, centre.y, angle);
    UndoRecordRotate(g, centre, angle);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
}

void ToolColumnDoubleClick(GraphicWindowRecord* w, uint32_t tool) {
    if (w == nullptr) return;
    GraphicRecord* g = w->graphic;
    if (tool != w->tool) {
        // A double click that lands on another button than the current tool's still chooses that tool, so that
        // the button shown current and the window's tool agree.
        ToolColumnSelect(w, tool);
        return;
    }
    if (tool == kToolRotate && g != nullptr && g->selCount > 0) {
        ValueDialogRecord record{w->rotateAngle, 0.0f, 999.0f, 7};
        if (DialogRunValue(record, 8330) == 0) return;
        // Full turns are removed: 450 becomes 90, while 360 and 720 become 0. An angle of 0 leaves
        // here without an undo step and without replacing the angle kept in the window.
        float angle = std::fmod(record.value, 360.0f);
        if (angle == 0) return;
        w->rotateAngle = angle;
        RotateSelectionBy(g, angle);
        // The Object menu's "Rotate by" title shows the kept angle.
        MenuUpdateAll(w->head.window);
        // After the rotation the window returns to tool 0; a cancelled dialog or an angle of 0
        // leaves the rotate tool current.
        GraphicWindowSetTool(w, 0);
    } else if (tool == kToolParallelLines) {
        // The dialog counts units from 1 and the drawing from 0; without a drawing the first unit
        // is used. The values are copied back only after the dialog was confirmed.
        MultiLineRecord record{w->lineDeltaX, w->lineDeltaY, 0, w->lineCount, g ? GraphicGetUnit(g) + 1 : 1};
        if (DialogMultiLine(record, 8380) == 0) return;
        w->lineDeltaX = record.dx;
        w->lineDeltaY = record.dy;
        w->lineCount = int16_t(record.count);
        ItemBarChangeItemValue(w->toolColumn, kToolLineCountItem, record.count);
        prf.PrfLineCount = record.count;
    }
}

void ToolColumnClick(GraphicWindowRecord* w, float x, float y, int32_t clickCount) {
    if (w == nullptr) return;
    int32_t i = 0;
    // Below 1 the click met no item that reacts, and i must not be used as a button position.
    if (ItemBarHitTest(w->toolColumn, x, y, i) < 1) return;
    (void)ItemBarTrackWithPopup(w->toolColumn, x, y, i, nullptr);
    // The clicked button becomes current even when the mouse was released outside it.
    ItemBarSetActiveRedraw(w->toolColumn, i);
    if (!EndEditing(w)) return;
    // Item positions count from 1 and tools from 0, the reverse of the step in
    // GraphicWindowSetTool.
    uint32_t tool = uint32_t(i - 1);
    // The first click of a double click arrives here with a count of 1 and selects the tool, so by
    // the second click that tool is normally the current one, as ToolColumnDoubleClick expects.
    if (clickCount >= 2)
        ToolColumnDoubleClick(w, tool);
    else
        ToolColumnSelect(w, tool);
}

void GraphicWindowToolbarClick(GraphicWindowRecord* w, float x, float y, uint32_t modifiers) {
    if (w == nullptr) return;
    if (WindowRecordKind(&w->head) == kWindowSchematic && EditionCurrent() != Edition::Zarvo)
        PageDocumentToolbarClick(w, x, y);
    else if (WindowRecordKind(&w->head) == kWindowSchematic)
        SchematicToolbarClick(w, x, y, modifiers);
    else
        SymbolToolbarClick(w, x, y);
}

// Part flags of the bars.
constexpr uint32_t kPartStyleBar = 0x20;
constexpr uint32_t kPartToolColumn = 0x100;
constexpr uint32_t kPartInfoBar = 0x200;
constexpr uint32_t kPartFindBar = 0x1000;
constexpr uint32_t kPartToolbar = 0x2000;

static bool InBar(const ItemBar* bar, float x, float y) {
    if (bar == nullptr) return false;
    // The conversion works on a copy and just its answer, whether the point lies in the bar, is
    // used. The click functions therefore still receive the point as it came in.
    FloatPoint p{x, y};
    return ItemBarToLocal(bar, p);
}

bool GraphicWindowPartsClick(GraphicWindowRecord* w, float x, float y, int32_t clickCount, uint32_t modifiers) {
    if (w == nullptr) return false;
    uint32_t parts = w->head.partFlags;
    // The part flag is tested along with the frame, because a hidden bar still exists and could
    // otherwise take clicks meant for what is now shown in its place. The result is true once a
    // bar was hit, even if the click changed nothing.
    if ((parts & kPartToolbar) && InBar(w->toolBar, x, y)) {
        GraphicWindowToolbarClick(w, x, y, modifiers);
        return true;
    }
    if ((parts & kPartStyleBar) && InBar(w->styleBar, x, y)) {
        StyleBarClick(w, x, y);
        return true;
    }
    if ((parts & kPartToolColumn) && InBar(w->toolColumn, x, y)) {
        ToolColumnClick(w, x, y, clickCount);
        return true;
    }
    if ((parts & kPartInfoBar) && InBar(w->infoBar, x, y)) {
        InfoBarClick(w, x, y);
        return true;
    }
    if ((parts & kPartFindBar) && InBar(w->findBar, x, y)) {
        FindBarClick(w, x, y);
        return true;
    }
    // The resize edge is tried before the panel's own click handling, so that a press on the edge
    // starts a resize and is not taken as a click in the list.
    if (LayerPanelHitResizeEdge(w, x, y)) {
        LayerPanelTrackResize(w, x);
        return true;
    }
    if (LayerPanelClick(w, x, y, clickCount)) return true;
    if (ThumbClick(w, x, y)) return true;
    // No part claimed the click, and it is left to the caller.
    return false;
}
