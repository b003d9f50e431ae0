// The Layout and Special menus' commands on the project's schematic window, the toolbar's list buttons and the
// layer keys: what each choice changes in the window, the project and the preferences, and what the menus show
// afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "core/xref_links.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/reference_sync.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/selection.h"
#include "shell/drawing_menu_state.h"
#include "shell/file_menu.h"
#include "shell/layer_list.h"
#include "shell/menu_bar.h"
#include "shell/menu_state_hooks.h"
#include "shell/page_actions.h"
#include "shell/schematic_keys.h"
#include "shell/schematic_window.h"
#include "shell/special_menu.h"
#include "shell/zoom_popup.h"
#include "support/dialog_driver.h"
#include "support/menu_shot.h"
#include "support/overrides.h"
#include "support/test_paths.h"
#include "ui/text_field.h"

namespace {

constexpr int64_t kEditMenu = 258, kLayoutMenu = 260, kSpecialMenu = 262;

class LayoutSpecialMenus : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        WinShow(ProjectWindow);
        ASSERT_NE(Shown(), nullptr);
    }
    MenuItem* At(int64_t menu, int position) { return MenuGetItem(MenuFindInMainMenu(menu), position); }
    Menu* Sub(int64_t menu, int position) { return MenuItemGetSubmenu(At(menu, position)); }
    // Chooses an item as the user does: the menu state first, then the item, which must be enabled.
    void Choose(MenuItem* item) {
        MenuUpdateFront();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(MenuItemIsEnabled(item)) << MenuItemGetTitle(item);
        ASSERT_TRUE(MenuItemPerform(item)) << MenuItemGetTitle(item);
        MenuUpdateFront();
    }
    std::vector<int> Checked(Menu* sub) {
        std::vector<int> checked;
        for (int i = 1; sub && i <= MenuCountItems(sub); ++i)
            if (MenuItemGetState(MenuGetItem(sub, i)) == 1) checked.push_back(i);
        return checked;
    }
    GraphicWindowRecord* W() { return GraphicWindowRecordOf(ProjectWindow); }

    Override<uint32_t> graOption_{prf.PrfGraOption, prf.PrfGraOption};
    Override<uint32_t> docOption_{prf.PrfDocOption, prf.PrfDocOption};
    Override<uint32_t> kenFmt_{prf.PrfKenFmtIdx, prf.PrfKenFmtIdx};
    Override<uint32_t> conNumber_{prf.PrfConNumber, prf.PrfConNumber};
    Override<int32_t> spsNumber_{prf.PrfSPSNumber, prf.PrfSPSNumber};
    Override<uint32_t> pfadNumber_{prf.PrfPfadNumber, prf.PrfPfadNumber};
};

} // namespace

// Each view switch flips its bit twice; the schematic window's option word is the project's, its part flags the
// preference's, and the item's check or title follows.
TEST_F(LayoutSpecialMenus, LayoutSwitchesKeepTheirStateInTheProjectAndThePreferences) {
    struct Case {
        const char* what;
        int item;
        uint32_t option, part;  // the bit the item switches in the option word or the part flags
        const char* shownTitle; // the title while the bit is set; empty for a checked item
    } cases[] = {
        {"grid snap", 1, 0x10, 0, ""},
        {"grid lines", 3, 0x20, 0, "Hide Gridlines"},
        {"rulers", 5, 0, 0x400, "Hide Rulers"},
        {"object snap", 9, 0x08, 0, ""},
        {"info bar", 10, 0, 0x200, "Hide Object Size"},
        {"page list", 11, 0, 0x80, "Hide Page List"},
        {"layer list", 12, 0, 0x800, "Hide Layer List"},
        {"text frames", 14, 0x400, 0, "Hide Text Frames"},
        {"colours", 15, 0x100, 0, "Hide Colors"},
        {"inverted background", 16, 0x200, 0, ""},
    };
    GraphicWindowRecord* w = W();
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            uint32_t option = w->option, parts = w->head.partFlags;
            Choose(At(kLayoutMenu, c.item));
            EXPECT_EQ(w->option ^ option, c.option) << c.what << " round " << round;
            EXPECT_EQ((w->head.partFlags ^ parts) & ~kWindowPartInfoFieldOpen, c.part) << c.what;
            EXPECT_EQ(pro.option & c.option, w->option & c.option) << c.what << ": the project keeps the option";
            if (c.part) {
                EXPECT_EQ(prf.PrfGraOption & c.part, w->head.partFlags & c.part) << c.what;
            }
            bool on = ((w->option & c.option) | (w->head.partFlags & c.part)) != 0;
            if (*c.shownTitle) {
                EXPECT_EQ(MenuItemGetTitle(At(kLayoutMenu, c.item)) == c.shownTitle, on) << c.what;
            } else if (c.item != 16) {
                EXPECT_EQ(MenuItemGetState(At(kLayoutMenu, c.item)), on ? 1 : 0) << c.what;
            }
        }
    }
}

TEST_F(LayoutSpecialMenus, ZoomItemsStepWithinTheZoomSteps) {
    GraphicWindowRecord* w = W();
    Choose(At(kLayoutMenu, 18)); // Fit Page
    EXPECT_EQ(w->zoomIndex, 0);
    Choose(At(kLayoutMenu, 28)); // Zoom In from the fitted page goes to 25 %
    EXPECT_EQ(w->zoomIndex, 1);
    Choose(At(kLayoutMenu, 29)); // Zoom Out from 25 % stays
    EXPECT_EQ(w->zoomIndex, 1);
    Choose(At(kLayoutMenu, 22)); // 100 %
    EXPECT_EQ(w->zoomIndex, 4);
    EXPECT_EQ(MenuItemGetState(At(kLayoutMenu, 22)), 1);
    EXPECT_EQ(MenuItemGetState(At(kLayoutMenu, 19)), 0);
}

// The designation format by its table; the norm form shows With Prefix checked and disabled, and choosing the
// format in force changes nothing.
TEST_F(LayoutSpecialMenus, DesignationFormatsFollowTheFlagTable) {
    GraphicWindowRecord* w = W();
    struct Case {
        const char* what;
        uint32_t before;
        int item;
        uint32_t after;
    } cases[] = {
        {"manual keeps prefix and capitals", 0x4412 | 0x800, 1, 0x410},
        {"numbered", 0x10, 2, 0x402},
        {"by norm", 0x402, 3, 0x4412},
        {"by path keeps prefix", 0x12, 4, 0x14},
        {"by page keeps capitals", 0x402, 5, 0x405},
        {"terminals by norm switched", 0x402, 6, 0xC02},
        {"With Prefix under Norm clears the prefix only", 0x4412, 8, 0x4402},
        {"only capitals switched", 0x402, 9, 0x002},
    };
    for (const Case& c : cases) {
        w->displayFlags = c.before;
        // With Prefix cannot be chosen from the menu under the norm form; its handler is run directly there.
        MenuUpdateFront();
        if (MenuItemIsEnabled(MenuGetItem(Sub(kSpecialMenu, 4), c.item)))
            Choose(MenuGetItem(Sub(kSpecialMenu, 4), c.item));
        else
            SpecialKenFormatChoose(c.item);
        EXPECT_EQ(w->displayFlags, c.after) << c.what;
        EXPECT_EQ(pro.bmk, c.after) << c.what << ": the project takes the flags";
        EXPECT_EQ(prf.PrfKenFmtIdx, c.after) << c.what << ": new symbol editors start with them";
    }
    w->displayFlags = 0x4412;
    MenuUpdateFront();
    MenuItem* prefix = MenuGetItem(Sub(kSpecialMenu, 4), 8);
    EXPECT_FALSE(MenuItemIsEnabled(prefix));
    EXPECT_EQ(MenuItemGetState(prefix), 1);
    EXPECT_EQ(Checked(Sub(kSpecialMenu, 4)), (std::vector<int>{3, 8, 9}));

    ProMarkSaved();
    uint32_t bmk = pro.bmk;
    Choose(MenuGetItem(Sub(kSpecialMenu, 4), 3)); // the format already in force
    EXPECT_EQ(pro.bmk, bmk);
    EXPECT_FALSE((pro.flags & kProModified)) << "nothing relabelled, nothing to save";
    w->displayFlags = 0x404;
    MenuUpdateFront();
    EXPECT_FALSE(MenuItemIsEnabled(At(kSpecialMenu, 5))) << "renumbering needs a numbered format";
}

TEST_F(LayoutSpecialMenus, RenumberingAsksFirstAndNumberingModesAreKept) {
    W()->displayFlags = 0x402;
    CountAlerts();
    Choose(At(kSpecialMenu, 5));
    ASSERT_EQ(alerts_.size(), 1u) << "alert 9130 asks before the designations change";
    EXPECT_TRUE((pro.flags & kProModified));

    Choose(MenuGetItem(Sub(kSpecialMenu, 11), 3));
    EXPECT_EQ(prf.PrfConNumber, 2u);
    EXPECT_EQ(pro.connum & 7, 2u);
    EXPECT_EQ(Checked(Sub(kSpecialMenu, 11)), std::vector<int>{3});
    for (auto [item, radix] : {std::pair{1, 8}, {2, 10}, {3, 16}}) {
        Choose(MenuGetItem(Sub(kSpecialMenu, 12), item));
        EXPECT_EQ(prf.PrfSPSNumber, radix);
        EXPECT_EQ(Checked(Sub(kSpecialMenu, 12)), std::vector<int>{item});
    }
}

// Circuit paths: 8 or 10 paths divide the drawing; every reference on the page takes the position code of its
// column; "Other …" takes the dialog's start and width.
TEST_F(LayoutSpecialMenus, CircuitPathsRecomputeThePositionCodesOfThePage) {
    GraphicRecord* g = Shown();
    auto codesFollow = [&](const char* what) {
        int32_t refs = 0;
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            SymRef r;
            if (!SymRefGetRecord(i, r) || r.kind == 0 || r.pgeRef != uint32_t(g->owner)) continue;
            ++refs;
            EXPECT_EQ(r.lage, SymRefPathCode(g, float(r.ptH))) << what << " reference " << i;
        }
        return refs;
    };
    Choose(MenuGetItem(Sub(kSpecialMenu, 16), 2));
    EXPECT_EQ(prf.PrfPfadNumber, 10u);
    EXPECT_EQ(int32_t(g->page.w / g->pfad.w), 10);
    EXPECT_EQ(Checked(Sub(kSpecialMenu, 16)), std::vector<int>{2});
    EXPECT_GT(codesFollow("ten paths"), 0) << "the sample page holds symbols";
    Choose(MenuGetItem(Sub(kSpecialMenu, 16), 1));
    EXPECT_EQ(prf.PrfPfadNumber, 8u);
    codesFollow("eight paths");

    float width = g->pfad.w;
    DialogScript({[&](Win* d) {
                      ControlClick(Control(d, 11));
                      PressOK(d);
                  },
                  0});
    Choose(MenuGetItem(Sub(kSpecialMenu, 16), 3));
    EXPECT_GT(g->pfad.w, width) << "one step wider";
    codesFollow("other width");

    // With a first column at x 100 and 50 wide on page 3: x 100 is column 0, x 249 column 2.
    GraphicRecord probe = *g;
    probe.owner = 0;
    probe.pageNumber = 3;
    probe.pfad.x = 100;
    probe.pfad.w = 50;
    EXPECT_EQ(SymRefPathCode(&probe, 100), 30);
    EXPECT_EQ(SymRefPathCode(&probe, 249), 32);
    probe.pfad.w = 0;
    EXPECT_EQ(SymRefPathCode(&probe, 249), 30) << "without paths the page's code alone";
}

TEST_F(LayoutSpecialMenus, RenamingThePlantNameOfTheShownPage) {
    uint32_t page = PgeFindShown();
    ASSERT_NE(page, 0u);
    std::string offered;
    DialogScript({[&](Win* d) {
                      offered = Text(d, 6);
                      TypeKeys(d, 6, "=NEW");
                      PressOK(d);
                  },
                  0});
    Choose(At(kSpecialMenu, 6));
    ShortString name;
    PgeGetAnlText(name, page, pro.bmk);
    EXPECT_NE(ShortStringToStd(name).find("NEW"), std::string::npos) << ShortStringToStd(name);
    EXPECT_TRUE((pro.flags & kProModified));

    // Cancel changes nothing.
    DialogScript({[&](Win* d) { PressCancel(d); }, 0});
    Choose(At(kSpecialMenu, 7));
    ShortString after;
    PgeGetAnlText(after, page, pro.bmk);
    EXPECT_EQ(ShortStringToStd(after), ShortStringToStd(name));
}

// Buttons 592 to 596 open their list, or bring it to the front when it is open.
TEST_F(LayoutSpecialMenus, ListButtonsOpenOrRaiseTheirLists) {
    for (int32_t id = 592; id <= 596; ++id) {
        uint32_t kind = uint32_t(id - 587);
        uint32_t beeps = WinBeepCount();
        ShellNumberedCommand(W(), id, 0);
        Win* list = ListWindowOfKind(kind);
        ASSERT_NE(list, nullptr) << id;
        EXPECT_EQ(GetWindowKind(FrontDocumentWindow()), kind) << id;
        EXPECT_EQ(WinBeepCount(), beeps) << id;
        WindowShowAndSelect(ProjectWindow);
        ShellNumberedCommand(W(), id, 0);
        EXPECT_EQ(ListWindowOfKind(kind), list) << id << ": the same window again";
        EXPECT_EQ(FrontDocumentWindow(), list) << id;
        WindowShowAndSelect(ProjectWindow);
    }
}

TEST_F(LayoutSpecialMenus, LayerKeysMoveTheCurrentLayer) {
    GraphicRecord* g = Shown();
    constexpr uint32_t kBoth = kKeyCommand | kKeyOption;
    // Four layers, the current one in the middle: it can move either way.
    while (LayerCount(g) < 4)
        ASSERT_GE(LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, ShortStringFrom("L")), 1);
    g->layer = int16_t(LayerCount(g) - 2);
    int32_t current = g->layer;
    EXPECT_EQ(SchematicLayerKey(ProjectWindow, kKeyCommand, kLayerKeyDown), kWindowEventNotHandled)
        << "Command alone is no layer key";
    EXPECT_EQ(SchematicLayerKey(ProjectWindow, kBoth, 12), kWindowEventNotHandled) << "another key";
    EXPECT_EQ(SchematicLayerKey(ProjectWindow, kBoth, kLayerKeyDown), 0);
    EXPECT_NE(g->layer, current);
    EXPECT_EQ(SchematicLayerKey(ProjectWindow, kBoth, kLayerKeyUp), 0);
    EXPECT_EQ(g->layer, current);
    // The top layer cannot move further up: the key is passed on.
    g->layer = int16_t(LayerCount(g) - 1);
    int32_t up = SchematicLayerKey(ProjectWindow, kBoth, kLayerKeyUp);
    g->layer = 1;
    int32_t down = SchematicLayerKey(ProjectWindow, kBoth, kLayerKeyDown);
    EXPECT_TRUE(up == kWindowEventNotHandled || down == kWindowEventNotHandled) << "one end does not move";
}

// While a bar field or the in-place editor is open the Edit menu offers the text commands; Paste in Position,
// Duplicate and the translation items are off and the spelling item checks the preference.
TEST_F(LayoutSpecialMenus, AnOpenTextTurnsTheEditMenuToItsTextRules) {
    GraphicWindowRecord* w = W();
    Override<uint32_t> app{prf.PrfAppOption, prf.PrfAppOption | 0x2000};
    struct Case {
        const char* what;
        int16_t fieldMode;
    } cases[] = {{"info-bar field", 3}, {"find-bar field", 4}};
    for (const Case& c : cases) {
        w->fieldMode = c.fieldMode;
        MenuUpdateFront();
        for (int item : {6, 11, 21, 22})
            EXPECT_FALSE(MenuItemIsEnabled(At(kEditMenu, item))) << c.what << " item " << item;
        for (int item : {1, 3, 4, 5, 7, 9, 10, 13, 14}) {
            MenuItem* it = At(kEditMenu, item);
            if (MenuItemHasAction(it) || MenuItemGetSubmenu(it)) {
                EXPECT_TRUE(MenuItemIsEnabled(it)) << c.what << " item " << item;
            }
        }
        EXPECT_EQ(MenuItemGetState(At(kEditMenu, 19)), 1) << c.what;
        EditMenuUpdateTextBar();
        EXPECT_FALSE(MenuItemIsEnabled(At(kEditMenu, 11))) << c.what;
    }
    w->fieldMode = 0;
    MenuUpdateFront();
    EXPECT_EQ(MenuItemGetState(At(kEditMenu, 19)), 1) << "the drawing rules check spelling too";
    prf.PrfAppOption &= ~0x2000u;
    MenuUpdateFront();
    EXPECT_EQ(MenuItemGetState(At(kEditMenu, 19)), 0);
}

// The find item: enabled for the kinds that find, checked while the find bar shows.
TEST_F(LayoutSpecialMenus, TheFindItemFollowsTheFindBar) {
    MenuUpdateFront();
    MenuItem* find = At(kEditMenu, 16);
    EditMenuUpdateFind(ProjectWindow, 0x1000);
    EXPECT_EQ(MenuItemGetState(find), 1);
    EditMenuUpdateFind(ProjectWindow, 0);
    EXPECT_EQ(MenuItemGetState(find), 0);
    EditMenuUpdateFind(nullptr, 0x1000);
    EXPECT_FALSE(MenuItemIsEnabled(find));
    EXPECT_EQ(MenuItemGetState(find), 0);
}

// The zoom menu checks the window's zoom; each entry sets its step, Zoom In and Out stop at the ends.
TEST_F(LayoutSpecialMenus, TheZoomPopUpChecksTheZoomAndStepsWithinItsEnds) {
    GraphicWindowRecord* w = W();
    struct Case {
        int16_t from;
        int32_t entry;
        int16_t to;
    } cases[] = {
        {0, 11, 1},   // Zoom In from Fit Page: 25 %
        {1, 12, 1},   // Zoom Out at 25 % stays
        {4, 12, 3},   // 100 % down to 75 %
        {10, 11, 11}, // up to 1600 %
        {11, 11, 11}, // and no further
        {3, 1, 0},    // Fit Page
        {0, 10, 9},   // 800 %
    };
    for (const Case& c : cases) {
        w->zoomIndex = c.from;
        int32_t marked = 0;
        Menu* menu = ZoomPopupMenu(w, &marked);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(marked, c.from + 1);
        EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, c.from + 1)), 1);
        EXPECT_EQ(MenuCountItems(menu), 12);
        MenuRelease(menu);
        ZoomPopupChoose(w, c.entry);
        EXPECT_EQ(w->zoomIndex, c.to) << c.from << " entry " << c.entry;
    }
    // A click on the zoom box opens the menu there: entry 5 is 100 %.
    w->zoomIndex = 0;
    FloatRect box;
    GraphicWindowZoomBoxFrame(box, w);
    MenuScriptPopUp({{5}, {}});
    GraphicWindowContentClick(ProjectWindow, WinMouseEvent{}, box.x + box.w / 2, box.y + box.h / 2, 1);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "the click reached the zoom box";
    EXPECT_EQ(w->zoomIndex, 4);
    EXPECT_EQ(MenuItemGetState(At(kLayoutMenu, 22)), 1) << "the Layout menu follows";

    w->zoomIndex = 4;
    std::filesystem::create_directories(std::string(TestBinaryDir()) + "/menus");
    Menu* menu = ZoomPopupMenu(w, nullptr);
    EXPECT_TRUE(WriteMenuPNG(menu, std::string(TestBinaryDir()) + "/menus/zoom_popup.png"));
    MenuRelease(menu);
}

// Every menu of the bar in German, English and French over a schematic with a selection, written to menus/ in the
// build folder.
TEST_F(LayoutSpecialMenus, EveryMenuIsPicturedInEachLanguage) {
    GraphicRecord* g = Shown();
    for (int32_t i = 1; i <= 3 && i <= ObjIndexCount(g); ++i)
        ObjSelect(g, ObjIndexEntry(g, i));
    std::filesystem::create_directories(std::string(TestBinaryDir()) + "/menus");
    struct Language {
        uint16_t code;
        const char* name;
    } languages[] = {{kLanguageGerman, "de"}, {kLanguageEnglish, "en"}, {kLanguageFrench, "fr"}};
    for (const Language& l : languages) {
        UILanguages[0] = l.code;
        MenuBarSet(nullptr);
        AppBuildMenus();
        MenuUpdateFront();
        for (int64_t id = 257; id <= 264; ++id) {
            Menu* menu = MenuFindInMainMenu(id);
            ASSERT_NE(menu, nullptr) << id;
            // The submenus of the Layout grid width and the Special designation format are shown open.
            int open = id == kLayoutMenu ? 2 : id == kSpecialMenu ? 4 : 0;
            std::string path =
                std::string(TestBinaryDir()) + "/menus/menu_" + std::to_string(id) + "_" + l.name + ".png";
            EXPECT_TRUE(WriteMenuPNG(menu, path, open)) << path;
        }
    }
    UILanguages[0] = kLanguageEnglish;
    MenuBarSet(nullptr);
    AppBuildMenus();
}

namespace {

// The positions of the menu's enabled items.
std::vector<int> EnabledItems(int64_t id) {
    std::vector<int> on;
    Menu* m = MenuFindInMainMenu(id);
    for (int i = 1; m && i <= MenuCountItems(m); ++i)
        if (MenuItemIsEnabled(MenuGetItem(m, i)) && !MenuItemIsSeparator(MenuGetItem(m, i))) on.push_back(i);
    return on;
}

std::vector<int> Range(int first, int last, std::vector<int> except = {}) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        if (std::find(except.begin(), except.end(), i) == except.end()) out.push_back(i);
    return out;
}

} // namespace

// The Layout, Page and Special menus by situation: what is enabled and checked for the front window. The layout
// separators are 4, 8, 13 and 17; the Special ones 3, 8, 13 and 15; the Page ones 7 and 12.
TEST_F(LayoutSpecialMenus, MenuStateBySituation) {
    GraphicWindowRecord* w = W();
    GraphicRecord* g = Shown();
    const std::vector<int> allLayout = Range(1, 29, {4, 8, 13, 17});
    const std::vector<int> allSpecial = Range(1, 16, {3, 8, 13, 15});
    struct Case {
        const char* what;
        std::function<void()> set;
        std::vector<int> layout, page, special;
    };
    uint32_t first = PgeFindFirst(), last = PgeFindLast();
    ASSERT_NE(first, last) << "the sample has more than one page";
    std::vector<Case> cases = {
        {"schematic on the first page, numbered format",
         [&] {
             if (uint32_t(g->owner) != first) DocGoToPage(g, first);
             w->displayFlags = 0x402;
         },
         allLayout, Range(1, 13, {3, 7, 12}), allSpecial},
        {"schematic on the last page, manual format",
         [&] {
             DocGoToPage(w->graphic, last);
             w->displayFlags = 0;
         },
         allLayout, Range(1, 13, {5, 7, 12}), Range(1, 16, {3, 5, 8, 13, 15})},
        {"an open bar field",
         [&] { w->barField = WinGetContentView(ProjectWindow); },
         {},
         Range(1, 13, {5, 7, 12}),
         Range(1, 16, {3, 5, 8, 13, 15})},
    };
    for (const Case& c : cases) {
        c.set();
        MenuUpdateFront();
        EXPECT_EQ(EnabledItems(kLayoutMenu), c.layout) << c.what;
        EXPECT_EQ(EnabledItems(261), c.page) << c.what;
        EXPECT_EQ(EnabledItems(kSpecialMenu), c.special) << c.what;
        w->barField = nullptr;
    }
    // First and last page carry their checks.
    DocGoToPage(W()->graphic, first);
    MenuUpdateFront();
    EXPECT_EQ(MenuItemGetState(At(261, 2)), 1);
    EXPECT_EQ(MenuItemGetState(At(261, 6)), 0);

    // With the unit pt only 1 : 1 of the scale can be chosen.
    W()->graphic->unit = 0;
    MenuUpdateFront();
    Menu* scale = Sub(kLayoutMenu, 7);
    ASSERT_NE(scale, nullptr);
    for (int i = 1; i <= MenuCountItems(scale); ++i)
        EXPECT_EQ(MenuItemIsEnabled(MenuGetItem(scale, i)), i == 1) << "scale item " << i;

    // Each list window: the drawing menus are off, and a key of a disabled item does nothing.
    for (uint32_t kind = kWindowDeviceList; kind <= kWindowCabinet; ++kind) {
        Win* list = ListWindowShow(kind);
        ASSERT_NE(list, nullptr) << kind;
        MenuUpdateFront();
        EXPECT_EQ(EnabledItems(kLayoutMenu), std::vector<int>{}) << kind;
        EXPECT_EQ(EnabledItems(261), std::vector<int>{}) << kind;
        EXPECT_EQ(EnabledItems(kSpecialMenu), std::vector<int>{}) << kind;
        uint32_t option = W()->option;
        WinKeyEvent key;
        key.character = 'r';
        key.baseCharacter = 'r';
        key.modifiers = WinModCommand;
        EXPECT_FALSE(MenuBarHandleKey(key)) << kind << ": Command-R is the grid item's, disabled here";
        EXPECT_EQ(W()->option, option) << kind;
    }
    // No window in front at all: every drawing menu is off.
    for (Win* win : WinList())
        if (win != ProjectWindow) WinHide(win);
    WinHide(ProjectWindow);
    MenuUpdateAll(nullptr);
    EXPECT_EQ(EnabledItems(kLayoutMenu), std::vector<int>{});
    EXPECT_EQ(EnabledItems(261), std::vector<int>{});
    EXPECT_EQ(EnabledItems(kSpecialMenu), std::vector<int>{});
}

// The Edit menu in front of each list window: Select All always; Deselect All with a selected row; Cut, Copy, Paste
// and Delete only where rows go to the clipboard (the article master); the find items in the page index, the device
// and parts lists and the article master, Find & Replace checked while the find bar shows, Find Next and Previous
// with a find text; the translation items are off.
TEST_F(LayoutSpecialMenus, TheEditMenuOfListWindowsFollowsKindRowsAndFindBar) {
    ArtFree();
    ArtCreateTable();
    ArtIndexRebuild();
    int32_t record = ArtAppendRecord();
    ArtSetFlagsChar(record, 0);
    ShortString key = ShortStringFrom("K1");
    ArtReplaceField(key, ArtRecordAt(ArtIndexCount()), 4);
    struct Case {
        uint32_t kind;
        bool rowSelected, findBar, findText;
        std::vector<int> on;
        int findChecked;
    } cases[] = {
        {kWindowPageIndex, false, false, true, {9, 16, 17, 18}, 0},
        {kWindowPageIndex, true, false, false, {9, 10, 16}, 0},
        {kWindowPageIndex, false, true, false, {9, 16}, 1},
        {kWindowDeviceList, false, false, true, {9, 16, 17, 18}, 0},
        {kWindowDeviceList, true, false, false, {9, 10, 16}, 0},
        {kWindowDeviceList, false, true, true, {9, 16, 17, 18}, 1},
        {kWindowPartsList, false, false, false, {9, 16}, 0},
        {kWindowPartsList, true, true, true, {9, 10, 16, 17, 18}, 1},
        {kWindowTerminalPlan, false, false, true, {9}, 0},
        {kWindowTerminalPlan, true, true, true, {9, 10}, 0},
        {kWindowConnectionList, false, false, true, {9}, 0},
        {kWindowConnectionList, true, false, true, {9, 10}, 0},
        {kWindowCabinet, false, false, true, {9}, 0},
        {kWindowCabinet, true, false, false, {9, 10}, 0},
        {kWindowArticles, false, false, true, {9, 16, 17, 18}, 0},
        {kWindowArticles, true, false, false, {3, 4, 5, 7, 9, 10, 16}, 0},
        {kWindowArticles, false, true, true, {9, 16, 17, 18}, 1},
    };
    for (const Case& c : cases) {
        Win* list = c.kind == kWindowArticles ? WindowArticlesCommand() : ListWindowShow(c.kind);
        ASSERT_NE(list, nullptr) << c.kind;
        WinSelect(list);
        ListWindowRecord* r = ListRecordOf(list);
        ASSERT_NE(r, nullptr) << c.kind;
        ASSERT_EQ(FrontDocumentWindow(), list) << c.kind;
        PgeClearMarks();
        r->markedCount = 0;
        r->selection[0] = r->selection[1] = r->selection[3] = 1;
        r->selection[2] = c.rowSelected ? 1 : 0;
        if (bool(r->flags & kListFindBar) != c.findBar) ListToggleFindBar(r);
        FindSetTextUTF8(c.findText ? "K" : "");
        MenuUpdateFront();
        std::string what = "kind " + std::to_string(c.kind) + (c.rowSelected ? ", a row selected" : "") +
                           (c.findBar ? ", find bar shown" : "") + (c.findText ? ", a find text" : "");
        EXPECT_EQ(EnabledItems(kEditMenu), c.on) << what;
        EXPECT_EQ(MenuItemGetState(At(kEditMenu, 16)), c.findChecked) << what;
        if (r->flags & kListFindBar) ListToggleFindBar(r);
        r->selection[2] = 0;
    }
    FindSetTextUTF8("");

    // The keys follow the menu: Command-Option-F shows the page index's find bar, and shows none in the terminal plan.
    WinKeyEvent findKey;
    findKey.character = findKey.baseCharacter = 'f';
    findKey.modifiers = WinModCommand | WinModOption;
    for (uint32_t kind : {kWindowPageIndex, kWindowTerminalPlan}) {
        Win* list = ListWindowShow(kind);
        WinSelect(list);
        ListWindowRecord* r = ListRecordOf(list);
        ASSERT_NE(r, nullptr);
        MenuUpdateFront();
        EXPECT_EQ(MenuBarHandleKey(findKey), kind == kWindowPageIndex) << kind;
        EXPECT_EQ(bool(r->flags & kListFindBar), kind == kWindowPageIndex) << kind;
        EXPECT_EQ(MenuItemGetState(At(kEditMenu, 16)), kind == kWindowPageIndex ? 1 : 0) << kind;
        if (r->flags & kListFindBar) ListToggleFindBar(r);
    }
    for (uint32_t kind : {kWindowPageIndex, kWindowDeviceList, kWindowPartsList, kWindowTerminalPlan,
                          kWindowConnectionList, kWindowCabinet})
        if (Win* w = ListWindowOfKind(kind)) ListCloseWindow(w);
    if (Win* w = ArtWindowGet()) ListCloseWindow(w);
    ArtFree();
}

// A symbol editor in front: the Special menu offers only the designation format and the I/O numbering, the Layout
// menu neither the page list nor the layer list; a format chosen there changes that window alone.
TEST_F(LayoutSpecialMenus, TheSymbolEditorKeepsItsDesignationFormatToItself) {
    constexpr uint32_t kTagSym = 0x7753796D; // 'wSym'
    Win* editor = GraphicWindowCreate(40, 40, 900, 700, kTagSym, kWindowSymbolEditor, 0);
    ASSERT_NE(editor, nullptr);
    GraphicRecord* canvas = GraphicCreateCanvas(1);
    ASSERT_NE(canvas, nullptr);
    GraphicWindowSetGraphic(editor, canvas);
    WindowShowAndSelect(editor);
    ASSERT_EQ(FrontDocumentWindow(), editor);
    GraphicWindowRecord* sym = GraphicWindowRecordOf(editor);
    sym->displayFlags = 0x402;
    MenuUpdateFront();
    EXPECT_EQ(EnabledItems(kSpecialMenu), (std::vector<int>{4, 12}));
    EXPECT_EQ(EnabledItems(kLayoutMenu), Range(1, 29, {4, 8, 11, 12, 13, 17}));
    uint32_t bmk = pro.bmk, kept = prf.PrfKenFmtIdx;
    Choose(MenuGetItem(Sub(kSpecialMenu, 4), 5));
    EXPECT_EQ(sym->displayFlags, 0x405u);
    EXPECT_EQ(pro.bmk, bmk) << "the project keeps its flags";
    EXPECT_EQ(prf.PrfKenFmtIdx, kept) << "new symbol editors keep theirs";
    // Hiding the rulers here is remembered for the next window; the page and layer lists do nothing here.
    uint32_t parts = sym->head.partFlags;
    Choose(At(kLayoutMenu, 5));
    EXPECT_EQ(sym->head.partFlags ^ parts, 0x400u);
    EXPECT_EQ(prf.PrfGraOption & 0x400, sym->head.partFlags & 0x400);
    SpecialPfadChoose(2);
    SpecialToggleTrace();
    EXPECT_EQ(sym->option & 0x40, 0u) << "tracing belongs to the schematic";
    GraphicWindowDispose(editor);
    GraphicDispose(canvas);
}

// A potential leaving the shown page ("forward") whose link was lost finds its continuation on the next page again.
TEST_F(LayoutSpecialMenus, ReassigningInterruptionPointsLinksThemAgain) {
    GraphicRecord* g = Shown();
    uint32_t shown = uint32_t(g->owner);
    uint32_t other = 0;
    for (uint32_t p = 1; p <= PgeCount(); ++p)
        if (p != shown && PgeGetNumber(p) > PgeGetNumber(shown)) other = p;
    ASSERT_NE(other, 0u) << "a page after the shown one";
    // The sample's own interruption points go, so that the pair below is alone.
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        uint32_t low = SymRefGetKind(i) & kRefKindMask;
        if (low == kRefForward || low == kRefBackward) SymRefDelete(i);
    }
    ShortString label = ShortStringFrom("L9");
    SymRef forward{}, backward{};
    forward.kind = kRefForward;
    forward.pgeRef = shown;
    forward.lage = PgeGetNumber(shown) * 10 + 9;
    forward.ansRef = PinAppendLabel(0, label);
    backward.kind = kRefBackward;
    backward.pgeRef = other;
    backward.lage = PgeGetNumber(other) * 10;
    backward.ansRef = PinAppendLabel(0, label);
    uint32_t f = SymRefAdd(forward), b = SymRefAdd(backward);
    ASSERT_EQ(SymRefGetMain(f), 0u);
    ProMarkSaved();
    Choose(At(kSpecialMenu, 14));
    EXPECT_EQ(SymRefGetMain(f), b);
    EXPECT_EQ(SymRefGetMain(b), f);
    EXPECT_TRUE(pro.flags & kProModified);
}
