// Layers of the shown page and the layer list panel: creating, renaming, showing, hiding, moving and deleting
// layers with their objects, moving the selection, the panel's row and cell clicks, scrolling, resizing, and a
// screenshot of the panel in German and English.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/ui_languages.h"
#include "editing/undo.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/selection.h"
#include "shell/layer_list.h"
#include "support/overrides.h"
#include "ui/item_bar.h"
#include "window_parts_testutil.h"

namespace {

// Runs the layer functions on the graphic record g of a freshly shown page, and the panel and menu
// functions on the window record of the base fixture. Both sides share g->layer, g->layerOptions
// and the layer store, so a click or menu choice is checked by reading those back. Layer 0 is
// there from the start and added layers follow it. Answers to dialogs, alerts, menus and mouse
// tracking are queued before the call that uses them, because that call runs the whole exchange
// before it returns.
class LayerList : public WindowPartsTest {
protected:
    void SetUp() override {
        WindowPartsTest::SetUp();
        // The undo of a layer deletion runs the layer list's own steps, as the program installs them.
        LayerListInstall();
        ShowNewPage(1);
        // Read only after ShowNewPage, since the graphic belongs to the page now shown.
        g = Graphic();
    }
    // Adds layers "A", "B", ... after layer 0.
    void AddLayers(int n) {
        // Layer 0 exists already, so name k lands at index k + 1: "A" is layer 1, "Z" is layer 26,
        // and k = 26 gives "L26" at layer 27. Each new layer becomes current, so afterwards the
        // last one is; tests that need another set g->layer themselves.
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(LayerNew(g, S(k < 26 ? std::string(1, char('A' + k)) : "L" + std::to_string(k))), 0);
    }
    // A rectangle on a layer; the entry's index.
    int32_t RectOn(int32_t layer) {
        int16_t current = g->layer;
        // ObjNewRect has no layer argument and draws on the current layer, so the current layer is
        // switched for the call and put back for the test.
        g->layer = int16_t(layer);
        ObjNewRect(g, 10, 10, 20, 20, 0);
        g->layer = current;
        return ObjIndexCount(g);
    }
    // The layer number is part of the entry's status word and changes when layers are moved, so it
    // is read afresh for each check.
    int32_t LayerOf(int32_t entry) { return ObjStatusLayer(ObjIndexEntry(g, entry)->status); }
    std::string Name(int32_t i) {
        ShortString s;
        LayerGetName(g, i, s);
        return Str(s);
    }
    // Rows are 22 high and row 0 is the header, so layer 0 is in row 1. With nothing deleted,
    // layer n is in row n + 1; the middle of row 2, layer 1, lies 55 below the top of this area.
    FloatRect Rows() { return LayerPanelRowArea(&record); }
    // The point in the middle of a row's name (row 0 the header).
    FloatPoint RowPoint(int32_t row, float dx = 60) { return {Rows().x + dx, Rows().y + 22.0f * float(row) + 11}; }

    GraphicRecord* g = nullptr;
    // Proposed names and menu texts are compared with their English wording. As a member it is set
    // before SetUp runs.
    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(LayerList, NewAndRenamedLayersTakeOnlyAcceptableNames) {
    ShortString proposed;
    // The proposed number equals the count of layers, layer 0 included: one layer gives "Layer 1".
    LayerProposedName(g, proposed);
    EXPECT_EQ(Str(proposed), "Layer 1");
    ASSERT_EQ(LayerNew(g, proposed), 0);
    EXPECT_EQ(LayerCount(g), 2);
    EXPECT_EQ(g->layer, 1) << "the new layer is current";
    EXPECT_EQ(LayerGetBits(g, 1), kLayerShow | kLayerPlot);

    struct Case {
        const char* what;
        int32_t index;
        std::string name;
        OSStatusCode status;
    } cases[] = {
        {"a good name", 1, "Wiring", 0},
        {"an empty name", 1, "", -50},
        {"no such layer", 5, "X", -50},
        {"250 bytes", 0, std::string(250, 'n'), 0},
    };
    for (const Case& c : cases) {
        // Index 5 is past the two layers here, so it has no name to read before or after the call.
        std::string before = c.index < LayerCount(g) ? Name(c.index) : "";
        EXPECT_EQ(LayerRename(g, c.index, S(c.name)), c.status) << c.what;
        // A refused rename must leave the old name. For the empty name that is "Wiring", as the
        // first case has already renamed layer 1.
        std::string expected = c.status == 0 ? c.name : before;
        if (c.index < LayerCount(g)) {
            EXPECT_EQ(Name(c.index), expected) << c.what;
        }
    }
    EXPECT_EQ(LayerNew(g, S("")), -50);
    EXPECT_EQ(LayerCount(g), 2);
    // A deleted layer still counts for the proposed number.
    LayerSetBits(g, 1, kLayerDeleted);
    LayerProposedName(g, proposed);
    EXPECT_EQ(Str(proposed), "Layer 2");
}

TEST_F(LayerList, MovingLayersKeepsLayerZeroInPlaceAndObjectsFollow) {
    AddLayers(3); // 0, A, B, C
    int32_t onB = RectOn(2);
    int32_t onC = RectOn(3);
    struct Case {
        const char* what;
        int32_t current;
        bool down;
        int32_t result, currentAfter;
    } refused[] = {
        {"layer 1 down", 1, true, 0, 1},
        {"layer 0 down", 0, true, 0, 0},
        {"layer 0 up", 0, false, 0, 0},
        {"the last layer up", 3, false, 0, 3},
    };
    // A refused move returns 0, beeps exactly once and leaves the current layer where it was.
    // Layer 1 cannot go down because that would displace layer 0.
    for (const Case& c : refused) {
        g->layer = int16_t(c.current);
        uint32_t beeps = WinBeepCount();
        EXPECT_EQ(c.down ? LayerMoveDown(g) : LayerMoveUp(g), c.result) << c.what;
        EXPECT_EQ(WinBeepCount(), beeps + 1) << c.what;
        EXPECT_EQ(g->layer, c.currentAfter) << c.what;
    }
    g->layer = 2;
    // B changes places with A, so the order 0, A, B, C becomes 0, B, A, C, and the current layer
    // follows B to index 1.
    EXPECT_EQ(LayerMoveDown(g), 2);
    EXPECT_EQ(g->layer, 1);
    EXPECT_EQ(Name(1), "B");
    EXPECT_EQ(Name(2), "A");
    EXPECT_EQ(LayerOf(onB), 1) << "B's objects move with it";
    // The count of objects travels with the layer record: B's one rectangle is now counted at
    // index 1.
    EXPECT_EQ(LayerRecord(g->layers, 1)->used, 1u);
    g->layer = 2;
    // Index 2 now holds A. Moving it up gives 0, B, C, A, so C slips from 3 to 2 and its
    // rectangle's status has to be rewritten too.
    EXPECT_EQ(LayerMoveUp(g), 2);
    EXPECT_EQ(Name(3), "A");
    EXPECT_EQ(LayerOf(onC), 2);
}

TEST_F(LayerList, HidingALayerDeselectsItsObjectsAndShowAllBringsThemBack) {
    AddLayers(2);
    int32_t onA = RectOn(1);
    int32_t onB = RectOn(2);
    // With all layers active, Select All reaches the rectangles on both layers and not just those
    // on the current one.
    g->layerOptions |= kLayerAllLayers;
    GraphicSelectAll(g);
    ASSERT_EQ(g->selCount, 2);
    LayerToggleShow(g, 1);
    EXPECT_FALSE(LayerGetBits(g, 1) & kLayerShow);
    EXPECT_FALSE(ObjIndexEntry(g, onA)->status & kStatusSelected);
    EXPECT_TRUE(ObjIndexEntry(g, onB)->status & kStatusSelected);
    // The count must drop along with the status bit, from 2 to 1, or it would disagree with the
    // entries.
    EXPECT_EQ(g->selCount, 1);

    g->layerOptions |= kLayerHideOthers;
    // Command 5 has two things to reverse here: layer 1's own cleared show bit and the option that
    // hides the other layers.
    LayerCommand(g, 5);
    EXPECT_TRUE(LayerGetBits(g, 1) & kLayerShow);
    EXPECT_FALSE(g->layerOptions & kLayerHideOthers);
    LayerCommand(g, 7);
    EXPECT_TRUE(g->layerOptions & kLayerDimOthers);
}

TEST_F(LayerList, DeletingALayerTakesItsObjectsAfterTheQuestion) {
    AddLayers(2);
    int32_t onA = RectOn(1);
    int32_t onZero = RectOn(0);
    g->layer = 0;
    uint32_t beeps = WinBeepCount();
    // No alert answer is queued, as layer 0 is refused with a beep before any question.
    EXPECT_FALSE(LayerDeleteAsk(g)) << "layer 0 is never deleted";
    EXPECT_EQ(WinBeepCount(), beeps + 1);

    g->layer = 1;
    // Answer 2 cancels and answer 1 deletes; after a cancel the layer must not carry the deleted
    // bit.
    AlertScript(2);
    EXPECT_FALSE(LayerDeleteAsk(g)) << "cancelled";
    EXPECT_FALSE(LayerGetBits(g, 1) & kLayerDeleted);

    AlertScript(1);
    EXPECT_TRUE(LayerDeleteAsk(g));
    EXPECT_NE(AlertLastShown().informative.find("\u201CA\u201D"), std::string::npos) << AlertLastShown().informative;
    EXPECT_TRUE(LayerGetBits(g, 1) & kLayerDeleted);
    // The layer and its objects are only marked as deleted and keep their indexes, which is what
    // lets Undo bring them back.
    EXPECT_TRUE(ObjIndexEntry(g, onA)->status & kStatusDeleted);
    EXPECT_FALSE(ObjIndexEntry(g, onZero)->status & kStatusDeleted);
    EXPECT_EQ(g->layer, 0);
    EXPECT_EQ(LayerCountLive(g), 2);
    // The list skips the deleted layer: row 2 is "B".
    EXPECT_EQ(LayerPanelRowLayer(g, 2), 2);
    EXPECT_EQ(LayerPanelRowLayer(g, 3), -1) << "past the end";

    // One Undo brings the layer back with its objects; doing it again deletes them again.
    ASSERT_NE(UndoCurrentAction(g), nullptr);
    UndoPerform(g);
    EXPECT_FALSE(LayerGetBits(g, 1) & kLayerDeleted);
    EXPECT_FALSE(ObjIndexEntry(g, onA)->status & kStatusDeleted);
    UndoPerform(g);
    EXPECT_TRUE(LayerGetBits(g, 1) & kLayerDeleted);
    EXPECT_TRUE(ObjIndexEntry(g, onA)->status & kStatusDeleted);

    // The undelete works on the current layer, so the deleted layer is made current by hand; the
    // deletion had moved the current layer to 0.
    g->layer = 1;
    LayerUndeleteCurrent(g);
    EXPECT_FALSE(LayerGetBits(g, 1) & kLayerDeleted);
    EXPECT_FALSE(ObjIndexEntry(g, onA)->status & kStatusDeleted);

    // A second deletion drops the first one's layer for good: only the last deletion can be undone.
    g->layer = 2;
    AlertScript(1);
    EXPECT_TRUE(LayerDeleteAsk(g));
    g->layer = 1;
    AlertScript(1);
    EXPECT_TRUE(LayerDeleteAsk(g));
    EXPECT_EQ(LayerCount(g), 2) << "layer B was removed from the store";
    UndoPerform(g);
    // The store now holds layer 0 and A, and the undo revives A, giving 2. B's record is gone, so
    // A is still at index 1.
    EXPECT_EQ(LayerCountLive(g), 2);
    EXPECT_EQ(Name(1), "A");
}

TEST_F(LayerList, DoubleClickAndTheMenuRenameThroughTheNameDialog) {
    AddLayers(2);
    // The cases share one page and build on each other: the menu's rename expects layer 2 to be
    // current by then, and the new item adds index 3. Rows 2 and 3 are layers 1 and 2.
    struct Case {
        const char* what;
        std::function<void()> act;
        DialogAnswer answer;
        int32_t layer;
        std::string name;
    } cases[] = {
        {"a double click on row 2",
         [&] { LayerPanelClick(&record, RowPoint(2).x, RowPoint(2).y, 2); },
         {[](Win* d) {
              // The view with tag 6 is the dialog's name field.
              ControlSetText(ViewFindByTag(WinGetContentView(d), 6), "Wiring");
              ControlClick(WinGetDefaultButton(d));
          },
          0},
         1,
         "Wiring"},
        {"cancelled",
         [&] { LayerPanelClick(&record, RowPoint(3).x, RowPoint(3).y, 2); },
         {[](Win* d) { ControlClick(WinGetCancelButton(d)); }, 0},
         2,
         "B"},
        {"the menu's rename item on the current layer",
         [&] { LayerCommand(g, 3); },
         {[](Win* d) {
              ControlSetText(ViewFindByTag(WinGetContentView(d), 6), "Motors");
              ControlClick(WinGetDefaultButton(d));
          },
          0},
         2,
         "Motors"},
        {"the menu's new item",
         [&] { LayerCommand(g, 1); },
         {[](Win* d) {
              ControlSetText(ViewFindByTag(WinGetContentView(d), 6), "Cables");
              ControlClick(WinGetDefaultButton(d));
          },
          0},
         3,
         "Cables"},
    };
    for (const Case& c : cases) {
        DialogScript(c.answer);
        c.act();
        // An answer left over would mean that no dialog opened. In the cancelled case the
        // unchanged name alone could not show that.
        EXPECT_EQ(DialogScriptedLeft(), 0u) << c.what;
        EXPECT_EQ(Name(c.layer), c.name) << c.what;
    }
    EXPECT_EQ(LayerCount(g), 4);
}

TEST_F(LayerList, SelectedObjectsMoveToAnotherLayer) {
    AddLayers(2);
    int32_t first = RectOn(1);
    int32_t second = RectOn(1);
    int32_t other = RectOn(2);
    g->layer = 1;
    // With this option off only the current layer is active, so the move starts from layer 1
    // alone.
    g->layerOptions &= uint16_t(~kLayerAllLayers);
    ObjSelect(g, ObjIndexEntry(g, first));
    LayerMoveSelection(g, 2);
    EXPECT_EQ(LayerOf(first), 2);
    EXPECT_EQ(LayerOf(second), 1) << "unselected objects stay";
    EXPECT_EQ(LayerOf(other), 2);
    // The counts follow the object: layer 1 goes from 2 to 1 and layer 2 from 1 to 2.
    EXPECT_EQ(LayerRecord(g->layers, 1)->used, 1u);
    EXPECT_EQ(LayerRecord(g->layers, 2)->used, 2u);
}

TEST_F(LayerList, RowClicksChooseShowAndHideLayers) {
    AddLayers(2);
    g->layer = 2;
    // State carries over from case to case. The header switches all layers on and keeps layer 2
    // current; the click on a name switches that off again. The dot column is hit at 10 from the
    // left, the name at 60. Rows 0 to 3 are filled, so row 6 is empty.
    struct Case {
        const char* what;
        FloatPoint at;
        int16_t current;
        bool all;
        uint32_t shownA;
    } cases[] = {
        {"the header row: all layers active", RowPoint(0), 2, true, kLayerShow},
        {"a row's name: that layer becomes current", RowPoint(2), 1, false, kLayerShow},
        {"the dot column toggles visibility only", RowPoint(2, 10), 1, false, 0},
        {"below the last row nothing", RowPoint(6), 1, false, 0},
    };
    for (const Case& c : cases) {
        // A visible panel takes the click, returning 1, even where nothing happens.
        EXPECT_EQ(LayerPanelClick(&record, c.at.x, c.at.y, 1), 1) << c.what;
        EXPECT_EQ(g->layer, c.current) << c.what;
        EXPECT_EQ((g->layerOptions & kLayerAllLayers) != 0, c.all) << c.what;
        EXPECT_EQ(LayerGetBits(g, 1) & kLayerShow, c.shownA) << c.what;
    }
    // The new-layer cell asks for the name, proposing the next one, and makes the layer current.
    FloatRect cell;
    ItemBarGetItemRect(record.layerBar, 1, cell);
    std::string proposed;
    DialogScript({[&](Win* d) {
                      proposed = ControlGetText(ViewFindByTag(WinGetContentView(d), 6));
                      ControlClick(WinGetDefaultButton(d));
                  },
                  0});
    // The cell follows the mouse until the button is released, so a release inside the cell must
    // be queued before the click.
    WinScriptTracking({WinTrackStep{WinTrackMouseUp, GfxPoint{cell.x + 10, cell.y + 10}}});
    LayerPanelClick(&record, cell.x + 10, cell.y + 10, 1);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(proposed, "Layer 3");
    EXPECT_EQ(LayerCount(g), 4);
    EXPECT_EQ(g->layer, 3);
    EXPECT_EQ(Name(3), "Layer 3");

    // A hidden panel takes no click.
    record.head.partFlags &= ~kWindowPartLayers;
    EXPECT_EQ(LayerPanelClick(&record, RowPoint(1).x, RowPoint(1).y, 1), 0);
}

TEST_F(LayerList, LayerPopupChoosesALayerOrAllLayers) {
    AddLayers(2);
    LayerSetBits(g, 1, kLayerDeleted);
    ShortString text;
    RectOn(2);
    LayerMenuItemText(g, 2, text);
    // The mark shows the layer's state: filled for layer 2, which has a rectangle, hollow for the
    // empty layer 0, and a dash once layer 0 is hidden.
    EXPECT_EQ(Str(text), "\u25CF  B");
    LayerMenuItemText(g, 0, text);
    EXPECT_EQ(Str(text), "\u25CB  Layer 0");
    LayerToggleShow(g, 0);
    LayerMenuItemText(g, 0, text);
    EXPECT_EQ(Str(text), "-  Layer 0");

    LayerMenuSelect(&record, 5); // the second listed layer: "B", as "A" is deleted
    EXPECT_EQ(g->layer, 2);
    // Item 3 stands for all layers and the live layers follow from item 4, so layer 0 is item 4
    // and B is item 5.
    LayerMenuSelect(&record, 3);
    EXPECT_TRUE(g->layerOptions & kLayerAllLayers);
    MenuScriptPopUp(MenuPopUpAnswer{{4}, {}});
    LayerPopup(&record, FloatRect{700, 53, 160, 22});
    EXPECT_EQ(g->layer, 0);
    EXPECT_FALSE(g->layerOptions & kLayerAllLayers);

    // The layer-edit submenu runs the layer commands on the current layer.
    g->layer = 2;
    // The answer holds one item number for each menu level: item 1 opens the edit submenu, and
    // item 8 in it hides the layer.
    MenuScriptPopUp(MenuPopUpAnswer{{1, 8}, {}});
    LayerPopup(&record, FloatRect{700, 53, 160, 22});
    EXPECT_FALSE(LayerGetBits(g, 2) & kLayerShow) << "Hide Layer";
    // Its last item moves the selection to the layer chosen in its own submenu, deleted layers listed too.
    int32_t onB = RectOn(2);
    // The layer was hidden just above; it is shown again before its rectangle is selected.
    LayerToggleShow(g, 2);
    ObjSelect(g, ObjIndexEntry(g, onB));
    // This submenu lists only layers, starting with layer 0 as item 1, unlike the popup itself,
    // where layer 0 is item 4.
    MenuScriptPopUp(MenuPopUpAnswer{{1, 12, 1}, {}});
    LayerPopup(&record, FloatRect{700, 53, 160, 22});
    EXPECT_EQ(LayerOf(onB), 0);
    // A new layer takes its name from the name dialog; cancelled, nothing is made.
    DialogScript({[](Win* d) { ControlClick(WinGetCancelButton(d)); }, 0});
    MenuScriptPopUp(MenuPopUpAnswer{{1, 1}, {}});
    LayerPopup(&record, FloatRect{700, 53, 160, 22});
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(LayerCount(g), 3);
}

TEST_F(LayerList, ManyLayersScrollAndThePanelResizesAbove127) {
    AddLayers(40);
    float visible = Rows().h;
    int32_t maximum = LayerPanelUpdateScroll(&record, visible);
    // 40 added layers, layer 0 and the header make 42 rows, 924 in height. With 300 visible the
    // maximum would be 624.
    EXPECT_EQ(maximum, int32_t(42 * 22 - int32_t(visible))) << "until the last row is fully visible";
    EXPECT_EQ(LayerPanelWheel(&record, RowPoint(1).x, RowPoint(1).y, -80, 1), 1);
    EXPECT_EQ(record.layerScrollValue, 80);
    // A turn far beyond the end stops at the maximum.
    LayerPanelWheel(&record, RowPoint(1).x, RowPoint(1).y, -100000, 1);
    EXPECT_EQ(record.layerScrollValue, maximum);
    // With the rows scrolled, a click picks the row under the point.
    FloatPoint p{Rows().x + 60, Rows().y + 11};
    LayerPanelClick(&record, p.x, p.y, 1);
    // The header scrolls with the rows, so the scroll value is added to the offset in the area
    // before dividing by the row height. With a maximum of 624, (624 + 11) / 22 gives row 28,
    // which is layer 27.
    EXPECT_EQ(g->layer, LayerPanelRowLayer(g, (maximum + 11) / 22));
    GfxContext* ctx = DrawParts();
    WriteCrop(ctx, kLayers, "window-layer-list-scrolled");
    GfxContextRelease(ctx);

    EXPECT_EQ(LayerPanelHitResizeEdge(&record, kLayers.x + 1, kLayers.y + 100), 768);
    EXPECT_EQ(LayerPanelHitResizeEdge(&record, kLayers.x + 1, kLayers.y + 50), 0) << "not beside the cells";
    // A positive amount makes the panel narrower. 128 is the least width; one less is refused and
    // leaves the width alone.
    EXPECT_TRUE(LayerPanelWidenBy(&record, 124));
    EXPECT_EQ(record.layerPanelWidth, 128);
    EXPECT_FALSE(LayerPanelWidenBy(&record, 1)) << "not down to 127";
    EXPECT_EQ(record.layerPanelWidth, 128);
}

TEST_F(LayerList, PanelIsDrawnInGermanAndEnglish) {
    AddLayers(3);
    RectOn(1);
    LayerToggleShow(g, 2);
    ASSERT_EQ(LayerRename(g, 3, S("A layer with a name far too long for the panel to show whole")), 0);
    g->layer = 1;
    struct Language {
        uint16_t code;
        const char* suffix;
    } languages[] = {{kLanguageEnglish, "en"}, {kLanguageGerman, "de"}};
    for (const Language& l : languages) {
        // Lives for one round of the loop and must be set before DrawParts, so that the panel is
        // drawn in this language.
        Override<uint16_t> language(UILanguages[0], l.code);
        GfxContext* ctx = DrawParts(std::string("window-parts-") + l.suffix);
        WriteCrop(ctx, kLayers, std::string("window-layer-list-") + l.suffix);
        // The current layer's row is filled with the selection blue.
        GfxRGBA8 selected = GfxBitmapContextGetPixel(ctx, int(Rows().x + 150), int(Rows().y + 22 * 2 + 3));
        // Layer 1 is in row 2, hence the 22 * 2. White or grey has equal red and blue, so a lead
        // of more than 60 can only come from a coloured fill.
        EXPECT_GT(selected.b, selected.r + 60) << l.suffix;
        GfxContextRelease(ctx);
    }
}
