// The device list's article pop-up over the sample project: the items a symbol's article keys make (groups of
// the master data expanded, the current key checked), the dialog behind the last item, and the chosen key
// becoming the reference's article type with its fields from the master data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "fileformats/project_package.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "lists/article_menu.h"
#include "lists/device_list.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/preferences.h"
#include "support/dialog_driver.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "ui/item_bar.h"
#include "ui/list_box.h"

namespace {

// Opens the sample project and puts a small article file beside it in a temporary folder. The
// tests then change references of the open project with the articles from that file.
class ArticleMenu : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        TestProjectClose();
        TestProjectOpen();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        // A fatal failure in SetUp makes the test framework skip the test body, while TearDown
        // still runs.
        ASSERT_EQ(ProOpenMain(folder), 0);
        // The master data: two typed motors and an untyped one in group Motors, a relay in group Relays.
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        struct Row {
            const char *group, *type, *data, *extra, *producer;
        };
        // The untyped motor is there to tell the two ways of choosing apart: the pop-up leaves it
        // out, the dialog lists it as a row.
        const Row rows[] = {{"Motors", "M-100", "3 kW", "400 V", "Maker A"},
                            {"Motors", "", "spare", "", ""},
                            {"Motors", "M-200", "5.5 kW", "", "Maker B"},
                            {"Relays", "R-1", "24 V", "", "Maker C"}};
        for (const Row& row : rows) {
            int32_t r = ArtAppendRecord();
            ArtSetFlagsChar(r, 0);
            ArtFillField(S(row.group), r, kArtFieldGroup);
            ArtFillField(S(row.type), r, kArtFieldType);
            ArtFillField(S(row.producer), r, 7);
            ArtFillField(S(row.data), r, 12);
            ArtFillField(S(row.extra), r, 13);
        }
        // The address is set before saving, as it names the file to write. The table is then
        // freed, so the code under test has to load the articles from the file itself.
        ArtSetURL(folder_ / "articles.vra");
        ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
        ArtFree();
    }
    void TearDown() override {
        // The list window is closed while the project whose rows it shows is still open.
        if (Win* w = ListWindowOfKind(kWindowDeviceList)) ListCloseWindow(w);
        ArtFree();
        // The database record is global and outlives the test; without this it would still name a
        // file in the temporary folder.
        artDatabase.file.clear();
        ProjectTest::TearDown();
    }
    // A table of article keys as a library symbol carries them.
    static PStringTable* Keys(std::initializer_list<const char*> keys) {
        // The caller owns the table and releases it with ReleaseRef.
        PStringTable* table = RecordArrayCreate(1, 0);
        for (const char* key : keys)
            PStringTableAppendString(table, S(key));
        return table;
    }
    // Field 0 of a reference's type is the article key, so this tells which article the reference
    // has at the moment.
    static std::string KeyOf(uint32_t ref) {
        ShortString key;
        SymRefGetTypField(key, ref, 0);
        return Str(key);
    }
    TempFolder folder_;
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(ArticleMenu, KeysAreOfferedInOrderAndAGroupStandsForItsTypedArticles) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> keys;
        const char* current;
        std::vector<std::string> items;
        std::vector<bool> checked;
    };
    // For <Motors> the three records give two items, as the one without a type is left out, and
    // K-2 is not reached. The text joins the key with the data fields that are filled: M-100 has
    // two, "3 kW, 400 V", while M-200 has one and gets no comma.
    const Case cases[] = {
        {"plain keys, the current one checked", {"K-1", "K-2"}, "K-2", {"K-1", "K-2"}, {false, true}},
        {"a group ends the walk once it added articles",
         {"K-1", "<Motors>", "K-2"},
         "M-200",
         {"K-1", "M-100 | 3 kW, 400 V", "M-200 | 5.5 kW"},
         {false, false, true}},
        {"a group without articles adds none and the walk goes on", {"<Pumps>", "K-3"}, "", {"K-3"}, {false}},
        {"a group name of one letter is no group", {"<M>", "K-4"}, "", {"K-4"}, {false}},
        {"no keys", {}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PStringTable* keys = Keys(c.keys);
        std::vector<ArticleMenuItem> items = GerArticleMenuFill(keys, S(c.current));
        // The table is released before the items are read, so their texts must not depend on it.
        ReleaseRef(keys);
        std::vector<std::string> texts;
        std::vector<bool> checked;
        for (const ArticleMenuItem& item : items) {
            texts.push_back(item.text);
            checked.push_back(item.checked);
        }
        EXPECT_EQ(texts, c.items);
        EXPECT_EQ(checked, c.checked);
    }
    // The way back from item text to key: what stands before the bar is taken, and a text without
    // a bar is the key as a whole.
    EXPECT_EQ(Str(GerArticleMenuKey("M-100 | 3 kW, 400 V")), "M-100");
    EXPECT_EQ(Str(GerArticleMenuKey("K-1")), "K-1");
}

TEST_F(ArticleMenu, TheChosenKeyBecomesTheArticleTypeWithTheFieldsOfTheMasterData) {
    uint32_t ref = 0;
    // Stops at the first reference with this key; 0 means none was found, since references count
    // from 1.
    for (uint32_t i = 1; i <= SymRefCount() && ref == 0; ++i)
        if (KeyOf(i) == "3RT2015-1BB41") ref = i;
    ASSERT_NE(ref, 0u);
    // Looks the type up by its key on each call and keeps no number, because a type may be gone
    // after its last use. A missing type counts as 0 uses.
    auto usesOf = [](const char* key) {
        uint32_t type = TypFindByKey(S(key));
        return type ? int32_t(TypGetUsed(type)) : 0;
    };
    int32_t oldUses = usesOf("3RT2015-1BB41");
    ASSERT_GE(oldUses, 1);
    GerApplyArticleKey(ref, S("M-200"));
    EXPECT_EQ(KeyOf(ref), "M-200");
    ShortString data;
    // Type fields are numbered 4 lower than article fields: the article's field 12, filled in
    // SetUp, is field 8 of the type, just as the key is field 4 there and 0 here.
    TypGetField(data, SymRefGetTyp(ref), 12 - 4);
    EXPECT_EQ(Str(data), "5.5 kW") << "the new type takes the master article's fields";
    EXPECT_EQ(usesOf("3RT2015-1BB41"), oldUses - 1) << "the old type lost a use";
    EXPECT_EQ(usesOf("M-200"), 1);
    // SetUp had freed the articles, so a table here shows that applying the key loaded them.
    EXPECT_NE(artDatabase.articles, nullptr) << "the master data is kept for the next choice";
    GerApplyArticleKey(ref, S(""));
    EXPECT_EQ(SymRefGetTyp(ref), 0u) << "an empty key leaves the reference without a type";
}

TEST_F(ArticleMenu, TheCellButtonOffersTheDialogWhoseChoiceIsApplied) {
    Win* window = ListOpenWindow(kWindowDeviceList);
    ASSERT_NE(window, nullptr);
    ListWindowRecord* r = ListRecordOf(window);
    GerChooseTab(r, 2); // the tab of devices, which shows the article column
    int32_t row = 0;
    for (int32_t i = 1; i <= r->rowCount && row == 0; ++i)
        if (KeyOf(uint32_t(GerRowRecord(r, i))) == "3RT2015-1BB41") row = i;
    ASSERT_GE(row, 1);
    // The reference is remembered rather than the row, so the checks after each choice ask the
    // same symbol.
    uint32_t ref = uint32_t(GerRowRecord(r, row));
    int32_t item = ListColumnItem(r->header, kGerType);
    // The button sits at the right end of the cell: 6 left of the column's right edge and 10 below
    // the top of the row.
    FloatPoint button{ListColumnX(r, item) + ItemBarGetItemWidth(r->header, item) - 6, ListRowY(r, row) + 10};

    // Dismissed: nothing changes.
    MenuScriptPopUp({{}, {}});
    ListClickTable(r, button, 1, 0);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "the button opened the pop-up";
    EXPECT_EQ(KeyOf(ref), "3RT2015-1BB41");

    // Without a library only the dialog's item is offered; its choice is applied.
    std::string chosenTitle;
    // Both answers are queued before the click: item 1 of the pop-up opens the dialog, and the
    // dialog's script runs inside the same ListClickTable call.
    MenuScriptPopUp({{1}, {}});
    DialogScript({[&](Win* d) {
                      chosenTitle = WinGetTitle(d);
                      ListBox* list = ListBoxOfView(Control(d, FourCC("List")));
                      // A failure here leaves just the script, not the test around it.
                      ASSERT_NE(list, nullptr);
                      // The untyped motor takes the second row, which makes M-200 the third.
                      ListBoxOnMouseDown(list, GfxPoint{40, 50}, 1); // the third article: M-200
                      PressOK(d);
                  },
                  0});
    ListClickTable(r, button, 1, 0);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(chosenTitle, "Select Article Type");
    EXPECT_EQ(KeyOf(ref), "M-200");
    EXPECT_EQ(r->openField, nullptr) << "the button does not open the editor";

    // Cancel in the dialog keeps the type.
    MenuScriptPopUp({{1}, {}});
    // The reference has M-200 by now, so that is the key which Cancel must leave in place.
    DialogScript({[&](Win* d) { PressCancel(d); }, 0});
    ListClickTable(r, button, 1, 0);
    EXPECT_EQ(KeyOf(ref), "M-200");
}
