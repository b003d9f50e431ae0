// Print sessions on GtkPrintOperation: page format and settings kept as GtkPageSetup and GtkPrintSettings, the
// toolkit's Page Setup and Print dialogs, and the job run with every chosen page drawn through a GfxContext.
#include "platform/print.h"

#include "platform/files.h"
#include "platform/gfx_context.h"
#include "platform/win_internal.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <unistd.h>

struct PrintSession {
    GtkPageSetup* setup = nullptr;        // paper and orientation; owned
    GtkPrintSettings* settings = nullptr; // printer, output and the dialog's choices; owned
    double scale = 100;                   // percent
    PrintSettingsValues values;
    std::string jobName;
    std::string pdfPath; // a scripted answer sends the job into this file
};

namespace {

std::deque<PrintDialogAnswer> gDialogScript;
std::deque<PageSetupAnswer> gPageSetupScript;
int gLastJobPages = -1;

// The session's paper with the default size of the locale, portrait, no margins of the program's own.
GtkPageSetup* PrintDefaultSetup() {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* paper = gtk_paper_size_new(nullptr);
    gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    return setup;
}

bool PrintIsLandscape(GtkPageSetup* setup) {
    GtkPageOrientation o = gtk_page_setup_get_orientation(setup);
    return o == GTK_PAGE_ORIENTATION_LANDSCAPE || o == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
}

// The print operation that draws the pages: full paper, points, the session's paper, every page the caller counts.
GtkPrintOperation* PrintMakeOperation(const PrintSession* s) {
    GtkPrintOperation* op = gtk_print_operation_new();
    if (!s->jobName.empty()) gtk_print_operation_set_job_name(op, s->jobName.c_str());
    gtk_print_operation_set_use_full_page(op, TRUE);
    gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
    gtk_print_operation_set_default_page_setup(op, s->setup);
    gtk_print_operation_set_show_progress(op, FALSE);
    return op;
}

struct JobState {
    PrintSession* session;
    const std::function<int(GfxContext*, int)>* draw;
    int status = 0;
};

void PrintDrawPageSignal(GtkPrintOperation* op, GtkPrintContext* context, int page, gpointer data) {
    auto* job = static_cast<JobState*>(data);
    if (job->status != 0) return;
    GfxCairoOptions options;
    options.flipped = false;
    options.height = gtk_print_context_get_height(context);
    options.mergeStrokes = true;
    GfxContext* ctx = GfxContextCreateForCairo(gtk_print_context_get_cairo_context(context), options);
    if (!ctx) {
        job->status = kPrintErrorFailed;
        gtk_print_operation_cancel(op);
        return;
    }
    // The program draws on the paper divided by the scale; the scale brings it back to the paper's size.
    double k = job->session->scale / 100.0;
    GfxConcatCTM(ctx, GfxMatrixMakeScale(k, k));
    int status = (*job->draw)(ctx, page);
    GfxContextRelease(ctx);
    if (status != 0) {
        job->status = status;
        gtk_print_operation_cancel(op);
    }
}

struct DialogCapture {
    GtkPrintSettings* settings = nullptr; // the settings as the dialog left them
    GtkPageSetup* setup = nullptr;
};

// The Print dialog's choices are taken when the job would begin, and the job is stopped there: the program walks
// its own page numbers, which the toolkit would otherwise read as sheet numbers of this operation.
void PrintCaptureSignal(GtkPrintOperation* op, GtkPrintContext*, gpointer data) {
    auto* capture = static_cast<DialogCapture*>(data);
    if (GtkPrintSettings* chosen = gtk_print_operation_get_print_settings(op))
        capture->settings = gtk_print_settings_copy(chosen);
    if (GtkPageSetup* setup = gtk_print_operation_get_default_page_setup(op))
        capture->setup = gtk_page_setup_copy(setup);
    gtk_print_operation_cancel(op);
}

void PrintApplyAnswer(PrintSession* s, const PrintDialogAnswer& a) {
    if (a.copies) s->values.copies = a.copies;
    if (a.firstPage) s->values.firstPage = a.firstPage;
    if (a.lastPage) s->values.lastPage = a.lastPage;
    if (a.allPages) s->values.lastPage = 0xFFFFFFFFu;
    s->pdfPath = a.pdfPath;
}

// The dialog's range and copies read back from the settings it leaves.
void PrintReadChoices(PrintSession* s, GtkPrintSettings* chosen) {
    s->values.copies = uint32_t(std::max(1, gtk_print_settings_get_n_copies(chosen)));
    if (gtk_print_settings_get_print_pages(chosen) == GTK_PRINT_PAGES_RANGES) {
        int n = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(chosen, &n);
        if (ranges && n > 0) {
            int first = ranges[0].start, last = ranges[0].end;
            for (int i = 1; i < n; ++i)
                first = std::min(first, ranges[i].start), last = std::max(last, ranges[i].end);
            s->values.firstPage = uint32_t(first + 1);
            s->values.lastPage = uint32_t(last + 1);
        }
        g_free(ranges);
    } else {
        s->values.firstPage = 1;
        s->values.lastPage = 0xFFFFFFFFu;
    }
}

} // namespace

PrintSession* PrintSessionCreate() {
    if (!WinEnsureGtk()) return nullptr;
    auto* s = new PrintSession;
    s->setup = PrintDefaultSetup();
    s->settings = gtk_print_settings_new();
    return s;
}

void PrintSessionRelease(PrintSession* s) {
    if (!s) return;
    if (s->setup) g_object_unref(s->setup);
    if (s->settings) g_object_unref(s->settings);
    delete s;
}

int PrintSessionSetPageFormat(PrintSession* s, const PrintFormatValues* values) {
    if (!s) return kPrintErrorFailed;
    g_object_unref(s->setup);
    s->setup = PrintDefaultSetup();
    s->scale = 100;
    if (!values) return 0;
    if (!(values->scale > 0) || !std::isfinite(values->scale)) return kPrintErrorBadValue;
    s->scale = values->scale;
    gtk_page_setup_set_orientation(s->setup, values->orientation == 4 ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                      : GTK_PAGE_ORIENTATION_PORTRAIT);
    return 0;
}

PrintFormatValues PrintSessionGetPageFormat(const PrintSession* s) {
    PrintFormatValues v;
    if (!s) return v;
    GtkPaperSize* paper = gtk_page_setup_get_paper_size(s->setup);
    double w = gtk_paper_size_get_width(paper, GTK_UNIT_POINTS), h = gtk_paper_size_get_height(paper, GTK_UNIT_POINTS);
    double top = gtk_page_setup_get_top_margin(s->setup, GTK_UNIT_POINTS);
    double left = gtk_page_setup_get_left_margin(s->setup, GTK_UNIT_POINTS);
    double bottom = gtk_page_setup_get_bottom_margin(s->setup, GTK_UNIT_POINTS);
    double right = gtk_page_setup_get_right_margin(s->setup, GTK_UNIT_POINTS);
    // Rectangles relative to the printable page's top-left corner, as the print manager gives them.
    v.orgPaper = {-top, -left, h - top, w - left};
    v.orgPage = {0, 0, h - top - bottom, w - left - right};
    v.scale = s->scale;
    bool landscape = PrintIsLandscape(s->setup);
    v.orientation = landscape ? 4 : 1;
    double k = 100.0 / s->scale;
    auto adjust = [&](const PrintBox& b) {
        PrintBox r = landscape ? PrintBox{b.left, b.top, b.right, b.bottom} : b;
        return PrintBox{r.top * k, r.left * k, r.bottom * k, r.right * k};
    };
    v.adjPaper = adjust(v.orgPaper);
    v.adjPage = adjust(v.orgPage);
    return v;
}

int PrintSessionSetSettings(PrintSession* s, const PrintSettingsValues* values) {
    if (!s) return kPrintErrorFailed;
    s->values = values ? *values : PrintSettingsValues{};
    if (s->values.copies < 1) s->values.copies = 1;
    return 0;
}

PrintSettingsValues PrintSessionGetSettings(const PrintSession* s) {
    return s ? s->values : PrintSettingsValues{};
}

void PrintSessionSetJobName(PrintSession* s, std::string_view name) {
    if (s) s->jobName = std::string(name);
}

std::string PrintSessionGetJobName(const PrintSession* s) {
    return s ? s->jobName : std::string();
}

bool PrintSessionPageSetupDialog(PrintSession* s) {
    if (!s) return false;
    if (!gPageSetupScript.empty()) {
        PageSetupAnswer a = gPageSetupScript.front();
        gPageSetupScript.pop_front();
        if (!a.accept) return false;
        if (a.orientation)
            gtk_page_setup_set_orientation(s->setup, a.orientation == 4 ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                        : GTK_PAGE_ORIENTATION_PORTRAIT);
        if (a.scale > 0) s->scale = a.scale;
        return true;
    }
    gtk_print_settings_set_scale(s->settings, s->scale);
    GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(nullptr, s->setup, s->settings);
    if (!chosen) return false;
    // The dialog hands back a copy of the format also when cancelled; an unchanged format counts as cancelled.
    GtkPaperSize* before = gtk_page_setup_get_paper_size(s->setup);
    GtkPaperSize* after = gtk_page_setup_get_paper_size(chosen);
    bool changed = !gtk_paper_size_is_equal(before, after) ||
                   gtk_page_setup_get_orientation(chosen) != gtk_page_setup_get_orientation(s->setup);
    if (changed) {
        g_object_unref(s->setup);
        s->setup = chosen;
    } else {
        g_object_unref(chosen);
    }
    return changed;
}

bool PrintSessionPrintDialog(PrintSession* s) {
    if (!s) return false;
    if (!gDialogScript.empty()) {
        PrintDialogAnswer a = gDialogScript.front();
        gDialogScript.pop_front();
        if (!a.accept) return false;
        PrintApplyAnswer(s, a);
        return true;
    }
    s->pdfPath.clear();
    GtkPrintOperation* op = PrintMakeOperation(s);
    gtk_print_settings_set_n_copies(s->settings, int(s->values.copies));
    if (s->values.lastPage == 0xFFFFFFFFu) {
        gtk_print_settings_set_print_pages(s->settings, GTK_PRINT_PAGES_ALL);
    } else {
        GtkPageRange range{int(s->values.firstPage) - 1, int(s->values.lastPage) - 1};
        gtk_print_settings_set_print_pages(s->settings, GTK_PRINT_PAGES_RANGES);
        gtk_print_settings_set_page_ranges(s->settings, &range, 1);
    }
    gtk_print_operation_set_print_settings(op, s->settings);
    // Page numbers reach 9999: the dialog takes any of them.
    gtk_print_operation_set_n_pages(op, 9999);
    DialogCapture capture;
    g_signal_connect(op, "begin-print", G_CALLBACK(PrintCaptureSignal), &capture);
    gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, nullptr, nullptr);
    g_object_unref(op);
    if (!capture.settings) {
        if (capture.setup) g_object_unref(capture.setup);
        return false;
    }
    PrintReadChoices(s, capture.settings);
    g_object_unref(s->settings);
    s->settings = capture.settings;
    if (capture.setup) {
        g_object_unref(s->setup);
        s->setup = capture.setup;
    }
    return true;
}

int PrintSessionRunJob(PrintSession* s, int pageCount, const std::function<int(GfxContext*, int)>& draw) {
    if (!s) return kPrintErrorFailed;
    gLastJobPages = 0;
    if (pageCount <= 0) return 0;
    GtkPrintOperation* op = PrintMakeOperation(s);
    GtkPrintSettings* settings = gtk_print_settings_copy(s->settings);
    // The program chose its pages already; the toolkit prints every one it is given, at actual size.
    gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
    gtk_print_settings_set_scale(settings, 100);
    gtk_print_settings_set_n_copies(settings, int(s->values.copies));
    gtk_print_operation_set_print_settings(op, settings);
    g_object_unref(settings);
    gtk_print_operation_set_n_pages(op, pageCount);
    JobState job{s, &draw};
    g_signal_connect(op, "draw-page", G_CALLBACK(PrintDrawPageSignal), &job);
    GtkPrintOperationAction action = GTK_PRINT_OPERATION_ACTION_PRINT;
    // A PDF file is written into a folder that this call makes for itself beside the target (no one else can
    // place anything in it, so the writer cannot be led through a link) and renamed into place once whole.
    std::string temp, tempFolder;
    if (!s->pdfPath.empty()) {
        action = GTK_PRINT_OPERATION_ACTION_EXPORT;
        std::filesystem::path target(s->pdfPath);
        std::filesystem::path prefix = target.parent_path() / ("." + target.filename().string() + ".print-");
        if (target.filename().empty() || FilesMakeTemporaryFolder(prefix.string(), tempFolder) != 0) {
            g_object_unref(op);
            return kPrintErrorFailed;
        }
        temp = tempFolder + "/" + target.filename().string();
        gtk_print_operation_set_export_filename(op, temp.c_str());
    }
    GError* error = nullptr;
    GtkPrintOperationResult result = gtk_print_operation_run(op, action, nullptr, &error);
    g_object_unref(op);
    if (error) g_error_free(error);
    bool placed = true;
    if (!temp.empty()) {
        placed = job.status == 0 && result != GTK_PRINT_OPERATION_RESULT_ERROR &&
                 FilesKindOf(temp) == FileKind::File && FilesRename(temp, s->pdfPath) == 0;
        if (!placed) FilesRemove(temp);
        FilesRemove(tempFolder);
    }
    if (job.status != 0) return job.status;
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR || !placed) return kPrintErrorFailed;
    gLastJobPages = pageCount;
    return 0;
}

void PrintScriptDialog(const PrintDialogAnswer& answer) {
    gDialogScript.push_back(answer);
}

void PrintScriptPageSetup(const PageSetupAnswer& answer) {
    gPageSetupScript.push_back(answer);
}

size_t PrintScriptedLeft() {
    return gDialogScript.size() + gPageSetupScript.size();
}

int PrintLastJobPages() {
    return gLastJobPages;
}
