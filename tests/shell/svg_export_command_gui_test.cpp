// The schematic window's export as SVG through File > Export: the format dialog on SVG and its page-range dialog,
// then one page to the file the save panel names or several pages to the new folder the name panel names; a
// cancelled panel writes nothing and a folder that exists is told to the user.
#include "exchange/svg_export_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/preferences_record.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "shell/exchange_commands.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "window_parts_testutil.h"

namespace {

const DialogAnswer kOK{[](Win* d) { PressOK(d); }, 0};

class SVGExportCommand : public WindowPartsTest {
protected:
    void SetUp() override {
        WindowPartsTest::SetUp();
        ShowNewPage(4);
        ShowNewPage(1);
        WinSetTitle(win, "Works");
    }
    TempFolder tmp_;
};

TEST_F(SVGExportCommand, FileExportAsksFormatAndRangeAndWritesThePages) {
    Override<int32_t> format{prf.PrfDocExport, kExportSVG};
    std::string folder = tmp_ / "Works";
    DialogScript(kOK); // the export format, on SVG
    DialogScript(kOK); // the page range as it opens: every page in use
    PanelScript({folder});
    EXPECT_EQ(FileExportSchematic(win), kStatusOK);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(prf.PrfDocExport, kExportSVG);
    for (const char* page : {"/1.svg", "/4.svg"}) {
        std::ifstream in(folder + page);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("baseProfile=\"tiny\" "), std::string::npos) << page;
    }
}

TEST_F(SVGExportCommand, SeveralPagesGoToANewFolderAndACancelWritesNothing) {
    PanelScript({});
    EXPECT_EQ(SVGExportPageRange(win, {1, 1, 4}), kStatusCancel);
    EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path()));

    std::string folder = tmp_ / "Works";
    PanelScript({folder});
    EXPECT_EQ(SVGExportPageRange(win, {1, 4, 4}), kStatusOK);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/1.svg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/4.svg"));

    // The same folder again: the user is told, nothing is written into it.
    std::filesystem::remove(folder + "/1.svg");
    PanelScript({folder});
    AlertScript(1);
    EXPECT_EQ(SVGExportPageRange(win, {1, 4, 4}), kStatusFolderNotMade);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/1.svg"));
}

} // namespace
