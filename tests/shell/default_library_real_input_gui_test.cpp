// A new user's first start: the Zarvo program runs as a separate process with empty configuration and data folders
// on the test's X server, and the test reaches it only through synthesized keys and clicks. The library window opens
// on the default library (copied into the user's data folder), in the language of the interface; a coil and a
// contact are chosen in it with a click and placed on the page with a click. The page-document editions open the
// same library at their first start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process_testutil.h"
#include "support/file_bytes.h"
#include "support/real_program.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace fs = std::filesystem;

namespace {

using namespace xinput;

// The library window: the first cell of its grid (cells of 128 points under the two bars, 54 points high).
constexpr Point kFirstCell{64, 118};
constexpr Rect kGrid{0, 54, 256, 256};

struct Language {
    const char* code;
    const char* lang;
    const char* title; // the default sector's name in that language: the library window's title
};

class DefaultLibraryStartRealInput : public RealProgramTest<::testing::TestWithParam<Language>> {
protected:
    void SetUp() override {
        project_ = tmp_ / "first.vrf";
        CopySampleProject(project_);
        ProgramLanguage language{GetParam().code, GetParam().lang};
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "first.vrf", schematic_, language));
        pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
        library_ = x_.WaitForWindow(program_->Pid(), GetParam().title);
        ASSERT_NE(library_, 0u) << "the library window did not open on the default library\n" << program_->Errors();
        ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    }
    std::string Shot(const std::string& what) const {
        return ScreenshotPath(std::string("default_library_") + GetParam().code + "_" + what + ".png");
    }

    std::string project_;
    XWindow schematic_ = 0, library_ = 0;
    Rect pageView_;
};

} // namespace

TEST_P(DefaultLibraryStartRealInput, TheLibraryIsTheUsersCopyAndPlacesSymbolsByClicks) {
    // The shipped library became the user's own, in the data folder the program was given.
    std::string own = program_->Folder() / "data/orvanta/Symbols.vrl";
    EXPECT_TRUE(fs::is_regular_file(own + "/_index.txt")) << own;
    EXPECT_TRUE(fs::is_regular_file(own + "/ET/D/001.vrs"));
    x_.Grab(library_).WritePNG(Shot("library"));

    // Group D (contactors and relays) by its letter, typed into the library window.
    Image before = x_.Grab(library_, kGrid);
    x_.Click(library_, Point{200, 20}); // the bar beside its buttons: brings the window forward
    ASSERT_TRUE(x_.WaitForFocus(library_));
    x_.Key("d");
    ASSERT_FALSE(x_.WaitForChange(library_, kGrid, before).Empty()) << "the group's symbols are shown";
    x_.Grab(library_).WritePNG(Shot("coils"));

    // A click on the coil chooses it and the page's placing tool; a click into the page places it.
    x_.Click(library_, kFirstCell);
    ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    Image page = x_.Grab(schematic_, pageView_);
    x_.Click(schematic_, Point{pageView_.x + 300, pageView_.y + 200});
    EXPECT_FALSE(x_.WaitForChange(schematic_, pageView_, page).Empty()) << "the coil is placed";
    x_.Grab(schematic_).WritePNG(Shot("coil_placed"));

    // Then a make contact from group E beside it.
    before = x_.Grab(library_, kGrid);
    x_.Click(library_, Point{200, 20});
    ASSERT_TRUE(x_.WaitForFocus(library_));
    x_.Key("e");
    ASSERT_FALSE(x_.WaitForChange(library_, kGrid, before).Empty());
    x_.Click(library_, kFirstCell);
    ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    page = x_.Grab(schematic_, pageView_);
    x_.Click(schematic_, Point{pageView_.x + 500, pageView_.y + 200});
    EXPECT_FALSE(x_.WaitForChange(schematic_, pageView_, page).Empty()) << "the contact is placed";
    x_.Grab(schematic_).WritePNG(Shot("circuit"));
}

namespace {

// The dark pixels of a cell's drawing (between its code line and its name lines), cell `index` of the two columns.
int CellInk(const Image& window, int index) {
    int x0 = (index % 2) * 128 + 5, y0 = kGrid.y + (index / 2) * 128 + 17;
    int n = 0;
    for (int y = y0; y < y0 + 86 && y < window.height; ++y)
        for (int x = x0; x < x0 + 121 && x < window.width; ++x) {
            uint32_t p = window.At(x, y);
            if (((p >> 16) & 0xFF) < 160 || ((p >> 8) & 0xFF) < 160 || (p & 0xFF) < 160) ++n;
        }
    return n;
}

} // namespace

// The groups as a user steps through them: the page frames and the mounting plate show their drawings in their
// cells, the motors include the one with six terminals, and the button for the next group goes on from the last
// group, the cabinet layout, to the first.
TEST_P(DefaultLibraryStartRealInput, EveryGroupShowsItsSymbolsAndTheLastLeadsBackToTheFirst) {
    x_.Click(library_, Point{200, 20});
    ASSERT_TRUE(x_.WaitForFocus(library_));
    auto show = [&](const char* key) {
        Image before = x_.Grab(library_, kGrid);
        x_.Key(key);
        EXPECT_FALSE(x_.WaitForChange(library_, kGrid, before).Empty()) << "group " << key;
        EXPECT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
        return x_.Grab(library_);
    };
    show("b"); // the library opens on the first group
    Image first = show("a").Crop(kGrid);
    Image frames = show("k");
    frames.WritePNG(Shot("frames"));
    EXPECT_GT(CellInk(frames, 0), 200) << "the A4 frame shows in its cell";
    EXPECT_GT(CellInk(frames, 1), 200) << "the A3 frame shows in its cell";
    Image motors = show("c");
    motors.WritePNG(Shot("motors"));
    EXPECT_GT(CellInk(motors, 2), 200) << "the motor with six terminals";
    Image cabinet = show("l");
    cabinet.WritePNG(Shot("cabinet"));
    EXPECT_GT(CellInk(cabinet, 0), 200) << "the mounting plate shows in its cell";

    Image before = x_.Grab(library_, kGrid);
    x_.Click(library_, Point{51, 20}); // the next-group button
    ASSERT_FALSE(x_.WaitForChange(library_, kGrid, before).Empty());
    ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    Image next = x_.Grab(library_);
    next.WritePNG(Shot("after_cabinet"));
    EXPECT_EQ(DifferingPixels(next.Crop(kGrid), first), 0) << "the group after the cabinet layout is the first";
}

INSTANTIATE_TEST_SUITE_P(Languages, DefaultLibraryStartRealInput,
                         ::testing::Values(Language{"en", "en_GB.UTF-8", "Electrical engineering"},
                                           Language{"de", "de_DE.UTF-8", "Elektrotechnik"},
                                           Language{"fr", "fr_FR.UTF-8", "lectrotechnique"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });

namespace {

class SmallerEditionStart : public ::testing::TestWithParam<const char*> {
protected:
    XSession x_;
};

} // namespace

// The page-document editions start on the same library, copied into their user's data folder the same way.
TEST_P(SmallerEditionStart, OpensTheDefaultLibraryOnTheFirstStart) {
    ASSERT_TRUE(x_.Ready());
    WindowManager wm(x_);
    ASSERT_TRUE(wm.Running());
    Program program(ProgramPath(GetParam()), {}, LanguageEnvironment(ProgramLanguage{}));
    ASSERT_TRUE(program.Started());
    XWindow library = x_.WaitForWindow(program.Pid(), "Electrical engineering");
    ASSERT_NE(library, 0u) << program.Errors();
    EXPECT_TRUE(fs::is_regular_file(program.Folder() / "data/orvanta/Symbols.vrl/ET/E/001.vrs"));
    ASSERT_FALSE(x_.WaitForStill(library, kGrid).Empty());
    x_.Grab(library).WritePNG(ScreenshotPath(std::string("default_library_") + GetParam() + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Editions, SmallerEditionStart, ::testing::Values("orvanta-dornel", "orvanta-fennik"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(8);
                         });

// Once the user's copy of the default library exists, a start opens that copy, not the shipped library it was made
// from: the next start, which remembers it, and a start that remembers nothing (new preferences) alike. The copy
// carries a sector name of its own, which the library window shows as its title.
TEST(DefaultLibraryCopy, EveryStartAfterTheFirstOpensTheUsersCopy) {
    XSession x;
    ASSERT_TRUE(x.Ready());
    WindowManager wm(x);
    ASSERT_TRUE(wm.Running());
    TempFolder home;
    const std::string data = home / "data", own = data + "/orvanta/Symbols.vrl";
    auto start = [&](const std::string& config, const std::string& title) {
        std::map<std::string, std::string> env = LanguageEnvironment(ProgramLanguage{});
        env["XDG_DATA_HOME"] = data;
        env["XDG_CONFIG_HOME"] = config;
        Program program(ProgramPath("orvanta-zarvo"), {}, env);
        ASSERT_TRUE(program.Started());
        XWindow library = x.WaitForWindow(program.Pid(), title);
        EXPECT_NE(library, 0u) << "no library window titled " << title << "\n" << program.Errors();
        EXPECT_TRUE(program.Quit()) << program.Errors();
    };

    // The first start makes the copy and opens it.
    ASSERT_NO_FATAL_FAILURE(start(home / "config", "Electrical engineering"));
    ASSERT_TRUE(fs::is_regular_file(own + "/_index.txt"));
    // The user's copy gets a sector name the shipped library does not have.
    std::string index = ReadBytes(own + "/_index.txt");
    size_t at = index.find("name ET Elektrotechnik\n");
    ASSERT_NE(at, std::string::npos) << index;
    index.replace(at, std::string("name ET Elektrotechnik\n").size(), "name ET Eigene Symbole\n");
    std::ofstream(own + "/_index.txt", std::ios::binary | std::ios::trunc) << index;

    ASSERT_NO_FATAL_FAILURE(start(home / "config", "Eigene Symbole"));
    ASSERT_NO_FATAL_FAILURE(start(home / "new-config", "Eigene Symbole"));
}

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One entry of a section of the program's text files ("Sym 7" up to "End"): the number or word after its key, its
// lines by key (the first of each), and the text that follows a "text n" line.
struct Block {
    std::string number;
    std::map<std::string, std::string> values;
    std::string text;
    std::string Value(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

// The entries `entry` of the section that begins with a line starting `section`, up to its "END".
std::vector<Block> Blocks(const std::string& file, const std::string& section, const std::string& entry) {
    std::vector<Block> blocks;
    std::istringstream in(file);
    bool inside = false;
    Block* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        if (!inside) {
            inside = key == section;
            continue;
        }
        if (key == "END") break;
        if (key == entry) {
            blocks.push_back(Block{value, {}, {}});
            current = &blocks.back();
        } else if (key == "End") {
            current = nullptr;
        } else if (current && key == "text") {
            current->text.resize(size_t(std::atoi(value.c_str())));
            in.read(current->text.data(), std::streamsize(current->text.size()));
            in.ignore(1);
        } else if (current) {
            current->values.emplace(key, value);
        }
    }
    return blocks;
}

// The second cell of a group's first row.
constexpr Point kSecondCell{192, 118};
// The schematic window's selection tool, at the top of its tool column, and the toolbar's Devices List and Parts List
// buttons.
constexpr Point kArrowTool{190, 90}, kDevicesListButton{685, 55}, kPartsListButton{749, 55};
// The Show pop-up of the second bar, and where its menu opens below it.
constexpr Point kShowPopup{782, 90};
constexpr Rect kShowMenuArea{750, 104, 200, 200};

// A motor starter's control circuit drawn from the default library on the empty part of the sample project's page 1,
// with the program reached only through real input: the contacts are named after the coil in their designation
// fields, and the coil's contact image and the contacts' positions give the cross-references.
class DefaultLibraryCircuitRealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        project_ = tmp_ / "starter.vrf";
        CopySampleProject(project_);
        PrepareProject();
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "starter.vrf", schematic_, Language()));
        layout_ = SchematicLayoutOf(x_, schematic_);
        const Rect& view = layout_.pageView;
        coilAt_ = {view.x + 380, view.y + 40};
        contactAt_ = {view.x + 520, view.y + 40};
        secondAt_ = {view.x + 620, view.y + 40};
        buttonAt_ = {view.x + 380, view.y + 230};
        empty_ = {view.x + 640, view.y + 480};
        library_ = x_.WaitForWindow(program_->Pid(), LibraryTitle());
        ASSERT_NE(library_, 0u) << "the library window did not open on the default library\n" << program_->Errors();
        ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    }
    // What a case changes of the copied project before the program opens it, the language it runs in and the
    // default sector's name in that language (the library window's title).
    virtual void PrepareProject() {}
    virtual ProgramLanguage Language() const { return {}; }
    virtual std::string LibraryTitle() const { return "Electrical engineering"; }
    virtual std::string Shot(const std::string& what) const {
        return ScreenshotPath("default_library_circuit_" + what + ".png");
    }

    // Shows the group of the letter in the library window (typed there), clicks the cell to choose its symbol and
    // the page's placing tool, and places it with a click at `at`. The part of the page view that changed, in window
    // coordinates; empty when nothing was placed.
    Rect Place(const std::string& group, Point cell, Point at) {
        x_.Click(library_, Point{200, 20});
        if (!x_.WaitForFocus(library_)) return {};
        Image before = x_.Grab(library_, kGrid);
        x_.Key(group);
        x_.WaitForChange(library_, kGrid, before, Millis(3000)); // unchanged when the group is shown already
        x_.Click(library_, cell);
        x_.WaitForStill(library_, kGrid);
        x_.MoveTo(schematic_, layout_.rest);
        Image page = x_.WaitForStill(schematic_, layout_.pageView);
        // The program may ask where the pointer is only when it handles the click: the pointer stays on the spot
        // until the symbol shows.
        x_.Click(schematic_, at);
        if (x_.WaitForChange(schematic_, layout_.pageView, page).Empty()) return {};
        x_.MoveTo(schematic_, layout_.rest);
        Image placed = x_.WaitForStill(schematic_, layout_.pageView);
        if (placed.Empty()) return {};
        Rect r = DifferingArea(page, placed);
        return {layout_.pageView.x + r.x, layout_.pageView.y + r.y, r.w, r.h};
    }

    // Shows the window whose focus is awaited, stood still, in the screenshot `what`.
    bool Shown(XWindow window, const std::string& what) {
        if (!x_.WaitForFocus(window)) return false;
        Rect f = x_.Frame(window);
        x_.WaitForStill(window, Rect{0, 0, f.w, f.h});
        x_.Grab(window).WritePNG(Shot(what));
        return true;
    }

    // The rows of the list window that has the focus, as the program exports them: File > Export by its keys, the
    // columns `ticked` (numbered from 1 as the export form lists them) ticked there by clicks, its default button,
    // and the save panel given `path`. Each row's cells, the column titles first; the export is tab-separated UTF-8
    // text.
    std::vector<std::vector<std::string>> ExportedRows(const std::string& path, const std::string& what,
                                                       const std::vector<int>& ticked) {
        std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
        x_.Key("e", {"Control_L", "Shift_L"});
        XWindow form = x_.WaitForNewWindow(program_->Pid(), known);
        if (form == 0 || !Shown(form, what + "_export_form")) {
            ADD_FAILURE() << "File > Export showed no export form for the " << what << "\n" << program_->Errors();
            return {};
        }
        // The form's column list stands 100 points from its left and 150 from its top, a row of 20 points each, the
        // tick boxes in its first column.
        const Rect columns{100, 150, 220, 200};
        for (int row : ticked) {
            Image before = x_.WaitForStill(form, columns);
            x_.Click(form, Point{114, 150 + 20 * row - 10});
            if (x_.WaitForChange(form, columns, before).Empty()) ADD_FAILURE() << "column " << row << " was not ticked";
        }
        x_.WaitForStill(form, columns);
        x_.Grab(form).WritePNG(Shot(what + "_export_ticked"));
        known = x_.WindowsOf(program_->Pid());
        Image screen = x_.GrabScreen();
        x_.Key("Return");
        if (!x_.WaitForWindowGone(form)) {
            ADD_FAILURE() << "the export form of the " << what << " did not close";
            return {};
        }
        XWindow panel = x_.WaitForNewWindow(program_->Pid(), known);
        if (panel == 0 || !x_.WaitForFocus(panel)) {
            ADD_FAILURE() << "the export of the " << what << " showed no save panel";
            return {};
        }
        // Keys typed before the panel has drawn itself may go to its file list instead of its name field.
        if (x_.WaitForDrawn(panel, screen).Empty()) {
            ADD_FAILURE() << "the save panel for the " << what << " was not drawn";
            return {};
        }
        // The name field holds the proposed name, selected: typing replaces it.
        x_.Key("a", {"Control_L"});
        if (!x_.TypeText(path)) {
            ADD_FAILURE() << "the path " << path << " could not be typed";
            return {};
        }
        x_.Grab(panel).WritePNG(Shot(what + "_export_panel"));
        x_.Key("Return");
        if (!x_.WaitForWindowGone(panel) || !WaitUntil([&] { return fs::is_regular_file(path); })) {
            ADD_FAILURE() << "the " << what << " was not exported to " << path << "\n" << program_->Errors();
            return {};
        }
        std::vector<std::vector<std::string>> rows(1);
        std::string cell;
        for (char c : ReadText(path)) {
            if (c == '\t' || c == '\r' || c == '\n') {
                rows.back().push_back(cell);
                cell.clear();
                if (c != '\t') rows.emplace_back();
            } else {
                cell += c;
            }
        }
        if (rows.back().empty()) rows.pop_back();
        return rows;
    }

    // The coil, its make and break contacts and a push button placed from the default library on the empty part of
    // page 1 by clicks; then the selection tool is chosen, nothing is left selected and the page shows the
    // designations (the Show pop-up's third entry), so that the symbols' designation fields can be hit.
    void DrawStarter() {
        const Rect& view = layout_.pageView;
        // The library window came last and has the focus: a click on the menu bar's empty end brings the schematic
        // window forward.
        x_.Click(schematic_, layout_.rest);
        ASSERT_TRUE(x_.WaitForFocus(schematic_));
        ASSERT_GE(view.x + view.w, 740) << "the page view does not show the empty part of the page";
        Rect coil = Place("d", kFirstCell, coilAt_);
        ASSERT_GT(coil.w, 0) << "the coil was not placed";
        x_.Grab(schematic_).WritePNG(Shot("coil"));
        Rect contact = Place("e", kFirstCell, contactAt_);
        ASSERT_GT(contact.w, 0) << "the make contact was not placed";
        Rect second = Place("e", kSecondCell, secondAt_);
        ASSERT_GT(second.w, 0) << "the break contact was not placed";
        Rect button = Place("f", kFirstCell, buttonAt_);
        ASSERT_GT(button.w, 0) << "the push button was not placed";
        x_.Grab(schematic_).WritePNG(Shot("placed"));
        // Each symbol stands where it was placed: the page changed around the click, and nowhere near the others.
        struct Placed {
            const char* what;
            Rect box;
            Point at;
        } placed[] = {{"coil", coil, coilAt_},
                      {"make contact", contact, contactAt_},
                      {"break contact", second, secondAt_},
                      {"push button", button, buttonAt_}};
        for (const Placed& p : placed) {
            EXPECT_TRUE(p.box.x <= p.at.x + 20 && p.at.x - 20 <= p.box.x + p.box.w && p.box.y <= p.at.y + 20 &&
                        p.at.y - 20 <= p.box.y + p.box.h)
                << p.what << " placed at " << p.box.x << "," << p.box.y << " " << p.box.w << "x" << p.box.h
                << ", clicked at " << p.at.x << "," << p.at.y;
        }

        // The selection tool, and a click on an empty spot takes the last symbol's selection away.
        Image selected = x_.WaitForStill(schematic_, view);
        x_.Click(schematic_, kArrowTool);
        x_.WaitForStill(schematic_, view);
        x_.Click(schematic_, empty_);
        ASSERT_FALSE(x_.WaitForChange(schematic_, view, selected).Empty()) << "the push button stayed selected";

        // The menu is chosen by keys once it is seen open over the window.
        Image bar = x_.WaitForStill(schematic_, kShowMenuArea);
        x_.Click(schematic_, kShowPopup);
        ASSERT_FALSE(x_.WaitForChange(schematic_, kShowMenuArea, bar).Empty()) << "the Show pop-up did not open";
        Image hidden = x_.Grab(schematic_, view);
        x_.Key("Down");
        x_.Key("Down");
        x_.Key("Return");
        ASSERT_FALSE(x_.WaitForChange(schematic_, view, hidden).Empty()) << "the designations were not shown";
        x_.MoveTo(schematic_, layout_.rest);
        x_.WaitForStill(schematic_, view);
        x_.Grab(schematic_).WritePNG(Shot("designations"));
    }

    // Opens the field's editor with a plain double-click, types the keys and ends the edit with Return; no window
    // (an alert) opens.
    // A fuse and a coil placed from the library, the fuse's pin 2 joined to the coil's pin A1 by a horizontal wire
    // drawn with the line tool (the fuse's pin 2 lies 60 units below the point placed, the coil's pin A1 at the
    // point placed; the page view shows the page at 100 %), a wire number placed on the middle of the wire.
    void DrawFuseCoilWire(Point& coilPlaced) {
        const Rect& view = layout_.pageView;
        x_.Click(schematic_, layout_.rest);
        ASSERT_TRUE(x_.WaitForFocus(schematic_));
        const Point fuseAt{view.x + 380, view.y + 40}, coilAt{view.x + 580, view.y + 100},
            wireFrom{view.x + 380, view.y + 100}, numberAt{view.x + 480, view.y + 100};
        coilPlaced = coilAt;
        ASSERT_GT(Place("b", kFirstCell, fuseAt).w, 0) << "the fuse was not placed";
        ASSERT_GT(Place("d", kFirstCell, coilAt).w, 0) << "the coil was not placed";
        // The line tool, seen chosen in the tool column, and a drag from pin to pin.
        const Rect toolColumn{175, 80, 30, 160};
        x_.MoveTo(schematic_, layout_.rest);
        Image column = x_.WaitForStill(schematic_, toolColumn);
        x_.Click(schematic_, Point{190, 220});
        ASSERT_FALSE(x_.WaitForChange(schematic_, toolColumn, column).Empty()) << "the line tool was not chosen";
        Image before = x_.WaitForStill(schematic_, view);
        x_.MoveTo(schematic_, wireFrom);
        x_.WaitForStill(schematic_, view);
        x_.PressFirst(schematic_, wireFrom);
        for (int i = 1; i <= 6; ++i) {
            x_.MoveTo(schematic_, {wireFrom.x + (coilAt.x - wireFrom.x) * i / 6, wireFrom.y});
            x_.WaitForStill(schematic_, view);
        }
        x_.Release(1);
        x_.MoveTo(schematic_, layout_.rest);
        ASSERT_FALSE(x_.WaitForChange(schematic_, view, before).Empty()) << "no wire was drawn";
        ASSERT_GT(Place("j", kSecondCell, numberAt).w, 0) << "the wire number was not placed";
    }

    // Ctrl+S, and the wait until the page file was written and the window no longer marks the project changed: the
    // save has then written every file it writes (the project index after the pages). Whether it came about.
    bool SaveByKey() {
        const std::string page = project_ + "/0001.vrd";
        auto saved = fs::last_write_time(page);
        x_.Key("s", {"Control_L"});
        return WaitUntil([&] {
            return fs::last_write_time(page) != saved && x_.Title(schematic_).rfind('*', 0) == std::string::npos;
        });
    }

    void Rename(Point field, const std::vector<const char*>& keys, const std::string& what) {
        const Rect& view = layout_.pageView;
        const Rect toolColumn{kArrowTool.x - 15, kArrowTool.y - 15, 30, 60};
        SCOPED_TRACE(what);
        Image arrow = x_.WaitForStill(schematic_, toolColumn);
        Image before = x_.WaitForStill(schematic_, view);
        x_.DoubleClick(schematic_, field);
        ASSERT_FALSE(x_.WaitForChange(schematic_, toolColumn, arrow).Empty())
            << "the double-click opened no editor: the text tool was not chosen";
        // The editor starts with the shown designation: typing replaces it all.
        x_.Key("a", {"Control_L"});
        for (const char* key : keys)
            x_.Key(key, std::string(key) == "k" ? std::vector<std::string>{"Shift_L"} : std::vector<std::string>{});
        Image typed = x_.WaitForStill(schematic_, view);
        x_.Grab(schematic_).WritePNG(Shot(what + "_typed"));
        std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
        x_.Key("Return");
        ASSERT_FALSE(x_.WaitForChange(schematic_, view, typed).Empty()) << "Return did not end the edit";
        EXPECT_EQ(x_.WaitForNewWindow(program_->Pid(), known, Millis(2000)), 0u) << "an alert opened";
        // The selection tool again, and a click on the empty spot takes the selection away.
        Image textTool = x_.WaitForStill(schematic_, toolColumn);
        Image edited = x_.WaitForStill(schematic_, view);
        x_.Click(schematic_, kArrowTool);
        ASSERT_FALSE(x_.WaitForChange(schematic_, toolColumn, textTool).Empty()) << "the selection tool was not chosen";
        x_.Click(schematic_, empty_);
        x_.WaitForChange(schematic_, view, edited, Millis(3000));
        x_.MoveTo(schematic_, layout_.rest);
        x_.WaitForStill(schematic_, view);
        x_.Grab(schematic_).WritePNG(Shot(what));
    }

    std::string project_;
    XWindow schematic_ = 0, library_ = 0;
    SchematicLayout layout_;
    // Where the symbols are placed, right of the page's shapes and above its star, and an empty spot of the page.
    Point coilAt_, contactAt_, secondAt_, buttonAt_, empty_;
};

// A row's cells joined by " | ", to read in a failure.
std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (const std::string& cell : row)
            line += (line.empty() ? "" : " | ") + cell;
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST_F(DefaultLibraryCircuitRealInput, ACoilTwoContactsAndAPushButtonArePlacedByClicksAndComeBackSaved) {
    const Rect& view = layout_.pageView;
    const Point contactAt = contactAt_, secondAt = secondAt_, empty = empty_;
    ASSERT_NO_FATAL_FAILURE(DrawStarter());

    // Each contact is given the coil's name in its designation field: the field's editor opened by the user's
    // double-click, the name typed, Return ends the edit. The field lies left of the contact's reference point (the
    // point placed at the click), right-justified up to 16 units (6 on the break contact) left of it, its text 18
    // units high above the middle of the contact; the page view shows the page at 100 %.
    const Point contactFields[] = {{contactAt.x - 41, contactAt.y + 21}, {secondAt.x - 31, secondAt.y + 21}};
    for (const Point& field : contactFields) {
        Image before = x_.WaitForStill(schematic_, view);
        x_.DoubleClickField(schematic_, field);
        ASSERT_FALSE(x_.WaitForChange(schematic_, view, before).Empty())
            << "the designation field's editor did not open";
        for (const char* key : {"minus", "1", "k", "8"})
            x_.Key(key, std::string(key) == "k" ? std::vector<std::string>{"Shift_L"} : std::vector<std::string>{});
        Image typed = x_.WaitForStill(schematic_, view);
        x_.Key("Return");
        ASSERT_FALSE(x_.WaitForChange(schematic_, view, typed).Empty()) << "Return did not end the edit";
    }
    // The edit leaves the text tool chosen and may leave the contact selected: the selection tool again (seen chosen
    // in the tool column) before a click on the empty spot takes any selection away.
    const Rect toolColumn{kArrowTool.x - 15, kArrowTool.y - 15, 30, 60};
    Image textTool = x_.WaitForStill(schematic_, toolColumn);
    Image edited = x_.WaitForStill(schematic_, view);
    x_.Click(schematic_, kArrowTool);
    ASSERT_FALSE(x_.WaitForChange(schematic_, toolColumn, textTool).Empty()) << "the selection tool was not chosen";
    x_.Click(schematic_, empty);
    x_.WaitForChange(schematic_, view, edited, Millis(3000)); // unchanged when nothing was selected
    x_.MoveTo(schematic_, layout_.rest);
    x_.WaitForStill(schematic_, view);
    x_.Grab(schematic_).WritePNG(Shot("named"));

    // Saved with Ctrl+S and opened again by a new start: the page shows the circuit as it was drawn.
    x_.MoveTo(schematic_, layout_.rest);
    Image drawn = x_.WaitForStill(schematic_, view);
    const std::string page = project_ + "/0001.vrd";
    auto saved = fs::last_write_time(page);
    x_.Key("s", {"Control_L"});
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(page) != saved; })) << "Ctrl+S did not save the page";
    ASSERT_TRUE(program_->Quit()) << program_->Errors();
    StopProgram();
    ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "starter.vrf", schematic_));
    x_.MoveTo(schematic_, layout_.rest);
    EXPECT_TRUE(WaitUntil([&] { return DifferingPixels(x_.Grab(schematic_, view), drawn) == 0; }))
        << "the reopened page does not show the circuit as drawn: " << [&] {
               Rect d = DifferingArea(x_.Grab(schematic_, view), drawn);
               drawn.WritePNG(Shot("drawn"));
               return std::to_string(d.x) + "," + std::to_string(d.y) + " " + std::to_string(d.w) + "x" +
                      std::to_string(d.h);
           }();
    x_.Grab(schematic_).WritePNG(Shot("reopened"));

    // The device list of the reopened project, from the toolbar's button, to look at: the placed coil and push
    // button are its devices, named by page and column.
    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    x_.Click(schematic_, kDevicesListButton);
    XWindow list = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(list, 0u) << "the device list did not open";
    Rect f = x_.Frame(list);
    x_.WaitForStill(list, Rect{0, 0, f.w, f.h});
    x_.Grab(list).WritePNG(Shot("devices_list"));
    // Its rows as the list exports them, with the columns kind, symbol, name, designation and type ticked: the coil
    // and the push button with their articles; the contacts are the coil's and make no rows of their own.
    std::vector<std::string> deviceRows = Joined(ExportedRows(tmp_ / "devices.txt", "devices_list", {1, 2, 3, 7, 10}));
    EXPECT_THAT(deviceRows,
                ::testing::IsSupersetOf({std::string("Kind | Symbol | Name | Design. | Type"),
                                         std::string("K | ETD001 | Schützspule | -1K8 | Leistungsschütz 4 kW 2S 2Ö"),
                                         std::string("S | ETF001 | Taster Schließer | -1S8 | Drucktaster grün 1S")}));
    EXPECT_THAT(deviceRows, ::testing::Not(::testing::Contains(::testing::HasSubstr("ETE"))))
        << "a contact of the coil is listed as a device";

    // The parts list: the device list closed with Ctrl+W gives the schematic window back, whose toolbar opens it.
    ASSERT_TRUE(x_.WaitForFocus(list)) << "the device list did not take the focus back from the save panel";
    x_.Key("w", {"Control_L"});
    ASSERT_TRUE(x_.WaitForWindowGone(list)) << "Ctrl+W did not close the device list";
    ASSERT_TRUE(x_.WaitForFocus(schematic_)) << "the schematic window did not take the focus";
    known = x_.WindowsOf(program_->Pid());
    x_.Click(schematic_, kPartsListButton);
    XWindow parts = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(parts, 0u) << "the parts list did not open";
    ASSERT_TRUE(Shown(parts, "parts_list")) << "the parts list did not take the focus";
    // Its rows with the columns quantity and type ticked: one of each placed device's article beside the sample's
    // own contactor; the contacts bring no article of their own.
    std::vector<std::string> partRows = Joined(ExportedRows(tmp_ / "parts.txt", "parts_list", {2, 3}));
    EXPECT_THAT(partRows, ::testing::UnorderedElementsAre(std::string("Qty | Type"), std::string("1 | 3RT2015-1BB41"),
                                                          std::string("1 | Leistungsschütz 4 kW 2S 2Ö"),
                                                          std::string("1 | Drucktaster grün 1S")));

    // What the reopened project holds: its devices (the device list's rows, by name and article), the contacts tied
    // to the coil, and the cross-reference texts of the page. The project's designations name the page and column
    // ("bks"), which shows a contact's own position field hidden: the coil's place reads from the contact's name.
    std::vector<Block> devices = Blocks(ReadText(project_ + "/main.vrm"), "KENNZEICHEN", "Ken");
    std::vector<Block> symbols = Blocks(ReadText(project_ + "/main.vrm"), "SYMBOLS", "Sym");
    std::vector<std::string> rows;
    for (const Block& device : devices) {
        std::string article;
        for (const Block& symbol : symbols)
            if (symbol.Value("ken") == device.number && symbol.Value("kind").rfind("M", 0) == 0)
                article = symbol.Value("typ");
        rows.push_back(device.Value("kind") + " -" + device.Value("txt") + " " + article);
    }
    EXPECT_THAT(rows, ::testing::IsSupersetOf({std::string("MKon_K -1K8 Leistungsschütz 4 kW 2S 2Ö"),
                                               std::string("MGer_S -1S8 Drucktaster grün 1S")}));
    auto main =
        std::find_if(symbols.begin(), symbols.end(), [](const Block& b) { return b.Value("kind") == "MKon_K"; });
    ASSERT_NE(main, symbols.end());
    // Each contact stands at its own page and column, belongs to the coil's symbol and to its device.
    std::vector<std::string> contacts;
    for (const Block& symbol : symbols)
        if (symbol.Value("kind").rfind("LKon_", 0) == 0 && symbol.Value("pge") == "1")
            contacts.push_back(symbol.Value("kind") + " at " + symbol.Value("lage") + " of symbol " +
                               symbol.Value("sym") + ", device " + symbol.Value("ken"));
    const std::string of = " of symbol " + main->number + ", device " + main->Value("ken");
    EXPECT_EQ(contacts, (std::vector<std::string>{"LKon_NC at 1.9" + of, "LKon_NO at 2.0" + of}));
    // The page's texts: the contact image lists the contacts at their page and column, each contact's position field
    // names the coil's.
    std::vector<Block> fields = Blocks(ReadText(project_ + "/0001.vrd"), "OBJECTS", "Obj");
    std::vector<std::string> xrefs, positions, names;
    for (const Block& f : fields) {
        if (f.number == "sQue" && !f.text.empty()) xrefs.push_back(f.text);
        if (f.number == "sLge" && !f.text.empty()) positions.push_back(f.text);
        if (f.number == "sKen" && !f.text.empty()) names.push_back(f.text);
    }
    EXPECT_EQ(xrefs, (std::vector<std::string>{"/1.9", "/2.0"}));
    EXPECT_EQ(positions, (std::vector<std::string>{"/1.8", "/1.8"}));
    EXPECT_THAT(names, ::testing::IsSupersetOf({std::string("-1K8"), std::string("-1S8")}));
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("-1K8")), 3) << "the coil and its two contacts";
}

// In the new project's designation format (by page), the engineer renames the placed contactor -K1 and gives its
// contacts K1 and -K1. A plain double-click, no key held, on a designation field opens the field's editor (the text
// tool is then the chosen tool); each name is taken without an alert, the contacts join the coil, and the coil's
// contact image and the contacts' positions fill with where the others stand.
TEST_F(DefaultLibraryCircuitRealInput, ContactsGivenTheRenamedCoilsNameJoinIt) {
    ASSERT_NO_FATAL_FAILURE(DrawStarter());
    const Point coilField{coilAt_.x - 41, coilAt_.y + 21};
    ASSERT_NO_FATAL_FAILURE(Rename(coilField, {"minus", "k", "1"}, "coil_renamed"));
    // The coil's contact image stands below it; left of its rows of pins the positions of the contacts on its slots
    // show, empty while no contact has joined.
    const Rect positions{coilAt_.x - 48, coilAt_.y + 80, 44, 90};
    Image empty = x_.Grab(schematic_, positions);
    ASSERT_NO_FATAL_FAILURE(Rename({contactAt_.x - 41, contactAt_.y + 21}, {"k", "1"}, "make_contact_named"));
    Image one = x_.Grab(schematic_, positions);
    EXPECT_GT(DifferingPixels(one, empty), 0) << "the coil's contact image shows no position of the make contact";
    ASSERT_NO_FATAL_FAILURE(Rename({secondAt_.x - 31, secondAt_.y + 21}, {"minus", "k", "1"}, "break_contact_named"));
    EXPECT_GT(DifferingPixels(x_.Grab(schematic_, positions), one), 0)
        << "the coil's contact image shows no position of the break contact";
}

// A fuse and a coil from the default library joined by a wire drawn with the line tool, a wire number placed on the
// middle of the wire: "Calculate Connections" in the connection list gives the wire both its ends.
TEST_F(DefaultLibraryCircuitRealInput, AWireNumberOnAWireBetweenTwoPinsListsBothEnds) {
    Point coilAt;
    ASSERT_NO_FATAL_FAILURE(DrawFuseCoilWire(coilAt));
    x_.Grab(schematic_).WritePNG(Shot("wire_number"));

    // The connection list from the toolbar's button, its connections calculated by its own toolbar's button.
    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    x_.Click(schematic_, layout_.rest);
    ASSERT_TRUE(x_.WaitForFocus(schematic_));
    x_.Click(schematic_, Point{876, 55});
    XWindow list = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(list, 0u) << "the connection list did not open";
    ASSERT_TRUE(Shown(list, "connection_list_empty"));
    Rect f = x_.Frame(list);
    Image empty = x_.WaitForStill(list, Rect{0, 0, f.w, f.h});
    x_.Click(list, Point{215, 50}); // "Calculate Connections"
    x_.WaitForChange(list, Rect{0, 0, f.w, f.h}, empty, Millis(5000));
    x_.WaitForStill(list, Rect{0, 0, f.w, f.h});
    x_.Grab(list).WritePNG(Shot("connection_list"));
    std::vector<std::string> rows = Joined(ExportedRows(tmp_ / "connections.txt", "connection_list", {3, 4}));
    // The sample project names devices with their plant and location: "=A1+S1-1F8:2 | =A1+S1-2K0:A1".
    EXPECT_THAT(rows, ::testing::Contains(::testing::MatchesRegex(".*-1F[0-9]+:2 \\| .*-[0-9]+K[0-9]+:A1")));
}

namespace {

// The menu bar's Window menu.
constexpr Point kWindowMenu{450, 12};

} // namespace

// A contactor, a time relay and a terminal placed from the default library on page 1 of the sample project (whose
// "+" location is S1): the cabinet window shows them in the list of S1, each with its article's size from the
// library's article master, and draws them on its rail.
TEST_F(DefaultLibraryCircuitRealInput, TheCabinetWindowShowsThePlacedDevicesOnItsRail) {
    const Rect& view = layout_.pageView;
    x_.Click(schematic_, layout_.rest);
    ASSERT_TRUE(x_.WaitForFocus(schematic_));
    // The contactor is group D's first symbol, the on-delay time relay its fourth (second row, second cell); the
    // terminal is group H's first.
    const Point timeRelayCell{kSecondCell.x, kSecondCell.y + 128};
    ASSERT_GT(Place("d", kFirstCell, Point{view.x + 380, view.y + 40}).w, 0) << "the contactor was not placed";
    ASSERT_GT(Place("d", timeRelayCell, Point{view.x + 560, view.y + 40}).w, 0) << "the time relay was not placed";
    ASSERT_GT(Place("h", kFirstCell, Point{view.x + 380, view.y + 230}).w, 0) << "the terminal was not placed";
    // The overload relay, group B's sixth symbol (third row, second cell), has a size but no picture of its own.
    const Point relayCell{kSecondCell.x, kSecondCell.y + 256};
    ASSERT_GT(Place("b", relayCell, Point{view.x + 560, view.y + 230}).w, 0) << "the overload relay was not placed";
    x_.Click(schematic_, layout_.rest);
    ASSERT_TRUE(x_.WaitForFocus(schematic_));
    x_.MoveTo(schematic_, layout_.rest);
    x_.WaitForStill(schematic_, view);
    x_.Grab(schematic_).WritePNG(Shot("cabinet_devices_placed"));

    // The cabinet window from the Window menu, its last item: the menu opened by a click on its title, the item
    // chosen by keys.
    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    const Rect menuArea{kWindowMenu.x - 20, 24, 300, 300};
    Image closed = x_.WaitForStill(schematic_, menuArea);
    x_.Click(schematic_, kWindowMenu);
    ASSERT_FALSE(x_.WaitForChange(schematic_, menuArea, closed).Empty()) << "the Window menu did not open";
    x_.GrabScreen().WritePNG(Shot("cabinet_window_menu"));
    x_.Key("Up");
    x_.Key("Return");
    XWindow cabinet = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(cabinet, 0u) << "the cabinet window did not open\n" << program_->Errors();
    ASSERT_TRUE(Shown(cabinet, "cabinet_window")) << "the cabinet window did not take the focus";

    // Its rows as the window exports them, with the columns designation, type, width, height and symbol ticked:
    // the placed devices joined the list of the page's location, each with its article's size and picture.
    std::vector<std::string> rows = Joined(ExportedRows(tmp_ / "cabinet.txt", "cabinet", {1, 3, 6, 7, 9}));
    EXPECT_THAT(rows,
                ::testing::IsSupersetOf({::testing::HasSubstr("| Leistungsschütz 4 kW 2S 2Ö | 45 | 82 | ETL002"),
                                         ::testing::HasSubstr("| Zeitrelais anzugsverzögert | 22.5 | 90 | ETL004"),
                                         ::testing::HasSubstr("| Durchgangsklemme 2,5 mm² | 5 | 45 | ETL007"),
                                         ::testing::HasSubstr("| Motorschutzrelais 1,6-2,5 A | 45 | 70")}))
        << ::testing::PrintToString(rows);

    // What the project keeps of the articles: the cabinet window closed, the project saved from the schematic
    // window; its types carry their width, height and picture.
    ASSERT_TRUE(x_.WaitForFocus(cabinet)) << "the cabinet window did not take the focus back from the save panel";
    x_.Key("w", {"Control_L"});
    ASSERT_TRUE(x_.WaitForWindowGone(cabinet)) << "Ctrl+W did not close the cabinet window";
    ASSERT_TRUE(x_.WaitForFocus(schematic_)) << "the schematic window did not take the focus";
    ASSERT_TRUE(SaveByKey()) << "Ctrl+S did not save the project";
    std::vector<Block> types = Blocks(ReadText(project_ + "/main.vrm"), "TYPES", "Typ");
    std::vector<std::string> sizes;
    for (const Block& t : types)
        sizes.push_back(t.Value("typ") + " " + t.Value("wid") + " x " + t.Value("hig") + " " + t.Value("sym"));
    EXPECT_THAT(sizes, ::testing::IsSupersetOf({std::string("Leistungsschütz 4 kW 2S 2Ö 45 x 82 ETL002"),
                                                std::string("Zeitrelais anzugsverzögert 22.5 x 90 ETL004"),
                                                std::string("Durchgangsklemme 2,5 mm² 5 x 45 ETL007"),
                                                std::string("Motorschutzrelais 1,6-2,5 A 45 x 70 ")}));
}

namespace {

// The sample project with the schematic window's "wires follow" switched on (its option word, which the window takes
// over), in the interface language of the case.
class WiresFollowRealInput : public DefaultLibraryCircuitRealInput, public ::testing::WithParamInterface<::Language> {
protected:
    void PrepareProject() override {
        const std::string index = project_ + "/main.vrm";
        std::string text = ReadText(index);
        const size_t at = text.find("\noption ");
        ASSERT_NE(at, std::string::npos);
        text.insert(text.find('\n', at + 1), " trace");
        std::ofstream(index, std::ios::binary) << text;
    }
    ProgramLanguage Language() const override { return {GetParam().code, GetParam().lang}; }
    std::string LibraryTitle() const override { return GetParam().title; }
    std::string Shot(const std::string& what) const override {
        return ScreenshotPath(std::string("wires_follow_") + GetParam().code + "_" + what + ".png");
    }
    // The rows of the saved project's connection list as the headless probe makes it from the wiring: "Target 1 |
    // Target 2" for each wire.
    std::vector<std::string> ConnectionEnds() {
        const std::string out = tmp_ / "connections.txt";
        ChildOptions options;
        options.stdoutPath = tmp_ / "probe.out";
        options.stderrPath = tmp_ / "probe.err";
        ChildProcess probe({std::string(TestBinaryDir()) + "/orvanta-probe", "list-out", project_, "8", "2", out},
                           options);
        ChildResult r = probe.Wait(std::chrono::seconds(60));
        EXPECT_TRUE(r.exited && r.exitStatus == 0) << ReadText(tmp_ / "probe.err");
        std::vector<std::string> rows;
        std::istringstream lines(ReadText(out));
        std::string line;
        std::getline(lines, line); // the column titles
        while (std::getline(lines, line)) {
            std::vector<std::string> cells;
            std::istringstream in(line);
            for (std::string cell; std::getline(in, cell, '\t');)
                cells.push_back(cell);
            if (cells.size() >= 4) rows.push_back(cells[2] + " | " + cells[3]);
        }
        return rows;
    }
};

} // namespace

// A fuse and a coil from the default library joined by a horizontal wire drawn with the line tool, a wire number on
// it; with wires following, the coil dragged 40 units down with the mouse. The wire's end on the fuse's pin, which
// did not move, stays there: the wire keeps its place and a new piece runs down to the coil's pin, and the saved
// project's connection list still gives the wire both its ends.
TEST_P(WiresFollowRealInput, ACoilDraggedAwayKeepsItsWireOnTheFuseWithACorner) {
    const Rect& view = layout_.pageView;
    Point coilAt;
    ASSERT_NO_FATAL_FAILURE(DrawFuseCoilWire(coilAt));
    x_.Click(schematic_, layout_.rest);
    ASSERT_TRUE(x_.WaitForFocus(schematic_));
    x_.Grab(schematic_).WritePNG(Shot("wired"));

    // The selection tool; the coil's body (its rectangle lies 20 to 40 units below pin A1) dragged down by 40.
    x_.Click(schematic_, kArrowTool);
    const Point body{coilAt.x, coilAt.y + 30};
    Image before = x_.WaitForStill(schematic_, view);
    x_.MoveTo(schematic_, body);
    x_.WaitForStill(schematic_, view);
    x_.PressFirst(schematic_, body);
    for (int i = 1; i <= 8; ++i) {
        x_.MoveTo(schematic_, {body.x, body.y + 5 * i});
        x_.WaitForStill(schematic_, view);
    }
    x_.Release(1);
    x_.MoveTo(schematic_, layout_.rest);
    ASSERT_FALSE(x_.WaitForChange(schematic_, view, before).Empty()) << "the coil did not move";
    x_.WaitForStill(schematic_, view);
    x_.Grab(schematic_).WritePNG(Shot("coil_dragged"));

    // Saved, and listed from the wiring.
    ASSERT_TRUE(SaveByKey()) << "Ctrl+S did not save the project";
    EXPECT_THAT(ConnectionEnds(),
                ::testing::Contains(::testing::MatchesRegex(".*-1F[0-9]+:2 \\| .*-[0-9]+K[0-9]+:A1")));
}

// The overload relay (group B's sixth symbol) above the three-phase motor (group C's first), their three poles
// joined by vertical wires drawn with the line tool; with wires following, the motor dragged 60 units sideways with
// the mouse, three times the spacing of its poles. Each wire stays on the relay's pin and turns at its own height, the
// one ahead in the direction of the drag highest, so that no corner runs along another: the saved page holds no two
// lines across the wires on one height that overlap.
TEST_P(WiresFollowRealInput, AThreePoleBundleDraggedSidewaysKeepsItsWiresApart) {
    const Rect& view = layout_.pageView;
    x_.Click(schematic_, layout_.rest);
    ASSERT_TRUE(x_.WaitForFocus(schematic_));
    const Point relayAt{view.x + 380, view.y + 40}, motorAt{view.x + 380, view.y + 220};
    ASSERT_GT(Place("b", Point{kSecondCell.x, kSecondCell.y + 256}, relayAt).w, 0) << "the relay was not placed";
    ASSERT_GT(Place("c", kFirstCell, motorAt).w, 0) << "the motor was not placed";
    const Rect toolColumn{175, 80, 30, 160};
    for (int pole = 0; pole < 3; ++pole) {
        x_.MoveTo(schematic_, layout_.rest);
        Image column = x_.WaitForStill(schematic_, toolColumn);
        x_.Click(schematic_, Point{190, 220});
        x_.WaitForChange(schematic_, toolColumn, column, Millis(2000)); // unchanged when the tool stayed chosen
        const Point from{relayAt.x + 20 * pole, relayAt.y + 60}, to{motorAt.x + 20 * pole, motorAt.y};
        Image before = x_.WaitForStill(schematic_, view);
        x_.MoveTo(schematic_, from);
        x_.WaitForStill(schematic_, view);
        x_.PressFirst(schematic_, from);
        for (int i = 1; i <= 6; ++i) {
            x_.MoveTo(schematic_, {from.x, from.y + (to.y - from.y) * i / 6});
            x_.WaitForStill(schematic_, view);
        }
        x_.Release(1);
        x_.MoveTo(schematic_, layout_.rest);
        ASSERT_FALSE(x_.WaitForChange(schematic_, view, before).Empty()) << "wire " << pole << " was not drawn";
    }
    x_.Click(schematic_, layout_.rest);
    ASSERT_TRUE(x_.WaitForFocus(schematic_));
    x_.Grab(schematic_).WritePNG(Shot("bundle_wired"));

    // The selection tool; the motor's circle (35 to 85 units below its pins) dragged 60 units to the right.
    x_.Click(schematic_, kArrowTool);
    const Point body{motorAt.x + 20, motorAt.y + 60};
    Image before = x_.WaitForStill(schematic_, view);
    x_.MoveTo(schematic_, body);
    x_.WaitForStill(schematic_, view);
    x_.PressFirst(schematic_, body);
    for (int i = 1; i <= 6; ++i) {
        x_.MoveTo(schematic_, {body.x + 10 * i, body.y});
        x_.WaitForStill(schematic_, view);
    }
    x_.Release(1);
    x_.MoveTo(schematic_, layout_.rest);
    ASSERT_FALSE(x_.WaitForChange(schematic_, view, before).Empty()) << "the motor did not move";
    x_.WaitForStill(schematic_, view);
    x_.Grab(schematic_).WritePNG(Shot("bundle_dragged"));

    // The saved page's lines: the three corners lie on three heights.
    ASSERT_TRUE(SaveByKey()) << "Ctrl+S did not save the project";
    const std::string text = ReadText(project_ + "/0001.vrd");
    std::vector<std::array<float, 4>> across;
    for (size_t at = text.find("\nline "); at != std::string::npos; at = text.find("\nline ", at + 1)) {
        std::array<float, 4> l{};
        if (std::sscanf(text.c_str() + at, "\nline %f %f %f %f", &l[0], &l[1], &l[2], &l[3]) != 4) continue;
        if (l[1] == l[3] && l[0] != l[2]) across.push_back(l);
    }
    ASSERT_GE(across.size(), 3u) << "the corners";
    for (size_t i = 0; i < across.size(); ++i)
        for (size_t j = i + 1; j < across.size(); ++j) {
            const auto &a = across[i], &b = across[j];
            const bool overlap = a[1] == b[1] && std::max(std::min(a[0], a[2]), std::min(b[0], b[2])) <
                                                     std::min(std::max(a[0], a[2]), std::max(b[0], b[2]));
            EXPECT_FALSE(overlap) << "corners on one height overlap: " << a[0] << "-" << a[2] << " and " << b[0] << "-"
                                  << b[2] << " at " << a[1];
        }
}

INSTANTIATE_TEST_SUITE_P(Languages, WiresFollowRealInput,
                         ::testing::Values(Language{"en", "en_GB.UTF-8", "Electrical engineering"},
                                           Language{"de", "de_DE.UTF-8", "Elektrotechnik"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });

namespace {

// The starter circuit of the default library in the interface language of the case.
class CoilCutRealInput : public DefaultLibraryCircuitRealInput, public ::testing::WithParamInterface<::Language> {
protected:
    ProgramLanguage Language() const override { return {GetParam().code, GetParam().lang}; }
    std::string LibraryTitle() const override { return GetParam().title; }
    std::string Shot(const std::string& what) const override {
        return ScreenshotPath(std::string("coil_cut_") + GetParam().code + "_" + what + ".png");
    }
    // Ctrl+S, and the contacts of the saved project that belong to the coil: "LKon_.. of symbol N, device T" each,
    // the coil's own symbol and device named as "of symbol N, device T".
    std::pair<std::vector<std::string>, std::string> SavedContacts() {
        EXPECT_TRUE(SaveByKey()) << "Ctrl+S did not save the project";
        std::vector<Block> symbols = Blocks(ReadText(project_ + "/main.vrm"), "SYMBOLS", "Sym");
        std::string coil;
        std::vector<std::string> contacts;
        for (const Block& symbol : symbols) {
            if (symbol.Value("kind") == "MKon_K")
                coil = " of symbol " + symbol.number + ", device " + symbol.Value("ken");
            if (symbol.Value("kind").rfind("LKon_", 0) == 0 && symbol.Value("pge") == "1")
                contacts.push_back(symbol.Value("kind") + " of symbol " + symbol.Value("sym") + ", device " +
                                   symbol.Value("ken"));
        }
        return {contacts, coil};
    }
    // Waits until the page view shows something else after the keys; false when it did not.
    bool KeyChangesView(const std::string& key) {
        Image before = x_.WaitForStill(schematic_, layout_.pageView);
        x_.Key(key, {"Control_L"});
        return !x_.WaitForChange(schematic_, layout_.pageView, before).Empty();
    }
};

} // namespace

// The coil renamed -K1 and its make contact named after it. The coil cut (Ctrl+X) and pasted (Ctrl+V), as to move it:
// the contact still belongs to it. Cut again and the cut undone (Ctrl+Z): the contact belongs to it again. Deleting a
// device takes the designation from its contacts; the device that comes back under its designation takes them back.
TEST_P(CoilCutRealInput, ACoilCutAndPastedOrItsCutUndoneKeepsItsContacts) {
    ASSERT_NO_FATAL_FAILURE(DrawStarter());
    ASSERT_NO_FATAL_FAILURE(Rename({coilAt_.x - 41, coilAt_.y + 21}, {"minus", "k", "1"}, "coil_renamed"));
    ASSERT_NO_FATAL_FAILURE(Rename({contactAt_.x - 41, contactAt_.y + 21}, {"k", "1"}, "contact_named"));
    auto [linked, coil] = SavedContacts();
    ASSERT_THAT(linked, ::testing::Contains(::testing::EndsWith(coil))) << "the contact joined the coil";
    const size_t joined = size_t(std::count_if(linked.begin(), linked.end(), [&](const std::string& c) {
        return c.size() >= coil.size() && c.compare(c.size() - coil.size(), coil.size(), coil) == 0;
    }));

    // The coil's body (its rectangle 20 to 40 units below the point placed) chosen with a click, cut and pasted.
    Image before = x_.WaitForStill(schematic_, layout_.pageView);
    x_.Click(schematic_, Point{coilAt_.x, coilAt_.y + 30});
    ASSERT_FALSE(x_.WaitForChange(schematic_, layout_.pageView, before).Empty()) << "the coil was not selected";
    ASSERT_TRUE(KeyChangesView("x")) << "Ctrl+X cut nothing";
    x_.Grab(schematic_).WritePNG(Shot("cut"));
    ASSERT_TRUE(KeyChangesView("v")) << "Ctrl+V pasted nothing";
    x_.MoveTo(schematic_, layout_.rest);
    x_.WaitForStill(schematic_, layout_.pageView);
    x_.Grab(schematic_).WritePNG(Shot("pasted"));
    auto [pasted, pastedCoil] = SavedContacts();
    EXPECT_EQ(size_t(std::count_if(pasted.begin(), pasted.end(),
                                   [&](const std::string& c) { return c.find(pastedCoil) != std::string::npos; })),
              joined)
        << ::testing::PrintToString(pasted) << " for the coil" << pastedCoil;

    // The pasted coil is still chosen: cut once more, and the cut undone.
    ASSERT_TRUE(KeyChangesView("x")) << "Ctrl+X cut nothing";
    ASSERT_TRUE(KeyChangesView("z")) << "Ctrl+Z brought nothing back";
    x_.MoveTo(schematic_, layout_.rest);
    x_.WaitForStill(schematic_, layout_.pageView);
    x_.Grab(schematic_).WritePNG(Shot("undone"));
    auto [undone, undoneCoil] = SavedContacts();
    EXPECT_EQ(size_t(std::count_if(undone.begin(), undone.end(),
                                   [&](const std::string& c) { return c.find(undoneCoil) != std::string::npos; })),
              joined)
        << ::testing::PrintToString(undone) << " for the coil" << undoneCoil;
}

INSTANTIATE_TEST_SUITE_P(Languages, CoilCutRealInput,
                         ::testing::Values(Language{"en", "en_GB.UTF-8", "Electrical engineering"},
                                           Language{"de", "de_DE.UTF-8", "Elektrotechnik"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });
