// A PDF picture on a page whose content asks the renderer for more work than a picture may take (three kilobytes of
// forms painting forms, a million of them) in the schematic window: the window shows the page at once without that
// picture and with the ordinary PDF picture beside it, tells the user once, after drawing, however often it redraws,
// and a screenshot of the window goes into the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "shell/page_view.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "support/hostile_pdfs.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(TestFixturesDir()) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void AddPdfPicture(GraphicRecord* g, const std::string& pdf, float x, float y) {
    DataBuffer* data = DataCreate();
    DataAppendBytes(data, pdf.data(), int32_t(pdf.size()));
    ObjNewPdfPicture(g, x, y, 150, 150, data);
    ReleaseRef(data);
}

class PdfPictureWindow : public ::testing::Test {
protected:
    void SetUp() override {
        savedEdition_ = EditionCurrent();
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        PrfSetDefaults(prf);
        ZoomStepsInit();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
    }
    void TearDown() override {
        if (window) GraphicWindowDispose(window);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
        EditionSet(savedEdition_);
    }
    static void Pump() {
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
    }

    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    Edition savedEdition_{};
};

} // namespace

TEST_F(PdfPictureWindow, APictureAskingTooMuchWorkIsLeftOutAndToldOnce) {
    // Shared with the scripted answers, which outlive this test when it stops early.
    auto told = std::make_shared<std::vector<AlertSpec>>();
    for (int i = 0; i < 3; ++i)
        AlertScriptWith([told](const AlertSpec& a) {
            told->push_back(a);
            return 1;
        });
    ASSERT_EQ(DocLoadPage(1), 0);
    GraphicRecord* g = PgeGetView(1);
    ASSERT_NE(g, nullptr);
    const std::string nested = ReadFixture("preview_nested_forms.pdf");
    // The same file with its forms cut to one level: an ordinary picture of a red square.
    std::string plain = nested;
    plain.replace(plain.find("/Contents 4 0 R"), 15, "/Contents 7 0 R");
    AddPdfPicture(g, nested, 60, 60);
    AddPdfPicture(g, plain, 260, 60);

    window = GraphicWindowCreate(40, 40, 1000, 700, 0x77446F63, kWindowSchematic, 0x100);
    ASSERT_NE(window, nullptr);
    WinSetTitle(window, "pdf picture window");
    WinShow(window);
    ASSERT_TRUE(WinRunUntil([&] { return ViewGetBounds(WinGetContentView(window)).w > 0; }, 5));
    GraphicWindowRelayout(window);
    PgeSetFlags(1, kPageShown);
    GraphicWindowSetGraphic(window, g);
    ZoomToStep(GraphicWindowRecordOf(window), 4);
    ViewInvalidate(WinGetContentView(window));
    // The notice comes when the loop is idle after the first drawing, which a slow X server may delay.
    ASSERT_TRUE(WinRunUntil([&] { return !told->empty(); }, 20)) << "the user is told";
    for (int redraw = 0; redraw < 3; ++redraw) {
        ViewInvalidate(WinGetContentView(window));
        WinRunUntil([] { return false; }, 0.3);
        Pump();
    }
    ASSERT_EQ(told->size(), 1u) << "told once, however often the window redraws";
    EXPECT_EQ((*told)[0].message, "A PDF picture is not drawn!");
    EXPECT_EQ(AlertScriptedLeft(), 2u);
    fs::path out = fs::path(TestBinaryDir()) / "pdf_picture_window";
    fs::create_directories(out);
    EXPECT_TRUE(WriteWindowPNG(window, (out / "nested_forms_left_out.png").string()));
    // The answers kept for notices that did not come.
    AlertRun(AlertSpec{});
    AlertRun(AlertSpec{});
}

// PDF pictures whose drawing would take the program down or hold it (fonts drawing themselves, masks and glyphs
// painting nested forms, images whose data claims another size, a sampled function of millions of samples), placed
// beside an ordinary one: the window shows the page without them, tells once, and goes on answering; a screenshot
// goes into the build folder.
TEST_F(PdfPictureWindow, PicturesThatWouldTakeTheProgramDownAreLeftOutAndTheWindowGoesOn) {
    auto told = std::make_shared<std::vector<AlertSpec>>();
    for (int i = 0; i < 3; ++i)
        AlertScriptWith([told](const AlertSpec& a) {
            told->push_back(a);
            return 1;
        });
    ASSERT_EQ(DocLoadPage(1), 0);
    GraphicRecord* g = PgeGetView(1);
    ASSERT_NE(g, nullptr);
    float x = 60;
    for (const HostilePdf& hostile : HostilePdfs()) {
        DataBuffer* data = DataCreate();
        std::string bytes = hostile.bytes + "% in the window\n";
        DataAppendBytes(data, bytes.data(), int32_t(bytes.size()));
        ObjNewPdfPicture(g, x, 300, 80, 80, data);
        ReleaseRef(data);
        x += 100;
    }
    std::string plain = ReadFixture("preview_nested_forms.pdf");
    plain.replace(plain.find("/Contents 4 0 R"), 15, "/Contents 7 0 R");
    AddPdfPicture(g, plain, 260, 60);

    window = GraphicWindowCreate(40, 40, 1000, 700, 0x77446F63, kWindowSchematic, 0x100);
    ASSERT_NE(window, nullptr);
    WinSetTitle(window, "hostile pdf pictures");
    WinShow(window);
    ASSERT_TRUE(WinRunUntil([&] { return ViewGetBounds(WinGetContentView(window)).w > 0; }, 5));
    GraphicWindowRelayout(window);
    PgeSetFlags(1, kPageShown);
    GraphicWindowSetGraphic(window, g);
    ZoomToStep(GraphicWindowRecordOf(window), 4);
    ViewInvalidate(WinGetContentView(window));
    ASSERT_TRUE(WinRunUntil([&] { return !told->empty(); }, 60)) << "the user is told";
    for (int redraw = 0; redraw < 2; ++redraw) {
        ViewInvalidate(WinGetContentView(window));
        WinRunUntil([] { return false; }, 0.3);
        Pump();
    }
    EXPECT_EQ(told->size(), 1u) << "told once, however often the window redraws";
    fs::path out = fs::path(TestBinaryDir()) / "pdf_picture_window";
    fs::create_directories(out);
    EXPECT_TRUE(WriteWindowPNG(window, (out / "hostile_pictures_left_out.png").string()));
    // The answers kept for notices that did not come.
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});
}
