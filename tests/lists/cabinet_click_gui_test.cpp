// What a click in each area of the cabinet window does to the two selections before it is handled: a click
// anywhere but in the rail panel drops the panel's selection (so the preview's keys no longer act on it), a click in
// the panel keeps it for the panel to change, and a click on a cell leaves the table's selection to the cell. The
// other kinds clear the table selection for every area but the cells. A picture of the window after a table click
// goes to the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "core/project_lists.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "lists/cabinet_window.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/win.h"
#include "shell/preferences.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/item_bar.h"

namespace {

void Settle() {
    static_cast<void>(WinRunUntil([] { return false; }, 0.1));
}

class CabinetClicks : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        uint32_t offset = CabAddList();
        for (uint32_t e : {0u, kCabRailBreak, 0u, 0u, kCabRailBreak, 0u})
            CabAppendEntry(offset, e);
    }
    void TearDown() override {
        EditionSet(edition);
        if (ListWindowOfKind(kWindowCabinet)) ListCloseWindow(ListWindowOfKind(kWindowCabinet));
        ProjectTest::TearDown();
    }
    ListWindowRecord* Open() {
        Win* window = ListOpenWindow(kWindowCabinet);
        if (!window) return nullptr;
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        return ListRecordOf(window);
    }
    std::vector<uint32_t> Entries() {
        std::vector<uint32_t> out;
        uint32_t offset = CabGetListOffset(1);
        for (int32_t j = 1; j <= int32_t(CabGetWord(offset)); ++j)
            out.push_back(*CabGetEntryPtr(offset, j));
        return out;
    }
    // A table point in the middle of a row in the column of that code.
    FloatPoint Cell(ListWindowRecord* r, int32_t row, uint32_t code) {
        int32_t item = ListColumnItem(r->header, code);
        return {ListColumnX(r, item) + ItemBarGetItemWidth(r->header, item) / 2, ListRowY(r, row) + 10};
    }
    Edition edition = EditionCurrent();
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
};

TEST_F(CabinetClicks, EachAreaPreparesTheSelectionsItsOwnWay) {
    enum Where { Cell, ToolBar, FindBar, Panel };
    struct Case {
        const char* what;
        Edition edition;
        Where where;
        bool panelKept, tableKept;
    } cases[] = {
        {"a cell of the table", Edition::Zarvo, Cell, false, true},
        {"the tool bar", Edition::Zarvo, ToolBar, false, false},
        {"the find bar", Edition::Zarvo, FindBar, false, false},
        {"the rail panel", Edition::Zarvo, Panel, true, false},
        // The middle edition has no cabinet: its engine prepares every click the common way.
        {"the tool bar, middle edition", Edition::Dornel, ToolBar, true, false},
        {"a cell, middle edition", Edition::Dornel, Cell, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditionSet(c.edition);
        ListWindowRecord* r = Open();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->rowCount, 6);
        if (c.where == FindBar) {
            ListToggleFindBar(r);
            Settle();
        }
        CabSetSelection(r, 2, 2);
        r->selection[0] = 1;
        r->selection[1] = 1;
        r->selection[2] = 2;
        r->selection[3] = 2;
        switch (c.where) {
        case Cell:
            ListPrepareClick(r, kListAreaCell);
            break;
        case ToolBar: {
            FloatRect bar = ListToolbarRect(r);
            ASSERT_GT(bar.h, 0);
            EXPECT_TRUE(ListContentClick(r, {bar.x + bar.w - 4, bar.y + 4}, 1, 0));
            break;
        }
        case FindBar: {
            // The cabinet's find bar lies over the top of the rail panel, which takes the window's clicks there
            // first: the bar's own route is driven.
            FloatRect bar = ListFindBarRect(r);
            ASSERT_GT(bar.h, 0);
            ListClickFindBar(r, {bar.x + 1, bar.y + 1});
            break;
        }
        case Panel:
            ListPrepareClick(r, kListAreaPanel);
            break;
        }
        EXPECT_EQ(CabSelectionFirst(r) == 2 && CabSelectionCount(r) == 2, c.panelKept)
            << CabSelectionFirst(r) << " " << CabSelectionCount(r);
        if (!c.panelKept) {
            EXPECT_EQ(CabSelectionFirst(r), 0);
            EXPECT_EQ(CabSelectionCount(r), 0);
        }
        EXPECT_EQ(r->selection[2] >= 1, c.tableKept);
        ListCloseWindow(ListWindowOfKind(kWindowCabinet));
    }
}

// Through the whole routes: a click on a cell ends the preview's selection, so Space typed afterwards changes
// nothing; a click in the preview makes a new insertion point there, and Space then inserts a space at it.
TEST_F(CabinetClicks, AfterATableClickThePreviewsKeysNoLongerActOnItsOldSelection) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    std::vector<uint32_t> before = Entries();
    CabSetSelection(r, 3, 0); // an insertion point in front of the second space
    ListClickTable(r, Cell(r, 4, 4), 1, 0);
    EXPECT_EQ(CabSelectionFirst(r), 0);
    EXPECT_EQ(CabSelectionCount(r), 0);
    EXPECT_FALSE(ListKeyDown(r, ' ', 0));
    EXPECT_EQ(Entries(), before) << "no space inserted where the preview's selection was";
    Settle();
    EXPECT_TRUE(WriteWindowPNG(ListWindowOfKind(kWindowCabinet),
                               std::string(TestBinaryDir()) + "/cabinet_click_after_table_click.png"));

    // A click in the preview between entries 3 and 4 sets an insertion point there and clears the table selection.
    r->selection[0] = r->selection[1] = 1;
    r->selection[2] = r->selection[3] = 1;
    FloatPoint at = CabPreviewPoint(r, 4);
    at.x -= 4; // the left half of entry 4: in front of it
    WinScriptTracking({{WinTrackMouseUp, GfxPoint{at.x, at.y}}});
    ASSERT_TRUE(ListContentClick(r, at, 1, 0));
    EXPECT_EQ(CabSelectionFirst(r), 4);
    EXPECT_EQ(CabSelectionCount(r), 0);
    EXPECT_LT(r->selection[2], 1) << "the table selection is cleared";
    ListKeyDown(r, ' ', 0);
    std::vector<uint32_t> after = before;
    after.insert(after.begin() + 3, 0u);
    EXPECT_EQ(Entries(), after);
}

} // namespace
