// A page of a fullest-edition project package, taken out of its package and opened alone in a page document window
// of a smaller edition, saved unchanged and saved again: the page file must come back as it was read. The page is
// written here line by line as the page file format lays it out: a coil whose contact image stores where its two
// contacts stand on the package's other pages, a page-count field with the count the package gave it, a date format
// of the package's own and the references the package numbered. Besides, an old project's page opened as an
// untitled document is read without touching the file, which belongs to its project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/win.h"
#include "render/fields.h"
#include "render/renderer.h"
#include "shell/page_actions.h"
#include "shell/page_documents.h"
#include "shell/shell_state.h"
#include "support/file_bytes.h"
#include "support/old_file_writer.h"
#include "support/page_document_windows.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"

namespace fs = std::filesystem;

namespace {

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

// Page 2 of a three-page package ("0002.vrd"), A3 landscape, dates shown as d.M.yy. The coil -K1 is the package's
// symbol reference 11, with its article type; its contact image has two slots, the package's contact slots 3 and 4,
// storing the positions of its contacts on pages 1 and 3. The page-count field holds the count the package gave it.
std::string PackagePage() {
    std::string t = FileHeader();
    // The empty preview: length 8 and 'fEnd'.
    t += std::string("\x00\x00\x00\x08", 4) + "fEnd\n";
    t += "HEADER\nrelease 2\nnumber 2\nformat A3_quer\ncreate 2026-12-01\nmodify 2026-12-01\nunit mm\nscale 1\n"
         "res 101.6\npaper 0 0 1190 842\nframe 20 20 1150 802\npaths 0 0 100 100\nzero 0 0\ndate d.M.yy\ngrid 5pt\n"
         "hide\noption\nconnum page\nnorm DIN 40719-2\nbmk man_pre\ncoding UTF8\nEND\n";
    t += "LAYERS 1\nLayer 1\nused 7\nstate std show plot\nname Layer 1\nEnd\nEND\nEXTENSION 0\nEND\n";
    std::string body;
    body += "Obj SBeg\nbound 140 589 40 61\nEnd\n";
    body += "Obj Symb\npt 150 620\nkind MKon_K\nrect 140 630 20 20\nsym 11\nref 11\next 0\ntyp 3RT2015-1BB41\nEnd\n";
    body +=
        "Obj sKen\ntfont Helvetica\ntsize 9\ntline 1\nsym 11\nrect 150 610 30 9\n" + Counted("text", "-K1") + "End\n";
    body += "Obj sQue\nkind NO_1\nque 3\nrect 150 599 25 9\n" + Counted("text", "/1.2") + "End\n";
    body += "Obj sQue\nkind NO_2\nque 4\nrect 150 589 25 9\n" + Counted("text", "/3.2") + "End\n";
    body += "Obj SEnd\nEnd\n";
    body += "Obj Feld\nkind Pge_cnt\nrect 400 40 80 12\n" + Counted("text", "3") + "End\n";
    t += "OBJECTS 7\n" + body + "END\nEOF\n";
    return t;
}

// A contact page of the package: page `number` holds the coil's normally open contact, the package's symbol
// reference `sym`, at column 2, showing where its coil stands.
std::string ContactPage(int number, int sym) {
    std::string t = FileHeader();
    t += std::string("\x00\x00\x00\x08", 4) + "fEnd\n";
    t += "HEADER\nrelease 2\nnumber " + std::to_string(number) +
         "\nformat A3_quer\ncreate 2026-12-01\nmodify 2026-12-01\nunit mm\nscale 1\nres 101.6\n"
         "paper 0 0 1190 842\nframe 20 20 1150 802\npaths 0 0 100 100\nzero 0 0\ndate d.M.yy\ngrid 5pt\n"
         "hide\noption\nconnum page\nnorm DIN 40719-2\nbmk man_pre\ncoding UTF8\nEND\n";
    t += "LAYERS 1\nLayer 1\nused 4\nstate std show plot\nname Layer 1\nEnd\nEND\nEXTENSION 0\nEND\n";
    const std::string n = std::to_string(sym);
    t += "OBJECTS 4\nObj SBeg\nbound 240 589 40 61\nEnd\n";
    t += "Obj Symb\npt 250 620\nkind LKon_NO\nrect 240 630 20 20\nsym " + n + "\nref 11\next 0\nEnd\n";
    t += "Obj sKen\ntfont Helvetica\ntsize 9\ntline 1\nsym " + n + "\nrect 250 610 30 9\n" + Counted("text", "-K1") +
         "End\nObj SEnd\nEnd\nEND\nEOF\n";
    return t;
}

// The package's index: three pages; the device K1; symbol references 1 to 10 elsewhere in the project, the first a
// contactor of its own whose two contact slots come first; the coil 11 on page 2 with its two slots, linked to its
// contacts 12 on page 1 and 13 on page 3.
std::string PackageIndex() {
    std::string t("\x00\x00\x01\x00", 4);
    t += "xProv100QRBZ\nDec 1, 2026, 9:00:00 AM\n\n\nOrvanta Zarvo\nmaker\nLinux\ntester\n";
    t.resize(255, '\0');
    t += '\n';
    t += "HEADER\nrelease 1\ncreate 2026-12-01\nmodify 2026-12-01\nconnum page\nnorm DIN 40719-2\nbmk man_pre\nEND\n";
    t += "PAGES 3\n";
    for (int p = 1; p <= 3; ++p)
        t += "Pge " + std::to_string(p) + "\nnum " + std::to_string(p) + "\nfmt A3_quer\nEnd\n";
    t += "END\nTYPES 1\nTyp 1\ncnt 1\ntyp 3RT2015-1BB41\nEnd\nEND\n";
    t += "KENNZEICHEN 2\nKen 1\nused 3\nkind MKon_K\nnum 1\ntxt K1\nEnd\nKen 2\nused 1\nkind MKon_K\nnum 9\ntxt "
         "K9\nEnd\nEND\n";
    t += "SYMBOLS 13\nSym 1\nsign 0\nkind MKon_K\nlage 1.8\npt 0 0\npge 1\nken 2\nque NO_1\nend\nque NO_2\nend\nEnd\n";
    for (int i = 2; i <= 10; ++i)
        t += "Sym " + std::to_string(i) + "\nsign 0\nkind MCom_A\nlage 0.0\npt 0 0\npge 1\nEnd\n";
    t += "Sym 11\nsign 0\nkind MKon_K\nlage 2.1\npt 150 620\npge 2\nken 1\ntyp 3RT2015-1BB41\n"
         "que NO_1\nsym 12\nend\nque NO_2\nsym 13\nend\nEnd\n";
    t += "Sym 12\nsign 0\nkind LKon_NO\nlage 1.2\npt 250 620\npge 1\nsym 11\nken 1\nEnd\n";
    t += "Sym 13\nsign 0\nkind LKon_NO\nlage 3.2\npt 250 620\npge 3\nsym 11\nken 1\nEnd\nEND\nEOF\n";
    return t;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A page file from its HEADER on: what the page holds, without the file header's time of writing and without the
// preview, which is the drawing as the edition that saved it shows the page. The day of the last change is the day
// of the save, which a save stamps.
std::vector<std::string> PageLines(const std::string& path) {
    std::string bytes = SavedBytes(path);
    size_t at = bytes.find("\nHEADER\n");
    bytes = at == std::string::npos ? bytes : bytes.substr(at + 1);
    std::vector<std::string> lines;
    for (size_t from = 0; from < bytes.size();) {
        size_t end = bytes.find('\n', from);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(from, end - from);
        lines.push_back(line.rfind("modify ", 0) == 0 ? "modify" : line);
        from = end + 1;
    }
    return lines;
}

// The contact image's positions of a page file as the fullest edition reads them.
std::vector<std::string> ContactImage(const std::string& path) {
    std::vector<std::string> out;
    const Edition edition = EditionCurrent();
    EditionSet(Edition::Zarvo);
    GraphicRecord* g = GraphicCreatePage(0, 0);
    EXPECT_EQ(DocReadFile(path, g), kStatusOK) << path;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item || ItemCode(item) != 0xC6) continue;
        out.push_back(Str(SymFieldStoredText(item)));
    }
    GraphicDispose(g);
    EditionSet(edition);
    return out;
}

// The page drawn by the renderer on white, written as PNG.
bool WritePagePNG(GraphicRecord* g, const std::string& path) {
    GfxContext* ctx = GfxViewBitmapContextCreate(600, 400);
    if (ctx == nullptr) return false;
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, 600, 400});
    PenSetMode(kModeColor);
    GraphicDrawObjects(g, ctx, 0);
    GfxContextFlush(ctx);
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    bool written = image != nullptr && GfxImageWritePNGFile(image, path);
    GfxImageRelease(image);
    GfxContextRelease(ctx);
    return written;
}

// The page file put back into its package as page 2 and the package opened in the fullest edition: the texts the
// coil's contact image shows, from the package's contact slots; the page drawn with them to `png`.
std::vector<std::string> PackageContactImage(const std::string& page, const std::string& png) {
    std::vector<std::string> out;
    TempFolder temp;
    const fs::path package = temp / "Plant.vrf";
    fs::create_directories(package);
    WriteFile(package / "main.vrm", PackageIndex());
    WriteFile(package / "0001.vrd", ContactPage(1, 12));
    fs::copy_file(page, package / "0002.vrd");
    WriteFile(package / "0003.vrd", ContactPage(3, 13));
    const Edition edition = EditionCurrent();
    EditionSet(Edition::Zarvo);
    TestProjectOpen();
    EXPECT_EQ(ProOpenMain(package.string()), kStatusOK);
    // Each page read from the package and bound to its page record, as the project's pages are.
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        GraphicRecord* page = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocReadPage(package.string(), page, PgeGetFileNumber(i)), kStatusOK) << i;
        PgeSetView(i, page);
        page->owner = int32_t(i);
    }
    GraphicRecord* g = PgeCount() >= 2 ? PgeGetView(2) : nullptr;
    for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item || ItemCode(item) != 0xC6) continue;
        ShortString shown;
        SymFieldGetDisplayText(g, shown, item);
        out.push_back(Str(shown));
    }
    if (g) {
        EXPECT_TRUE(WritePagePNG(g, png));
    }
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    TestProjectClose();
    EditionSet(edition);
    return out;
}

// Short dates as a locale that writes the month first has them.
void MonthFirstDates() {
    DateFormatTable[0] = S("M/d/yy");
    DateFormatTable[1] = S("MM/dd/yy");
    DateFormatTable[2] = S("M/d/yyyy");
    DateFormatTable[3] = S("MM/dd/yyyy");
}

class PageDocumentIdempotence : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::string(TestBinaryDir()) + "/page_document_idempotence/";
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (edition_.Running()) edition_.Stop();
        EditionSet(Edition::Zarvo);
    }

    // A smaller edition started with the files opened in their page document windows; alerts recorded and answered
    // with their first button. The user's locale writes short dates month first.
    void StartEdition(Edition edition, const std::vector<std::string>& files) {
        alerts_.clear();
        edition_.Start(edition, temp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
        MonthFirstDates();
        ShellOpenFiles(files);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
    }
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " / " + a.informative);
        return 1;
    }
    static std::vector<Win*> Schematics() {
        std::vector<Win*> out;
        for (Win* w : WinList())
            if (GetWindowKind(w) == kWindowSchematic) out.push_back(w);
        return out;
    }

    // The file opened alone in the edition's window, saved there unchanged and closed.
    void OpenSaveClose(Edition edition, const std::string& path, const std::string& shot) {
        StartEdition(edition, {path});
        std::vector<Win*> windows = Schematics();
        EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
        if (windows.size() != 1) {
            ADD_FAILURE() << path << " opened " << windows.size() << " windows";
            edition_.Stop();
            return;
        }
        Win* window = windows[0];
        EXPECT_FALSE(WinIsModified(window)) << path << ": opened and not touched, yet modified";
        if (!shot.empty()) {
            EXPECT_TRUE(WriteWindowPNG(window, folder_ + shot));
        }
        EXPECT_EQ(DocSave(window), kStatusOK) << path;
        EXPECT_EQ(DocDisposeWindow(window), kStatusOK) << path;
        EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
        edition_.Stop();
    }

    TempFolder temp_;
    std::string folder_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
};

TEST_F(PageDocumentIdempotence, APackagePageOpenedAloneIsSavedAsItWasRead) {
    const std::string original = temp_ / "0002.vrd";
    WriteFile(original, PackagePage());
    ASSERT_EQ(ContactImage(original), (std::vector<std::string>{"/1.2", "/3.2"}));
    // In its package the coil's contact image shows where the package's contacts stand, whatever the page stores.
    std::string bare = PackagePage();
    for (const char* text : {"text 4\n/1.2\n", "text 4\n/3.2\n"})
        bare.erase(bare.find(text), std::string(text).size());
    WriteFile(temp_ / "bare.vrd", bare);
    ASSERT_EQ(PackageContactImage(temp_ / "bare.vrd", folder_ + "package_page.png"),
              (std::vector<std::string>{"/1.2", "/3.2"}));
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        const std::string name = edition == Edition::Dornel ? "dornel" : "fennik";
        SCOPED_TRACE(name);
        const std::string first = temp_ / (name + "1.vrd"), second = temp_ / (name + "2.vrd");
        fs::copy_file(original, first);
        OpenSaveClose(edition, first, "");
        fs::copy_file(first, second);
        OpenSaveClose(edition, second, name + "_package_page.png");
        // The page's lines as the package wrote them: contact positions, page count, date format, references and
        // article type, whatever the edition shows of them.
        EXPECT_EQ(PageLines(first), PageLines(original));
        // The second save holds the bytes of the first, preview included, apart from the times of writing.
        const std::string a = SavedBytes(first), b = SavedBytes(second);
        EXPECT_TRUE(a == b) << "the saves differ from byte "
                            << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
        // Back in its package, the page shows its coil's contact image from the package's contacts.
        EXPECT_EQ(ContactImage(second), (std::vector<std::string>{"/1.2", "/3.2"}));
        EXPECT_EQ(PackageContactImage(second, folder_ + name + "_back_in_package.png"),
                  (std::vector<std::string>{"/1.2", "/3.2"}));
    }
    // The fullest edition opens a page file alone as a page of the open project: saved, opened and saved again, it
    // gives the same bytes and keeps the page's date pattern.
    std::string from = original;
    for (int round = 1; round <= 2; ++round) {
        const std::string to = temp_ / ("zarvo" + std::to_string(round) + ".vrd");
        TestProjectOpen();
        MonthFirstDates();
        EXPECT_EQ(PageInsertFile(from, 2), kStatusOK);
        EXPECT_EQ(DocWriteFile(to, PgeGetView(PgeCount())), kStatusOK);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
        from = to;
    }
    const std::vector<std::string> lines = PageLines(from);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "date d.M.yy"), lines.end());
    const std::string a = SavedBytes(temp_ / "zarvo1.vrd"), b = SavedBytes(from);
    EXPECT_TRUE(a == b) << "the fullest edition's saves differ from byte "
                        << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
}

TEST_F(PageDocumentIdempotence, AnOldProjectsPageOpensUntitledAndStaysAsItWas) {
    const std::string project = temp_ / "Motor.vrm", page = temp_ / "Motor_001.vrp";
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        SCOPED_TRACE(edition == Edition::Dornel ? "dornel" : "fennik");
        // The bytes written are the bytes compared: the file header carries the time it was built.
        const std::string before = OldSamplePage(1);
        WriteFile(project, OldSampleProject());
        WriteFile(page, before);
        WriteFile(temp_ / "Motor_003.vrp", OldSamplePage(3));
        StartEdition(edition, {page});
        EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
        std::vector<Win*> windows = Schematics();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(WindowCopyProxyURL(windows[0]), "") << "an untitled document has no file";
        GraphicRecord* g = PageDocumentGraphic(windows[0]);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(ObjIndexCount(g), 0);
        edition_.Stop();
        EXPECT_TRUE(ReadBytes(page) == before) << "the old page was rewritten";
        EXPECT_EQ(FileReadVersion(page), kFileVersionOld1);
        EXPECT_FALSE(fs::exists(temp_ / "*Motor_001.vrp"));
    }
}

} // namespace
