// Printing: one print session per command on the toolkit's print operation, with its page format (paper, scale,
// orientation), its print settings (copies, page range, destination), the Page Setup and Print dialogs, and the
// pages drawn into the session's context. Every dialog can be answered by a script, so that printing runs
// unattended; a scripted Print dialog may send the job into a PDF file instead of a printer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gfx.h"

// A rectangle in points, {top, left, bottom, right}.
struct PrintBox {
    double top = 0, left = 0, bottom = 0, right = 0;
};

// The page format's values: the paper and its printable page, unadjusted (portrait, actual size) and adjusted (in
// the orientation, divided by the scale), the scale in percent, the orientation (1 portrait, 4 landscape).
struct PrintFormatValues {
    PrintBox orgPaper, orgPage, adjPaper, adjPage;
    double scale = 100;
    uint16_t orientation = 1;
};

// The print settings' values. lastPage 0xFFFFFFFF: all pages.
struct PrintSettingsValues {
    uint32_t copies = 1;
    uint32_t firstPage = 1;
    uint32_t lastPage = 0xFFFFFFFFu;
    uint16_t destination = 1; // 1 a printer
};

struct PrintSession;

// A session for one command; none when the print service cannot be used.
PrintSession* PrintSessionCreate();
void PrintSessionRelease(PrintSession* session);

// The page format: the session's default paper (portrait, 100 %), then, when values are given, their scale and
// orientation. 0, or kPrintErrorBadValue for a scale that is not positive.
int PrintSessionSetPageFormat(PrintSession* session, const PrintFormatValues* values);
PrintFormatValues PrintSessionGetPageFormat(const PrintSession* session);
// The session's paper of the given size in millimetres, portrait when it is taller than wide, else landscape: the
// standard paper of that size when there is one (A4 for 210 x 297), else a paper of the program's own. 0, or
// kPrintErrorBadValue for a size that is not positive.
int PrintSessionSetPaperSize(PrintSession* session, double widthMm, double heightMm);
// The print settings: the defaults, then the values when given.
int PrintSessionSetSettings(PrintSession* session, const PrintSettingsValues* values);
PrintSettingsValues PrintSessionGetSettings(const PrintSession* session);
// Where the Print dialog sent the job: 1 a printer, 2 a file (a file printer or a PDF file), 3 a preview.
uint16_t PrintSessionDestination(const PrintSession* session);
void PrintSessionSetJobName(PrintSession* session, std::string_view name);

// The Page Setup dialog on the session's format; true when the user accepted it (the format then holds the choice).
bool PrintSessionPageSetupDialog(PrintSession* session);
// The Print dialog on the session's settings; true when the user chose to print (the settings then hold the
// choice: copies and the page range as typed, in the program's page numbers).
bool PrintSessionPrintDialog(PrintSession* session);

// Prints pageCount pages: draw(ctx, i) draws page i (from 0) into a context whose space is the adjusted paper in
// points (y up, origin at its lower left). draw returns 0, or a status that ends the job after that page.
// Returns 0, the first status draw returned, or kPrintErrorFailed when the print service failed.
int PrintSessionRunJob(PrintSession* session, int pageCount, const std::function<int(GfxContext*, int)>& draw);

constexpr int kPrintErrorFailed = -30870; // the print service failed
constexpr int kPrintErrorBadValue = -50;

// Scripted answers for unattended runs. A Print dialog answer: cancelled, or accepted with the range and copies it
// sets (0 leaves a value as it is) and, when pdfPath is set, the job sent into that PDF file instead of a printer.
struct PrintDialogAnswer {
    bool accept = true;
    uint32_t firstPage = 0, lastPage = 0, copies = 0;
    bool allPages = false; // accepted with every page: lastPage becomes 0xFFFFFFFF
    std::string pdfPath;
    // Where the answer sends the job (1 a printer, 2 a file, 3 a preview); 0: a file when pdfPath is set, else a
    // printer. A printer that writes PDF files is answered with 1 and the pdfPath.
    uint16_t destination = 0;
};
void PrintScriptDialog(const PrintDialogAnswer& answer);
// A Page Setup answer: cancelled, or accepted with the orientation and scale it sets (0 leaves a value as it is).
struct PageSetupAnswer {
    bool accept = true;
    uint16_t orientation = 0;
    double scale = 0;
};
void PrintScriptPageSetup(const PageSetupAnswer& answer);
size_t PrintScriptedLeft();
// The number of pages the last job sent to the print service; -1 before the first.
int PrintLastJobPages();
