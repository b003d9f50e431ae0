// Printing a list window: sheet choice, page count, page frame and rows, through the platform's print sessions.
#include "lists/list_print.h"

#include <algorithm>
#include <cmath>

#include "core/current_context.h"
#include "core/dates.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/status.h"
#include "core/text_measure.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "fileformats/print.h"
#include "lists/list_cells.h"
#include "lists/list_output.h"
#include "lists/list_window.h"
#include "platform/gfx.h"
#include "platform/print.h"
#include "render/render_state.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"

namespace {

// Prints a list window on an imaginary sheet that is sized to the table and then fitted to the
// real paper by a matrix. ListPrintJob drives it: the printed columns' total width chooses the
// sheet, the sheet's height gives the page count, and after the print dialog each page gets its
// frame and the rows that fit. The row reached is carried from page to page, so pages must be
// drawn in ascending order. Fonts are set in the shared Pen, and rules are drawn into
// CurrentContext.
constexpr int32_t kFontHelvetica = 21;
constexpr int32_t kAlignRight = 2;
// The row area lies 40 units under the print rectangle's top and ends 36 above its bottom.
constexpr float kRowAreaTop = 40, kRowAreaShrink = 76;

uint32_t KindOf(const ListWindowRecord* r) {
    return WindowRecordKind(&r->head) & kWindowKindMask;
}

// Resets the justification too, so that an alignment left in the shared Pen does not carry over
// into the next text.
void SetPenFont(int32_t font, int32_t face, float size) {
    Pen.font = font;
    Pen.face = face;
    Pen.textSize = size;
    Pen.justification = 0;
}

// The list heading: the list's name in the variant of its mode word.
ShortString Heading(const ListWindowRecord* r) {
    ShortString heading{};
    GetListText(heading, int32_t(KindOf(r)), 10, r->mode);
    return heading;
}

// A column's title from the list texts of the kind whose field it shows.
ShortString ColumnTitle(int32_t id) {
    ShortString title{};
    // The bits from 8 up, masked, name the kind that owns the text; the low five bits pick the
    // title within it.
    GetListText(title, (id >> 8) & int32_t(kWindowKindMask), 3, id & 31);
    return title;
}

// A horizontal line 0.5 wide across the print rectangle.
void ListPrintRule(float x, float y, float w) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    // Saved and restored so that the line's colour and width do not leak into what is drawn next.
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 0.5);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x, y);
    GfxAddLineToPoint(ctx, x + w, y);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void ListPrintHeaders(ListWindowRecord* r, const FloatRect& p) {
    float x = p.x;
    for (int32_t item = 2; item <= ItemBarCount(r->header); ++item) {
        if (!ListOutputColumn(r, item, kColumnPrinted)) continue;
        // Must advance by the same widths as ListPrintRowCells, or the titles no longer stand over
        // their cells. The text itself is 4 units narrower, which keeps neighbouring titles apart.
        float width = float(ListColumnPrintWidth(r, item));
        ListDrawText(x, p.y + 20, width - 4, p.h, ColumnTitle(ItemBarGetItemId(r->header, item)),
                     ItemBarGetItemValue(r->header, item) & 15);
        x += width;
    }
}

void ListPrintRowCells(ListWindowRecord* r, const FloatRect& p, float top, int32_t record) {
    float x = p.x;
    for (int32_t item = 2; item <= ItemBarCount(r->header); ++item) {
        if (!ListOutputColumn(r, item, kColumnPrinted)) continue;
        float width = float(ListColumnPrintWidth(r, item));
        ListOutputDrawCell(r, FloatRect{x, top, width - 8, kListPrintRowHeight}, item, record);
        x += width;
    }
}

// The rows from the one after the start row while they fit into the row area; the last row handled.
int32_t ListPrintRowsFrom(ListWindowRecord* r, const FloatRect& p, int32_t startRow) {
    ListSetCellTextColor(nullptr);
    // For p.y = 40 and p.h = 1108 rows start at 80 and stop at 1112, while the frame's bottom rule
    // lies at 1128. A row is begun whenever its top is above the limit, so the 16 units between
    // are room for the last one.
    float top = p.y + kRowAreaTop, bottom = p.y + p.h - kRowAreaShrink + kRowAreaTop;
    int32_t row = startRow;
    while (row < r->rowCount && top < bottom) {
        // The row advances before its record is asked for, so startRow is the last row already
        // handled, 0 for the first page. A row without a record uses no height.
        int32_t record = ListOutputRecord(r, ++row);
        if (record < 1) continue;
        ListPrintRowCells(r, p, top, record);
        top += kListPrintRowHeight;
    }
    return row;
}

// A print failure is told with the list's name; a cancel is not.
int32_t Report(const ListWindowRecord* r, int32_t status) {
    // The status comes back unchanged, so callers can return the result directly.
    if (status == kStatusOK || status == kStatusCancel) return status;
    AlertFileError(ShortStringToStd(Heading(r)), kMessagePrintError, status);
    return status;
}

} // namespace

int32_t ListPrintTableWidth(const ListWindowRecord* r) {
    float sum = 0;
    for (int32_t item = 2; r && r->header && item <= ItemBarCount(r->header); ++item)
        if (ListOutputColumn(r, item, kColumnPrinted)) sum += float(ListColumnPrintWidth(r, item));
    // The last column needs no gap after it: widths 100 and 200 give 296. Without printed columns
    // the result is -4, which ListPrintSheet treats like any narrow table.
    return int32_t(sum - 4);
}

// Instead of shrinking the text, the sheet grows until the table fits its print rectangle. Up to
// 720 the portrait sheet keeps scale 1. A width of 800 gives 1.11 and stays portrait, 933 by 1320
// with a rectangle 800 wide. A width of 900 gives 1.25, over the limit of 1.2, so the sheet turns
// to landscape with scale 900 / 1108 = 0.81 and a rectangle 900 wide.
ListPrintLayout ListPrintSheet(int32_t tableWidth) {
    float s = 1;
    bool landscape = false;
    if (tableWidth >= 721) {
        if (float(tableWidth) / 720 > 1.2f) {
            landscape = true;
            s = float(tableWidth) / 1108;
        } else {
            s = float(tableWidth) / 720;
        }
    }
    auto scaled = [s](float v) { return std::round(v * s); };
    ListPrintLayout layout{};
    layout.scale = s;
    layout.landscape = landscape;
    if (landscape) {
        layout.sheetWidth = scaled(1188);
        layout.sheetHeight = scaled(840);
        layout.rect = FloatRect{scaled(40), scaled(80), scaled(1188 - 80), scaled(840 - 120)};
    } else {
        layout.sheetWidth = scaled(840);
        layout.sheetHeight = scaled(1188);
        layout.rect = FloatRect{scaled(80), scaled(40), scaled(840 - 120), scaled(1188 - 80)};
    }
    return layout;
}

int32_t ListPrintPageCount(ListWindowRecord* r, float printHeight) {
    int32_t n = ListOutputCount(r);
    // The 60 is the 76 units outside the row area less one row of 16, because a row that starts
    // inside the area still counts. A height of 1108 gives 1048 / 16, so 65 rows.
    int32_t perPage = std::max(1, int32_t((printHeight - 60) / kListPrintRowHeight));
    // Rounds up, and an empty list still has one page: with 65 rows a page, 130 rows make 2 pages
    // and 131 make 3.
    return std::max(0, n - 1) / perPage + 1;
}

// Walks the earlier pages without drawing, each from where the one before ended; page 3 takes two
// walks. The result is the row before the page's first, as ListPrintRows expects.
int32_t ListPrintFirstRow(ListWindowRecord* r, const FloatRect& printRect, int32_t page) {
    int32_t row = 0;
    for (int32_t skipped = 1; skipped < page; ++skipped)
        row = ListOutputPageEnd(r, printRect.h - kRowAreaShrink, row);
    return row;
}

int32_t PrintFitSheet(const PrintFormatValues& format, GfxContext* ctx, float sheetWidth, float sheetHeight) {
    // All four sizes must be positive, since they are divided by or compared below; otherwise the
    // matrix stays untouched and the caller skips the page.
    double pw = format.adjPaper.right - format.adjPaper.left;
    double ph = format.adjPaper.bottom - format.adjPaper.top;
    double W = sheetWidth, H = sheetHeight;
    if (!(pw > 0 && ph > 0 && W > 0 && H > 0) || ctx == nullptr) return kPrintErrorBadValue;
    GfxMatrix m;
    if ((ph > pw) == (H > W)) {
        // Same orientation: the sheet fills the paper's width, centred vertically, drawn top down.
        double s = pw / W;
        // The negative factor turns the sheet's downward y into the paper's upward one. A sheet of
        // 840 by 1188 on paper of 595 by 842 gets s = 0.708, and its top edge lands at y = 842.
        m = GfxMatrix{s, 0, 0, -s, std::round((pw - s * W) / 2), std::round((s * H + ph) / 2)};
    } else {
        // Turned: the sheet's top edge runs along the paper's left edge.
        double s = pw / H;
        // Swaps the axes: the sheet's x runs up the paper and its y runs to the right, so a
        // landscape sheet fills portrait paper.
        m = GfxMatrix{0, s, s, 0, std::round((pw - s * H) / 2), std::round((ph - s * W) / 2)};
    }
    GfxConcatCTM(ctx, m);
    return 0;
}

void ListPrintPageFrame(ListWindowRecord* r, const FloatRect& p, int32_t page, int32_t pageCount) {
    SetPenFont(kFontHelvetica, kFaceBold, 12);
    ListDrawText(p.x, p.y, p.w, p.h, Heading(r), kAlignRight);
    float bottom = p.y + p.h - 20;
    SetPenFont(kFontHelvetica, 0, 10);
    // Shares the top line with the heading: the title stands left, the heading right.
    if (r->title.length > 0) ListDrawText(p.x, p.y, p.w, p.h, r->title, 0);
    ListPrintRule(p.x, p.y + 20, p.w);
    SetPenFont(kFontHelvetica, 0, 9);
    ListPrintHeaders(r, p);
    ListPrintRule(p.x, p.y + 36, p.w);
    ListPrintRule(p.x, bottom, p.w);
    ShortString pageText{}, date{};
    GetPageOfText(pageText, page, pageCount, 0);
    ListDrawText(p.x, bottom, p.w, p.h, pageText, kAlignRight);
    DateGetNowText(date);
    ListDrawText(p.x, bottom, p.w, p.h, date, 0);
}

int32_t ListPrintRows(ListWindowRecord* r, const FloatRect& p, int32_t startRow) {
    SetPenFont(kFontHelvetica, 0, 10);
    return ListPrintRowsFrom(r, p, startRow);
}

int32_t ListPrintJob(ListWindowRecord* r) {
    if (!r || !r->header) return kStatusOK;
    PrintSession* session = PrintSessionCreate();
    if (!session) return Report(r, kStatusPrintFailed);
    if (PrintApplyPageFormat(session, r->print) != 0) {
        PrintSessionRelease(session);
        return Report(r, kStatusPrintFailed);
    }
    PrintApplySettings(session, r->print);
    ListPrintLayout layout = ListPrintSheet(ListPrintTableWidth(r));
    // Counted before the dialog opens, because the dialog is given the range 1 to pages.
    int32_t pages = ListPrintPageCount(r, layout.rect.h);
    int32_t first = 1, last = pages;
    PrintSetJobName(session, Heading(r));
    PrintSettingsValues settings = PrintSessionGetSettings(session);
    settings.firstPage = 1;
    settings.lastPage = uint32_t(pages);
    static_cast<void>(PrintSessionSetSettings(session, &settings));
    // Stands when the dialog is dismissed, so Report stays silent.
    int32_t result = kStatusCancel;
    if (PrintSessionPrintDialog(session)) {
        PrintStoreSettings(session, r->print);
        PrintGetPageRange(session, first, last);
        PrintFormatValues format = PrintSessionGetPageFormat(session);
        // A range that begins later still has to start at the right row, so the pages before it
        // are walked first.
        int32_t startRow = ListPrintFirstRow(r, layout.rect, first);
        int status = PrintSessionRunJob(session, last - first + 1, [&](GfxContext* ctx, int i) {
            RenderPassScope pass(ctx);
            CurrentContextScope current(ctx);
            // A sheet that cannot be placed on the paper leaves its page empty; the next page starts from the same
            // row.
            if (PrintFitSheet(format, ctx, layout.sheetWidth, layout.sheetHeight) == 0) {
                // The page number counts within the whole list, not the chosen range: the first
                // sheet of a job for pages 3 to 5 is numbered 3.
                ListPrintPageFrame(r, layout.rect, first + i, pages);
                // Captured by reference, startRow hands the last row of this page to the next
                // call.
                startRow = ListPrintRows(r, layout.rect, startRow);
            }
            return 0;
        });
        // A positive status is passed on as it is; a negative one becomes the general print
        // failure.
        result = status == 0 ? kStatusOK : status > 0 ? int32_t(status) : int32_t(kStatusPrintFailed);
    }
    PrintSessionRelease(session);
    return Report(r, result);
}

void ListPageSetup(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    // Changes the record's own print settings, which ListPrintJob applies to its next session.
    if (r && r->print) static_cast<void>(PrintPageSetup(r->print));
}
