// Article actions on a page of the sample project: the context menu of placed library symbols with the symbol's
// article keys, the article master item and "Symbol …"; the choice reaching one symbol or every selected one; the
// article master dialog and its absence; the potential of an interruption point's connection label changed along
// its chain; and the symbol editor's article types.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/xref_links.h"
#include "editing/object_clicks.h"
#include "editing/symbol_articles.h"
#include "editing/symbol_place.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "library/library_folder.h"
#include "library/library_names.h"
#include "library/library_symbols.h"
#include "library/library_window.h"
#include "library/symbol_file.h"
#include "lists/reference_sync.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/fields.h"
#include "render/selection.h"
#include "shell/schematic_window.h"
#include "support/dialog_driver.h"
#include "support/menu_shot.h"
#include "support/symbol_builder.h"
#include "support/test_library.h"
#include "support/test_paths.h"
#include "ui/list_box.h"

namespace {

ShortString S(const std::string& s) {
    return ShortStringFrom(s);
}

std::string KeyOf(uint32_t ref) {
    ShortString key;
    SymRefGetTypField(key, ref, 0);
    return ShortStringToStd(key);
}

// The text view under the root whose text begins with the text.
View* FindText(View* root, const std::string& start) {
    if (!root) return nullptr;
    if (TextViewGetText(root).rfind(start, 0) == 0) return root;
    for (View* v : ViewGetSubviews(root))
        if (View* found = FindText(v, start)) return found;
    return nullptr;
}

std::vector<std::string> Titles(Menu* menu) {
    std::vector<std::string> titles;
    for (int i = 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        titles.push_back(MenuItemIsSeparator(item) ? "-" : MenuItemGetTitle(item));
    }
    return titles;
}

struct SymbolArticles : ProjectWindowTest {
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        g = Shown();
        ASSERT_NE(g, nullptr);
        LibraryNamesForget();
        library = std::make_unique<TestLibrary>();
        // A device symbol in the library whose article keys are "DEV-1" and "DEV-1-B".
        id = LibraryNewSymbolId(libraryState);
        BuildTestSymbol(symbol, id, 0xC01, "Device", "DEV-1");
        ASSERT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, id), symbol), kStatusOK);
        LibraryAddSymbolId(libraryState, id);
        ASSERT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
        library->Reload();
        ArtFree();
    }
    void TearDown() override {
        SymbolRecordRelease(symbol);
        ArtFree();
        artDatabase.file.clear();
        LibraryCloseWindow();
        ProjectWindowTest::TearDown();
        library.reset();
        LibraryNamesForget();
        LibraryPreviewCacheClear();
    }
    // Places the library symbol at (x, y); the entry of its group head.
    int32_t Place(float x, float y) {
        int32_t head = GraphicInsertSymbol(g, x, y, symbol);
        EXPECT_GT(head, 0);
        SymRefSyncView(g);
        GraphicDeselectAll(g);
        return head;
    }
    uint32_t RefOf(int32_t head) { return SymRefGetOwner(ElementGetSymRef(g, ObjIndexEntry(g, head + 1))); }
    // The first entry of the kind after the group head.
    int32_t MemberOf(int32_t head, uint8_t kind) {
        for (int32_t i = head + 1; i <= ObjIndexCount(g); ++i)
            if (ObjStatusKind(ObjIndexEntry(g, i)->status) == kind) return i;
        return 0;
    }
    void Select(std::initializer_list<int32_t> entries) {
        GraphicDeselectAll(g);
        for (int32_t i : entries)
            ObjIndexEntry(g, i)->status |= kStatusSelected;
        GraphicRecountSelection(g);
    }
    // The master data: typed motors and a relay, saved where the program looks for it.
    void WriteArticles() {
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        struct Row {
            const char *group, *type, *producer;
        };
        for (const Row& row :
             {Row{"Motors", "M-100", "Maker A"}, Row{"Motors", "M-200", "Maker B"}, Row{"Relays", "R-1", "Maker C"}}) {
            int32_t r = ArtAppendRecord();
            ArtSetFlagsChar(r, 0);
            ArtFillField(S(row.group), r, kArtFieldGroup);
            ArtFillField(S(row.type), r, kArtFieldType);
            ArtFillField(S(row.producer), r, 7);
        }
        ArtSetURL(tmp_ / "articles.vra");
        ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
        ArtFree();
    }

    std::unique_ptr<TestLibrary> library;
    GraphicRecord* g = nullptr;
    uint32_t id = 0;
    SymbolRecord symbol{};
};

} // namespace

TEST_F(SymbolArticles, APlacedSymbolsMenuOffersItsKeysTheMasterChoiceAndTheSymbol) {
    int32_t head = Place(400, 300);
    uint32_t ref = RefOf(head);
    ASSERT_GT(ref, 0u);
    EXPECT_EQ(KeyOf(ref), "DEV-1");

    // The group head gives the menu of its symbol element, the current key checked.
    Select({head});
    g->selIndex = head;
    Menu* menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    std::string code = ShortStringToStd(SymbolGetCode(id));
    ASSERT_EQ(Titles(menu),
              (std::vector<std::string>{"DEV-1", "DEV-1-B", "Select Article …", "-", "Symbol " + code + "…"}));
    EXPECT_EQ(MenuItemGetTag(MenuGetItem(menu, 1)), kArticleTypeItemCode);
    EXPECT_EQ(MenuItemGetTag(MenuGetItem(menu, 3)), kArticleMasterItemCode);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 1)), 1);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 2)), 0);
    // The second key becomes the symbol's article type.
    EXPECT_TRUE(MenuItemPerform(MenuGetItem(menu, 2)));
    MenuRelease(menu);
    EXPECT_EQ(KeyOf(ref), "DEV-1-B");

    // The symbol's article field has the same article items in its style menu.
    int32_t field = MemberOf(head, 0xC7);
    ASSERT_GT(field, 0);
    g->selIndex = field;
    menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> titles = Titles(menu);
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 2, titles.end()),
              (std::vector<std::string>{"-", "DEV-1", "DEV-1-B", "Select Article …"}));
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 5)), 1) << "the new key is the checked one";
    MenuRelease(menu);

    // The menu of the article field pictured in German and English: the style items, the keys with the current
    // one checked, the article master item.
    for (uint16_t language : {kLanguageGerman, kLanguageEnglish}) {
        Override<uint16_t> shown(UILanguages[0], language);
        g->selIndex = field;
        menu = ContextMenuFor(g);
        ASSERT_NE(menu, nullptr);
        std::string tag = language == kLanguageGerman ? "de" : "en";
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 6)),
                  language == kLanguageGerman ? "Artikel wählen …" : "Select Article …");
        EXPECT_TRUE(WriteMenuPNG(menu, std::string(TestBinaryDir()) + "/context_menu_article_types_" + tag + ".png"));
        MenuRelease(menu);
        g->selIndex = head;
        menu = ContextMenuFor(g);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(WriteMenuPNG(menu, std::string(TestBinaryDir()) + "/context_menu_symbol_" + tag + ".png"));
        MenuRelease(menu);
    }

    // "Symbol …" shows the symbol in the library window.
    ASSERT_EQ(LibraryOpenFile(library->path), kStatusOK);
    g->selIndex = head;
    menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    libraryState.currentSymbol = -1;
    EXPECT_TRUE(MenuItemPerform(MenuGetItem(menu, MenuCountItems(menu))));
    MenuRelease(menu);
    ASSERT_GE(libraryState.currentSymbol, 0);
    EXPECT_EQ(LibraryCurrentSymbol(libraryState), id);
}

// The smallest edition keeps no article types: a placed symbol's menu offers only the symbol, and its article field's
// menu only the style items; the fullest edition's keys and master choice are not there.
TEST_F(SymbolArticles, TheSmallestEditionOffersNoArticleTypesInTheMenus) {
    int32_t head = Place(400, 300);
    int32_t field = MemberOf(head, 0xC7);
    ASSERT_GT(field, 0);
    struct Restore {
        ~Restore() { EditionSet(Edition::Zarvo); }
    } restore;
    EditionSet(Edition::Fennik);
    std::string code = ShortStringToStd(SymbolGetCode(id));
    struct Row {
        const char* what;
        int32_t selected;
        std::vector<std::string> titles;
    } rows[] = {
        {"the symbol", head, {"Symbol " + code + "…"}},
        {"its article field", field, {"Style Copy", "Style Paste"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g->selIndex = row.selected;
        Menu* menu = ContextMenuFor(g);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Titles(menu), row.titles);
        MenuRelease(menu);
    }
}

TEST_F(SymbolArticles, AChoiceReachesEverySelectedSymbolAndAlwaysMarksTheDrawing) {
    int32_t a = Place(300, 300), b = Place(500, 300), c = Place(700, 300);
    uint32_t ra = RefOf(a), rb = RefOf(b), rc = RefOf(c);
    ASSERT_TRUE(ra && rb && rc);
    ASSERT_EQ(KeyOf(rc), "DEV-1");

    // A label field of the third symbol selected on its own among the groups takes nothing.
    int32_t label = MemberOf(c, 0xC1);
    ASSERT_GT(label, 0);
    Select({a, b, label});
    ASSERT_GE(g->selCount, 2);
    g->selIndex = a + 1;
    SelectionApplyArticleKey(g, S("DEV-9"));
    EXPECT_EQ(KeyOf(ra), "DEV-9");
    EXPECT_EQ(KeyOf(rb), "DEV-9");
    EXPECT_EQ(KeyOf(rc), "DEV-1") << "a selected label field alone takes nothing";

    // Three selected symbols all take the key chosen from one symbol's menu.
    Select({a, b, c});
    g->selIndex = a;
    Menu* menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(MenuItemGetTitle(MenuGetItem(menu, 2)), "DEV-1-B");
    EXPECT_TRUE(MenuItemPerform(MenuGetItem(menu, 2)));
    MenuRelease(menu);
    for (uint32_t r : {ra, rb, rc})
        EXPECT_EQ(KeyOf(r), "DEV-1-B") << "reference " << r;

    // The key a symbol already has changes no type, but the drawing is still marked modified.
    GraphicDeselectAll(g);
    g->selIndex = c + 1;
    uint32_t type = SymRefGetTyp(rc);
    pro.flags &= ~kProModified;
    PgeClearFlags(uint32_t(g->owner), kPageModified);
    EXPECT_FALSE(SymbolApplyArticleKey(g, ObjIndexEntry(g, c + 1), S("DEV-1-B")));
    SelectionApplyArticleKey(g, S("DEV-1-B"));
    EXPECT_EQ(SymRefGetTyp(rc), type);
    EXPECT_TRUE(pro.flags & kProModified);
    EXPECT_TRUE(PgeGetFlags(uint32_t(g->owner)) & kPageModified);
}

TEST_F(SymbolArticles, TheMasterChoiceNeedsTheArticleDataAndFillsTheType) {
    int32_t head = Place(400, 300);
    uint32_t ref = RefOf(head);
    ASSERT_GT(ref, 0u);
    g->selIndex = head + 1;

    // Without master data: message 560, and nothing changes.
    artDatabase.file = tmp_ / "none.vra";
    CountAlerts();
    size_t dialogs = DialogScriptedLeft();
    ArticleMasterChoose(g);
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(AlertLastShown().message, "Select Article:");
    EXPECT_NE(AlertLastShown().informative.find("“Articles“"), std::string::npos) << AlertLastShown().informative;
    EXPECT_EQ(DialogScriptedLeft(), dialogs);
    EXPECT_EQ(KeyOf(ref), "DEV-1");

    // With it: the chosen article's type, its fields taken from the master data; the data is let go afterwards.
    WriteArticles();
    int32_t rows = -1;
    DialogScript({[&](Win* d) {
                      ListBox* list = ListBoxOfView(Control(d, FourCC("List")));
                      ASSERT_NE(list, nullptr);
                      rows = list->rowCount;
                      // The second article's row is clicked, which enables OK.
                      for (float y = 5; y < 200 && list->currentRow != 2; y += 10)
                          ListBoxOnMouseDown(list, GfxPoint{40, y}, 1);
                      PressOK(d);
                  },
                  0});
    ArticleMasterChoose(g);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(alerts_.size(), 1u) << (alerts_.empty() ? "" : alerts_.back());
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(KeyOf(ref), "M-200");
    ShortString producer;
    SymRefGetTypField(producer, ref, 7 - 4);
    EXPECT_EQ(ShortStringToStd(producer), "Maker B");
    EXPECT_NE(artDatabase.articles, nullptr) << "kept for the next choice";

    // A cancelled dialog changes nothing.
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    ArticleMasterChoose(g);
    EXPECT_EQ(KeyOf(ref), "M-200");
}

TEST_F(SymbolArticles, APotentialChangeRunsAlongTheChainOfInterruptionPoints) {
    // Three interruption points placed on the page; a device stands on the first point's "sym" side.
    SymbolRecord point{};
    BuildTestSymbol(point, LibraryNewSymbolId(libraryState), 0x101, "Point", "");
    std::vector<int32_t> heads;
    for (float x : {300.0f, 500.0f, 700.0f}) {
        heads.push_back(GraphicInsertSymbol(g, x, 600, point));
        ASSERT_GT(heads.back(), 0);
    }
    SymbolRecordRelease(point);
    int32_t device = Place(300, 800);
    SymRefSyncView(g);
    GraphicDeselectAll(g);
    std::vector<uint32_t> refs;
    for (int32_t h : heads)
        refs.push_back(ElementGetSymRef(g, ObjIndexEntry(g, h + 1)));
    uint32_t a = refs[0], b = refs[1], c = refs[2], d = RefOf(device);
    ASSERT_TRUE(a && b && c && d);
    for (uint32_t r : {a, b, c, d})
        ASSERT_GE(PinGetCount(SymRefGetPins(r)), 2) << "reference " << r;
    // a's second link leads to b, b's "sym" link to c, and c's second link back to a: a ring.
    SymRefSetMain(a, d, 0);
    SymRefSetLink(a, b);
    SymRefSetMain(b, c, 0);
    SymRefSetLink(c, a);
    SymRefSetMain(c, 0, 0);
    SymRefSetLink(b, 0);
    SymRefClearMarks(0);

    // The connection label of pin 2 of the first point offers "Change Potential …"; the device's does not.
    int32_t label = 0;
    for (int32_t i = heads[0] + 1; i <= ObjIndexCount(g) && !label; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) != 0xC5) continue;
        const uint8_t* item = ObjFindMainItem(g, e->offset);
        if ((ItemU32(item, offsetof(FieldItemHead, argument)) & 0xFF) == 1) label = i;
    }
    ASSERT_GT(label, 0);
    int32_t deviceLabel = MemberOf(device, 0xC5);
    ASSERT_GT(deviceLabel, 0);
    g->selIndex = deviceLabel;
    Menu* menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    for (const std::string& t : Titles(menu))
        EXPECT_NE(t, "Change Potential …");
    MenuRelease(menu);

    g->selIndex = label;
    menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(Titles(menu).back(), "Change Potential …");
    std::string shown;
    DialogScript({[&](Win* dlg) {
                      shown = Text(dlg, 6);
                      TypeOver(dlg, 6, "L7");
                      PressOK(dlg);
                  },
                  0});
    EXPECT_TRUE(MenuItemPerform(MenuGetItem(menu, MenuCountItems(menu))));
    MenuRelease(menu);
    EXPECT_EQ(shown, "2") << "the dialog shows the pin's label";
    auto pin = [](uint32_t r, int n) {
        ShortString t;
        SymRefGetPinLabel(t, r, n);
        return ShortStringToStd(t);
    };
    for (uint32_t r : {a, b, c})
        EXPECT_EQ(pin(r, 1), "L7") << "reference " << r;
    EXPECT_EQ(pin(a, 0), "1") << "the other pin keeps its label";
    EXPECT_EQ(pin(d, 1), "2") << "the walk ends at the device";
    // The labels on the page show the new potential, and the marks are gone once they have.
    for (int32_t h : heads) {
        bool found = false;
        for (int32_t i = h + 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            uint8_t kind = ObjStatusKind(e->status);
            if (kind == kKindSymbolEnd) break;
            const uint8_t* item = ObjFindMainItem(g, e->offset);
            if (kind != 0xC5 || (ItemU32(item, offsetof(FieldItemHead, argument)) & 0xFF) != 1) continue;
            EXPECT_EQ(ShortStringToStd(SymFieldStoredText(item)), "L7") << "group " << h;
            found = true;
        }
        EXPECT_TRUE(found) << "group " << h;
    }
    for (uint32_t r : {a, b, c})
        EXPECT_EQ(SymRefGetFlags(r) & kSymMarkPins, 0) << "reference " << r;

    // A cancelled dialog changes nothing.
    DialogScript({[](Win* dlg) {
                      TypeOver(dlg, 6, "L9");
                      PressCancel(dlg);
                  },
                  0});
    EXPECT_FALSE(ConnectionChangePotential(g));
    EXPECT_EQ(pin(b, 1), "L7");
}

TEST_F(SymbolArticles, TheSymbolEditorEditsTheArticleTypesOfDevicesOnly) {
    struct Case {
        const char* what;
        uint32_t kind;
        bool hasArticles;
    } const cases[] = {
        {"a device", 0xC01, true},    {"a terminal", 0xB01, true},
        {"a contactor", 0xD01, true}, {"an interruption point", 0x901, false},
        {"a contact", 0x501, false},  {"a graphic", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicRecord* canvas = GraphicCreateCanvas(0x45544160);
        ASSERT_NE(canvas, nullptr);
        canvas->symKind = c.kind;
        Win* window = SymbolWindowOpen(canvas, S("Motor M1"));
        ASSERT_NE(window, nullptr);
        CountAlerts();
        std::string example;
        if (c.hasArticles)
            DialogScript({[&](Win* dlg) {
                              // An empty list shows the example lines, which are typed over.
                              View* box = FindText(WinGetContentView(dlg), "Example1");
                              ASSERT_NE(box, nullptr);
                              example = TextViewGetText(box);
                              TextViewSetText(box, "K-70\n\nK-71");
                              PressOK(dlg);
                          },
                          0});
        size_t scripted = DialogScriptedLeft();
        SymbolArticleTypesCommandByWindow(window);
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "scripted answers left: " << scripted;
        if (c.hasArticles) {
            EXPECT_EQ(example, "Example1\nExample2\nExample3");
            EXPECT_TRUE(alerts_.empty());
            EXPECT_EQ(ShortStringToStd(SymbolArticleKey(canvas->articles)), "K-70");
            EXPECT_EQ(RecordArrayCount(canvas->articles), 2);
            EXPECT_TRUE(WinIsModified(window));

            // A double-click on the article field opens the same list; its text stays UTF-8, and a first line of
            // 70 characters gives a key of its first 63.
            FieldItemHead h{};
            h.code = 0xC7;
            h.frame = {10, 10, 40, 10};
            ObjNewField(canvas, h, ShortString{}, FourCC("sTyp"), 0);
            int32_t field = ObjIndexCount(canvas);
            std::string longKey(70, 'X');
            std::string before;
            DialogScript({[&](Win* dlg) {
                              View* box = FindText(WinGetContentView(dlg), "K-70");
                              ASSERT_NE(box, nullptr);
                              before = TextViewGetText(box);
                              TextViewSetText(box, longKey + "\nSchütz-Ä1\n");
                              PressOK(dlg);
                          },
                          0});
            WinSetModified(window, false);
            EXPECT_TRUE(SymbolEditArticleField(canvas, field));
            EXPECT_EQ(before, "K-70\nK-71\n");
            EXPECT_EQ(ShortStringToStd(SymbolArticleKey(canvas->articles)), longKey.substr(0, 63));
            ShortString second;
            PStringTableGet(canvas->articles, PStringTableRecordOffset(canvas->articles, 2), 0, second);
            EXPECT_EQ(ShortStringToStd(second), "Schütz-Ä1");
            EXPECT_TRUE(WinIsModified(window));
        } else {
            ASSERT_EQ(alerts_.size(), 1u);
            EXPECT_NE(AlertLastShown().informative.find("“Motor M1”"), std::string::npos)
                << AlertLastShown().informative;
            EXPECT_EQ(canvas->articles == nullptr ? 0 : RecordArrayCount(canvas->articles), 0);
            EXPECT_FALSE(WinIsModified(window));
        }
        GraphicWindowDispose(window);
        GraphicDispose(canvas);
    }
}
