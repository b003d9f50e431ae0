// Layer operations and the layer list panel of drawing windows.
#include "shell/layer_list.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/current_context.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_store.h"
#include "core/shape_geometry.h"
#include "core/window_layer.h"
#include "editing/undo.h"
#include "lists/reference_sync.h"
#include "platform/gfx.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "platform/win.h"
#include "render/selection.h"
#include "render/text_lines.h"
#include "shell/bar_cells.h"
#include "shell/menu_state_hooks.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"
#include "ui/value_dialogs.h"
#include "ui/widget_drawing.h"

// Edits the layers of a graphic and shows them in the layer menu and in a panel of the drawing
// window. A layer is known by its zero-based index in the graphic's layer store, and an object
// entry carries that index in the top byte of its status, so changes to the order of layers must
// rewrite the entries too. Deleted layers keep their place in the store under a flag, which is why
// menu items and panel rows count live layers and are translated back to an index. Commands from
// the menu, the panel's button bar and its rows end in the same layer operations, which change the
// graphic, refresh the views concerned and in most cases mark it modified. The panel takes its
// geometry from the window record's layerFrame and its scroll offset from layerScrollValue, so it
// has to be laid out before it is drawn or clicked.
static std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}

// Null for a null graphic, and callers also expect null when the graphic has no window record; the
// layer operations still change the graphic then and just skip the redrawing.
static GraphicWindowRecord* WindowOf(const GraphicRecord* g) {
    return g ? GraphicWindowRecordOf(g->window) : nullptr;
}

// Takes a null window as a hidden panel, so panel functions that start with this test need no null
// check of their own.
static bool PanelShown(const GraphicWindowRecord* w) {
    return w != nullptr && (w->head.partFlags & kWindowPartLayers);
}

// Falls back to 22 when the record holds no positive height, so the divisions and scroll sums
// below never meet a zero.
static float RowHeight(const GraphicWindowRecord* w) {
    return w->layerRowHeight > 0 ? w->layerRowHeight : 22.0f;
}

static void Redraw(const GraphicWindowRecord* w, const FloatRect& r) {
    if (w == nullptr) return;
    if (View* content = WindowGetContentView(w->head.window)) ViewInvalRect(content, GfxRect{r.x, r.y, r.w, r.h});
}

// ---- Layer operations ----

void GraphicLayersChanged(GraphicRecord* g) {
    // For a change of the current layer, the order or the names: redraws cell 80 of the style bar
    // and the panel. It does not redraw the drawing or recount the selection;
    // GraphicLayerViewChanged does that, so a change of what is visible or selectable needs both.
    GraphicWindowRecord* w = WindowOf(g);
    if (w == nullptr) return;
    ItemBarRedrawId(w->styleBar, 80);
    LayerPanelUpdate(w);
}

// An index outside 0 to LayerCount - 1 is ignored without a sign. The all-layers option stays as
// it is; LayerMenuSelect and LayerPanelClickRow clear it themselves before choosing a single
// layer.
void GraphicSetLayer(GraphicRecord* g, int32_t index) {
    if (g == nullptr || index < 0 || index >= LayerCount(g)) return;
    g->layer = int16_t(index);
    GraphicLayersChanged(g);
}

// The selection is recounted before its derived data is worked out again, and the info bar is
// redrawn after both so that it shows the new figures.
void GraphicLayerViewChanged(GraphicRecord* g) {
    if (g == nullptr) return;
    GraphicRecountSelection(g);
    GraphicRecalcSelection(g);
    if (GraphicWindowRecord* w = WindowOf(g)) {
        LayerPanelUpdate(w);
        GraphicWindowRedrawInfoBar(w);
    }
    GraphicInvalFrame(g);
}

void LayerProposedName(GraphicRecord* g, ShortString& out) {
    GetListText(out, 3, 22, LayerCount(g));
}

// An empty name and one longer than kLayerNameMaximum are refused; names already used by another
// layer are not looked for.
static bool NameAcceptable(const ShortString& name) {
    return name.length > 0 && name.length <= kLayerNameMaximum;
}

// Returns 0 on success, -50 for a null graphic or a bad name, and -108 when the layer could not be
// added.
OSStatusCode LayerNew(GraphicRecord* g, const ShortString& name) {
    if (g == nullptr || !NameAcceptable(name)) return -50;
    int32_t n = LayerCount(g);
    // LayerAdd answers with the new count. With 3 layers it must return 4, and the new layer then
    // has index 3, which is the old count n passed to GraphicSetLayer below.
    if (LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, name) != n + 1) return -108;
    GraphicMarkModified(g);
    GraphicSetLayer(g, n);
    return 0;
}

OSStatusCode LayerRename(GraphicRecord* g, int32_t index, const ShortString& name) {
    if (g == nullptr || index < 0 || index >= LayerCount(g) || !NameAcceptable(name)) return -50;
    LayerSetName(g, index, name);
    LayerPanelInvalRows(WindowOf(g));
    ItemBarRedrawId(WindowOf(g) ? WindowOf(g)->styleBar : nullptr, 80);
    GraphicMarkModified(g);
    return 0;
}

// The name dialog on the record's name; true on OK with an acceptable name.
static bool AskLayerName(int32_t dialogId, ShortString& name) {
    NameDialogRecord record{kLayerNameMaximum + 1, name};
    if (DialogRunName(record, dialogId) != 1 || !NameAcceptable(record.name)) return false;
    name = record.name;
    return true;
}

// Cancelling the dialog, or entering a name that is not acceptable, returns false silently; the
// beep is kept for a layer that could not be added.
bool LayerNewAsk(GraphicRecord* g) {
    if (g == nullptr) return false;
    ShortString name;
    LayerProposedName(g, name);
    if (!AskLayerName(kDialogNewLayer, name)) return false;
    if (LayerNew(g, name) != 0) {
        WinBeep();
        return false;
    }
    return true;
}

bool LayerRenameAsk(GraphicRecord* g, int32_t index) {
    if (g == nullptr || index < 0 || index >= LayerCount(g)) return false;
    ShortString name;
    LayerGetName(g, index, name);
    if (!AskLayerName(kDialogRenameLayer, name)) return false;
    return LayerRename(g, index, name) == 0;
}

// Works without asking or recording an undo step, since it also serves as the undo code's delete
// step. Nothing here protects layer 0; LayerDeleteAsk refuses it beforehand. The index is saved
// first because the current layer becomes 0 at the end.
void LayerDeleteCurrent(GraphicRecord* g) {
    if (g == nullptr) return;
    int32_t layer = g->layer;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && !(e->status & kStatusDeleted) && ObjStatusLayer(e->status) == layer) ObjDelete(g, e);
    }
    // The layer is flagged and keeps its record, so the indexes of the layers above it and the
    // layer bytes in their objects stay valid, and LayerUndeleteCurrent can find it again.
    LayerSetBits(g, layer, kLayerDeleted);
    // The deleted symbols leave the project's references and lists.
    SymRefSyncAfterDelete(g);
    GraphicSetLayer(g, 0);
    GraphicLayerViewChanged(g);
}

// Expects the deleted layer to be current again when it is called, although LayerDeleteCurrent
// left layer 0 current. It brings back the deleted entries of that layer without telling when they
// were deleted, which is why LayerDeleteAsk compacts the graphic before a deletion.
void LayerUndeleteCurrent(GraphicRecord* g) {
    if (g == nullptr) return;
    int32_t layer = g->layer;
    // The symbols that come back are registered again: the sync takes the selected symbol heads, so they are
    // selected for it alone.
    GraphicDeselectAllLayers(g);
    // Collected first and selected only after the loop, so that the selection seen by the sync
    // holds exactly the symbol heads brought back here.
    std::vector<ObjectEntry*> heads;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusDeleted) || ObjStatusLayer(e->status) != layer) continue;
        ObjUndelete(g, e);
        if (ObjStatusKind(e->status) == kKindBegSymbol) heads.push_back(e);
    }
    LayerClearBits(g, layer, kLayerDeleted);
    for (ObjectEntry* e : heads)
        e->status |= kStatusSelected;
    SymRefSyncAfterEdit(g);
    // Drops the temporary selection once the sync has used it; otherwise the restored symbols
    // would stay selected after the undo.
    GraphicDeselectAllLayers(g);
    GraphicSetLayer(g, layer);
    GraphicLayerViewChanged(g);
}

// Hands the delete and undelete steps to the undo code. Both take just the graphic and act on its
// current layer.
void LayerListInstall() {
    UndoLayerStepsInstall({LayerDeleteCurrent, LayerUndeleteCurrent});
}

// Layer 0 cannot be deleted: the request beeps, as it does for an index beyond the store. A
// cancelled alert returns false with the graphic untouched.
bool LayerDeleteAsk(GraphicRecord* g) {
    if (g == nullptr || g->layer <= 0 || g->layer >= LayerCount(g)) {
        WinBeep();
        return false;
    }
    ShortString name;
    LayerGetName(g, g->layer, name);
    if (!AlertConfirmChange(9170, &name)) return false;
    // Layers and objects deleted earlier go for good first (the current layer's index follows its row, the undo
    // step is reset), so that only this deletion stays to be undone.
    GraphicCompact(g);
    // Must come after the compaction, which resets the undo step and may shift the current index,
    // and before the deletion, which makes layer 0 current.
    UndoRecordLayerDelete(g);
    LayerDeleteCurrent(g);
    EditObjectMenusUpdate(g);
    GraphicMarkModified(g);
    return true;
}

// Hiding a layer also deselects its objects, so that later commands do not act on objects the user
// cannot see. Showing it again does not bring the selection back.
void LayerToggleShow(GraphicRecord* g, int32_t index) {
    if (g == nullptr || index < 0 || index >= LayerCount(g)) return;
    LayerToggleBits(g, index, kLayerShow);
    // The bits are read back after the toggle, so this branch runs only when the layer has just
    // become hidden and something is selected.
    if (!(LayerGetBits(g, index) & kLayerShow) && g->selCount > 0) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && (e->status & kStatusSelected) && ObjStatusLayer(e->status) == index) e->status &= ~kStatusSelected;
        }
        GraphicRecountSelection(g);
        GraphicRecalcSelection(g);
        if (GraphicWindowRecord* w = WindowOf(g)) GraphicWindowRedrawInfoBar(w);
    }
    GraphicInvalFrame(g);
    LayerPanelInvalRows(WindowOf(g));
    GraphicMarkModified(g);
}

void LayerCommandShowAll(GraphicRecord* g) {
    if (g == nullptr) return;
    LayerShowAll(g);
    // Showing the layers has no visible effect on the others while the hide-others option is on,
    // so that option is cleared as well; the dim-others option is left alone.
    g->layerOptions &= uint16_t(~kLayerHideOthers);
    GraphicInvalFrame(g);
    LayerPanelInvalRows(WindowOf(g));
    GraphicMarkModified(g);
}

// Exchanges two layer records and renumbers the objects to match, then makes b current. Callers
// pass the current layer as a, so the layer being moved stays current in its new place. It neither
// redraws nor marks the graphic modified; MoveLayer does both.
void LayerSwap(GraphicRecord* g, int32_t a, int32_t b) {
    if (g == nullptr || a < 0 || b < 0 || a >= LayerCount(g) || b >= LayerCount(g)) return;
    GraphicLayer* la = LayerRecord(g->layers, a);
    GraphicLayer* lb = LayerRecord(g->layers, b);
    std::swap(*la, *lb);
    // Deleted entries are renumbered too, so that an undelete, which looks for them by layer
    // index, still finds them on the right layer.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e == nullptr) continue;
        int32_t layer = ObjStatusLayer(e->status);
        int32_t to = layer == a ? b : layer == b ? a : layer;
        // The low 24 bits hold the other status flags and must survive. Swapping layers 3 and 2
        // turns the top byte 3 into 2 and 2 into 3, while objects on layer 5 keep their 5.
        e->status = (e->status & 0x00FFFFFF) | (uint32_t(to) << kStatusLayerShift);
    }
    g->layer = int16_t(b);
}

// Returns the index the layer had before the move. The callers let only layers from 1 up through,
// so the result cannot be confused with the 0 they return for a refusal.
static int32_t MoveLayer(GraphicRecord* g, int32_t to) {
    int32_t old = g->layer;
    LayerSwap(g, old, to);
    GraphicLayersChanged(g);
    GraphicMarkModified(g);
    return old;
}

// Starts at layer 2 because layer 0 keeps its place: moving layer 1 down would swap it with layer
// 0. LayerMenuUpdate enables its item by the same condition, so the two must be changed together.
int32_t LayerMoveDown(GraphicRecord* g) {
    if (g == nullptr || g->layer < 2 || g->layer >= LayerCount(g)) {
        WinBeep();
        return 0;
    }
    return MoveLayer(g, g->layer - 1);
}

// Layer 0 cannot move up either, and the last layer has no neighbour above. With 4 layers, the
// layers 1 and 2 can move up.
int32_t LayerMoveUp(GraphicRecord* g) {
    if (g == nullptr || g->layer < 1 || g->layer >= LayerCount(g) - 1) {
        WinBeep();
        return 0;
    }
    return MoveLayer(g, g->layer + 1);
}

// The old layer is released while the status still names it; after the status is rewritten the old
// index would be lost and the wrong layer released.
static void MoveEntry(GraphicRecord* g, ObjectEntry* e, int32_t target) {
    LayerRelease(g, ObjStatusLayer(e->status));
    e->status = (e->status & 0x00FFFFFF) | (uint32_t(target) << kStatusLayerShift);
    LayerRetain(g, target);
}

// Moves the selected, undeleted objects of the current layer. Selected objects on other layers
// stay where they are, even when the all-layers option is on. Marking the graphic modified is left
// to the caller.
void LayerMoveSelection(GraphicRecord* g, int32_t target) {
    if (g == nullptr || target < 0 || target >= LayerCount(g)) return;
    // The nesting depth is kept in the graphic and updated by GraphicTrackNesting, so it is
    // cleared before the walk and after each moved object; a value left over would pull in objects
    // that follow.
    g->nesting = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e == nullptr || (e->status & kStatusDeleted) || !(e->status & kStatusSelected) ||
            ObjStatusLayer(e->status) != g->layer)
            continue;
        MoveEntry(g, e, target);
        // An entry that opens a group takes the members that follow it until the group is closed.
        if (const uint8_t* item = ObjItemFirst(g, e->offset)) GraphicTrackNesting(g, item);
        // Members move whether or not they are selected themselves, since a group must not be
        // split between layers. The shared counter i advances here, so the outer loop goes on
        // after the group and does not move a member twice. The bound n ends the walk when a group
        // is never closed.
        while (g->nesting > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            if (member == nullptr) break;
            MoveEntry(g, member, target);
            if (const uint8_t* item = ObjItemFirst(g, member->offset)) GraphicTrackNesting(g, item);
        }
        g->nesting = 0;
    }
    GraphicRecountSelection(g);
    GraphicRefreshSelection(g);
    if (GraphicWindowRecord* w = WindowOf(g)) GraphicWindowRedrawInfoBar(w);
}

// Item numbers are the positions in the layer-edit submenu, where 4 and 9 are separators and 12
// holds the target submenu, so those fall to the default. For new and rename a given name skips
// the dialog, and a refusal then beeps.
void LayerCommand(GraphicRecord* g, int32_t item, const ShortString* name) {
    if (g == nullptr) return;
    switch (item) {
    case 1:
        if (name == nullptr)
            LayerNewAsk(g);
        else if (LayerNew(g, *name) != 0)
            WinBeep();
        break;
    case 2:
        LayerDeleteAsk(g);
        break;
    case 3:
        if (name == nullptr)
            LayerRenameAsk(g, g->layer);
        else if (LayerRename(g, g->layer, *name) != 0)
            WinBeep();
        break;
    case 5:
        LayerCommandShowAll(g);
        break;
    case 6:
    case 7:
        // Hide and dim are separate bits, so both can be on at once; each item flips its own.
        g->layerOptions ^= item == 6 ? kLayerHideOthers : kLayerDimOthers;
        GraphicInvalFrame(g);
        LayerPanelInvalRows(WindowOf(g));
        GraphicMarkModified(g);
        break;
    case 8:
        LayerToggleShow(g, g->layer);
        break;
    case 10:
        LayerMoveDown(g);
        break;
    case 11:
        LayerMoveUp(g);
        break;
    default:
        break;
    }
}

void LayerMenuSelect(GraphicWindowRecord* w, int32_t item) {
    if (w == nullptr || w->graphic == nullptr) return;
    GraphicRecord* g = w->graphic;
    if (item == 3) {
        g->layerOptions |= kLayerAllLayers;
    } else if (item >= 4) {
        // Items from 4 on stand for live layers counted from 1. If layer 1 of the layers 0, 1 and
        // 2 is deleted, item 5 gives live number 2 and so index 2.
        int32_t index = LayerLiveToIndex(g, item - 3);
        if (index < 0) return;
        g->layerOptions &= uint16_t(~kLayerAllLayers);
        g->layer = int16_t(index);
    } else {
        return;
    }
    GraphicLayersChanged(g);
    GraphicLayerViewChanged(g);
    GraphicMarkModified(g);
}

// A dash marks a hidden layer, a filled circle a shown layer with objects and a hollow circle a
// shown empty one, the same three states that the panel draws as marks.
void LayerMenuItemText(GraphicRecord* g, int32_t index, ShortString& out) {
    ShortString name;
    LayerGetName(g, index, name);
    const GraphicLayer* l = LayerRecord(g->layers, index);
    std::string mark = !(l && (l->bits & kLayerShow)) ? "-" : (l->used > 0 ? "\u25CF" : "\u25CB");
    out = ShortStringFrom(mark + "  " + ShortStringToStd(name));
}

static std::string MenuText(int32_t menu, uint32_t item) {
    ShortString text;
    GetMenuText(text, menu, item);
    return Str(text);
}

// Target items count from 1 over the whole store, deleted layers included, so item - 1 is the
// index directly and needs no translation from live numbers.
void LayerMenuMoveObjects(GraphicWindowRecord* w, int32_t item) {
    if (w == nullptr || w->graphic == nullptr) return;
    LayerMoveSelection(w->graphic, item - 1);
    EditObjectMenusUpdate(w->graphic);
    GraphicMarkModified(w->graphic);
}

// Expects the fixed first three items that LayerPopup builds: the edit submenu, a separator and
// the all-layers item. The layer items after them are rebuilt on each call.
void LayerMenuUpdate(Menu* menu, GraphicWindowRecord* w) {
    if (menu == nullptr || w == nullptr || w->graphic == nullptr) return;
    GraphicRecord* g = w->graphic;
    bool all = (g->layerOptions & kLayerAllLayers) != 0;
    // The layer items from item 4 on; the current one, or "All Layer", ticked.
    while (MenuCountItems(menu) > 3)
        MenuRemoveItem(menu, 4);
    MenuItemSetState(MenuGetItem(menu, 3), all ? 1 : 0);
    ShortString text;
    for (int32_t i = 0; i < LayerCount(g); ++i) {
        // Skipped here so that the position of an item agrees with the live count that
        // LayerMenuSelect turns back into an index.
        if (LayerGetBits(g, i) & kLayerDeleted) continue;
        LayerMenuItemText(g, i, text);
        MenuItem* item = MenuAppendItem(menu, Str(text));
        MenuItemSetState(item, !all && i == g->layer ? 1 : 0);
    }
    // The layer-edit submenu.
    Menu* edit = MenuItemGetSubmenu(MenuGetItem(menu, 1));
    if (edit == nullptr) return;
    bool moveDown = g->layer >= 2 && g->layer < LayerCount(g);
    bool moveUp = g->layer >= 1 && g->layer < LayerCount(g) - 1;
    MenuItemSetEnabled(MenuGetItem(edit, 2), !all);
    MenuItemSetEnabled(MenuGetItem(edit, 3), !all);
    MenuItemSetState(MenuGetItem(edit, 6), (g->layerOptions & kLayerHideOthers) ? 1 : 0);
    MenuItemSetState(MenuGetItem(edit, 7), (g->layerOptions & kLayerDimOthers) ? 1 : 0);
    // The item toggles the visibility of the current layer, so its title is chosen by whether that
    // layer is shown at the moment.
    MenuItemSetTitle(MenuGetItem(edit, 8), MenuText(81, LayerIsShown(g, g->layer) ? 81 : 8));
    MenuItemSetEnabled(MenuGetItem(edit, 10), moveDown);
    MenuItemSetEnabled(MenuGetItem(edit, 11), moveUp);
    MenuItemSetEnabled(MenuGetItem(edit, 12), g->selCount > 0);
    // Every store record, deleted layers included, as a target of the selection.
    if (Menu* targets = MenuItemGetSubmenu(MenuGetItem(edit, 12))) {
        MenuRemoveAllItems(targets);
        for (int32_t i = 0; i < LayerCount(g); ++i) {
            LayerGetName(g, i, text);
            MenuItem* item = MenuAppendItem(targets, Str(text), [w, i] { LayerMenuMoveObjects(w, i + 1); });
            MenuItemSetState(item, i == g->layer ? 1 : 0);
        }
    }
}

void LayerMenuCommand(GraphicWindowRecord* w, int32_t item) {
    if (w != nullptr && w->graphic != nullptr) LayerCommand(w->graphic, item);
}

// Builds the menu, runs it and releases it again. Edit commands run through the actions of their
// items, while a choice in the main menu comes back as an index from 3 up.
void LayerPopup(GraphicWindowRecord* w, const FloatRect& frame) {
    if (w == nullptr || w->graphic == nullptr) return;
    Menu* menu = MenuCreate("GraphicStyle");
    Menu* edit = MenuCreate(MenuText(80, 1));
    // Commands that ask for a name (new, rename) take it from the name dialog; without one they refuse.
    for (uint32_t item = 1; item <= 12; ++item) {
        // The separators take up positions 4 and 9, which keeps the position of an item equal to
        // the command number that LayerCommand expects.
        if (item == 4 || item == 9) {
            MenuAppendSeparator(edit);
            continue;
        }
        MenuItem* entry = MenuAppendItem(edit, MenuText(81, item), [w, item] { LayerMenuCommand(w, int32_t(item)); });
        if (item == 12) {
            // The entry only opens the target submenu, so its own action is removed; the target
            // items, filled in by LayerMenuUpdate, carry the actions.
            MenuItemSetAction(entry, {});
            Menu* targets = MenuCreate(MenuText(81, 12));
            MenuItemSetSubmenu(entry, targets);
            MenuRelease(targets);
        }
    }
    MenuItemSetSubmenu(MenuAppendItem(menu, MenuText(80, 1)), edit);
    MenuRelease(edit);
    MenuAppendSeparator(menu);
    MenuAppendItem(menu, MenuText(80, 3));
    LayerMenuUpdate(menu, w);
    View* view = WindowGetContentView(w->head.window);
    if (MenuPopUp(menu, view, GfxPoint{frame.x - 1, frame.y + frame.h + 7})) {
        int32_t chosen = MenuGetChosenIndex(menu);
        if (chosen >= 3) LayerMenuSelect(w, chosen);
    }
    MenuRelease(menu);
}

// ---- The panel ----

static void (*gRelayout)(GraphicWindowRecord* w) = nullptr;

void LayerPanelSetRelayout(void (*relayout)(GraphicWindowRecord* w)) {
    gRelayout = relayout;
}

// Runs the installed layout function, or just redraws the whole content when none has been set; in
// that case the panel's frame does not change.
void GraphicWindowRelayoutParts(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    if (gRelayout)
        gRelayout(w);
    else if (View* content = WindowGetContentView(w->head.window))
        ViewInvalidate(content);
}

// Leaves 20 above for the header and 15 below for the status strip, and 16 across for the scroll
// bar and the left border. A panel of 252 by 300 at the origin gives rows at 1, 20 sized 236 by
// 265, with the scroll bar starting at 237.
FloatRect LayerPanelRowArea(const GraphicWindowRecord* w) {
    const FloatRect& p = w->layerFrame;
    return FloatRect{p.x + 1, p.y + 20, p.w - 16, p.h - 35};
}

FloatRect LayerPanelStatusStrip(const GraphicWindowRecord* w) {
    const FloatRect& p = w->layerFrame;
    return FloatRect{p.x + 1, p.y + p.h - 15, p.w - 15, 15};
}

static void ScrollAction(GraphicWindowRecord* w, int part) {
    LayerPanelScrollAction(w, part);
}

// Builds only what is still missing, so a second call makes no second scroll bar or button bar.
// The scroll bar's action keeps the pointer w, so the window record must outlive the bar.
void LayerPanelCreate(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    w->layerScrollValue = 0;
    if (w->layerPanelWidth <= 0) w->layerPanelWidth = 252;
    if (w->layerRowHeight <= 0) w->layerRowHeight = 22;
    View* content = WindowGetContentView(w->head.window);
    if (content != nullptr && w->layerScroll == nullptr) {
        // Placed outside the visible area until LayerPanelLayout gives it its real frame.
        w->layerScroll =
            ScrollBarCreate(content, GfxRect{-100, -100, 15, 100}, true, [w](int part) { ScrollAction(w, part); });
        ScrollBarSetRange(w->layerScroll, 0, 0, 0);
    }
    if (w->layerBar == nullptr) {
        w->layerBar = ItemBarCreate(w->head.window, 0, 0, 101, 20, 4);
        if (w->layerBar != nullptr)
            for (int32_t k = 0; k < 4; ++k)
                ItemBarAppendCell(w->layerBar, float(25 * k), 0, 26, 20, 130 + k, 0,
                                  kItemKindMark | kItemVisible | kItemEnabled);
    }
    LayerPanelLayout(w, w->layerFrame);
}

// The pointers are cleared because LayerPanelCreate takes a null pointer as the sign that a part
// has to be built.
void LayerPanelDispose(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    ItemBarDispose(w->layerBar);
    w->layerBar = nullptr;
    if (w->layerScroll) ViewDispose(w->layerScroll);
    w->layerScroll = nullptr;
}

void LayerPanelLayout(GraphicWindowRecord* w, const FloatRect& panel) {
    if (w == nullptr) return;
    // Stored even for a hidden panel; the drawing and click functions read the frame from here.
    w->layerFrame = panel;
    if (!PanelShown(w)) {
        // The scroll bar is a view of its own and would stay on screen when the panel is hidden,
        // unlike the rows, which are simply no longer drawn.
        if (w->layerScroll) ViewSetVisible(w->layerScroll, false);
        return;
    }
    if (w->layerScroll) {
        ViewSetFrame(w->layerScroll, GfxRect{panel.x + panel.w - 15, panel.y + 20, 15, panel.h - 35});
        ViewSetVisible(w->layerScroll, true);
    }
    LayerPanelUpdateScroll(w, LayerPanelRowArea(w).h);
    ItemBarSetOrigin(w->layerBar, panel.x, panel.y);
    Redraw(w, FloatRect{panel.x, panel.y, panel.w + 1, panel.h});
}

// The flag is flipped before the layout, which reads it. When the panel has just been hidden, the
// update at the end does nothing.
void LayerPanelToggle(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    w->head.partFlags ^= kWindowPartLayers;
    GraphicWindowRelayoutParts(w);
    LayerPanelUpdate(w);
}

bool LayerPanelWidenBy(GraphicWindowRecord* w, float dx) {
    if (w == nullptr) return false;
    float width = w->layerPanelWidth - dx;
    // A width of 127 or less is refused before anything is changed, and the false result tells
    // LayerPanelTrackResize that the step was not taken.
    if (width <= 127) return false;
    FloatRect p = w->layerFrame;
    w->layerPanelWidth = width;
    Redraw(w, FloatRect{p.x - dx - 15, p.y, p.w + dx + 15, p.h + 15});
    GraphicWindowRelayoutParts(w);
    return true;
}

void LayerPanelTrackResize(GraphicWindowRecord* w, float startX) {
    if (w == nullptr) return;
    GfxPoint where{startX, 0};
    float reference = startX;
    for (;;) {
        int result = WindowTrackMouse(w->head.window, where, -1.0);
        float dx = float(where.x) - reference;
        // The reference moves on only with an accepted step, so movement that was refused stays in
        // dx and is tried again with the next one.
        if (dx != 0 && LayerPanelWidenBy(w, -dx)) reference = float(where.x);
        if (result == 2) break;
    }
}

int32_t LayerPanelHitResizeEdge(const GraphicWindowRecord* w, float x, float y) {
    if (!PanelShown(w)) return 0;
    const FloatRect& p = w->layerFrame;
    // The edge is a strip reaching 3 to both sides of the panel's left side, starting 80 below its
    // top. For a panel at x 500 and y 0, a point at 498, 100 hits and one at 498, 60 does not.
    return (p.x - 3 < x && x < p.x + 3 && p.y + 80 < y && y < p.y + p.h) ? 768 : 0;
}

int32_t LayerPanelCursor(const GraphicWindowRecord* w, float x, float y) {
    if (!PanelShown(w)) return 0;
    int32_t item = 0;
    if (ItemBarHitTest(w->layerBar, x, y, item) > 0) return 10;
    return LayerPanelHitResizeEdge(w, x, y) ? 17 : 0;
}

// A null region means that everything is to be drawn. Rectangles that merely touch do not meet.
static bool Meets(const FloatRect& a, const FloatRect* b) {
    return b == nullptr || (a.x < b->x + b->w && b->x < a.x + a.w && a.y < b->y + b->h && b->y < a.y + a.h);
}

// One row: the selection fill, the visibility mark and the name.
static void DrawRow(GfxContext* ctx, const FloatRect& row, bool selected, const ShortString& text, int32_t mark,
                    uint32_t state, const TextFont* font, float textX) {
    TextColor color{0, 0, 0, 1};
    if (selected) {
        WidgetSetSelectedRowColor(ctx, state);
        GfxFillRect(ctx, GfxRect{row.x, row.y, row.w, row.h});
        color = TextColor{1, 1, 1, 1};
    } else if (!(state & kDrawActive)) {
        color = TextColor{0.5, 0.5, 0.5, 1};
    }
    GfxColor ink{color.red, color.green, color.blue, 1};
    GfxSetStrokeColor(ctx, ink);
    GfxSetFillColor(ctx, ink);
    GfxSetLineWidth(ctx, 1.0);
    float cx = row.x + 12.5f, cy = row.y + 11.5f;
    if (mark == 1 || mark == 2) {
        GfxBeginPath(ctx);
        GfxAddEllipseInRect(ctx, GfxRect{cx - 3, cy - 3, 6, 6});
        GfxDrawPath(ctx, mark == 2 ? GfxPathMode::FillStroke : GfxPathMode::Stroke);
    } else if (mark == 3) {
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, row.x + 9.5, cy);
        GfxAddLineToPoint(ctx, row.x + 15.5, cy);
        GfxStrokePath(ctx);
    }
    TextDrawLine(row.x + textX, row.y + 16, row.w - textX - 2, row.h, ShortStringToStd(text), font, &color, 0.0f,
                 TextTruncation::End);
}

// Draws the header, the rows and the status strip, each only where it meets the region. Without a
// graphic the all-layers row and a count of 0 still appear.
void LayerPanelDraw(GraphicWindowRecord* w, const FloatRect* region, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || !PanelShown(w)) return;
    const FloatRect& p = w->layerFrame;
    if (!Meets(p, region)) return;
    FloatRect header{p.x, p.y, p.w + 1, 20};
    WidgetDrawSegment(ctx, header, state & kDrawActive);
    GraphicWindowDrawBar(w, w->layerBar, region, (state & kDrawActive) != 0);
    GraphicRecord* g = w->graphic;
    FloatRect rows = LayerPanelRowArea(w);
    if (Meets(rows, region)) {
        WidgetDrawPanel(ctx, rows.x - 1, rows.y, rows.w + 1, rows.h);
        GfxSaveGState(ctx);
        // Rows start above the area when scrolled, so without the clip a partly hidden row would
        // be painted over the header.
        GfxClipToRect(ctx, GfxRect{rows.x, rows.y, rows.w, rows.h});
        TextFont* font = TextFontCreateUI(TextUIFontType::System, 0);
        float rh = RowHeight(w);
        // Row 0 is the all-layers row and the live layers follow it. With an offset of 30, a
        // height of 22 and the area starting at 20, row 0 lies at -10, the first layer at 12 and
        // the second at 34.
        float y = rows.y - float(w->layerScrollValue);
        bool all = g != nullptr && (g->layerOptions & kLayerAllLayers);
        ShortString text;
        FloatRect row{rows.x, y, rows.w, rh};
        if (Meets(row, region)) {
            GetMenuText(text, 80, 3);
            DrawRow(ctx, row, all, text, 0, state, font, 8);
        }
        for (int32_t i = 0; g != nullptr && i < LayerCount(g); ++i) {
            const GraphicLayer* l = LayerRecord(g->layers, i);
            // Must come before y advances, or a deleted layer would leave a gap and
            // LayerPanelClickRow would pick the wrong layer below it.
            if (l->bits & kLayerDeleted) continue;
            y += rh;
            if (y > rows.y + rows.h) break;
            row = FloatRect{rows.x, y, rows.w, rh};
            if (!Meets(row, region)) continue;
            LayerGetName(g, i, text);
            int32_t mark = (l->bits & kLayerShow) ? (l->used > 0 ? 2 : 1) : 3;
            DrawRow(ctx, row, !all && i == g->layer, text, mark, state, font, 24);
        }
        if (font) TextFontRelease(font);
        GfxRestoreGState(ctx);
    }
    FloatRect status = LayerPanelStatusStrip(w);
    if (Meets(status, region)) {
        ShortString text;
        CountTextFormat(text, kWindowSchematic, g ? LayerCountLive(g) : 0);
        HeaderCellDraw(status.x, status.y, status.w, text, g ? (state & kDrawActive) : 0);
    }
}

int32_t LayerPanelRowLayer(GraphicRecord* g, int32_t row) {
    if (g == nullptr || row < 1) return -1;
    return LayerLiveToIndex(g, row);
}

void LayerPanelClickRow(GraphicWindowRecord* w, float x, float y, int32_t clickCount) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (g == nullptr) return;
    FloatRect rows = LayerPanelRowArea(w);
    // The reverse of the placing in LayerPanelDraw: with an offset of 30 and a click 14 below the
    // top of the area, 44 / 22 gives row 2, the second live layer.
    int32_t row = int32_t(std::trunc((float(w->layerScrollValue) + (y - rows.y)) / RowHeight(w)));
    if (row == 0) {
        g->layerOptions |= kLayerAllLayers;
        GraphicLayersChanged(g);
        GraphicLayerViewChanged(g);
        return;
    }
    int32_t index = LayerPanelRowLayer(g, row);
    if (index < 0) return;
    // The column of the visibility mark, left of where the name is drawn. A click here toggles the
    // layer without making it current, and it is tested before the double click so that quick
    // clicks on the mark do not open the rename dialog.
    if (x < rows.x - 1 + 24) {
        LayerToggleShow(g, index);
        return;
    }
    if (clickCount >= 2) {
        // The first click of the pair made the layer current already.
        LayerRenameAsk(g, index);
        return;
    }
    g->layerOptions &= uint16_t(~kLayerAllLayers);
    g->layer = int16_t(index);
    GraphicLayersChanged(g);
    GraphicLayerViewChanged(g);
    GraphicMarkModified(g);
}

void LayerPanelClickBar(GraphicWindowRecord* w, float x, float y) {
    if (w == nullptr || w->graphic == nullptr) return;
    int32_t item = 0;
    if (ItemBarHitTest(w->layerBar, x, y, item) <= 0) return;
    // The command follows what the tracking returns, not the cell first hit, so a result outside
    // 130 to 133 does nothing.
    switch (ItemBarTrack(w->layerBar, FloatPoint{x, y}, item)) {
    case 130:
        LayerNewAsk(w->graphic);
        break;
    case 131:
        LayerDeleteAsk(w->graphic);
        break;
    case 132:
        LayerMoveDown(w->graphic);
        break;
    case 133:
        LayerMoveUp(w->graphic);
        break;
    default:
        break;
    }
}

// Returns 1 for a click anywhere inside the panel, even where nothing reacts, such as the status
// strip or the space below the last row.
int32_t LayerPanelClick(GraphicWindowRecord* w, float x, float y, int32_t clickCount) {
    if (!PanelShown(w)) return 0;
    const FloatRect& p = w->layerFrame;
    if (!(p.x <= x && x < p.x + p.w && p.y <= y && y < p.y + p.h)) return 0;
    FloatRect rows = LayerPanelRowArea(w);
    if (rows.x <= x && x < rows.x + rows.w && rows.y <= y && y < rows.y + rows.h)
        LayerPanelClickRow(w, x, y, clickCount);
    else
        LayerPanelClickBar(w, x, y);
    return 1;
}

// Scrolls the rows to a new value; the stored value follows only what was scrolled.
static void ScrollRowsTo(GraphicWindowRecord* w, int32_t value) {
    // Brings the range up to date first, since layers may have been added or deleted since the
    // last scroll, and clamps against that limit.
    int32_t maximum = LayerPanelUpdateScroll(w, LayerPanelRowArea(w).h);
    value = std::clamp(value, 0, std::max(maximum, 0));
    // Old value minus new, the distance by which the picture moves: scrolling from 22 to 44 gives
    // -22, so the rows move up. At either end the clamp makes this 0 and nothing is redrawn.
    int32_t change = w->layerScrollValue - value;
    if (change == 0) return;
    FloatRect rows = LayerPanelRowArea(w);
    if (View* content = WindowGetContentView(w->head.window))
        ViewScrollRect(content, GfxRect{rows.x, rows.y, rows.w, rows.h}, 0, change);
    w->layerScrollValue = value;
    if (w->layerScroll) ScrollBarSetValue(w->layerScroll, value);
}

int32_t LayerPanelWheel(GraphicWindowRecord* w, float x, float y, float delta, int32_t axis) {
    if (!PanelShown(w)) return 0;
    FloatRect rows = LayerPanelRowArea(w);
    if (!(rows.x <= x && x < rows.x + rows.w && rows.y <= y && y < rows.y + rows.h)) return 0;
    // The fraction of the delta is dropped, so a movement smaller than 1 does not scroll. Other
    // axes are accepted without effect while the pointer is over the rows.
    if (axis == 1) ScrollRowsTo(w, w->layerScrollValue - int32_t(delta));
    return 1;
}

void LayerPanelScrollAction(GraphicWindowRecord* w, int32_t part) {
    if (w == nullptr) return;
    FloatRect rows = LayerPanelRowArea(w);
    int32_t rh = int32_t(RowHeight(w));
    switch (part) {
    case ScrollPartThumb:
        // The bar's value is read before ScrollRowsTo runs, whose first step sets the bar back to
        // the stored offset and would otherwise wipe out the thumb's new position.
        if (w->layerScroll) ScrollRowsTo(w, ScrollBarGetValue(w->layerScroll));
        break;
    case ScrollPartStepBack:
        ScrollRowsTo(w, w->layerScrollValue - rh);
        break;
    case ScrollPartStepForward:
        ScrollRowsTo(w, w->layerScrollValue + rh);
        break;
    case ScrollPartPageBack:
        ScrollRowsTo(w, w->layerScrollValue - int32_t(rows.h));
        break;
    case ScrollPartPageForward:
        ScrollRowsTo(w, w->layerScrollValue + int32_t(rows.h));
        break;
    default:
        break;
    }
    LayerPanelUpdateScroll(w, rows.h);
}

// Returns the largest offset and sets the scroll bar to match. The stored offset itself is not
// clamped here; ScrollRowsTo does that with the result.
int32_t LayerPanelUpdateScroll(GraphicWindowRecord* w, float visibleHeight) {
    if (w == nullptr) return 0;
    int32_t maximum = 0;
    if (w->graphic == nullptr) {
        w->layerScrollValue = 0;
    } else {
        // One row more than the live layers, for the all-layers row. With 10 layers at 22 the
        // content is 242.
        int32_t content = int32_t((LayerCountLive(w->graphic) + 1) * RowHeight(w));
        // With 200 visible, a content of 242 gives a maximum of 42. When everything fits, the
        // present offset becomes the maximum, so an offset left from a longer list can still be
        // scrolled back to 0, after which the maximum is 0 too.
        maximum = content > int32_t(visibleHeight) ? content - int32_t(visibleHeight) : w->layerScrollValue;
    }
    if (w->layerScroll) {
        ScrollBarSetRange(w->layerScroll, 0, maximum, int32_t(visibleHeight));
        ScrollBarSetValue(w->layerScroll, w->layerScrollValue);
    }
    return maximum;
}

// Enough for changes that keep the number of live layers, such as a name or a visibility mark;
// when the count changes, LayerPanelUpdate is needed for the scroll range and the status strip.
void LayerPanelInvalRows(GraphicWindowRecord* w) {
    if (PanelShown(w)) Redraw(w, LayerPanelRowArea(w));
}

void LayerPanelUpdate(GraphicWindowRecord* w) {
    if (!PanelShown(w)) return;
    LayerPanelUpdateScroll(w, LayerPanelRowArea(w).h);
    Redraw(w, LayerPanelRowArea(w));
    Redraw(w, LayerPanelStatusStrip(w));
}
