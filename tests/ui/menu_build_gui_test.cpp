// Menu building: key words turned into key equivalents, modifiers and alternates; tags of menu-bar items and pop-up
// entries; titles cleaned and shortened; the symbol windows listed in the Window menu.
#include "ui/menu_build.h"

#include <string>

#include <gtest/gtest.h>

#include "core/device_tags.h"
#include "core/names.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/status.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/project_fixture.h"

namespace {

// Each test starts with a fresh menu 257 and gives it back afterwards. Titles are compared with
// English texts, so the language is overridden by a member, which is in place before SetUp creates
// the menu.
class MenuBuild : public ::testing::Test {
protected:
    void SetUp() override {
        menu_ = MenuCreateTitled(257);
        ASSERT_NE(menu_, nullptr);
    }
    void TearDown() override { MenuRelease(menu_); }
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    Menu* menu_ = nullptr;
};

} // namespace

TEST_F(MenuBuild, KeyWordsGiveKeysModifiersAndAlternates) {
    // The low byte of a key word is the character, and the bits above it choose the modifiers. In
    // 0x00180066, 0x66 is f, 0x00100000 goes with Command and 0x00080000 adds Option; 0x00020000
    // adds Shift, as in 0x0012002D. The bit 0x8000 makes the item an alternate. A word without
    // modifier bits means Command, and a capital letter such as 83 is passed on as "S" without a
    // separate Shift modifier.
    struct Case {
        const char* what;
        MenuKey key;
        const char* character;
        uint32_t modifiers;
        bool alternate;
    } cases[] = {
        {"Command-N", 0x0000006E, "n", WinModCommand, false},
        {"Command-Shift-S by the capital", 83, "S", WinModCommand, false},
        {"no key", 0, "", WinModCommand, false},
        {"Command-Option-F", 0x00180066, "f", WinModCommand | WinModOption, false},
        {"alternate Command-Option-S", 0x00188073, "s", WinModCommand | WinModOption, true},
        {"alternate without key", 0x00188000, "", WinModCommand | WinModOption, true},
        {"Command-Shift-minus", 0x0012002D, "-", WinModCommand | WinModShift, false},
    };
    for (const Case& c : cases) {
        MenuItem* item = MenuAddItem(menu_, 257, FourCC("save"), c.key, [] {});
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(MenuItemGetKeyEquivalent(item), c.character) << c.what;
        EXPECT_EQ(MenuItemGetKeyModifiers(item), c.modifiers) << c.what;
        EXPECT_EQ(MenuItemIsAlternate(item), c.alternate) << c.what;
        EXPECT_EQ(MenuItemGetTag(item), int64_t(FourCC("save"))) << c.what;
    }
    // This differs from adding an item with key word 0, which leaves Command set as the "no key"
    // case shows: setting 0 on an existing item removes the character and the modifiers together.
    MenuSetItemKey(menu_, 1, 0);
    EXPECT_EQ(MenuItemGetKeyEquivalent(MenuGetItem(menu_, 1)), "");
    EXPECT_EQ(MenuItemGetKeyModifiers(MenuGetItem(menu_, 1)), 0u) << "a key word of 0 clears every modifier";
}

TEST_F(MenuBuild, MenuItemsAreTaggedByCodeAndPopUpEntriesByPopUp) {
    MenuItem* open = MenuAddItem(menu_, 257, FourCC("open"), 'o', {});
    EXPECT_EQ(MenuItemGetTitle(open), "Open Schematic …");
    EXPECT_EQ(MenuItemGetTag(open), int64_t(FourCC("open")));
    // The tag is the pop-up's number 323 and not the entry number 2, so the tag alone does not
    // tell which entry of the pop-up was chosen.
    MenuItem* entry = PopupAddItem(menu_, 323, 2);
    EXPECT_EQ(MenuItemGetTitle(entry), "mm");
    EXPECT_EQ(MenuItemGetTag(entry), 323);
    EXPECT_EQ(MenuGetTitle(menu_), "File");
}

TEST_F(MenuBuild, ShortTitlesGetAnEllipsis) {
    // The two titles stand on either side of the length limit: 11 characters get the ellipsis,
    // joined on without a space, while 31 characters are left exactly as they were.
    MenuAddTextItem(menu_, ShortStringFrom("a b c d e f"), 0, {});
    MenuAppendEllipsis(menu_, 1);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu_, 1)), "a b c d e f…");
    std::string longTitle(31, 'x');
    MenuAddTextItem(menu_, ShortStringFrom(longTitle), 0, {});
    MenuAppendEllipsis(menu_, 2);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu_, 2)), longTitle);
}

TEST_F(MenuBuild, SymbolWindowsAreListedRenamedAndRemovedByTheirNumber) {
    // A shown bar whose Window menu holds the symbol-windows submenu; the test keeps a reference of its own.
    Menu* bar = MenuCreate("Main");
    MenuBarSet(bar);
    MenuRelease(bar);
    Menu* window = MenuCreateTitled(263);
    SymWindowsMenu = MenuCreate("SymWindows");
    // The extra reference keeps the submenu readable after the bar is taken away further down,
    // where its count and titles are still checked. The release at the end of the test balances
    // it.
    MenuRetain(SymWindowsMenu);
    MenuAddSubmenuItem(window, 263, FourCC("WSym"), 0, SymWindowsMenu);
    MenuBarAppendMenu(window, 263);
    MenuRelease(window);
    // Every check goes on to the end: the windows hold records on this stack and must be disposed of.
    WinOptions options;
    Win* a = WinCreate(options);
    Win* b = WinCreate(options);
    Win* unlisted = WinCreate(options);
    WindowRecord ra{kWindowSymbolEditor, 0, 0, a}, rb{kWindowSymbolEditor, 0, 0, b},
        ru{kWindowSymbolEditor, 0, 0, unlisted};
    WindowSetRecord(a, &ra);
    WindowSetRecord(b, &rb);
    WindowSetRecord(unlisted, &ru);
    // The counter is a running number that other tests may have advanced, so the expected window
    // numbers are worked out from its value here and not from 0.
    uint32_t counter = WindowMenuCounter;
    WindowMenuAddWindow(a, ShortStringFrom("Motor"));
    WindowMenuAddWindow(b, ShortStringFrom("Lamp"));
    EXPECT_EQ(WindowGetNumber(a), counter + 1);
    EXPECT_EQ(WindowGetNumber(b), counter + 2);
    WindowMenuRenameWindow(b, ShortStringFrom("Lamp 2"));
    // This window was not added to the menu, so the rename must find no entry; the two titles
    // checked next would show a wrong hit.
    WindowMenuRenameWindow(unlisted, ShortStringFrom("Nothing"));
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(SymWindowsMenu, 1)), "Motor");
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(SymWindowsMenu, 2)), "Lamp 2");
    // Taking out the first entry moves b's from position 2 to position 1, so a position does not
    // identify a window for long. The window's number does.
    WindowMenuRemoveWindow(a);
    EXPECT_EQ(MenuCountItems(SymWindowsMenu), 1);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(SymWindowsMenu, 1)), "Lamp 2");
    // A closed window's number is not given out again.
    WindowMenuAddWindow(a, ShortStringFrom("Motor"));
    EXPECT_EQ(WindowGetNumber(a), counter + 3);
    // Once the bar is replaced, its submenu lists no further window, and renaming or removing touches nothing.
    MenuBarSet(nullptr);
    // The submenu still holds b and the a that was added again. The count stays 2 and the title
    // stays "Lamp 2" only if adding, renaming and removing each do nothing without the bar, and
    // the number 0 shows that the late window was not listed.
    WindowMenuAddWindow(unlisted, ShortStringFrom("Late"));
    WindowMenuRenameWindow(b, ShortStringFrom("Lamp 3"));
    WindowMenuRemoveWindow(a);
    EXPECT_EQ(WindowGetNumber(unlisted), 0);
    EXPECT_EQ(MenuCountItems(SymWindowsMenu), 2);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(SymWindowsMenu, 1)), "Lamp 2");
    for (Win* w : {a, b, unlisted})
        WinDispose(w);
    MenuRelease(SymWindowsMenu);
    // The global is cleared after its reference is released, so that code running in a later test
    // does not reach the old submenu through it.
    SymWindowsMenu = nullptr;
}

namespace {

// An open project with the tables the project menus read.
class ProjectMenus : public MenuBuild {
protected:
    // The menu is made first and the project opened after it; TearDown goes the other way round
    // and closes the project before the menu is released.
    void SetUp() override {
        MenuBuild::SetUp();
        TestProjectOpen();
        pro.pages = 999;
    }
    void TearDown() override {
        TestProjectClose();
        MenuBuild::TearDown();
    }
    // Adds a tag of kind 11 with its other fields zero and returns the key from KenAdd. The menu
    // items carry this key as their tag, so tests can compare the two directly.
    uint32_t AddTag(const char* name) {
        KenRecord k{};
        k.kind = 11; // letter K
        return KenAdd(k, ShortStringFrom(name));
    }
};

} // namespace

TEST_F(ProjectMenus, DeviceTagItemsCheckTheCurrentTagOrTheFirst) {
    uint32_t k1 = AddTag("K1"), k2 = AddTag("K2");
    Menu* none = MenuCreate("n");
    // The 0 at the front of the list takes index 0 and gets no menu item, so positions in the list
    // and in the menu agree. The result is the position to check and is 1 even here, where the
    // menu stays empty; it does not prove that an item exists.
    EXPECT_EQ(MenuAddKenItems(none, k1, {0}), 1) << "only the placeholder";
    EXPECT_EQ(MenuCountItems(none), 0);
    MenuRelease(none);

    // With {0, k1, k2}, k2 is at position 2 and k1 at 1. The key 9999 is not in the list, so the
    // first item is checked instead.
    struct Case {
        uint32_t current;
        int checked;
    } cases[] = {{k2, 2}, {k1, 1}, {9999, 1}};
    for (const Case& c : cases) {
        Menu* m = MenuCreate("k");
        EXPECT_EQ(MenuAddKenItems(m, c.current, {0, k1, k2}), c.checked) << c.current;
        ASSERT_EQ(MenuCountItems(m), 2);
        EXPECT_EQ(MenuItemGetTag(MenuGetItem(m, 2)), int64_t(k2));
        EXPECT_NE(MenuItemGetTitle(MenuGetItem(m, 1)).find("K1"), std::string::npos);
        // Both items are looked at, so that a check mark left on the other one fails as well.
        for (int i = 1; i <= 2; ++i)
            EXPECT_EQ(MenuItemGetState(MenuGetItem(m, i)), i == c.checked ? 1 : 0) << c.current;
        MenuRelease(m);
    }
}

TEST_F(ProjectMenus, LocationItemsCanCarryACount) {
    uint32_t s1 = OrtAppend(ShortStringFrom("S1"));
    // Mode 2 appends the count in parentheses. Nothing in this project uses the new location, so
    // its count is 0.
    struct Case {
        int mode;
        const char* suffix;
    } cases[] = {{0, ""}, {2, " (0)"}};
    for (const Case& c : cases) {
        Menu* m = MenuCreate("o");
        MenuAddOrtItems(m, c.mode);
        // The menu has one item for each location, so the index returned by OrtAppend serves both
        // as the item's position and as its tag.
        ASSERT_EQ(MenuCountItems(m), int(OrtCount()));
        MenuItem* item = MenuGetItem(m, int(s1));
        EXPECT_EQ(MenuItemGetTag(item), int64_t(s1));
        std::string title = MenuItemGetTitle(item);
        EXPECT_NE(title.find("S1"), std::string::npos) << title;
        // The length is compared first because the sizes are unsigned: for a title shorter than
        // the suffix the subtraction would wrap round, and compare would throw for a start beyond
        // the end.
        EXPECT_EQ(title.size() >= std::string(c.suffix).size() &&
                      title.compare(title.size() - std::string(c.suffix).size(), std::string::npos, c.suffix) == 0,
                  true)
            << title;
        MenuRelease(m);
    }
}
