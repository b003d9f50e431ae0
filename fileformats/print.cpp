// Printing schematic pages through the platform's print sessions.
#include "fileformats/print.h"

#include <algorithm>
#include <vector>

#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/page_loading.h"
#include "fileformats/page_read_ahead.h"
#include "fileformats/pdf_export.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/slot_symbols.h"
#include "ui/alerts.h"

namespace {

// PrintRect is filled by position, in the order top, left, bottom, right, so a change to its field
// order would swap edges here without an error.
PrintRect ToRect(const PrintBox& b) {
    return {b.top, b.left, b.bottom, b.right};
}

// A failure of a print job is told with the job's name; a cancel is not.
OSStatusCode PrintReport(const ShortString* jobName, OSStatusCode status) {
    if (status == kStatusOK || status == kStatusCancel) return status;
    // Without a job name the alert is still shown, with an empty name.
    std::string name = jobName ? ShortStringToStd(*jobName) : std::string();
    AlertFileError(name, kMessagePrintError, status);
    return status;
}

// The print service's own failures become the program's print failure.
OSStatusCode PrintStatus(int status) {
    // Zero is success, a positive value passes through unchanged as a status code, and a negative
    // one becomes kStatusPrintFailed: 40 stays 40, while -50 becomes the print failure.
    return status == 0 ? kStatusOK : status > 0 ? OSStatusCode(status) : kStatusPrintFailed;
}

// Prints the pages of the project within the dialog's range: all pages in use, or only the marked ones.
OSStatusCode PrintPages(GraphicPrint* record, const ShortString* jobName, bool markedOnly) {
    // The upper limit stays below kPageMapSlots, so the loop never looks up a number past the page
    // map. A project with no pages gives 1 to 0, an empty range.
    int32_t first = 1, last = int32_t(std::min<uint32_t>(pro.pages, kPageMapSlots - 1));
    PrintSession* session = PrintSessionCreate();
    if (!session) return PrintReport(jobName, kStatusPrintFailed);
    // The project's pages print on the session's default format; only its settings are kept in the record.
    static_cast<void>(PrintSessionSetPageFormat(session, nullptr));
    PrintApplySettings(session, record);
    if (jobName) PrintSetJobName(session, *jobName);
    // This value stands when the dialog is dismissed, and PrintReport lets it through without an
    // alert.
    OSStatusCode result = kStatusCancel;
    if (PrintSessionPrintDialog(session)) {
        // Stored before the job runs, so the choices are kept even when printing fails.
        PrintStoreSettings(session, record);
        PrintGetPageRange(session, first, last);
        // The job needs its page count beforehand, and its callback gets a position in this list,
        // not a page number. With only pages 1 and 3 in use the list has two entries, and i = 1
        // prints page 3.
        std::vector<uint32_t> pages;
        for (int32_t n = first; n <= last; ++n) {
            uint32_t index = PgeMapGet(uint32_t(n));
            if (index > 0 && (!markedOnly || (PgeGetFlags(index) & kPageMarked))) pages.push_back(index);
        }
        PrintFormatValues format = PrintSessionGetPageFormat(session);
        OSStatusCode loadFailure = kStatusOK;
        PageReadAhead ahead(pages);
        int status = PrintSessionRunJob(session, int(pages.size()), [&](GfxContext* ctx, int i) {
            uint32_t index = pages[size_t(i)];
            OSStatusCode loaded = DocLoadPage(index);
            if (loaded != kStatusOK) {
                // The page's sheet stays empty and the job goes on; the failure is told afterwards.
                if (loadFailure == kStatusOK) loadFailure = loaded;
                return 0;
            }
            // A page that loads but has no view also leaves its sheet empty, and no failure is
            // recorded for it.
            if (GraphicRecord* g = PgeGetView(index)) {
                PrintDrawPage(ctx, format, g, kModePdfLinks);
                PgeDisposeViewIfIdle(index);
            }
            return 0;
        });
        // A failure of the job itself outranks a page that could not be loaded; the load failure
        // is reported only when the job ran through.
        result = status != 0 ? PrintStatus(status) : loadFailure;
    }
    PrintSessionRelease(session);
    return PrintReport(jobName, result);
}

} // namespace

int32_t PrintSetJobName(PrintSession* session, const ShortString& name) {
    if (name.length == 0) return 0;
    PrintSessionSetJobName(session, ShortStringToStd(name));
    return 0;
}

// On entry first and last hold the allowed limits, and the dialog can only narrow them; a bound
// outside them is ignored by itself. From 1 to 20, a dialog range of 3 to 4294967295 gives 3 to
// 20. The last page is tested against the already raised first, so the range cannot become
// reversed.
int32_t PrintGetPageRange(PrintSession* session, int32_t& first, int32_t& last) {
    PrintSettingsValues v = PrintSessionGetSettings(session);
    // Page numbers beyond 32 bits of sign (the "all pages" value) lie outside every range.
    int64_t dialogFirst = v.firstPage, dialogLast = v.lastPage;
    if (dialogFirst >= first && dialogFirst <= last) first = int32_t(dialogFirst);
    if (dialogLast >= first && dialogLast <= last) last = int32_t(dialogLast);
    return 0;
}

// Only scale and orientation go to the session; the paper and page rectangles are results that
// PrintStorePageFormat reads back. Callers go on to the dialog only when this returns 0.
int32_t PrintApplyPageFormat(PrintSession* session, const GraphicPrint* record) {
    if (!record) return PrintSessionSetPageFormat(session, nullptr);
    PrintFormatValues values;
    values.scale = record->scale;
    values.orientation = record->orientation;
    return PrintSessionSetPageFormat(session, &values);
}

int32_t PrintStorePageFormat(PrintSession* session, GraphicPrint* record) {
    if (!session || !record) return 0;
    PrintFormatValues v = PrintSessionGetPageFormat(session);
    record->orgPaper = ToRect(v.orgPaper);
    record->orgPage = ToRect(v.orgPage);
    record->adjPaper = ToRect(v.adjPaper);
    record->adjPage = ToRect(v.adjPage);
    record->scale = v.scale;
    record->orientation = v.orientation;
    return 0;
}

int32_t PrintApplySettings(PrintSession* session, const GraphicPrint* record) {
    if (!record) return PrintSessionSetSettings(session, nullptr);
    PrintSettingsValues values;
    values.copies = record->copies;
    values.firstPage = record->firstPage;
    // The record holds the last page signed and the session unsigned: -1 here becomes 4294967295,
    // and PrintStoreSettings turns it back.
    values.lastPage = uint32_t(record->lastPage);
    values.destination = record->destination;
    return PrintSessionSetSettings(session, &values);
}

// The destination is applied by PrintApplySettings but not read back, so the record keeps the one
// it had.
int32_t PrintStoreSettings(PrintSession* session, GraphicPrint* record) {
    if (!session || !record) return 0;
    PrintSettingsValues v = PrintSessionGetSettings(session);
    record->copies = v.copies;
    record->firstPage = v.firstPage;
    record->lastPage = int32_t(v.lastPage);
    return 0;
}

// Returns 1 only when the dialog was accepted; a missing session, a refused format and a cancel
// all give 0 and leave the record unchanged.
int32_t PrintPageSetup(GraphicPrint* record) {
    PrintSession* session = PrintSessionCreate();
    if (!session) return 0;
    bool accepted = false;
    if (PrintApplyPageFormat(session, record) == 0 && PrintSessionPageSetupDialog(session)) {
        PrintStorePageFormat(session, record);
        accepted = true;
    }
    PrintSessionRelease(session);
    return accepted ? 1 : 0;
}

int32_t WindowPageSetup(Win* window) {
    GraphicRecord* g = GraphicOfWindow(window);
    if (g && g->print) PrintPageSetup(g->print);
    return 0;
}

int32_t PrintFitPage(GfxContext* ctx, const PrintFormatValues& format, const FloatRect& page) {
    float W = float(format.adjPaper.right - format.adjPaper.left);
    float H = float(format.adjPaper.bottom - format.adjPaper.top);
    float w = page.w, h = page.h;
    // Tested before any division and before the pen or the context is touched. The negated form
    // also rejects NaN sizes.
    if (!(W > 0 && H > 0 && w > 0 && h > 0)) return kPrintErrorBadValue;
    bool same = (H > W) == (h > w);
    GfxMatrix m;
    float s;
    if (same) {
        s = std::min(W / w, H / h);
        // The negative scale turns the page's downward y into the paper's upward y. A 200 x 400
        // page on 600 x 800 paper gets s = 2 and offsets 100.5 and 800.5, so its top edge lands at
        // 800.5 and its bottom at 0.5.
        m = GfxMatrix{s, 0, 0, -s, (W - w * s) / 2 + 0.5f, (H + h * s) / 2 + 0.5f};
    } else {
        s = std::min(H / w, W / h);
        // The axes are exchanged, so the page's width runs along the paper's height. A 400 x 200
        // page on 600 x 800 paper gets s = min(2, 3) = 2 and offsets 100.5 and 0.5.
        m = GfxMatrix{0, s, s, 0, (W - h * s) / 2 + 0.5f, (H - w * s) / 2 + 0.5f};
    }
    Pen.drawingScale = s;
    GfxConcatCTM(ctx, m);
    return 0;
}

int32_t PrintDrawPage(GfxContext* ctx, const PrintFormatValues& format, GraphicRecord* g, uint32_t extraBits) {
    RenderPassScope pass(ctx);
    PenReset();
    PenSetMode(extraBits | kModeOutput | kModeColor);
    // The fit has to come before the watermark and the page, since both are drawn through the
    // matrix it adds to the context.
    if (PrintFitPage(ctx, format, PageSheetRect(g)) != 0) return 0; // the paper has no area: the sheet stays empty
    GraphicDrawWatermark(ctx, g);
    static_cast<void>(GraphicDrawForOutput(g));
    return 0;
}

OSStatusCode PrintCurrentPage(GraphicRecord* g, const ShortString* jobName) {
    if (!g) return kStatusOK;
    PrintSession* session = PrintSessionCreate();
    if (!session) return PrintReport(jobName, kStatusPrintFailed);
    OSStatusCode result = kStatusCancel;
    // The page's own format must be accepted before the dialog opens. A page without a print
    // record passes null, which the apply and store functions handle.
    if (PrintApplyPageFormat(session, g->print) == 0) {
        PrintApplySettings(session, g->print);
        if (jobName) PrintSetJobName(session, *jobName);
        if (PrintSessionPrintDialog(session)) {
            // The range chosen is kept for the next dialog; exactly this page prints.
            PrintStoreSettings(session, g->print);
            PrintFormatValues format = PrintSessionGetPageFormat(session);
            int status = PrintSessionRunJob(session, 1, [&](GfxContext* ctx, int) {
                PrintDrawPage(ctx, format, g, 0);
                return 0;
            });
            result = PrintStatus(status);
        }
    } else {
        result = kStatusPrintFailed;
    }
    PrintSessionRelease(session);
    return PrintReport(jobName, result);
}

OSStatusCode PrintProjectPages(GraphicPrint* record, const ShortString* jobName) {
    return PrintPages(record, jobName, false);
}

OSStatusCode PrintMarkedPages(GraphicPrint* record, const ShortString* jobName) {
    return PrintPages(record, jobName, true);
}
