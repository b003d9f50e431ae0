// Print sessions on the toolkit's printing: page format and settings kept as GtkPageSetup and GtkPrintSettings, the
// toolkit's Page Setup and Print dialogs, and the job run with every chosen page drawn through a GfxContext.
//
// The Print dialog is the toolkit's print dialog run on its own, and the job that follows is one print job on the
// printer chosen there. The program walks its own page numbers, which a print operation would read as sheet numbers
// of its own: a print operation only serves unattended jobs, which take their pages from a script.
#include "platform/print.h"

#include "platform/files.h"
#include "platform/gfx_context.h"
#include "platform/win_internal.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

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
    std::string pdfPath;           // a scripted answer sends the job into this file
    GtkPrinter* printer = nullptr; // the printer chosen in the Print dialog; owned
    uint16_t destination = 1;      // where the Print dialog sent the job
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

void PrintApplyAnswer(PrintSession* s, const PrintDialogAnswer& a) {
    if (a.copies) s->values.copies = a.copies;
    if (a.firstPage) s->values.firstPage = a.firstPage;
    if (a.lastPage) s->values.lastPage = a.lastPage;
    if (a.allPages) s->values.lastPage = 0xFFFFFFFFu;
    s->pdfPath = a.pdfPath;
    s->destination = a.destination ? a.destination : a.pdfPath.empty() ? 1 : 2;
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
    if (s->printer) g_object_unref(s->printer);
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

int PrintSessionSetPaperSize(PrintSession* s, double widthMm, double heightMm) {
    if (!s) return kPrintErrorFailed;
    if (!(widthMm > 0 && heightMm > 0) || !std::isfinite(widthMm) || !std::isfinite(heightMm))
        return kPrintErrorBadValue;
    // The paper is named by its portrait size; a wide sheet is that paper turned.
    double shortSide = std::min(widthMm, heightMm), longSide = std::max(widthMm, heightMm);
    GtkPaperSize* paper = nullptr;
    GList* sizes = gtk_paper_size_get_paper_sizes(FALSE);
    for (GList* l = sizes; l; l = l->next) {
        auto* candidate = static_cast<GtkPaperSize*>(l->data);
        double w = gtk_paper_size_get_width(candidate, GTK_UNIT_MM);
        double h = gtk_paper_size_get_height(candidate, GTK_UNIT_MM);
        if (!paper && std::abs(w - shortSide) < 0.5 && std::abs(h - longSide) < 0.5)
            paper = gtk_paper_size_copy(candidate);
    }
    g_list_free_full(sizes, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
    if (!paper) paper = gtk_paper_size_new_custom("orvanta-sheet", "", shortSide, longSide, GTK_UNIT_MM);
    gtk_page_setup_set_paper_size_and_default_margins(s->setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(s->setup, heightMm >= widthMm ? GTK_PAGE_ORIENTATION_PORTRAIT
                                                                 : GTK_PAGE_ORIENTATION_LANDSCAPE);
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
    if (s->printer) g_object_unref(s->printer);
    s->printer = nullptr;
    if (!gDialogScript.empty()) {
        PrintDialogAnswer a = gDialogScript.front();
        gDialogScript.pop_front();
        if (!a.accept) return false;
        PrintApplyAnswer(s, a);
        return true;
    }
    s->pdfPath.clear();
    gtk_print_settings_set_n_copies(s->settings, int(s->values.copies));
    if (s->values.lastPage == 0xFFFFFFFFu) {
        gtk_print_settings_set_print_pages(s->settings, GTK_PRINT_PAGES_ALL);
    } else {
        GtkPageRange range{int(s->values.firstPage) - 1, int(s->values.lastPage) - 1};
        gtk_print_settings_set_print_pages(s->settings, GTK_PRINT_PAGES_RANGES);
        gtk_print_settings_set_page_ranges(s->settings, &range, 1);
    }
    Win* front = WinGetActive();
    GtkWindow* parent = front && front->window ? GTK_WINDOW(front->window) : nullptr;
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
    GtkPrintUnixDialog* pd = GTK_PRINT_UNIX_DIALOG(dialog);
    // The program makes the copies and the PDF or PostScript itself; page numbers reach 9999.
    gtk_print_unix_dialog_set_manual_capabilities(
        pd, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                 GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_GENERATE_PS));
    gtk_print_unix_dialog_set_settings(pd, s->settings);
    gtk_print_unix_dialog_set_page_setup(pd, s->setup);
    if (!s->jobName.empty()) gtk_window_set_title(GTK_WINDOW(dialog), s->jobName.c_str());
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(pd);
    bool accepted = response == GTK_RESPONSE_OK && printer;
    if (accepted) {
        s->printer = GTK_PRINTER(g_object_ref(printer));
        s->destination = gtk_printer_is_virtual(printer) ? 2 : 1;
        GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(pd);
        PrintReadChoices(s, chosen);
        g_object_unref(s->settings);
        s->settings = chosen;
        if (gtk_print_unix_dialog_get_page_setup_set(pd)) {
            g_object_unref(s->setup);
            s->setup = gtk_page_setup_copy(gtk_print_unix_dialog_get_page_setup(pd));
        }
    }
    gtk_widget_destroy(dialog);
    return accepted;
}

namespace {

struct JobSent {
    bool done = false;
    bool failed = false;
};

void PrintJobSent(GtkPrintJob*, gpointer data, const GError* error) {
    auto* sent = static_cast<JobSent*>(data);
    sent->failed = error != nullptr;
    sent->done = true;
}

// The job on the printer chosen in the Print dialog: every page drawn on the paper of the session's format, the
// copies made here, and the job handed to the printer. A file printer writes into a folder that this call makes for
// itself beside the chosen file (no one else can place anything in it, so the printer cannot be led through a link);
// the file takes the chosen name once it is whole.
int PrintRunOnPrinter(PrintSession* s, int pageCount, const std::function<int(GfxContext*, int)>& draw) {
    GtkPrintSettings* settings = gtk_print_settings_copy(s->settings);
    gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
    gtk_print_settings_set_scale(settings, 100);
    gtk_print_settings_set_n_copies(settings, int(s->values.copies));
    std::string target, temp, tempFolder;
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (uri && gtk_printer_is_virtual(s->printer)) {
        if (gchar* path = g_filename_from_uri(uri, nullptr, nullptr)) {
            target = path;
            g_free(path);
            std::filesystem::path chosen(target);
            std::filesystem::path prefix = chosen.parent_path() / ("." + chosen.filename().string() + ".print-");
            gchar* tempUri = nullptr;
            if (!chosen.filename().empty() && FilesMakeTemporaryFolder(prefix.string(), tempFolder) == 0) {
                temp = tempFolder + "/" + chosen.filename().string();
                tempUri = g_filename_to_uri(temp.c_str(), nullptr, nullptr);
            }
            if (!tempUri) {
                if (!tempFolder.empty()) FilesRemove(tempFolder);
                g_object_unref(settings);
                return kPrintErrorFailed;
            }
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, tempUri);
            g_free(tempUri);
        }
    }
    const char* title = s->jobName.empty() ? "Print" : s->jobName.c_str();
    GtkPrintJob* job = gtk_print_job_new(title, s->printer, settings, s->setup);
    g_object_unref(settings);
    GError* error = nullptr;
    cairo_surface_t* surface = gtk_print_job_get_surface(job, &error);
    if (!surface) {
        if (error) g_error_free(error);
        g_object_unref(job);
        if (!tempFolder.empty()) FilesRemove(tempFolder);
        return kPrintErrorFailed;
    }
    int copies = std::max(1, gtk_print_job_get_num_copies(job));
    bool collate = gtk_print_job_get_collate(job);
    double paperW = gtk_page_setup_get_paper_width(s->setup, GTK_UNIT_POINTS);
    double paperH = gtk_page_setup_get_paper_height(s->setup, GTK_UNIT_POINTS);
    cairo_t* cr = cairo_create(surface);
    int status = 0;
    int sheets = pageCount * copies;
    for (int sheet = 0; sheet < sheets && status == 0; ++sheet) {
        int page = collate ? sheet % pageCount : sheet / copies;
        switch (cairo_surface_get_type(surface)) {
        case CAIRO_SURFACE_TYPE_PDF:
            cairo_pdf_surface_set_size(surface, paperW, paperH);
            break;
        case CAIRO_SURFACE_TYPE_PS:
            cairo_ps_surface_set_size(surface, paperW, paperH);
            break;
        default:
            break;
        }
        cairo_save(cr);
        GfxCairoOptions options;
        options.flipped = false;
        options.height = paperH;
        options.mergeStrokes = true;
        GfxContext* ctx = GfxContextCreateForCairo(cr, options);
        if (!ctx) {
            status = kPrintErrorFailed;
        } else {
            double k = s->scale / 100.0;
            GfxConcatCTM(ctx, GfxMatrixMakeScale(k, k));
            status = draw(ctx, page);
            GfxContextRelease(ctx);
        }
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    drawn = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    JobSent sent;
    gtk_print_job_send(job, PrintJobSent, &sent, nullptr);
    while (!sent.done)
        gtk_main_iteration_do(TRUE);
    g_object_unref(job);
    bool placed = true;
    if (!temp.empty()) {
        placed = status == 0 && drawn && !sent.failed && FilesKindOf(temp) == FileKind::File &&
                 FilesRename(temp, target) == 0;
        if (!placed) FilesRemove(temp);
        FilesRemove(tempFolder);
    }
    if (status != 0) return status;
    if (!drawn || sent.failed || !placed) return kPrintErrorFailed;
    gLastJobPages = pageCount;
    return 0;
}

} // namespace

int PrintSessionRunJob(PrintSession* s, int pageCount, const std::function<int(GfxContext*, int)>& draw) {
    if (!s) return kPrintErrorFailed;
    gLastJobPages = 0;
    if (pageCount <= 0) return 0;
    if (s->printer) return PrintRunOnPrinter(s, pageCount, draw);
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
        placed = job.status == 0 && result != GTK_PRINT_OPERATION_RESULT_ERROR && FilesKindOf(temp) == FileKind::File &&
                 FilesRename(temp, s->pdfPath) == 0;
        if (!placed) FilesRemove(temp);
        FilesRemove(tempFolder);
    }
    if (job.status != 0) return job.status;
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR || !placed) return kPrintErrorFailed;
    gLastJobPages = pageCount;
    return 0;
}

uint16_t PrintSessionDestination(const PrintSession* s) {
    return s ? s->destination : 1;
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
