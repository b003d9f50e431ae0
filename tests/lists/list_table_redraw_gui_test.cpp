// A placement on a page shown in a window redraws every list table of the page, whatever the edits before did to
// the page's order: tables added since the last placement, tables moved by a purge of deleted objects with as many
// objects added again, tables brought to the front; a deleted table is not redrawn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/project.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/arrange.h"
#include "lists/label_refresh.h"
#include "lists/reference_sync.h"
#include "platform/win.h"
#include "render/selection.h"
#include "support/project_fixture.h"
#include "support/xref_page.h"

namespace {

// Records which list tables are redrawn when a symbol is placed on a page shown in a window, and
// compares them with the tables alive on the page. The fixture links page, window and window
// record by hand, and an observer collects the index of each list object redrawn. The test then
// edits the page step by step on the same page, placing a coil after each edit. Indices shift with
// these edits, so the expected set is worked out afresh each time.
class ListTableRedraw : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        RefreshFlags = 0;
        page = NewXrefPage(AddPage(1), 1);
        window = WinCreate(WinOptions{});
        ASSERT_NE(window, nullptr);
        record.head.kindWord = kWindowSchematic;
        record.graphic = page.get();
        record.displayFlags = pro.bmk;
        WindowSetRecord(window, &record.head);
        page->window = window;
        // The observer is told of other pages and kinds too, hence the filter on this page and on
        // list objects.
        LabelRefreshSetRedrawObserver([this](const GraphicRecord* r, int32_t i) {
            if (r == page.get() && ObjStatusKind(ObjIndexEntry(page.get(), i)->status) == kKindList) redrawn.insert(i);
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it goes first. The record is a member of the
        // fixture and is detached before the window is disposed of. The null checks cover a set-up
        // that stopped early.
        LabelRefreshSetRedrawObserver({});
        if (page) page->window = nullptr;
        if (window) {
            WindowSetRecord(window, nullptr);
            WinDispose(window);
        }
        page.reset();
        ProjectTest::TearDown();
    }
    int32_t List(float y) {
        ListItemHead h{};
        h.head = {kKindList, 0};
        h.frame = {10, y, 100, 40};
        h.kind = 0x100;
        h.header = 20;
        h.height = 10;
        uint8_t bytes[48];
        std::memcpy(bytes, &h, 48);
        ObjNewList(page.get(), bytes, nullptr, 0);
        // New objects go to the end of the index, so the count is the index of the table just
        // added.
        return ObjIndexCount(page.get());
    }
    // A coil placed as the placing tool places it: its group added selected, then registered from its head on.
    void Place(float x) {
        GraphicRecord* g = page.get();
        GraphicDeselectAll(g);
        // Taken before the group is begun, when the next free index is still that of its head.
        int32_t first = ObjIndexCount(g) + 1;
        ObjNewSymbolBegin(g, {x - 10, 90, 20, 20}, 0, kStatusSelected);
        SymbItem item{};
        item.head = {kKindSymb, sizeof(SymbItem)};
        item.frame = {x - 10, 90, 20, 20};
        item.kind = kSymContactor | 1;
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, 100});
        ObjNewSymbolEnd(g);
        g->selCount = 1;
        g->selIndex = first;
        // Cleared last, so that redraws caused by the edit or by building the coil do not count.
        redrawn.clear();
        SymRefSyncViewFrom(g, first);
    }
    std::set<int32_t> LiveLists() {
        std::set<int32_t> lists;
        for (int32_t i = 1; i <= ObjIndexCount(page.get()); ++i) {
            ObjectEntry* e = ObjIndexEntry(page.get(), i);
            // A deleted object keeps its place in the index, with only a status bit set, until a
            // purge.
            if (ObjStatusKind(e->status) == kKindList && !(e->status & kStatusDeleted)) lists.insert(i);
        }
        return lists;
    }
    GraphicHandle page;
    Win* window = nullptr;
    GraphicWindowRecord record{};
    std::set<int32_t> redrawn;
};

TEST_F(ListTableRedraw, APlacementRedrawsEveryListTableOfThePage) {
    GraphicRecord* g = page.get();
    int32_t first = List(200);
    struct Step {
        const char* what;
        std::function<void()> edit;
    };
    // The steps build on each other and must stay in this order. The index in first holds only
    // until the purge, which may move the objects behind the removed table.
    const Step steps[] = {
        {"a table drawn before any placement", [] {}},
        {"a table added since the last placement", [&] { List(300); }},
        {"a table deleted", [&] { ObjIndexEntry(g, first)->status |= kStatusDeleted; }},
        {"the deleted table purged and as many objects added",
         [&] {
             GraphicPurgeDeleted(g);
             ObjNewRect(g, 500, 500, 10, 10, 0);
             List(400);
         }},
        {"a table brought to the front",
         [&] {
             GraphicDeselectAll(g);
             // The lowest index is the table furthest back. The set is not empty here: the tables
             // added at 300 and 400 are still alive.
             int32_t table = *LiveLists().begin();
             ObjIndexEntry(g, table)->status |= kStatusSelected;
             g->selCount = 1;
             g->selIndex = table;
             GraphicBringToFront(g);
         }},
    };
    float x = 100;
    for (const Step& s : steps) {
        s.edit();
        Place(x += 40);
        // Comparing whole sets catches a table left out as well as a deleted one redrawn; a table
        // redrawn twice counts once.
        EXPECT_EQ(redrawn, LiveLists()) << s.what;
    }
}

} // namespace
