// The text tool's field pop-up of the middle edition: no page-count and page-link fields and no logo field, so the
// path number and the file name follow the page fields and the notes end the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "core/ui_languages.h"
#include "platform/menu.h"
#include "render/fields.h"
#include "support/overrides.h"
#include "ui/popup_menus.h"

namespace {

std::vector<std::string> Titles(Edition edition) {
    EditionSet(edition);
    Menu* menu = MenuCreate("fields");
    PageFieldPopupFill(menu, 97);
    std::vector<std::string> titles;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        titles.push_back(MenuItemGetTitle(MenuGetItem(menu, i)));
    MenuRelease(menu);
    EditionSet(Edition::Zarvo);
    return titles;
}

TEST(PageFieldMenu, ThePageDocumentMenuLeavesOutThePageMapFieldsAndTheLogo) {
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    std::vector<std::string> full = Titles(Edition::Zarvo), page = Titles(Edition::Dornel);
    ASSERT_EQ(full.size(), 40u);
    ASSERT_EQ(page.size(), 33u);
    for (size_t i = 0; i < 25; ++i)
        EXPECT_EQ(page[i], full[i]) << "position " << i + 1;
    // Path number and file name (the fullest edition's 31 and 32), a separator, the five notes.
    for (size_t i = 25; i < 33; ++i)
        EXPECT_EQ(page[i], full[i + 5]) << "position " << i + 1;
    EXPECT_FALSE(page[25].empty());
    // Each position maps to the code of the item it shows.
    EditionSet(Edition::Dornel);
    EXPECT_EQ(FieldMenuItemToCode(26, 0), 0x38);
    EXPECT_EQ(FieldMenuItemToCode(27, 0), 0x39);
    EditionSet(Edition::Zarvo);
    EXPECT_EQ(FieldMenuItemToCode(31, 0), 0x38);
    EXPECT_EQ(FieldMenuItemToCode(32, 0), 0x39);
}

} // namespace
