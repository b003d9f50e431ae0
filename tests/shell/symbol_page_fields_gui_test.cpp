// A symbol's free text field bound to a page field from the symbol editor's context menu: the code each item gives,
// the check mark and the way back to the field's own text, undo, the page value a placed symbol shows and follows,
// the code kept through the symbol file, a dynamic field's PLC data-point codes, and the menu and the placed symbol
// pictured in German and English after a secondary click in the symbol window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/geometry.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "editing/apply_page_fields.h"
#include "editing/context_menu_items.h"
#include "editing/field_commands.h"
#include "editing/hit_test.h"
#include "editing/object_clicks.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_editor_fields.h"
#include "editing/symbol_fields.h"
#include "editing/symbol_place.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "library/symbol_file.h"
#include "lists/label_refresh.h"
#include "lists/reference_sync.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "shell/page_view.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "support/menu_shot.h"
#include "support/overrides.h"
#include "support/test_paths.h"
#include "support/window_shot.h"

namespace {

ShortString S(const std::string& s) {
    return ShortStringFrom(s);
}

// The menu items, their tags and the codes they give: the page number and page texts 4 to 7.
struct Binding {
    int64_t tag;
    uint8_t code;
    int pageText; // the page text shown, -1 for the page number
    const char* english;
    const char* german;
};
constexpr Binding kBindings[] = {
    {16, 32, -1, "Page Number", "Blatt Nummer"},   {20, 36, 4, "Page Title 1", "Blatt Titel 1"},
    {21, 37, 5, "Page Title 2", "Blatt Titel 2"},  {22, 38, 6, "Page Title 3", "Blatt Titel 3"},
    {23, 39, 7, "Page Title 4", "Blatt Titel 4"},
};

struct SymbolPageFields : ProjectWindowTest {
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w, nullptr);
        g = w->graphic;
        ASSERT_NE(g, nullptr);
        page = uint32_t(g->owner);
        ASSERT_GE(page, 1u);
    }
    void TearDown() override {
        for (GraphicRecord* c : canvases)
            GraphicDispose(c);
        ProjectWindowTest::TearDown();
    }
    // A device symbol's canvas with its drawing, its designation and a text-2 field holding its own text "eigen";
    // the text field's entry is `text`.
    GraphicRecord* Canvas() {
        GraphicRecord* c = GraphicCreateCanvas(0);
        c->symKind = 0xC01;
        std::memcpy(c->symName + 1, "Melder", 6);
        c->symName[0] = 6;
        SymbolFieldAllowances(c);
        PenReset();
        ObjNewRect(c, 0, 0, 40, 20, 0);
        FieldItemHead h{};
        h.code = 0xC1;
        h.frame = {42, 0, 20, 8};
        ObjNewField(c, h, S("-H"), FourCC("sKen"), 0);
        h.code = 0xCA;
        h.frame = {0, 24, 60, 12};
        ObjNewField(c, h, S("eigen"), FourCC("sTx2"), 0);
        text = ObjIndexCount(c);
        for (int32_t i = 1; i <= ObjIndexCount(c); ++i)
            ObjUpdateBounds(c, ObjIndexEntry(c, i));
        return c;
    }
    static uint8_t Code(GraphicRecord* c, int32_t index) {
        return uint8_t(ItemU32(ObjFindMainItem(c, ObjIndexEntry(c, index)->offset), offsetof(FieldItemHead, argument)));
    }
    // The context menu of the canvas's entry; the caller releases it.
    static Menu* MenuOf(GraphicRecord* c, int32_t index) {
        c->selIndex = index;
        return ContextMenuFor(c);
    }
    static MenuItem* ItemTagged(Menu* menu, int64_t tag) {
        for (int i = 1; i <= MenuCountItems(menu); ++i)
            if (!MenuItemIsSeparator(MenuGetItem(menu, i)) && MenuItemGetTag(MenuGetItem(menu, i)) == tag)
                return MenuGetItem(menu, i);
        return nullptr;
    }
    // Chooses the item of the tag in the entry's context menu, the entry selected while the menu is up as a
    // context click selects it; false when the menu has no such item.
    static bool Choose(GraphicRecord* c, int32_t index, int64_t tag) {
        GraphicDeselectAll(c);
        GraphicClickSelect(c, index);
        Menu* menu = MenuOf(c, index);
        MenuItem* item = menu ? ItemTagged(menu, tag) : nullptr;
        bool done = item && MenuItemPerform(item);
        if (menu) MenuRelease(menu);
        GraphicDeselectAll(c);
        return done;
    }
    // Places the canvas's symbol on the shown page; the entry of its text-2 field there.
    int32_t Place(GraphicRecord* c, float x, float y) {
        SymbolRecord record{};
        EXPECT_EQ(SymbolRecordFromCanvas(c, record, false), 1);
        int32_t head = GraphicInsertSymbol(g, x, y, record);
        SymbolRecordRelease(record);
        EXPECT_GT(head, 0);
        SymRefSyncView(g);
        GraphicDeselectAll(g);
        for (int32_t i = head + 1; head > 0 && i <= ObjIndexCount(g); ++i)
            if (ObjStatusKind(ObjIndexEntry(g, i)->status) == 0xCA) return i;
        return 0;
    }
    // The group head of a placed symbol's member.
    int32_t HeadOf(int32_t member) {
        for (int32_t i = member; i >= 1; --i)
            if (ObjStatusKind(ObjIndexEntry(g, i)->status) == kKindBegSymbol) return i;
        return 0;
    }
    std::string Shown(int32_t index) {
        ShortString out;
        SymFieldGetDisplayText(g, out, ObjFindMainItem(g, ObjIndexEntry(g, index)->offset));
        return ShortStringToStd(out);
    }
    std::string PageValue(int pageText) {
        ShortString out;
        if (pageText < 0)
            PgeGetNumberText(out, page);
        else
            PgeGetText(out, page, pageText);
        return ShortStringToStd(out);
    }
    GraphicRecord* Keep(GraphicRecord* c) {
        canvases.push_back(c);
        return c;
    }

    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
    uint32_t page = 0;
    int32_t text = 0;
    std::vector<GraphicRecord*> canvases;
};

} // namespace

TEST_F(SymbolPageFields, EachItemBindsTheTextFieldToItsPageFieldWhichThePlacedSymbolShowsAndFollows) {
    for (const Binding& b : kBindings) {
        SCOPED_TRACE(b.english);
        if (b.pageText >= 0) {
            ASSERT_EQ(EditApplyPageText(S(std::string("Wert ") + b.english), page, b.pageText), 0);
        }
        GraphicRecord* c = Keep(Canvas());
        // Unbound, the placed field shows no page value.
        int32_t plain = Place(c, 200, 200);
        ASSERT_GT(plain, 0);
        EXPECT_NE(Shown(plain), PageValue(b.pageText));

        // The menu item is there, unchecked, and gives the code in the low byte of the kind word.
        Menu* menu = MenuOf(c, text);
        ASSERT_NE(menu, nullptr);
        MenuItem* item = ItemTagged(menu, b.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(MenuItemGetTitle(item), b.english);
        EXPECT_EQ(MenuItemGetState(item), 0);
        MenuRelease(menu);
        ASSERT_TRUE(Choose(c, text, b.tag));
        EXPECT_EQ(Code(c, text), b.code);
        EXPECT_EQ(SymbolTextFieldCode(c, ObjIndexEntry(c, text)), b.code);

        // One undo step gives back the field's own text; the binding is chosen again.
        UndoPerform(c);
        EXPECT_EQ(Code(c, text), 0);
        ASSERT_TRUE(Choose(c, text, b.tag));
        EXPECT_EQ(Code(c, text), b.code);

        // Placed, the field shows the page's value and follows its change.
        int32_t bound = Place(c, 300, 200);
        ASSERT_GT(bound, 0);
        ASSERT_FALSE(PageValue(b.pageText).empty());
        EXPECT_EQ(Shown(bound), PageValue(b.pageText));
        // A change of the page field, as the page's own field applies it, reaches the placed field: its stored text
        // is rewritten and its symbol redrawn.
        std::set<int32_t> redrawn;
        LabelRefreshSetRedrawObserver([&](const GraphicRecord* r, int32_t i) {
            if (r == g) redrawn.insert(i);
        });
        std::string changed;
        if (b.pageText >= 0) {
            changed = std::string("Neu ") + b.english;
            ASSERT_EQ(EditApplyPageText(S(changed), page, b.pageText), 0);
            PgeTextChanged(b.pageText);
        } else {
            int32_t free = 1;
            for (int32_t n : Pages())
                if (n == free) ++free;
            ASSERT_LE(free, int32_t(pro.pages));
            changed = std::to_string(free);
            ShortString typed = S(changed);
            ASSERT_EQ(EditApplyPageNumber(g, typed), 0);
        }
        LabelRefreshSetRedrawObserver({});
        EXPECT_EQ(PageValue(b.pageText), changed);
        EXPECT_EQ(Shown(bound), changed);
        EXPECT_EQ(ShortStringToStd(SymFieldStoredText(ObjFindMainItem(g, ObjIndexEntry(g, bound)->offset))), changed);
        EXPECT_TRUE(redrawn.count(bound - 1) || redrawn.count(HeadOf(bound))) << "the placed symbol is redrawn";

        // The menu shows the binding checked; choosing it again returns the field to its own text.
        menu = MenuOf(c, text);
        ASSERT_NE(menu, nullptr);
        for (const Binding& other : kBindings)
            EXPECT_EQ(MenuItemGetState(ItemTagged(menu, other.tag)), other.tag == b.tag ? 1 : 0) << other.english;
        MenuRelease(menu);
        ASSERT_TRUE(Choose(c, text, b.tag));
        EXPECT_EQ(Code(c, text), 0);
        ShortString own;
        SymFieldGetCanvasText(c, ObjFindMainItem(c, ObjIndexEntry(c, text)->offset), own);
        EXPECT_EQ(ShortStringToStd(own), "eigen");
        int32_t unbound = Place(c, 400, 200);
        EXPECT_NE(Shown(unbound), PageValue(b.pageText));
    }
}

TEST_F(SymbolPageFields, ChoicesInARowOnOneFieldAreUndoneInOneGo) {
    GraphicRecord* c = Keep(Canvas());
    ASSERT_TRUE(Choose(c, text, 20));
    ASSERT_TRUE(Choose(c, text, 23));
    EXPECT_EQ(Code(c, text), 39);
    // Like a run of drags on one object, the two changes of the one field are one step: undo returns to the
    // field's own text.
    UndoPerform(c);
    EXPECT_EQ(Code(c, text), 0);
}

TEST_F(SymbolPageFields, TheBindingsAreKeptThroughTheSymbolFile) {
    GraphicRecord* c = Keep(Canvas());
    // Texts 1, 3 and 4 beside text 2, each bound to another page field.
    FieldItemHead h{};
    int32_t fields[4] = {0, text, 0, 0};
    for (uint16_t code : {0xC9, 0xCB, 0xCC}) {
        h.code = code;
        h.frame = {0, float(40 + 14 * (code - 0xC9)), 60, 12};
        const uint32_t tag[] = {FourCC("sTx1"), 0, FourCC("sTx3"), FourCC("sTx4")};
        ObjNewField(c, h, S(""), tag[code - 0xC9], 0);
        fields[code - 0xC9] = ObjIndexCount(c);
        ObjUpdateBounds(c, ObjIndexEntry(c, fields[code - 0xC9]));
    }
    const int64_t tags[4] = {16, 21, 22, 23};
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(Choose(c, fields[n], tags[n]));
    std::string file = tmp_ / "Melder.vrs";
    ASSERT_EQ(SymbolSaveCanvas(file, c), kStatusOK);

    SymbolRecord back{};
    ASSERT_EQ(SymbolReadPath(file, back, kSymbolReadLibrary), kStatusOK);
    GraphicRecord* loaded = Keep(GraphicCreateCanvas(0));
    EXPECT_EQ(SymbolRecordToCanvas(loaded, back), 0);
    SymbolRecordRelease(back);
    std::vector<std::pair<uint8_t, uint8_t>> codes;
    for (int32_t i = 1; i <= ObjIndexCount(loaded); ++i) {
        uint8_t kind = ObjStatusKind(ObjIndexEntry(loaded, i)->status);
        if (kind >= 0xC9 && kind <= 0xCC) codes.push_back({kind, Code(loaded, i)});
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::pair<uint8_t, uint8_t>>{{0xC9, 32}, {0xCA, 37}, {0xCB, 38}, {0xCC, 39}}));
    // The reopened symbol's menu shows the binding checked; unbinding it is undone in one step.
    int32_t second = 0;
    for (int32_t i = 1; i <= ObjIndexCount(loaded); ++i)
        if (ObjStatusKind(ObjIndexEntry(loaded, i)->status) == 0xCA) second = i;
    ASSERT_GT(second, 0);
    Menu* menu = MenuOf(loaded, second);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuItemGetState(ItemTagged(menu, 21)), 1);
    MenuRelease(menu);
    ASSERT_TRUE(Choose(loaded, second, 21));
    EXPECT_EQ(Code(loaded, second), 0);
    UndoPerform(loaded);
    EXPECT_EQ(Code(loaded, second), 37);
}

TEST_F(SymbolPageFields, ADynamicFieldOfTheSymbolTakesThePLCDataPointCodes) {
    GraphicRecord* c = Keep(Canvas());
    ASSERT_TRUE(FieldInsert(c, 1)); // a field of its own text
    int32_t field = ObjIndexCount(c);
    ASSERT_EQ(ObjStatusKind(ObjIndexEntry(c, field)->status), kKindFeld);
    GraphicDeselectAll(c);
    struct Case {
        int64_t tag;
        uint16_t code;
        const char* english;
    } const cases[] = {{6, 128, "PLC Data Points"}, {7, 137, "PLC Data Points in Use"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.english);
        Menu* menu = MenuOf(c, field);
        ASSERT_NE(menu, nullptr);
        MenuItem* item = ItemTagged(menu, k.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(MenuItemGetTitle(item), k.english);
        EXPECT_EQ(ItemTagged(menu, 16), nullptr) << "no page-field items for a dynamic field";
        MenuRelease(menu);
        ASSERT_TRUE(Choose(c, field, k.tag));
        EXPECT_EQ(ObjGetFieldCode(c, ObjIndexEntry(c, field)), k.code);
        // One undo step gives back the field's own text.
        UndoPerform(c);
        EXPECT_EQ(ObjGetFieldCode(c, ObjIndexEntry(c, field)), 0);
    }
    // With a data-point code the items are no longer offered.
    ASSERT_TRUE(Choose(c, field, 6));
    Menu* menu = MenuOf(c, field);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ItemTagged(menu, 6), nullptr);
    MenuRelease(menu);
}

TEST_F(SymbolPageFields, ASecondaryClickInTheSymbolWindowBindsTheTextAndThePlacedSymbolShowsThePageTitle) {
    for (uint16_t language : {kLanguageGerman, kLanguageEnglish}) {
        Override<uint16_t> shown(UILanguages[0], language);
        std::string lang = language == kLanguageGerman ? "de" : "en";
        SCOPED_TRACE(lang);
        // A new device symbol in its window: a frame, the designation and the field of text 2 drawn as the Insert
        // pop-up places them.
        GraphicRecord* c = GraphicCreateCanvas(0);
        c->symKind = 0xC01;
        std::memcpy(c->symName + 1, "Melder", 6);
        c->symName[0] = 6;
        SymbolFieldAllowances(c);
        Win* window = SymbolWindowOpen(c, S("Melder"));
        ASSERT_NE(window, nullptr);
        GraphicWindowRecord* rec = GraphicWindowRecordOf(window);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->graphic, c);
        FloatPoint at{};
        GraphicGetInsertPoint(c, at);
        PenLoadFromWindow(c);
        ObjNewRect(c, at.x - 60, at.y - 40, 120, 80, 0);
        ObjNormalize(c, ObjIndexEntry(c, ObjIndexCount(c)));
        ASSERT_TRUE(SymbolInsertField(c, 3));
        GraphicMoveSelection(c, 40, -50);
        GraphicDeselectAll(c);
        ASSERT_TRUE(SymbolInsertField(c, 12));
        text = ObjIndexCount(c);
        ASSERT_EQ(ObjStatusKind(ObjIndexEntry(c, text)->status), 0xCA);
        GraphicMoveSelection(c, 0, 55);
        GraphicDeselectAll(c);
        WindowSetModified(window, false);
        for (int i = 0; i < 10; ++i)
            WinProcessEvents();
        // A point of the symbol window's view on the text field.
        ObjectEntry* e = ObjIndexEntry(c, text);
        float sx = c->view.w / c->page.w, sy = c->view.h / c->page.h;
        GfxPoint where{-1, -1};
        for (int y = e->top; y <= e->bottom && where.x < 0; ++y)
            for (int x = e->left; x <= e->right && where.x < 0; ++x) {
                float vx = c->view.x + (x - c->page.x) * sx, vy = c->view.y + (y - c->page.y) * sy;
                if (GraphicHitObject(c, vx, vy) && c->selIndex == text) where = {vx, vy};
            }
        ASSERT_GE(where.x, 0) << "the text field is not under any point of the view";

        // The secondary button's menu: Style Copy, Style Paste, a separator, then "Page Number" and the four page
        // titles; the first page title is chosen.
        MenuScriptPopUp({{5}, {}});
        WinMouseEvent event;
        event.where = where;
        event.secondary = true;
        PageViewToolClick(rec, event, where, 1);
        EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "no menu popped up";
        EXPECT_EQ(Code(c, text), 36);
        EXPECT_EQ(GraphicSelectionCount(c), 0) << "the field is deselected after the menu";
        EXPECT_TRUE(WinIsModified(window));

        // The menu pictured with the binding checked, and the symbol window with the field naming its page field.
        Menu* menu = MenuOf(c, text);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 5)), language == kLanguageGerman ? "Blatt Titel 1" : "Page Title 1");
        EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 5)), 1);
        EXPECT_TRUE(WriteMenuPNG(menu, std::string(TestBinaryDir()) + "/symbol_text_field_menu_" + lang + ".png"));
        MenuRelease(menu);
        GraphicDeselectAll(c);
        ViewInvalidate(rec->pageView);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        EXPECT_TRUE(WriteWindowPNG(window, std::string(TestBinaryDir()) + "/symbol_editor_page_field_" + lang + ".png"));

        // Placed in the middle of the page window's view, the field shows the page's first title.
        std::string title = language == kLanguageGerman ? "Kellergeschoss" : "Basement";
        ASSERT_EQ(EditApplyPageText(S(title), page, 4), 0);
        PgeTextChanged(4);
        int32_t placed = Place(c, g->page.x + g->page.w / 2, g->page.y + g->page.h / 2);
        ASSERT_GT(placed, 0);
        EXPECT_EQ(Shown(placed), title);
        // The page shows the symbols' text 2 fields (as its Show pop-up sets it) for the picture.
        Override<uint32_t> showText2(g->flags, g->flags | 0x0200);
        ViewInvalidate(w->pageView);
        Screenshot("symbol_page_field_placed_" + lang);
        WindowSetModified(window, false); // closed without the question about saving
        EXPECT_EQ(WindowCloseByKind(window), kStatusOK);
    }
}
