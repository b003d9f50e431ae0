// The symbol editor's kind pop-up: items and submenus map to kinds and back, the current kind is checked, the
// letters the designation norm does not use are disabled, and the kind cell's title names the letter.
#include "ui/symbol_kind_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "core/overlay_menu_items.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "platform/menu.h"
#include "support/overrides.h"

namespace {

struct SymbolKindMenu : ::testing::Test {
    // The tests compare titles with literal texts, so the interface language must be fixed before
    // a menu or title is built.
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
};

// Both directions are checked on the same rows. In the letter menus the low byte of the kind is
// the letter's number: K is item 11 and gives 0xC0B. Other submenus do not follow the item number:
// item 21 of menu 117 gives 0x51E, and menu 116 starts at 0x100.
TEST_F(SymbolKindMenu, ItemsChooseKindsAndKindsFindTheirItems) {
    struct Case {
        const char* what;
        int32_t menu, item;
        uint32_t kind;
        // The result packs the main menu's item into the high half and the submenu's item into the
        // low half, so device K gives 3 << 16 | 11. The switchbox is chosen in the main menu, yet
        // its kind is reported with 1 in the low half.
        uint32_t item16, sub; // the item the kind is shown at
    } cases[] = {
        {"graphic", 530, 1, 0x000, 1, 0},
        {"alias switchgear", 530, 4, 0x400, 4, 0},
        {"addition switchgear", 530, 5, 0x480, 5, 0},
        {"terminal", 530, 13, 0xB18, 13, 0},
        {"alias terminal", 530, 14, 0x318, 14, 0},
        {"cable", 530, 16, 0xA17, 16, 0},
        {"alias cable", 530, 17, 0x217, 17, 0},
        {"wire number", 530, 19, 0xA0C, 19, 0},
        {"alias wire number", 530, 20, 0x20C, 20, 0},
        {"external point", 530, 22, 0x900, 22, 0},
        {"switchbox", 530, 25, 0x4801, 25, 1},
        {"switchbox component", 530, 26, 0x020, 26, 0},
        {"device K", 113, 11, 0xC0B, 3, 11},
        {"contactor A", 114, 1, 0xD01, 7, 1},
        {"PLC module Z", 115, 26, 0xE1A, 10, 26},
        {"analog input contact", 117, 18, 0x512, 8, 18},
        {"contact alias after the separator", 117, 21, 0x51E, 8, 21},
        {"contact addition", 117, 22, 0x51F, 8, 22},
        {"PLC analog output", 118, 4, 0x613, 11, 4},
        {"manual point", 116, 1, 0x100, 23, 1},
        {"point forward", 116, 3, 0x102, 23, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymKindFromMenu(c.menu, c.item), c.kind) << c.what;
        EXPECT_EQ(SymKindMenuItem(c.kind), c.item16 << 16 | c.sub) << c.what;
    }
    // These items yield 0, which is also the kind of the graphic item, so the returned kind alone
    // does not tell the two apart.
    struct None {
        const char* what;
        int32_t menu, item;
    } nones[] = {{"separator", 530, 2}, {"submenu item", 530, 3},  {"beyond the menu", 530, 27},
                 {"norm name", 113, 28}, {"contact separator", 117, 20}, {"PLC item 5", 118, 5}};
    for (const None& n : nones)
        EXPECT_EQ(SymKindFromMenu(n.menu, n.item), 0u) << n.what;
    EXPECT_EQ(SymKindMenuItem(0x111), 11u << 16 | 1u) << "a PLC cross point shows under PLC switching element";
    EXPECT_EQ(SymKindMenuItem(0x513), 8u << 16 | 19u) << "analog output";
    // A kind without an item gives 0. The graphic cannot be confused with it here, since its item
    // 1 packs to 0x10000.
    EXPECT_EQ(SymKindMenuItem(0x700), 0u);
}

TEST_F(SymbolKindMenu, TheNormDisablesItsUnusedLettersAndTheCurrentKindIsChecked) {
    struct Case {
        int32_t norm;
        std::string disabled;
    } cases[] = {{0, "IJO"}, {1, "IO"}, {2, "IO"}};
    for (const Case& c : cases) {
        // The preference and the argument are set to the same norm, so the menu is built from
        // agreeing values.
        Override<uint32_t> norm{prf.PrfKenNormIdx, uint32_t(c.norm)};
        Menu* menu = SymKindMenu(0x513, c.norm);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuCountItems(menu), 26);
        // Items 3, 7 and 10 hold the letter submenus of devices, contactors and PLC modules.
        // Letters sit at positions 1 to 26, so position 10 is J, and position 28 shows the norm's
        // name, which cannot be chosen.
        for (int item : {3, 7, 10}) {
            Menu* letters = MenuGetItemSubmenu(menu, item);
            ASSERT_NE(letters, nullptr) << item;
            ASSERT_EQ(MenuCountItems(letters), 28);
            std::string off;
            for (int letter = 1; letter <= 26; ++letter)
                if (!MenuItemIsEnabled(MenuGetItem(letters, letter))) off += char('A' + letter - 1);
            EXPECT_EQ(off, c.disabled) << "norm " << c.norm << ", item " << item;
            EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(letters, 28))) << "the norm's name";
            EXPECT_FALSE(MenuItemGetTitle(MenuGetItem(letters, 28)).empty());
        }
        // Kind 0x513 maps to item 8, subitem 19. Both levels carry the check mark, so the path to
        // the current kind can be followed from the main menu.
        EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 8)), 1);
        Menu* contacts = MenuGetItemSubmenu(menu, 8);
        ASSERT_NE(contacts, nullptr);
        EXPECT_EQ(MenuItemGetState(MenuGetItem(contacts, 19)), 1);
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(contacts, 19)), "Analog Output");
        EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 1)), 0);
        // The caller releases the menu it was given; the submenus fetched from it are not released
        // separately.
        MenuRelease(menu);
    }
}

TEST_F(SymbolKindMenu, TheKindTitleNamesTheLetterOfTheLetterClasses) {
    // A title names the class, not the exact kind: 0x513 gives plain Contact although its menu
    // item reads Analog Output. An alias terminal shows no letter, though its low byte is that of
    // X. The literal with A is split because a hex escape would otherwise take the A as another
    // digit; W, L and X are not hex digits.
    struct Case {
        uint32_t kind;
        const char* title;
    } cases[] = {
        {0x000, "Graphic"},
        {0x513, "Contact"},
        {0xE01, "PLC Module \xE2\x80\x9C" "A\xE2\x80\x9D"},
        {0xA17, "Cable \xE2\x80\x9CW\xE2\x80\x9D"},
        {0xA0C, "Conducteur number \xE2\x80\x9CL\xE2\x80\x9D"},
        {0xB18, "Terminal \xE2\x80\x9CX\xE2\x80\x9D"},
        {0x318, "Alias Terminal"},
        {0x700, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortStringToStd(SymbolKindTitle(c.kind)), c.title) << std::hex << c.kind;
}

} // namespace
