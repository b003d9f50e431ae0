// The middle edition's menu bar over a schematic window: the File, Window, Object, Layout, Special and Preferences
// menus as that edition builds them, and their state for each kind of front window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "lists/list_window.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/menu_bar.h"
#include "shell/special_menu.h"
#include "support/menu_shot.h"
#include "support/overrides.h"
#include "support/test_paths.h"

namespace {

constexpr int64_t kSeparatorTag = -1;

int64_t Tag(const char (&s)[5]) {
    return int64_t(FourCC(s));
}

// The middle edition's menu bar over the sample project's schematic window; the fullest edition is put back after.
class MiddleEditionMenus : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        WinShow(ProjectWindow);
        EditionSet(Edition::Dornel);
        MenuBarSet(nullptr);
        AppBuildMenus();
    }
    void TearDown() override {
        EditionSet(Edition::Zarvo);
        ProjectWindowTest::TearDown();
    }
    Menu* M(int64_t id) { return MenuFindInMainMenu(id); }
    MenuItem* At(int64_t menu, int position) { return MenuGetItem(M(menu), position); }
    Menu* Sub(int64_t menu, int position) { return MenuItemGetSubmenu(At(menu, position)); }
    // Each item's tag, kSeparatorTag for a separator.
    static std::vector<int64_t> Tags(Menu* menu) {
        std::vector<int64_t> tags;
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i) {
            MenuItem* item = MenuGetItem(menu, i);
            tags.push_back(MenuItemIsSeparator(item) ? kSeparatorTag : MenuItemGetTag(item));
        }
        return tags;
    }
    static std::vector<int> Enabled(Menu* menu) {
        std::vector<int> on;
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
            if (MenuItemIsEnabled(MenuGetItem(menu, i)) && !MenuItemIsSeparator(MenuGetItem(menu, i))) on.push_back(i);
        return on;
    }
    static std::vector<int> Checked(Menu* menu) {
        std::vector<int> checked;
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
            if (MenuItemGetState(MenuGetItem(menu, i)) == 1) checked.push_back(i);
        return checked;
    }
    // Chooses an item as the user does: the menu state first, then the item, which must be enabled.
    void Choose(MenuItem* item) {
        MenuUpdateFront();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(MenuItemIsEnabled(item)) << MenuItemGetTitle(item);
        ASSERT_TRUE(MenuItemPerform(item)) << MenuItemGetTitle(item);
    }
    GraphicWindowRecord* W() { return GraphicWindowRecordOf(ProjectWindow); }

    Override<uint32_t> appOption_{prf.PrfAppOption, prf.PrfAppOption};
    Override<uint32_t> conNumber_{prf.PrfConNumber, prf.PrfConNumber};
    Override<int32_t> spsNumber_{prf.PrfSPSNumber, prf.PrfSPSNumber};
    Override<uint32_t> pfadNumber_{prf.PrfPfadNumber, prf.PrfPfadNumber};
    Override<uint32_t> graOption_{prf.PrfGraOption, prf.PrfGraOption};
};

} // namespace

// The bar without the Page menu, and each menu's items in the middle edition's order.
TEST_F(MiddleEditionMenus, TheMenusHoldTheMiddleEditionsItems) {
    EXPECT_EQ(M(261), nullptr) << "no Page menu";
    for (int64_t id : {256, 257, 258, 259, 260, 262, 263, 264})
        EXPECT_NE(M(id), nullptr) << id;

    const int64_t S = kSeparatorTag;
    EXPECT_EQ(Tags(M(257)), (std::vector<int64_t>{Tag("new "), Tag("open"), Tag("clos"), 4, Tag("save"), 6,
                                                   Tag("svas"), S, Tag("OLib"), Tag("OArt"), S, Tag("Impt"),
                                                   Tag("Expt"), 14, S, Tag("page"), 17, 18}));
    // Keys: Command, and for the alternates Command-Option (with Shift for Export all), each after its item.
    struct Key {
        int position;
        const char* key;
        uint32_t modifiers;
        bool alternate;
    } keys[] = {
        {1, "n", 0x100000, false},  {2, "o", 0x100000, false},  {3, "w", 0x100000, false}, {4, "w", 0x180000, true},
        {5, "s", 0x100000, false},  {6, "s", 0x180000, true},   {7, "S", 0x100000, false}, {12, "I", 0x100000, false},
        {13, "E", 0x100000, false}, {14, "E", 0x1A0000, true},  {16, "P", 0x100000, false}, {17, "p", 0x100000, false},
        {18, "p", 0x180000, true},  {9, "", 0x100000, false},   {10, "", 0x100000, false},
    };
    for (const Key& k : keys) {
        MenuItem* item = At(257, k.position);
        EXPECT_EQ(MenuItemGetKeyEquivalent(item), k.key) << k.position;
        EXPECT_EQ(MenuItemGetKeyModifiers(item) & 0x1E0000u, k.modifiers) << k.position;
        EXPECT_EQ(MenuItemIsAlternate(item), k.alternate) << k.position;
    }

    // Window: the fixed items; the page documents follow the last separator.
    EXPECT_EQ(Tags(M(263)), (std::vector<int64_t>{Tag("WLib"), 0, Tag("WPro"), S, Tag("WGer"), Tag("WStk"),
                                                   Tag("WCon"), S}));
    EXPECT_NE(Sub(263, 2), nullptr) << "the symbol windows' submenu";

    // Special: no "=" and "+" renaming, Enter References in place of reassigning interruption points.
    Menu* special = M(262);
    ASSERT_EQ(MenuCountItems(special), 14);
    EXPECT_EQ(Tags(special), (std::vector<int64_t>{Tag("TCon"), Tag("BCon"), S, 0, Tag("KenR"), S, Tag("KleR"),
                                                    Tag("KabR"), 0, 0, S, Tag("EVer"), S, 0}));
    EXPECT_EQ(MenuItemGetTitle(At(262, 4)), "Designation Format");
    EXPECT_EQ(MenuItemGetTitle(At(262, 9)), "Connection Numbering");
    EXPECT_EQ(MenuItemGetTitle(At(262, 10)), "Input/Output Numbering");
    EXPECT_EQ(MenuItemGetTitle(At(262, 14)), "Circuit Path");

    // Layout: no thumbnails item; the items after it move up by one, the zoom items start at 17.
    Menu* layout = M(260);
    std::vector<int64_t> layoutTags = Tags(layout);
    EXPECT_EQ(std::find(layoutTags.begin(), layoutTags.end(), Tag("SPge")), layoutTags.end());
    ASSERT_EQ(MenuCountItems(layout), 28);
    EXPECT_EQ(std::vector<int64_t>(layoutTags.begin() + 8, layoutTags.begin() + 17),
              (std::vector<int64_t>{Tag("Snap"), Tag("SInf"), Tag("STbl"), S, Tag("SFrm"), Tag("SCol"), Tag("IBck"), S,
                                    Tag("ZFit")}));

    // Object: three list tables, of the device list, the parts list and the connection list.
    Menu* lists = nullptr;
    for (int i = 1; i <= MenuCountItems(M(259)); ++i)
        if (MenuItemGetTitle(At(259, i)) == "New List") lists = Sub(259, i);
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(Tags(lists), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(lists, 1)), "Devices list …");
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(lists, 2)), "Parts list …");
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(lists, 3)), "Connection list …");

    // Preferences: items 1 to 11 as the fullest edition's, the update check at 12 and the language at 13.
    Menu* prefs = Sub(256, 3);
    ASSERT_NE(prefs, nullptr);
    ASSERT_EQ(MenuCountItems(prefs), 13);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(prefs, 12)), "Weekly check for updates");
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(prefs, 13)), "Select Language");
    EXPECT_NE(MenuItemGetSubmenu(MenuGetItem(prefs, 13)), nullptr);
}

// File and Window by the front window's kind, with the Part's edge cases: no window, a list in front.
TEST_F(MiddleEditionMenus, FileAndWindowItemsFollowTheFrontWindow) {
    struct Case {
        const char* what;
        uint32_t front; // kWindowNone: no window
        std::vector<int> file;
        int checkedList;         // the Window menu's checked list item, 0 none
        const char* printTitle;  // item 17, named after what the front window prints
    } cases[] = {
        {"no window", kWindowNone, {1, 2, 9}, 0, "Print …"},
        {"schematic window", kWindowSchematic, {1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 16, 17, 18}, 0, "Print …"},
        // Save, Save all, Save As and Import are off with a list in front; Print is on.
        {"device list", kWindowDeviceList, {1, 2, 3, 4, 9, 10, 13, 16, 17}, 5, "Print Table …"},
        {"parts list", kWindowPartsList, {1, 2, 3, 4, 9, 10, 13, 16, 17}, 6, "Print Table …"},
        {"connection list", kWindowConnectionList, {1, 2, 3, 4, 9, 10, 13, 16, 17}, 7, "Print Table …"},
    };
    for (const Case& c : cases) {
        Win* front = nullptr;
        if (c.front == kWindowSchematic) {
            WinSelect(ProjectWindow);
            front = ProjectWindow;
        } else if (c.front != kWindowNone) {
            front = ListWindowShow(c.front);
            ASSERT_NE(front, nullptr) << c.what;
        }
        MenuUpdateAll(front);
        EXPECT_EQ(Enabled(M(257)), c.file) << c.what;
        EXPECT_EQ(MenuItemGetTitle(At(257, 17)), c.printTitle) << c.what;
        EXPECT_EQ(MenuItemGetTitle(At(257, 18)), "Print all …") << c.what;
        // The three lists can always be opened; the one in front is checked.
        for (int i = 5; i <= 7; ++i)
            EXPECT_TRUE(MenuItemIsEnabled(At(263, i))) << c.what << " Window item " << i;
        std::vector<int> checked = Checked(M(263));
        EXPECT_EQ(checked, c.checkedList ? std::vector<int>{c.checkedList} : std::vector<int>{}) << c.what;
    }
}

// The Special menu's state reaches the submenus at their own places: conductor numbering at 9, I/O numbering at 10,
// circuit paths at 14; each choice shows its own check and leaves the others' alone.
TEST_F(MiddleEditionMenus, EachSpecialSubmenuShowsItsOwnChoice) {
    WinSelect(ProjectWindow);
    Menu* conductors = Sub(262, 9);
    Menu* io = Sub(262, 10);
    Menu* paths = Sub(262, 14);
    ASSERT_NE(conductors, nullptr);
    ASSERT_NE(io, nullptr);
    ASSERT_NE(paths, nullptr);
    struct Step {
        const char* what;
        Menu* menu;
        int item;
        std::vector<int> conductors, io, paths; // the checks of the three submenus after the choice
    } steps[] = {
        {"conductor numbering 2", conductors, 2, {2}, {1}, {1}},
        {"I/O numbering 3 (hexadecimal)", io, 3, {2}, {3}, {1}},
        {"10 circuit paths", paths, 2, {2}, {3}, {2}},
        {"conductor numbering 3", conductors, 3, {3}, {3}, {2}},
        {"I/O numbering 2 (decimal)", io, 2, {3}, {2}, {2}},
        {"8 circuit paths", paths, 1, {3}, {2}, {1}},
    };
    // A known start: numbering 1, octal I/O addresses, 8 paths.
    SpecialConNumberChoose(1);
    SpecialSPSNumberChoose(1);
    SpecialPfadChoose(1);
    for (const Step& s : steps) {
        Choose(MenuGetItem(s.menu, s.item));
        EXPECT_EQ(Checked(conductors), s.conductors) << s.what;
        EXPECT_EQ(Checked(io), s.io) << s.what;
        EXPECT_EQ(Checked(paths), s.paths) << s.what;
        // Items that are no submenus carry no check.
        for (int i : {6, 7, 8, 11, 12, 13})
            EXPECT_EQ(MenuItemGetState(At(262, i)), 0) << s.what << " item " << i;
    }
}

// The Layout menu's toggles and zoom checks at the middle edition's positions.
TEST_F(MiddleEditionMenus, LayoutStateUsesTheMovedPositions) {
    WinSelect(ProjectWindow);
    GraphicWindowRecord* w = W();
    ASSERT_NE(w, nullptr);
    struct Toggle {
        int position;
        const char* shown;  // title while the part or option is on
        const char* hidden; // title while it is off
    } toggles[] = {
        {11, "Hide Layer List", "Show Layer List"},
        {13, "Hide Text Frames", "Show Text Frames"},
        {14, "Hide Colors", "Show Colors"},
    };
    for (const Toggle& t : toggles) {
        MenuUpdateFront();
        std::string before = MenuItemGetTitle(At(260, t.position));
        ASSERT_TRUE(before == t.shown || before == t.hidden) << t.position << ": " << before;
        Choose(At(260, t.position));
        MenuUpdateFront();
        EXPECT_EQ(MenuItemGetTitle(At(260, t.position)), before == t.shown ? t.hidden : t.shown) << t.position;
    }
    // Fit Page is n = 0 at 17, the zoom steps follow.
    for (int n : {0, 4, 9}) {
        Choose(At(260, 17 + n));
        MenuUpdateFront();
        std::vector<int> checked = Checked(M(260));
        checked.erase(std::remove_if(checked.begin(), checked.end(), [](int i) { return i < 17; }), checked.end());
        EXPECT_EQ(checked, std::vector<int>{17 + n}) << "zoom choice " << n;
    }
}

// Preferences item 12 switches the weekly update check and shows it; the language submenu at 13 checks the language
// in use.
TEST_F(MiddleEditionMenus, PreferencesUpdateCheckAndLanguageStandAt12And13) {
    Menu* prefs = Sub(256, 3);
    ASSERT_NE(prefs, nullptr);
    for (int round = 0; round < 2; ++round) {
        uint32_t before = prf.PrfAppOption;
        Choose(MenuGetItem(prefs, 12));
        EXPECT_EQ(prf.PrfAppOption ^ before, kPrfAppUpdateCheck) << round;
        EXPECT_EQ(MenuItemGetState(MenuGetItem(prefs, 12)), (prf.PrfAppOption & kPrfAppUpdateCheck) ? 1 : 0) << round;
        EXPECT_EQ(MenuItemGetState(MenuGetItem(prefs, 11)), 0) << round;
    }
    Override<char> l0{prf.PrfLanguage[0], prf.PrfLanguage[0]}, l1{prf.PrfLanguage[1], prf.PrfLanguage[1]};
    struct Language {
        const char* code;
        int item;
    } languages[] = {{"de", 3}, {"en", 4}, {"fr", 5}, {"**", 1}};
    for (const Language& l : languages) {
        prf.PrfLanguage[0] = l.code[0];
        prf.PrfLanguage[1] = l.code[1];
        PrefsMenuUpdate();
        EXPECT_EQ(Checked(MenuItemGetSubmenu(MenuGetItem(prefs, 13))), std::vector<int>{l.item}) << l.code;
    }
}

// The File and Window menus of the middle edition, opened, in German and English, written to menus/ in the build
// folder.
TEST_F(MiddleEditionMenus, TheFileAndWindowMenusArePictured) {
    std::filesystem::create_directories(std::string(TestBinaryDir()) + "/menus");
    WinSelect(ProjectWindow);
    for (auto [code, name] : {std::pair{kLanguageGerman, "de"}, std::pair{kLanguageEnglish, "en"}}) {
        UILanguages[0] = code;
        MenuBarSet(nullptr);
        AppBuildMenus();
        MenuUpdateAll(ProjectWindow);
        for (int64_t id : {257, 263}) {
            std::string path =
                std::string(TestBinaryDir()) + "/menus/dornel_menu_" + std::to_string(id) + "_" + name + ".png";
            EXPECT_TRUE(WriteMenuPNG(M(id), path)) << path;
        }
        EXPECT_EQ(MenuItemGetTitle(At(257, 6)), code == kLanguageGerman ? "Alle sichern …" : "Save all …");
    }
}
