// Mouse tracking in a list window, driven by scripted mouse steps over a cabinet window with a long list of spaces
// and rail breaks: the table scrolls while a drag goes past its edges, selected rows are dragged with a drop line
// to their new place, a marquee over the mark column marks what it covers even beyond the first screen, and the
// top panel scrolls with its own bar. Pictures taken in the middle of the drags go to the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project_lists.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "lists/cabinet_window.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/win.h"
#include "render/cabinet_lists.h"
#include "shell/preferences.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/item_bar.h"

namespace {

constexpr int32_t kEntries = 90;

// Entry j: spaces and rail breaks in turn, every third one marked, so that each run of three is told apart.
uint32_t EntryAt(int32_t j) {
    return (j % 2 ? 0u : kCabRailBreak) | (j % 3 == 0 ? kCabMarked : 0u);
}

// Lets the window lay out and draw what is pending.
void Settle() {
    static_cast<void>(WinRunUntil([] { return false; }, 0.1));
}

std::string Picture(const char* name) {
    return std::string(TestBinaryDir()) + "/list_tracking_" + name + ".png";
}

// Pictures of the window taken by the tracking observer, at the step asked for.
struct Snapshot {
    static inline int step = 0;
    static inline int wanted = -1;
    static inline std::string path;
    static inline bool written = false;
    static inline int32_t dragTarget = -1;
    static void Take(ListWindowRecord* r) {
        if (step++ != wanted) return;
        dragTarget = r->dragTarget;
        Settle(); // the layers made for the drag are laid out before the picture
        written = WriteWindowPNG(r->head.window, path);
    }
    static void Arm(int at, const char* name) {
        step = 0;
        wanted = at;
        path = Picture(name);
        written = false;
        dragTarget = -1;
        ListSetTrackingObserver(Take);
    }
};

class ListTracking : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        uint32_t offset = CabAddList();
        for (int32_t j = 1; j <= kEntries; ++j)
            CabAppendEntry(offset, EntryAt(j));
        window = ListOpenWindow(kWindowCabinet);
        ASSERT_NE(window, nullptr);
        r = ListRecordOf(window);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        ASSERT_EQ(r->rowCount, kEntries);
        ASSERT_LT(ListVisibleRows(r), kEntries / 2) << "the list runs well past the window";
    }
    void TearDown() override {
        ListSetTrackingObserver(nullptr);
        if (ListWindowOfKind(kWindowCabinet)) ListCloseWindow(window);
        ProjectTest::TearDown();
    }
    std::vector<uint32_t> Entries() {
        std::vector<uint32_t> out;
        uint32_t offset = CabGetListOffset(1);
        for (int32_t j = 1; j <= int32_t(CabGetWord(offset)); ++j)
            out.push_back(*CabGetEntryPtr(offset, j));
        return out;
    }
    // A table point in the middle of a row in the column of that code.
    GfxPoint At(int32_t row, uint32_t code) {
        int32_t item = ListColumnItem(r->header, code);
        return {ListColumnX(r, item) + ItemBarGetItemWidth(r->header, item) / 2, ListRowY(r, row) + 10};
    }
    float TableHeight() { return ListTableFrame(r).h; }
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    ListWindowRecord* r = nullptr;
};

TEST_F(ListTracking, AutoScrollAsksForOneRowOrUpTo16PointsTowardsWhatIsHidden) {
    FloatRect t = ListTableFrame(r);
    struct Case {
        int32_t verticalOrigin, horizontalOrigin, contentWidth;
        FloatPoint point;
        int32_t dx, dy;
    };
    float belowY = t.h + 5, rightX = t.w + 5;
    int32_t lastTop = -(kEntries - int32_t(t.h / float(r->rowHeight))); // the last row at the bottom
    const Case cases[] = {
        {0, 0, 100, {10, -5}, 0, 0},                     // above an unscrolled table: nothing above
        {-3, 0, 100, {10, -5}, 0, 1},                    // above a scrolled one: one row back
        {0, 0, 100, {10, belowY}, 0, -1},                // below, with rows beyond the bottom
        {lastTop, 0, 100, {10, belowY}, 0, 0},           // below, the last row already shown
        {lastTop + 1, 0, 100, {10, belowY}, 0, -1},      // one row short of that
        {0, -40, 100, {-5, 10}, 16, 0},                  // left of a table scrolled by 40: 16 points
        {0, -7, 100, {-5, 10}, 7, 0},                    // scrolled by 7: back to the start
        {0, 0, int32_t(t.w) + 10, {rightX, 10}, -10, 0}, // right, 10 points hidden
        {0, 0, int32_t(t.w) + 90, {rightX, 10}, -16, 0}, // right, more hidden: 16 at a time
        {0, 0, int32_t(t.w) - 20, {rightX, 10}, 0, 0},   // right, everything shown
        {0, 0, 100, {10, 10}, 0, 0},                     // inside the table
    };
    int32_t savedWidth = r->contentWidth;
    for (const Case& c : cases) {
        r->verticalOrigin = c.verticalOrigin;
        r->horizontalOrigin = c.horizontalOrigin;
        r->contentWidth = c.contentWidth;
        int32_t dx = 99, dy = 99;
        ListAutoScrollDelta(r, c.point, dx, dy);
        EXPECT_EQ(dx, c.dx) << c.point.x << "," << c.point.y << " origin " << c.horizontalOrigin;
        EXPECT_EQ(dy, c.dy) << c.point.x << "," << c.point.y << " origin " << c.verticalOrigin;
    }
    r->verticalOrigin = r->horizontalOrigin = 0;
    r->contentWidth = savedWidth;
}

TEST_F(ListTracking, DraggedRowsScrollTheTableAndLandInFrontOfTheDropRow) {
    // Select rows 2 to 4 by dragging over the designation column.
    WinScriptTracking({{WinTrackMouseDragged, At(3, 2)}, {WinTrackMouseUp, At(4, 2)}});
    ListClickTable(r, FloatPoint{float(At(2, 2).x), float(At(2, 2).y)}, 1, 0);
    ASSERT_EQ(r->selection[0], 2);
    ASSERT_EQ(r->selection[2], 4);
    std::vector<uint32_t> before = Entries();

    // Grab the block and hold the mouse below the table: it scrolls a row per step; then drop in front of the row
    // under the mouse.
    GfxPoint below{At(3, 2).x, TableHeight() + 30};
    std::vector<WinTrackStep> steps{{WinTrackMouseDragged, At(6, 2)}};
    for (int i = 0; i < 12; ++i)
        steps.push_back({WinTrackMouseDragged, below});
    steps.push_back({WinTrackMouseDragged, GfxPoint{below.x, TableHeight() - 30}});
    steps.push_back({WinTrackMouseUp, GfxPoint{below.x, TableHeight() - 30}});
    WinScriptTracking(steps);
    Snapshot::Arm(int(steps.size()) - 2, "row_drag");
    ListClickTable(r, FloatPoint{float(At(3, 2).x), float(At(3, 2).y)}, 1, 0);
    EXPECT_TRUE(Snapshot::written) << "a picture of the drop line and the dragged rows";
    EXPECT_EQ(r->verticalOrigin, -12) << "one row for each step below the table";
    int32_t target = Snapshot::dragTarget;
    EXPECT_EQ(target, ListDropRowAtY(r, TableHeight() - 30));
    ASSERT_GT(target, 5);

    std::vector<uint32_t> expected;
    for (int32_t j = 1; j < target; ++j)
        if (j < 2 || j > 4) expected.push_back(before[size_t(j - 1)]);
    for (int32_t j = 2; j <= 4; ++j)
        expected.push_back(before[size_t(j - 1)]);
    for (int32_t j = target; j <= kEntries; ++j)
        expected.push_back(before[size_t(j - 1)]);
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(r->selection[0], target - 3) << "the selection follows the moved rows";
    EXPECT_EQ(r->selection[2], target - 1);
}

TEST_F(ListTracking, RowsDroppedOnTheirOwnPlaceOrJustBehindItStayAndDrawNoLine) {
    r->selection[0] = 5;
    r->selection[1] = 1;
    r->selection[2] = 6;
    r->selection[3] = ItemBarCount(r->header);
    std::vector<uint32_t> before = Entries();
    for (int32_t drop : {5, 6, 7}) { // on the block and on the row right after it
        WinScriptTracking({{WinTrackMouseDragged, At(drop, 2)}, {WinTrackMouseUp, At(drop, 2)}});
        Snapshot::Arm(0, "row_drag_none");
        ListClickTable(r, FloatPoint{float(At(5, 2).x), float(At(5, 2).y)}, 1, 0);
        EXPECT_EQ(Snapshot::dragTarget, 0) << drop;
        EXPECT_EQ(Entries(), before) << drop;
        EXPECT_EQ(r->selection[0], 5);
    }
}

TEST_F(ListTracking, AMarqueeOverTheMarkColumnTogglesEveryRowItCoversWhileTheTableScrolls) {
    std::vector<uint32_t> before = Entries();
    GfxPoint below{At(2, 0).x + 6, TableHeight() + 10};
    std::vector<WinTrackStep> steps{{WinTrackMouseDragged, GfxPoint{below.x, At(3, 0).y}}};
    for (int i = 0; i < 5; ++i)
        steps.push_back({WinTrackMouseDragged, below});
    steps.push_back({WinTrackMouseUp, GfxPoint{below.x, TableHeight() - 5}});
    WinScriptTracking(steps);
    Snapshot::Arm(3, "marquee");
    ListClickTable(r, FloatPoint{float(At(2, 0).x), float(At(2, 0).y)}, 1, 0);
    EXPECT_TRUE(Snapshot::written);
    EXPECT_EQ(r->verticalOrigin, -5);
    int32_t last = ListRowAtY(r, TableHeight() - 5);
    ASSERT_GT(last, ListVisibleRows(r)) << "the marquee reached rows of the second screen";
    std::vector<uint32_t> after = Entries();
    for (int32_t j = 1; j <= kEntries; ++j) {
        bool toggled = j >= 2 && j <= last;
        EXPECT_EQ(after[size_t(j - 1)], before[size_t(j - 1)] ^ (toggled ? kCabMarked : 0u)) << j;
    }
}

TEST_F(ListTracking, TheTopPanelScrollsByWheelAndBarWithinItsContent) {
    ASSERT_NE(r->panelBar, nullptr);
    FloatRect panel = ListPanelRect(r);
    int32_t w = int32_t(ViewGetBounds(r->contentView).w);
    ListScrollPanel(r, -100, true);
    EXPECT_EQ(r->panelOrigin, 100);
    EXPECT_EQ(ScrollBarGetValue(r->panelBar), 100);
    EXPECT_EQ(ScrollBarGetMaximum(r->panelBar), r->panelWidth - w);
    ListScrollPanel(r, 500, true);
    EXPECT_EQ(r->panelOrigin, 0) << "never before the panel's start";
    ListScrollPanel(r, -40000, true);
    EXPECT_EQ(r->panelOrigin, r->panelWidth - w) << "nor past its content";
    ListScrollPanel(r, r->panelWidth, true);

    // Wheel input over the panel: 9 points per unit; over the status box nothing moves.
    ASSERT_TRUE(ListPanelWheel(r, FloatPoint{panel.x + 200, panel.y + 60}, 3));
    EXPECT_EQ(r->panelOrigin, 27);
    FloatRect status = ListStatusRect(r);
    EXPECT_FALSE(ListPanelWheel(r, FloatPoint{status.x + 20, status.y + 5}, 3));
    EXPECT_EQ(r->panelOrigin, 27);
    // The bar's thumb moved by the user scrolls the panel to its value.
    ScrollBarSetValue(r->panelBar, 300);
    ScrollBarPress(r->panelBar, 129);
    EXPECT_EQ(r->panelOrigin, 300);
    Settle();
    EXPECT_TRUE(WriteWindowPNG(window, Picture("panel_scrolled")));
}

} // namespace

TEST_F(ListTracking, APressIsADragOnceTheMouseGoesMoreThanTwoPointsAwayBeforeItsRelease) {
    const FloatPoint press{100, 50};
    struct Case {
        const char* what;
        std::vector<WinTrackStep> steps;
        bool drag, released;
        FloatPoint last;
    };
    const Case cases[] = {
        {"released where pressed", {{WinTrackMouseUp, {100, 50}}}, false, true, {100, 50}},
        {"wobbles within 2 points",
         {{WinTrackMouseDragged, {102, 48}}, {WinTrackMouseUp, {98, 52}}},
         false,
         true,
         {98, 52}},
        {"more than 2 points sideways",
         {{WinTrackMouseDragged, {101, 50}}, {WinTrackMouseDragged, {102.5, 50}}},
         true,
         false,
         {102.5, 50}},
        {"more than 2 points upwards", {{WinTrackMouseDragged, {100, 47.5}}}, true, false, {100, 47.5}},
        {"released far away", {{WinTrackMouseUp, {140, 50}}}, true, true, {140, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinScriptTracking(c.steps);
        FloatPoint last{};
        bool released = !c.released;
        EXPECT_EQ(ListWaitDrag(r->tableView, press, &last, &released), c.drag);
        EXPECT_EQ(released, c.released);
        EXPECT_EQ(last.x, c.last.x);
        EXPECT_EQ(last.y, c.last.y);
        EXPECT_EQ(WinScriptedTrackingLeft(), 0u) << "it waits no further than the step that decides";
    }
    // A click in the mark column toggles only its row: no band was tracked.
    std::vector<uint32_t> before = Entries();
    WinScriptTracking({{WinTrackMouseDragged, {At(4, 0).x + 1, At(4, 0).y + 1}}, {WinTrackMouseUp, At(4, 0)}});
    ListClickTable(r, FloatPoint{float(At(4, 0).x), float(At(4, 0).y)}, 1, 0);
    std::vector<uint32_t> after = Entries();
    for (int32_t j = 1; j <= kEntries; ++j)
        EXPECT_EQ(after[size_t(j - 1)], before[size_t(j - 1)] ^ (j == 4 ? kCabMarked : 0u)) << j;
}
