// Context menus, double-click editors, Command-click links and the Backspace and Delete keys in the program's own
// schematic window on the sample project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "editing/context_menu_items.h"
#include "editing/hit_test.h"
#include "editing/object_clicks.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "library/library_symbols.h"
#include "library/symbol_file.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "render/selection.h"
#include "shell/page_view.h"
#include "shell/schematic_window.h"
#include "support/dialog_driver.h"
#include "support/drawn_page_ink.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"
#include "support/test_library.h"
#include "ui/text_field.h"

namespace {

std::vector<std::string> gOpened;

// A list table of the kind with the rows and one column per code; its entry number.
int32_t NewListTable(GraphicRecord* g, uint32_t kind, const std::vector<uint32_t>& rows,
                     const std::vector<uint32_t>& columns, float y = 900) {
    ListItemHead h{};
    h.kind = kind;
    h.frame = {400, y, 80.0f * float(columns.size()), 40 + 16.0f * float(rows.size())};
    h.header = 40;
    h.height = 16;
    h.first = 1;
    h.rows = int32_t(rows.size());
    h.columns = int16_t(columns.size());
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    ObjNewList(g, head, rows.data(), 0);
    for (uint32_t code : columns) {
        ColumnItemHead c{};
        c.width = 80;
        c.column = code;
        c.titleSize = c.cellSize = 12;
        c.titleLength = 5;
        uint8_t ch[48];
        std::memcpy(ch, &c, 48);
        ObjAddColumn(g, ch, "Title");
    }
    int32_t n = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, n));
    return n;
}

const uint8_t* ListItem(GraphicRecord* g, int32_t index) {
    return ObjFindMainItem(g, ObjIndexEntry(g, index)->offset);
}

uint16_t ListNumber(GraphicRecord* g, int32_t index) {
    return ItemU16(ListItem(g, index), offsetof(ListItemHead, number));
}

// The rows of a table in order.
std::vector<uint32_t> ListRows(GraphicRecord* g, int32_t index) {
    std::vector<uint32_t> rows;
    const uint8_t* item = ListItem(g, index);
    for (int32_t r = 1; r <= ItemI32(item, offsetof(ListItemHead, rows)); ++r)
        rows.push_back(ListGetRowRef(item, r));
    return rows;
}

// The positions of the types in the rows, in the order given.
std::vector<size_t> PlacesOf(const std::vector<uint32_t>& rows, const std::vector<uint32_t>& types) {
    std::vector<size_t> places;
    for (uint32_t t : types)
        places.push_back(size_t(std::find(rows.begin(), rows.end(), t) - rows.begin()));
    return places;
}

struct ObjectClicks : ProjectWindowTest {
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w, nullptr);
        g = w->graphic;
        ASSERT_NE(g, nullptr);
        // What the program hands to the desktop's browser is taken here: nothing leaves the test.
        saved_ = LaunchSetReceiver([](const std::string& url) {
            gOpened.push_back(url);
            return kLaunchOK;
        });
        gOpened.clear();
    }
    void TearDown() override {
        LaunchSetReceiver(saved_);
        // The shown drawing may have changed since the fixture took it (a link jumps to another page).
        if (GraphicWindowRecord* w = ProjectWindow ? GraphicWindowRecordOf(ProjectWindow) : nullptr; w && w->graphic)
            EditCancel(w->graphic);
        ProjectWindowTest::TearDown();
    }
    int32_t First(uint8_t kind) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) == kind && !(e->status & kStatusDeleted)) return i;
        }
        return 0;
    }
    // The middle of an entry in page-view points.
    GfxPoint Middle(int32_t index) {
        ObjectEntry* e = ObjIndexEntry(g, index);
        float x = (e->left + e->right) / 2.0f, y = (e->top + e->bottom) / 2.0f;
        float sx = g->view.w / g->page.w, sy = g->view.h / g->page.h;
        return {g->view.x + (x - g->page.x) * sx, g->view.y + (y - g->page.y) * sy};
    }
    // A point of the page view where the hit test finds the entry; (-1, -1) when there is none.
    GfxPoint PointOn(int32_t index) {
        ObjectEntry* e = ObjIndexEntry(g, index);
        float sx = g->view.w / g->page.w, sy = g->view.h / g->page.h;
        for (int y = e->top; y <= e->bottom; ++y)
            for (int x = e->left; x <= e->right; ++x) {
                float vx = g->view.x + (x - g->page.x) * sx, vy = g->view.y + (y - g->page.y) * sy;
                if (GraphicHitObject(g, vx, vy) && (g->selIndex == index || g->objIndex == index)) return {vx, vy};
            }
        return {-1, -1};
    }
    int32_t NewText(const char* text, float x, float y) {
        TextItemHead h{};
        h.code = 0x80 | kKindText;
        h.frame = {x, y, 200, 20};
        h.length = int16_t(std::string(text).size());
        ObjNewText(g, h, text, FourCC('t', 'e', 'x', 't'), 0);
        int32_t n = ObjIndexCount(g);
        ObjUpdateBounds(g, ObjIndexEntry(g, n));
        return n;
    }
    void Click(GfxPoint where, uint32_t modifiers, bool secondary = false) {
        WinMouseEvent event;
        event.where = where;
        event.modifiers = modifiers;
        event.secondary = secondary;
        PageViewToolClick(w, event, where, 1);
    }
    uint32_t UndoKind() {
        const UndoAction* a = UndoCurrentAction(g);
        return a ? a->kind : 0;
    }

    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
    LaunchReceiver saved_;
};

TEST_F(ObjectClicks, AContextClickSelectsTheObjectForItsMenuOnly) {
    int32_t text = First(kKindText);
    int32_t rect = First(kKindRect);
    ASSERT_GT(text, 0);
    ASSERT_GT(rect, 0);
    GraphicDeselectAll(g);

    // The menu of a text: Style Copy, Style Paste, a separator and Hyperlink; Style Copy is chosen.
    MenuScriptPopUp({{1}, {}});
    Click(Middle(text), 0, true);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u) << "a menu popped up";
    EXPECT_EQ(GraphicSelectionCount(g), 0) << "the object is deselected after the menu";

    // "Hyperlink" marks the text, and shows checked in its menu next time.
    MenuScriptPopUp({{4}, {}});
    Click(Middle(text), WinModControl);
    EXPECT_TRUE(ObjIndexEntry(g, text)->status & 0x400);
    g->selIndex = text;
    Menu* menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 4)), 1);
    MenuRelease(menu);

    // Style Paste is disabled on a locked object.
    ObjIndexEntry(g, rect)->status |= kStatusLocked;
    g->selIndex = rect;
    menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 1)));
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 2)));
    MenuRelease(menu);

    // A click on nothing pops nothing up: the scripted answer is left.
    GfxPoint empty{-1, -1};
    for (int y = 0; y < 600 && empty.x < 0; y += 7)
        for (int x = 0; x < 600 && empty.x < 0; x += 7)
            if (GraphicHitObject(g, float(x), float(y)) == 0) empty = {double(x), double(y)};
    ASSERT_GE(empty.x, 0);
    MenuScriptPopUp({{}, {}});
    Click(empty, 0, true);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 1u);
    if (MenuScriptedPopUpsLeft() > 0) {
        Menu* spare = MenuCreate("spare");
        MenuAppendItem(spare, "spare");
        MenuPopUp(spare, w->pageView, GfxPoint{0, 0});
        MenuRelease(spare);
    }
}

TEST_F(ObjectClicks, APageFieldOfItsOwnTextOffersThePlcDataPointCodes) {
    int32_t field = First(kKindFeld);
    ASSERT_GT(field, 0);
    GraphicDeselectAll(g);
    ObjIndexEntry(g, field)->status |= kStatusSelected;
    GraphicRecountSelection(g);
    g->selIndex = field;
    // A page's title field has none.
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x24);
    Menu* menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuCountItems(menu), 4);
    MenuRelease(menu);
    // The field's own text: the separator and the two codes, in English.
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0);
    menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(MenuCountItems(menu), 7);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 6)), "PLC Data Points");
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 7)), "PLC Data Points in Use");
    EXPECT_TRUE(MenuItemPerform(MenuGetItem(menu, 7)));
    MenuRelease(menu);
    EXPECT_EQ(ObjGetFieldCode(g, ObjIndexEntry(g, field)), 137);
}

TEST_F(ObjectClicks, CommandClickOpensAHyperlinkThroughTheBrowserAndFollowsPageLinks) {
    struct Case {
        const char* text;
        std::vector<std::string> opened;
    };
    // Only web pages, mail and the program's own guides: any other kind of address is never handed on.
    const std::string guide = "file://" + FilesResourceFolder() + "/Fonts.txt";
    TempFolder temp;
    std::ofstream(temp / "notes.txt") << "notes";
    const std::string beside = "file://" + (temp / "notes.txt");
    const Case cases[] = {
        {"www.example.org", {"http://www.example.org"}},
        {"https://example.org/a?b=1", {"https://example.org/a?b=1"}},
        {"HTTP://example.org", {"HTTP://example.org"}},
        {"mailto:service@example.org", {"mailto:service@example.org"}},
        {guide.c_str(), {guide}},
        {"abc", {}},
        {"example.org", {}},
        {"ftp://example.org/file", {}},
        {"smb://server/share", {}},
        {"javascript:alert(1)", {}},
        {"file:///etc/passwd", {}},
        {beside.c_str(), {}},
        {"file:///bin/sh", {}},
    };
    ASSERT_TRUE(std::filesystem::is_regular_file(FilesResourceFolder() + "/Fonts.txt"));
    float y = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gOpened.clear();
        int32_t text = NewText(c.text, 500, y);
        y += 40;
        ObjIndexEntry(g, text)->status |= 0x400;
        Click(Middle(text), WinModCommand);
        EXPECT_EQ(gOpened, c.opened);
    }
    // Without the hyperlink mark a text follows no address.
    gOpened.clear();
    int32_t plain = NewText("www.example.org", 500, y);
    Click(Middle(plain), WinModCommand);
    EXPECT_TRUE(gOpened.empty());

    // A document field naming the next page goes there; one naming the first page, which is shown, does nothing.
    int32_t field = First(kKindFeld);
    ASSERT_GT(field, 0);
    uint32_t page1 = PgeMapGet(1), page2 = PgeMapGet(2);
    ASSERT_EQ(uint32_t(g->owner), page1);
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x33);
    EXPECT_EQ(SymRefPartnerPage(g, ObjIndexEntry(g, field)), 0) << "the first page is the one shown";
    ObjSetFieldCode(g, ObjIndexEntry(g, field), 0x32);
    EXPECT_EQ(SymRefPartnerPage(g, ObjIndexEntry(g, field)), 2);
    GfxPoint at = Middle(field);
    Click(at, WinModCommand);
    ASSERT_NE(w->graphic, nullptr);
    EXPECT_EQ(uint32_t(w->graphic->owner), page2) << "the window shows the next page";
}

TEST_F(ObjectClicks, ADesignationLinksToItsPartnersPageOrBeepsOnTheSamePage) {
    // A contact of the sample and its coil: a field bound to the contact names the coil's page.
    uint32_t contact = 0;
    for (uint32_t i = 1; i <= SymRefCount() && !contact; ++i)
        if (SymRefGetMain(i) != 0 && SymRefGetMain(i) != i) contact = i;
    if (contact == 0) GTEST_SKIP() << "no contact with a coil in the sample";
    uint32_t coil = SymRefGetMain(contact);
    FieldItemHead h{};
    h.code = 0xC1;
    h.frame = {600, 1100, 60, 10};
    h.argument = SymRefGetKind(contact);
    h.reference = contact;
    ObjNewField(g, h, ShortStringFrom(""), FourCC('s', 'K', 'e', 'n'), 0);
    int32_t field = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, field));

    // The coil on the page shown: a beep, no page change.
    SymRefSetLage(coil, 13);
    EXPECT_EQ(SymRefPartnerPage(g, ObjIndexEntry(g, field)), 1);
    uint32_t beeps = WinBeepCount();
    EXPECT_FALSE(FollowLink(g, field));
    EXPECT_EQ(WinBeepCount(), beeps + 1) << "the partner is on the page shown";
    EXPECT_EQ(w->graphic, g);

    // On a page number without page: nothing, not even a beep.
    SymRefSetLage(coil, 994);
    EXPECT_FALSE(FollowLink(g, field));
    EXPECT_EQ(WinBeepCount(), beeps + 1);

    // On page 2: the window goes there.
    SymRefSetLage(coil, 21);
    EXPECT_TRUE(FollowLink(g, field));
    ASSERT_NE(w->graphic, nullptr);
    EXPECT_EQ(PgeGetNumber(uint32_t(w->graphic->owner)), 2);
}

TEST_F(ObjectClicks, ADoubleClickOpensTheObjectsEditor) {
    WinMouseEvent event;
    int32_t text = First(kKindText);
    EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, text, 1), 0) << "one click opens nothing";
    EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, text, 2), text);
    EXPECT_TRUE(EditIsActive(g));
    EXPECT_EQ(w->tool, 1u) << "the text tool is chosen";
    EditCancel(g);
    EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, First(kKindRect), 2), 0) << "a rectangle has no editor";

    // The list settings: one undo step when confirmed, none when cancelled.
    int32_t list = First(kKindList);
    ASSERT_GT(list, 0);
    uint32_t before = UndoKind();
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, list, 2), list);
    EXPECT_EQ(UndoKind(), before) << "cancelled: no step";
    DialogScript({[](Win* d) { PressOK(d); }, 1});
    EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, list, 2), list);
    EXPECT_EQ(UndoKind(), uint32_t(kUndoList));

    // The logo dialog opens on a logo (cancelled here).
    int32_t logo = First(kKindLogo);
    if (logo > 0) {
        DialogScript({[](Win* d) { PressCancel(d); }, 0});
        EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, logo, 2), logo);
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "the dialog ran";
    }
}

// A logo's double click chooses the project's logo: the library's symbol is taken into the project's logo drawing,
// which the page then shows; a code the library has no symbol for changes nothing.
TEST_F(ObjectClicks, ALogoChosenByItsCodeIsTakenFromTheLibraryIntoTheProject) {
    TestLibrary library;
    std::vector<uint32_t> ids = library.Add({{"Firm", "", 60, 3}});
    ASSERT_EQ(ids.size(), 1u);
    SymbolRecord symbol{};
    ASSERT_EQ(LibraryGetSymbol(symbol, ids[0]), kStatusOK);
    ASSERT_NE(symbol.stream, nullptr);
    std::string drawing(reinterpret_cast<const char*>(DataBytes(symbol.stream)), DataLength(symbol.stream));
    SymbolRecordRelease(symbol);
    // A logo of 120 x 80 units in an empty part of the page the window shows.
    const FloatRect frame{850, 160, 120, 80};
    LogoItem logoHead{};
    logoHead.frame = frame;
    uint8_t logoItem[32] = {};
    std::memcpy(logoItem, &logoHead, sizeof logoItem);
    ObjNewLogo(g, logoItem, 0);
    int32_t logo = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, logo));
    // The window shows the logo's area in the middle of its page view, for the pictures before and after.
    PageViewCentreOn(GraphicWindowRecordOf(ProjectWindow), frame.x + frame.w / 2, frame.y + frame.h / 2);
    Screenshot("logo_before");
    auto slot = [] {
        const uint8_t* data = pro.extensions ? GraphicExtData(pro.extensions, 1) : nullptr;
        int32_t n = pro.extensions ? GraphicExtDataSize(pro.extensions, 1) : 0;
        return data && n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
    };
    auto choose = [&](const std::string& code) {
        DialogScript({[code](Win* d) {
                          TypeOver(d, 6, code);
                          PressOK(d);
                      },
                      0});
        WinMouseEvent event;
        EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, logo, 2), logo);
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "the dialog ran";
    };
    struct Row {
        const char* what;
        std::string code;
        bool taken;
    } rows[] = {
        {"a code the library lacks", "KLM012", false},
        {"the library's symbol", ShortStringToStd(SymbolGetCode(ids[0])), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        uint32_t before = pro.logo, preference = prf.PrfLogo;
        std::string shown = slot();
        pro.flags &= ~kProModified;
        // What the page draws in the logo's frame, before and after.
        int32_t inkBefore = DrawnPageInk(g, frame, 2).Count();
        choose(row.code);
        int32_t inkAfter = DrawnPageInk(g, frame, 2, row.taken ? "logo_chosen_area" : "").Count();
        if (row.taken)
            EXPECT_GT(inkAfter, inkBefore + 50) << "the page draws the new logo in its frame";
        else
            EXPECT_EQ(inkAfter, inkBefore) << "the page keeps its logo";
        EXPECT_EQ(pro.logo, row.taken ? ids[0] : before);
        EXPECT_EQ(prf.PrfLogo, row.taken ? ids[0] : preference);
        // The drawing is kept padded to whole words.
        EXPECT_EQ(row.taken ? slot().substr(0, drawing.size()) : slot(), row.taken ? drawing : shown)
            << "the project's logo drawing";
        EXPECT_EQ(bool(pro.flags & kProModified), row.taken);
        const uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, logo)->offset);
        if (row.taken) {
            EXPECT_EQ(ItemU32(item, offsetof(LogoItem, sign)), ids[0]);
        }
    }
    Screenshot("logo_chosen");
}

TEST_F(ObjectClicks, BackspaceAndDeleteDeleteTheSelectionButNotLockedObjectsOrASymbolsOwnFields) {
    int32_t a = First(kKindRect);
    ASSERT_GT(a, 0);
    ObjIndexEntry(g, a)->status &= ~kStatusLocked;
    int32_t locked = First(kKindOval);
    ASSERT_GT(locked, 0);
    ObjIndexEntry(g, locked)->status |= kStatusLocked;
    GraphicDeselectAll(g);
    ObjIndexEntry(g, a)->status |= kStatusSelected;
    ObjIndexEntry(g, locked)->status |= kStatusSelected;
    GraphicRecountSelection(g);
    EXPECT_EQ(GraphicWindowKeyDown(ProjectWindow, 0, 8, 8), 0);
    EXPECT_TRUE(ObjIndexEntry(g, a)->status & kStatusDeleted);
    EXPECT_FALSE(ObjIndexEntry(g, locked)->status & kStatusDeleted);
    EXPECT_TRUE(ObjIndexEntry(g, locked)->status & kStatusSelected) << "a locked object stays selected";
    EXPECT_EQ(UndoKind(), uint32_t(kUndoDelete));
    UndoPerform(g);
    EXPECT_FALSE(ObjIndexEntry(g, a)->status & kStatusDeleted) << "one undo brings it back";

    // A symbol's own designation field is refused with a beep.
    int32_t ken = First(0xC1);
    ASSERT_GT(ken, 0);
    GraphicDeselectAll(g);
    ObjIndexEntry(g, ken)->status |= kStatusSelected;
    GraphicRecountSelection(g);
    uint32_t beeps = WinBeepCount();
    EXPECT_EQ(GraphicWindowKeyDown(ProjectWindow, 0, 127, 127), 0);
    EXPECT_FALSE(ObjIndexEntry(g, ken)->status & kStatusDeleted);
    EXPECT_EQ(WinBeepCount(), beeps + 1);

    // A bevel gives its corner back to its wire.
    ObjNewLine(g, 1000, 1000, 1000, 1090, 0);
    int32_t wire = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, wire));
    ObjNewLine(g, 1000, 1090, 1010, 1100, 0);
    int32_t bevel = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, bevel));
    GraphicDeselectAll(g);
    ObjIndexEntry(g, bevel)->status |= kStatusSelected;
    GraphicRecountSelection(g);
    EXPECT_EQ(GraphicWindowKeyDown(ProjectWindow, 0, 8, 8), 0);
    EXPECT_TRUE(ObjIndexEntry(g, bevel)->status & kStatusDeleted);
    const uint8_t* line = ObjFindMainItem(g, ObjIndexEntry(g, wire)->offset);
    EXPECT_FLOAT_EQ(ItemF32(line, 16), 1100) << "the wire reaches the corner again";

    // With the editor open the key goes to the editor's text, not to the selection.
    int32_t text = First(kKindText);
    g->selIndex = text;
    ASSERT_EQ(EditOpenObject(g), -1);
    ObjIndexEntry(g, locked)->status &= ~kStatusLocked;
    ObjIndexEntry(g, locked)->status |= kStatusSelected;
    GraphicRecountSelection(g);
    EditSelectAll(g);
    SchematicPartHandlersGet().editClear(ProjectWindow);
    EXPECT_FALSE(ObjIndexEntry(g, locked)->status & kStatusDeleted);
    EXPECT_EQ(TextFieldCopyUTF8(g->textField), "");
}

TEST_F(ObjectClicks, APartsListTableSortsByTheColumnChosenInItsMenu) {
    // Three article types whose keys, descriptions and use counts each give another order.
    struct Type {
        const char* key;
        const char* description;
        int used;
    };
    const Type types[] = {{"ZK-1", "alpha", 2}, {"AK-1", "gamma", 3}, {"MK-1", "beta", 1}};
    std::vector<uint32_t> made;
    for (const Type& t : types) {
        uint32_t i = TypAdd(ShortStringFrom(t.key));
        ASSERT_GT(i, 0u);
        TypSetField(ShortStringFrom(t.description), i, 1);
        for (int u = TypGetUsed(i); u < t.used; ++u)
            TypRetainByKey(ShortStringFrom(t.key), 0);
        made.push_back(i);
    }
    ASSERT_EQ(TypGetUsed(made[1]), 3) << "use counts as set up";
    std::vector<uint32_t> rows(TypCount() + 2, 0);
    int32_t table = NewListTable(g, 0x3000 | kListStk, rows, {0xA91, 0xA80, 0xA81, 0xA92});
    ObjListRefresh(g, ObjIndexEntry(g, table), true);
    std::vector<size_t> start = PlacesOf(ListRows(g, table), made);
    ASSERT_TRUE(std::is_sorted(start.begin(), start.end()) && start.back() < rows.size()) << "in type order";

    g->selIndex = table;
    Menu* menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr) << "a parts-list table has the sort menu";
    ASSERT_EQ(MenuCountItems(menu), 4) << "one item per column";
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, i)).rfind("Sort by ", 0), 0u) << i;
    EXPECT_EQ(MenuItemGetTag(MenuGetItem(menu, 2)), 0xA80);
    MenuRelease(menu);

    // Each column chosen through a context click on the table: the rows follow that column, one undo step each.
    struct Case {
        int item;
        uint16_t number;
        std::vector<uint32_t> order; // the made types by their place, first to last
    };
    const Case cases[] = {
        {2, 3, {made[1], made[2], made[0]}}, // key: AK, MK, ZK
        {1, 0, {made[0], made[1], made[2]}}, // the type number: the order they were made in
        {3, 4, {made[0], made[2], made[1]}}, // description: alpha, beta, gamma
        {4, 2, {made[2], made[0], made[1]}}, // use count: 1, 2, 3
    };
    GfxPoint on = PointOn(table);
    ASSERT_GE(on.x, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        GraphicDeselectAll(g);
        MenuScriptPopUp({{c.item}, {}});
        Click(on, 0, true);
        EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
        EXPECT_EQ(ListNumber(g, table), c.number);
        std::vector<size_t> places = PlacesOf(ListRows(g, table), c.order);
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << places[0] << " " << places[1] << " " << places[2];
        EXPECT_EQ(UndoKind(), uint32_t(kUndoList));
    }
    // The sorts of one table in a row are one undo step, back to the order before them.
    UndoPerform(g);
    EXPECT_EQ(ListNumber(g, table), 0);

    // Another kind of table has no menu, and a column not of the table sorts nothing.
    int32_t pages = NewListTable(g, 0x3000 | kListPge, {1, 2}, {0x100}, 1200);
    g->selIndex = pages;
    EXPECT_EQ(ContextMenuFor(g), nullptr);
    EXPECT_FALSE(ListSortByColumn(g, table, 0xA85));
    EXPECT_FALSE(ListSortByColumn(g, pages, 0x100));
}

TEST_F(ObjectClicks, ATableCellOfATerminalOrConnectionListLinksToThePageOfItsSymbol) {
    SymRef on2{};
    on2.kind = 0xB01;
    on2.lage = 23; // page 2
    uint32_t ref = SymRefAdd(on2);
    ASSERT_GT(ref, 0u);
    uint32_t terminal = KleAdd(ref);
    ASSERT_GT(terminal, 0u);
    ConRecord connection{};
    connection.sym = ref;
    uint32_t conductor = ConAppend(connection);
    ASSERT_GT(conductor, 0u);

    struct Case {
        uint32_t kind;
        uint32_t row;
        uint32_t column;
        int32_t page;
    };
    const Case cases[] = {
        {kListKle, terminal, 0x614, 2},  // the terminal connection's position
        {kListKle, terminal, 0x611, 0},  // its designation links nowhere
        {kListKle, terminal, 0x624, 0},  // the cable side has no connection here
        {kListCon, conductor, 0xE04, 2}, // the connection's symbol position
        {kListCon, conductor, 0xE05, 0},
    };
    float y = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        int32_t table = NewListTable(g, 0x3000 | c.kind, {0, c.row}, {0x100 | c.kind, c.column}, y);
        y += 120;
        g->objPart = (2 << 8) | 2; // column 2, row 2
        EXPECT_EQ(SymRefPartnerPage(g, ObjIndexEntry(g, table)), c.page);
        g->objPart = (2 << 8) | 1; // the empty row
        EXPECT_EQ(SymRefPartnerPage(g, ObjIndexEntry(g, table)), 0);
    }
    // Followed: the window shows page 2.
    int32_t table = NewListTable(g, 0x3000 | kListCon, {conductor}, {0xE04}, y);
    g->objPart = (1 << 8) | 1;
    EXPECT_TRUE(JumpToReferencedPage(g, ObjIndexEntry(g, table)));
    ASSERT_NE(w->graphic, nullptr);
    EXPECT_EQ(PgeGetNumber(uint32_t(w->graphic->owner)), 2);
}

TEST_F(ObjectClicks, ASymbolsFreeTextFieldTakesAPageFieldCodeFromItsMenu) {
    TestGraphic canvas(1, kGraphicCanvas);
    GraphicRecord* c = canvas.g;
    FieldItemHead h{};
    h.frame = {0, 0, 40, 10};
    for (uint16_t code : {0xCA, 0xC1}) {
        h.code = code;
        h.argument = 0x105;
        ObjNewField(c, h, ShortStringFrom(""), FourCC('s', 'F', 'l', 'd'), 0);
    }
    auto Argument = [&](int32_t i) {
        return ItemU32(ObjFindMainItem(c, ObjIndexEntry(c, i)->offset), offsetof(FieldItemHead, argument));
    };
    c->selIndex = 1;
    Menu* menu = ContextMenuFor(c);
    ASSERT_NE(menu, nullptr);
    // Style Copy, Style Paste, a separator and the five codes.
    ASSERT_EQ(MenuCountItems(menu), 8);
    const std::vector<int64_t> tags{16, 20, 21, 22, 23};
    const std::vector<uint32_t> codes{32, 36, 37, 38, 39};
    const std::vector<std::string> titles{"Page Number", "Page Title 1", "Page Title 2", "Page Title 3",
                                          "Page Title 4"};
    for (size_t k = 0; k < tags.size(); ++k) {
        MenuItem* item = MenuGetItem(menu, int(k) + 4);
        EXPECT_EQ(MenuItemGetTag(item), tags[k]);
        EXPECT_EQ(MenuItemGetTitle(item), titles[k]);
    }
    for (size_t k = 0; k < tags.size(); ++k) {
        EXPECT_TRUE(MenuItemPerform(MenuGetItem(menu, int(k) + 4)));
        EXPECT_EQ(Argument(1), 0x100u | codes[k]) << "the low byte of the kind word takes the code";
    }
    MenuRelease(menu);
    // A designation field of the symbol, and the same free text field on a page, have no such items.
    c->selIndex = 2;
    menu = ContextMenuFor(c);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuCountItems(menu), 2);
    MenuRelease(menu);
    EXPECT_FALSE(SymbolBindTextField(c, 2, 32));
    h.code = 0xCA;
    ObjNewField(g, h, ShortStringFrom(""), FourCC('s', 'F', 'l', 'd'), 0);
    g->selIndex = ObjIndexCount(g);
    menu = ContextMenuFor(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuCountItems(menu), 2);
    MenuRelease(menu);
}

// The editions without projects. The middle edition: a field object has no menu and a list table offers "Update
// List" alone (which brings the page's tables up to date). The smallest edition: a field object gets the style items
// (Paste Style off on a locked object, the link switch, no field codes) and a list table no menu at all. In both a
// pin field has no potential item, and neither a logo's double click nor a Command-click leads anywhere.
TEST_F(ObjectClicks, TheSmallerEditionsOfferFewerMenusAndFollowNoLinks) {
    struct Restore {
        ~Restore() { EditionSet(Edition::Zarvo); }
    } restore;
    int32_t field = First(kKindFeld);
    ASSERT_GT(field, 0);
    // A page list of three rows from the first page on.
    int32_t list = NewListTable(g, kListPge, {0, 0, 0}, {0x101}, 1200);
    int32_t link = NewText("www.example.org", 500, 1000);
    ObjIndexEntry(g, link)->status |= 0x400;
    uint8_t logoItem[32] = {};
    StoreI32(logoItem + 4, 40); // a frame of 40 x 40 at (300, 1100)
    ObjNewLogo(g, logoItem, 0);
    int32_t logo = ObjIndexCount(g);
    // Taken once the stream has grown: the item stays where it is from here on.
    uint8_t* table = ObjFindMainItem(g, ObjIndexEntry(g, list)->offset);
    // The tags of a menu's items, separators left out; {-1} for no menu.
    auto tags = [](Menu* menu) {
        std::vector<int64_t> out;
        if (!menu) return std::vector<int64_t>{-1};
        for (int i = 1; i <= MenuCountItems(menu); ++i)
            if (!MenuItemIsSeparator(MenuGetItem(menu, i))) out.push_back(MenuItemGetTag(MenuGetItem(menu, i)));
        return out;
    };
    struct Row {
        Edition edition;
        std::vector<int64_t> fieldMenu, listMenu;
    } rows[] = {
        {Edition::Dornel, {-1}, {1}},
        {Edition::Fennik, {1, 2, 4}, {-1}},
    };
    WinMouseEvent event;
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.edition));
        EditionSet(row.edition);
        g->selIndex = field;
        Menu* fieldMenu = ContextMenuFor(g);
        EXPECT_EQ(tags(fieldMenu), row.fieldMenu) << "the field object's menu";
        if (fieldMenu) MenuRelease(fieldMenu);
        if (row.fieldMenu.size() > 1) {
            // Paste Style changes nothing on a locked object.
            ObjIndexEntry(g, field)->status |= kStatusLocked;
            fieldMenu = ContextMenuFor(g);
            ASSERT_NE(fieldMenu, nullptr);
            EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(fieldMenu, 1)));
            EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(fieldMenu, 2))) << "Paste Style on a locked field";
            MenuRelease(fieldMenu);
            ObjIndexEntry(g, field)->status &= ~kStatusLocked;
        }
        g->selIndex = list;
        Menu* menu = ContextMenuFor(g);
        EXPECT_EQ(tags(menu), row.listMenu) << "the list table's menu";
        if (menu && MenuCountItems(menu) == 1) {
            EXPECT_EQ(MenuItemGetTitle(MenuGetItem(menu, 1)), "Update List");
            // A table whose rows went stale is refreshed by the item.
            for (int32_t r = 1; r <= 3; ++r)
                ListSetRowRef(table, r, 0xFFFF);
            const std::vector<uint32_t> fresh = {1, 2, 3};
            EXPECT_TRUE(MenuItemPerform(MenuGetItem(menu, 1)));
            std::vector<uint32_t> after;
            for (int32_t r = 1; r <= int32_t(ItemU32(table, offsetof(ListItemHead, rows))); ++r)
                after.push_back(ListGetRowRef(table, r));
            EXPECT_EQ(after, fresh);
        }
        if (menu) MenuRelease(menu);

        EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, logo, 2), 0) << "no logo dialog";
        EXPECT_EQ(DialogScriptedLeft(), 0u);
        gOpened.clear();
        Click(Middle(link), WinModCommand);
        EXPECT_TRUE(gOpened.empty()) << "no link is followed";
    }
    // The smallest edition: a Typ field's double click chooses no article type.
    EditionSet(Edition::Fennik);
    FieldItemHead typ{};
    typ.code = 0xC7;
    typ.frame = {300, 1200, 60, 10};
    ObjNewField(g, typ, ShortStringFrom("3RT"), FourCC('s', 'T', 'y', 'p'), 0);
    EXPECT_EQ(DoubleClickEdit(g, event, 0, 0, ObjIndexCount(g), 2), 0);
    EXPECT_FALSE(EditIsActive(g));

    // The fullest edition as before: the field's style menu, and the link opens.
    EditionSet(Edition::Zarvo);
    g->selIndex = field;
    Menu* menu = ContextMenuFor(g);
    EXPECT_NE(menu, nullptr);
    if (menu) MenuRelease(menu);
    gOpened.clear();
    Click(Middle(link), WinModCommand);
    EXPECT_EQ(gOpened, std::vector<std::string>{"http://www.example.org"});
}

} // namespace
