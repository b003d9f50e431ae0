// The page a schematic window shows, for the commands that start from it.
#include "core/graphic_window.h"

#include <gtest/gtest.h>

#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "platform/win.h"
#include "support/overrides.h"

namespace {

// Both tests work on the global project record and page tables, so each starts from a zeroed
// project with its own window, and the teardown zeroes it again for whatever runs next.
class WindowPage : public ::testing::Test {
protected:
    void SetUp() override {
        ProZeroRecord();
        PgeMapClear();
        // Set after ProZeroRecord, which would wipe it, and before the tables are created.
        pro.pages = 999;
        ProCreateTables();
        WinOptions options;
        options.content = {100, 100, 300, 200};
        win = WinCreate(options);
        record.head.window = win;
    }
    void TearDown() override {
        WinDispose(win);
        ProDisposeTables();
        ProZeroRecord();
        PgeMapClear();
    }
    // Returns what PgeAdd gives for the entry, not the page number. The map is rebuilt after each
    // addition so that it covers the new page.
    uint32_t AddPage(int16_t number) {
        PageRecord r{};
        r.state = kPageUsed;
        r.number = number;
        uint32_t i = PgeAdd(r);
        PgeMapRebuild();
        return i;
    }
    Win* win = nullptr;
    GraphicWindowRecord record{};
};

TEST_F(WindowPage, TheShownPageOrElseTheLowestPageInUse) {
    EXPECT_EQ(WindowGetPageNumber(nullptr), 1) << "no pages";
    AddPage(7);
    uint32_t shown = AddPage(12);
    AddPage(3);
    GraphicRecord* g = GraphicCreatePage(12, 0);
    // The owner is the table entry from AddPage, not the number 12.
    g->owner = int32_t(shown);
    struct Case {
        const char* what;
        uint32_t kind;
        GraphicRecord* graphic;
        int32_t number;
    } cases[] = {
        {"a schematic window showing a page", kWindowSchematic, g, 12},
        {"a schematic window showing nothing", kWindowSchematic, nullptr, 3},
        {"a symbol editor", kWindowSymbolEditor, g, 3},
        {"a window of another kind", 5, g, 3},
    };
    // Pages were added as 7, 12, 3, so the expected fallback of 3 is neither the first page added
    // nor the one g shows.
    for (const Case& c : cases) {
        record.head.kindWord = c.kind;
        record.graphic = c.graphic;
        WindowSetRecord(win, &record.head);
        EXPECT_EQ(WindowGetPageNumber(win), c.number) << c.what;
    }
    WindowSetRecord(win, nullptr);
    GraphicDispose(g);
}

TEST_F(WindowPage, DisplayFlagsAndViewOptionsComeFromTheWindowRecord) {
    pro.bmk = 0x4000;
    EXPECT_EQ(KenGetDisplayFlags(nullptr), 0x4000u) << "no window: the project's";
    EXPECT_EQ(KenGetDisplayFlags(win), 0x4000u) << "a window without a record";
    record.head.kindWord = kWindowSchematic;
    record.displayFlags = 0xC05;
    WindowSetRecord(win, &record.head);
    EXPECT_EQ(KenGetDisplayFlags(win), 0xC05u);

    // Only a schematic window copies its options into the project; the preference's mask bits are all set while
    // any of them is set in the window's options, else all cleared.
    Override<PrfRecord> prefs(prf);
    prf.PrfDocOption = 0x401;
    record.option = 0x120;
    // The mask is 0x30, and 0x120 & 0x30 = 0x20 is not zero, so both bits are set: 0x401 | 0x30 =
    // 0x431.
    WindowSyncViewFlag(&record, 0x20 | 0x10);
    EXPECT_EQ(pro.option, 0x120u);
    EXPECT_EQ(prf.PrfDocOption, 0x431u);
    EXPECT_TRUE(pro.flags & kProModified);
    record.option = 0x100;
    // 0x100 shares no bit with the mask 0x430, so all three are cleared: 0x431 becomes 0x001,
    // keeping the bit outside the mask.
    WindowSyncViewFlag(&record, 0x20 | 0x10 | 0x400);
    EXPECT_EQ(prf.PrfDocOption, 0x001u);
    // Cleared first, since the schematic calls above left both set; record.option is still 0x100,
    // so a copy would show.
    pro.flags = 0;
    pro.option = 0;
    record.head.kindWord = kWindowSymbolEditor;
    WindowSyncViewFlag(&record, 0x20);
    EXPECT_EQ(pro.option, 0u);
    EXPECT_FALSE(pro.flags & kProModified);
    WindowSetRecord(win, nullptr);
}

} // namespace
