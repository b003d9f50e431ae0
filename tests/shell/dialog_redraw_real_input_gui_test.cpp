// The schematic page after a dialog over it has closed, under real input: the Zarvo program runs as a separate process
// on the test's X server with a window manager, in German, French and English, on a copy of the sample project whose
// first page holds a field of library symbols. The print, print-page, page-setup and export dialogs are opened by
// their keys and closed; the page view must then show the page as before, symbols and all, without being scrolled.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "editing/symbol_place.h"
#include "fileformats/page_file.h"
#include "library/symbol_file.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "support/project_fixture.h"
#include "support/real_program.h"
#include "support/symbol_builder.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace {

using namespace xinput;
namespace fs = std::filesystem;

struct Language {
    const char* suffix;
    ProgramLanguage program;
};

void PrintTo(const Language& language, std::ostream* out) {
    *out << language.suffix;
}

std::string LanguageName(const ::testing::TestParamInfo<Language>& info) {
    return info.param.suffix;
}

const Language kLanguages[] = {
    {"de", {"de", "de_DE.UTF-8"}}, {"fr", {"fr", "fr_FR.UTF-8"}}, {"en", {"en", "en_GB.UTF-8"}}};

// A dialog of the File menu: the key that opens it (with its modifiers).
struct Dialog {
    const char* what;
    const char* key;
    std::vector<std::string> modifiers;
};

// The pixels that carry ink: darker than the paper's near-white.
long InkPixels(const Image& image) {
    long n = 0;
    for (uint32_t p : image.pixels) {
        int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
        n += sum < 3 * 200;
    }
    return n;
}

class LanguageProjectTest : public ProjectTest, public ::testing::WithParamInterface<Language> {};

class DialogRedrawRealInput : public RealProgramTest<LanguageProjectTest> {
protected:
    void TearDown() override {
        StopProgram();
        LanguageProjectTest::TearDown();
    }

    // Page 1 of the package with library symbols placed over the middle of the page, where the dialogs stand.
    void PlaceSymbols(const std::string& package) {
        const std::string page = package + "/0001.vrd";
        GraphicRecord* g = GraphicCreatePage(0, uint16_t(0xFFFF));
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(DocReadFile(page, g), kStatusOK);
        uint32_t id = 9000;
        int placed = 0;
        for (float y = 120; y <= 520; y += 100) {
            for (float x = 420; x <= 960; x += 110) {
                SymbolRecord symbol{};
                BuildTestSymbol(symbol, ++id, 0xD01, "Contactor", "K-1");
                // As the symbol tool places it: fitted to the page's scale.
                if (GraphicInsertSymbol(g, x, y, symbol)) {
                    SymbolFitScale(g, x, y, Pen.drawingScale);
                    Pen.drawingScale = 1;
                    ++placed;
                }
                SymbolRecordRelease(symbol);
                GraphicDeselectAll(g);
            }
        }
        ASSERT_GT(placed, 10);
        g->owner = 0;
        ASSERT_EQ(DocWriteFile(page, g), kStatusOK);
        GraphicDispose(g);
    }

    std::string Shot(const std::string& what) const {
        return std::string("dialog_redraw_") + GetParam().suffix + "_" + what + ".png";
    }
};

} // namespace

// Each dialog is closed with Escape and, where it can do its work, once more by doing it: Print on the file printer,
// or the page exported as PDF through the pages dialog and the save panel.
TEST_P(DialogRedrawRealInput, ThePageShowsItsSymbolsAfterADialogClosed) {
    const std::string project = tmp_ / "redraw.vrf";
    CopySampleProject(project);
    ASSERT_NO_FATAL_FAILURE(PlaceSymbols(project));
    XWindow schematic = 0;
    // The save panel and the print dialog's file printer write below HOME, the test's folder.
    ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
    wm_ = std::make_unique<WindowManager>(x_);
    ASSERT_TRUE(wm_->Running());
    std::map<std::string, std::string> env = LanguageEnvironment(GetParam().program);
    env["HOME"] = tmp_.Path();
    program_ = std::make_unique<Program>(ProgramPath("orvanta-zarvo"), std::vector<std::string>{project}, env);
    ASSERT_TRUE(program_->Started());
    schematic = x_.WaitForWindow(program_->Pid(), "redraw.vrf");
    ASSERT_NE(schematic, 0u) << program_->Errors();
    ASSERT_TRUE(x_.WaitForFocus(schematic)) << "the schematic window did not take the focus";
    // The page view as the window lies, beside the library window, clear of the rulers and the scroll bars (whose
    // overlay indicator fades in and out by itself).
    const Rect kPageView = SchematicLayoutOf(x_, schematic).pageView;
    // Drawn: the page view shows mostly paper, and stands still.
    ASSERT_TRUE(WaitUntil([&] { return InkPixels(x_.Grab(schematic, kPageView)) < kPageView.w * kPageView.h / 10; }))
        << "the page was not drawn";
    Image before = x_.WaitForStill(schematic, kPageView);
    ASSERT_FALSE(before.Empty());
    ASSERT_GT(InkPixels(before), 8000) << "the page shows its symbols";
    x_.Grab(schematic).WritePNG(ScreenshotPath(Shot("before")));

    enum class Close { Escape, Print, ExportPDF };
    const Dialog dialogs[] = {
        {"print", "p", {"Control_L"}},
        {"print_page", "p", {"Control_L", "Alt_L"}},
        {"page_setup", "p", {"Control_L", "Shift_L"}},
        {"export", "e", {"Control_L", "Shift_L"}},
    };
    int printed = 0;
    for (const Dialog& d : dialogs) {
        std::vector<Close> closings{Close::Escape};
        if (std::string(d.what) == "print") closings.push_back(Close::Print);
        if (std::string(d.what) == "export") closings.push_back(Close::ExportPDF);
        for (Close close : closings) {
            std::string what = std::string(d.what) + (close == Close::Escape ? "_escape" : "_done");
            SCOPED_TRACE(what);
            std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
            x_.Key(d.key, d.modifiers);
            XWindow dialog = x_.WaitForNewWindow(program_->Pid(), known);
            ASSERT_NE(dialog, 0u) << "no dialog opened\n" << program_->Errors();
            ASSERT_TRUE(x_.WaitForFocus(dialog)) << "the dialog did not take the focus";
            Rect frame = x_.Frame(dialog);
            x_.WaitForStill(dialog, {0, 0, frame.w, frame.h});
            x_.Grab(dialog).WritePNG(ScreenshotPath(Shot(what + "_dialog")));
            if (close == Close::Escape) {
                x_.Key("Escape");
            } else if (close == Close::Print) {
                // The file printer, the only one on the list, is chosen by a click; then Print is.
                const Rect printButton{frame.w - 100, frame.h - 46, 90, 36};
                Image disabled = x_.WaitForStill(dialog, printButton);
                x_.Click(dialog, {80, 86});
                ASSERT_FALSE(x_.WaitForChange(dialog, printButton, disabled).Empty()) << "Print was not enabled";
                x_.Click(dialog, {printButton.x + printButton.w / 2, printButton.y + printButton.h / 2});
                ++printed;
            } else {
                // PDF is the second format; OK (the default button) asks for the pages (all, the default), then the
                // save panel proposes the project's name in the project's folder.
                x_.Key("Down");
                for (const char* step : {"pages", "panel"}) {
                    std::vector<XWindow> open = x_.WindowsOf(program_->Pid());
                    x_.Key("Return");
                    ASSERT_TRUE(x_.WaitForWindowGone(dialog)) << "the dialog before the " << step << " did not close";
                    dialog = x_.WaitForNewWindow(program_->Pid(), open);
                    ASSERT_NE(dialog, 0u) << "no " << step << " dialog opened\n" << program_->Errors();
                    ASSERT_TRUE(x_.WaitForFocus(dialog));
                    Rect f = x_.Frame(dialog);
                    x_.WaitForStill(dialog, {0, 0, f.w, f.h});
                    x_.Grab(dialog).WritePNG(ScreenshotPath(Shot(what + "_" + step)));
                }
                x_.Key("Return");
            }
            ASSERT_TRUE(x_.WaitForWindowGone(dialog)) << "the dialog did not close";
            ASSERT_TRUE(x_.WaitForFocus(schematic)) << "the schematic window did not take the focus back";
            // The page is drawn again where the dialog stood: wait until it shows the page as before, or stands
            // still showing something else.
            WaitUntil([&] { return DifferingPixels(x_.Grab(schematic, kPageView), before) == 0; }, Millis(5000));
            Image after = x_.WaitForStill(schematic, kPageView);
            x_.Grab(schematic).WritePNG(ScreenshotPath(Shot(what + "_after")));
            // A dashed outline cut by the dialog's edge may be drawn a shade apart where two redraws meet (some sixty
            // pixels of the sample's ellipse in English); a symbol that is gone takes a hundred and fifty and more.
            Rect changed = DifferingArea(before, after);
            EXPECT_LE(DifferingPixels(after, before), 100)
                << "changed at " << changed.x << "," << changed.y << " " << changed.w << "x" << changed.h
                << ": the page shows " << InkPixels(after) << " ink pixels instead of " << InkPixels(before);
        }
    }
    EXPECT_EQ(printed, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogRedrawRealInput, ::testing::ValuesIn(kLanguages), LanguageName);
