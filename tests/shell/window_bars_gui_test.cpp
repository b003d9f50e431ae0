// The bars of the schematic window: what each holds and where, how clicks are classified and followed, the tool
// column, the option toggles, the page commands, the owner-drawn cells and their texts, and screenshots of each bar
// in German and English.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/current_context.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "editing/attribute_commands.h"
#include "editing/info_bar_hooks.h"
#include "editing/info_fields.h"
#include "editing/text_attributes.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "shell/bar_cells.h"
#include "shell/file_menu.h"
#include "shell/graphic_window_bars.h"
#include "support/dialog_driver.h"
#include "support/menu_shot.h"
#include "support/overrides.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"
#include "ui/item_bar.h"
#include "ui/swatch_grid.h"
#include "ui/text_field.h"
#include "ui/value_dialogs.h"
#include "ui/widget_drawing.h"
#include "window_parts_testutil.h"

namespace {

// The swatch grids apply their cells through the handler that start-up installs.
class WindowBars : public WindowPartsTest {
protected:
    // The base fixture sets up first and, in TearDown, is torn down last. SwatchSetChooseHandler
    // hands back the handler it replaces, and that one is kept for TearDown.
    void SetUp() override {
        WindowPartsTest::SetUp();
        savedChoose_ = SwatchSetChooseHandler(SwatchApplyChoice);
    }
    void TearDown() override {
        // Put back before the base fixture is torn down, in the reverse order of SetUp, so that a
        // test running later in the same process finds the handler that was in force before this
        // one.
        SwatchSetChooseHandler(savedChoose_);
        WindowPartsTest::TearDown();
    }

private:
    SwatchChooseHandler savedChoose_;
};

// The index of the first item with the id.
int32_t IndexOf(const ItemBar* bar, int32_t id) {
    // Items are numbered from 1, which leaves 0 free to mean that the bar holds no such id.
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
        if (ItemBarGetItemId(bar, i) == id) return i;
    return 0;
}

// Finds the item by id, so a test can name a cell without knowing its place in the bar. The id
// must be one the bar holds: index 0 from IndexOf is passed on unchecked.
FloatRect ItemFrame(const ItemBar* bar, int32_t id) {
    FloatRect r{};
    ItemBarGetItemRect(bar, IndexOf(bar, id), r);
    return r;
}

// A click: press at the point and release at `release` (scripted tracking).
void ScriptRelease(FloatPoint release) {
    // A single mouse-up step ends the tracking at once, with no timed-out step before it, so a
    // button that has a menu takes this as a quick click and not as a hold. It has to be queued
    // before the click call, which consumes it.
    WinScriptTracking({WinTrackStep{WinTrackMouseUp, GfxPoint{release.x, release.y}}});
}

} // namespace

// Pins the order by id and the spacing by relations between neighbours, so an item that changes
// its width moves the ones after it without breaking the position checks.
TEST_F(WindowBars, SchematicToolbarHoldsItsEighteenItemsInRowOrder) {
    ShowNewPage(1);
    const ItemBar* bar = record.toolBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(ItemBarCount(bar), 18);
    // Item numbers start at 1 and this array at 0, hence ids[i - 1] below. Inserting a cell shifts
    // the later numbers, and the hard-coded ranges 2 to 6 and 8 to 12 must then move with it.
    const int32_t ids[] = {514, 518, 538, 539, 540, 541, 139, 134, 135, 136, 137, 138, 591, 592, 593, 594, 595, 596};
    for (int32_t i = 1; i <= 18; ++i)
        EXPECT_EQ(ItemBarGetItemId(bar, i), ids[i - 1]) << "item " << i;
    EXPECT_EQ(ItemBarGetItem(bar, 1)->x, 8);
    // Buttons follow each other; the page cell stands 8 after them and the five page cells share their borders.
    for (int32_t i = 2; i <= 6; ++i)
        EXPECT_EQ(ItemBarGetItemLeft(bar, i), ItemBarGetItemRight(bar, i - 1)) << i;
    EXPECT_EQ(ItemBarGetItemLeft(bar, 7), ItemBarGetItemRight(bar, 6) + 8);
    EXPECT_EQ(ItemBarGetItemWidth(bar, 7), 72);
    // With an overlap of 1 a navigation cell adds 25 to the row and not 26, so the five of them
    // end 125 to the right of the page cell's right edge.
    for (int32_t i = 8; i <= 12; ++i) {
        EXPECT_EQ(ItemBarGetItemLeft(bar, i), ItemBarGetItemRight(bar, i - 1) - 1) << i;
        EXPECT_EQ(ItemBarGetItemWidth(bar, i), 26) << i;
        EXPECT_EQ(ItemBarGetItem(bar, i)->y, 14) << i;
    }
    EXPECT_EQ(ItemBarGetItemValue(bar, 7), 1);
    EXPECT_EQ(ItemBarGetItemValue(bar, 12), 3);
    EXPECT_EQ(ItemBarGetItemLeft(bar, 13), ItemBarGetItemRight(bar, 12) + 8);
    // The bar's frame reaches one unit past the last button, so the frame's width follows from the
    // items and is not a number of its own.
    EXPECT_EQ(ItemBarGetFrame(bar).w, ItemBarGetItemRight(bar, 18) + 1);
}

// Checks three bars against their built positions. The style bar is measured from its right edge,
// the info bar as a table of pairs, and the tool column by its fixed step of 26.
TEST_F(WindowBars, StyleInfoAndToolBarsLayOutAsBuilt) {
    ShowNewPage(1);
    // The style bar's toggles end at the bar's right edge, sharing their borders.
    const ItemBar* style = record.styleBar;
    ASSERT_EQ(ItemBarCount(style), 14);
    // Taken from the last toggle, because the toggles are laid out against the right edge of the
    // bar; the loop below then walks back through their overlaps of 1.
    float right = ItemBarGetItemRight(style, 14);
    EXPECT_EQ(right, kStyleBar.x + kStyleBar.w) << "toggles end at the bar's edge";
    for (int32_t i = 12; i <= 14; ++i)
        EXPECT_EQ(ItemBarGetItemLeft(style, i), ItemBarGetItemRight(style, i - 1) - 1) << i;
    EXPECT_EQ(ItemFrame(style, 80).x, kStyleBar.x + 638);
    EXPECT_TRUE(ItemBarTestItemFlags(style, IndexOf(style, 143), kItemOn)) << "grid snap is on in the options";
    EXPECT_FALSE(ItemBarTestItemFlags(style, IndexOf(style, 144), kItemOn));

    // The info bar's icon and field pairs.
    const ItemBar* info = record.infoBar;
    ASSERT_EQ(ItemBarCount(info), 22);
    // A field starts 20 after its icon. The first six pairs repeat every 100: 20 for the icon, 72
    // for the field and 8 free, so the pair at 8 is followed by one at 8 + 20 + 72 + 8 = 108. The
    // field ids are single bits, and they are not in ascending order along the bar.
    struct Pair {
        int32_t icon, field;
        float iconX, fieldX, fieldW;
    } pairs[] = {{181, 1, 8, 28, 72},     {182, 2, 108, 128, 72},   {183, 4, 208, 228, 72},
                 {184, 8, 308, 328, 72},  {189, 256, 408, 428, 72}, {188, 128, 508, 528, 72},
                 {186, 16, 608, 628, 56}, {187, 32, 692, 712, 56},  {185, 64, 768, 788, 56}};
    // Icons sit at odd item numbers and fields at even ones: k = 0 reads items 1 and 2, k = 8
    // reads 17 and 18. The cells from 19 on are not pairs and are checked separately.
    for (int32_t k = 0; k < 9; ++k) {
        const ItemBarItem* icon = ItemBarGetItem(info, 2 * k + 1);
        const ItemBarItem* field = ItemBarGetItem(info, 2 * k + 2);
        EXPECT_EQ(icon->id, pairs[k].icon);
        EXPECT_EQ(icon->x, pairs[k].iconX) << pairs[k].icon;
        EXPECT_EQ(field->id, pairs[k].field);
        EXPECT_EQ(field->x, pairs[k].fieldX) << pairs[k].field;
        EXPECT_EQ(field->w, pairs[k].fieldW) << pairs[k].field;
        EXPECT_EQ(ItemBarKindOf(field), kItemKindEditField);
    }
    EXPECT_EQ(ItemBarGetItem(info, 19)->x, 856);
    EXPECT_EQ(ItemBarGetItem(info, 20)->x, 920);
    EXPECT_EQ(ItemBarGetItemRight(info, 22), kInfoBar.x + kInfoBar.w - 5) << "the close box near the right end";

    // Tool column: 19 buttons 26 apart, item tool + 1 active, the line tool's value the line count.
    const ItemBar* tools = record.toolColumn;
    ASSERT_EQ(ItemBarCount(tools), 19);
    // Item i stands at (i - 1) * 26, so item 19 is at 468. The frame height below is 468 + 26 for
    // the last button and 1 more, which makes 495.
    EXPECT_EQ(ItemBarGetItem(tools, 19)->y, 18 * 26);
    EXPECT_EQ(ItemBarGetItemId(tools, 18), 178);
    EXPECT_EQ(ItemBarGetFrame(tools).h, 495);
    // Tool numbers start at 0 and items at 1, so the arrow, tool 0, is item 1. The same shift by
    // one holds wherever a test compares record.tool with the active item.
    EXPECT_EQ(ItemBarGetActive(tools), 1);
    EXPECT_EQ(ItemBarGetItemValue(tools, 5), prf.PrfLineCount);
    EXPECT_TRUE(ItemBarTestItemFlags(tools, 5, kItemPopup));
    EXPECT_FALSE(ItemBarTestItemFlags(tools, 8, kItemPopup));
}

// Uses a record of its own, because the kind of window in the record decides which bars are built.
// The test owns these bars and has to free them itself.
TEST_F(WindowBars, SymbolBarsAndFreeingLeaveNoBar) {
    GraphicWindowRecord sym{};
    // The kind and the window must be set before the bars are created from the record.
    sym.head.kindWord = kWindowSymbolEditor;
    sym.head.window = win;
    GraphicWindowCreateBars(&sym);
    ASSERT_NE(sym.toolBar, nullptr);
    EXPECT_EQ(ItemBarCount(sym.toolBar), 4);
    EXPECT_EQ(ItemBarGetItemId(sym.toolBar, 2), 532);
    EXPECT_EQ(ItemBarGetItemLeft(sym.toolBar, 2), ItemBarGetItemRight(sym.toolBar, 1) + 4);
    EXPECT_EQ(ItemBarGetItemLeft(sym.toolBar, 4), ItemBarGetItemRight(sym.toolBar, 3));
    EXPECT_EQ(ItemBarCount(sym.styleBar), 10);
    // Framed twice with different widths: 700 first, then 900. The toggles must be placed anew
    // from the right edge on each call; moving them on from their old places would leave item 10
    // off the edge.
    GraphicWindowFrameBar(sym.styleBar, FloatRect{0, 0, 700, 27});
    EXPECT_EQ(ItemBarGetItemRight(sym.styleBar, 10), 700);
    // Laid out again (a resize), the toggles follow the new edge.
    GraphicWindowFrameBar(sym.styleBar, FloatRect{0, 0, 900, 27});
    EXPECT_EQ(ItemBarGetItemRight(sym.styleBar, 10), 900);
    EXPECT_EQ(ItemBarGetItemLeft(sym.styleBar, 10), ItemBarGetItemRight(sym.styleBar, 9) - 1);
    GraphicWindowFreeBars(&sym);
    // Freeing also clears the five pointers, so the record holds no pointer to a bar that is gone.
    EXPECT_TRUE(sym.toolBar == nullptr && sym.styleBar == nullptr && sym.infoBar == nullptr && sym.findBar == nullptr &&
                sym.toolColumn == nullptr);
}

// The hit class says how a click is to be followed: as a pop-up, an icon cell, a press or a field.
// The value -1 stands for a point that is inside the bar but has nothing to react, and 0 for a
// point outside it.
TEST_F(WindowBars, HitTestClassifiesByKindAndTheFirstItemWins) {
    ShowNewPage(1);
    FloatRect cell7 = ItemFrame(record.toolBar, 139);
    FloatRect nav1 = ItemFrame(record.toolBar, 134);
    FloatRect grid = ItemFrame(record.styleBar, 143);
    FloatRect field = ItemFrame(record.infoBar, 4);
    FloatRect icon = ItemFrame(record.infoBar, 183);
    // An id of -1 leaves the item unchecked for that row. In the row for the shared column, nav1.x
    // is one less than the right edge of the page cell, so the point lies in both cells and the
    // search stops at the lower item number, the page cell.
    struct Case {
        const char* what;
        const ItemBar* bar;
        float x, y;
        int32_t hit, id;
    } cases[] = {
        {"outside the bar", record.toolBar, 500, 300, 0, 0},
        {"the page cell (pop-up)", record.toolBar, cell7.x + 30, cell7.y + 10, kHitPopup, 139},
        {"the shared column of two page cells is the left one's", record.toolBar, nav1.x, nav1.y + 10, kHitPopup, 139},
        {"a navigation cell", record.toolBar, nav1.x + 10, nav1.y + 10, kHitIconCell, 134},
        {"a toggle", record.styleBar, grid.x + 10, grid.y + 10, kHitPress, 143},
        {"the layer cell", record.styleBar, kStyleBar.x + 650, kStyleBar.y + 10, kHitPopup, 80},
        {"the empty part of the style bar", record.styleBar, grid.x - 6, kStyleBar.y + 10, -1, -1},
        {"an info field", record.infoBar, field.x + 10, field.y + 5, kHitField, 4},
        {"an info icon does nothing", record.infoBar, icon.x + 5, icon.y + 5, -1, 183},
    };
    for (const Case& c : cases) {
        // Starts at -5, a value no row expects, so a matching id shows that the hit test wrote its
        // result.
        int32_t item = -5;
        EXPECT_EQ(ItemBarHitTest(c.bar, c.x, c.y, item), c.hit) << c.what;
        if (c.id >= 0) {
            EXPECT_EQ(ItemBarGetItemId(c.bar, item), c.id) << c.what;
        }
    }
    // A null bar counts as a miss: the result is 0 and the item is set to 0 rather than left at
    // -5.
    int32_t item = -5;
    EXPECT_EQ(ItemBarHitTest(nullptr, 1, 1, item), 0);
    EXPECT_EQ(item, 0);
}

// One cell has two behaviours, told apart by time: released at once it toggles, held it opens a
// menu. The test follows bit 0x10 through the window, the project and the preferences, since the
// three must agree after a click.
TEST_F(WindowBars, GridToggleClickedTogglesAndHeldOpensTheGridMenu) {
    ShowNewPage(1);
    // The click writes to the project and the preferences too, which outlive this test, so they
    // are held by overrides. Both start with bit 0x10 set, so that turning it off can be seen in
    // both.
    Override<uint32_t> projectOption(pro.option, 0x10);
    Override<uint32_t> docOption(prf.PrfDocOption, 0x10);
    Override<float> prefGrid(prf.PrfGridWidth, 4.0f);
    record.graphic->grid = 4;
    FloatRect grid = ItemFrame(record.styleBar, 143);
    FloatPoint in{grid.x + 10, grid.y + 10};

    // The release is queued before the click because StyleBarClick tracks the mouse to the end
    // before it returns.
    ScriptRelease(in);
    StyleBarClick(&record, in.x, in.y);
    EXPECT_FALSE(record.option & 0x10) << "a quick click turns grid snap off";
    EXPECT_FALSE(ItemBarTestItemFlags(record.styleBar, IndexOf(record.styleBar, 143), kItemOn));
    EXPECT_FALSE(pro.option & 0x10) << "mirrored into the project";
    EXPECT_FALSE(prf.PrfDocOption & 0x10) << "and into new projects' options";

    // Held for four tenths of a second: the grid menu opens, and grid snap does not toggle by the press itself.
    std::vector<WinTrackStep> held(4, WinTrackStep{WinTrackTimedOut, GfxPoint{in.x, in.y}});
    WinScriptTracking(held);
    // An empty path answers the menu as dismissed. An answer that is still queued after the click
    // would mean that no menu opened, which is what the count below checks.
    MenuScriptPopUp(MenuPopUpAnswer{{}, {}});
    StyleBarClick(&record, in.x, in.y);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "the menu opened";
    EXPECT_FALSE(record.option & 0x10) << "dismissed: grid snap stays off";

    WinScriptTracking(held);
    // A path of one number picks that entry in the menu itself. Lengths are kept at 4 units to the
    // millimetre, so entry 7, 2.5 mm, gives a grid of 2.5 * 4 = 10.
    MenuScriptPopUp(MenuPopUpAnswer{{7}, {}});
    StyleBarClick(&record, in.x, in.y);
    EXPECT_EQ(record.graphic->grid, 10.0f) << "entry 7 is 2.5 mm";
    EXPECT_EQ(prf.PrfGridWidth, 10.0f);
    // The bit was off before this choice, from the quick click at the start, so finding it set
    // here shows that choosing a width sets it.
    EXPECT_TRUE(record.option & 0x10) << "a chosen width turns grid snap on";

    // The other toggles flip their own bits.
    struct Case {
        int32_t id;
        uint32_t bit;
    } cases[] = {{144, 0x8}, {145, 0x40}, {146, 0x80}};
    // These three bits must be clear when the loop starts: one click then takes each from off to
    // on, in the option word and in the look of its toggle.
    for (const Case& c : cases) {
        FloatRect r = ItemFrame(record.styleBar, c.id);
        ScriptRelease(FloatPoint{r.x + 5, r.y + 5});
        StyleBarClick(&record, r.x + 5, r.y + 5);
        EXPECT_TRUE(record.option & c.bit) << c.id;
        EXPECT_TRUE(ItemBarTestItemFlags(record.styleBar, IndexOf(record.styleBar, c.id), kItemOn)) << c.id;
    }
}

// The press decides which tool is chosen. The release lands 300 away in both directions, and the
// tool still changes.
TEST_F(WindowBars, ToolColumnChoosesTheClickedToolEvenWhenReleasedOutside) {
    ShowNewPage(1);
    FloatRect text;
    ItemBarGetItemRect(record.toolColumn, 12, text);
    ScriptRelease(FloatPoint{text.x + 300, text.y + 300});
    // Item 12 is pressed, so tool 11 is expected. The last argument is the click count; 2 would
    // make it the second click of a double click.
    ToolColumnClick(&record, text.x + 10, text.y + 10, 1);
    EXPECT_EQ(record.tool, 11u);
    EXPECT_EQ(ItemBarGetActive(record.toolColumn), 12);

    // A drawing tool clears the selection; the arrow keeps it.
    record.graphic->selCount = 0;
    // Setting the tool directly also moves the active button, so the column cannot show another
    // tool than the record holds.
    GraphicWindowSetTool(&record, 0);
    EXPECT_EQ(ItemBarGetActive(record.toolColumn), 1);
    GraphicWindowSelectTool(&record, 3);
    EXPECT_EQ(record.tool, 3u);
    GraphicRecord* shown = record.graphic;
    // The shown page is taken away for one call and put back afterwards, because the window still
    // needs it. Choosing tool 5 without a page leaves tool 3 from the step before.
    record.graphic = nullptr;
    GraphicWindowSelectTool(&record, 5);
    EXPECT_EQ(record.tool, 3u) << "no tool choice without a shown page";
    record.graphic = shown;
}

// Held for four tenths of a second at the point: long enough for a button with a menu to open it.
void ScriptHeld(FloatPoint at) {
    // The four timed-out steps stand for a tenth of a second each and repeat the same point, so
    // the pointer stays on the button while the time passes.
    WinScriptTracking(std::vector<WinTrackStep>(4, WinTrackStep{WinTrackTimedOut, GfxPoint{at.x, at.y}}));
}

// A dialog answer that only notes that the dialog was shown, for runs that must not show one.
struct UnwantedDialog {
    // Set from inside the scripted answer, that is, when a dialog has really run.
    bool shown = false;
    UnwantedDialog() {
        // The answer keeps a pointer to this object, so the object must stay alive and in place
        // until the answer is used or taken back. A test therefore has to call WasShown before the
        // object goes out of scope.
        DialogScript({[this](Win* d) {
                          shown = true;
                          PressCancel(d);
                      },
                      0});
    }
    // Whether a dialog was shown; an answer left unused is taken back.
    bool WasShown() {
        // Read before the drain below, because the drain runs a dialog itself, which uses the
        // queued answer and sets the flag.
        bool was = shown;
        if (DialogScriptedLeft() > 0) {
            // A throwaway dialog uses up the answer that is still queued, and the answer closes it
            // with Cancel. Otherwise a later dialog could be met by this answer instead of its
            // own.
            ValueDialogRecord drain{1, 0, 2, 0};
            (void)DialogRunValue(drain, 8330);
        }
        return was;
    }
};

// Goes through the menus twice: first built directly to see what they mark, then opened by a held
// button to see where the choice ends up. A dismissed menu and a quick click at the end show what
// must not change.
TEST_F(WindowBars, HeldToolButtonsOpenTheirMenusAndAQuickClickDoesNot) {
    ShowNewPage(1);
    // The line count lives in three places: the preferences, the button's value and the window
    // record. They are set alike here so that it does not matter which of them the menu reads for
    // its mark.
    Override<int32_t> lineCount(prf.PrfLineCount, 3);
    ItemBarSetItemValue(record.toolColumn, 5, 3);
    record.lineCount = 3;
    // 20 units are 5 mm at 4 units to the millimetre, which is why the table below expects entry 5
    // to be marked in the radius menu.
    record.cornerRadius = 20;

    // The entry each menu checks: the variant after the button's value, the line count, the radius in millimetres.
    struct Mark {
        int32_t item;
        int32_t marked;
        int32_t entries;
    } marks[] = {{4, 1, 2}, {6, 1, 3}, {7, 1, 2}, {13, 1, 3}, {5, 3, 9}, {9, 5, 6}};
    for (const Mark& m : marks) {
        // Starts at -1, which is no entry number, so a right value must have been written by the
        // call.
        int32_t marked = -1;
        // Builds the menu without opening it. The caller owns what it gets and releases it at the
        // end of the pass.
        Menu* menu = ToolPopupMenu(&record, m.item, &marked);
        ASSERT_NE(menu, nullptr) << m.item;
        EXPECT_EQ(MenuCountItems(menu), m.entries) << m.item;
        EXPECT_EQ(marked, m.marked) << m.item;
        // The mark is checked twice, as the number reported and as the state of the entry, because
        // the two could drift apart.
        EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, m.marked)), 1) << m.item;
        MenuRelease(menu);
    }
    ShortString radius;
    GetMenuText(radius, 168, 1);
    EXPECT_FALSE(ShortStringToStd(radius).empty()) << "the radius menu's first entry has its own text";
    // Passing null for the mark is accepted here, and a button without a menu gives a null menu,
    // which a caller has to expect.
    for (int32_t plain : {1, 2, 3, 8, 10, 18, 19})
        EXPECT_EQ(ToolPopupMenu(&record, plain, nullptr), nullptr) << "button " << plain << " has no menu";

    // Holding a button opens its menu; the choice goes to the button, the window and the preferences, and the tool
    // is chosen as by a click.
    struct Hold {
        // For a button with variants, entry k stores k - 1: entry 3 on button 6 gives value 2. The
        // line count is stored as the entry's own number, so entry 7 on button 5 gives 7.
        int32_t item;
        int chosen;
        int32_t value;
    } holds[] = {{6, 3, 2}, {4, 2, 1}, {5, 7, 7}, {9, 3, 5}};
    for (const Hold& h : holds) {
        FloatRect button;
        ItemBarGetItemRect(record.toolColumn, h.item, button);
        FloatPoint in{button.x + 10, button.y + 10};
        ScriptHeld(in);
        // Both scripts must be ready before the click: the held steps bring the menu up, and the
        // queued answer then closes it, all within ToolColumnClick.
        MenuScriptPopUp(MenuPopUpAnswer{{h.chosen}, {}});
        ToolColumnClick(&record, in.x, in.y, 1);
        EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << h.item;
        EXPECT_EQ(record.tool, uint32_t(h.item - 1)) << h.item;
        EXPECT_EQ(ItemBarGetActive(record.toolColumn), h.item);
        if (h.item == 9)
            EXPECT_EQ(record.cornerRadius, 12.0f) << "entry 3 is a 3 mm radius";
        else
            EXPECT_EQ(ItemBarGetItemValue(record.toolColumn, h.item), h.value) << h.item;
    }
    EXPECT_EQ(record.lineCount, 7);
    EXPECT_EQ(prf.PrfLineCount, 7) << "the line count becomes the preferred one";

    // A dismissed menu changes nothing; a quick click opens none.
    ScriptHeld(FloatPoint{kToolColumn.x + 10, kToolColumn.y + 4 * 26 + 10});
    MenuScriptPopUp(MenuPopUpAnswer{{}, {}});
    // Button i starts at (i - 1) * 26, so 4 * 26 + 10 is a point 10 down inside button 5, and 5 *
    // 26 + 10 further below is one inside button 6.
    ToolColumnClick(&record, kToolColumn.x + 10, kToolColumn.y + 4 * 26 + 10, 1);
    EXPECT_EQ(ItemBarGetItemValue(record.toolColumn, 5), 7);
    EXPECT_EQ(record.lineCount, 7);
    ScriptRelease(FloatPoint{kToolColumn.x + 10, kToolColumn.y + 5 * 26 + 10});
    ToolColumnClick(&record, kToolColumn.x + 10, kToolColumn.y + 5 * 26 + 10, 1);
    EXPECT_EQ(record.tool, 5u);
    // Value 2 comes from the hold on button 6 in the loop above; choosing the tool by a quick
    // click must not reset it.
    EXPECT_EQ(ItemBarGetItemValue(record.toolColumn, 6), 2) << "the variant stays";

    // The buttons show the chosen variants.
    GfxContext* ctx = DrawParts();
    WriteCrop(ctx, FloatRect{170, 50, 60, 560}, "window-tool-column-variants");
    GfxContextRelease(ctx);
}

// Follows the two cells of the info bar through their menus and the factor dialog. The steps build
// on one another: the unit decides which scales can be chosen, and the last listed scale is the
// value the dialog shows first.
TEST_F(WindowBars, UnitAndScaleCellsSetTheDrawingsUnitAndScale) {
    ShowNewPage(1);
    GraphicRecord* g = Graphic();
    ASSERT_NE(g->unitRecord, nullptr);
    // Choosing a unit or a scale for a page also changes the preferences, so both are held for the
    // length of the test.
    Override<int32_t> prefUnit(prf.PrfUnit, 0);
    Override<float> prefScale(prf.PrfDrawScale); // the scales chosen here are the run's last for a page
    // Starts in points on purpose, since the first step needs the unit in which scales other than
    // 1:1 do not apply.
    GraphicSetUnit(g, kUnitPoints);
    FloatRect unit = ItemFrame(record.infoBar, 323);
    FloatRect scale = ItemFrame(record.infoBar, 324);
    // Asks the drawing for the texts and not the bar, so this checks the wording; the picture at
    // the end shows the cells as drawn.
    auto cellText = [&](int32_t id) {
        ShortString text;
        if (id == 323)
            GraphicGetUnitName(g, text);
        else
            GraphicGetScaleText(g, text);
        return ShortStringToStd(text);
    };

    // In points every scale but 1:1 is disabled: the drawing scale does not apply.
    Menu* menu = StyleBarPopupMenu(&record, 324);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuCountItems(menu), 12);
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 1)));
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 7)));
    MenuRelease(menu);
    // Answers with entry 7 although it is disabled in points; the scale must stay 1, so the choice
    // has no effect even if it gets through.
    MenuScriptPopUp(MenuPopUpAnswer{{7}, {}});
    InfoBarClick(&record, scale.x + 10, scale.y + 5);
    EXPECT_EQ(g->scale, 1.0f);

    MenuScriptPopUp(MenuPopUpAnswer{{2}, {}});
    InfoBarClick(&record, unit.x + 10, unit.y + 5);
    EXPECT_EQ(g->unit, kUnitMillimetres);
    EXPECT_EQ(prf.PrfUnit, kUnitMillimetres) << "a page's unit becomes the preferred one";
    EXPECT_EQ(cellText(323), "mm");
    // The same function builds the menus for the style bar and for these two info bar cells, told
    // apart by the id.
    menu = StyleBarPopupMenu(&record, 323);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 2)), 1) << "the unit menu checks the drawing's unit";
    MenuRelease(menu);

    // The scale is drawing size over real size, so 1:100 is 0.01 and 5:1 is 5. The row for 1:1 has
    // to stay last, because the dialog below is expected to open with the factor 1.
    struct Case {
        int chosen;
        float scale;
        const char* text;
    } cases[] = {{7, 0.01f, "1:100"}, {9, 5.0f, "5:1"}, {1, 1.0f, "1:1"}};
    for (const Case& c : cases) {
        MenuScriptPopUp(MenuPopUpAnswer{{c.chosen}, {}});
        InfoBarClick(&record, scale.x + 10, scale.y + 5);
        EXPECT_FLOAT_EQ(g->scale, c.scale) << c.chosen;
        EXPECT_EQ(cellText(324), c.text) << c.chosen;
    }

    // "Factor …" asks for the factor; Cancel keeps the scale, a value out of range is corrected.
    std::string shown;
    // The answer runs while InfoBarClick is still on the stack, so the variable it fills is ready
    // when the click returns. It is taken by reference and must outlive the call.
    DialogScript({[&](Win* d) {
                      shown = Text(d, 6);
                      TypeOver(d, 6, "0.25");
                      PressOK(d);
                  },
                  0});
    MenuScriptPopUp(MenuPopUpAnswer{{12}, {}});
    InfoBarClick(&record, scale.x + 10, scale.y + 5);
    EXPECT_EQ(shown, "1") << "the dialog shows the current factor";
    EXPECT_FLOAT_EQ(g->scale, 0.25f);
    DialogScript({[](Win* d) {
                      TypeOver(d, 6, "3");
                      PressCancel(d);
                  },
                  0});
    MenuScriptPopUp(MenuPopUpAnswer{{12}, {}});
    InfoBarClick(&record, scale.x + 10, scale.y + 5);
    EXPECT_FLOAT_EQ(g->scale, 0.25f) << "Cancel";
    bool corrected = false;
    // OK on 5000 does not close the dialog: it corrects the field to the limit of 1000 and stays
    // open, which the answer checks before it presses OK again. Without the second press the
    // dialog would not end.
    DialogScript({[&](Win* d) {
                      TypeOver(d, 6, "5000");
                      PressOK(d);
                      corrected = DialogIsRunning(d) && Text(d, 6) == "1000";
                      PressOK(d);
                  },
                  0});
    // Called directly with entry 12, the one for the factor, so no menu answer is queued for this
    // step.
    WindowSetScale(&record, 12);
    EXPECT_TRUE(corrected);
    EXPECT_FLOAT_EQ(g->scale, 1000.0f);

    // Without a shown page the menus choose nothing.
    record.graphic = nullptr;
    // The two calls would change the unit and the scale if they reached the drawing. It is out of
    // the record meanwhile, and the checks after it is put back show it unchanged.
    WindowSetUnit(&record, 3);
    WindowSetScale(&record, 2);
    record.graphic = g;
    EXPECT_EQ(g->unit, kUnitMillimetres);
    EXPECT_FLOAT_EQ(g->scale, 1000.0f);

    MenuScriptPopUp(MenuPopUpAnswer{{6}, {}});
    InfoBarClick(&record, scale.x + 10, scale.y + 5);
    GfxContext* ctx = DrawParts();
    WriteCrop(ctx, FloatRect{unit.x - 20, kInfoBar.y, 160, kInfoBar.h}, "window-unit-scale-cells");
    GfxContextRelease(ctx);
}

// Turning is seen through the width of the object's bounds: a rectangle of 40 by 20 is 20 wide
// after a quarter turn. The test also checks which angles the window remembers.
TEST_F(WindowBars, DoubleClickOnTheRotationToolRotatesTheSelectionByTheAskedAngle) {
    ShowNewPage(1);
    GraphicRecord* g = Graphic();
    record.rotateAngle = 90;
    ObjNewRect(g, 100, 100, 40, 20, 0);
    // The bounds are refreshed here because the width is read from the index entry, not from the
    // rectangle itself.
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    GraphicSelectAll(g);
    ASSERT_EQ(g->selCount, 1);
    // Read anew at each call, because a turn changes the entry's edges.
    auto width = [&] { return ObjIndexEntry(g, 1)->right - ObjIndexEntry(g, 1)->left; };
    ASSERT_NEAR(width(), 40, 3) << "bounds include the line";
    FloatRect rotate;
    ItemBarGetItemRect(record.toolColumn, 18, rotate);
    FloatPoint in{rotate.x + 10, rotate.y + 10};
    // The first click of a double click chooses the tool, the second opens its dialog.
    auto doubleClick = [&] {
        // Each of the two clicks tracks the mouse and needs a release of its own. The click count
        // is 1 and then 2, as the second call must find the tool already chosen to open the
        // dialog.
        ScriptRelease(in);
        ToolColumnClick(&record, in.x, in.y, 1);
        ScriptRelease(in);
        ToolColumnClick(&record, in.x, in.y, 2);
    };

    // The angle typed is reduced modulo 360 before it is used. 360 becomes 0 and neither turns nor
    // replaces the kept 90; 450 becomes 90, so the width goes from 40 to 20. The turning row
    // stands last because the rows before it expect the unturned width.
    struct Case {
        const char* typed;
        bool ok;
        float kept;
        float width;
    } cases[] = {
        {"30", false, 90, 40}, // Cancel
        {"360", true, 90, 40}, // a full turn is no turn: nothing changes
        {"450", true, 90, 20}, // taken modulo 360
    };
    for (const Case& c : cases) {
        std::string initial;
        DialogScript({[&](Win* d) {
                          initial = Text(d, 6);
                          TypeOver(d, 6, c.typed);
                          if (c.ok)
                              PressOK(d);
                          else
                              PressCancel(d);
                      },
                      0});
        doubleClick();
        // No answer left means that the double click really opened the dialog; without this check
        // a cancelled row would pass even if nothing had been shown.
        EXPECT_EQ(DialogScriptedLeft(), 0u) << c.typed;
        EXPECT_EQ(initial, "90") << "the dialog starts at the window's angle";
        EXPECT_FLOAT_EQ(record.rotateAngle, c.kept) << c.typed;
        EXPECT_NEAR(width(), c.width, 3) << c.typed;
    }
    // The tool went back to 0 after the turn, so the next double click again needs its first click
    // to choose the rotation tool.
    EXPECT_EQ(record.tool, 0u) << "after turning, the selection tool is back";

    DialogScript({[](Win* d) {
                      TypeOver(d, 6, "45");
                      PressOK(d);
                  },
                  0});
    doubleClick();
    EXPECT_FLOAT_EQ(record.rotateAngle, 45) << "the window keeps the angle for the Object menu";

    // With nothing selected the double click only chooses the tool.
    GraphicDeselectAll(g);
    UnwantedDialog unwanted;
    // The first click still chooses tool 17. The second finds no selection to turn, so it opens no
    // dialog and the tool stays chosen.
    doubleClick();
    EXPECT_FALSE(unwanted.WasShown());
    EXPECT_EQ(record.tool, 17u);
}

// The dialog works in the drawing's unit while the record keeps plain units, so the offsets are
// converted on the way in and on the way back.
TEST_F(WindowBars, DoubleClickOnTheParallelLinesToolSetsCountAndOffsetsInTheDrawingUnit) {
    ShowNewPage(1);
    // Set before the dialog opens, as it decides how the offsets are shown: 20 units as 5 mm and 8
    // units as 2 mm.
    GraphicSetUnit(Graphic(), kUnitMillimetres);
    Override<int32_t> prefCount(prf.PrfLineCount, 3);
    record.lineCount = 3;
    record.lineDeltaX = 20;
    record.lineDeltaY = 8;
    ItemBarSetItemValue(record.toolColumn, 5, 3);
    FloatRect button;
    ItemBarGetItemRect(record.toolColumn, 5, button);
    FloatPoint in{button.x + 10, button.y + 10};

    // A double click on a button that is not the current tool's only chooses the tool.
    GraphicWindowSetTool(&record, 0);
    UnwantedDialog unwanted;
    ScriptRelease(in);
    // A click count of 2 is not enough by itself: tool 0 is current here, so this call chooses
    // tool 4. The same call repeated below finds the tool current and opens the dialog.
    ToolColumnClick(&record, in.x, in.y, 2);
    EXPECT_FALSE(unwanted.WasShown());
    EXPECT_EQ(record.tool, 4u);
    EXPECT_EQ(ItemBarGetActive(record.toolColumn), 5);

    std::string dx, dy;
    DialogScript({[&](Win* d) {
                      dx = Text(d, 7);
                      dy = Text(d, 8);
                      // Types a new count and a new first offset and leaves the second alone. 2 mm
                      // becomes 2 * 4 = 8 units, and the untouched offset must come back as the 8
                      // it started with, without loss from the conversion.
                      TypeKeys(d, 6, "5");
                      TypeKeys(d, 7, "2");
                      PressOK(d);
                  },
                  0});
    ScriptRelease(in);
    ToolColumnClick(&record, in.x, in.y, 2);
    EXPECT_EQ(dx, "5") << "offsets are shown in millimetres";
    EXPECT_EQ(dy, "2");
    EXPECT_EQ(record.lineCount, 5);
    EXPECT_FLOAT_EQ(record.lineDeltaX, 8) << "2 mm";
    EXPECT_FLOAT_EQ(record.lineDeltaY, 8);
    EXPECT_EQ(ItemBarGetItemValue(record.toolColumn, 5), 5) << "the button shows the count";
    // The count now stands in the record, on the button and in the preferences; the cancelled
    // dialog below may not move it.
    EXPECT_EQ(prf.PrfLineCount, 5);

    DialogScript({[](Win* d) {
                      TypeKeys(d, 6, "9");
                      PressCancel(d);
                  },
                  0});
    ScriptRelease(in);
    ToolColumnClick(&record, in.x, in.y, 2);
    EXPECT_EQ(record.lineCount, 5) << "Cancel";
    EXPECT_EQ(ItemBarGetItemValue(record.toolColumn, 5), 5);
}

// Pixels of a drawn bitmap inside the rectangle dark enough to be text.
int32_t DarkPixels(GfxContext* ctx, const FloatRect& r) {
    // Flushed first, so that drawing still pending has reached the pixels before they are read.
    GfxContextFlush(ctx);
    int32_t dark = 0;
    // Leaves out 2 columns at either side and 3 rows at top and bottom, so that a cell's border is
    // not taken for text. A field at x = 28 with a width of 72 is counted from column 30 to 97.
    // The red part of the colour alone decides what is dark.
    for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; ++x)
        for (int y = int(r.y) + 3; y < int(r.y + r.h) - 3; ++y)
            dark += GfxBitmapContextGetPixel(ctx, x, y).r < 90;
    return dark;
}

// Covers what the info bar shows and hides with the selection, and the two texts of the find bar.
// Each bar is drawn before and after, so that the dark pixels can be put down to the text.
TEST_F(WindowBars, InfoFieldsShowTheSelectionAndTheFindBarShowsItsTexts) {
    ShowNewPage(1);
    GraphicRecord* g = Graphic();
    GraphicSetUnit(g, kUnitMillimetres);
    ObjNewRect(g, 40, 80, 120, 60, 0);
    ObjUpdateBounds(g, ObjIndexEntry(g, 1));
    const ItemBar* info = record.infoBar;
    // Taken before the first refresh, so the later checks can tell whether the close box stayed
    // while the fields beside it were packed anew.
    FloatRect close = ItemFrame(info, 142);
    // Looks the flag up at each call, since a refresh changes which items are visible.
    auto visible = [&](int32_t id) { return ItemBarTestItemFlags(info, IndexOf(info, id), kItemVisible); };

    // Nothing selected: position and size fields without texts, the pop-ups packed after them.
    GraphicRefreshInfo(g);
    for (int32_t id : {1, 2, 4, 8, 323, 324, 142})
        EXPECT_TRUE(visible(id)) << id;
    for (int32_t id : {256, 128, 16, 32, 64})
        EXPECT_FALSE(visible(id)) << id;
    // The last visible field starts at 328 and is 72 wide; 12 free units follow, so the unit cell
    // moves up to 412 although hidden pairs lie between the two in item order.
    EXPECT_EQ(ItemFrame(info, 323).x, kInfoBar.x + 328 + 72 + 12);
    EXPECT_EQ(ItemFrame(info, 142).x, close.x) << "the close box keeps its place";
    GfxContext* ctx = DrawParts();
    EXPECT_EQ(DarkPixels(ctx, ItemFrame(info, 1)), 0) << "no text while nothing is selected";
    GfxContextRelease(ctx);

    // One rectangle selected: its frame and rotation, in millimetres.
    GraphicSelectAll(g);
    // Names the selected object, the first in the index, before the refresh that reads the
    // selection.
    g->selIndex = 1;
    GraphicRefreshInfo(g);
    EXPECT_TRUE(visible(64)) << "the rotation field";
    // The rotation pair moves up to where the first hidden pair stood: its icon to 328 + 72 + 8 =
    // 408 and its field 20 further on, at 428.
    EXPECT_EQ(ItemFrame(info, 64).x, kInfoBar.x + 428);
    EXPECT_EQ(ItemFrame(info, 142).x, close.x);
    ShortString x;
    InfoFieldText(g, 1, x);
    // The rectangle's left edge is at 40 units, which is 40 / 4 = 10 mm. The text carries two
    // decimals and the unit without a space.
    EXPECT_EQ(ShortStringToStd(x), "10.00mm");
    ctx = DrawParts();
    EXPECT_GT(DarkPixels(ctx, ItemFrame(info, 1)), 5) << "the X field shows its value";
    WriteCrop(ctx, FloatRect{kInfoBar.x, kInfoBar.y, 620, kInfoBar.h}, "window-info-bar-selection");
    GfxContextRelease(ctx);

    // The find bar shows the find and the replacement texts outside typing.
    FloatRect findFrame{kInfoBar.x, kInfoBar.y + kInfoBar.h, kInfoBar.w, 26};
    // The find bar is given its place by hand, directly below the info bar, before the frames of
    // its fields are read.
    GraphicWindowFrameBar(record.findBar, findFrame);
    int32_t findItem = IndexOf(record.findBar, kFindFieldId), replaceItem = IndexOf(record.findBar, kReplaceFieldId);
    auto drawFind = [&] {
        // Makes a fresh bitmap for each drawing, so nothing of the last one can be counted again.
        // The caller releases it. The scope makes it the current context while the bar draws, and
        // the background goes first because it would cover the cells.
        GfxContext* c = GfxViewBitmapContextCreate(int(kWidth), int(kHeight));
        CurrentContextScope scope(c);
        WidgetDrawBarBackground(c, findFrame, kDrawActive);
        GraphicWindowDrawBar(&record, record.findBar, nullptr, true);
        return c;
    };
    FloatRect findText = ItemFrame(record.findBar, kFindFieldId);
    // Cuts 24 from both ends of the search field, so that what it draws there is not counted as
    // text. The replacement field is measured over its whole frame.
    findText.x += 24;
    findText.w -= 48;
    FloatRect replaceText = ItemFrame(record.findBar, kReplaceFieldId);
    ctx = drawFind();
    EXPECT_EQ(DarkPixels(ctx, findText), 0);
    EXPECT_EQ(DarkPixels(ctx, replaceText), 0);
    GfxContextRelease(ctx);
    // Opens the field as typing would. FindSetText takes the text from the view, and the view is
    // disposed of before the next drawing, so what is then seen comes from the bar and not from an
    // open edit view.
    View* view = ItemBarEditSearchField(record.findBar, ShortStringFrom("Motor"), findItem);
    ASSERT_NE(view, nullptr);
    FindSetText(view);
    ViewDispose(view);
    view = ItemBarEditField(record.findBar, ShortStringFrom("Pump"), replaceItem);
    ASSERT_NE(view, nullptr);
    ReplaceSetText(view);
    ViewDispose(view);
    ctx = drawFind();
    EXPECT_GT(DarkPixels(ctx, findText), 5);
    EXPECT_GT(DarkPixels(ctx, replaceText), 5);
    WriteCrop(ctx, findFrame, "window-find-bar-texts");
    GfxContextRelease(ctx);
    // The two texts are kept outside the window record and would otherwise still be there for the
    // next test that draws a find bar.
    FindTextRelease();
    ReplaceTextRelease();
}

// The page a toolbar cell leads to from the shown page; where there is none the cell beeps. Going there is the
// program's own page showing, which the page navigation tests drive in the program's window.
TEST_F(WindowBars, PageCellsLeadFromTheShownPageAndBeepAtTheEnds) {
    // Shows the first of three pages with gaps between their numbers, so a target reached by
    // adding 1 to the page number would be found wrong: the page after 3 is 7.
    ShowNewPage(3);
    AddPage(7);
    AddPage(12);
    // A target of 0 means that there is no page to go to. From the first page that holds for three
    // of the five cells.
    struct Case {
        int32_t id, target;
    } fromThree[] = {{134, 0}, {135, 0}, {136, 0}, {137, 7}, {138, 12}};
    for (const Case& c : fromThree)
        EXPECT_EQ(ToolbarPageTarget(&record, c.id), c.target) << c.id;
    // The counter runs on through the whole test program, so the check is on the difference.
    uint32_t beeps = WinBeepCount();
    SchematicPageNavigate(&record, 135);
    EXPECT_EQ(WinBeepCount(), beeps + 1) << "no page before the first";
}

// The page pop-up: an entry per used page number, its number padded to three digits (four when the project allows
// numbers above 999), two spaces and the page's title; the shown page checked, the page shown before it mixed.
TEST_F(WindowBars, ThePagePopUpNamesEachPageAndMarksTheShownAndThePreviousPage) {
    // These return values are what the menu stores as tags, so they are kept for the comparison;
    // they stand for the pages independently of their numbers.
    uint32_t three = ShowNewPage(3);
    uint32_t seven = AddPage(7);
    uint32_t twelve = AddPage(12);
    PgeSetText(ShortStringFrom("Motor circuit"), seven, 4);
    PgeSetText(ShortStringFrom("Lighting"), twelve, 4);
    // Overridden with its own value just to have it restored at the end, since the loop assigns a
    // new limit for each row.
    Override<uint32_t> allowed{pro.pages, pro.pages};
    // States are 1 for the shown page, -1 for the page shown before and 0 for the rest; a previous
    // page of 0 marks none. The limits 999 and 1000 sit on either side of the change from three
    // digits to four. A page without a title keeps its two trailing spaces.
    struct Row {
        uint32_t allowed;
        int32_t shown, previous;
        std::vector<std::string> titles;
        std::vector<int> states;
    } rows[] = {
        {999, 3, 0, {"003  ", "007  Motor circuit", "012  Lighting"}, {1, 0, 0}},
        {999, 12, 3, {"003  ", "007  Motor circuit", "012  Lighting"}, {-1, 0, 1}},
        {1000, 3, 0, {"0003  ", "0007  Motor circuit", "0012  Lighting"}, {1, 0, 0}},
        {1200, 7, 12, {"0003  ", "0007  Motor circuit", "0012  Lighting"}, {0, 1, -1}},
    };
    for (const Row& row : rows) {
        pro.pages = row.allowed;
        Menu* menu = MenuCreate("DocPages");
        PagePopupFill(menu, row.shown, row.previous);
        std::vector<std::string> titles;
        std::vector<int> states;
        std::vector<int64_t> tags;
        // Titles, states and tags are copied out first, so the menu can be released before the
        // comparisons.
        for (int i = 1; i <= MenuCountItems(menu); ++i) {
            titles.push_back(MenuItemGetTitle(MenuGetItem(menu, i)));
            states.push_back(MenuItemGetState(MenuGetItem(menu, i)));
            tags.push_back(MenuItemGetTag(MenuGetItem(menu, i)));
        }
        MenuRelease(menu);
        EXPECT_EQ(titles, row.titles) << row.allowed << " allowed";
        EXPECT_EQ(states, row.states) << "shown " << row.shown << ", before " << row.previous;
        EXPECT_EQ(tags, (std::vector<int64_t>{three, seven, twelve}));
    }
    // The window's own menu: its shown page checked, the page it showed before marked.
    pro.pages = 999;
    record.previousPage = 12;
    Menu* menu = PagePopupMenu(&record);
    ASSERT_EQ(MenuCountItems(menu), 3);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 2)), "007  Motor circuit");
    std::vector<int> states;
    for (int i = 1; i <= 3; ++i)
        states.push_back(MenuItemGetState(MenuGetItem(menu, i)));
    MenuRelease(menu);
    EXPECT_EQ(states, (std::vector<int>{1, 0, -1})) << "the window shows page 3 and showed page 12 before";
}

TEST_F(WindowBars, WithoutAShownPageOnlyInsertPageReacts) {
    // The toolbar's commands as the fullest edition's start-up installs them.
    ASSERT_EQ(EditionCurrent(), Edition::Zarvo);
    // No page is shown in this test, so the commands meet a window whose graphic is null.
    // Installed first, because the toolbar clicks go through what this puts in place.
    ProjectLifecycleInstall();
    ASSERT_EQ(record.graphic, nullptr);
    FloatRect save = ItemFrame(record.toolBar, 514);
    FloatRect insert = ItemFrame(record.toolBar, 538);
    FloatPoint onSave{save.x + save.w / 2, save.y + 16};
    FloatPoint onInsert{insert.x + insert.w / 2, insert.y + 16};
    ScriptRelease(onSave);
    // The file panel and the alert each get an answer ready. If Save did ask or tell something, it
    // would use one up, and the counts below would show it without the test hanging on a dialog.
    PanelScript({""});
    AlertScript(1);
    SchematicToolbarClick(&record, onSave.x, onSave.y, 0);
    EXPECT_EQ(PanelScriptedLeft(), 1u) << "Save asks for nothing";
    EXPECT_EQ(AlertScriptedLeft(), 1u) << "and tells nothing";
    ASSERT_EQ(WinScriptedTrackingLeft(), 1u) << "the button was not even tracked";
    GfxPoint drained;
    // Save left the scripted release unused, so it is consumed here; the click on Insert Page then
    // starts from a script that holds its own release.
    WinTrackMouse(WindowGetContentView(win), &drained, 0);
    ScriptRelease(onInsert);
    SchematicToolbarClick(&record, onInsert.x, onInsert.y, 0);
    EXPECT_EQ(PanelScriptedLeft(), 0u) << "Insert Page asks for the page file (the answer cancels)";
    WinScriptTracking({});
    // Uses up an alert answer that no click needed, so that it cannot answer an alert in a later
    // test. Nothing runs if none is left.
    while (AlertScriptedLeft() > 0)
        static_cast<void>(AlertRun(AlertSpec{}));
}

TEST(BarCellTexts, LineWidthsByValueAndByUnit) {
    Override<uint16_t> english(UILanguages[0], kLanguageEnglish);
    // Some widths have a fixed text that the unit does not change: 0.75 is 0.18 even in points,
    // 0.5 is 0.5pt even in millimetres, and 1.5 shows 0.35 although 1.5 / 4 is 0.375. The others
    // are converted: with unit 1, 8 / 4 gives 2.0 and 1.25 / 4 = 0.3125 gives 0.31; with unit 0
    // the number stays and gets pt.
    struct Case {
        float size;
        uint16_t unit;
        const char* text;
    } cases[] = {
        {8.0f, 1, "2.0"},     {1.5f, 1, "0.35"},    {0.75f, 0, "0.18"}, {0.5f, 1, "0.5pt"},
        {0.0625f, 1, "Hair"}, {0.0f, 1, "None"},    {1.25f, 1, "0.31"}, {2.5f, 1, "0.6"},
        {1.25f, 0, "1.25pt"}, {12.5f, 0, "12.5pt"}, {12.0f, 1, "3.0"},  {40.0f, 1, "10.0"},
    };
    for (const Case& c : cases) {
        ShortString text;
        CellLineWidthText(text, c.size, c.unit);
        EXPECT_EQ(ShortStringToStd(text), c.text) << c.size << " unit " << c.unit;
    }
}

TEST(BarCellTexts, TextSampleLayerAndCountTexts) {
    Override<uint16_t> english(UILanguages[0], kLanguageEnglish);
    ShortString text;
    CellTextSampleText(text, ShortStringFrom("Helvetica"), 9.0f);
    EXPECT_EQ(ShortStringToStd(text), "Helvetica 9pt");
    // A size that is not whole loses its fraction in the sample text, so 12.4 is shown as 12.
    CellTextSampleText(text, ShortStringFrom("Helvetica"), 12.4f);
    EXPECT_EQ(ShortStringToStd(text), "Helvetica 12");

    // Without a page the cell shows the bare word and does not fail.
    CellLayerText(text, nullptr);
    EXPECT_EQ(ShortStringToStd(text), "Layer");
    // There is no window fixture here, so the test makes the page itself and disposes of it after
    // the last layer text.
    GraphicRecord* g = GraphicCreatePage(1, 0);
    ASSERT_NE(g, nullptr);
    GraphicAddDefaultLayer(g);
    // Clears the bit for all layers first, so the text has to name the current layer. The cast is
    // needed because the complement widens the flag to int, which must be brought back to the 16
    // bits of the field.
    g->layerOptions &= uint16_t(~kLayerAllLayers);
    CellLayerText(text, g);
    EXPECT_EQ(ShortStringToStd(text), "Layer 0");
    g->layerOptions |= kLayerAllLayers;
    CellLayerText(text, g);
    EXPECT_EQ(ShortStringToStd(text), "All Layer");
    GraphicDispose(g);

    // The forms for none, one and many are separate texts, so 0 and 1 are tried beside larger
    // counts. kind chooses the noun: 3 for layers, 4 for pages.
    struct Count {
        int32_t kind, n;
        const char* text;
    } counts[] = {{3, 0, "no layer"}, {3, 1, "1 layer"}, {3, 5, "5 layers"}, {4, 0, "no page"}, {4, 312, "312 pages"}};
    for (const Count& c : counts) {
        CountTextFormat(text, c.kind, c.n);
        EXPECT_EQ(ShortStringToStd(text), c.text) << c.kind << " " << c.n;
    }
}

TEST_F(WindowBars, BarsAreDrawnWithTheirCellsInGermanAndEnglish) {
    ShowNewPage(1);
    // Writing the field directly does not move the active button, so item 3 is set by hand to
    // match tool 2.
    record.tool = 2;
    ItemBarSetActive(record.toolColumn, 3);
    struct Language {
        uint16_t code;
        const char* suffix;
    } languages[] = {{kLanguageEnglish, "en"}, {kLanguageGerman, "de"}};
    for (const Language& l : languages) {
        // Lives for one pass of the loop, so each language is in force for its own drawing and is
        // undone before the next one.
        Override<uint16_t> language(UILanguages[0], l.code);
        GfxContext* ctx = DrawParts();
        std::string s = l.suffix;
        WriteCrop(ctx, FloatRect{0, 0, kWidth, 54}, std::string("window-toolbar-") + s);
        WriteCrop(ctx, FloatRect{175, 53, kWidth - 175 - 252, 53}, std::string("window-style-info-bars-") + s);
        WriteCrop(ctx, FloatRect{170, 50, 60, 560}, std::string("window-tool-column-") + s);
        // The page cell shows the page number in dark ink; the text cell shows its sample.
        FloatRect cell = ItemFrame(record.toolBar, 139);
        GfxContextFlush(ctx);
        int dark = 0;
        // Leaves out 20 columns at the left and 10 at the right, so that the count covers the part
        // of the cell where the number stands. Of the cell's 72 columns 42 are read.
        for (int x = int(cell.x + 20); x < int(cell.x + cell.w - 10); ++x)
            for (int y = int(cell.y); y < int(cell.y + cell.h); ++y)
                dark += GfxBitmapContextGetPixel(ctx, x, y).r < 90;
        EXPECT_GT(dark, 5) << "page number drawn";
        GfxContextRelease(ctx);
    }
}

namespace {

// The line, fill and text attributes of the selection as the pop-ups gather them.
LineSlots SelectedLine(GraphicRecord* g) {
    // Zeroed first, so that a slot the gather call leaves alone reads as 0.
    AttributeSet set{};
    GraphicGatherLineAttributes(g, set);
    LineSlots s;
    // The values area is raw storage that is read as line, fill or text slots depending on the
    // gather call before it. The struct must belong to that call and must fit into the area.
    std::memcpy(&s, set.values, sizeof s);
    return s;
}
FillSlots SelectedFill(GraphicRecord* g) {
    AttributeSet set{};
    GraphicGatherFillAttributes(g, set);
    FillSlots s;
    std::memcpy(&s, set.values, sizeof s);
    return s;
}
TextSlots SelectedText(GraphicRecord* g) {
    AttributeSet set{};
    GraphicGatherTextAttributes(g, set);
    TextSlots s;
    std::memcpy(&s, set.values, sizeof s);
    return s;
}
// The text a dynamic field or note holds.
std::string StoredText(GraphicRecord* g, int32_t i) {
    const uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, i)->offset);
    // The length is a signed 16-bit number at byte 22 of the item and the characters follow at
    // byte 24. A negative length counts as empty; turned into a size_t directly, it would become a
    // huge size.
    int16_t length = ItemI16(item, 22);
    return std::string(reinterpret_cast<const char*>(item) + 24, size_t(std::max<int16_t>(length, 0)));
}

// The index of the object made last, selected alone.
int32_t SelectOnlyLast(GraphicRecord* g) {
    // The index counts from 1 and a new object goes to its end, so the count is also the number of
    // the newest object.
    int32_t n = ObjIndexCount(g);
    ObjSelectOnly(g, n);
    return n;
}

} // namespace

// The steps share one rectangle and build on each other: the hatch set first is what the colour
// grid must leave alone, and the gradient after it is what the first entry clears.
TEST_F(WindowBars, LineFillAndTextCellsChangeTheSelectionThroughTheirSubmenus) {
    ShowNewPage(1);
    GraphicRecord* g = Graphic();
    Override<int32_t> colorTable(prf.PrfColorTable, 1001);
    WinShow(win); // the swatch grids act on the front drawing window
    ObjNewRect(g, 100, 100, 200, 100, 0);
    SelectOnlyLast(g);
    FloatRect line = ItemFrame(record.styleBar, 32);
    FloatRect fill = ItemFrame(record.styleBar, 48);
    // A path lists the entry chosen at each level: {2, 8} is entry 8 in the submenu of entry 2.
    // For a swatch grid, `where` is the point inside the grid that picks the swatch. An empty path
    // dismisses the menu.
    auto click = [&](const FloatRect& cell, std::vector<int> path, GfxPoint where = {}) {
        MenuScriptPopUp(MenuPopUpAnswer{std::move(path), where});
        StyleBarClick(&record, cell.x + 10, cell.y + 5);
        EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
    };

    // Line > width: entry 8 is 3.0 units, for the object and for the window's next objects.
    click(line, {2, 8});
    EXPECT_FLOAT_EQ(SelectedLine(g).size, 3.0f);
    EXPECT_FLOAT_EQ(record.lineSize, 3.0f);
    // Line > caps: entry k gives caps k - 1.
    click(line, {4, 2});
    EXPECT_EQ(SelectedLine(g).caps, 1);
    // Line > dash kind: entry 3 is dash kind 2.
    click(line, {1, 3});
    EXPECT_EQ(SelectedLine(g).kind, 2);

    // Fill > a colour swatch chosen: the grid sets the colour itself and nothing else runs after it (the fill is
    // not cleared by the pop-up's first entry).
    click(fill, {3, 1}); // hatch 1
    // Taken as unsigned so that the top four bits can be compared as they are: 0x1000 marks a
    // hatch and 0x2000 a gradient, with the pattern in the bits below.
    uint16_t hatched = uint16_t(SelectedFill(g).kind);
    EXPECT_EQ(hatched & 0xF000, 0x1000) << "a hatch";
    click(fill, {4, 1}, GfxPoint{6, 6});
    EXPECT_EQ(uint16_t(SelectedFill(g).kind), hatched) << "the colour grid left the hatch";
    // A gradient grid two submenus down: the grid chose the gradient; reading its choice as an entry of the pop-up
    // itself would clear the fill again.
    click(fill, {5, 1, 1}, GfxPoint{6, 6});
    EXPECT_EQ(SelectedFill(g).kind & 0xF000, 0x2000) << "a gradient fill";
    // Fill's own first entry: no fill.
    click(fill, {1});
    EXPECT_EQ(SelectedFill(g).kind, 0);

    // A dismissed menu changes nothing.
    click(line, {});
    EXPECT_FLOAT_EQ(SelectedLine(g).size, 3.0f);

    // Text > size and alignment on a text object.
    const char words[] = "Motor";
    // The length is passed separately, so the terminating zero of the array does not become part
    // of the text.
    ObjNewTextAtCenter(g, words, 5);
    SelectOnlyLast(g);
    FloatRect textCell = ItemFrame(record.styleBar, 64);
    Menu* menu = StyleBarPopupMenu(&record, 64);
    ASSERT_NE(menu, nullptr);
    Menu* sizes = MenuGetItemSubmenu(menu, 3);
    // The entry is looked up by its title, so the test does not depend on where 18 stands in the
    // list. If several titles began with 18, the last would be taken; 0 means none was found.
    int sizeItem = 0;
    for (int i = 1; i <= MenuCountItems(sizes); ++i)
        if (MenuItemGetTitle(MenuGetItem(sizes, i)).rfind("18", 0) == 0) sizeItem = i;
    MenuRelease(menu);
    ASSERT_GT(sizeItem, 0);
    click(textCell, {3, sizeItem});
    EXPECT_FLOAT_EQ(SelectedText(g).size, 18.0f);
    click(textCell, {5, 3});
    // Alignments are stored from 0, so entry 3 gives 2, in the same way as the caps above.
    EXPECT_EQ(SelectedText(g).justification, 2) << "right aligned";
}

// The same entry does two things: with a field selected it changes that field's code, otherwise it
// adds a new object. The test controls which by what it leaves selected.
TEST_F(WindowBars, FieldCellInsertsDynamicFieldsAndRecodesTheSelectedOne) {
    ShowNewPage(4);
    GraphicRecord* g = Graphic();
    FloatRect cell = ItemFrame(record.styleBar, 97);
    // Any tool but 0, so that the return to the selection tool after an insertion can be seen.
    record.tool = 3;
    auto choose = [&](int item) {
        MenuScriptPopUp(MenuPopUpAnswer{{item}, {}});
        StyleBarClick(&record, cell.x + 10, cell.y + 5);
    };
    // Reads the code of the newest object, which is the one in question both after an insertion
    // and after re-coding the single field.
    auto lastCode = [&]() { return ObjGetFieldCode(g, ObjIndexEntry(g, ObjIndexCount(g))); };

    // Entry 13, the page number: a field of 40 units holding the number, selected alone; the tool returns to 0.
    choose(13);
    ASSERT_EQ(ObjIndexCount(g), 1);
    ObjectEntry* e = ObjIndexEntry(g, 1);
    EXPECT_EQ(ObjStatusKind(e->status), kKindFeld);
    EXPECT_EQ(lastCode(), 0x20);
    EXPECT_TRUE(e->status & kStatusSelected);
    EXPECT_EQ(g->selCount, 1);
    EXPECT_EQ(record.tool, 0u);
    uint8_t* item = ObjFindMainItem(g, e->offset);
    EXPECT_FLOAT_EQ(ItemRect(item).w, 40.0f);
    EXPECT_EQ(StoredText(g, 1), "4");
    EXPECT_TRUE(g->undo != nullptr);

    // The menu checks the selected field's entry; entry 14 re-codes it instead of adding one.
    Menu* menu = StyleBarPopupMenu(&record, 97);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 13)), 1);
    MenuRelease(menu);
    // The field from entry 13 is still selected, so entry 14 turns code 0x20 into 0x21 and the
    // number of objects stays at 1.
    choose(14);
    EXPECT_EQ(ObjIndexCount(g), 1) << "re-coded, not added";
    EXPECT_EQ(lastCode(), 0x21);

    // A note and the paper format are added as new objects.
    struct Case {
        int item;
        uint8_t kind;
        uint16_t code;
        const char* text;
    } cases[] = {
        {34, kKindMemo, 0x00, "Note"},
        {15, kKindFeld, 0x2F, "A4"},
    };
    // Set before the note is inserted, because its text comes from the texts of the user interface
    // and is stored in the object.
    Override<uint16_t> language(UILanguages[0], kLanguageEnglish);
    for (const Case& c : cases) {
        // With a field still selected, the choice could re-code it instead of adding an object.
        GraphicDeselectAll(g);
        int32_t before = ObjIndexCount(g);
        choose(c.item);
        ASSERT_EQ(ObjIndexCount(g), before + 1) << c.item;
        ObjectEntry* made = ObjIndexEntry(g, before + 1);
        EXPECT_EQ(ObjStatusKind(made->status), c.kind) << c.item;
        EXPECT_EQ(StoredText(g, before + 1), c.text) << c.item;
        if (c.kind == kKindFeld) {
            EXPECT_EQ(lastCode(), c.code) << c.item;
        }
    }

    // Without a shown page every entry is disabled.
    record.graphic = nullptr;
    // The menu is built even without a page, so it can be shown; its entries are what tell the
    // user that nothing can be inserted.
    menu = StyleBarPopupMenu(&record, 97);
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 1)));
    MenuRelease(menu);
    record.graphic = g;
}

TEST_F(WindowBars, ShowCellTogglesLabelKindsAndViewOptions) {
    ShowNewPage(1);
    GraphicRecord* g = Graphic();
    // Starts with all 16 bits set, every kind shown, so that the first choice of an entry always
    // hides and the second shows again.
    g->flags = 65535;
    // Cleared here so that the check after the loop proves that the choices mark the project as
    // modified.
    pro.flags &= ~kProModified;
    FloatRect cell = ItemFrame(record.styleBar, 98);
    auto choose = [&](int item) {
        MenuScriptPopUp(MenuPopUpAnswer{{item}, {}});
        StyleBarClick(&record, cell.x + 10, cell.y + 5);
    };
    struct Case {
        int item;
        uint32_t bit;
    } cases[] = {{3, 0x1}, {8, 0x20}, {14, 0x800}, {15, 0x4000}, {16, 0x2000}};
    for (const Case& c : cases) {
        choose(c.item);
        EXPECT_EQ(g->flags & c.bit, 0u) << c.item << " hides its kind";
        EXPECT_EQ(pro.hide, g->flags) << c.item;
        // Built anew after the choice, since the marks are set while a menu is being built.
        Menu* menu = StyleBarPopupMenu(&record, 98);
        EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, c.item)), 0) << c.item;
        MenuRelease(menu);
        choose(c.item);
        EXPECT_EQ(g->flags & c.bit, c.bit) << c.item << " shows it again";
    }
    EXPECT_TRUE(pro.flags & kProModified);
    choose(3);
    // One kind is hidden just before, so that Show All has something to bring back.
    choose(1);
    EXPECT_EQ(g->flags, 65535u) << "Show All";

    // Notes and watermark are view options of the window, kept by the project and for new pages.
    Override<uint32_t> docOption(prf.PrfDocOption, 0);
    // Compared by exclusive or, which shows exactly the bits that changed whatever the options
    // were before. Entry 19 flips 0x2000, and entry 18 adds 0x800, which makes 0x2800 together.
    uint32_t before = record.option;
    choose(19);
    EXPECT_EQ(record.option ^ before, 0x2000u);
    EXPECT_EQ(pro.option & 0x2000, record.option & 0x2000);
    EXPECT_EQ(prf.PrfDocOption & 0x2000, record.option & 0x2000);
    choose(18);
    EXPECT_EQ(record.option ^ before, 0x2800u);
    Menu* menu = StyleBarPopupMenu(&record, 98);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 18)), (record.option & 0x800) ? 1 : 0);
    MenuRelease(menu);
}

TEST_F(WindowBars, EachCellMenuIsWrittenAsAPictureWithItsMarks) {
    ShowNewPage(3);
    GraphicRecord* g = Graphic();
    Override<uint16_t> language(UILanguages[0], kLanguageEnglish);
    ObjNewRect(g, 100, 100, 200, 100, 0);
    SelectOnlyLast(g);
    // Turned on so that the picture of the show menu has its entry for notes checked.
    record.option |= 0x800; // notes shown
    struct Shot {
        int32_t id;
        int open; // the submenu shown beside its entry
        const char* name;
    } shots[] = {
        {32, 2, "popup-line-width"}, {48, 2, "popup-fill-pattern"}, {64, 3, "popup-text-size"}, {97, 0, "popup-fields"},
        {98, 0, "popup-show"},       {323, 0, "popup-unit"},        {324, 0, "popup-scale"},
    };
    for (const Shot& s : shots) {
        Menu* menu = StyleBarPopupMenu(&record, s.id);
        ASSERT_NE(menu, nullptr) << s.id;
        // An `open` of 0 draws the menu alone; another number also draws the submenu of that
        // entry. The pictures go beside the test program.
        EXPECT_TRUE(WriteMenuPNG(menu, std::string(TestBinaryDir()) + "/" + s.name + ".png", s.open)) << s.name;
        MenuRelease(menu);
    }
    // The symbol editor's field cell and the cells without a menu give none.
    EXPECT_EQ(StyleBarPopupMenu(&record, 104), nullptr);
    // The layer cell is hit as a pop-up all the same, so code that follows a pop-up click has to
    // be ready for a null menu from this function.
    EXPECT_EQ(StyleBarPopupMenu(&record, 80), nullptr);
}
