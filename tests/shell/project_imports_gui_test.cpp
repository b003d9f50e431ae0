// PDF documents reaching the program through the File menu: a page imported into the shown page after the page
// dialog (one undo step, or one picture), and new projects made from a PDF's pages, opened in the schematic window;
// failures told, cancels silent.
#include "shell/project_imports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "editing/undo.h"
#include "exchange/pdf_import_command.h"
#include "fileformats/pdf_export.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/exchange_commands.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/project_lifecycle.h"
#include "shell/schematic_window.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"

namespace fs = std::filesystem;

namespace {

// Page dialog 8210 and range dialog 8150: their controls by tag.
constexpr int64_t kPageField = 6, kFirstField = 8, kLastField = 10, kPicturesBox = 11;

// Wraps an action as a scripted dialog answer with the second member left at 0. Each action given
// here ends by pressing OK or Cancel itself, so the dialog always closes.
DialogAnswer Answer(std::function<void(Win*)> act) {
    return {std::move(act), 0};
}
// The page dialog answered with editable objects instead of the picture it offers first.
const DialogAnswer kAsObjects = Answer([](Win* d) {
    // The box starts checked, so OK alone would bring the page in as a single picture. Clearing it
    // first makes the import create separate objects.
    ControlSetValue(Control(d, kPicturesBox), 0);
    PressOK(d);
});
const DialogAnswer kOK = Answer(PressOK);
const DialogAnswer kCancel = Answer(PressCancel);

// SamplePdf leaves the sample project open behind it, and the tests build on that. A test that
// must start without a project closes the window first.
class ProjectImports : public ProjectWindowTest {
protected:
    // The sample's pages written as a PDF through the program's own export.
    std::string SamplePdf() {
        // A function that returns a string cannot use the ASSERT macros, so a failed opening shows
        // as a null ProjectWindow and gives an empty path.
        OpenSample();
        if (!ProjectWindow) return {};
        std::string pdf = tmp_ / "Works.pdf";
        // The export asks for its target through the save panel, so the answer has to be queued
        // before the command runs.
        PanelScript({pdf});
        EXPECT_EQ(WindowExportPDF(ProjectWindow, PageRangeRecord{1, 2, 2}), kStatusOK);
        EXPECT_TRUE(fs::is_regular_file(pdf));
        return pdf;
    }
    // A new, empty page shown in the window (the new-page dialog taken as it comes).
    void ShowEmptyPage() {
        // Queued before the command, because the dialog runs inside PageNewCommand.
        DialogScript(kOK);
        PageNewCommand(ProjectWindow);
        // The tests count from zero objects on this page. A fatal failure here leaves only this
        // helper, not the test that called it.
        ASSERT_EQ(Live(), 0);
    }
};

} // namespace

TEST_F(ProjectImports, APdfPageImportedAsObjectsIsOneUndoStep) {
    std::string pdf = SamplePdf();
    ShowEmptyPage();
    // Adding the empty page has already marked the project modified. With the flag cleared,
    // finding it set later proves that the import itself sets it.
    pro.flags &= ~kProModified;
    DialogScript(kAsObjects);
    ASSERT_EQ(FileImportByKind(pdf, Shown()), kStatusOK);
    // Zero answers left means that the page dialog really ran and used the queued one.
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    // Kept because Undo empties the page, and Redo must bring back exactly this many.
    int32_t made = Live();
    EXPECT_GT(made, 20) << "the page's lines, rectangles and paths come in as objects";
    EXPECT_EQ(LiveSelected(), made) << "the import is the selection";
    EXPECT_TRUE(pro.flags & kProModified);
    Screenshot("pdf_import_objects");

    UndoPerform(Shown());
    EXPECT_EQ(Live(), 0) << "one Undo takes the whole page away";
    // UndoPerform works as a toggle: called straight after an undo, it does the undone step again.
    UndoPerform(Shown());
    EXPECT_EQ(Live(), made) << "and Redo brings all of it back";
}

TEST_F(ProjectImports, ThePageDialogAsItComesPlacesOnePictureAndCancelAddsNothing) {
    std::string pdf = SamplePdf();
    ShowEmptyPage();
    // Start values that the dialog cannot show: pages count from 1, and the box holds 0 or 1. If
    // the action never ran, the checks below would fail.
    int32_t askedPage = 0, askedPictures = -1;
    DialogScript(Answer([&](Win* d) {
        // The offered values are read before anything is typed, so they are the dialog's defaults
        // and not the test's own input.
        askedPage = std::atoi(Text(d, kPageField).c_str());
        askedPictures = ControlGetValue(Control(d, kPicturesBox));
        TypeOver(d, kPageField, "2");
        PressOK(d);
    }));
    ASSERT_EQ(FileImportByKind(pdf, Shown()), kStatusOK);
    EXPECT_EQ(askedPage, 1);
    EXPECT_EQ(askedPictures, 1) << "the picture is offered first";
    // Fatal, because the entry looked up next is taken to be this one picture.
    ASSERT_EQ(Live(), 1);
    GraphicRecord* g = Shown();
    // Object entries are numbered from 1, so the count is also the index of the last entry.
    ObjectEntry* picture = ObjIndexEntry(g, ObjIndexCount(g));
    EXPECT_EQ(ObjStatusKind(picture->status), kKindPict);
    EXPECT_TRUE(picture->status & kStatusSelected);
    Screenshot("pdf_import_picture");

    CountAlerts();
    DialogScript(kCancel);
    // The page already holds the picture from the first import, so an unchanged count of 1 shows
    // that the cancelled import added nothing.
    EXPECT_EQ(FileImportByKind(pdf, Shown()), kStatusCancel);
    EXPECT_EQ(Live(), 1);
    EXPECT_TRUE(alerts_.empty()) << "a cancel is not told";
}

TEST_F(ProjectImports, FilesThatAreNoPdfDocumentsAreToldAndAddNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    ShowEmptyPage();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text with a PDF name", "Motor M1, rated 4 kW"},
        {"a PDF cut off after its header", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog"},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        std::string path = tmp_ / "broken.pdf";
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the import reads them. Truncating removes the previous case's content from the
        // shared name.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // Started again for each case, so that alerts_ holds only what this file caused.
        CountAlerts();
        EXPECT_NE(FileImportByKind(path, Shown()), kStatusOK) << c.what;
        EXPECT_EQ(DialogScriptedLeft(), 0u) << c.what << ": no page is asked for";
        // Fatal, because the next check reads alerts_[0].
        ASSERT_EQ(alerts_.size(), 1u) << c.what;
        EXPECT_NE(alerts_[0].find("broken.pdf"), std::string::npos) << c.what << ": " << alerts_[0];
        EXPECT_EQ(Live(), 0) << c.what;
    }
}

// A page of the outside corpus imported as objects into a window; skipped without the corpus.
TEST_F(ProjectImports, ACorpusPdfPageComesInAsObjects) {
    const char* corpus = std::getenv("ORVANTA_PDF_CORPUS");
    if (!corpus) GTEST_SKIP() << "ORVANTA_PDF_CORPUS is not set";
    std::string pdf = std::string(corpus) + "/real/alphatrans.pdf";
    // A corpus folder without this file skips the test too, instead of failing it.
    if (!fs::is_regular_file(pdf)) GTEST_SKIP() << pdf << " is not there";
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    ShowEmptyPage();
    DialogScript(kAsObjects);
    ASSERT_EQ(FileImportByKind(pdf, Shown()), kStatusOK);
    EXPECT_GE(Live(), 3) << "the overlapping rectangles at least";
    EXPECT_EQ(LiveSelected(), Live());
    Screenshot("pdf_import_corpus");
    UndoPerform(Shown());
    EXPECT_EQ(Live(), 0);
}

TEST_F(ProjectImports, APdfOpenedByKindBecomesAProjectOfTheChosenPages) {
    std::string pdf = SamplePdf();
    // The sample is still open, and leaving a modified project brings up the save question, for
    // which no answer is queued here.
    pro.flags &= ~kProModified;
    std::string package = tmp_ / "FromPdf.vrf";
    PanelScript({package});
    int32_t askedFirst = 0, askedLast = 0;
    DialogScript(Answer([&](Win* d) {
        askedFirst = std::atoi(Text(d, kFirstField).c_str());
        askedLast = std::atoi(Text(d, kLastField).c_str());
        // First and last are both set to 2, so the range shrinks from the offered 1 to 2 down to
        // one page.
        TypeOver(d, kFirstField, "2");
        TypeOver(d, kLastField, "2");
        PressOK(d);
    }));
    FileOpenByKind(pdf);
    EXPECT_EQ(PanelScriptedLeft(), 0u);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(askedFirst, 1);
    EXPECT_EQ(askedLast, 2) << "the range starts on the whole document";
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(pro.url, fs::absolute(package).string());
    // Pages keep their PDF numbers instead of being counted from 1. The file is therefore
    // 0002.vrd, and no 0001.vrd may exist.
    EXPECT_EQ(Pages(), std::vector<int32_t>{2}) << "PDF page 2 stays page 2";
    EXPECT_TRUE(fs::is_regular_file(fs::path(package) / "0002.vrd"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(package) / "main.vrm"));
    EXPECT_FALSE(fs::exists(fs::path(package) / "0001.vrd"));
    EXPECT_FALSE(pro.flags & kProModified) << "everything is written";
    EXPECT_EQ(WindowGetPageNumber(ProjectWindow), 2);
    EXPECT_GT(Live(), 20);
    Screenshot("pdf_new_project");

    // Reopened from disk, the project holds the same page.
    int32_t objects = Live();
    // The object count is taken before this close, since it is read from the shown page. The
    // project was written when it was made, so closing it asks nothing.
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    FileOpenByKind(package);
    ASSERT_NE(ProjectWindow, nullptr);
    EXPECT_EQ(Pages(), std::vector<int32_t>{2});
    EXPECT_EQ(Live(), objects);
}

TEST_F(ProjectImports, ANewProjectFromPdfStopsQuietlyOnCancelAndTellsFailures) {
    std::string pdf = SamplePdf();
    // With no project open beforehand, a null ProjectWindow after each case means that the new
    // project was not left open.
    ASSERT_EQ(ProjectCloseWindow(ProjectWindow), kStatusOK);
    std::string broken = tmp_ / "broken.pdf";
    std::ofstream(broken, std::ios::binary) << "%PDF-1.4 nothing else";
    // The cases follow the order of the questions. The save panel comes first, even for a damaged
    // PDF, and the range dialog only after a path was given and the PDF could be read.
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> panel; // the save panel's answer
        bool rangeAsked;
        size_t alerts;
    } cases[] = {
        {"the save panel cancelled", pdf, {""}, false, 0},
        {"the range dialog cancelled", pdf, {tmp_ / "A.vrf"}, true, 0},
        {"a damaged PDF", broken, {tmp_ / "B.vrf"}, false, 1},
    };
    for (const Case& c : cases) {
        CountAlerts();
        PanelScript(c.panel);
        // Queued only where the dialog is expected, since an unused answer would fail the check
        // below and stay for the next case.
        if (c.rangeAsked) DialogScript(kCancel);
        FileOpenByKind(c.file);
        EXPECT_EQ(PanelScriptedLeft(), 0u) << c.what;
        EXPECT_EQ(DialogScriptedLeft(), 0u) << c.what;
        EXPECT_EQ(ProjectWindow, nullptr) << c.what;
        EXPECT_TRUE(pro.url.empty()) << c.what << ": the half-made project is released";
        ASSERT_EQ(alerts_.size(), c.alerts) << c.what;
        if (c.alerts) {
            EXPECT_NE(alerts_[0].find("broken.pdf"), std::string::npos) << c.what << ": " << alerts_[0];
        }
    }
}

TEST_F(ProjectImports, APdfInsertedAsAPageAsksItsPageTakesItsPaperAndIsShown) {
    std::string pdf = SamplePdf();
    std::vector<int32_t> before = Pages();
    pro.flags &= ~kProModified;
    int32_t askedPage = 0, askedPictures = -1;
    DialogScript(Answer([&](Win* d) {
        askedPage = std::atoi(Text(d, kPageField).c_str());
        askedPictures = ControlGetValue(Control(d, kPicturesBox));
        TypeOver(d, kPageField, "2");
        PressOK(d);
    }));
    CountAlerts();
    // The page number 7 is handed over ready-made, so the only dialog left to answer is the one
    // for the PDF's page.
    PageInsertCommand(ProjectWindow, pdf, PageNewAnswer{true, 7, 0});
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(askedPage, 1);
    EXPECT_EQ(askedPictures, 1) << "the page is offered as a picture first";
    // The map turns a page number into the page's record index, and 0 means that the number is not
    // in use.
    uint32_t page = PgeMapGet(7);
    ASSERT_NE(page, 0u) << "the page map knows the new page";
    GraphicRecord* g = PgeGetView(page);
    ASSERT_NE(g, nullptr);
    // The two numberings are independent: page 2 of the PDF becomes page 7 of the project.
    EXPECT_EQ(g->pageNumber, 7);
    EXPECT_EQ(g->createDate, DateGetToday());
    EXPECT_EQ(g->modifyDate, DateGetToday());
    EXPECT_GE(g->pageFormat, 0) << "the PDF page's size became the paper";
    EXPECT_GT(g->page.w, 0);
    ASSERT_EQ(ObjIndexCount(g), 1);
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, 1)->status), kKindPict);
    EXPECT_EQ(WindowGetPageNumber(ProjectWindow), 7) << "the new page is shown";
    EXPECT_TRUE(pro.flags & kProModified);
    std::vector<int32_t> after = before;
    // Appending is enough because 7 is above the sample's pages: 1, 2 becomes 1, 2, 7.
    after.push_back(7);
    EXPECT_EQ(Pages(), after);
    Screenshot("pdf_insert_page");

    // A cancel adds nothing and says nothing; a file that is no readable PDF is told with the open-error alert.
    std::string broken = tmp_ / "broken.pdf";
    std::ofstream(broken, std::ios::binary) << "%PDF-1.4\n1 0 obj\n<< /Type /Catalog";
    struct Case {
        const char* what;
        std::string file;
        bool asked;
        OSStatusCode status;
        size_t alerts;
    } cases[] = {
        {"the page dialog cancelled", pdf, true, kStatusCancel, 0},
        {"a damaged PDF", broken, false, kStatusCannotOpen, 1},
    };
    for (const Case& c : cases) {
        CountAlerts();
        if (c.asked) DialogScript(kCancel);
        // Number 8 is still free, so a page found under it afterwards could only come from this
        // call.
        EXPECT_EQ(PageInsertFile(c.file, 8), c.status) << c.what;
        EXPECT_EQ(DialogScriptedLeft(), 0u) << c.what;
        EXPECT_EQ(PgeMapGet(8), 0u) << c.what;
        EXPECT_EQ(Pages(), after) << c.what;
        ASSERT_EQ(alerts_.size(), c.alerts) << c.what;
        if (c.alerts) {
            ShortString title, text;
            // The low byte of the status is added to the base of the open-error messages to select
            // the text expected in the alert.
            GetMessageText(title, text, kMessageOpenError + (kStatusCannotOpen & 255));
            EXPECT_NE(alerts_[0].find("broken.pdf"), std::string::npos) << alerts_[0];
            // Only the first eight bytes of the title are looked for, so the rest of the alert's
            // wording may differ.
            EXPECT_NE(alerts_[0].find(ShortStringToStd(title).substr(0, 8)), std::string::npos) << alerts_[0];
        }
    }
}
