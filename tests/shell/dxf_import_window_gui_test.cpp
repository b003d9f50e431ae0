// File > Import of a DXF drawing into the page of an open schematic window: the open panel names the file, the
// import asks for its options, the drawing lands selected on the sheet and the window shows it; Cancel in the
// options dialog leaves the page as it was and tells nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_zoom.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/window_layer.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "shell/exchange_commands.h"
#include "shell/page_view.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/window_shot.h"
#include "support/test_paths.h"

namespace {

constexpr uint32_t kDefaultParts = 10211; // toolbar, style, info, tools, rulers, zoom box clicks, thumbnails

class DXFImportWindow : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        prf.PrfGraOption = kDefaultParts;
        ZoomStepsInit();
        ExchangeCommandsInstall();
        // An A4 page of the project, shown in a schematic window.
        index_ = AddPage(1);
        page = GraphicCreatePage(1, 0);
        page->owner = int32_t(index_);
        GraphicAddDefaultLayer(page);
        GraphicSetFormatRects(page, 0, 0, 0);
        PgeSetView(index_, page);
        PgeSetFlags(index_, kPageShown);
        window = GraphicWindowCreate(40, 40, 1000, 700, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(window, nullptr);
        WinShow(window);
        WinRunUntil(
            [&] {
                GfxRect b = ViewGetBounds(WinGetContentView(window));
                return b.w > 0 && b.h > 0;
            },
            5);
        GraphicWindowRelayout(window);
        GraphicWindowSetGraphic(window, page);
        GraphicWindowRefreshPage(window);
        WinProcessEvents();
    }
    void TearDown() override {
        if (window) GraphicWindowDispose(window);
        PgeDisposeView(index_);
        ProjectTest::TearDown();
    }
    // File > Import on the window with the fixture drawing named in the open panel.
    void Import() {
        PanelScript({std::string(TestFixturesDir()) + "/dxf_every_geometry.dxf"});
        if (FrontDocumentWindow() != window) WinSelect(window);
        FileImportCommand();
        WinProcessEvents();
    }
    int32_t Live() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ObjIndexCount(page); ++i)
            if (!(ObjIndexEntry(page, i)->status & kStatusDeleted)) ++n;
        return n;
    }

    Override<PrfRecord> prefs_{prf};
    uint32_t index_ = 0;
    GraphicRecord* page = nullptr;
    Win* window = nullptr;
};

TEST_F(DXFImportWindow, TheDrawingLandsSelectedOnTheSheetAndTheWindowShowsIt) {
    std::string width, height;
    DialogScript({[&](Win* d) {
                      width = Text(d, 16);
                      height = Text(d, 18);
                      PressOK(d);
                  },
                  0});
    Import();
    EXPECT_EQ(DialogScriptedLeft(), 0u) << "the options were asked for";
    EXPECT_EQ(PanelScriptedLeft(), 0u);
    EXPECT_EQ(width, "200") << "the header's extents";
    EXPECT_EQ(height, "100");
    int32_t count = ObjIndexCount(page);
    ASSERT_GT(count, 10);
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = ObjIndexEntry(page, i);
        if (e->status & kStatusDeleted) continue;
        EXPECT_TRUE(e->status & kStatusSelected) << i;
        // On the sheet: what would lie outside it is not kept.
        EXPECT_GE(e->right, 0) << i;
        EXPECT_LE(e->left, page->page.w) << i;
        EXPECT_GE(e->bottom, 0) << i;
        EXPECT_LE(e->top, page->page.h) << i;
    }
    // The whole sheet in view.
    ZoomToStep(GraphicWindowRecordOf(window), 0);
    WinProcessEvents();
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(WriteWindowPNG(window, (folder / "dxf_import_window.png").string()));
}

TEST_F(DXFImportWindow, CancelInTheOptionsLeavesThePageAsItWas) {
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    AlertScript(1); // an alert would take this answer; none may come
    Import();
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(AlertScriptedLeft(), 1u) << "a cancel is told to nobody";
    EXPECT_EQ(Live(), 0);
    if (AlertScriptedLeft() > 0) AlertRun(AlertSpec{}); // takes the unused answer
}

} // namespace
