// A page of the fullest edition whose designation format shows signs ("man_pre": manual names with "-" in front),
// written here line by line as the page file format lays it out, goes through the open and save path of each edition
// twice: the fullest edition inserts it into a project and saves the page, the smaller editions open it in their
// page document window and save it there. Designations, wire numbers and contact images must come back as the file
// had them; nothing may gain a sign per round. Then the same page is inserted into projects of other designation
// formats, which must name the devices they already have. Last, closing one page document must leave another one
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "fileformats/page_file.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/fields.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/page_documents.h"
#include "shell/shell_state.h"
#include "support/file_bytes.h"
#include "support/page_document_windows.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"

namespace fs = std::filesystem;

namespace {

// ---- The page file, from the format's layout

// One label field of a placed symbol: its kind name, its "kind" line (empty: none) and its text.
struct FieldLine {
    std::string name, kind, text;
};

// One placed symbol: its kind name, its reference point's x, its own and its main reference's numbers as the
// fullest edition's project numbered them, and its label fields.
struct SymbolLines {
    std::string kind;
    int x;
    int sym, ref;
    std::vector<FieldLine> fields;
};

// The 256-byte file header: length 256 big-endian, the page file tag, the text-format version, the fullest
// edition's signature, a LF, the informative lines, zeros, and a LF at byte 255.
std::string FileHeader() {
    std::string h("\x00\x00\x01\x00", 4);
    h += "xDocv100QRBZ\n";
    h += "Dec 1, 2026, 9:00:00 AM\n\n\nOrvanta Zarvo\nmaker\nLinux\ntester\n";
    h.resize(255, '\0');
    h += '\n';
    return h;
}

std::string Counted(const std::string& key, const std::string& text) {
    return key + " " + std::to_string(text.size()) + "\n" + text + "\n";
}

// A page file of page `number` on A3 landscape with path columns 100 wide from x 0, its HEADER naming the
// designation format `bmk` and the conductor numbering `connum`, holding the symbols.
std::string PageFile(int number, const std::string& bmk, const std::string& connum,
                     const std::vector<SymbolLines>& symbols) {
    std::string t = FileHeader();
    // The empty preview: length 8 and 'fEnd'.
    t += std::string("\x00\x00\x00\x08", 4) + "fEnd\n";
    t += "HEADER\nrelease 2\nnumber " + std::to_string(number) +
         "\nformat A3_quer\ncreate 2026-12-01\nmodify 2026-12-01\nunit mm\nscale 1\nres 101.6\n"
         "paper 0 0 1190 842\nframe 20 20 1150 802\npaths 0 0 100 100\nzero 0 0\ndate d.M.yyyy\ngrid 5pt\n"
         "hide\noption\nconnum " +
         connum + "\nnorm DIN 40719-2\nbmk " + bmk + "\ncoding UTF8\nEND\n";
    int objects = 0;
    std::string body;
    for (const SymbolLines& s : symbols) {
        const std::string x = std::to_string(s.x);
        body += "Obj SBeg\nbound " + std::to_string(s.x - 10) + " 600 40 60\nEnd\n";
        body += "Obj Symb\npt " + x + " 620\nkind " + s.kind + "\nrect " + std::to_string(s.x - 10) +
                " 630 20 20\nsym " + std::to_string(s.sym) + "\nref " + std::to_string(s.ref) + "\next 0\nEnd\n";
        int y = 610;
        for (const FieldLine& f : s.fields) {
            body += "Obj " + f.name + "\n";
            if (!f.kind.empty()) body += "kind " + f.kind + "\n";
            // The text attributes once, before the first field: the later ones share them.
            if (objects == 0 && y == 610) body += "tfont Helvetica\ntsize 9\n";
            body += (f.name == "sQue" ? "que 1\n" : "sym " + std::to_string(s.sym) + "\n");
            body += "rect " + x + " " + std::to_string(y) + " 30 8\n";
            if (!f.text.empty()) body += Counted("text", f.text);
            body += "End\n";
            y -= 10;
        }
        body += "Obj SEnd\nEnd\n";
        objects += 3 + int(s.fields.size());
    }
    t += "OBJECTS " + std::to_string(objects) + "\n" + body + "END\nEOF\n";
    return t;
}

// The coil K1 at column 1 with its contact image, its normally open contact at column 3 showing the coil's position,
// the switch S1, the terminal X1 and three wire numbers 21 to 23, all on page 2 and shown with signs.
std::vector<SymbolLines> OnePage() {
    return {
        {"MKon_K", 150, 1, 1, {{"sKen", "", "-K1"}, {"sQue", "NO_1", "/2.3"}}},
        {"LKon_NO", 350, 2, 1, {{"sKen", "", "-K1"}, {"sLge", "", "/2.1"}, {"sAns", "0", "13"}, {"sAns", "1", "14"}}},
        {"MGer_S", 550, 3, 3, {{"sKen", "", "-S1"}}},
        {"MKle_X", 650, 4, 4, {{"sKen", "", "-X1"}}},
        {"mKab_L", 720, 5, 5, {{"sAns", "0", "21"}}},
        {"mKab_L", 750, 6, 6, {{"sAns", "0", "22"}}},
        {"mKab_L", 780, 7, 7, {{"sAns", "0", "23"}}},
    };
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The texts a page file stores in the designation, position, connection and contact-image fields, in object order,
// each with its field's code. Only these are compared: the fields' references and contact slots are entries of
// whichever record holds the page, given anew at every registration, and the frames follow the texts; the rest of a
// page's objects coming back byte for byte is the subject of the edition round trip of a drawn page.
std::vector<std::string> LabelTexts(const std::string& path) {
    std::vector<std::string> out;
    const Edition edition = EditionCurrent();
    EditionSet(Edition::Zarvo); // read as a file only: the page's words do not become the open project's
    GraphicRecord* g = GraphicCreatePage(0, 0);
    EXPECT_EQ(DocReadFile(path, g), kStatusOK) << path;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item) continue;
        const uint16_t code = ItemCode(item);
        if (code == 0xC1 || code == 0xC4 || code == 0xC5 || code == 0xC6)
            out.push_back(std::to_string(code - 0xC0) + ":" + Str(SymFieldStoredText(item)));
    }
    GraphicDispose(g);
    EditionSet(edition);
    return out;
}

// The names of the device tags in use, as the device list lists them (without signs).
std::vector<std::string> TagNames() {
    std::vector<std::string> names;
    for (uint32_t t = 1; t <= KenCount(); ++t) {
        if (KenGetUsed(t) < 1) continue;
        ShortString name;
        KenGetName(name, t, 0);
        names.push_back(Str(name));
    }
    return names;
}

// Where two saved files differ; empty when they hold the same bytes.
std::string SaveDifference(const std::string& first, const std::string& second) {
    std::string a = SavedBytes(first), b = SavedBytes(second);
    if (a == b) return {};
    size_t at = size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    return "differ at byte " + std::to_string(at) + ": \"" + a.substr(at, 60) + "\" / \"" + b.substr(at, 60) + "\"";
}

class DesignationRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::string(TestBinaryDir()) + "/designation_round_trip/";
        fs::create_directories(folder_);
    }
    void TearDown() override { EditionSet(Edition::Zarvo); }

    // A project of the fullest edition with that designation format and conductor numbering by page.
    static void OpenProject(uint32_t bmk) {
        TestProjectOpen();
        ProSetBmkFlags(bmk);
        pro.connum = 2;
        pro.norm = 0;
    }
    static void CloseProject() {
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }

    // The fullest edition: the file inserted as page 2 into a project shown with signs, the page saved as a page
    // file (the page action's save) to `to`.
    void ZarvoOpenSave(const std::string& from, const std::string& to) {
        OpenProject(kBmkShowSigns);
        const uint32_t before = PgeCount();
        EXPECT_EQ(PageInsertFile(from, 2), kStatusOK) << from;
        if (PgeCount() == before + 1) {
            EXPECT_EQ(DocWriteFile(to, PgeGetView(PgeCount())), kStatusOK) << to;
        } else {
            ADD_FAILURE() << from << " was not inserted";
        }
        CloseProject();
    }

    // A smaller edition started with the files opened in their page document windows, English texts, alerts
    // recorded and answered with their first button.
    void StartEdition(Edition edition, const std::vector<std::string>& files) {
        alerts_.clear();
        edition_.Start(edition, temp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
        ShellOpenFiles(files);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
    }
    void StopEdition() { edition_.Stop(); }
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " / " + a.informative);
        return 1;
    }
    // The page document window showing the file of that name.
    static Win* WindowOf(const std::string& file) {
        const std::string name = fs::path(file).filename().string();
        for (Win* w : WinList()) {
            if (GetWindowKind(w) != kWindowSchematic) continue;
            std::string title = WinGetTitle(w);
            if (title.find(fs::path(name).stem().string()) != std::string::npos) return w;
        }
        return nullptr;
    }

    // A smaller edition: the file opened in its window, saved there and closed. Right after opening, the page must
    // not show modified and the device tags must carry the names the page shows.
    void WindowOpenSave(Edition edition, const std::string& path, const std::string& shot) {
        StartEdition(edition, {path});
        Win* window = WindowOf(path);
        EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
        if (window == nullptr) {
            ADD_FAILURE() << path << " opened no window";
            StopEdition();
            return;
        }
        EXPECT_FALSE(WinIsModified(window)) << path << ": opened and not touched, yet modified";
        if (edition == Edition::Dornel) {
            EXPECT_EQ(TagNames(), (std::vector<std::string>{"K1", "S1", "X1"})) << path;
        }
        if (!shot.empty()) {
            EXPECT_TRUE(WriteWindowPNG(window, folder_ + shot));
        }
        EXPECT_EQ(DocSave(window), kStatusOK) << path;
        EXPECT_EQ(DocDisposeWindow(window), kStatusOK) << path;
        EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
        StopEdition();
    }

    TempFolder temp_;
    std::string folder_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
};

TEST_F(DesignationRoundTrip, EveryEditionOpensAndSavesAPageShownWithSignsWithoutChangingIt) {
    const std::string original = temp_ / "Signs.vrd";
    WriteFile(original, PageFile(2, "man_pre", "page", OnePage()));
    const std::vector<std::string> made = LabelTexts(original);
    ASSERT_EQ(made, (std::vector<std::string>{"1:-K1", "6:/2.3", "1:-K1", "4:/2.1", "5:13", "5:14", "1:-S1", "1:-X1",
                                              "5:21", "5:22", "5:23"}))
        << "the page as its lines say";

    struct Row {
        Edition edition;
        const char* name;
        // What the page holds after each round: the fullest edition's page insertion numbers the inserted page's
        // wires for its place in the project (by page: page 2 gives 200 and up); the page documents keep theirs.
        std::vector<std::string> expected;
    };
    std::vector<std::string> renumbered = made;
    renumbered[8] = "5:200";
    renumbered[9] = "5:201";
    renumbered[10] = "5:202";
    const Row rows[] = {
        {Edition::Zarvo, "zarvo", renumbered},
        {Edition::Dornel, "dornel", made},
        {Edition::Fennik, "fennik", made},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string from = original;
        for (int round = 1; round <= 2; ++round) {
            const std::string to = temp_ / (std::string(row.name) + std::to_string(round) + ".vrd");
            if (row.edition == Edition::Zarvo) {
                ZarvoOpenSave(from, to);
            } else {
                fs::copy_file(from, to);
                WindowOpenSave(row.edition, to,
                               round == 2 ? std::string(row.name) + "_signs_window.png" : std::string());
            }
            EXPECT_EQ(LabelTexts(to), row.expected) << "round " << round;
            from = to;
        }
        // Opening and saving is idempotent: the second save of the page the first one wrote holds the same bytes.
        const std::string first = temp_ / (std::string(row.name) + "1.vrd");
        EXPECT_EQ(SaveDifference(first, from), "");
    }
}

// The page inserted into projects of other designation formats that already have the devices K1, S1 and X1: the
// designations shown with signs name those devices, whatever format the project shows them in.
TEST_F(DesignationRoundTrip, InsertingAPageShownWithSignsNamesTheProjectsDevices) {
    const std::string file = temp_ / "Signs.vrd";
    WriteFile(file, PageFile(2, "man_pre", "man", OnePage()));
    struct Row {
        const char* format;
        uint32_t bmk;
    };
    const Row rows[] = {
        {"manual", 0},
        {"manual with signs", kBmkShowSigns},
        {"numbered", kBmkStyleNumbered},
        {"numbered with signs", kBmkStyleNumbered | kBmkShowSigns},
        {"manual with capitals", kBmkCapitals},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        OpenProject(row.bmk);
        pro.connum = 0;
        // Page 1 of the project places the three devices.
        const uint32_t first = PgeAddForView(GraphicCreatePage(1, 0), 0);
        ASSERT_NE(first, 0u);
        PgeMapRebuild();
        for (auto [name, kind] : {std::pair<const char*, uint32_t>{"K1", 0x1D0B}, {"S1", 0x1C13}, {"X1", 0x1B18}}) {
            Designation d{};
            ASSERT_TRUE(KenParseDesignation(d, S(name), kBmkStyleNumbered));
            d.anl = PgeGetAnl(first);
            d.ort = PgeGetOrt(first);
            const uint32_t tag = KenCreate(d, kind);
            ASSERT_NE(tag, 0u);
            KenSetName(S(name), tag);
            SymRef r{};
            r.kind = kind;
            r.pgeRef = first;
            r.lage = 11;
            r.kenRef = tag;
            ASSERT_NE(SymRefAdd(r), 0u);
        }
        EXPECT_EQ(PageInsertFile(file, 2), kStatusOK);
        EXPECT_EQ(TagNames(), (std::vector<std::string>{"K1", "S1", "X1"}));
        CloseProject();
    }
}

// Two page documents: the coil's page shows where its contact is, on the other page. Closing the contact's page
// leaves the coil's page as it was: not modified, its contact image stored as the file had it and shown from there.
TEST_F(DesignationRoundTrip, ClosingOnePageDocumentLeavesAnotherAlone) {
    const std::string coilPage = temp_ / "Coil.vrd", contactPage = temp_ / "Contact.vrd";
    WriteFile(coilPage,
              PageFile(2, "man_pre", "page", {{"MKon_K", 150, 1, 1, {{"sKen", "", "-K1"}, {"sQue", "NO_1", "/3.3"}}}}));
    WriteFile(contactPage,
              PageFile(3, "man_pre", "page",
                       {{"LKon_NO", 350, 2, 1, {{"sKen", "", "-K1"}, {"sAns", "0", "13"}, {"sAns", "1", "14"}}}}));
    StartEdition(Edition::Dornel, {coilPage, contactPage});
    Win* coil = WindowOf(coilPage);
    Win* contact = WindowOf(contactPage);
    ASSERT_NE(coil, nullptr);
    ASSERT_NE(contact, nullptr);
    EXPECT_FALSE(WinIsModified(coil));
    EXPECT_FALSE(WinIsModified(contact));
    EXPECT_EQ(DocDisposeWindow(contact), kStatusOK);
    for (int i = 0; i < 3; ++i)
        WinProcessEvents();
    EXPECT_FALSE(WinIsModified(coil)) << "closing the contact's page marked the coil's page modified";
    GraphicRecord* g = GraphicWindowRecordOf(coil)->graphic;
    std::vector<std::string> images;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item || ItemCode(item) != 0xC6) continue;
        ShortString shown;
        SymFieldGetDisplayText(g, shown, item);
        images.push_back(Str(SymFieldStoredText(item)) + " shown as " + Str(shown));
    }
    EXPECT_EQ(images, (std::vector<std::string>{"/3.3 shown as /3.3"}));
    EXPECT_TRUE(WriteWindowPNG(coil, folder_ + "coil_after_close.png"));
    EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
    StopEdition();
}

} // namespace
