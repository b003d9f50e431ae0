// The list windows on screen: the Window menu opens each list once over the sample project (screenshots go to the
// build folder), clicks sort and mark, the cell editor commits through the cross-reference code so that the page's
// label fields and the parts list follow, changes on the page reach the lists, find opens the cell it found, and
// closing the project closes the lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/current_context.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "diagnostics/app_info.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "lists/cabinet_window.h"
#include "lists/device_list.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/parts_list.h"
#include "lists/reference_sync.h"
#include "lists/wiring_tables.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/cabinet_lists.h"
#include "render/fields.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "support/xref_page.h"
#include "ui/item_bar.h"
#include "ui/menu_build.h"
#include "ui/text_field.h"

namespace {

constexpr uint32_t kListKinds[] = {kWindowDeviceList, kWindowPartsList, kWindowTerminalPlan, kWindowConnectionList};

void Settle() {
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
}

class ListWindows : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
    }
    void TearDown() override {
        for (uint32_t kind : kListKinds)
            if (Win* w = ListWindowOfKind(kind)) ListCloseWindow(w);
        // The cabinet is not among the lists a project close is tested on, but a test that opened it must not
        // leave it to the next one.
        if (Win* w = ListWindowOfKind(kWindowCabinet)) ListCloseWindow(w);
        if (schematic) GraphicWindowDispose(schematic);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        ProjectTest::TearDown();
    }
    void OpenSample() {
        TestProjectClose();
        TestProjectOpen();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
    }
    // The schematic window showing page record `page`.
    void ShowPage(uint32_t page) {
        schematic = GraphicWindowCreate(40, 40, 900, 600, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(schematic, nullptr);
        GraphicWindowSetGraphic(schematic, PgeGetView(page));
        WinShow(schematic);
        Settle();
    }
    ListWindowRecord* Record(uint32_t kind) { return ListRecordOf(ListWindowOfKind(kind)); }
    // The centre of a cell in table coordinates.
    FloatPoint CellCentre(ListWindowRecord* r, int32_t row, uint32_t code) {
        int32_t item = ListColumnItem(r->header, code);
        return {ListColumnX(r, item) + ItemBarGetItemWidth(r->header, item) / 2, ListRowY(r, row) + 10};
    }
    // A click on the centre of a column's header cell, released there.
    bool ClickHeader(ListWindowRecord* r, uint32_t code) {
        FloatRect f;
        ItemBarGetItemRect(r->header, ListColumnItem(r->header, code), f);
        FloatPoint centre{f.x + f.w / 2, f.y + f.h / 2};
        WinScriptTracking({{WinTrackMouseUp, GfxPoint{centre.x, centre.y}}});
        return ListContentClick(r, centre, 1, 0);
    }
    void Type(View* field, const std::string& text) {
        for (char c : text) {
            WinKeyEvent key;
            key.character = uint32_t(uint8_t(c));
            key.text = std::string(1, c);
            TextViewKeyPress(field, key);
        }
    }
    void PressReturn(View* field) {
        WinKeyEvent key;
        key.character = 13;
        key.keyCode = WinKeyReturn;
        TextViewKeyPress(field, key);
    }
    std::string Shot(uint32_t kind) {
        return std::string(TestBinaryDir()) + "/list_window_" + std::to_string(kind) + ".png";
    }
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Win* schematic = nullptr;
};

MenuItem* WindowMenuItem(uint32_t code) {
    Menu* window = MenuFindInMainMenu(263);
    if (window == nullptr) return nullptr;
    for (int i = 1; i <= MenuCountItems(window); ++i)
        if (uint32_t(MenuItemGetTag(MenuGetItem(window, i))) == code) return MenuGetItem(window, i);
    return nullptr;
}

TEST_F(ListWindows, TheWindowMenuOpensEachListOnceOverTheSampleProject) {
    OpenSample();
    ASSERT_EQ(DocLoadPage(1), 0);
    ShowPage(1);
    AppBuildMenus();
    MenuUpdateFront();
    struct Case {
        uint32_t code;
        uint32_t kind;
        int32_t rows;
        const char* title;
    };
    ListWindowInfoInstall();
    ListWindowsCloseInstall();
    const Case cases[] = {
        {FourCC('W', 'G', 'e', 'r'), kWindowDeviceList, 3, "List of Devices"},
        {FourCC('W', 'S', 't', 'k'), kWindowPartsList, 1, "Parts List"},
        {FourCC('W', 'K', 'l', 'e'), kWindowTerminalPlan, 1, "Terminal List"},
        {FourCC('W', 'C', 'o', 'n'), kWindowConnectionList, 2, "Connection List"},
        {FourCC('W', 'C', 'a', 'b'), kWindowCabinet, 4, "Switchbox"},
    };
    for (const Case& c : cases) {
        MenuItem* item = WindowMenuItem(c.code);
        ASSERT_NE(item, nullptr) << c.kind;
        ASSERT_TRUE(MenuItemPerform(item));
        Win* window = ListWindowOfKind(c.kind);
        ASSERT_NE(window, nullptr) << c.kind;
        size_t windows = WinList().size();
        ASSERT_TRUE(MenuItemPerform(item));
        EXPECT_EQ(ListWindowOfKind(c.kind), window) << "a second choice brings the same window to the front";
        EXPECT_EQ(WinList().size(), windows) << "and makes none";
        Settle();
        ListWindowRecord* r = ListRecordOf(window);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->rowCount, c.rows) << c.kind;
        EXPECT_EQ(WinGetTitle(window), c.title) << c.kind;
        // The diagnostics viewer's window topic reads the same record.
        AppInfosState info{};
        info.topic = kInfoWindow;
        info.window = window;
        info.windowRecord = WindowGetRecord(window);
        EXPECT_NE(AppInfoTopicText(info, 0).find("\rcount " + AppInfoNumber(c.rows) + "\r"), std::string::npos)
            << c.kind;
        EXPECT_TRUE(WriteWindowPNG(window, Shot(c.kind))) << c.kind;
    }
    // The device list of the sample: the contactor K5 at its location, with its article.
    ListWindowRecord* devices = Record(kWindowDeviceList);
    uint32_t k5 = 0;
    for (int32_t row = 1; row <= devices->rowCount; ++row) {
        ShortString name;
        GerCellText(name, uint32_t(GerRowRecord(devices, row)), kGerDesignation);
        if (Str(name).find("K5") != std::string::npos) k5 = uint32_t(GerRowRecord(devices, row));
    }
    ASSERT_NE(k5, 0u);
    ShortString text;
    GerCellText(text, k5, kGerLocation);
    EXPECT_NE(Str(text).find("Cabinet 2"), std::string::npos) << Str(text);
    GerCellText(text, k5, kGerType);
    EXPECT_EQ(Str(text), "3RT2015-1BB41");
    // Closing the project closes every list and forgets it.
    for (uint32_t kind : kListKinds)
        ASSERT_EQ(WindowCloseByKind(ListWindowOfKind(kind)), 0);
    for (uint32_t kind : kListKinds)
        EXPECT_EQ(ListWindowOfKind(kind), nullptr);
}

TEST_F(ListWindows, TheCabinetPreviewMovesTheSelectedGapsWhereTheyAreDropped) {
    OpenSample();
    ASSERT_NE(ListOpenWindow(kWindowCabinet), nullptr);
    ListWindowRecord* cab = Record(kWindowCabinet);
    Settle();
    ASSERT_EQ(cab->rowCount, 4);
    uint32_t offset = CabGetListOffset(1);
    auto entries = [&] {
        std::vector<uint32_t> out;
        for (int32_t j = 1; j <= int32_t(CabGetWord(offset)); ++j)
            out.push_back(*CabGetEntryPtr(offset, j));
        return out;
    };
    std::vector<uint32_t> before = entries();
    ASSERT_EQ(before[1], 0u) << "the sample's list: a device, a space, a rail break, a device";
    ASSERT_EQ(before[2], kCabRailBreak);
    // The rail break dropped on the left half of the space: in front of it.
    CabSetSelection(cab, 3, 1);
    FloatPoint grab = CabPreviewPoint(cab, 3), drop = CabPreviewPoint(cab, 2);
    WinScriptTracking({{WinTrackMouseUp, GfxPoint{drop.x - 2, drop.y}}});
    ASSERT_TRUE(ListContentClick(cab, grab, 1, 0));
    std::vector<uint32_t> after = entries();
    EXPECT_EQ(after, (std::vector<uint32_t>{before[0], before[2], before[1], before[3]}));
    EXPECT_EQ(CabSelectionFirst(cab), 2) << "the selection follows the moved entries";
    EXPECT_TRUE(WriteWindowPNG(ListWindowOfKind(kWindowCabinet), Shot(90)));
}

TEST_F(ListWindows, AfterPagesChangedTheCabinetWindowTakesItsListsNewLength) {
    OpenSample();
    ASSERT_NE(ListOpenWindow(kWindowCabinet), nullptr);
    ListWindowRecord* cab = Record(kWindowCabinet);
    Settle();
    ASSERT_EQ(cab->rowCount, 4);
    // A page with a rail element builds the lists anew while it comes in: the shown list is one entry longer.
    CabAppendEntry(CabGetListOffset(1), 0);
    PagesChanged();
    EXPECT_EQ(cab->recordCount, 5);
    EXPECT_EQ(cab->rowCount, 5);
}

TEST_F(ListWindows, ClicksInTheRowNumberColumnHitTheRowBesideThem) {
    OpenSample();
    ASSERT_NE(ListOpenWindow(kWindowCabinet), nullptr);
    ListWindowRecord* cab = Record(kWindowCabinet);
    Settle();
    ASSERT_EQ(cab->rowCount, 4);
    ASSERT_EQ(cab->verticalOrigin, 0);
    const FloatRect t = ListTableFrame(cab);
    const float h = float(cab->rowHeight);
    ASSERT_GT(h, 1.0f);
    ASSERT_GE(t.h, 4 * h) << "all four rows are shown";
    struct Case {
        float x, y; // y from the top of the table view
        int32_t row;
        const char* what;
    } cases[] = {
        {20, 0, 1, "the top of the first row"},       {20, h - 0.5f, 1, "the bottom of the first row"},
        {20, h, 2, "the top of the second row"},      {20, 3 * h + 1, 4, "the last row"},
        {20, 4 * h + 1, 0, "below the last row"},     {20, -1, 0, "above the table, beside the header"},
        {-1, h + 1, 2, "the column's left edge"},     {-1.5f, h + 1, 0, "left of the column"},
        {39.5f, h + 1, 2, "the column's right edge"}, {40, h + 1, 0, "the table's first column"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListRowNumberAt(cab, FloatPoint{c.x, t.y + c.y}), c.row) << c.what;
    // Scrolled down one row, the top of the table shows row 2.
    cab->verticalOrigin = -1;
    EXPECT_EQ(ListRowNumberAt(cab, FloatPoint{20, t.y + 1}), 2);
    EXPECT_EQ(ListRowNumberAt(cab, FloatPoint{20, t.y + 3 * h - 0.5f}), 4);
    EXPECT_EQ(ListRowNumberAt(cab, FloatPoint{20, t.y + 3 * h + 1}), 0) << "nothing below the last row";
    EXPECT_EQ(ListRowNumberAt(cab, FloatPoint{20, t.y - 1}), 0) << "the header does not show the row scrolled away";
    cab->verticalOrigin = 0;

    // A click beside a row opens that row's menu; "Insert Space" puts a space in front of the row.
    uint32_t offset = CabGetListOffset(1);
    auto entries = [&] {
        std::vector<uint32_t> out;
        for (int32_t j = 1; j <= int32_t(CabGetWord(offset)); ++j)
            out.push_back(*CabGetEntryPtr(offset, j));
        return out;
    };
    std::vector<uint32_t> before = entries();
    ASSERT_EQ(before.size(), 4u);
    MenuScriptPopUp({{1}, {}});
    EXPECT_TRUE(ListContentClick(cab, FloatPoint{20, t.y + 3 * h + 2}, 1, 0));
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "the row's menu opened";
    EXPECT_EQ(entries(), (std::vector<uint32_t>{before[0], before[1], before[2], 0u, before[3]}));
    for (int i = 0; i < 20; ++i) {
        Settle();
        usleep(10000);
    }
    EXPECT_TRUE(WriteWindowPNG(ListWindowOfKind(kWindowCabinet), Shot(91)));
}

// A contactor with a designation field and a location field on page 1, shown in the schematic window.
class ListEditing : public ListWindows {
protected:
    void SetUp() override {
        ListWindows::SetUp();
        pro.bmk = kBmkStyleNumbered;
        pro.bmkCompact = KenCompactFlags(pro.bmk);
        RefreshFlags = 0;
        page = AddPage(1);
        g = NewXrefPage(page, 1).release();
        PgeSetView(page, g);
        coil = DrawContactor(440, 100);
        Register();
        ref = ItemU32(ObjFindMainItem(g, ObjIndexEntry(g, coil + 1)->offset), 24);
        ASSERT_GE(ref, 1u);
        SymRefSetArticleKey(S("3RT"), ref);
        AddOrt("Cabinet");
        ShowPage(page);
    }
    int32_t DrawContactor(float x, float y) {
        ObjNewSymbolBegin(g, {x - 10, y - 10, 20, 20}, 0, kStatusSelected);
        int32_t head = ObjIndexCount(g);
        SymbItem item{};
        item.head = {kKindSymb, sizeof(SymbItem)};
        item.frame = {x - 10, y - 10, 20, 20};
        item.kind = kSymContactor | 1;
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, y});
        for (uint8_t code : {uint8_t(0xC1), uint8_t(0xC3)}) {
            FieldItemHead h{};
            h.code = code;
            h.frame = {x, y + 12 + (code - 0xC1) * 10.0f, 40, 8};
            h.argument = kSymMain | kSymContactor | 11;
            ObjNewField(g, h, S(""), FourCC('s', 'F', 'l', 'd'), 0);
        }
        ObjNewSymbolEnd(g);
        return head;
    }
    // Placed symbols are registered while selected, as a paste or a placement leaves them.
    void Register() {
        SymRefSyncView(g);
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status &= ~kStatusSelected;
        g->selCount = 0;
    }
    std::string ShownField(uint8_t code) {
        for (int32_t i = coil + 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) != code) continue;
            ShortString text;
            SymFieldGetText(text, ObjFindMainItem(g, e->offset), pro.bmk);
            return Str(text);
        }
        return "<none>";
    }
    uint32_t page = 0;
    GraphicRecord* g = nullptr;
    int32_t coil = 0;
    uint32_t ref = 0;
};

// The middle edition's lists: staggered by their own offsets, titled plainly, the device list without a page filter,
// and the connection list collected from the open pages' drawings, which stay where they are.
TEST_F(ListEditing, TheMiddleEditionsListsOpenWithoutAProject) {
    struct Restore {
        ~Restore() { EditionSet(Edition::Zarvo); }
    } restore;
    EditionSet(Edition::Dornel);
    const GfxRect screen = WinScreenAvailableBounds();
    struct Case {
        uint32_t kind;
        int32_t offset;
        const char* title;
    } const cases[] = {
        {kWindowDeviceList, 20, "List of Devices"},
        {kWindowPartsList, 40, "Parts List"},
        {kWindowConnectionList, 0, "Connection List"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ListWindowOffset(c.kind), c.offset);
        Win* window = ListOpenWindow(c.kind);
        ASSERT_NE(window, nullptr);
        GfxRect bounds = WinGetContentBounds(window);
        EXPECT_NEAR(bounds.x, screen.x + 64 + c.offset, 1);
        EXPECT_EQ(WinGetTitle(window), c.title);
    }
    ListWindowRecord* devices = Record(kWindowDeviceList);
    EXPECT_EQ(devices->pageNumber, 0) << "no page filter";
    EXPECT_EQ(ItemBarCount(devices->toolBar), 3) << "the three buttons alone";
    EXPECT_EQ(devices->rowCount, 1) << "the contactor of the open page";
    pro.pages = 999;
    // Nothing marks the page as kept: a project would give it back to its file after collecting.
    const uint16_t keep = PgeGetFlags(page) & (kPageKeep | kPageKeepSymbol | kPageModified | kPageShown);
    PgeClearFlags(page, keep);
    ConCalculateFromWiring(false);
    PgeSetFlags(page, keep);
    EXPECT_EQ(PgeGetView(page), g) << "the open page's drawing is neither reloaded nor released";
    EditionSet(Edition::Zarvo);
    EXPECT_EQ(ListWindowOffset(kWindowDeviceList), 40);
    EXPECT_EQ(ListWindowOffset(kWindowConnectionList), 100);
}

TEST_F(ListEditing, ALocationTypedInTheDeviceListShowsOnThePageAndInThePartsList) {
    Win* parts = ListOpenWindow(kWindowPartsList);
    ASSERT_NE(parts, nullptr);
    ListWindowRecord* stk = Record(kWindowPartsList);
    StkChooseLocation(stk, int32_t(OrtCount())); // "Cabinet": nothing there yet
    EXPECT_EQ(stk->rowCount, 0);
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    Settle();
    ASSERT_EQ(ger->rowCount, 1);
    ASSERT_EQ(uint32_t(GerRowRecord(ger, 1)), ref);
    std::string before = ShownField(0xC3);

    ListClickTable(ger, CellCentre(ger, 1, kGerLocation), 1, 0);
    ASSERT_NE(ger->openField, nullptr) << "a click in the location cell opens the editor";
    TextViewSetSelection(ger->openField, 0, 1 << 30);
    Type(ger->openField, "Cabinet");
    PressReturn(ger->openField);
    Settle();
    EXPECT_EQ(ger->openField, nullptr) << "Return commits and closes";

    ShortString location;
    SymRefGetKenOrtText(location, ref, 0);
    EXPECT_EQ(Str(location), "Cabinet");
    EXPECT_NE(ShownField(0xC3), before);
    EXPECT_NE(ShownField(0xC3).find("Cabinet"), std::string::npos) << "the page's location field follows";
    EXPECT_EQ(stk->rowCount, 1) << "the parts list now finds the contactor's type at that location";
    EXPECT_EQ(TypGetPieces(uint32_t(ListHooksOf(kWindowPartsList)->rowRecord(stk, 1))), 1);
    EXPECT_TRUE(WriteWindowPNG(ListWindowOfKind(kWindowDeviceList), Shot(50)));
}

TEST_F(ListEditing, EscapeDropsTheEditAndARefusedDenotationKeepsTheText) {
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    ListClickTable(ger, CellCentre(ger, 1, kGerLocation), 1, 0);
    ASSERT_NE(ger->openField, nullptr);
    Type(ger->openField, "Elsewhere");
    ASSERT_TRUE(ListKeyDown(ger, 27, 0));
    EXPECT_EQ(ger->openField, nullptr);
    ShortString location;
    SymRefGetKenOrtText(location, ref, 0);
    EXPECT_NE(Str(location), "Elsewhere") << "Escape commits nothing";
    // The denotation of an interruption point is refused with a message.
    uint32_t point = AddRef(kSymInterruptIn | 1, page, 20);
    GerChooseTab(ger, 1);
    int32_t row = 0;
    for (int32_t n = 1; n <= ger->rowCount; ++n)
        if (uint32_t(GerRowRecord(ger, n)) == point) row = n;
    ASSERT_GE(row, 1);
    ListClickTable(ger, CellCentre(ger, row, kGerDenotation), 1, 0);
    ASSERT_NE(ger->openField, nullptr);
    Type(ger->openField, "X");
    AlertScript(1);
    PressReturn(ger->openField);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the refusal was shown";
    ShortString denotation;
    SymRefGetText(denotation, point, 0);
    EXPECT_EQ(Str(denotation), "");
}

TEST_F(ListEditing, ChangesOnThePageReachTheOpenLists) {
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    EXPECT_EQ(ger->rowCount, 1);
    DrawContactor(640, 100);
    Register();
    ListsRebuildIfRequested();
    EXPECT_EQ(ger->rowCount, 2) << "a symbol placed on the page is a new row";
    EXPECT_EQ(ger->recordCount, 2);
}

// The divider right of a column header, 5 points either side of the column's edge, resizes the column instead of
// sorting by it: a drag moves the edge with the pointer and a double click fits the column to its widest cell.
TEST_F(ListEditing, AHeaderDividerResizesItsColumn) {
    Register();
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    Settle();
    const int32_t item = ListColumnItem(ger->header, kGerDesignation);
    FloatRect f;
    ItemBarGetItemRect(ger->header, item, f);
    const float width = ItemBarGetItemWidth(ger->header, item);
    struct Case {
        float dx; // from the column's right edge
        const char* what;
    } cases[] = {{-4, "inside the column"}, {0, "on the edge"}, {4, "inside the next column"}};
    for (const Case& c : cases) {
        FloatPoint at{f.x + f.w + c.dx, f.y + f.h / 2};
        int32_t hit = 0;
        EXPECT_EQ(ListBarsHit(ger, at, hit), 768) << c.what;
        EXPECT_EQ(hit, item) << c.what;
    }
    FloatPoint edge{f.x + f.w - 1, f.y + f.h / 2};
    WinScriptTracking(
        {{WinTrackMouseDragged, GfxPoint{edge.x + 15, edge.y}}, {WinTrackMouseUp, GfxPoint{edge.x + 30, edge.y}}});
    EXPECT_TRUE(ListContentClick(ger, edge, 1, 0));
    EXPECT_EQ(ItemBarGetItemWidth(ger->header, item), width + 30) << "the drag moves the column's edge";
    EXPECT_EQ(ItemBarGetActive(ger->header), 0) << "a click on the divider does not sort";
    // Dragged left past the column's own left edge, the edge stops 32 points right of it.
    ItemBarGetItemRect(ger->header, item, f);
    FloatPoint right{f.x + f.w, f.y + f.h / 2};
    WinScriptTracking(
        {{WinTrackMouseDragged, GfxPoint{f.x + 10, right.y}}, {WinTrackMouseUp, GfxPoint{f.x - 40, right.y}}});
    EXPECT_TRUE(ListContentClick(ger, right, 1, 0));
    EXPECT_EQ(ItemBarGetItemWidth(ger->header, item), 32) << "no column is dragged narrower than 32 points";
    ItemBarGetItemRect(ger->header, item, f);
    EXPECT_TRUE(ListContentClick(ger, FloatPoint{f.x + f.w, f.y + f.h / 2}, 2, 0));
    EXPECT_EQ(ItemBarGetItemWidth(ger->header, item), float(ListFitColumn(ger, kGerDesignation)))
        << "a double click fits the column";
}

TEST_F(ListEditing, HeaderClicksSortAndMarkColumnClicksMark) {
    DrawContactor(140, 100); // a second contactor further left: earlier path
    Register();
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    Settle();
    ASSERT_EQ(ger->rowCount, 2);
    uint32_t other = uint32_t(GerRowRecord(ger, 1));
    EXPECT_NE(other, ref) << "without a sort column the rows are in position order: the left one first";
    ASSERT_TRUE(ClickHeader(ger, kGerDesignation));
    EXPECT_EQ(ListActiveColumnCode(ger->header), kGerDesignation);
    EXPECT_EQ(uint32_t(GerRowRecord(ger, 1)), ref) << "sorted by designation: K1 before K2";
    ASSERT_TRUE(ClickHeader(ger, kGerDesignation));
    EXPECT_EQ(ItemBarGetActive(ger->header), 0) << "a second click turns the sorting off";
    EXPECT_EQ(uint32_t(GerRowRecord(ger, 1)), other);

    // The mark column tracks a marquee until the button comes up: released where it went down, it marks one row
    // wherever the display's pointer happens to rest.
    FloatPoint mark = CellCentre(ger, 2, kGerMark);
    WinScriptTracking({{WinTrackMouseUp, GfxPoint{mark.x, mark.y}}});
    ListClickTable(ger, mark, 1, 0);
    EXPECT_EQ(ger->markedCount, 1);
    ShortString status;
    ListStatusText(ger, status);
    EXPECT_EQ(Str(status).substr(0, 2), "1/") << Str(status);
    // Edit > Select All on the front list window.
    AppBuildMenus();
    MenuUpdateAll(ListWindowOfKind(kWindowDeviceList));
    Menu* edit = MenuFindInMainMenu(258);
    ASSERT_NE(edit, nullptr);
    MenuItem* selectAll = nullptr;
    for (int i = 1; i <= MenuCountItems(edit); ++i)
        if (MenuItemGetTag(MenuGetItem(edit, i)) == int64_t(FourCC('s', 'a', 'l', 'l')))
            selectAll = MenuGetItem(edit, i);
    ASSERT_NE(selectAll, nullptr);
    ASSERT_TRUE(MenuItemPerform(selectAll)) << "enabled for the device list";
    EXPECT_EQ(ger->markedCount, 2) << "Select All marks every shown row";
    ASSERT_TRUE(ClickHeader(ger, kGerMark));
    EXPECT_EQ(ger->markedCount, 0) << "the mark column's header unmarks all";
}

// The find bar's Replace & Find replaces the found text and goes on to the next match, or with Shift held back to
// the previous one.
TEST_F(ListEditing, ReplaceAndFindGoesOnForwardsOrWithShiftBackwards) {
    DrawContactor(640, 100);
    Register();
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    Settle();
    ASSERT_EQ(ger->rowCount, 2);
    FindTextCreate();
    ReplaceTextCreate();
    FindSetTextUTF8("pump");
    ReplaceSetTextUTF8("fan");
    uint32_t options = SearchOptions;
    SearchOptions |= 0x1;
    ListToggleFindBar(ger);
    ASSERT_TRUE(ger->flags & kListFindBar);
    FloatRect button{};
    ItemBarFindItemRect(ger->findBar, 122, button);
    ASSERT_GT(button.w, 0);
    FloatPoint centre{button.x + button.w / 2, button.y + button.h / 2};
    struct Case {
        uint32_t modifiers;
        int32_t row; // the current row afterwards
        const char* what;
    } cases[] = {{0, 0, "forwards: no match after the last row"},
                 {WinModShift, 1, "with Shift: back to the first row"}};
    for (const Case& c : cases) {
        for (int32_t row = 1; row <= 2; ++row)
            SymRefSetText(S("Motor pump"), uint32_t(GerRowRecord(ger, row)), 1);
        ger->currentRow = ger->currentColumn = 0;
        ASSERT_TRUE(ListFindNext(ger));
        ASSERT_TRUE(ListFindNext(ger));
        ASSERT_EQ(ger->currentRow, 2) << c.what;
        uint32_t second = uint32_t(GerRowRecord(ger, 2));
        WinScriptTracking({{WinTrackMouseUp, GfxPoint{centre.x, centre.y}}});
        EXPECT_TRUE(ListContentClick(ger, centre, 1, c.modifiers));
        ShortString text;
        SymRefGetText(text, second, 1);
        EXPECT_EQ(Str(text), "Motor fan") << c.what;
        EXPECT_EQ(ger->currentRow, c.row) << c.what;
        ListCloseField(ger);
    }
    SearchOptions = options;
}

TEST_F(ListEditing, FindNextOpensTheCellItFoundAndBeepsAtTheEnd) {
    SymRefSetText(S("Motor pump"), ref, 1);
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    FindTextCreate();
    View* scratch = TextViewCreate(ger->contentView, {0, 0, 50, 20}, false);
    TextViewSetText(scratch, "PUMP");
    FindSetText(scratch);
    ViewDispose(scratch);
    uint32_t options = SearchOptions;
    SearchOptions |= 0x1;
    ASSERT_TRUE(ListFindNext(ger));
    EXPECT_EQ(ger->currentRow, 1);
    EXPECT_EQ(ListColumnCode(ger->header, ger->currentColumn), 12u) << "the Text 1 column";
    ASSERT_NE(ger->openField, nullptr);
    int start = 0, end = 0;
    TextViewGetSelection(ger->openField, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 10) << "the found text is selected";
    uint32_t beeps = WinBeepCount();
    EXPECT_FALSE(ListFindNext(ger)) << "no second hit";
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    EXPECT_EQ(ger->currentRow, 0);
    SearchOptions = options;
}

// A printed termination point's reference cell starts with an arrow towards its partner: pointing left when the
// partner's position code is not greater than its own, equal codes included, right when it is greater, and without a
// head when there is no partner. The arrow stands 1 point in and 2 down, its shaft 6 below that, drawn here four
// times magnified.
TEST_F(ListEditing, APrintedTerminationPointsArrowPointsLeftUnlessItsPartnerStandsFurtherOn) {
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    const int32_t item = ListColumnItem(ger->header, kGerReferences);
    ASSERT_GE(item, 1);
    struct Case {
        const char* what;
        int32_t own, partner; // position codes; 0: no partner
        bool left, right;
    };
    const Case cases[] = {
        {"partner on an earlier page", 23, 12, true, false},
        {"partner in an earlier column", 23, 22, true, false},
        {"partner at the same position", 23, 23, true, false},
        {"partner further on", 23, 24, false, true},
        {"no partner", 23, 0, false, false},
    };
    const double scale = 4;
    const FloatRect cell{10, 6, 120, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymRef own{};
        own.kind = kSymInterruptIn;
        own.lage = c.own;
        const uint32_t ref = SymRefAdd(own);
        ASSERT_GE(ref, 1u);
        uint32_t partner = 0;
        if (c.partner != 0) {
            SymRef other{};
            other.kind = kSymInterruptOut;
            other.lage = c.partner;
            partner = SymRefAdd(other);
            ASSERT_GE(partner, 1u);
            SymRefSetMain(ref, partner, 0);
        }
        GfxContext* paper = GfxViewBitmapContextCreate(int(140 * scale), int(30 * scale));
        ASSERT_NE(paper, nullptr);
        {
            CurrentContextScope scope(paper);
            GfxSetGrayFillColor(paper, 1, 1);
            GfxFillRect(paper, {0, 0, 140 * scale, 30 * scale});
            GfxScaleCTM(paper, scale, scale);
            ListOutputDrawCell(ger, cell, item, int32_t(ref));
        }
        // Ink within a pixel of a point given relative to the arrow's origin.
        auto inkAt = [&](float x, float y) {
            const int cx = int((cell.x + 1 + x) * scale), cy = int((cell.y + 2 + y) * scale);
            for (int py = cy - 1; py <= cy + 1; ++py)
                for (int px = cx - 1; px <= cx + 1; ++px) {
                    GfxRGBA8 p = GfxBitmapContextGetPixel(paper, px, py);
                    if (p.r < 128 && p.g < 128 && p.b < 128) return true;
                }
            return false;
        };
        EXPECT_TRUE(inkAt(4.5f, 6)) << "the shaft";
        EXPECT_EQ(inkAt(2, 4), c.left) << "the head at the left end, upper stroke";
        EXPECT_EQ(inkAt(2, 8), c.left) << "lower stroke";
        EXPECT_EQ(inkAt(7, 4), c.right) << "the head at the right end, upper stroke";
        EXPECT_EQ(inkAt(7, 8), c.right) << "lower stroke";
        GfxImage* image = GfxBitmapContextCreateImage(paper);
        EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/device_list_printed_arrow_" +
                                                    std::to_string(c.own) + "_" + std::to_string(c.partner) + ".png"));
        GfxImageRelease(image);
        GfxContextRelease(paper);
        if (partner != 0) SymRefFree(partner);
        SymRefFree(ref);
    }
}

// The device list's tab bar draws the chosen tab as the current one: its face is darker than every other tab's, and
// the mark moves with a newly chosen tab.
TEST_F(ListEditing, TheDeviceListsChosenTabIsDrawnAsTheCurrentOne) {
    ASSERT_NE(ListOpenWindow(kWindowDeviceList), nullptr);
    ListWindowRecord* ger = Record(kWindowDeviceList);
    ASSERT_NE(ger->tabBar, nullptr);
    Settle();
    for (int32_t chosen : {2, 6}) {
        SCOPED_TRACE("tab " + std::to_string(chosen));
        GerChooseTab(ger, chosen);
        GfxRect bounds = ViewGetFrame(ger->contentView);
        GfxContext* bitmap = GfxViewBitmapContextCreate(int(bounds.w), int(bounds.h));
        ASSERT_NE(bitmap, nullptr);
        {
            CurrentContextScope scope(bitmap);
            ListDrawContent(ger, bitmap, FloatRect{0, 0, float(bounds.w), float(bounds.h)});
        }
        // The grey most pixels inside a tab have: its face, whatever its label.
        auto face = [&](int32_t tab) {
            FloatRect f{};
            ItemBarGetItemRect(ger->tabBar, tab, f);
            std::map<int, int> counts;
            for (int y = int(f.y) + 4; y < int(f.y + f.h) - 3; ++y)
                for (int x = int(f.x) + 4; x < int(f.x + f.w) - 4; ++x)
                    ++counts[GfxBitmapContextGetPixel(bitmap, x, y).g];
            int best = -1, most = 0;
            for (auto [grey, n] : counts)
                if (n > most) best = grey, most = n;
            return best;
        };
        // Right of the last tab the bar shows its strip: blue-grey in an active window, with the lighter rule under
        // its top edge, grey 0.93 in an inactive one.
        const FloatRect tabs = ListTabBarRect(ger);
        const float beyond = tabs.x + tabs.w - 20;
        const GfxRGBA8 strip = GfxBitmapContextGetPixel(bitmap, int(beyond), int(tabs.y) + 12);
        if (WinIsActive(ger->head.window)) {
            EXPECT_NEAR(strip.r, 222, 2);
            EXPECT_NEAR(strip.g, 227, 2);
            EXPECT_NEAR(strip.b, 235, 2);
            const GfxRGBA8 rule = GfxBitmapContextGetPixel(bitmap, int(beyond), int(tabs.y) + 1);
            EXPECT_NEAR(rule.r, 199, 3) << "the rule under the strip's top";
            EXPECT_NEAR(rule.b, 207, 3);
        } else {
            EXPECT_NEAR(strip.r, 237, 2);
            EXPECT_EQ(strip.r, strip.b);
        }
        const int current = face(chosen);
        for (int32_t tab = 1; tab <= ItemBarCount(ger->tabBar); ++tab) {
            if (tab == chosen || !ItemBarTestItemFlags(ger->tabBar, tab, kItemVisible)) continue;
            EXPECT_LT(current, face(tab)) << "tab " << tab << " looks as chosen as the chosen one";
        }
        GfxImage* image = GfxBitmapContextCreateImage(bitmap);
        EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/device_list_tab_" +
                                                    std::to_string(chosen) + ".png"));
        GfxImageRelease(image);
        GfxContextRelease(bitmap);
    }
}

} // namespace
