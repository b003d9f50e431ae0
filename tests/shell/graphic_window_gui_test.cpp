// The page a schematic window shows, for the commands that start from it.
#include "core/graphic_window.h"

#include <gtest/gtest.h>

#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "platform/win.h"

namespace {

class WindowPage : public ::testing::Test {
protected:
    void SetUp() override {
        ProZeroRecord();
        PgeMapClear();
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
    for (const Case& c : cases) {
        record.head.kindWord = c.kind;
        record.graphic = c.graphic;
        WindowSetRecord(win, &record.head);
        EXPECT_EQ(WindowGetPageNumber(win), c.number) << c.what;
    }
    WindowSetRecord(win, nullptr);
    GraphicDispose(g);
}

} // namespace
