// Cursors by number on a real display: system cursors, the program's image cursors with their hot spots, and the
// current id that keeps the same cursor from being made again.
#include "core/system_helpers.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/view_points.h"
#include "platform/files.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/temp_folder.h"

namespace {

// Drives the program's cursor setters on a real display and checks both what they return and the
// id they leave behind. CurrentCursorId is global state that SetProgramCursor compares and then
// stores, so the tests calling it first set it to -1 and do not depend on the cursor an earlier
// test left. The last test is separate: it moves one point between the coordinates of a parent
// view and its child.
TEST(SetProgramCursor, SetsOnlyWhenTheIdChanges) {
    CurrentCursorId = -1;
    // The order matters, since each step starts from the id the step before it stored. The second
    // 148 returns false because nothing changed; 7 also returns false but is still stored, which
    // is why the third 148 sets the image again.
    struct Step {
        int32_t id;
        bool set;
        const char* why;
    } steps[] = {
        {148, true, "first image cursor"},
        {148, false, "the same id makes nothing again"},
        {7, false, "an id without a system cursor changes nothing"},
        {148, true, "after another id the image is made again"},
        {0, true, "arrow"},
        {3, true, "contextual-menu arrow"},
        {9, true, "open hand"},
        {17, true, "resize left and right"},
        {21, true, "resize up and down"},
        {130, true, "an image id without an image shows the arrow"},
        {151, true, "above the image ids: the arrow"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SetProgramCursor(s.id), s.set) << s.id << ": " << s.why;
        EXPECT_EQ(CurrentCursorId, s.id);
    }
}

TEST(SetProgramCursor, EveryImageCursorHasItsImage) {
    for (const char* name : {"CenterCursor.png", "MarkAddCursor.png", "MarkSubCursor.png", "SwapCursor.png",
                             "SpotCursor.png", "ZoomInCursor.png", "ZoomOutCursor.png", "ZoomCursor.png"}) {
        EXPECT_FALSE(FilesResourcePath(name).empty()) << name;
        EXPECT_TRUE(SetImageCursor(name, 1, 1)) << name;
    }
    EXPECT_FALSE(SetImageCursor("NoSuchCursor.png", 0, 0));
    EXPECT_FALSE(SetImageCursor("../CMakeLists.txt", 0, 0)) << "only plain resource names";
}

TEST(SetProgramCursor, MissingImageSetsNothingButKeepsTheId) {
    TempFolder empty;
    FilesSetResourceFolder(empty.Path());
    // Declared after the temporary folder, so it is destroyed first: the resource folder setting
    // is changed back while that folder object still exists.
    AtScopeEnd putBack([] { FilesSetResourceFolder(""); });
    CurrentCursorId = -1;
    EXPECT_FALSE(SetProgramCursor(150));
    EXPECT_EQ(CurrentCursorId, 150);
}

TEST(ViewPoints, ParentAndViewCoordinates) {
    WinOptions o;
    o.menuBar = false;
    Win* win = WinCreate(o);
    ASSERT_NE(win, nullptr);
    View* view = ViewCreate(WinGetContentView(win), {30, 40, 100, 50});
    ASSERT_NE(view, nullptr);
    // Both functions change p in place, so each check builds on the last: 35 - 30 and 45 - 40 give
    // (5, 5), and adding the view's origin brings back (35, 45).
    FloatPoint p = {35, 45};
    ViewPointFromParent(view, p);
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 5);
    ViewPointToParent(view, p);
    EXPECT_FLOAT_EQ(p.x, 35);
    EXPECT_FLOAT_EQ(p.y, 45);
    ViewPointFromParent(nullptr, p);
    EXPECT_FLOAT_EQ(p.x, 35) << "no view: unchanged";
    WinDispose(win);
}

} // namespace
