// A new user of the page-document editions places symbols from the shipped library: the edition program runs as a
// separate process with empty configuration and data folders on the test's X server, on an empty page file, and the
// test reaches it only through real clicks and keys. The library window opens at the start on the default library
// (the user's own copy); a click on a cell chooses the symbol and the page's placing tool, a click into the page
// places it. A contactor coil and a make contact land on the page with the label fields the library gave them: the
// coil's pins and its contact image with the pins of its contacts, the contact's pins. The middle edition gives the
// coil a device tag and writes its designation into the field; the smallest edition fills no field from elsewhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/designations.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/page_format.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "shell/preferences.h"
#include "support/real_program.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace fs = std::filesystem;

namespace {

using namespace xinput;

// The library window: its first cell (cells of 128 points under the two bars, 54 points high), the bar beside its
// buttons (a click there brings the window forward without choosing anything), and its grid.
constexpr Point kFirstCell{64, 118};
constexpr Point kLibraryBar{200, 20};
constexpr Rect kGrid{0, 54, 256, 256};

// One placed symbol as the saved page file holds it: its kind word and, per label field tag, the stored texts.
struct PlacedSymbol {
    std::string kind;
    std::map<std::string, std::vector<std::string>> fields;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The symbols of a page file, in the order they were placed; each label field block after a symbol's "Obj Symb"
// belongs to it.
std::vector<PlacedSymbol> PlacedSymbols(const std::string& path) {
    std::vector<PlacedSymbol> symbols;
    std::istringstream in(ReadText(path));
    std::string block;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        if (key == "Obj") {
            block = value.substr(0, value.find('_'));
            if (block == "Symb") symbols.push_back(PlacedSymbol{});
            if (!symbols.empty() && block.size() == 4 && (block[0] == 's' || block[0] == 'q'))
                symbols.back().fields[block].push_back("");
        } else if (key == "kind" && block == "Symb" && !symbols.empty()) {
            symbols.back().kind = value;
        } else if (key == "text" && !symbols.empty() && symbols.back().fields.count(block)) {
            std::string text(size_t(std::atoi(value.c_str())), '\0');
            in.read(text.data(), std::streamsize(text.size()));
            in.ignore(1);
            symbols.back().fields[block].back() = text;
        }
    }
    return symbols;
}

class DefaultLibraryEditionPlacingRealInput : public ::testing::TestWithParam<const char*> {
protected:
    // Writes an empty A4 page, as the edition's File > New makes it with the preferences of a new user (the page
    // file carries the designation display flags it was made with).
    void WriteEmptyPage(const std::string& path) {
        PrfRecord defaults;
        PrfSetDefaults(defaults);
        const uint32_t bmk = pro.bmk, compact = pro.bmkCompact;
        ProSetBmkFlags(defaults.PrfKenFmtIdx);
        GraphicRecord* g = GraphicCreatePage(1, uint16_t(kPaperA4 | kPaperLandscape));
        ASSERT_NE(g, nullptr);
        GraphicAddDefaultLayer(g);
        g->flags = 0xFFFF; // every kind of label field shown, as on a new page
        g->owner = 0;
        OSStatusCode written = DocWriteFile(path, g);
        GraphicDispose(g);
        pro.bmk = bmk;
        pro.bmkCompact = compact;
        ASSERT_EQ(written, 0);
    }

    // Starts the edition on the page file and waits for its library window and the page's window (whose title
    // holds `title`), both drawn and still.
    void Start(const std::string& page, const std::string& title, const ProgramLanguage& language = {},
               const std::string& libraryTitle = "Electrical engineering") {
        page_ = page;
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        // No modifier key left down by an earlier case on this server: a click with one held means something else.
        for (const char* key : {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R", "Super_L", "Meta_L"})
            x_.KeyUp(key);
        wm_ = std::make_unique<WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        program_ = std::make_unique<Program>(ProgramPath(GetParam()), std::vector<std::string>{page_},
                                             LanguageEnvironment(language));
        ASSERT_TRUE(program_->Started());
        library_ = x_.WaitForWindow(program_->Pid(), libraryTitle);
        ASSERT_NE(library_, 0u) << "the library window did not open on the default library\n" << program_->Errors();
        schematic_ = x_.WaitForWindow(program_->Pid(), title);
        ASSERT_NE(schematic_, 0u) << "the page did not open\n" << program_->Errors();
        ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
        // The page window stands beside the library window; where its page lies is taken from the window itself.
        Rect frame = x_.Frame(schematic_);
        whole_ = Rect{0, 0, frame.w, frame.h};
        ASSERT_FALSE(x_.WaitForStill(schematic_, whole_).Empty());
    }

    // Saves the page by its key and waits until its file changed.
    void Save() {
        std::string saved = ReadText(page_);
        ASSERT_TRUE(x_.WaitForFocus(schematic_));
        x_.Key("s", {"Control_L"});
        ASSERT_TRUE(WaitUntil([&] {
            std::string now = ReadText(page_);
            return now != saved && now.find("EOF") != std::string::npos;
        })) << "the page was not saved\n"
            << program_->Errors();
    }

    void TearDown() override {
        program_.reset();
        wm_.reset();
    }

    std::string Shot(const std::string& what) const {
        return ScreenshotPath(std::string("default_library_") + GetParam() + "_" + what + ".png");
    }

    // Shows the group of that letter (typed into the library window), chooses its first symbol with a click and
    // places it with a click at the point of the page window.
    void PlaceFirstOfGroup(const std::string& letter, Point at) {
        Image before = x_.Grab(library_, kGrid);
        x_.Click(library_, kLibraryBar);
        ASSERT_TRUE(x_.WaitForFocus(library_)) << "the library window did not come forward";
        x_.Key(letter);
        ASSERT_FALSE(x_.WaitForChange(library_, kGrid, before).Empty()) << "group " << letter << " is not shown";
        x_.Click(library_, kFirstCell);
        ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
        Image page = x_.Grab(schematic_, whole_);
        x_.Click(schematic_, at);
        ASSERT_FALSE(x_.WaitForChange(schematic_, whole_, page).Empty())
            << "nothing was placed from group " << letter << "\n"
            << program_->Errors();
    }

    XSession x_;
    std::unique_ptr<WindowManager> wm_;
    TempFolder tmp_;
    std::unique_ptr<Program> program_;
    std::string page_;
    XWindow library_ = 0, schematic_ = 0;
    Rect whole_;
};

} // namespace

TEST_P(DefaultLibraryEditionPlacingRealInput, ACoilAndAContactFromTheLibraryLandOnThePage) {
    std::string page = tmp_ / "circuit.vrd";
    ASSERT_NO_FATAL_FAILURE(WriteEmptyPage(page));
    ASSERT_NO_FATAL_FAILURE(Start(page, "circuit"));
    // The shipped library became the user's own copy in the data folder the program was given.
    EXPECT_TRUE(fs::is_regular_file(program_->Folder() / "data/orvanta/Symbols.vrl/ET/D/001.vrs"));
    x_.Grab(library_).WritePNG(Shot("library"));

    // The coil (group D, contactors and relays) left of the page's middle, the make contact (group E) right of it.
    const Point middle{whole_.w / 2, whole_.h / 2};
    ASSERT_NO_FATAL_FAILURE(PlaceFirstOfGroup("d", Point{middle.x - 120, middle.y - 40}));
    x_.Grab(schematic_).WritePNG(Shot("coil"));
    ASSERT_NO_FATAL_FAILURE(PlaceFirstOfGroup("e", Point{middle.x + 120, middle.y - 40}));
    Image placed = x_.WaitForStill(schematic_, whole_);
    ASSERT_FALSE(placed.Empty());
    placed.WritePNG(Shot("placed"));

    // Saved by its key: the page file holds what the page shows.
    ASSERT_NO_FATAL_FAILURE(Save());
    std::vector<PlacedSymbol> symbols = PlacedSymbols(page_);
    ASSERT_EQ(symbols.size(), 2u);
    const PlacedSymbol& coil = symbols[0];
    const PlacedSymbol& contact = symbols[1];
    EXPECT_EQ(coil.kind, "MKon_K");
    EXPECT_EQ(contact.kind, "LKon_NC");
    // Both keep the fields the library gave them: designation and location of the coil with its two connections
    // and its contact image of seven contacts with their pins (three main contacts, two make and two break
    // contacts); designation and position of the contact.
    EXPECT_EQ(coil.fields.count("sKen"), 1u);
    EXPECT_EQ(coil.fields.count("sOrt"), 1u);
    ASSERT_EQ(coil.fields.count("sAns"), 1u);
    EXPECT_EQ(coil.fields.at("sAns"), (std::vector<std::string>{"A1", "A2"}));
    ASSERT_EQ(coil.fields.count("sQue"), 1u);
    EXPECT_EQ(coil.fields.at("sQue").size(), 7u);
    ASSERT_EQ(coil.fields.count("qPin"), 1u);
    EXPECT_EQ(coil.fields.at("qPin"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "13", "14", "21", "22", "31", "32", "43", "44"}));
    EXPECT_EQ(contact.fields.count("sKen"), 1u);
    EXPECT_EQ(contact.fields.count("sLge"), 1u);
    ASSERT_EQ(contact.fields.count("sAns"), 1u);
    EXPECT_EQ(contact.fields.at("sAns"), (std::vector<std::string>{"13", "14"}));

    const std::string designation = coil.fields.at("sKen")[0];
    if (std::string(GetParam()) == "orvanta-dornel") {
        // The middle edition gives the placed coil a device tag of its letter and writes its designation into the
        // field (in the default form of a new user's preferences, by the page and the place on it).
        EXPECT_NE(designation.find('K'), std::string::npos) << designation;
    } else {
        // The smallest edition derives nothing: the fields keep the library's empty texts.
        EXPECT_EQ(designation, "");
        EXPECT_EQ(contact.fields.at("sKen")[0], "");
    }
}

// A page made from the A4 frame's page template: the edition opens it, a coil placed on it makes it changed, and
// its saving stores what the title block's fields show: the page's own number and dates (the project's texts are
// the page's own here, empty until typed in).
TEST_P(DefaultLibraryEditionPlacingRealInput, APageInTheFrameTemplateFillsItsTitleBlockFromThePage) {
    std::string page = tmp_ / "Frame-A4-landscape.vrd";
    fs::copy_file(std::string(TestBinaryDir()) + "/Templates/en/Frame A4 landscape.vrd", page);
    ASSERT_NO_FATAL_FAILURE(Start(page, "Frame-A4"));
    const Point middle{whole_.w / 2, whole_.h / 2};
    ASSERT_NO_FATAL_FAILURE(PlaceFirstOfGroup("d", Point{middle.x - 120, middle.y - 120}));
    x_.WaitForStill(schematic_, whole_).WritePNG(Shot("frame"));
    ASSERT_NO_FATAL_FAILURE(Save());
    // The field objects with their kind word and stored text.
    std::map<std::string, std::string> fields;
    std::istringstream in(ReadText(page_));
    bool field = false;
    std::string kind;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        if (key == "Obj") {
            field = value == "Feld";
            kind.clear();
        } else if (field && key == "kind") {
            // "Pge_cre" and "Pge_mod" without their date pattern
            kind = value.rfind("Pge_cre", 0) == 0 || value.rfind("Pge_mod", 0) == 0 ? value.substr(0, 7) : value;
            fields[kind];
        } else if (field && key == "text") {
            std::string text(size_t(std::atoi(value.c_str())), '\0');
            in.read(text.data(), std::streamsize(text.size()));
            in.ignore(1);
            fields[kind] = text;
        }
    }
    EXPECT_EQ(fields.size(), 9u) << "the title block's fields";
    EXPECT_EQ(fields["Pge_num"], "1") << "the page number";
    EXPECT_FALSE(fields["Pge_cre"].empty()) << "the creation date";
    EXPECT_FALSE(fields["Pge_mod"].empty()) << "the modification date";
}

INSTANTIATE_TEST_SUITE_P(Editions, DefaultLibraryEditionPlacingRealInput, ::testing::Values("orvanta-dornel", "orvanta-fennik"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(8);
                         });

namespace {

// The middle edition on a page made from the shipped A4 frame template, in the interface languages: the page
// document takes the template's designation format.
class TemplateContactPositionsRealInput : public DefaultLibraryEditionPlacingRealInput {};

struct TemplateLanguage {
    ProgramLanguage language;
    const char* library; // the default sector's name: the library window's title
    const char* frame;   // the A4 frame's template in that language
};

// A symbol's reference point and, per label field tag, the stored frames (x, y, w, h in record coordinates) of a
// saved page file, in the order placed.
struct SymbolFrames {
    std::vector<float> point;
    std::map<std::string, std::vector<std::vector<float>>> rects;
};

std::vector<SymbolFrames> SymbolFramesOf(const std::string& path) {
    std::vector<SymbolFrames> symbols;
    std::istringstream in(ReadText(path));
    std::string block;
    auto numbers = [](const std::string& value) {
        std::vector<float> out;
        std::istringstream v(value);
        for (float f; v >> f;)
            out.push_back(f);
        return out;
    };
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        if (key == "Obj") {
            block = value.substr(0, value.find('_'));
            if (block == "Symb") symbols.push_back(SymbolFrames{});
        } else if (key == "pt" && block == "Symb" && !symbols.empty()) {
            symbols.back().point = numbers(value);
        } else if (key == "rect" && !symbols.empty() && block.size() == 4 && block[0] == 's') {
            symbols.back().rects[block].push_back(numbers(value));
        }
    }
    return symbols;
}

} // namespace

// A coil and a make contact placed from the library on a page made from the frame template; the contact given the
// coil's designation by a double-click on its designation field and the name typed. The saved page shows the coil's
// designation with its sign and, beside the contact, where the coil stands ("/1.3"): the template's format numbers
// the devices, and a contact's position field is shown.
TEST_P(TemplateContactPositionsRealInput, AContactNamedAfterItsCoilShowsWhereTheCoilIs) {
    const TemplateLanguage cases[] = {
        {{"en", "en_GB.UTF-8"}, "Electrical engineering", "Frame A4 landscape"},
        {{"de", "de_DE.UTF-8"}, "Elektrotechnik", "Rahmen A4 quer"},
    };
    for (const TemplateLanguage& c : cases) {
        SCOPED_TRACE(c.language.language);
        std::string page = tmp_ / (c.language.language + "-page.vrd");
        fs::copy_file(std::string(TestBinaryDir()) + "/Templates/" + c.language.language + "/" + c.frame + ".vrd",
                      page);
        ASSERT_NO_FATAL_FAILURE(Start(page, c.language.language + "-page", c.language, c.library));
        const Point middle{whole_.w / 2, whole_.h / 2};
        const Point coilAt{middle.x - 150, middle.y - 60}, contactAt{middle.x + 90, middle.y + 40};
        ASSERT_NO_FATAL_FAILURE(PlaceFirstOfGroup("d", coilAt));
        ASSERT_NO_FATAL_FAILURE(PlaceFirstOfGroup("e", contactAt));
        ASSERT_NO_FATAL_FAILURE(Save());
        std::vector<SymbolFrames> placed = SymbolFramesOf(page_);
        ASSERT_EQ(placed.size(), 2u);
        ASSERT_EQ(placed[0].point.size(), 2u);
        ASSERT_EQ(placed[1].point.size(), 2u);
        // Window pixels per document unit on each axis, from where the two clicks put the two symbols (the page's
        // y runs upwards in the file).
        const float sx = float(contactAt.x - coilAt.x) / (placed[1].point[0] - placed[0].point[0]);
        const float sy = float(contactAt.y - coilAt.y) / (placed[1].point[1] - placed[0].point[1]);
        auto onScreen = [&](float x, float y) {
            return Point{contactAt.x + int(std::lround((x - placed[1].point[0]) * sx)),
                         contactAt.y + int(std::lround((y - placed[1].point[1]) * sy))};
        };
        ASSERT_EQ(placed[1].rects.count("sKen"), 1u);
        const std::vector<float>& ken = placed[1].rects.at("sKen")[0];
        ASSERT_EQ(ken.size(), 4u);
        const Point field = onScreen(ken[0] + ken[2] / 2, ken[1] + ken[3] / 2);
        Image before = x_.WaitForStill(schematic_, whole_);
        x_.DoubleClickField(schematic_, field);
        ASSERT_FALSE(x_.WaitForChange(schematic_, whole_, before).Empty())
            << "the contact's designation field did not open";
        ASSERT_TRUE(x_.TypeText("-K1"));
        x_.Key("Return");
        ASSERT_NO_FATAL_FAILURE(Save());
        x_.MoveTo(schematic_, Point{whole_.w - 10, 12});
        x_.WaitForStill(schematic_, whole_)
            .WritePNG(ScreenshotPath("template_contact_positions_" + c.language.language + ".png"));
        std::vector<PlacedSymbol> symbols = PlacedSymbols(page_);
        ASSERT_EQ(symbols.size(), 2u);
        ASSERT_EQ(symbols[0].fields.count("sKen"), 1u);
        EXPECT_EQ(symbols[0].fields.at("sKen")[0], "-K1") << "numbered, with its sign";
        ASSERT_EQ(symbols[1].fields.count("sLge"), 1u);
        EXPECT_THAT(symbols[1].fields.at("sLge")[0], ::testing::MatchesRegex("/1\\.[0-9]+"))
            << "the contact's position field names the coil's place";
        EXPECT_NE(ReadText(page_).find("bmk knn_pre_upr_din"), std::string::npos);
        program_.reset();
        wm_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(MiddleEdition, TemplateContactPositionsRealInput, ::testing::Values("orvanta-dornel"));
