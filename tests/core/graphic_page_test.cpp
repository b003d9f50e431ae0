// Drawing records of the project's pages: the label mask, the page's pointer, modified marks and page numbers.
#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/page_table.h"
#include "core/project.h"
#include "shell/project_reset.h"

namespace {

// An open project with n empty page records.
struct TestProject {
    // The order matters: the preferences set up the project record first, then the tables are
    // made, and only then can the page table grow.
    explicit TestProject(uint32_t pages) {
        ProInitFromPreferences();
        ProCreateTables();
        PgeGrow(pages);
    }
    ~TestProject() { ProjectDispose(); }
};

} // namespace

TEST(GraphicPage, NewPageTakesTheProjectsLabelMask) {
    TestProject project(1);
    // The mask is read while the page is being made, so it has to be set before GraphicCreatePage.
    pro.hide = 0x00F3;
    GraphicRecord* g = GraphicCreatePage(1, 0);
    EXPECT_EQ(g->flags, 0x00F3u);
    GraphicDispose(g);
}

TEST(GraphicPage, DisposingClearsOnlyItsOwnPagesPointer) {
    struct Case {
        const char* name;
        int32_t owner;
        bool twelfthCleared;
    };
    const Case cases[] = {{"owner 0 leaves every page", 0, false}, {"owner 12 clears page 12", 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProject project(12);
        GraphicRecord* shown = GraphicCreatePage(12, 0);
        // This record is made for page number 3, but disposal goes by its owner. With owner 12 it
        // clears page 12's pointer; with owner 0 it leaves the pointer to the other record alone.
        GraphicRecord* g = GraphicCreatePage(3, 0);
        shown->owner = 12;
        PgeSetView(12, c.twelfthCleared ? g : shown);
        g->owner = c.owner;
        GraphicDispose(g);
        EXPECT_EQ(PgeGetView(12), c.twelfthCleared ? nullptr : shown);
        // In the first case page 12 still points to the record about to be disposed, so the
        // pointer is cleared first.
        PgeSetView(12, nullptr);
        GraphicDispose(shown);
    }
}

TEST(GraphicPage, ModifiedMarks) {
    TestProject project(2);
    // The canvas has owner 1, which is also the number of a page. Its kind has to keep page 1 from
    // being marked.
    GraphicRecord* canvas = GraphicCreateCanvas(1);
    // Zero cannot pass for today, so the check below proves that the date was written.
    canvas->modifyDate = 0;
    GraphicMarkModified(canvas);
    EXPECT_EQ(canvas->modifyDate, DateGetToday());
    EXPECT_EQ(pro.flags & kProModified, 0u) << "a canvas touches no page and not the project";
    EXPECT_EQ(PgeGetFlags(1) & kPageModified, 0);

    GraphicRecord* page = GraphicCreatePage(1, 0);
    page->owner = 1;
    GraphicMarkModified(page);
    EXPECT_NE(pro.flags & kProModified, 0u);
    EXPECT_NE(PgeGetFlags(1) & kPageModified, 0);
    EXPECT_EQ(PgeGetFlags(2) & kPageModified, 0);
    ProMarkSaved();
    EXPECT_EQ(pro.flags & kProModified, 0u);
    pro.modify = 0;
    ProMarkModified();
    EXPECT_EQ(pro.modify, DateGetToday());
    EXPECT_NE(pro.flags & kProModified, 0u);
    GraphicDispose(page);
    GraphicDispose(canvas);
}

TEST(GraphicPage, ReleasingAShownPageDisposesItOnlyWhenIdle) {
    struct Case {
        const char* name;
        uint16_t flags;
        bool kept;
    };
    // Both cases lose the shown flag and the window's link to the record. With the modified flag
    // set, the record must stay with its page, or the changes in it would be lost.
    const Case cases[] = {{"idle page", kPageShown, false}, {"modified page", kPageShown | kPageModified, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProject project(1);
        GraphicRecord* g = GraphicCreatePage(1, 0);
        g->owner = 1;
        PgeSetView(1, g);
        PgeSetFlags(1, c.flags);
        // A zeroed window record is enough here: the test sets only its drawing.
        GraphicWindowRecord w{};
        w.graphic = g;
        WindowReleaseGraphic(&w);
        EXPECT_EQ(w.graphic, nullptr);
        EXPECT_EQ(PgeGetFlags(1) & kPageShown, 0);
        EXPECT_EQ(PgeGetView(1) != nullptr, c.kept);
    }
}

TEST(GraphicPage, CheckingANewPageNumber) {
    TestProject project(1);
    // With 999 set here, 999 itself passes and 1000 is out of range, although the project has a
    // single page record.
    pro.pages = 999;
    // This gives page number 5 to page record 1, so asking for 5 again reports it as used.
    PgeMapSet(5, 1);
    struct Case {
        int32_t number;
        int32_t expected;
    };
    const Case cases[] = {{0, kMessagePageNumberRange},  {1000, kMessagePageNumberRange},
                          {-3, kMessagePageNumberRange}, {999, 0},
                          {5, kMessagePageNumberUsed},   {6, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PgeCheckNumber(c.number), c.expected) << c.number;
}
