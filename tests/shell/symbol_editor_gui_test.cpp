// The symbol editor window: closing it frees its record and its drawing; the kind cell of its tool bar pops up the
// kind menu, whose choice changes the kind and the article types item; the Insert cell of its style bar places
// fields; commands 528, 533 and 534; the rail and conduit pop-ups of a context click and the field dialogs of a
// double click. Screenshots of the editor with every field kind and of its two pop-ups, in German and English, go
// into the build folder.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/hit_test.h"
#include "editing/object_clicks.h"
#include "editing/symbol_editor_fields.h"
#include "editing/symbol_fields.h"
#include "editing/text_edit_hooks.h"
#include "editing/transform.h"
#include "library/library_actions.h"
#include "library/library_folder.h"
#include "lists/label_refresh.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "shell/graphic_window_bars.h"
#include "shell/help_menu.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "shell/special_menu.h"
#include "shell/symbol_editor_commands.h"
#include "support/dialog_driver.h"
#include "support/menu_shot.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/item_bar.h"
#include "ui/popup_menus.h"
#include "ui/symbol_kind_menu.h"

namespace {

// The front document window when it is a symbol editor (the one just opened comes to the front), else none.
Win* FrontSymbolEditor() {
    Win* front = FrontDocumentWindow();
    return GetWindowKind(front) == kWindowSymbolEditor ? front : nullptr;
}

class SymbolEditor : public ProjectWindowTest {
protected:
    Win* Open(uint32_t kind, const char* title = "Test") {
        GraphicRecord* canvas = GraphicCreateCanvas(0);
        canvas->symKind = kind;
        SymbolFieldAllowances(canvas);
        Win* window = SymbolWindowOpen(canvas, ShortStringFrom(title));
        EXPECT_NE(window, nullptr);
        if (window) WindowSetModified(window, false);
        Pump();
        return window;
    }
    static void Pump() {
        for (int i = 0; i < 10; ++i)
            WinProcessEvents();
    }
    static GraphicWindowRecord* Rec(Win* window) { return GraphicWindowRecordOf(window); }
    static int32_t IndexOf(ItemBar* bar, int32_t id) {
        for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
            if (ItemBarGetItemId(bar, i) == id) return i;
        return 0;
    }
    static bool Enabled(ItemBar* bar, int32_t i) { return (ItemBarGetItem(bar, i)->flags & kItemEnabled) != 0; }
    static int32_t Live(GraphicRecord* g, uint8_t code) {
        int32_t n = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == code) ++n;
        }
        return n;
    }
    static int32_t First(GraphicRecord* g, uint8_t code) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == code) return i;
        }
        return 0;
    }
    // A point of the page view where the hit test finds the entry.
    static GfxPoint PointOn(GraphicRecord* g, int32_t index) {
        ObjectEntry* e = ObjIndexEntry(g, index);
        float sx = g->view.w / g->page.w, sy = g->view.h / g->page.h;
        for (int y = e->top; y <= e->bottom; ++y)
            for (int x = e->left; x <= e->right; ++x) {
                float vx = g->view.x + (x - g->page.x) * sx, vy = g->view.y + (y - g->page.y) * sy;
                if (GraphicHitObject(g, vx, vy) && (g->selIndex == index || g->objIndex == index)) return {vx, vy};
            }
        return {-1, -1};
    }
};

// A new symbol is a graphic that may take its general texts and connection points.
TEST_F(SymbolEditor, ANewSymbolHasTheAllowancesOfAGraphic) {
    LibraryNewSymbol();
    Win* window = FrontSymbolEditor();
    ASSERT_NE(window, nullptr);
    GraphicRecord* g = Rec(window)->graphic;
    EXPECT_EQ(g->symKind, 0u);
    EXPECT_EQ(g->fieldSlots[13], 16);
    EXPECT_EQ(g->fieldSlots[0], 32);
    EXPECT_TRUE(SymbolInsertField(g, 1));
    EXPECT_TRUE(SymbolInsertField(g, 6));
}

// The window goes with its record and its drawing; the sanitizer run finds no block left behind.
TEST_F(SymbolEditor, ClosingTheWindowFreesItsRecordAndItsDrawing) {
    Win* window = Open(0xD01);
    ASSERT_NE(window, nullptr);
    GraphicRecord* g = Rec(window)->graphic;
    ASSERT_TRUE(SymbolInsertField(g, 3));
    ASSERT_TRUE(SymbolInsertField(g, 11));
    WindowSetModified(window, false);
    EXPECT_EQ(WindowCloseByKind(window), 0);
    EXPECT_EQ(WindowCountKind(kWindowSymbolEditor), 0);
}

TEST_F(SymbolEditor, TheKindCellChangesTheKindAndTheArticleTypesItemFollows) {
    Win* window = Open(0xD01);
    ASSERT_NE(window, nullptr);
    GraphicWindowRecord* w = Rec(window);
    GraphicRecord* g = w->graphic;
    ASSERT_TRUE(SymbolInsertField(g, 3));
    ASSERT_EQ(Live(g, 0xC3), 1);
    WindowSetModified(window, false);
    int32_t kindCell = IndexOf(w->toolBar, kSymbolKindCell);
    int32_t articles = IndexOf(w->toolBar, kCommandArticleTypes);
    ASSERT_GT(kindCell, 0);
    ASSERT_GT(articles, 0);
    EXPECT_TRUE(Enabled(w->toolBar, articles)) << "a contactor carries article types";

    MenuScriptPopUp({{22}, {}}); // "Termination point extern"
    GraphicWindowCellPopup(w, w->toolBar, kindCell);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
    EXPECT_EQ(g->symKind & 0xFFF, 0x900u);
    EXPECT_FALSE(Enabled(w->toolBar, articles)) << "an interruption point has none";
    EXPECT_TRUE(WinIsModified(window));

    MenuScriptPopUp({{8, 19}, {}}); // contact, "Analog Output"
    GraphicWindowCellPopup(w, w->toolBar, kindCell);
    EXPECT_EQ(g->symKind & 0xFFF, 0x513u);
    EXPECT_EQ(Live(g, 0xC3), 0) << "a contact has no location";
    MenuScriptPopUp({{7, 3}, {}}); // contactor "C"
    GraphicWindowCellPopup(w, w->toolBar, kindCell);
    EXPECT_EQ(g->symKind & 0xFFF, 0xD03u);
    EXPECT_EQ(Live(g, 0xC3), 1) << "the location is back";
    EXPECT_TRUE(Enabled(w->toolBar, articles));
}

TEST_F(SymbolEditor, TheInsertCellPlacesTheChosenField) {
    Win* window = Open(0xC01);
    ASSERT_NE(window, nullptr);
    GraphicWindowRecord* w = Rec(window);
    GraphicRecord* g = w->graphic;
    int32_t insert = IndexOf(w->styleBar, kSymbolInsertCell);
    ASSERT_GT(insert, 0);
    GraphicWindowSetTool(w, 3);
    MenuScriptPopUp({{3}, {}});
    GraphicWindowCellPopup(w, w->styleBar, insert);
    EXPECT_EQ(Live(g, 0xC1), 1);
    EXPECT_EQ(Live(g, 0xC3), 1);
    EXPECT_EQ(w->tool, 0u) << "the selection tool follows an insert";
    MenuScriptPopUp({{9, 2}, {}}); // article data, "Power P"
    GraphicWindowCellPopup(w, w->styleBar, insert);
    ASSERT_EQ(Live(g, 0xC7), 1);
    EXPECT_EQ(ItemU32(ObjFindMainItem(g, ObjIndexEntry(g, First(g, 0xC7))->offset), offsetof(FieldItemHead, argument)),
              8u);
    // The designation item is disabled now: the pop-up's choice of it makes nothing.
    MenuScriptPopUp({{3}, {}});
    GraphicWindowCellPopup(w, w->styleBar, insert);
    EXPECT_EQ(Live(g, 0xC1), 1);
}

// A designation format chosen with a symbol editor in front is the window's alone: its canvas draws its designation,
// location and contact fields again, and the project keeps its own format.
TEST_F(SymbolEditor, ADesignationFormatRedrawsTheCanvasLabels) {
    Win* window = Open(0xC01);
    ASSERT_NE(window, nullptr);
    GraphicWindowRecord* w = Rec(window);
    GraphicRecord* g = w->graphic;
    ASSERT_TRUE(SymbolInsertField(g, 3));
    ASSERT_EQ(Live(g, 0xC1), 1);
    ASSERT_EQ(Live(g, 0xC3), 1);
    std::set<uint8_t> redrawn;
    LabelRefreshSetRedrawObserver([&](const GraphicRecord* r, int32_t i) {
        if (r == g) redrawn.insert(ObjStatusKind(ObjIndexEntry(g, i)->status));
    });
    const uint32_t bmk = pro.bmk;
    w->displayFlags = 0x10;
    SpecialKenFormatChoose(2); // numbered
    LabelRefreshSetRedrawObserver({});
    EXPECT_EQ(w->displayFlags, 0x402u);
    EXPECT_EQ(pro.bmk, bmk) << "the project's format is not the editor's";
    EXPECT_EQ(redrawn, (std::set<uint8_t>{0xC1, 0xC3}));
}

// A layout symbol's insert pop-up: the fullest edition offers rails and wire ducts after the free texts, the smallest
// ends with the free texts (item 14), makes no rail or duct when asked, and checks nothing for a rail that came with a
// symbol of another edition.
TEST_F(SymbolEditor, TheSmallestEditionsInsertPopUpEndsBeforeRailsAndDucts) {
    struct Restore {
        ~Restore() { EditionSet(Edition::Zarvo); }
    } restore;
    struct Row {
        Edition edition;
        int items;
        std::vector<int64_t> submenus; // the tags of the items with a submenu
        bool makesRails;
        int checked; // the item checked with the rail selected; 0 none
    } rows[] = {
        {Edition::Zarvo, 17, {105, 106, 107}, true, 16},
        {Edition::Fennik, 14, {105}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.edition));
        // The rail is made in the fullest edition, so that the smallest finds one in the symbol it edits.
        EditionSet(Edition::Zarvo);
        Win* window = Open(0x4801, "Schrank");
        ASSERT_NE(window, nullptr);
        GraphicWindowRecord* w = Rec(window);
        GraphicRecord* g = w->graphic;
        ASSERT_TRUE(SymbolInsertRail(g, 1));
        EditionSet(row.edition);

        Menu* insert = MenuCreate("Insert");
        InsertPopupFill(insert, kSymbolInsertCell);
        SymbolInsertMenuUpdate(insert, g);
        EXPECT_EQ(MenuCountItems(insert), row.items);
        std::vector<int64_t> submenus;
        int checked = 0;
        for (int i = 1; i <= MenuCountItems(insert); ++i) {
            MenuItem* item = MenuGetItem(insert, i);
            if (MenuItemGetSubmenu(item)) submenus.push_back(MenuItemGetTag(item));
            if (MenuItemGetState(item) == 1) checked = i;
        }
        EXPECT_EQ(submenus, row.submenus);
        EXPECT_EQ(checked, row.checked) << "the item of the selected rail";
        MenuRelease(insert);
        if (row.edition == Edition::Fennik) {
            // The smallest edition's state pass ends at item 14: given a pop-up that still holds the rail and duct
            // items (filled as the fullest edition fills it), it leaves them as they were, unchecked and off,
            // although the symbol is a layout symbol and its rail is selected.
            EditionSet(Edition::Zarvo);
            Menu* full = MenuCreate("Insert");
            InsertPopupFill(full, kSymbolInsertCell);
            EditionSet(row.edition);
            ASSERT_EQ(MenuCountItems(full), 17);
            for (int i : {16, 17})
                MenuItemSetEnabled(MenuGetItem(full, i), false);
            SymbolInsertMenuUpdate(full, g);
            for (int i : {16, 17}) {
                EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(full, i))) << i;
                EXPECT_EQ(MenuItemGetState(MenuGetItem(full, i)), 0) << i;
            }
            MenuRelease(full);
        }

        int32_t rails = Live(g, kKindRail), ducts = Live(g, kKindCond);
        SymbolInsertChoose(w, 106, 1);
        SymbolInsertChoose(w, 107, 2);
        EXPECT_EQ(Live(g, kKindRail), rails + (row.makesRails ? 1 : 0));
        EXPECT_EQ(Live(g, kKindCond), ducts + (row.makesRails ? 1 : 0));
        WindowSetModified(window, false);
        EXPECT_EQ(WindowCloseByKind(window), 0);
    }
}

TEST_F(SymbolEditor, TheNumberedCommandsOfTheToolBar) {
    Win* window = Open(0x000, "Lampe");
    ASSERT_NE(window, nullptr);
    GraphicWindowRecord* w = Rec(window);
    CountAlerts();
    EXPECT_TRUE(SymbolWindowCommand(w, kCommandArticleTypes));
    ASSERT_EQ(alerts_.size(), 1u) << "a graphic carries no article types";
    EXPECT_NE(alerts_[0].find("Lampe"), std::string::npos) << alerts_[0];

    // A kind that carries articles opens the article types dialog of the window's symbol.
    std::string asked;
    DialogScript({[&](Win* d) {
                      asked = WinGetTitle(d);
                      PressCancel(d);
                  },
                  0});
    SymbolKindChoose(w, 113, 1); // device "A"
    EXPECT_TRUE(SymbolWindowCommand(w, kCommandArticleTypes));
    EXPECT_EQ(DialogScriptedLeft(), 0u) << "the article types dialog was not shown";
    EXPECT_EQ(asked, "Symbol Article Types");

    // Without a library the save says so.
    Override<bool> noLibrary{libraryOpen, false};
    CountAlerts();
    EXPECT_TRUE(SymbolWindowCommand(w, kCommandSaveSymbol));
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_FALSE(SymbolWindowCommand(w, 514)) << "the project's save is no command of the symbol editor";
}

// Command 534 asks the Help menu's opener for the guide of the interface language, which the build lays out into
// the resources beside the programs. A guide that is not there gives the beep and message 530 with the folder it
// belongs in; one that is there but opens in no application gives the beep alone.
TEST_F(SymbolEditor, InfoOpensTheGuideOfTheInterfaceLanguage) {
    Win* window = Open(0x000, "Lampe");
    ASSERT_NE(window, nullptr);
    GraphicWindowRecord* w = Rec(window);
    std::string built = std::string(TestBinaryDir()) + "/resources";
    FilesSetResourceFolder(built);
    AtScopeEnd putBack([] { FilesSetResourceFolder(""); });
    std::vector<std::string> asked;
    bool opens = true;
    // The document the program hands to the desktop's reader is taken here; `opens` says whether a reader took it.
    LaunchReceiver saved = LaunchSetReceiver([&](const std::string& url) {
        gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
        asked.push_back(path ? path : url);
        g_free(path);
        return opens ? kLaunchOK : kLaunchFailed;
    });
    AtScopeEnd receiverBack([&saved] { LaunchSetReceiver(saved); });
    {
        struct Case {
            uint16_t language;
            const char* localization;
        } cases[] = {{kLanguageGerman, "de"}, {kLanguageEnglish, "en"}, {kLanguageFrench, "fr"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.localization);
            Override<uint16_t> ui(UILanguages[0], c.language);
            asked.clear();
            CountAlerts();
            uint32_t beeps = WinBeepCount();
            EXPECT_TRUE(SymbolWindowCommand(w, kCommandSymbolInfo));
            std::string expected = built + "/" + c.localization + "/Info.pdf";
            EXPECT_EQ(asked, (std::vector<std::string>{expected}));
            EXPECT_TRUE(std::filesystem::is_regular_file(expected)) << "the build lays the guide out";
            EXPECT_TRUE(alerts_.empty());
            EXPECT_EQ(WinBeepCount(), beeps);
        }
        opens = false;
        CountAlerts();
        uint32_t beeps = WinBeepCount();
        EXPECT_TRUE(SymbolWindowCommand(w, kCommandSymbolInfo));
        EXPECT_EQ(WinBeepCount(), beeps + 1);
        EXPECT_TRUE(alerts_.empty()) << "the guide is there: nothing to report but the beep";
    }

    // Without the guide, through the program's own opener: nothing is launched.
    TempFolder empty;
    FilesSetResourceFolder(empty.Path());
    CountAlerts();
    asked.clear();
    uint32_t beeps = WinBeepCount();
    EXPECT_TRUE(SymbolWindowCommand(w, kCommandSymbolInfo));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("Document of “Info.pdf” not found!"), std::string::npos) << alerts_[0];
    EXPECT_NE(alerts_[0].find("“" + empty.Path() + "/en”"), std::string::npos) << alerts_[0];
}

// A context click on a rail or conduit in the symbol editor offers its kind or width; a double click on a
// connection label opens its dialog.
TEST_F(SymbolEditor, ContextAndDoubleClicksOnTheEditorsObjects) {
    Win* window = Open(0x4801);
    ASSERT_NE(window, nullptr);
    GraphicWindowRecord* w = Rec(window);
    GraphicRecord* g = w->graphic;
    ASSERT_TRUE(SymbolInsertRail(g, 1));
    int32_t rail = First(g, kKindRail);
    GraphicDeselectAll(g);
    GfxPoint at = PointOn(g, rail);
    ASSERT_GE(at.x, 0);
    MenuScriptPopUp({{2}, {}}); // "G-rail 32mm"
    ContextClick(w, float(at.x), float(at.y));
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
    RailItem r{};
    std::memcpy(&r, ObjFindMainItem(g, ObjIndexEntry(g, rail)->offset), sizeof r);
    EXPECT_EQ(r.type, 32u);

    SymbolKindChoose(w, 113, 3);
    DialogScript({[](Win* d) {
                      TypeKeys(d, 6, "L1");
                      PressOK(d);
                  },
                  0});
    ASSERT_TRUE(SymbolInsertField(g, 7));
    int32_t label = First(g, 0xC5);
    DialogScript({[](Win* d) {
                      TypeKeys(d, 6, "L2");
                      PressOK(d);
                  },
                  0});
    WinMouseEvent event;
    EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, label, 2), label);
    EXPECT_EQ(DialogScriptedLeft(), 0u) << "the dialog was shown";
    const uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, label)->offset);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item + 29), item[28]), "L2");
}

// The editor with every field kind, and its kind and Insert pop-ups, in German and English.
TEST_F(SymbolEditor, ScreenshotsOfTheEditorAndItsPopups) {
    for (uint16_t language : {kLanguageGerman, kLanguageEnglish}) {
        UILanguages[0] = language;
        std::string lang = language == kLanguageGerman ? "de" : "en";
        Win* window = Open(0xE01, "SPS");
        ASSERT_NE(window, nullptr);
        GraphicWindowRecord* w = Rec(window);
        GraphicRecord* g = w->graphic;
        FloatPoint at{};
        GraphicGetInsertPoint(g, at);
        PenLoadFromWindow(g);
        ObjNewRect(g, at.x - 160, at.y - 110, 320, 250, 0);
        ObjNormalize(g, ObjIndexEntry(g, ObjIndexCount(g)));
        auto place = [&](float dx, float dy) {
            GraphicMoveSelection(g, dx, dy);
            GraphicDeselectAll(g);
        };
        ASSERT_TRUE(SymbolInsertField(g, 3)); // designation and location
        place(-10, -60);
        DialogScript({[](Win* d) { PressOK(d); }, 0});
        ASSERT_TRUE(SymbolInsertField(g, 8)); // cross-reference, pin, descriptions
        place(-90, 10);
        DialogScript({[](Win* d) {
                          TypeKeys(d, 6, "L1");
                          PressOK(d);
                      },
                      0});
        ASSERT_TRUE(SymbolInsertField(g, 7));
        place(-150, -95);
        ASSERT_TRUE(SymbolInsertField(g, 6));
        place(150, -95);
        ASSERT_TRUE(SymbolInsertArticleField(g, 1));
        place(150, 75);
        ASSERT_TRUE(SymbolInsertField(g, 10));
        place(-40, 110);
        for (int32_t item = 11; item <= 14; ++item) {
            ASSERT_TRUE(SymbolInsertField(g, item));
            place(100, float(-45 + 25 * (item - 11)));
        }
        ASSERT_TRUE(SymbolInsertField(g, 1));
        place(80, 110);
        WindowSetModified(window, false);
        Pump();
        std::string dir = TestBinaryDir();
        EXPECT_TRUE(WriteWindowPNG(window, dir + "/symbol-editor-fields-" + lang + ".png"));

        Menu* kinds = SymKindMenu(g->symKind, 0);
        EXPECT_TRUE(WriteMenuPNG(kinds, dir + "/symbol-editor-kind-popup-" + lang + ".png", 10));
        MenuRelease(kinds);
        Menu* insert = MenuCreate("Insert");
        InsertPopupFill(insert, kSymbolInsertCell);
        SymbolInsertMenuUpdate(insert, g);
        EXPECT_TRUE(WriteMenuPNG(insert, dir + "/symbol-editor-insert-popup-" + lang + ".png", 9));
        MenuRelease(insert);
        EXPECT_EQ(WindowCloseByKind(window), 0);

        // A layout symbol with its rail and conduit.
        window = Open(0x4801, "Schrank");
        ASSERT_NE(window, nullptr);
        g = Rec(window)->graphic;
        ASSERT_TRUE(SymbolInsertRail(g, 1));
        GraphicDeselectAll(g);
        ASSERT_TRUE(SymbolInsertConduit(g, 2));
        place(0, 200);
        WindowSetModified(window, false);
        Pump();
        EXPECT_TRUE(WriteWindowPNG(window, dir + "/symbol-editor-layout-" + lang + ".png"));
        EXPECT_EQ(WindowCloseByKind(window), 0);
    }
    UILanguages[0] = kLanguageEnglish;
}

} // namespace
