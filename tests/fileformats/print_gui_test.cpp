// Printing through print sessions whose dialogs are answered by scripts, the jobs sent into PDF files: the page
// range in project page numbers, marked pages, fitting and turning onto the paper, the records that keep the
// choices, and failures that are told with an alert.
#include "fileformats/print.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "platform/app.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/pdf.h"
#include "shell/print_commands.h"
#include "support/pdf_bytes.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Exercises printing from the fit of a single page up to whole jobs, with PDF files as the output
// that is examined. The dialog is answered either by a queued script or by PrintDialogUser, whose
// timer operates the real GTK dialog while the print call waits. In both cases the answer must be
// in place before the print call starts. The results are judged by status, page count, extracted
// text, the print record and the alerts shown. PrintSample gives the job tests a project opened
// from a private copy, which they may damage.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A tool that could not start and one that did not exit normally both give -1, so a comparison
// with 0 fails for either. RunChild is given a limit of 60 seconds.
int RunTool(const std::vector<std::string>& argv) {
    ChildResult r = RunChild(argv, {}, std::chrono::seconds(60));
    return r.started && r.exited ? r.exitStatus : -1;
}

// Answers the toolkit's own Print dialog as a user does: chooses the file printer with the file to write, waits until
// the dialog has taken the printer and presses Print. A job that has not ended a minute after Print was pressed has
// hung in the print service: the test ends there.
struct PrintDialogUser {
    std::string uri;
    bool printerChosen = false;
    bool pressed = false;
    bool finished = false;
    int ticks = 0;
    // Value of ticks when Print was pressed; the time limit counts from here, not from the opening
    // of the dialog.
    int pressedAt = 0;
    guint source = 0;

    explicit PrintDialogUser(const std::string& path) {
        gchar* u = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        uri = u;
        g_free(u);
        // The print call blocks in the dialog, so the answering has to come from the main loop:
        // Tick runs about every 50 ms. The timer holds a bare pointer to this object, which
        // therefore must not move or die while the timer exists.
        source = g_timeout_add(50, Tick, this);
    }
    ~PrintDialogUser() {
        finished = true;
        // Tick returns G_SOURCE_CONTINUE on every path, so the source still exists here and has to
        // be removed before its data pointer becomes invalid.
        if (source) g_source_remove(source);
    }

    // Searches GTK's list of top-level windows, since the dialog is created inside the print call
    // and no pointer to it reaches the test. Hidden dialogs are skipped. The list cells belong to
    // the caller, the windows do not, so g_list_free is enough.
    static GtkPrintUnixDialog* OpenDialog() {
        GtkPrintUnixDialog* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                found = GTK_PRINT_UNIX_DIALOG(w->data);
        g_list_free(windows);
        return found;
    }

    // Works as a small state machine, one step per tick: wait for the dialog, choose the printer,
    // wait until that choice has taken effect, press Print, then watch the time. Choosing and
    // pressing are on separate ticks because the dialog needs its main loop in between to select
    // the printer.
    static gboolean Tick(gpointer data) {
        auto* self = static_cast<PrintDialogUser*>(data);
        ++self->ticks;
        if (self->pressed) {
            // 1200 ticks of 50 ms make the minute. The hung call is further down this same stack,
            // so a failed expectation could not get the test out of it; _Exit ends the process
            // without unwinding or running destructors.
            if (self->ticks - self->pressedAt > 1200) {
                std::fprintf(stderr, "the print job did not end after the Print dialog was answered\n");
                std::_Exit(3);
            }
            return G_SOURCE_CONTINUE;
        }
        GtkPrintUnixDialog* dialog = OpenDialog();
        if (!dialog) return G_SOURCE_CONTINUE;
        if (!self->printerChosen) {
            // The getter returns a new settings object owned by the caller, hence the unref once
            // the dialog has been given the changed settings.
            GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
            gtk_print_settings_set_printer(settings, "Print to File");
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, self->uri.c_str());
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
            gtk_print_unix_dialog_set_settings(dialog, settings);
            g_object_unref(settings);
            self->printerChosen = true;
            return G_SOURCE_CONTINUE;
        }
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        GtkWidget* print = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        // A printer that is not virtual may still be selected at first, and pressing then would
        // send the job to it. A missing printer or an insensitive button likewise means another
        // tick of waiting.
        if (!printer || !gtk_printer_is_virtual(printer) || !print || !gtk_widget_is_sensitive(print))
            return G_SOURCE_CONTINUE;
        // Set before the click, because the click can run the main loop again before it returns; a
        // tick arriving then must find the state changed and not press a second time.
        self->pressed = true;
        self->pressedAt = self->ticks;
        gtk_button_clicked(GTK_BUTTON(print));
        return G_SOURCE_CONTINUE;
    }
};

TEST(PrintFitPage, CentresOrTurnsThePageOnTheAdjustedPaper) {
    struct Case {
        const char* what;
        double W, H; // adjusted paper
        float w, h;  // page
        GfxMatrix expected;
    } cases[] = {
        // The A4 page on A4 paper of 595 points: the width limits; centred with the half-point offset.
        {"A4 on A4",
         595,
         842,
         840,
         1188,
         {595.0 / 840, 0, 0, -595.0 / 840, 0.5, (842 + 1188 * (595.0 / 840)) / 2 + 0.5}},
        // A landscape page on portrait paper: a quarter turn, scaled by min(H / w, W / h).
        {"A3 landscape on A4",
         595,
         842,
         1680,
         1188,
         {0, 595.0 / 1188, 595.0 / 1188, 0, 0.5, (842 - 1680 * (595.0 / 1188)) / 2 + 0.5}},
        // A square page counts as landscape and is turned on portrait paper.
        {"square on A4", 595, 842, 400, 400, {0, 595.0 / 400, 595.0 / 400, 0, 0.5, (842 - 595) / 2.0 + 0.5}},
    };
    // In the first case 595 / 840 = 0.7083 is just below 842 / 1188 = 0.7088, so the width limits
    // and ty is (842 + 841.5) / 2 + 0.5 = 842.25. In the second 595 / 1188 = 0.5008 is below 842 /
    // 1680 = 0.5012, and the page is turned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxContext* ctx = GfxViewBitmapContextCreate(10, 10);
        ASSERT_NE(ctx, nullptr);
        // A fresh context's transform is the identity (its flip lies below it): the fit is the whole transform.
        GfxMatrix before = GfxGetCTM(ctx);
        ASSERT_EQ(std::vector<double>({before.a, before.b, before.c, before.d, before.tx, before.ty}),
                  std::vector<double>({1, 0, 0, 1, 0, 0}));
        PrintFormatValues format;
        // The edges start at -10 so that only their differences give the paper size: for A4, 832 -
        // (-10) = 842 and 585 - (-10) = 595. A fit that took the far edges as the size would miss
        // the expected values.
        format.adjPaper = {-10, -10, c.H - 10, c.W - 10};
        ASSERT_EQ(PrintFitPage(ctx, format, FloatRect{0, 0, c.w, c.h}), 0);
        GfxMatrix fit = GfxGetCTM(ctx);
        EXPECT_NEAR(fit.a, c.expected.a, 1e-5);
        EXPECT_NEAR(fit.b, c.expected.b, 1e-5);
        EXPECT_NEAR(fit.c, c.expected.c, 1e-5);
        EXPECT_NEAR(fit.d, c.expected.d, 1e-5);
        EXPECT_NEAR(fit.tx, c.expected.tx, 1e-3);
        EXPECT_NEAR(fit.ty, c.expected.ty, 1e-3);
        // The fit also leaves its scale in the global pen. A turned page has a = 0 and carries the
        // scale in b.
        EXPECT_NEAR(Pen.drawingScale, c.expected.a != 0 ? c.expected.a : c.expected.b, 1e-6);
        GfxContextRelease(ctx);
    }
    GfxContext* ctx = GfxViewBitmapContextCreate(10, 10);
    PrintFormatValues none;
    EXPECT_NE(PrintFitPage(ctx, none, FloatRect{0, 0, 10, 10}), 0) << "paper without an area";
    GfxContextRelease(ctx);
}

TEST(PrintGetPageRange, DialogNumbersNarrowTheRangeOnlyWhereTheyFit) {
    struct Case {
        const char* what;
        uint32_t dialogFirst, dialogLast;
        int32_t first, last;
    } cases[] = {
        {"all pages", 1, 0xFFFFFFFFu, 1, 1500},
        {"two to three", 2, 3, 2, 3},
        {"five to three: the last stays", 5, 3, 5, 1500},
        {"beyond the project", 2000, 2001, 1, 1500},
    };
    PrintSession* session = PrintSessionCreate();
    ASSERT_NE(session, nullptr);
    for (const Case& c : cases) {
        PrintSettingsValues v;
        v.firstPage = c.dialogFirst;
        v.lastPage = c.dialogLast;
        ASSERT_EQ(PrintSessionSetSettings(session, &v), 0);
        // Both go in as the project's own range and are narrowed in place. With 5 and 3, the first
        // becomes 5, and 3 lies below it, so 1500 stays; 2000 and 2001 both lie beyond 1500 and
        // change nothing.
        int32_t first = 1, last = 1500;
        EXPECT_EQ(PrintGetPageRange(session, first, last), 0);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
    PrintSessionRelease(session);
}

TEST(PrintPageSetup, AcceptedFormatIsStoredAndCancelLeavesTheRecord) {
    GraphicPrint* record = GraphicPrintNew(kPaperA4);
    ASSERT_NE(record, nullptr);
    // A copy of the whole record, so that the byte comparison after the cancel notices a change in
    // any field.
    GraphicPrint saved = *record;
    PrintScriptPageSetup({false});
    EXPECT_EQ(PrintPageSetup(record), 0);
    EXPECT_EQ(std::memcmp(&saved, record, sizeof saved), 0);

    PrintScriptPageSetup({true, kPrintLandscape, 50});
    EXPECT_EQ(PrintPageSetup(record), 1);
    EXPECT_EQ(record->orientation, kPrintLandscape);
    EXPECT_EQ(record->scale, 50);
    double paperW = record->orgPaper.right - record->orgPaper.left;
    double paperH = record->orgPaper.bottom - record->orgPaper.top;
    // The original paper stays upright although landscape was chosen; the turn shows only in the
    // adjusted paper.
    EXPECT_GT(paperH, paperW);
    // Adjusted: turned and divided by the scale.
    EXPECT_NEAR(record->adjPaper.right - record->adjPaper.left, paperH * 2, 1e-6);
    // At 50 percent each side is doubled and the turn swaps them: a sheet of 595 by 842 points
    // would become 1684 wide and 1190 high.
    EXPECT_NEAR(record->adjPaper.bottom - record->adjPaper.top, paperW * 2, 1e-6);
    EXPECT_EQ(PrintScriptedLeft(), 0u);
    GraphicPrintDispose(record);
}

// The sample project (page 1 A3 landscape, page 2 A4 portrait) opened from a copy of its package.
class PrintSample : public ::testing::Test {
protected:
    // Must stay ahead of package, whose initializer uses it: members are initialized in the order
    // of their declaration.
    TempFolder temp;
    std::string package = temp / "Sample.vrf";
    GraphicPrint* record = nullptr;
    ShortString job = ShortStringFrom("Sample");
    void SetUp() override {
        std::filesystem::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", package);
        TestProjectOpen();
        pro.url = package;
        ASSERT_EQ(ProOpenMain(package), 0);
        record = GraphicPrintNew(kPaperA4);
    }
    void TearDown() override {
        GraphicPrintDispose(record);
        // Views are disposed by table index, so this has to come before the project and its page
        // table are closed.
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
    // A first page of 0 stands for all pages, which works because project page numbers here start
    // at 1. ToFile(path, 2, 2) asks for page 2 alone.
    static PrintDialogAnswer ToFile(const std::string& path, uint32_t first = 0, uint32_t last = 0) {
        PrintDialogAnswer a;
        a.firstPage = first;
        a.lastPage = last;
        a.allPages = first == 0;
        a.pdfPath = path;
        return a;
    }
};

TEST_F(PrintSample, ProjectPagesOfTheChosenRangePrintFittedToThePaper) {
    std::string pdf = temp / "all.pdf";
    PrintScriptDialog(ToFile(pdf));
    ASSERT_EQ(PrintProjectPages(record, &job), kStatusOK);
    ASSERT_EQ(PdfTestPageCount(pdf), 2u);
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
    std::string text = temp / "all.txt";
    ASSERT_EQ(RunTool({"/usr/bin/pdftotext", pdf, text}), 0);
    std::string found = ReadText(text);
    EXPECT_NE(found.find("World"), std::string::npos);
    EXPECT_EQ(record->lastPage, -1) << "all pages is kept as the choice";
    std::string artifacts = std::string(TestBinaryDir()) + "/artifacts";
    std::filesystem::create_directories(artifacts);
    std::filesystem::copy_file(pdf, artifacts + "/print_sample.pdf", std::filesystem::copy_options::overwrite_existing);

    // Page numbers 2 to 2 of the project: one sheet.
    std::string second = temp / "second.pdf";
    PrintScriptDialog(ToFile(second, 2, 2));
    ASSERT_EQ(PrintProjectPages(record, &job), kStatusOK);
    EXPECT_EQ(PdfTestPageCount(second), 1u);
    EXPECT_EQ(record->firstPage, 2u);
    EXPECT_EQ(record->lastPage, 2);
}

// File > Print through the toolkit's Print dialog with the file printer chosen: one job writes the PDF of every page.
TEST_F(PrintSample, PrintDialogWithTheFilePrinterWritesThePdf) {
    std::string pdf = temp / "printed to file.pdf";
    {
        // The timer has to be running before the print call blocks, and the inner scope removes it
        // before the file is examined.
        PrintDialogUser user(pdf);
        ASSERT_EQ(PrintProjectPages(record, &job), kStatusOK);
        EXPECT_TRUE(user.pressed);
    }
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
    EXPECT_EQ(PdfTestPageCount(pdf), 2u);
    std::string text = temp / "printed.txt";
    ASSERT_EQ(RunTool({"/usr/bin/pdftotext", pdf, text}), 0);
    EXPECT_NE(ReadText(text).find("World"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(temp.FsPath()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
    std::string artifacts = std::string(TestBinaryDir()) + "/artifacts";
    std::filesystem::create_directories(artifacts);
    std::filesystem::copy_file(pdf, artifacts + "/print_dialog_to_file.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

// A print from inside the program's run leaves no loop of the print service behind: Quit then ends the run.
TEST_F(PrintSample, QuitAfterAPrintEndsTheRun) {
    std::string pdf = temp / "before quit.pdf";
    // Starts as something other than kStatusOK, so a handler that never ran cannot pass for a
    // successful print.
    OSStatusCode printed = kStatusSilent;
    bool quitAnswered = false;
    AppHandlers handlers;
    handlers.quitRequested = [&] {
        quitAnswered = true;
        return true;
    };
    // Runs inside AppRun, so the print's own waiting is nested in the application's loop, which is
    // the situation under test. Quit is requested only after the print call has returned.
    handlers.openApplication = [&] {
        PrintDialogUser user(pdf);
        printed = PrintProjectPages(record, &job);
        EXPECT_TRUE(AppRequestQuit());
    };
    // Both variables are set before the application starts and stay set for the rest of the test
    // process. NO_AT_BRIDGE keeps GTK 3 from connecting to the accessibility bus.
    setenv("ORVANTA_NON_UNIQUE", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    AppConfig config;
    config.applicationId = "com.brenlow.orvanta.printquittest";
    config.placeholderWindow = false;
    std::string arg0 = "fileformats_gui_tests";
    // argv needs writable characters, which the string provides and a literal would not. The
    // closing null is not counted in the 1 passed as argc.
    char* argv[] = {arg0.data(), nullptr};
    // Returning at all is part of the check: a quit that did not end the loop would keep the test
    // here.
    EXPECT_EQ(AppRun(config, handlers, 1, argv), 0);
    EXPECT_EQ(printed, kStatusOK);
    EXPECT_TRUE(quitAnswered);
    EXPECT_EQ(PdfTestPageCount(pdf), 2u);
}

// A job the print service cannot carry out (the file's folder does not exist) is told with the job's name.
TEST_F(PrintSample, PrintDialogJobThatFailsIsTold) {
    std::string pdf = temp / "no such folder/out.pdf";
    std::string told;
    // Queued before the print call, since the alert is raised during it; an empty text afterwards
    // means that it never came.
    AlertScriptWith([&](const AlertSpec& a) {
        told = a.message;
        return 1;
    });
    {
        PrintDialogUser user(pdf);
        EXPECT_NE(PrintProjectPages(record, &job), kStatusOK);
        // Shows that the failure came from the job after Print was pressed, not from a dialog that
        // never opened.
        EXPECT_TRUE(user.pressed);
    }
    EXPECT_NE(told.find("Sample"), std::string::npos) << told;
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintSample, APrintIntoAPDFFileIsNotLedThroughALinkAtATemporaryName) {
    std::string pdf = temp / "linked.pdf", victim = temp / "victim.txt";
    std::ofstream(victim) << "keep me";
    // The name that the PDF of a print was once written under before it was renamed into place.
    std::string planted = pdf + ".tmp" + std::to_string(getpid());
    // Writing through this link would overwrite the victim, and renaming the link into place would
    // make the output itself a link. The checks below rule out both: the victim keeps its text,
    // the link is still there and the PDF is a regular file.
    std::filesystem::create_symlink(victim, planted);
    PrintScriptDialog(ToFile(pdf));
    ASSERT_EQ(PrintProjectPages(record, &job), kStatusOK);
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    EXPECT_FALSE(std::filesystem::is_symlink(pdf));
    EXPECT_EQ(PdfTestPageCount(pdf), 2u);
    // Looks for a dot in front of the full name, so neither linked.pdf nor the planted link
    // matches, only a leftover hidden working file.
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".linked.pdf"), std::string::npos)
            << "left behind: " << entry.path();
}

TEST_F(PrintSample, MarkedPagesOnlyAndNoneMarkedPrintsNothing) {
    std::string none = temp / "none.pdf";
    PrintScriptDialog(ToFile(none));
    EXPECT_EQ(PrintMarkedPages(record, &job), kStatusOK);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(PrintLastJobPages(), 0);

    // PgeMapGet turns the project's page number into the table index that PgeSetFlags works on.
    // One of the two pages is now marked, so the next job has one sheet.
    PgeSetFlags(PgeMapGet(2), kPageMarked);
    std::string marked = temp / "marked.pdf";
    PrintScriptDialog(ToFile(marked));
    EXPECT_EQ(PrintMarkedPages(record, &job), kStatusOK);
    EXPECT_EQ(PdfTestPageCount(marked), 1u);
}

TEST_F(PrintSample, CancelledDialogPrintsNothingAndKeepsTheRecord) {
    PrintDialogAnswer cancel;
    cancel.accept = false;
    PrintScriptDialog(cancel);
    GraphicPrint saved = *record;
    size_t alerts = AlertScriptedLeft();
    EXPECT_EQ(PrintProjectPages(record, &job), kStatusCancel);
    EXPECT_EQ(std::memcmp(&saved, record, sizeof saved), 0);
    EXPECT_EQ(AlertScriptedLeft(), alerts);
}

TEST_F(PrintSample, CurrentPageIgnoresTheRangeButKeepsIt) {
    // The page has to be loaded first: its graphic record holds the print record that
    // PrintCurrentPage uses in place of one passed in.
    ASSERT_EQ(DocLoadPage(PgeMapGet(1)), 0);
    GraphicRecord* g = PgeGetView(PgeMapGet(1));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->print, nullptr);
    std::string pdf = temp / "current.pdf";
    // The answer asks for page 2 while page 1 is printed. One sheet comes out, and the 2 is still
    // stored in the page's own print record.
    PrintScriptDialog(ToFile(pdf, 2, 2));
    ASSERT_EQ(PrintCurrentPage(g, &job), kStatusOK);
    EXPECT_EQ(PdfTestPageCount(pdf), 1u);
    EXPECT_EQ(g->print->firstPage, 2u);
    std::string text = temp / "current.txt";
    ASSERT_EQ(RunTool({"/usr/bin/pdftotext", pdf, text}), 0);
    EXPECT_NE(ReadText(text).find("World"), std::string::npos);
}

TEST_F(PrintSample, PageThatCannotBeLoadedIsToldAfterTheJob) {
    // The fixed zeros suit a file number of one digit: number 1 gives 0001.vrd.
    std::string file = package + "/000" + std::to_string(PgeGetFileNumber(PgeMapGet(1))) + ".vrd";
    std::filesystem::resize_file(file, 300);
    std::string pdf = temp / "damaged.pdf";
    PrintScriptDialog(ToFile(pdf));
    // The page's own read failure may be told as well; the job's failure is told last.
    std::string told;
    // Two answers are queued because one or two alerts may come. Both write into the same string,
    // so it ends up holding the last one.
    for (int i = 0; i < 2; ++i)
        AlertScriptWith([&](const AlertSpec& a) {
            told = a.message;
            return 1;
        });
    OSStatusCode status = PrintProjectPages(record, &job);
    EXPECT_NE(status, kStatusOK);
    EXPECT_NE(told.find("Sample"), std::string::npos) << told;
    // An unused answer would stay queued for a later test and refer to this test's local string
    // after its end. Running it here uses it up, and also overwrites the string, so the check of
    // the message has to come first.
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});
    // The count is still 2 although page 1 cannot be read, so its sheet remains part of the job.
    EXPECT_EQ(PdfTestPageCount(pdf), 2u) << "the other page still prints";
}

TEST_F(PrintSample, PrintEventOfAPackageOpensPrintsAndClosesIt) {
    // The event opens the package itself: start from no project.
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    TestProjectClose();
    std::string pdf = temp / "event.pdf";
    PrintScriptDialog(ToFile(pdf, 1, 1));
    // The trailing slash makes the event's path differ from the plain package path used elsewhere
    // in these tests.
    EXPECT_EQ(ProjectPrintFile(package + "/"), kStatusOK);
    EXPECT_EQ(PdfTestPageCount(pdf), 1u);
    EXPECT_TRUE(pro.url.empty()) << "the package is closed after the job";
    // TearDown counts pages and closes a project, so one has to be open again when the test ends.
    TestProjectOpen();
}

} // namespace
