// Printing the library's groups.
#include "library/library_print.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/current_context.h"
#include "core/dates.h"
#include "core/page_format.h"
#include "core/window_kinds.h"
#include "fileformats/print.h"
#include "library/library_folder.h"
#include "library/library_window.h"
#include "platform/print.h"
#include "platform/text.h"
#include "texts/text_lookup.h"

namespace {

// The logical page: 1188 x 840 units, y down; the printing rect within it.
constexpr double kPageLong = 1188, kPageShort = 840;
constexpr GfxRect kPrintRect{34, 28, 1120, 784};
constexpr double kHeaderHeight = 64;

std::string ListText(int32_t item, int32_t value) {
    ShortString text;
    text.length = 0;
    GetListText(text, kWindowLibrary, item, value);
    return std::string(ShortStringView(text));
}

// One line of the header: alignment 0 left, 1 centred, 2 right; the baseline `baseline` below the rect's top.
void LibraryPrintTextLine(GfxContext* ctx, const std::string& text, double size, const char* face, int alignment,
                          double x, double width, double baseline) {
    if (text.empty()) return;
    TextFont* font = TextFontCreate(face, size);
    TextAttrString* string = TextAttrStringCreate(text);
    TextAttrStringSetFont(string, 0, TextAttrStringGetLength(string), font);
    TextAttrStringSetColor(string, 0, TextAttrStringGetLength(string), TextColor{0, 0, 0, 1});
    TextLine* line = TextLineCreate(string);
    // Alignment 0, 1 or 2 becomes the flush factor 0, 0.5 or 1, so the offset is none, half or all
    // of the width the text leaves free.
    double offset = TextLineGetPenOffsetForFlush(line, alignment * 0.5, width);
    // The page's y runs down while glyphs are drawn with y up; the -1 turns them over, or the text
    // would stand on its head.
    TextSetMatrix(ctx, GfxMatrix{1, 0, 0, -1, 0, 0});
    TextSetPosition(ctx, x + offset, kPrintRect.y + baseline);
    TextLineDraw(line, ctx);
    TextLineRelease(line);
    TextAttrStringRelease(string);
    TextFontRelease(font);
}

void LibraryPrintHeader(GfxContext* ctx, int32_t page, int32_t pages) {
    const GfxRect& r = kPrintRect;
    ShortString sector, group, pageText, date;
    LibrarySectorName(libraryState.sectors, libraryState.currentSector, sector, true);
    LibraryGroupName(libraryState.groups, libraryState.currentGroup, group, false);
    GetPageOfText(pageText, page, pages, 1);
    DateGetNowText(date);
    LibraryPrintTextLine(ctx, ListText(10, 0), 12, "Helvetica-Bold", 0, r.x, r.w, 40);
    LibraryPrintTextLine(ctx, std::string(ShortStringView(sector)), 16, "Helvetica-Bold", 0, r.x, r.w, 58);
    LibraryPrintTextLine(ctx, std::string(ShortStringView(group)), 12, "Helvetica", 1, r.x, r.w, 58);
    LibraryPrintTextLine(ctx, std::string(ShortStringView(pageText)), 10, "Helvetica-Oblique", 2, r.x, r.w, 46);
    LibraryPrintTextLine(ctx, std::string(ShortStringView(date)), 10, "Helvetica-Oblique", 2, r.x, r.w, 58);
    // The two labels start 100 units before the right edge and share the baselines 46 and 58 with
    // the right-aligned page number and date, so label and value must move together.
    LibraryPrintTextLine(ctx, ListText(32, 1), 8, "Helvetica-Bold", 0, r.x + r.w - 100, 100, 46);
    LibraryPrintTextLine(ctx, ListText(32, 2), 8, "Helvetica-Bold", 0, r.x + r.w - 100, 100, 58);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 0.5);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, r.x, r.y + kHeaderHeight);
    GfxAddLineToPoint(ctx, r.x + r.w, r.y + kHeaderHeight);
    GfxStrokePath(ctx);
}

} // namespace

// The 32 symbols from `first` on, eight across and four down under the header.
void LibraryPrintSymbols(GfxContext* ctx, int32_t first) {
    std::string groupPath = LibraryGroupPath(libraryState);
    // A cell is 1120 / 8 = 140 units wide and (784 - 64) / 4 = 180 high. Eight by four must equal
    // kLibrarySymbolsPerPage, or the pages would skip or repeat symbols.
    const double cellWidth = kPrintRect.w / 8, cellHeight = (kPrintRect.h - kHeaderHeight) / 4;
    int32_t index = first;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column, ++index) {
            GfxRect frame{kPrintRect.x + column * cellWidth, kPrintRect.y + kHeaderHeight + row * cellHeight, cellWidth,
                          cellHeight};
            // On a group's last page the index runs past the list and those cells stay empty.
            if (!groupPath.empty() && index < libraryState.symbolCount) LibraryDrawCellAt(ctx, groupPath, frame, index);
        }
}

int32_t LibraryPrintPageCount(int32_t symbols) {
    // 31 symbols give 1 page, 32 and 40 give 2: a group that fills its pages exactly ends with a
    // page holding only the header.
    return symbols / kLibrarySymbolsPerPage + 1;
}

void LibraryPrintPage(GfxContext* ctx, double paperWidth, double paperHeight, int32_t first, int32_t page,
                      int32_t pages) {
    GfxSaveGState(ctx);
    // The logical page's long side runs along the paper's height, its short side across the width.
    double s = paperWidth / kPageShort;
    // The scale comes from the paper's width alone, so tx works out as 0.5, while ty centres the
    // long side. A4 at 595 by 842 points gives s = 0.708 and a long side of 841.5, so ty is 0.5 as
    // well.
    double tx = std::rint((paperWidth - kPageShort * s) / 2) + 0.5;
    double ty = std::rint((paperHeight - kPageLong * s) / 2) + 0.5;
    // A logical point (x, y) lands at (s * y + tx, s * x + ty): the page's top left corner goes to
    // the paper's lower left, its top right corner to the upper left.
    GfxConcatCTM(ctx, GfxMatrix{0, s, s, 0, tx, ty});
    LibraryPrintHeader(ctx, page, pages);
    LibraryPrintSymbols(ctx, first);
    GfxRestoreGState(ctx);
}

namespace {

// A page of a print job: its group, the group's first symbol on it, its number within the group and the group's
// pages.
struct LibraryPrintedPage {
    int32_t group, first, number, pages;
};

// The pages of the current group, 32 symbols each, added to the job.
void LibraryPrintPages(std::vector<LibraryPrintedPage>& pages, int32_t group) {
    // Counts the symbols in libraryState, so the group must already be the selected one.
    int32_t count = LibraryPrintPageCount(libraryState.symbolCount);
    for (int32_t p = 0; p < count; ++p)
        pages.push_back(LibraryPrintedPage{group, p * kLibrarySymbolsPerPage, p + 1, count});
}

} // namespace

void LibraryPrint(bool all) {
    if (!libraryOpen) return;
    PrintSession* session = PrintSessionCreate();
    if (!session) return;
    // The page format chosen in Page Setup; without one, the print service's default.
    if (const GraphicPrint* format = LibraryPageFormat()) static_cast<void>(PrintApplyPageFormat(session, format));
    PrintSettingsValues settings = PrintSessionGetSettings(session);
    settings.firstPage = 1;
    settings.lastPage = kLibraryGroups;
    static_cast<void>(PrintSessionSetSettings(session, &settings));
    if (!PrintSessionPrintDialog(session)) {
        PrintSessionRelease(session);
        return;
    }
    settings = PrintSessionGetSettings(session);
    uint32_t firstGroup = 1, lastGroup = kLibraryGroups;
    // The dialog's page numbers stand for groups here. A number outside 1 to 32, or a last group
    // before the first, gives way to the default: 5 to 3 prints groups 5 to 32.
    if (settings.firstPage >= 1 && settings.firstPage <= uint32_t(kLibraryGroups)) firstGroup = settings.firstPage;
    if (settings.lastPage >= firstGroup && settings.lastPage <= uint32_t(kLibraryGroups)) lastGroup = settings.lastPage;

    std::vector<LibraryPrintedPage> pages;
    // Counting and drawing both select groups in the shared libraryState; the group shown is kept
    // here to be selected again at the end.
    int32_t shown = libraryState.currentGroup;
    if (!all) {
        LibraryPrintPages(pages, shown);
    } else {
        // A group that cannot be selected adds no pages to the job.
        for (uint32_t g = firstGroup; g <= lastGroup && int32_t(g) <= libraryState.groupCount; ++g)
            if (LibrarySelectGroup(libraryState, int32_t(g) - 1) == kStatusOK) LibraryPrintPages(pages, int32_t(g) - 1);
    }
    // The job's own range is the whole list of pages made here.
    settings.firstPage = 1;
    // Leaving the dialog's range in place would apply group numbers to pages: groups 3 to 5 would
    // become pages 3 to 5 of the list.
    settings.lastPage = 0xFFFFFFFFu;
    static_cast<void>(PrintSessionSetSettings(session, &settings));
    PrintFormatValues format = PrintSessionGetPageFormat(session);
    double paperWidth = format.adjPaper.right - format.adjPaper.left;
    double paperHeight = format.adjPaper.bottom - format.adjPaper.top;
    // LibraryPrintPage does the landscape turn itself and takes the longer side as the height, so
    // a landscape format is set upright first.
    if (paperWidth > paperHeight) std::swap(paperWidth, paperHeight);
    static_cast<void>(PrintSessionRunJob(session, int(pages.size()), [&](GfxContext* ctx, int i) {
        const LibraryPrintedPage& page = pages[size_t(i)];
        // The pages of one group follow each other, so a group is loaded once for its run of
        // pages. When that fails nothing is drawn, as the state might hold another group's
        // symbols.
        if (page.group != libraryState.currentGroup && LibrarySelectGroup(libraryState, page.group) != kStatusOK)
            return 0;
        LibraryPrintPage(ctx, paperWidth, paperHeight, page.first, page.number, page.pages);
        return 0;
    }));
    PrintSessionRelease(session);
    if (libraryState.currentGroup != shown) static_cast<void>(LibrarySelectGroup(libraryState, shown));
    LibraryWindowContentChanged();
}

bool LibraryPageSetup() {
    LibraryWindowRecord* r = LibraryWindowRecordOf(LibraryWindowRef);
    if (!r || !libraryOpen) return false;
    // A cancelled first dialog leaves the library without a format of its own.
    GraphicPrint* format = r->print ? r->print : GraphicPrintNew(kPaperA4);
    if (!format) return false;
    bool accepted = PrintPageSetup(format) != 0;
    // On acceptance the window record takes over a new format. On cancel a new one is disposed of
    // here, while one the record already holds must stay alive.
    if (accepted)
        r->print = format;
    else if (format != r->print)
        GraphicPrintDispose(format);
    return accepted;
}

const GraphicPrint* LibraryPageFormat() {
    LibraryWindowRecord* r = LibraryWindowRecordOf(LibraryWindowRef);
    return r ? r->print : nullptr;
}

void LibraryPrintSector() {
    LibraryPrint(false);
}

void LibraryPrintAll() {
    LibraryPrint(true);
}
