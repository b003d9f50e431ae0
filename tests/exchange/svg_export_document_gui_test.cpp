// The SVG export of a page document: one file named after the document, through the save panel or into a folder,
// accepted by xmllint; a cancelled panel writes nothing.
#include "exchange/svg_export_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/window_layer.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "support/document_window.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"
#include "support/x_input.h"
#include "svg_testutil.h"

namespace {

// Runs the document export through its two entry points: SVGExportDocumentToFolder, which picks
// the file name itself, and SVGExportDocument, which asks a save panel whose answer PanelScript
// supplies beforehand. The tests work in temporary folders and judge the returned status together
// with the files found on disk. Where xmllint or rsvg-convert is not installed, the checks that
// need it are left out and the others still run.
TEST(SVGExportDocument, OneFileNamedAfterTheDocument) {
    TempFolder temp;
    std::string xmllint = SVGTestFindTool("xmllint");
    std::ofstream(temp / "motor.vrd") << "page";
    // The page format in brackets is not part of the name: wiring_002 (DIN A3) gives
    // wiring_002.svg. A slash turns into an underscore, and a name starting with a dot gets one in
    // front.
    struct Case {
        const char* what;
        const char* proxy; // file the document was read from; none: an untitled or imported document
        const char* title;
        const char* file;
    } cases[] = {
        {"a page file's document", "motor.vrd", "motor (DIN A4)", "motor.svg"},
        {"an imported page without a file", nullptr, "wiring_002 (DIN A3)", "wiring_002.svg"},
        {"a title that is no file name", nullptr, "a/b (DIN A4)", "a_b.svg"},
        {"a title naming a hidden file", nullptr, "..x (DIN A4)", "_..x.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentWindow doc;
        WinSetTitle(doc.window, c.title);
        if (c.proxy) WindowSetProxyURL(doc.window, temp / c.proxy);
        std::string folder = temp / "out";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(SVGExportDocumentToFolder(doc.window, folder), kStatusOK);
        std::string file = folder + "/" + c.file;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        // Exactly one file: nothing numbered, no second copy.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
        if (!xmllint.empty()) {
            EXPECT_EQ(SVGTestLint(xmllint, file, temp.Path()), "");
        }
        // The next case creates the folder again, so its count of one file is not disturbed by
        // this case's output.
        std::filesystem::remove_all(folder);
    }
}

TEST(SVGExportDocument, TheSavePanelProposesTheDocumentsNameAndACancelWritesNothing) {
    TempFolder temp;
    std::ofstream(temp / "motor.vrd") << "page";
    DocumentWindow doc;
    WinSetTitle(doc.window, "motor (DIN A4)");
    WindowSetProxyURL(doc.window, temp / "motor.vrd");
    std::string chosen = temp / "chosen.svg";
    // The answer has to be set before the export asks for it.
    PanelScript({chosen});
    EXPECT_EQ(SVGExportDocument(doc.window), kStatusOK);
    // Comparing five characters leaves open whether the proposed name carries an extension.
    EXPECT_EQ(PanelLastOptions().defaultName.substr(0, 5), "motor");
    EXPECT_EQ(PanelLastOptions().allowedTypes, std::vector<std::string>{"svg"});
    EXPECT_TRUE(std::filesystem::exists(chosen));
    std::string xmllint = SVGTestFindTool("xmllint");
    if (!xmllint.empty()) {
        EXPECT_EQ(SVGTestLint(xmllint, chosen, temp.Path()), "");
    }
    // The file drawn, to look at: the line and the text of the page.
    std::string rsvg = SVGTestFindTool("rsvg-convert");
    // The target lies outside the temporary folder and may remain from an earlier run; without
    // overwrite_existing the copy would then throw.
    std::filesystem::copy_file(chosen, xinput::ScreenshotPath("svg_export_document.svg"),
                               std::filesystem::copy_options::overwrite_existing);
    if (!rsvg.empty()) {
        EXPECT_TRUE(SVGTestRenderSVG(rsvg, chosen, xinput::ScreenshotPath("svg_export_document.png"), 595, 842,
                                     temp.Path()));
    }

    // An empty path plays the cancelled panel.
    PanelScript({""});
    EXPECT_EQ(SVGExportDocument(doc.window), kStatusCancel);
    int svgFiles = 0;
    // The iterator does not descend into subfolders, and motor.vrd fails the extension test, so
    // the count stays at the one file from the first export.
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        svgFiles += entry.path().extension() == ".svg";
    EXPECT_EQ(svgFiles, 1) << "chosen.svg only";
}

TEST(SVGExportDocument, AFolderThatCannotTakeTheFileReportsIt) {
    TempFolder temp;
    DocumentWindow doc;
    WinSetTitle(doc.window, "motor (DIN A4)");
    EXPECT_NE(SVGExportDocumentToFolder(doc.window, temp / "missing"), kStatusOK);
    // A window without a page writes nothing.
    Win* bare = WinCreate(WinOptions{});
    // The folder exists this time, so the status comes from the window having no page. A failed
    // EXPECT does not leave the test, and the window is still disposed of.
    EXPECT_EQ(SVGExportDocumentToFolder(bare, temp.Path()), kStatusCancel);
    WinDispose(bare);
}

} // namespace
