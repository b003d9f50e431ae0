// Page documents of the middle and smallest editions, in the program's own windows: New with its dialog and the
// untitled names, Open by extension and by the kind in the header, a file already open brought to the front, Save,
// Save As with the title's paper suffix and the Window menu kept sorted, Close with its question, Quit stopped by a
// cancel; a full page map and a failed registration open nothing and say so. Every case runs in both editions.
#include "shell/page_documents.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/file_header.h"
#include "fileformats/page_document_files.h"
#include "fileformats/page_file.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/shell_state.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/menu_shot.h"
#include "support/old_file_writer.h"
#include "support/overrides.h"
#include "support/page_document_windows.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/alerts.h"
#include "ui/dialog_toolkit.h"
#include "ui/menu_build.h"

namespace fs = std::filesystem;

namespace {

// One alert as the user saw it.
struct Shown {
    std::string message, informative;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "\"" << s.message << "\" / \"" << s.informative << "\"";
}

class PageDocuments : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        // The Window menu is built in the language of the start; the tests read English item titles only for the
        // documents, which carry their own names.
        edition_.Start(GetParam(), tmp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
    }
    void TearDown() override { edition_.Stop(); }

    // Records the alert; answers with the next queued button, else the first.
    int Answer(const AlertSpec& a) {
        alerts_.push_back({a.message, a.informative});
        if (answers_.empty()) return 1;
        int button = answers_.front();
        answers_.erase(answers_.begin());
        return button;
    }
    // What AlertFileMessage shows for the file and message.
    Shown FileMessage(const std::string& path, int32_t message) {
        std::vector<Shown> saved = alerts_;
        AlertFileMessage(path, message);
        Shown shown = alerts_.back();
        alerts_ = saved;
        return shown;
    }

    bool Smallest() const { return GetParam() == Edition::Fennik; }

    // The schematic windows, front to back.
    static std::vector<Win*> Documents() { return PageDocumentWindows(); }
    static std::vector<std::string> Titles() { return PageDocumentTitles(); }
    static GraphicRecord* Page(Win* w) { return PageDocumentGraphic(w); }
    // The Window menu's document items (those tagged with a document window's number) from the edition's first
    // position, in menu order, with their check marks ("*name").
    static std::vector<std::string> MenuDocuments() { return WindowMenuDocumentItems(); }
    // The position of the document's item (from 1), 0 when it has none.
    static int MenuPosition(Win* w) {
        Menu* menu = MenuFindInMainMenu(263);
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
            if (MenuItemGetTag(MenuGetItem(menu, i)) == int64_t(WindowGetNumber(w))) return i;
        return 0;
    }

    // A page file with the number and paper format, written as the program writes its pages.
    std::string WritePage(const std::string& name, int16_t number, int16_t format = 0) {
        std::string path = tmp_ / name;
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), uint16_t(format));
        GraphicAddDefaultLayer(g);
        EXPECT_EQ(DocWriteFile(path, g), kStatusOK);
        GraphicDispose(g);
        return path;
    }
    // A file whose header carries the kind (bytes 4 to 7, big-endian) and version.
    std::string WriteKind(const std::string& name, uint32_t kind, uint32_t version = kFileVersionText) {
        std::string path = tmp_ / name;
        std::string bytes(kFileHeaderSize, '\0');
        if (kind <= 999) {
            // Files of older versions begin with their kind, little-endian.
            bytes[0] = char(kind & 0xFF);
            bytes[1] = char(kind >> 8);
        } else {
            bytes[2] = char(kFileHeaderSize >> 8); // the header's length, big-endian
            for (int i = 0; i < 4; ++i) {
                bytes[size_t(4 + i)] = char(kind >> (24 - 8 * i));
                bytes[size_t(8 + i)] = char(version >> (24 - 8 * i));
            }
        }
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // File > New answered with OK in its dialog; the page number the dialog proposed (-1: it has no number field).
    int32_t NewWithOK() {
        int32_t proposed = -1;
        DialogScript({[&](Win* d) {
                          proposed = Control(d, 6) ? std::atoi(Text(d, 6).c_str()) : -1;
                          PressOK(d);
                      },
                      0});
        FileNewCommand();
        return proposed;
    }

    TempFolder tmp_;
    std::vector<Shown> alerts_;
    std::vector<int> answers_;
    PageDocumentEdition edition_;
};

std::string EditionName(const ::testing::TestParamInfo<Edition>& info) {
    return info.param == Edition::Fennik ? "Smallest" : "Middle";
}

// ---- Titles

TEST(PageDocumentTitles, TheNameLosesItsNativeExtensionAndGainsTheNineCharacterPaperSuffix) {
    struct Case {
        const char* file;
        int16_t format;
        const char* title;
    } cases[] = {
        {"x.vrd", 1, "x (DIN A3)"},
        {"x.vrd", 0, "x (DIN A4)"},
        {"x.vrd", 4 | 8, "x (DIN A0)"},
        {"x.vrd", 7, "x (DIN A-)"},
        {"drawing.svg", 2, "drawing.svg (DIN A2)"},
        {"untitled 2", 0, "untitled 2 (DIN A4)"},
        {"a.vrp", 3, "a (DIN A1)"},
        {"a.vdr", 0, "a.vdr (DIN A4)"},
        {".vrd", 0, ".vrd (DIN A4)"},
    };
    for (const Case& c : cases) {
        std::string title = DocWindowTitle(c.file, c.format);
        EXPECT_EQ(title, c.title) << c.file;
        EXPECT_EQ(title.size() - DocTitleName(c.file).size(), 9u) << c.file;
    }
}

// ---- New

TEST_P(PageDocuments, NewNamesUntitledDocumentsAndStartsAgainWhenNoneIsOpen) {
    int16_t format = pro.newPageFormat;
    if (Smallest()) {
        EXPECT_EQ(format, 0) << "the smallest edition starts with A4 portrait";
    }
    int32_t first = NewWithOK();
    int32_t second = NewWithOK();
    ASSERT_EQ(Documents().size(), 2u);
    if (Smallest()) {
        EXPECT_EQ(first, -1) << "the smallest edition's dialog has no page-number field";
        EXPECT_EQ(second, -1);
        for (Win* w : Documents())
            EXPECT_EQ(Page(w)->pageNumber, 0);
        EXPECT_EQ(PgeMapFindFree(), 1) << "a page without a number takes no map entry";
    } else {
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
        EXPECT_EQ(Page(Documents()[0])->pageNumber, 2);
        EXPECT_EQ(PgeMapFindFree(), 3);
    }
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{DocWindowTitle("untitled 2", format), DocWindowTitle("untitled", format)}));
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"untitled", "*untitled 2"})) << "the front one checked";
    for (Win* w : Documents())
        EXPECT_FALSE(WinIsModified(w));
    EXPECT_TRUE(alerts_.empty());

    // Closing every document starts the names again, though the counter had grown.
    for (Win* w : Documents())
        ASSERT_EQ(WindowCloseByKind(w), kStatusOK);
    EXPECT_TRUE(MenuDocuments().empty());
    NewWithOK();
    EXPECT_EQ(Titles(), (std::vector<std::string>{DocWindowTitle("untitled", format)}));
}

TEST_P(PageDocuments, NewTakesTheChosenFormatAndProposesItNextTime) {
    DialogScript({[&](Win* d) {
                      DialogSetPopupIndex(Content(d), 8, 1); // A3
                      PressOK(d);
                  },
                  0});
    FileNewCommand();
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Page(Documents()[0])->pageFormat & 7, 1);
    EXPECT_EQ(Titles()[0], "untitled (DIN A3)");
    EXPECT_EQ(pro.newPageFormat & 7, 1);
    // Cancel ends New with nothing made.
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    FileNewCommand();
    EXPECT_EQ(Documents().size(), 1u);
}

// ---- Open

// The middle edition's article master takes the article files: a CSV file is imported into a new article window, and
// an article database of the older kind, named without extension, is renamed and shown in the article window. (The
// smallest edition, which has none, refuses both with message 833 above.)
TEST_P(PageDocuments, TheMiddleEditionsArticleFilesGoToTheArticleMaster) {
    if (Smallest()) GTEST_SKIP() << "the smallest edition has no article master";
    std::ofstream(tmp_ / "list.csv") << "Type;Denotation\nK1;Contactor\n";
    ShellOpenFiles({tmp_ / "list.csv"});
    EXPECT_TRUE(Documents().empty());
    ASSERT_NE(ArtWindowGet(), nullptr);
    EXPECT_EQ(ListRecordOf(ArtWindowGet())->rowCount, 1);
    answers_ = {3}; // the import is not kept
    ListCloseWindow(ArtWindowGet());
    ASSERT_EQ(ArtWindowGet(), nullptr);
    ArtFree();

    ArtCreateTable();
    ArtIndexRebuild();
    const int32_t record = ArtAppendRecord();
    ASSERT_GT(record, 0);
    ArtReplaceField(ShortStringFrom("K1"), record, 4);
    ArtSetURL(tmp_ / "saved.vra");
    ASSERT_EQ(ArtSaveFile(nullptr), 0);
    ArtFree();
    artDatabase.file.clear();
    fs::rename(tmp_ / "saved.vra", tmp_ / "Older");
    alerts_.clear();
    ShellOpenFiles({tmp_ / "Older"});
    for (const Shown& a : alerts_)
        ADD_FAILURE() << a.message << " " << a.informative;
    EXPECT_FALSE(fs::exists(tmp_ / "Older"));
    ASSERT_NE(ArtWindowGet(), nullptr);
    EXPECT_EQ(WindowCopyProxyURL(ArtWindowGet()), tmp_ / "Older.vra");
    EXPECT_EQ(ListRecordOf(ArtWindowGet())->rowCount, 1);
    ListCloseWindow(ArtWindowGet());
    ArtFree();
}

TEST_P(PageDocuments, FilesOpenByTheirExtensionOrTheKindInTheirHeader) {
    // What each file does: a message (its number), or a document with that title.
    struct Case {
        std::string file;
        int32_t middle; // message in the middle edition, 0 opens a document, -1 goes to the article master
        int32_t smallest;
    };
    WritePage("page.vrd", 4);
    WritePage("old.vrp", 4);
    WritePage("page.svg", 1); // not SVG markup: cannot be read
    std::vector<Case> cases = {
        {"project.vrf", 833, 833}, {"clip.vrc", 835, 835}, {"drawing.DWG", 853, 853},
        {"list.csv", -1, 833}, // the smallest edition has no article master
        {"unknown.xyz", 841, 841}, {"plain", 841, 841},    {"old512", 790, 790},
        {"old1792", 790, 790},     {"project", 833, 833},  {"clipping", 835, 835},
        {"articles", -1, 833},     {"symbol47", 788, 788}, {"symbol57", 789, 789},
    };
    std::ofstream(tmp_ / "project.vrf") << "x";
    std::ofstream(tmp_ / "clip.vrc") << "x";
    std::ofstream(tmp_ / "drawing.DWG") << "x";
    std::ofstream(tmp_ / "list.csv") << "x";
    std::ofstream(tmp_ / "unknown.xyz") << "x";
    std::ofstream(tmp_ / "plain") << "nothing a header would say";
    WriteKind("old512", 512);
    WriteKind("old1792", 1792);
    WriteKind("project", FourCC("ePro"));
    WriteKind("clipping", FourCC("eClp"));
    WriteKind("articles", FourCC("eArt"));
    WriteKind("symbol47", FourCC("SYM2"), 4);
    WriteKind("symbol57", FourCC("SYM2"), 5);
    for (const Case& c : cases) {
        std::string path = tmp_ / c.file;
        int32_t message = Smallest() ? c.smallest : c.middle;
        if (message < 0) continue;
        alerts_.clear();
        ShellOpenFiles({path});
        std::string shown = fs::exists(path) ? path : path + ".vra";
        ASSERT_EQ(alerts_.size(), 1u) << c.file;
        const Shown first = alerts_[0]; // FileMessage's own alert moves the list
        EXPECT_EQ(first, FileMessage(shown, message)) << c.file << " should answer " << message;
        EXPECT_TRUE(Documents().empty()) << c.file;
    }

    // A page file opens with its name; an old page opens untitled with the first free number.
    alerts_.clear();
    ShellOpenFiles({tmp_ / "page.vrd", tmp_ / "old.vrp"});
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(Titles(), (std::vector<std::string>{"untitled 2 (DIN A4)", "page (DIN A4)"}));
    EXPECT_EQ(WindowCopyProxyURL(Documents()[1]), tmp_ / "page.vrd");
    EXPECT_EQ(WindowCopyProxyURL(Documents()[0]), "") << "an old page has no file of its own";
    EXPECT_EQ(Page(Documents()[0])->pageNumber, 1) << "the first free number";

    // A page file without extension, by its kind: renamed with ".vrd" and opened; 'ePge' opens untitled.
    std::string bare = tmp_ / "bare";
    fs::copy_file(tmp_ / "page.vrd", bare);
    {
        std::fstream f(bare, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        f.write("eDoc", 4);
    }
    std::string oldPage = tmp_ / "oldpage";
    fs::copy_file(tmp_ / "page.vrd", oldPage);
    {
        std::fstream f(oldPage, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        f.write("ePge", 4);
    }
    ShellOpenFiles({bare, oldPage});
    if (Smallest()) {
        EXPECT_TRUE(alerts_.empty());
    } else {
        // The renamed copy carries page 4 as page.vrd does.
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_NE(alerts_[0].informative.find("number 4 "), std::string::npos) << alerts_[0].informative;
    }
    alerts_.clear();
    EXPECT_TRUE(fs::exists(bare + ".vrd"));
    EXPECT_FALSE(fs::exists(bare));
    EXPECT_TRUE(fs::exists(oldPage)) << "an old page is not renamed";
    ASSERT_EQ(Documents().size(), 4u);
    EXPECT_EQ(WinGetTitle(Documents()[1]), "bare (DIN A4)");
    EXPECT_EQ(Page(Documents()[0])->pageNumber, 2);

    // An SVG file that cannot be read opens nothing and says so.
    ShellOpenFiles({tmp_ / "page.svg"});
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(Documents().size(), 4u);
}

// An old page holding a blue line, a red text and a rectangle filled light grey, opened as a document, is drawn
// in its colours as the same page converted on disk and then opened is: the converted page's document words come
// with it, the colour word among them.
TEST_P(PageDocuments, AnOldPageOpensInItsColoursAsItsConvertedFileDoes) {
    constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kGrey = 0xC8C8C8;
    OldPageContent content;
    content.layers = {{3, 0x300, "Layer", {}}};
    auto width = OldItem(34, BigBytes{}.U32(0x40000)); // 4 points wide, so that the colour shows in a rendering
    content.objects.push_back({0xA2,
                               "line",
                               OldItems({width, OldItem(36, BigBytes{}.U32(kBlue)),
                                         OldItem(162, BigBytes{}.Fixed(60).Fixed(80).Fixed(400).Fixed(80))}),
                               {}});
    content.objects.push_back(
        {0xA4,
         "rect",
         OldItems({OldItem(48, BigBytes{}.U16(0).U16(1).U32(kGrey)), OldRectItem(164, 60, 160, 300, 200)}),
         {}});
    content.objects.push_back({0xAE,
                               "text",
                               OldItems({OldItem(64, BigBytes{}.U16(0).U16(0).U32(36u << 16).U16(0).U16(256).U32(kRed)),
                                         OldRectItem(174, 60, 420, 300, 60, BigBytes{}.U16(0).U16(0).PStr("MMMMMM"))}),
                               {}});
    std::string old = tmp_ / "coloured", converted = tmp_ / "converted.vrd";
    std::ofstream(old, std::ios::binary) << OldPageFile(content);
    fs::copy_file(old, converted);
    ASSERT_EQ(DocConvertFileInPlace(converted), kStatusOK);

    // The colours each window draws: how many pixels of its picture are nearly the line's blue, the text's red and
    // the fill's grey.
    struct Inks {
        long blue = 0, red = 0, grey = 0;
    };
    auto inks = [&](Win* w, const std::string& name) {
        std::string folder = std::string(TestBinaryDir()) + "/page_documents/";
        fs::create_directories(folder);
        std::string png = folder + name + (Smallest() ? "_fennik" : "_dornel") + ".png";
        Inks n;
        EXPECT_TRUE(WriteWindowPNG(w, png));
        cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(s);
            const uint8_t* data = cairo_image_surface_get_data(s);
            int stride = cairo_image_surface_get_stride(s);
            // The grey is told from the grey around the sheet by a narrow reach.
            auto near = [](uint32_t a, uint32_t b, int reach) {
                for (int shift : {0, 8, 16})
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > reach) return false;
                return true;
            };
            for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
                for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
                    uint32_t px = 0;
                    std::memcpy(&px, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
                    px &= 0xFFFFFF;
                    n.blue += near(px, kBlue, 24);
                    n.red += near(px, kRed, 24);
                    n.grey += near(px, kGrey, 4);
                }
        }
        cairo_surface_destroy(s);
        return n;
    };

    ShellOpenFiles({converted});
    ASSERT_EQ(Documents().size(), 1u) << (alerts_.empty() ? "" : alerts_[0].message + alerts_[0].informative);
    Win* fromFile = Documents()[0];
    ShellOpenFiles({old});
    ASSERT_EQ(Documents().size(), 2u);
    Win* opened = Documents()[0];
    ASSERT_NE(opened, fromFile);
    EXPECT_EQ(GraphicWindowRecordOf(opened)->option & kModeColor, kModeColor) << "drawn in colour";
    EXPECT_EQ(GraphicWindowRecordOf(opened)->option, GraphicWindowRecordOf(fromFile)->option);
    EXPECT_EQ(pro.option & kModeColor, kModeColor);
    // Both windows draw the same inks: the line and the text in their colours, the rectangle filled grey.
    Inks shown = inks(opened, "old_page_opened"), fromDisk = inks(fromFile, "old_page_converted");
    EXPECT_GT(fromDisk.blue, 100);
    EXPECT_GT(fromDisk.red, 100);
    EXPECT_GT(fromDisk.grey, 10000);
    EXPECT_NEAR(double(shown.blue), double(fromDisk.blue), 0.02 * double(fromDisk.blue));
    EXPECT_NEAR(double(shown.red), double(fromDisk.red), 0.02 * double(fromDisk.red));
    EXPECT_NEAR(double(shown.grey), double(fromDisk.grey), 0.02 * double(fromDisk.grey));
    // Saved, the opened page writes the colours and fill the converter wrote.
    std::string saved = tmp_ / "saved.vrd";
    ASSERT_EQ(DocWriteFile(saved, Page(opened)), kStatusOK);
    auto colourLines = [](const std::string& path) {
        std::vector<std::string> lines;
        std::istringstream in(ReadBytes(path));
        for (std::string line; std::getline(in, line);)
            for (const char* key : {"lcolor", "fcolor", "tcolor", "fkind", "option"})
                if (line.rfind(key, 0) == 0) {
                    // Words are compared, not the blanks between them.
                    std::istringstream words(line);
                    std::string word, joined;
                    while (words >> word)
                        joined += (joined.empty() ? "" : " ") + word;
                    lines.push_back(joined);
                }
        return lines;
    };
    std::vector<std::string> written = colourLines(converted);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(colourLines(saved), written);
    EXPECT_TRUE(alerts_.empty());
}

TEST_P(PageDocuments, AFileAlreadyOpenComesToTheFrontAndASharedPageNumberIsTold) {
    std::string a = WritePage("a.vrd", 5), b = WritePage("b.vrd", 5, 1);
    ShellOpenFiles({a});
    EXPECT_TRUE(alerts_.empty());
    ShellOpenFiles({b});
    if (Smallest()) {
        EXPECT_TRUE(alerts_.empty()) << "the smallest edition opens it without a word";
    } else {
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_NE(alerts_[0].informative.find("page number 5 is already open"), std::string::npos)
            << alerts_[0].informative;
    }
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b (DIN A3)", "a (DIN A4)"}));
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"a.vrd", "*b.vrd"}));
    alerts_.clear();
    ShellOpenFiles({a});
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(Titles(), (std::vector<std::string>{"a (DIN A4)", "b (DIN A3)"}))
        << "a came to the front, nothing opened";

    // The Window menu's item brings its document to the front.
    Menu* menu = MenuFindInMainMenu(263);
    MenuItemPerform(MenuGetItem(menu, MenuPosition(Documents()[1])));
    EXPECT_EQ(Titles()[0], "b (DIN A3)");
    // Closing either leaves the other's number marked.
    ASSERT_EQ(WindowCloseByKind(Documents()[0]), kStatusOK);
    EXPECT_NE(PgeMapGet(5), 0u);
    EXPECT_NE(PgeMapFindFree(), 5);
}

// ---- Save, Save As, Close, Quit

TEST_P(PageDocuments, SaveAndSaveAsWriteThePageAndRenameItsWindowAndItem) {
    std::string a = WritePage("a.vrd", 3, 1), b = WritePage("b.vrd", 4);
    ShellOpenFiles({b, a});
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"*a.vrd", "b.vrd"}));
    Win* doc = Documents()[0];
    ASSERT_EQ(WinGetTitle(doc), "a (DIN A3)");

    // Save writes in place and clears the mark.
    std::string before = ReadBytes(a);
    Page(doc)->modifyDate = 0;
    WindowSetModified(doc, true);
    FileSaveCommand();
    EXPECT_FALSE(WinIsModified(doc));
    EXPECT_NE(Page(doc)->modifyDate, 0u) << "saved today";
    EXPECT_NE(ReadBytes(a), before);

    // Save As to c.vrd: a new file, the window renamed, its item moved behind b and checked.
    WindowSetModified(doc, true);
    std::string c = tmp_ / "c.vrd";
    PanelScript({c});
    FileSaveAsCommand();
    EXPECT_EQ(PanelLastOptions().defaultName, "a");
    EXPECT_TRUE(fs::exists(c));
    EXPECT_EQ(WinGetTitle(doc), "c (DIN A3)");
    EXPECT_EQ(WindowCopyProxyURL(doc), c);
    EXPECT_FALSE(WinIsModified(doc));
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"b.vrd", "*c.vrd"}));
    GraphicRecord* reread = GraphicCreatePage(0, 0);
    ASSERT_EQ(DocReadFile(c, reread), kStatusOK);
    EXPECT_EQ(reread->pageNumber, 3);
    EXPECT_EQ(reread->pageFormat & 7, 1);
    GraphicDispose(reread);

    // Save As cancelled: 128, nothing changes.
    PanelScript({});
    EXPECT_EQ(DocSaveAs(doc), kStatusCancel);
    EXPECT_EQ(WinGetTitle(doc), "c (DIN A3)");

    // An untitled document's Save asks for a name, proposing its title without the suffix. Two documents opened
    // before it: it is the third.
    pro.newPageFormat = 0;
    NewWithOK();
    Win* untitled = Documents()[0];
    std::string d = tmp_ / "d.vrd";
    PanelScript({d});
    EXPECT_EQ(DocSave(untitled), kStatusOK);
    EXPECT_EQ(PanelLastOptions().defaultName, "untitled 3");
    EXPECT_EQ(WinGetTitle(untitled), "d (DIN A4)");
    MenuUpdateFront();
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"b.vrd", "c.vrd", "*d.vrd"}));
}

TEST_P(PageDocuments, ASaveThatFailsKeepsTheDocumentModifiedAndOpen) {
    std::string a = WritePage("a.vrd", 3);
    ShellOpenFiles({a});
    Win* doc = Documents()[0];
    WindowSetModified(doc, true);
    fs::remove(a);
    fs::create_directory(a); // a folder where the file was: the rename into place fails
    answers_ = {1};          // Save
    EXPECT_NE(WindowCloseByKind(doc), kStatusOK);
    EXPECT_EQ(alerts_.size(), 2u) << "the question, then the write error";
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_TRUE(WinIsModified(doc));
}

TEST_P(PageDocuments, CloseAsksAboutAModifiedDocumentAndQuitStopsAtACancel) {
    std::string a = WritePage("a.vrd", 1), b = WritePage("b.vrd", 2);
    ShellOpenFiles({a, b});
    Win* docB = Documents()[0];
    Win* docA = Documents()[1];
    std::string bytesA = ReadBytes(a);

    // An unmodified document closes without a question.
    ShellOpenFiles({WritePage("c.vrd", 3)});
    ASSERT_EQ(WindowCloseByKind(Documents()[0]), kStatusOK);
    EXPECT_TRUE(alerts_.empty());

    WindowSetModified(docA, true);
    WindowSetModified(docB, true);
    // Quit: b is asked first; Cancel stops the quit with both open.
    answers_ = {kSaveChangesCancel};
    EXPECT_EQ(AppQuitClosingWindows(), kStatusCancel);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].message.find("b.vrd"), std::string::npos) << alerts_[0].message;
    EXPECT_EQ(Documents().size(), 2u);

    // Close b with Don't Save: closed, its file untouched, its item gone.
    alerts_.clear();
    std::string bytesB = ReadBytes(b);
    answers_ = {kSaveChangesDontSave};
    FileCloseCommand();
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(Documents(), std::vector<Win*>{docA});
    EXPECT_EQ(ReadBytes(b), bytesB);
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"*a.vrd"}));
    // Close a with Save: written, then closed.
    answers_ = {kSaveChangesSave};
    FileCloseCommand();
    EXPECT_TRUE(Documents().empty());
    EXPECT_NE(ReadBytes(a), bytesA);
    EXPECT_TRUE(MenuDocuments().empty());
    EXPECT_EQ(PgeMapFindFree(), 1) << "every page number released";
}

// ---- Faults: a full page map, a registration that fails

TEST_P(PageDocuments, WithEveryPageNumberTakenNewAndOpenAsUntitledSaySoAndOpenNothing) {
    std::string old = WritePage("old.vrp", 4);
    for (uint32_t n = 1; n <= 999; ++n) {
        if (Smallest())
            PgeMapSet(n);
        else
            PgeMapSet(n, 1);
    }
    AtScopeEnd clear([] { PgeMapClear(); });
    ASSERT_EQ(PgeMapFindFree(), 0);
    Shown full;
    {
        std::vector<Shown> saved = alerts_;
        ShortString most = ShortStringFrom(" 999");
        AlertMessage(kMessagePageArrayFull, &most);
        full = alerts_.back();
        alerts_ = saved;
    }
    EXPECT_NE(full.informative.find("999"), std::string::npos) << full.informative;

    if (!Smallest()) {
        // New: told before its dialog, nothing made.
        DialogScript({[](Win* d) {
                          if (Control(d, 1)) PressOK(d);
                      },
                      0});
        FileNewCommand();
        EXPECT_EQ(DialogScriptedLeft(), 1u) << "the dialog was not shown";
        EXPECT_EQ(alerts_, std::vector<Shown>{full});
        EXPECT_TRUE(Documents().empty());
        alerts_.clear();
    }
    ShellOpenFiles({old});
    EXPECT_EQ(alerts_, std::vector<Shown>{full});
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(MenuDocuments().empty());
}

int FailRegistration(GraphicRecord*) {
    return 41;
}
int FailNewRegistration(GraphicRecord*, int32_t, int32_t) {
    return 41;
}

TEST_P(PageDocuments, AWindowWhoseRegistrationFailedIsClosedWithAnAlert) {
    std::string a = WritePage("a.vrd", 6), old = WritePage("old.vrp", 6);
    DocRegistry failing;
    failing.registerOpened = FailRegistration;
    failing.registerNew = FailNewRegistration;
    DocRegistry saved = DocRegistryInstall(failing);
    AtScopeEnd restore([saved] { DocRegistryInstall(saved); });

    for (const std::string& path : {a, old}) {
        alerts_.clear();
        ShellOpenFiles({path});
        EXPECT_EQ(alerts_.size(), 1u) << path;
        EXPECT_TRUE(Documents().empty()) << path << ": no window is left on a released record";
        EXPECT_TRUE(MenuDocuments().empty()) << path;
    }
    alerts_.clear();
    NewWithOK();
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_TRUE(Documents().empty());
    // With no page window open, New counts untitled windows from 0 again; the one that failed is not counted.
    EXPECT_EQ(DocUntitledCounter(kWindowSchematic), 0);

    // With the edition's registration back, the same file opens.
    DocRegistryInstall(saved);
    alerts_.clear();
    ShellOpenFiles({a});
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(Documents().size(), 1u);
}

// ---- Screenshots: two documents and the Window menu, in German and English

TEST_P(PageDocuments, TwoDocumentsAndTheWindowMenuInGermanAndEnglish) {
    struct Language {
        uint16_t code;
        const char* suffix;
    } languages[] = {{kLanguageGerman, "de"}, {kLanguageEnglish, "en"}};
    std::string a = WritePage("Motor.vrd", 1, 1), b = WritePage("Anlage.vrd", 2);
    for (const Language& l : languages) {
        for (Win* w : Documents())
            ASSERT_EQ(DocDisposeWindow(w), kStatusOK);
        UILanguages[0] = l.code;
        MenuBarSet(nullptr);
        AppBuildMenus();
        ShellOpenFiles({a, b});
        ASSERT_EQ(Documents().size(), 2u);
        Menu* menu = MenuFindInMainMenu(263);
        ASSERT_NE(menu, nullptr);
        MenuUpdateFront();
        std::vector<std::string> items = MenuDocuments();
        for (std::string& item : items)
            if (!item.empty() && item[0] == '*') item.erase(0, 1);
        EXPECT_EQ(items, (std::vector<std::string>{"Anlage.vrd", "Motor.vrd"}));
        std::string edition = Smallest() ? "fennik" : "dornel";
        std::string folder = std::string(TestBinaryDir()) + "/page_documents/";
        fs::create_directories(folder);
        std::string shot = folder + "window_menu_" + edition + "_" + l.suffix + ".png";
        EXPECT_TRUE(WriteMenuPNG(menu, shot));
        std::string window = folder + "window_" + edition + "_" + l.suffix + ".png";
        EXPECT_TRUE(WriteWindowPNG(Documents()[0], window));
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, PageDocuments, ::testing::Values(Edition::Dornel, Edition::Fennik), EditionName);

} // namespace
