// The pieces of the user interface that the smaller editions reduce because they keep no cabinets and show one page
// per document: the article master's mounting and symbol columns start hidden, the find options pop-up has no
// "Search in all pages" and starts with no option set, and the "+" location pop-up has no cabinet-list counts. Each
// case runs in each edition; the edition is put back after each test.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/edition.h"
#include "core/project_lists.h"
#include "core/ui_languages.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/list_window.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/preferences.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "ui/item_bar.h"
#include "ui/menu_build.h"
#include "ui/popup_menus.h"
#include "ui/text_field.h"

namespace {

std::vector<int> Checked(Menu* menu) {
    std::vector<int> items;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) != 0) items.push_back(i);
    return items;
}

class EditionToolkit : public ProjectTest {
protected:
    void TearDown() override {
        if (Win* w = ArtWindowGet()) ListCloseWindow(w);
        EditionSet(edition);
        FindTextCreate();
        ProjectTest::TearDown();
    }
    Edition edition = EditionCurrent();
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Override<uint32_t> search{SearchOptions, SearchOptions};
};

TEST_F(EditionToolkit, TheArticleMasterHidesItsMountingAndSymbolColumnsOutsideTheFullestEdition) {
    PrfSetDefaults(prf);
    // Each column as (id, shown, width), in header order, of a window over an empty table.
    using Columns = std::vector<std::tuple<int32_t, bool, float>>;
    auto columns = [] {
        Columns out;
        ArtFree();
        artDatabase.file.clear();
        for (auto& width : artDatabase.columnWidths)
            width = 0; // no widths kept from an article file
        ArtCreateTable();
        ArtIndexRebuild();
        Win* w = WindowArticlesCommand();
        ListWindowRecord* r = w ? ListRecordOf(w) : nullptr;
        if (!r || !r->header) return out;
        for (int32_t i = 1; i <= ItemBarCount(r->header); ++i)
            out.emplace_back(ItemBarGetItemId(r->header, i), ItemBarTestItemFlags(r->header, i, kItemVisible) != 0,
                             ItemBarGetItemWidth(r->header, i));
        ListCloseWindow(w);
        return out;
    };
    EditionSet(Edition::Zarvo);
    Columns fullest = columns();
    ASSERT_EQ(fullest.size(), 21u);
    EditionSet(Edition::Dornel);
    Columns middle = columns();
    ASSERT_EQ(middle.size(), fullest.size());
    for (size_t k = 0; k < fullest.size(); ++k) {
        auto [id, shown, width] = fullest[k];
        SCOPED_TRACE(id);
        bool reduced = id == 2579 || id == 2583;
        EXPECT_TRUE(shown);
        EXPECT_EQ(std::get<0>(middle[k]), id) << "the same cells in the same order";
        EXPECT_EQ(std::get<1>(middle[k]), !reduced);
        EXPECT_EQ(std::get<2>(middle[k]), width);
    }
    ArtFree();
}

TEST_F(EditionToolkit, TheFindOptionsOfTheSmallerEditionsHaveTwoItemsAndStartCaseSensitive) {
    struct Case {
        Edition edition;
        int items;
        uint32_t options;        // with no stored preference
        std::vector<int> marked; // the pop-up's check marks then
    } cases[] = {
        {Edition::Zarvo, 3, 0x10000, {1, 3}},
        {Edition::Dornel, 2, 0, {1}},
        {Edition::Fennik, 2, 0, {1}},
    };
    for (const Case& c : cases) {
        EditionSet(c.edition);
        SCOPED_TRACE(std::string(EditionShortName()));
        FindTextCreate();
        EXPECT_EQ(SearchOptions, c.options);
        Menu* menu = SearchMenu(72, true);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuCountItems(menu), c.items);
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 1)), "Case sensitive");
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 2)), "Text starts with");
        SearchMenuUpdate(menu, true);
        EXPECT_EQ(Checked(menu), c.marked);
        MenuRelease(menu);
    }
}

TEST_F(EditionToolkit, TheLocationPopUpCountsCabinetEntriesOnlyInTheFullestEdition) {
    AddOrt("S1");
    uint32_t offset = CabAddList();
    for (int k = 0; k < 3; ++k)
        CabAppendEntry(offset, 0);
    struct Case {
        Edition edition;
        int mode;
        std::string title;
    } cases[] = {
        {Edition::Zarvo, 2, "S1 (3)"}, {Edition::Dornel, 2, "S1"}, {Edition::Fennik, 2, "S1"},
        {Edition::Zarvo, 0, "S1"},     {Edition::Dornel, 1, "S1 (0)"},
    };
    for (const Case& c : cases) {
        EditionSet(c.edition);
        SCOPED_TRACE(std::string(EditionShortName()) + " mode " + std::to_string(c.mode));
        Menu* menu = MenuCreate("Ort");
        ASSERT_NE(menu, nullptr);
        MenuAddOrtItems(menu, c.mode);
        ASSERT_EQ(MenuCountItems(menu), 1);
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 1)), c.title);
        MenuRelease(menu);
    }
}

} // namespace
