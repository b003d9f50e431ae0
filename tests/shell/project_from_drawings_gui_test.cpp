// New projects made from folders of numbered DXF or SVG files opened by kind: each numbered file becomes the page of
// its number, the designations its symbols show are assigned, and the project opens in the schematic window saved,
// so that closing it asks nothing. Every question the user is asked is answered by the test.
#include "shell/project_imports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/graphic_window.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "dxf/dxf_export.h"
#include "dxf/dxf_import.h"
#include "dxf/dxf_writer.h"
#include "exchange/svg_export.h"
#include "fileformats/page_file.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "project_window_testutil.h"
#include "shell/file_menu.h"
#include "shell/project_lifecycle.h"
#include "shell/project_restore.h"
#include "support/overrides.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(TestSourceDir()) + "/tests/fixtures/";

// One kind of drawing file a project can be made from.
struct DrawingKind {
    const char* name;
    const char* extension;
    const char* fixture;    // a drawing of that kind, for the folders the tests put together
    size_t emptyFileAlerts; // what an empty numbered file shows: the DXF reader tells its failure, SVG skips it
    // The open project's pages written as numbered files into a new folder.
    std::function<OSStatusCode(const std::string& folder)> exportPages;
};

const DrawingKind kKinds[] = {
    {"DXF", ".dxf", "dxf_every_geometry.dxf", 1,
     [](const std::string& folder) { return DXFExportPages(folder, 1, 9999, kDXFOptionsFull); }},
    {"SVG", ".svg", "svg-import-sample.svg", 0,
     [](const std::string& folder) { return SVGExportPages(folder, 1, 9999); }},
};

// Counts the options dialogs a DXF import would show; each is taken as it comes (the dialog has tests of its own).
int gDxfOptionsAsked = 0;

class ProjectFromDrawings : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        prf.dxfOptions = kDXFDialogOptions;
        gDxfOptionsAsked = 0;
        DXFSetImportDialog([](DXFImportContext&) {
            ++gDxfOptionsAsked;
            return int32_t(1);
        });
    }
    void TearDown() override {
        DXFSetImportDialog(nullptr);
        ProjectWindowTest::TearDown();
    }
    // Runs the step answering every alert it shows with the button; the alerts' texts. The answers not used are
    // taken back, so that no later alert finds one meant for this step.
    std::vector<std::string> AlertsDuring(const std::function<void()>& step, int button = 1) {
        constexpr size_t kAnswers = 8;
        std::vector<std::string> shown;
        for (size_t i = 0; i < kAnswers; ++i)
            AlertScriptWith([&shown, button](const AlertSpec& a) {
                shown.push_back(a.message + " " + a.informative);
                return button;
            });
        step();
        size_t left = AlertScriptedLeft();
        std::vector<std::string> result = shown;
        for (size_t i = 0; i < left; ++i)
            AlertRun(AlertSpec{});
        EXPECT_EQ(left + result.size(), kAnswers);
        return result;
    }
    // The symbol references the project holds.
    static int32_t References() {
        int32_t n = 0;
        for (uint32_t i = 1; i <= SymRefCount(); ++i)
            n += SymRefGetKind(i) != 0;
        return n;
    }
    static std::string PageFile(int32_t n) { return ShortStringToStd(PageFileName(n)); }

    Override<int (*)(const ShortString&)> reportOpen_{ReportOpenFile, [](const ShortString&) { return 0; }};
};

} // namespace

TEST_F(ProjectFromDrawings, TheSampleExportedAsNumberedFilesComesBackAsAProjectThatOpensSaved) {
    for (const DrawingKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        fs::remove_all(tmp_ / "Works.vrf");
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        std::vector<int32_t> pages = Pages();
        std::string folder = tmp_ / (std::string("export-") + kind.name);
        ASSERT_EQ(kind.exportPages(folder), kStatusOK);
        EXPECT_EQ(AlertsDuring([] { ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK); }).size(), 0u);

        std::string package = tmp_ / (std::string("From") + kind.name + ".vrf");
        PanelScript({package});
        std::vector<std::string> alerts =
            AlertsDuring([&] { FileOpenByKind(folder + "/" + std::to_string(pages.back()) + kind.extension); });
        EXPECT_EQ(PanelScriptedLeft(), 0u);
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        ASSERT_NE(ProjectWindow, nullptr);
        EXPECT_EQ(pro.url, fs::absolute(package).string());
        EXPECT_EQ(Pages(), pages) << "each numbered file is the page of its number";
        for (int32_t n : pages)
            EXPECT_TRUE(fs::is_regular_file(fs::path(package) / PageFile(n))) << n;
        EXPECT_TRUE(fs::is_regular_file(fs::path(package) / "main.vrm"));
        EXPECT_EQ(pro.bmk, kImportedProjectBmk);
        int32_t references = References();
        EXPECT_GT(references, 0) << "the drawings' symbols are registered with the project";
        EXPECT_FALSE(pro.flags & kProModified) << "everything made is saved";
        EXPECT_EQ(WindowGetPageNumber(ProjectWindow), pages.front());
        EXPECT_GT(Live(), 20);
        Screenshot(std::string("new_project_from_") + kind.name);

        // Closing asks nothing; the package opens again with the same pages and devices.
        alerts = AlertsDuring([] { ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK); });
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        EXPECT_EQ(ProjectWindow, nullptr);
        FileOpenByKind(package);
        ASSERT_NE(ProjectWindow, nullptr);
        EXPECT_EQ(Pages(), pages);
        EXPECT_EQ(References(), references) << "the index on disk holds what the project held";
        EXPECT_FALSE(pro.flags & kProModified);
        EXPECT_TRUE(AlertsDuring([] { ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK); }).empty());
    }
}

TEST_F(ProjectFromDrawings, OnlyTheNumberedFilesOfTheFolderBecomePages) {
    for (const DrawingKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        fs::path folder = tmp_ / (std::string("drawings-") + kind.name);
        fs::create_directories(folder);
        for (std::string name : {"1", "3", "plan"})
            fs::copy_file(kFixtures + kind.fixture, folder / (name + kind.extension));
        std::ofstream(folder / "2.txt") << "not a page";
        std::ofstream(folder / (std::string("4") + kind.extension)) << "";
        std::string package = tmp_ / (std::string("Numbered") + kind.name + ".vrf");
        PanelScript({package});
        std::vector<std::string> alerts =
            AlertsDuring([&] { FileOpenByKind((folder / (std::string("plan") + kind.extension)).string()); });
        EXPECT_EQ(PanelScriptedLeft(), 0u);
        EXPECT_EQ(alerts.size(), kind.emptyFileAlerts);
        ASSERT_NE(ProjectWindow, nullptr);
        EXPECT_EQ(Pages(), (std::vector<int32_t>{1, 3})) << "an empty 4 is left out, so is the plan";
        for (const char* file : {"0001.vrd", "0003.vrd", "main.vrm"})
            EXPECT_TRUE(fs::is_regular_file(fs::path(package) / file)) << file;
        EXPECT_FALSE(fs::exists(fs::path(package) / "0004.vrd"));
        EXPECT_FALSE(pro.flags & kProModified);
        EXPECT_GT(Live(), 5);
        Screenshot(std::string("numbered_pages_from_") + kind.name);
        alerts = AlertsDuring([] { ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK); });
        EXPECT_TRUE(alerts.empty()) << "closing asks nothing: " << alerts.front();
    }
}

TEST_F(ProjectFromDrawings, CancelsAreQuietAndAFolderWithoutPagesIsTold) {
    for (const DrawingKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        fs::path empty = tmp_ / (std::string("empty-") + kind.name);
        fs::create_directories(empty);
        fs::copy_file(kFixtures + kind.fixture, empty / (std::string("plan") + kind.extension));
        std::string plan = (empty / (std::string("plan") + kind.extension)).string();

        // The save panel cancelled: nothing made, nothing told.
        PanelScript({""});
        EXPECT_TRUE(AlertsDuring([&] { FileOpenByKind(plan); }).empty());
        EXPECT_EQ(PanelScriptedLeft(), 0u);
        EXPECT_EQ(ProjectWindow, nullptr);

        // No numbered file: the user is told, naming the file opened, and no project stays.
        std::string package = tmp_ / (std::string("Nothing") + kind.name + ".vrf");
        PanelScript({package});
        std::vector<std::string> alerts = AlertsDuring([&] { FileOpenByKind(plan); });
        EXPECT_EQ(PanelScriptedLeft(), 0u);
        EXPECT_EQ(ProjectWindow, nullptr);
        EXPECT_TRUE(pro.url.empty()) << "the half-made project is released";
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(std::string("plan") + kind.extension), std::string::npos) << alerts[0];
    }
}

TEST_F(ProjectFromDrawings, AModifiedProjectIsAskedAboutBeforeTheNewOneIsMade) {
    fs::path folder = tmp_ / "drawings";
    fs::create_directories(folder);
    fs::copy_file(kFixtures + std::string("svg-import-sample.svg"), folder / "1.svg");
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    std::string sample = pro.url;
    pro.flags |= kProModified;
    // Cancel (2) in the save-changes question keeps the open project and makes nothing.
    std::vector<std::string> alerts = AlertsDuring([&] { FileOpenByKind((folder / "1.svg").string()); }, 2);
    EXPECT_EQ(alerts.size(), 1u) << "the save-changes question";
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_TRUE(pro.flags & kProModified);
    EXPECT_EQ(pro.url, sample);

    // Don't save (3): the sample closes unsaved and the new project opens.
    PanelScript({tmp_ / "New.vrf"});
    alerts = AlertsDuring([&] { FileOpenByKind((folder / "1.svg").string()); }, 3);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(PanelScriptedLeft(), 0u);
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(pro.url, fs::absolute(tmp_ / "New.vrf").string());
    EXPECT_EQ(Pages(), std::vector<int32_t>{1});
    EXPECT_FALSE(pro.flags & kProModified);
}
