// Printing schematic pages: the page format and print settings kept in GraphicPrint records between commands, the
// Page Setup and Print dialogs, and the pages drawn into the print session scaled to fit the paper, centred and
// turned a quarter turn when page and paper differ in orientation. Three jobs: the page of a window, the project's
// pages in a range of page numbers, and the pages marked in the page index.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/page_format.h"
#include "core/short_string.h"
#include "core/status.h"
#include "platform/print.h"

struct Win;

// ---- Session helpers ----
// Sets the job name; 0 (nothing changes for an empty name).
int32_t PrintSetJobName(PrintSession* session, const ShortString& name);
// Narrows first..last to the dialog's first page, then its last page, each only when it lies inside. 0.
int32_t PrintGetPageRange(PrintSession* session, int32_t& first, int32_t& last);
// The session's default format, then the record's scale and orientation (its paper rectangles are not applied).
int32_t PrintApplyPageFormat(PrintSession* session, const GraphicPrint* record);
// The format's rectangles, scale and orientation into the record. 0.
int32_t PrintStorePageFormat(PrintSession* session, GraphicPrint* record);
// The default settings, then the record's copies, first and last page and destination.
int32_t PrintApplySettings(PrintSession* session, const GraphicPrint* record);
// The settings' copies, first and last page into the record. 0.
int32_t PrintStoreSettings(PrintSession* session, GraphicPrint* record);

// ---- Dialogs and jobs ----
// 1 when the user accepted Page Setup (the record then holds the new format), else 0.
int32_t PrintPageSetup(GraphicPrint* record);
// Page Setup on the print record of the page the window shows. 0.
int32_t WindowPageSetup(Win* window);
// Concatenates the fit of a page of w x h (the page rectangle's size) onto the adjusted paper of the format; the
// scale becomes the pen's drawing scale. 0, or kPrintErrorBadValue when the paper has no area.
int32_t PrintFitPage(GfxContext* ctx, const PrintFormatValues& format, const FloatRect& page);
// Draws one page into the session's page context with the drawing mode output | colour | extra bits.
int32_t PrintDrawPage(GfxContext* ctx, const PrintFormatValues& format, GraphicRecord* g, uint32_t extraBits);
inline constexpr auto& PrintPageIntoSession = PrintDrawPage;
// Prints the page (the dialog's range is stored in the page's record but not used). 0, 128 when cancelled, else
// the failure, already shown with message base 2304.
OSStatusCode PrintCurrentPage(GraphicRecord* g, const ShortString* jobName);
// Prints the project's pages (all, or only the marked ones) within the range chosen in the Print dialog, in page
// numbers. 0, 128 when cancelled, else the first failure (a page that could not be loaded, the print service),
// already shown with message base 2304.
OSStatusCode PrintProjectPages(GraphicPrint* record, const ShortString* jobName);
inline OSStatusCode PrintProject(GraphicPrint* record, const ShortString* jobName) {
    return PrintProjectPages(record, jobName);
}
OSStatusCode PrintMarkedPages(GraphicPrint* record, const ShortString* jobName);
