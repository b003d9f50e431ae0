// Saving a project package with a display: the progress window follows Save As and the preview writer page by page,
// shows for a save in place only once its pages have taken half a second, is gone when they return, and the package
// written while it shows holds the same content.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/dialog.h"
#include "platform/pdf.h"
#include "platform/win.h"
#include "project_dump_testutil.h"
#include "shell/preferences.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "ui/progress_window.h"

namespace {

struct Seen {
    std::string title;
    double value;
    bool operator==(const Seen&) const = default;
};

// The moment of the first progress step shown since the clock was last reset.
std::chrono::steady_clock::time_point firstStepAt;

class PackageProgress : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath() / "Project.vrf", copy = temp.FsPath() / "Project_copy.vrf";
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    std::vector<Seen> seen;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        std::filesystem::create_directories(folder);
        TestProjectOpen();
        ProgressSetStepObserver([this] {
            View* bar = ProgressCurrentBar();
            if (seen.empty())
                firstStepAt = std::chrono::steady_clock::now();
            seen.push_back({WinGetTitle(ViewGetWindow(bar)), ControlGetProgress(bar)});
        });
    }
    void TearDown() override {
        ProgressSetStepObserver({});
        TestProjectClose();
    }
    static long DialogWindows() {
        auto list = WinList();
        return std::count_if(list.begin(), list.end(), [](Win* w) { return WinGetClass(w) == WinClass::Dialog; });
    }
    static std::string Objects(const std::string& package, int32_t n) {
        GraphicRecord* g = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocReadPage(package, g, n), 0) << package << " " << n;
        std::string dump = DumpPage(g);
        GraphicDispose(g);
        size_t at = dump.find("\nlayer");
        return at == std::string::npos ? dump : dump.substr(at);
    }
};

} // namespace

TEST_F(PackageProgress, SaveAsAndThePreviewShowTheirStepsAndCloseTheWindow) {
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeSetFileNumber(i, 0);
        PgeSetView(i, MakeSamplePage());
    }
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_TRUE(seen.empty()) << "saving in place shows no progress";
    std::string page1 = Objects(folder.string(), 1), page2 = Objects(folder.string(), 2);
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    pro.url = folder.string();
    long before = DialogWindows();

    // Two pages: a bar from 0 to 1, full after the first page written and staying full.
    ASSERT_EQ(ProSaveAs(copy.string()), 0);
    EXPECT_EQ(seen, (std::vector<Seen>{{"Save Schematic …", 0}, {"Save Schematic …", 1}, {"Save Schematic …", 1}}));
    EXPECT_EQ(ProgressCurrentBar(), nullptr);
    EXPECT_EQ(DialogWindows(), before) << "no progress window left open";
    EXPECT_EQ(Objects(copy.string(), 1), page1);
    EXPECT_EQ(Objects(copy.string(), 2), page2);

    seen.clear();
    uint32_t option = prf.PrfAppOption;
    prf.PrfAppOption = option | 0x400u;
    ProWriteQuickLookPreview(copy.string());
    prf.PrfAppOption = option;
    EXPECT_EQ(seen, (std::vector<Seen>{{"Save Preview …", 0}, {"Save Preview …", 1}, {"Save Preview …", 1}}))
        << "a step per page, so that the window is drawn again while a long project's pages are drawn";
    EXPECT_EQ(ProgressCurrentBar(), nullptr);
    EXPECT_EQ(DialogWindows(), before);
    PdfDoc* doc = PdfDocCreateWithFile((copy / "QuickLook" / "Preview.pdf").string());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PdfDocGetPageCount(doc), 2u);
    PdfDocRelease(doc);
}

namespace {

// A page preview that takes a fifth of a second to draw.
DataBuffer* SlowPreview(GraphicRecord*) {
    usleep(200000);
    return nullptr;
}

} // namespace

// Pages written slowly enough for the save to pass half a second: the window opens at the step that passes it, with
// the pages written so far, and follows the rest; a quick save of the same pages shows nothing.
TEST_F(PackageProgress, ASaveInPlaceShowsTheProgressWindowOnceItHasTakenHalfASecond) {
    for (int16_t n = 1; n <= 5; ++n) {
        GraphicRecord* g = MakeSamplePage();
        g->pageNumber = n;
        ASSERT_NE(PgeAddForView(g, 0), 0u);
    }
    PgeMapRebuild();
    DocSetPreviewMaker(SlowPreview);
    long before = DialogWindows();
    auto start = std::chrono::steady_clock::now();
    OSStatusCode status = ProSavePackage(folder.string(), 0);
    DocSetPreviewMaker(nullptr);
    ASSERT_EQ(status, 0);
    // Opened at the first page written after half a second (the third at 0.6 s, or sooner on a slow machine, whose
    // page writes take their own time): the bar shows the pages written, up to its last step (4 of 0 to 4).
    ASSERT_GE(seen.size(), 2u) << "the window opened before the last page";
    EXPECT_GE(std::chrono::duration<double>(firstStepAt - start).count(), 0.5) << "not before half a second";
    for (const Seen& step : seen)
        EXPECT_EQ(step.title, "Save Schematic …");
    EXPECT_EQ(seen.front().value, double(6 - seen.size())) << "the pages written before the window are counted";
    EXPECT_EQ(seen.back().value, 4);
    EXPECT_EQ(ProgressCurrentBar(), nullptr);
    EXPECT_EQ(DialogWindows(), before) << "no progress window left open";

    seen.clear();
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeSetFlags(i, kPageModified);
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    EXPECT_TRUE(seen.empty()) << "the same pages written at once show nothing";
}
