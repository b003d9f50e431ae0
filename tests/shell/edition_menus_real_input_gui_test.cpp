// Screenshots of each edition program as a user sees it, opened by real input: the program runs as a separate
// process on the test's X server with a window manager, in English and in German. Each title of the menu bar is
// clicked in turn, from left to right, whatever titles the bar holds, and the screen is grabbed once the menu shows;
// a title whose menu does not open, or opens empty, fails the test. The smaller editions run with two page documents
// open (their Window menu lists both), the fullest edition with the sample project. Each edition also shows a page
// made by the fullest edition that holds page and label fields, a device list table and a rail object.
//
// The screenshots are written as screenshots/edition_menus_<edition>_<language>_<n>.png (the n-th menu of the bar)
// and screenshots/edition_menus_<edition>_<language>_page.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "fileformats/page_file.h"
#include "render/bounds.h"
#include "render/list_table.h"
#include "support/cabinet_page.h"
#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace fs = std::filesystem;

namespace {

using namespace xinput;

struct Language {
    const char* suffix;
    ProgramLanguage program;
};
const Language kLanguages[] = {{"en", {"en", "en_GB.UTF-8"}}, {"de", {"de", "de_DE.UTF-8"}}};

// The menu bar stands at the top of every document window; its titles are dark text on the bar's light ground.
constexpr int kBarHeight = 25;
// A menu shows at least two rows below its title.
constexpr int kLeastMenuHeight = 36;
// The fullest edition's thumbnail of page 2 (the thumbnail column stands at the window's left whatever the language).
constexpr Point kThumbnail2{80, 260};

int Brightness(uint32_t p) {
    return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
}

// The titles of the menu bar found in a grab of it: runs of columns with dark pixels, runs closer than a word gap
// joined into one title; each title's left and right edge.
std::vector<std::pair<int, int>> BarTitles(const Image& bar) {
    std::vector<bool> ink(size_t(bar.width), false);
    for (int x = 0; x < bar.width; ++x)
        for (int y = 3; y < bar.height - 3; ++y)
            if (Brightness(bar.At(x, y)) < 3 * 110) ink[size_t(x)] = true;
    constexpr int kWordGap = 9;
    std::vector<std::pair<int, int>> titles;
    for (int x = 0; x < bar.width; ++x) {
        if (!ink[size_t(x)]) continue;
        if (!titles.empty() && x - titles.back().second <= kWordGap)
            titles.back().second = x;
        else
            titles.push_back({x, x});
    }
    return titles;
}

// How far a menu reaches down a strip that starts at the bar's bottom edge below its title: the rows that differ
// from the strip with the menu closed, from the first one near the top (the menu may stand a few pixels lower) up to
// the first row that does not.
int MenuDepth(const Image& closed, const Image& open) {
    auto differs = [&](int y) {
        for (int x = 0; x < open.width; ++x)
            if (open.At(x, y) != closed.At(x, y)) return true;
        return false;
    };
    int top = 0;
    while (top < std::min(6, open.height) && !differs(top))
        ++top;
    int y = top;
    while (y < open.height && differs(y))
        ++y;
    return y - top;
}

class EditionMenusRealInput : public RealProgramTest<CabinetPageTest> {
protected:
    void TearDown() override {
        StopProgram();
        CabinetPageTest::TearDown();
    }

    // Writes a page as the fullest edition makes it: the page number, paper format, creation date and a page text
    // as page fields, two label fields (a designation and a free text), a device list table and a rail object with
    // its devices standing on the rails.
    void WriteMixedPage(const std::string& path, int16_t number) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), uint16_t(kPaperA3 | kPaperLandscape));
        ASSERT_NE(g, nullptr);
        GraphicAddDefaultLayer(g);
        g->flags = 0xFFFF; // every kind of label field shown
        Pen.font = 21;     // Helvetica
        Pen.textSize = 10;
        Pen.lineSpacing = 256;
        float y = 40;
        auto pageField = [&](uint16_t code, const std::string& own) {
            TextItemHead head{kKindFeld, 0, {40, y, 160, 14}, code, int16_t(own.size())};
            ObjNewText(g, head, own.data(), FourCC("feld"), 0);
            y += 20;
        };
        pageField(0x20, "");               // page number
        pageField(0x2F, "");               // paper format
        pageField(0x2C, "");               // creation date
        pageField(0x25, "Pump station 3"); // page text 5
        FloatRect cabinet = BuildCabinet(g, {260, 180});
        uint32_t k1 = Device("45", "30");
        FieldItemHead designation{0xC1, 0, {40, y + 10, 80, 14}, 0xC01, k1};
        ObjNewField(g, designation, S("K4"), FourCC("sFld"), 0);
        FieldItemHead free{0xC9, 0, {40, y + 30, 120, 14}, 0, 0};
        ObjNewField(g, free, S("Feed pump"), FourCC("sFld"), 0);

        ListItemHead h{};
        h.frame = {cabinet.x + cabinet.w + 40, cabinet.y, 200, 40 + 4 * 16};
        h.kind = kListDev | kListFrame | kListColumnLines | kListRowLines;
        h.choice = kListChoiceOrt;
        h.number = uint16_t(ort);
        h.first = 1;
        h.rows = 4;
        h.header = 40;
        h.height = 16;
        h.columns = 2;
        uint8_t head[48];
        std::memcpy(head, &h, 48);
        std::vector<uint32_t> rows(4, 0);
        ObjNewList(g, head, rows.data(), 0);
        int32_t table = ObjIndexCount(g);
        struct Column {
            uint32_t code;
            float width;
            const char* title;
        } const columns[] = {{0xC91, 60, "Pos."}, {0xC01, 140, "Device"}};
        for (const Column& c : columns) {
            ColumnItemHead col{};
            col.width = c.width;
            col.column = c.code;
            col.cellFont = col.titleFont = 21;
            col.cellSize = col.titleSize = 10;
            col.cellLines = col.titleLines = 1;
            col.titleLength = int16_t(std::strlen(c.title));
            uint8_t ch[48];
            std::memcpy(ch, &col, 48);
            ObjAddColumn(g, ch, c.title);
        }
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjUpdateBounds(g, ObjIndexEntry(g, i));
        // Its rows come from the cabinet list, as the fullest edition fills them.
        ObjListRefresh(g, ObjIndexEntry(g, table), false);
        g->owner = 0;
        EXPECT_EQ(DocWriteFile(path, g), 0) << path;
        GraphicDispose(g);
    }

    // Starts the edition program on the files and waits for the window whose title holds `title`, drawn and still.
    void Start(const std::string& executable, const std::vector<std::string>& files, const std::string& title,
               const ProgramLanguage& language) {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        if (!wm_) wm_ = std::make_unique<WindowManager>(x_);
        ASSERT_TRUE(wm_->Running()) << "no window manager could be started";
        program_ = std::make_unique<Program>(ProgramPath(executable), files, LanguageEnvironment(language));
        ASSERT_TRUE(program_->Started());
        window_ = x_.WaitForWindow(program_->Pid(), title);
        ASSERT_NE(window_, 0u) << "the window of " << title << " did not open\n" << program_->Errors();
        ASSERT_TRUE(x_.WaitForFocus(window_)) << "the window did not take the focus";
        Rect frame = x_.Frame(window_);
        whole_ = {0, 0, frame.w, frame.h};
        ASSERT_FALSE(x_.WaitForStill(window_, whole_).Empty());
    }

    // Clicks every title of the menu bar in turn and grabs the window with its menu open; Escape closes each menu
    // before the next title is clicked. Returns how many menus were shown.
    int ShootMenus(const std::string& prefix) {
        Image closed = x_.WaitForStill(window_, whole_);
        if (closed.Empty()) return 0;
        std::vector<std::pair<int, int>> titles = BarTitles(closed.Crop({0, 0, whole_.w, kBarHeight}));
        int shown = 0;
        for (size_t i = 0; i < titles.size(); ++i) {
            auto [left, right] = titles[i];
            SCOPED_TRACE(prefix + " menu " + std::to_string(i + 1));
            x_.Click(window_, {(left + right) / 2, kBarHeight / 2});
            Rect below{std::max(0, left - 12), kBarHeight, 160, kLeastMenuHeight};
            Image open = x_.WaitForChange(window_, below, closed.Crop(below));
            EXPECT_FALSE(open.Empty()) << "no menu opened below the title at x " << left << "\n" << program_->Errors();
            if (open.Empty()) {
                x_.Key("Escape");
                continue;
            }
            Image screen = x_.WaitForStill(window_, whole_);
            Rect strip{std::max(0, left - 12), kBarHeight, std::min(200, whole_.w - std::max(0, left - 12)),
                       whole_.h - kBarHeight};
            EXPECT_GE(MenuDepth(closed.Crop(strip), screen.Crop(strip)), kLeastMenuHeight) << "an empty menu";
            std::string name = prefix + "_" + std::to_string(i + 1) + ".png";
            EXPECT_TRUE(screen.WritePNG(ScreenshotPath(name))) << name;
            ++shown;
            x_.Key("Escape");
            EXPECT_FALSE(x_.WaitForChange(window_, below, open).Empty()) << "Escape did not close the menu";
            // The bar's title loses its mark once the menu is gone: the bar and the part below the title look as
            // before. (Only these: a caret may blink in the window, and the part of the page the menu covered is
            // drawn anew.)
            Rect bar{0, 0, whole_.w, kBarHeight};
            EXPECT_TRUE(WaitUntil([&] {
                return DifferingPixels(x_.Grab(window_, bar), closed.Crop(bar)) == 0 &&
                       DifferingPixels(x_.Grab(window_, below), closed.Crop(below)) == 0;
            })) << "the menu did not close";
        }
        return shown;
    }

    std::string Shot(const std::string& edition, const Language& language, const std::string& what = "") {
        std::string name = "edition_menus_" + edition + "_" + language.suffix;
        return what.empty() ? name : name + "_" + what + ".png";
    }

    // The smaller editions: a page of their own and the fullest edition's page as two documents; the latter in
    // front. Every menu, then the front window with the page.
    void RunSmallerEdition(const std::string& edition) {
        const std::string plain = tmp_ / "plain.vrd", mixed = tmp_ / "mixed.vrd";
        fs::copy_file(std::string(TestSourceDir()) + "/tests/corpus/sample_page.vrd", plain);
        ASSERT_NO_FATAL_FAILURE(WriteMixedPage(mixed, 2));
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(language.suffix);
            ASSERT_NO_FATAL_FAILURE(Start("orvanta-" + edition, {plain, mixed}, "mixed", language.program));
            ASSERT_NE(x_.WaitForWindow(program_->Pid(), "plain"), 0u) << "the first document is not open";
            EXPECT_TRUE(x_.Grab(window_).WritePNG(ScreenshotPath(Shot(edition, language, "page"))));
            EXPECT_GE(ShootMenus(Shot(edition, language)), 5);
            EXPECT_TRUE(program_->Quit()) << program_->Errors();
            program_.reset();
        }
    }

    XWindow window_ = 0;
    Rect whole_;
};

} // namespace

// The sample project in front, its page 2 replaced by the fullest edition's page.
TEST_F(EditionMenusRealInput, EveryMenuOfTheFullestEdition) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        const std::string name = std::string("menus_") + language.suffix + ".vrf", project = tmp_ / name;
        CopySampleProject(project);
        ASSERT_NO_FATAL_FAILURE(WriteMixedPage(project + "/0002.vrd", 2));
        ASSERT_NO_FATAL_FAILURE(Start("orvanta-zarvo", {project}, name, language.program));
        EXPECT_GE(ShootMenus(Shot("zarvo", language)), 8);
        Image page1 = x_.Grab(window_, whole_);
        x_.Click(window_, kThumbnail2);
        EXPECT_FALSE(x_.WaitForChange(window_, whole_, page1).Empty()) << "page 2 is not shown";
        EXPECT_TRUE(x_.Grab(window_).WritePNG(ScreenshotPath(Shot("zarvo", language, "page"))));
        EXPECT_TRUE(program_->Quit()) << program_->Errors();
        program_.reset();
    }
}

TEST_F(EditionMenusRealInput, EveryMenuOfTheMiddleEditionWithTwoDocuments) {
    RunSmallerEdition("dornel");
}

TEST_F(EditionMenusRealInput, EveryMenuOfTheSmallestEditionWithTwoDocuments) {
    RunSmallerEdition("fennik");
}
