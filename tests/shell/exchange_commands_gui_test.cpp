// Files imported into a drawing by their extension (text, images, foreign formats through their readers, clippings
// of unreadable versions, kinds this program does not take) and the schematic exported in the format and page range
// the dialogs ask for, the pages written by the PDF and DXF writers.
#include "shell/exchange_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "editing/undo.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/pdf.h"
#include "platform/win.h"
#include "render/selection.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "window_parts_testutil.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so a fixture's file name is simply appended to it.
const std::string kFixtures = std::string(TestSourceDir()) + "/tests/fixtures/";

// The answer clicks the dialog's own default button, so the dialog's handling runs as it would for
// a user pressing OK; kCancel does the same with the cancel button.
const DialogAnswer kOK{[](Win* d) { ControlClick(WinGetDefaultButton(d)); }, 0};
const DialogAnswer kCancel{[](Win* d) { ControlClick(WinGetCancelButton(d)); }, 0};

// Pages 4 and 1 are made, in that order and with a gap between the numbers, so the export tests
// can tell the pages in use from a run of 1 to 4.
class Exchange : public WindowPartsTest {
protected:
    void SetUp() override {
        WindowPartsTest::SetUp();
        ShowNewPage(4);
        ShowNewPage(1);
        // Taken only after both pages are shown; the import tests place their objects in this
        // record and count them there.
        g = Graphic();
        WinSetTitle(win, "Works");
    }
    // Binary mode keeps the bytes as given, which the tests of broken UTF-8 and Mac OS Roman need.
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // when the path is returned. A second call with the same name replaces the content.
    std::string File(const std::string& name, const std::string& bytes) {
        std::string path = tmp_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // An entry can stay in the index marked as deleted, so the length of the index alone would not
    // show what is on the page. The index counts from 1.
    int32_t Live() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            n += !(ObjIndexEntry(g, i)->status & kStatusDeleted);
        return n;
    }

    GraphicRecord* g = nullptr;
    // GoogleTest builds a new fixture for each test, so no test finds another's files here; the
    // cancelled export relies on the folder being empty.
    TempFolder tmp_;
    // The alerts are matched by English words. As a member, this is set before SetUp runs.
    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(Exchange, FilesThatCannotBeImportedAreToldAndAddNothing) {
    struct Case {
        const char* what;
        std::string path;
        // The first three files are refused by their extension and give the silent status; the
        // last two fail on reading and give an error status. An alert is expected in all five
        // cases.
        OSStatusCode status;
        const char* told; // in the alert's texts
    } cases[] = {
        {"no extension", File("notes", "x"), kStatusSilent, "extension is missing"},
        {"an outdated picture kind", File("old.pict", "x"), kStatusSilent, "not supported"},
        {"an unknown kind", File("notes.doc", "x"), kStatusSilent, "can not be opened"},
        {"a clipping whose version cannot be read", File("empty.vrc", ""), 1, "Open document"},
        {"a text file that is gone", tmp_ / "gone.txt", kStatusCannotOpen, "Open document"},
    };
    // Cleared once before the loop, so the check after it covers all the cases together.
    pro.flags &= ~kProModified;
    for (const Case& c : cases) {
        int32_t before = Live();
        // Queues one answer; if the import showed no alert, one would be left over below.
        AlertScript(1);
        EXPECT_EQ(FileImportByKind(c.path, g), c.status) << c.what;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << c.what << ": the user is told";
        AlertSpec shown = AlertLastShown();
        // Message and informative text are joined, so the expected words may stand in either.
        EXPECT_NE((shown.message + " " + shown.informative).find(c.told), std::string::npos)
            << c.what << ": " << shown.message << " / " << shown.informative;
        EXPECT_EQ(Live(), before) << c.what;
    }
    EXPECT_FALSE(pro.flags & kProModified);
}

TEST_F(Exchange, ImportedTextsImagesAndForeignFilesArePlacedSelected) {
    // The lower-case fixture is copied to a name with a capital extension, which must be
    // recognised all the same.
    std::string png = tmp_ / "logo.PNG";
    std::string jpeg = tmp_ / "photo.JPEG";
    fs::copy_file(kFixtures + "palette_3x2_300dpi.png", png);
    fs::copy_file(kFixtures + "red_blue_16x8_150dpi.jpg", jpeg);
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"a text file", File("notes.txt", "Motor M1\nrated 4 kW")},
        {"a PNG image by its extension in capitals", png},
        {"a JPEG image", jpeg},
        {"an SVG file through its reader",
         File("plan.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                          "viewBox=\"0 0 100 100\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"30\" "
                          "fill=\"none\" stroke=\"black\"/></svg>")},
    };
    // Each case ends with its object back on the page, so the next starts with an earlier import
    // present: from n live objects the count goes n+1, n, n+1. A selection count of 1 therefore
    // also shows that the earlier import is no longer selected.
    for (const Case& c : cases) {
        int32_t before = Live();
        pro.flags &= ~kProModified;
        EXPECT_EQ(FileImportByKind(c.path, g), kStatusOK) << c.what;
        EXPECT_EQ(Live(), before + 1) << c.what;
        EXPECT_EQ(g->selCount, 1) << c.what << ": only the imported object is selected";
        EXPECT_TRUE(pro.flags & kProModified) << c.what;
        // Stops the test before UndoPerform is called without an action.
        ASSERT_NE(UndoCurrentAction(g), nullptr) << c.what;
        UndoPerform(g);
        EXPECT_EQ(Live(), before) << c.what << ": one Undo takes the import away";
        // The same call as before: performed once it undoes the import, performed again it redoes
        // it.
        UndoPerform(g);
        EXPECT_EQ(Live(), before + 1) << c.what << ": and Redo brings it back";
    }
}

TEST_F(Exchange, ImportedTextIsWholeUTF8CharactersWithinTheLimit) {
    const std::string umlaut = "\xC3\xBC";       // 2 bytes
    const std::string euro = "\xE2\x82\xAC";     // 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // 4 bytes
    // The limit is 32000 bytes of UTF-8, cut between characters: 31999 letters and a 2-byte
    // character make 32001, so the whole character goes and 31999 bytes stay, while 31996 letters
    // and a 4-byte one fit exactly. Mac OS Roman is measured after conversion: 31999 letters and
    // \x9A are 32000 bytes in the file but 32001 as UTF-8, so that character goes too.
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"short UTF-8 stays as it is", "Motor " + umlaut + euro + clef, "Motor " + umlaut + euro + clef},
        {"exactly the limit", std::string(32000, 'a'), std::string(32000, 'a')},
        {"plain text past the limit", std::string(32010, 'a'), std::string(32000, 'a')},
        {"a 2-byte character across the limit", std::string(31999, 'a') + umlaut + "b", std::string(31999, 'a')},
        {"a 3-byte character across the limit", std::string(31998, 'a') + euro + "b", std::string(31998, 'a')},
        {"a 4-byte character across the limit", std::string(31997, 'a') + clef, std::string(31997, 'a')},
        {"a 4-byte character that just fits", std::string(31996, 'a') + clef + "b", std::string(31996, 'a') + clef},
        {"bad UTF-8 past the limit: read as Mac OS Roman", std::string(32000, 'a') + "\xFF", std::string(32000, 'a')},
        {"Mac OS Roman text", "Schalter \x9A\x80", "Schalter " + std::string("\xC3\xB6\xC3\x84")},
        {"Mac OS Roman text past the limit", std::string(31999, 'a') + "\x9A\x9Axyz", std::string(31999, 'a')},
    };
    for (const Case& c : cases) {
        int32_t before = Live();
        ASSERT_EQ(FileImportByKind(File("notes.txt", c.bytes), g), kStatusOK) << c.what;
        ASSERT_EQ(Live(), before + 1) << c.what;
        // The imported text is expected as the last entry of the index.
        const uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, ObjIndexCount(g))->offset);
        ASSERT_NE(item, nullptr) << c.what;
        std::string text(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(ItemTextLength(item)));
        EXPECT_EQ(text.size(), c.text.size()) << c.what;
        // Compared as a bool, since EXPECT_EQ would print both strings, up to 32000 characters
        // each, on a failure.
        EXPECT_TRUE(text == c.text) << c.what;
    }
}

TEST_F(Exchange, ExportAsksFormatAndPagesAndWritesThem) {
    Override<int32_t> format{prf.PrfDocExport, kExportDXF};
    // Cancelling the format dialog exports nothing and keeps the format.
    DialogScript(kCancel);
    EXPECT_EQ(FileExportSchematic(win), kStatusCancel);
    EXPECT_TRUE(fs::is_empty(tmp_.Path()));

    // PDF: the range, then the file; the chosen format is kept for the next export.
    prf.PrfDocExport = kExportPDF;
    std::string pdf = tmp_ / "Works.pdf";
    // The answers are queued before the export runs, in the order it asks: format dialog, page
    // range, then the panel for the file.
    DialogScript(kOK);
    DialogScript(kOK);
    PanelScript({pdf});
    EXPECT_EQ(FileExportSchematic(win), kStatusOK);
    EXPECT_EQ(prf.PrfDocExport, kExportPDF);
    // Reading the file back shows that it is a PDF that can be opened, not merely that something
    // was written.
    PdfDoc* doc = PdfDocCreateWithFile(pdf);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PdfDocGetPageCount(doc), 2u) << "pages 1 and 4";
    PdfDocRelease(doc);
}

// The fixture's pages have no files of their own, and a writer lets go of the pages no window shows once written: the
// DXF export has a fixture of its own.
TEST_F(Exchange, DXFExportWritesThePagesInUseIntoANewFolder) {
    // The page-range dialog's "All" writes the pages in use, 1 and 4, one file each.
    Override<int32_t> format{prf.PrfDocExport, kExportDXF};
    std::string folder = tmp_ / "Works";
    DialogScript(kOK);
    DialogScript(kOK);
    PanelScript({folder});
    EXPECT_EQ(FileExportSchematic(win), kStatusOK);
    // Both the format and the page-range dialog must have been shown.
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    std::vector<std::string> written;
    // The test does not create this folder itself; the iterator throws if the export has not made
    // it.
    for (const auto& entry : fs::directory_iterator(folder))
        written.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the comparison.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"1.dxf", "4.dxf"}));
}
