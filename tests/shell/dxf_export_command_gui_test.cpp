// The schematic window's export as DXF through the File menu's route: one page to the file the save panel names,
// several pages to the new folder the name panel names, a cancelled panel writing nothing, and a folder that
// exists told to the user.
#include "dxf/dxf_export_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "shell/exchange_commands.h"
#include "support/temp_folder.h"
#include "ui/progress_window.h"
#include "window_parts_testutil.h"

namespace {

class DXFExportCommand : public WindowPartsTest {
protected:
    void SetUp() override {
        WindowPartsTest::SetUp();
        ShowNewPage(4);
        ShowNewPage(1);
        WinSetTitle(win, "Works");
    }
    TempFolder tmp_;
};

TEST_F(DXFExportCommand, OnePageToAFileSeveralToANewFolder) {
    PanelScript({});
    EXPECT_EQ(DXFExportPageRange(win, {1, 1, 4}), kStatusCancel);
    EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path()));

    std::string file = tmp_ / "one.dxf";
    PanelScript({file});
    EXPECT_EQ(DXFExportPageRange(win, {1, 1, 4}), kStatusOK);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));

    std::string folder = tmp_ / "Works";
    PanelScript({folder});
    EXPECT_EQ(DXFExportPageRange(win, {1, 4, 4}), kStatusOK);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/1.dxf"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/4.dxf"));

    // The same folder again: the user is told, nothing is written into it.
    std::filesystem::remove(folder + "/1.dxf");
    PanelScript({folder});
    AlertScript(1);
    EXPECT_EQ(DXFExportPageRange(win, {1, 4, 4}), kStatusFolderNotMade);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/1.dxf"));
}

TEST_F(DXFExportCommand, ARangeShowsItsProgressPageByPageAndClosesIt) {
    ShowNewPage(7);
    std::vector<double> seen;
    ProgressSetStepObserver([&] {
        View* bar = ProgressCurrentBar();
        seen.push_back(bar ? ControlGetProgress(bar) : -1);
    });
    std::string folder = tmp_ / "Works";
    PanelScript({folder});
    EXPECT_EQ(DXFExportPageRange(win, {1, 7, 7}), kStatusOK);
    ProgressSetStepObserver({});
    // Opened at 0, then one step for each of the three pages (the bar ends at its last step).
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(ProgressCurrentBar(), nullptr) << "closed at the end of the run";
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/7.dxf"));

    // One page asks for a file and shows no progress.
    seen.clear();
    ProgressSetStepObserver([&] { seen.push_back(0); });
    PanelScript({tmp_ / "one.dxf"});
    EXPECT_EQ(DXFExportPageRange(win, {7, 7, 7}), kStatusOK) << "the page the window shows stays loaded";
    ProgressSetStepObserver({});
    EXPECT_TRUE(seen.empty());
}

} // namespace
