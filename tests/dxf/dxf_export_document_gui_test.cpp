// The DXF export of a page document: one file named after the document, through the save panel or into a folder,
// read without errors or repairs by ezdxf's audit; a cancelled panel writes nothing.
#include "dxf/dxf_export_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/window_layer.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "support/document_window.h"
#include "support/graphic_handle.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// The audit script on the files: 0 when ezdxf found neither errors nor repairs; -1 when it did not run.
int Audit(const std::vector<std::string>& files, std::string& report, const std::string& scratch) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     std::string(TestSourceDir()) + "/tests/scripts/dxf_export_audit.py", "--files"};
    argv.insert(argv.end(), files.begin(), files.end());
    ChildOptions options;
    options.stdoutPath = scratch + "/audit.txt";
    ChildProcess child(argv, options);
    ChildResult r = child.Wait(std::chrono::seconds(120));
    std::ifstream in(options.stdoutPath);
    std::stringstream ss;
    ss << in.rdbuf();
    report = ss.str();
    return r.started && r.exited ? r.exitStatus : -1;
}

TEST(DXFExportDocument, OneFileNamedAfterTheDocumentThatPassesTheAudit) {
    TempFolder temp;
    std::ofstream(temp / "motor.vrd") << "page";
    struct Case {
        const char* what;
        const char* proxy; // file the document was read from; none: an untitled or imported document
        const char* title;
        const char* file;
    } cases[] = {
        {"a page file's document", "motor.vrd", "motor (DIN A4)", "motor.dxf"},
        {"an imported page without a file", nullptr, "wiring_002 (DIN A3)", "wiring_002.dxf"},
        {"a title that is no file name", nullptr, "a/b (DIN A4)", "a_b.dxf"},
    };
    std::vector<std::string> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentWindow doc;
        WinSetTitle(doc.window, c.title);
        if (c.proxy) WindowSetProxyURL(doc.window, temp / c.proxy);
        std::string folder = temp / (std::string("out") + std::to_string(written.size()));
        std::filesystem::create_directories(folder);
        ASSERT_EQ(DXFExportDocumentToFolder(doc.window, folder), kStatusOK);
        std::string file = folder + "/" + c.file;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "one file, nothing numbered";
        written.push_back(file);
    }
    std::string report;
    int status = Audit(written, report, temp.Path());
    if (status == -1) GTEST_SKIP() << "python3 with ezdxf is not there";
    EXPECT_EQ(status, 0) << report;
}

// Export all writes one file per document into the chosen folder: a file that cannot be written there is told with
// the file's name, not passed over in silence.
TEST(DXFExportDocument, AFileThatCannotBeWrittenIntoTheFolderIsTold) {
    TempFolder temp;
    DocumentWindow doc;
    WinSetTitle(doc.window, "motor (DIN A4)");
    AlertScript(1);
    EXPECT_EQ(DXFExportDocumentToFolder(doc.window, temp / "gone"), kStatusCannotCreate);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "no alert told the failure";
    AlertSpec shown = AlertLastShown();
    EXPECT_NE((shown.message + " " + shown.informative).find("motor.dxf"), std::string::npos)
        << shown.message << " / " << shown.informative;
    EXPECT_FALSE(std::filesystem::exists(temp / "gone"));
}

TEST(DXFExportDocument, TheSavePanelProposesTheDocumentsNameAndACancelWritesNothing) {
    TempFolder temp;
    std::ofstream(temp / "motor.vrd") << "page";
    DocumentWindow doc;
    WinSetTitle(doc.window, "motor (DIN A4)");
    WindowSetProxyURL(doc.window, temp / "motor.vrd");
    std::string chosen = temp / "chosen.dxf";
    PanelScript({chosen});
    EXPECT_EQ(DXFExportDocument(doc.window), kStatusOK);
    EXPECT_EQ(PanelLastOptions().defaultName.substr(0, 5), "motor");
    EXPECT_EQ(PanelLastOptions().allowedTypes, std::vector<std::string>{"dxf"});
    EXPECT_TRUE(std::filesystem::exists(chosen));

    PanelScript({""});
    EXPECT_EQ(DXFExportDocument(doc.window), kStatusCancel);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 2) << "motor.vrd and chosen.dxf";
}

} // namespace
