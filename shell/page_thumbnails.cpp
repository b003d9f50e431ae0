// The page thumbnail column of the schematic window.
#include "shell/page_thumbnails.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/current_context.h"
#include "core/data_buffer.h"
#include "core/debug.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/handle_registry.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "fileformats/page_file.h"
#include "platform/gfx.h"
#include "platform/pdf.h"
#include "platform/text.h"
#include "platform/win.h"
#include "render/pdf_pages.h"
#include "render/text_lines.h"
#include "shell/bar_cells.h"
#include "shell/graphic_window_bars.h"
#include "shell/layer_list.h"
#include "ui/item_bar.h"
#include "ui/widget_drawing.h"

namespace {

// The column is a stack of cells of this height in page-number order, the first one starting
// thumbScrollValue points above the top of ThumbArea. ThumbLocateCurrent, ThumbDraw and
// ThumbOrdinalAt each work out cell positions from that model, so a change to the spacing has to
// reach all three.
constexpr float kStep = 120;
// Includes the 16 points at the right that belong to the scroll bar, which leaves 160 for the
// pictures.
constexpr float kColumnWidth = 176;

bool Shown(const GraphicWindowRecord* w) {
    return w != nullptr && (w->head.partFlags & kWindowPartThumbs);
}

// Falls back to the default for a step that is not positive, which also keeps the division in
// ThumbOrdinalAt away from zero.
float Step(const GraphicWindowRecord* w) {
    return w->thumbStep > 0 ? w->thumbStep : kStep;
}

// A null region stands for "redraw everything" and meets any rectangle. The comparisons are
// strict, so rectangles that only share an edge do not meet.
bool Meets(const FloatRect& a, const FloatRect* b) {
    return b == nullptr || (a.x < b->x + b->w && b->x < a.x + a.w && a.y < b->y + b->h && b->y < a.y + a.h);
}

void Inval(const GraphicWindowRecord* w, const FloatRect& r) {
    if (View* content = WindowGetContentView(w->head.window)) ViewInvalRect(content, GfxRect{r.x, r.y, r.w, r.h});
}

// Has the void pointer signature that HandleRegister takes, so that a cached preview is released
// through its handle.
void ReleaseDoc(void* doc) {
    PdfDocRelease(static_cast<PdfDoc*>(doc));
}

// The lowest page number in use, 0 when the project has no page (the page map answers 1 then).
int32_t FirstPageNumber() {
    int32_t number = PgeMapFirstUsed();
    // With no pages the first used number comes back as 1 but maps to index 0. The 0 answered then
    // keeps the loops that run while number > 0 from starting.
    return number > 0 && PgeMapGet(uint32_t(number)) != 0 ? number : 0;
}

// Fills what ThumbArea leaves free at the bottom: in a column of 176 x 600 the pictures get 160 x
// 585 and this strip the 15 points below them.
FloatRect StatusStrip(const GraphicWindowRecord* w) {
    const FloatRect& c = w->thumbFrame;
    return FloatRect{c.x, c.y + c.h - 15, c.w - 16, 15};
}

} // namespace

// Paper code 0 gets the small frame and every other code the large one. The large portrait frame
// is not the landscape one turned: a height of 149 would not fit a cell of 120, so it is scaled
// down to 119.2.
void ThumbFrameSize(int16_t pageFormat, float& fw, float& fh) {
    bool a4 = (pageFormat & 7) == 0;
    bool landscape = (pageFormat & 8) != 0;
    if (a4) {
        fw = landscape ? 105.25f : 74.5f;
        fh = landscape ? 74.5f : 105.25f;
    } else {
        fw = landscape ? 149.0f : 84.2f;
        fh = landscape ? 105.25f : 119.2f;
    }
}

// Only the origin is rounded, the size keeps its fractions. For format 0 in a 160 x 120 cell at 0,
// 0 the offsets 42.75 and 7.375 become 43 and 7.
FloatRect ThumbFrameInCell(const FloatRect& cell, int16_t pageFormat) {
    float fw, fh;
    ThumbFrameSize(pageFormat, fw, fh);
    return FloatRect{float(std::rint(cell.x + (cell.w - fw) / 2)), float(std::rint(cell.y + (cell.h - fh) / 2)), fw,
                     fh};
}

// Up to 207 pages the minimum of 12 applies; 320 pages give 20.
int32_t ThumbLineStep(uint32_t pages) {
    return std::max(int32_t(pages / 16), 12);
}

// Works from the default column width and step rather than from the cell's size, and moves left by
// 4.8 points per digit. Number 12 starts at cell.x + 80 - 9.6 and cell.y + 68. A negative number
// counts as one digit.
FloatPoint ThumbNumberOrigin(const FloatRect& cell, int32_t number) {
    int32_t digits = int32_t(std::to_string(std::max(number, 0)).size());
    return FloatPoint{cell.x + (kColumnWidth - 16) / 2 - 4.8f * float(digits), cell.y + (kStep + 16) / 2};
}

FloatRect ThumbArea(const GraphicWindowRecord* w) {
    const FloatRect& c = w->thumbFrame;
    return FloatRect{c.x, c.y, c.w - 16, c.h - 15};
}

// Keeps a width and step that are already set, and makes the scroll bar only once, so a repeated
// call just lays the column out again.
void ThumbCreate(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    w->thumbScrollValue = 0;
    if (w->thumbWidth <= 0) w->thumbWidth = kColumnWidth;
    if (w->thumbStep <= 0) w->thumbStep = kStep;
    View* content = WindowGetContentView(w->head.window);
    if (content != nullptr && w->thumbScroll == nullptr) {
        // The bar starts outside the visible content until ThumbLayout places it. Its action holds
        // the bare record pointer, so the record must outlive the bar; ThumbDispose ends that tie.
        w->thumbScroll =
            ScrollBarCreate(content, GfxRect{-100, -100, 15, 100}, true, [w](int part) { ThumbScrollAction(w, part); });
        ScrollBarSetRange(w->thumbScroll, 0, 0, 0);
    }
    ThumbLayout(w, w->thumbFrame);
}

void ThumbDispose(GraphicWindowRecord* w) {
    if (w == nullptr || w->thumbScroll == nullptr) return;
    ViewDispose(w->thumbScroll);
    // The other functions test this pointer before using the bar, so clearing it turns later calls
    // into plain bookkeeping.
    w->thumbScroll = nullptr;
}

void ThumbLayout(GraphicWindowRecord* w, const FloatRect& column) {
    if (w == nullptr) return;
    // Stored even while the column is hidden, because all later geometry is derived from this
    // frame.
    w->thumbFrame = column;
    if (!Shown(w)) {
        if (w->thumbScroll) ViewSetVisible(w->thumbScroll, false);
        return;
    }
    if (w->thumbScroll) {
        ViewSetFrame(w->thumbScroll, GfxRect{column.x + column.w - 16, column.y, 15, column.h});
        ViewSetVisible(w->thumbScroll, true);
    }
    // The bar spans the whole column height, but the pages are visible only above the 15 point
    // count strip.
    ThumbUpdateScroll(w, column.h - 15);
}

void ThumbToggle(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    w->head.partFlags ^= kWindowPartThumbs;
    // Moves the stored scroll value to the shown page before the relayout, working with the frame
    // that the last ThumbLayout stored.
    if (Shown(w)) ThumbLocateCurrent(w);
    GraphicWindowRelayoutParts(w);
}

int32_t ThumbUpdateScroll(GraphicWindowRecord* w, float visibleHeight) {
    if (w == nullptr) return 0;
    int32_t maximum = 0;
    if (w->graphic == nullptr) {
        w->thumbScrollValue = 0;
    } else {
        // Half a step of empty room follows the last cell. Ten pages at step 120 make 60 + 1200 =
        // 1260, so a visible height of 585 gives a maximum of 675. When everything fits, the
        // maximum is the current value, so the bar can still show that value and be moved back
        // from it.
        int32_t content = int32_t(Step(w) * 0.5f + float(PgeCountNumbered()) * Step(w));
        maximum = content > int32_t(visibleHeight) ? content - int32_t(visibleHeight) : w->thumbScrollValue;
    }
    if (w->thumbScroll) {
        ScrollBarSetRange(w->thumbScroll, 0, maximum, int32_t(visibleHeight));
        ScrollBarSetValue(w->thumbScroll, w->thumbScrollValue);
    }
    return maximum;
}

// Walks the used page numbers, adding one step per page, until it meets the page flagged as shown;
// then shifts by half steps until that cell is in view. It does not touch the scroll bar, so a
// caller must follow it with ThumbUpdateScroll.
void ThumbLocateCurrent(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    FloatRect area = ThumbArea(w);
    Inval(w, area);
    float step = Step(w);
    float y = area.y - float(w->thumbScrollValue);
    uint32_t shownIndex = 0;
    for (int32_t number = FirstPageNumber(); number > 0;) {
        uint32_t index = PgeMapGet(uint32_t(number));
        if (PgeGetFlags(index) & kPageShown) {
            shownIndex = index;
            break;
        }
        int32_t next = PgeMapNextUsed(number);
        // An answer that is not larger than the current number means there is no further page. No
        // page was flagged as shown then, and y ends one step past the last cell.
        if (next <= number) {
            y += step;
            break;
        }
        number = next;
        y += step;
    }
    float change = 0;
    while (y + change < area.y)
        change += step / 2;
    // Example with area.y 0, height 585 and step 120: the sixth page at scroll value 0 has y =
    // 600, above the limit of 585 - 120 - 16 = 449. Three half steps give a change of -180, the
    // cell lands at 420 and the scroll value becomes 180.
    while (y + change > area.y + area.h - step - 16)
        change -= step / 2;
    // A positive change moves the cells down (towards the top of the list): the scroll value shrinks by it.
    float cellY = y + change;
    // Half steps can overshoot the start of the list: at scroll value 30 the first page lies at
    // -30 and asks for a change of 60. The value then stops at 0 and the cell sits exactly at the
    // top.
    if (float(w->thumbScrollValue) >= change) {
        w->thumbScrollValue -= int32_t(change);
    } else {
        w->thumbScrollValue = 0;
        cellY = area.y;
    }
    int16_t format = shownIndex ? PgeGetFormat(shownIndex) : 0;
    w->thumbCurrent = ThumbFrameInCell(FloatRect{area.x, cellY, area.w, step}, format);
}

void ThumbRefresh(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!Shown(w)) return;
    // Must come before the scroll update, which hands the new scroll value to the bar.
    ThumbLocateCurrent(w);
    ThumbUpdateScroll(w, w->thumbFrame.h - 15);
}

void ThumbInvalCurrent(GraphicWindowRecord* w) {
    if (w == nullptr) return;
    FloatRect r = w->thumbCurrent;
    Inval(w, FloatRect{r.x - 4, r.y - 4, r.w + 8, r.h + 8});
}

void ThumbInvalidatePage(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!Shown(w)) return;
    ThumbInvalCurrent(w);
    // For a page's drawing the owner is the page index. Without its cached preview, ThumbDrawOne
    // has to find or make a new picture at the next draw.
    if (w->graphic && (w->graphic->kind & kGraphicPage) && w->graphic->owner > 0)
        PgeReleasePreview(uint32_t(w->graphic->owner));
}

// Paper and its thin outline come first, the PDF is clipped onto them, and the mark goes around
// the outside. A null document leaves blank paper, still with its mark.
void ThumbDrawPage(const FloatRect& cell, int16_t pageFormat, PdfDoc* doc, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    FloatRect f = ThumbFrameInCell(cell, pageFormat);
    GfxSetGrayFillColor(ctx, 1.0, 1.0);
    GfxFillRect(ctx, GfxRect{f.x, f.y, f.w, f.h});
    GfxSetGrayStrokeColor(ctx, 0.0, 1.0);
    GfxSetLineWidth(ctx, 0.2);
    GfxStrokeRect(ctx, GfxRect{f.x, f.y, f.w, f.h});
    if (PdfPage* page = doc ? PdfDocGetPage(doc, 1) : nullptr) {
        PdfRect media = PdfPageGetBoxRect(page, PdfBox::Media);
        if (media.width > 0) {
            // Fitted by width alone: a media box 596 wide in a 74.5 frame gives 0.125. Height
            // beyond the frame is cut off by the clip.
            double scale = f.w / media.width;
            // The clip and the flipped coordinates must be undone before the mark is drawn, since
            // it lies outside the frame.
            GfxSaveGState(ctx);
            GfxSetShouldAntialias(ctx, true);
            GfxClipToRect(ctx, GfxRect{f.x, f.y, f.w, f.h});
            // The page's y runs up: its media box's bottom-left corner goes to the frame's bottom-left corner.
            GfxTranslateCTM(ctx, f.x, f.y + f.h);
            GfxScaleCTM(ctx, scale, -scale);
            GfxTranslateCTM(ctx, -media.x, -media.y);
            PdfPageDraw(ctx, page);
            GfxRestoreGState(ctx);
        }
    }
    if (WidgetSetMarkStroke(ctx, state)) {
        GfxSetLineWidth(ctx, 3.0);
        GfxStrokeRect(ctx, GfxRect{f.x - 2.5, f.y - 2.5, f.w + 5, f.h + 5});
    }
}

// The stored preview of a page file in the project package; none when it cannot be read or shows no page.
static PdfDoc* StoredPreview(GraphicWindowRecord* w, uint32_t index) {
    std::string folder = WindowCopyProxyURL(w->head.window);
    // The window's own package path comes first, the project's is the fallback.
    if (folder.empty()) folder = pro.url;
    if (folder.empty()) {
        DebugMessage(ShortStringFrom("page thumbnails: no project package to read previews from"));
        return nullptr;
    }
    DataBuffer* pdf = DocReadPagePreview(folder, PgeGetFileNumber(index));
    if (pdf == nullptr) return nullptr;
    PdfDoc* doc = DataLength(pdf) > 0 ? PdfDocCreateWithData(DataBytes(pdf), DataLength(pdf)) : nullptr;
    ReleaseRef(pdf);
    // Page files saved while a page had no sheet yet carry a 1 x 1 point preview that shows nothing: such a
    // preview counts as missing, so that a loaded page is drawn from its drawing instead of as blank paper.
    PdfPage* page = doc ? PdfDocGetPage(doc, 1) : nullptr;
    PdfRect media = page ? PdfPageGetBoxRect(page, PdfBox::Media) : PdfRect{};
    if (doc != nullptr && (media.width < 2 || media.height < 2)) {
        // This function still owns the document here. One that is returned belongs to the caller,
        // which must release it.
        PdfDocRelease(doc);
        return nullptr;
    }
    return doc;
}

// Tries three sources, cheapest first: the preview cached with the page, the one stored in the
// page file, and a PDF made from the loaded drawing.
void ThumbDrawOne(GraphicWindowRecord* w, const FloatRect& cell, uint32_t index, uint32_t state) {
    uint16_t flags = PgeGetFlags(index);
    // The page's own flags decide about the mark; from the caller's state only the active bit is
    // let through.
    uint32_t frameState = flags | (state & kDrawActive);
    int16_t format = PgeGetFormat(index);
    if (PdfDoc* cached = static_cast<PdfDoc*>(HandleGet(PgeGetPreview(index)))) {
        ThumbDrawPage(cell, format, cached, frameState);
        return;
    }
    // Either flag rules out the stored preview, and the picture is then made from the drawing.
    if (!(flags & (0x200 | kPageModified))) {
        if (PdfDoc* stored = StoredPreview(w, index)) {
            ThumbDrawPage(cell, format, stored, frameState);
            // A stored preview is not cached, so it is read again at each draw. Only pictures made
            // from the drawing are kept.
            PdfDocRelease(stored);
            return;
        }
    }
    PdfDoc* doc = nullptr;
    // A page without a loaded drawing leaves doc null and is drawn as blank paper.
    if (GraphicRecord* g = PgeGetView(index)) {
        DataBuffer* pdf = GraphicPageToPDFData(g, 0x4000);
        if (pdf != nullptr && DataLength(pdf) > 0) doc = PdfDocCreateWithData(DataBytes(pdf), DataLength(pdf));
        ReleaseRef(pdf);
        // From here the handle owns the document, which is why it is not released after the
        // drawing below.
        if (doc != nullptr) PgeSetPreview(index, HandleRegister(doc, ReleaseDoc));
    }
    ThumbDrawPage(cell, format, doc, frameState);
}

static void DrawNumber(const FloatRect& cell, int32_t number) {
    GfxContext* ctx = CurrentContext;
    TextFont* font = TextFontCreate("Helvetica", 16);
    if (ctx == nullptr || font == nullptr) return;
    FloatPoint at = ThumbNumberOrigin(cell, number);
    std::string digits = std::to_string(number);
    // A white outline under the black digits keeps them readable over any drawing.
    TextColor white{1, 1, 1, 1};
    GfxSaveGState(ctx);
    // Eight white copies, one point off in each direction; the centre position is left to the
    // black digits.
    for (float dx : {-1.0f, 0.0f, 1.0f})
        for (float dy : {-1.0f, 0.0f, 1.0f})
            if (dx != 0 || dy != 0) TextDrawLineAt(at.x + dx, at.y + dy, 100, 0, digits, font, &white, 0.0f);
    TextColor black{0, 0, 0, 1};
    TextDrawLineAt(at.x, at.y, 100, 0, digits, font, &black, 0.0f);
    GfxRestoreGState(ctx);
    TextFontRelease(font);
}

void ThumbDraw(GraphicWindowRecord* w, const FloatRect* region, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || !Shown(w)) return;
    FloatRect area = ThumbArea(w);
    if (Meets(area, region)) {
        WidgetSetPanelColors(ctx);
        GfxFillRect(ctx, GfxRect{area.x, area.y, area.w, area.h});
        GfxSaveGState(ctx);
        // Keeps partly scrolled cells from painting over the count strip and the scroll bar.
        GfxClipToRect(ctx, GfxRect{area.x, area.y, area.w, area.h});
        float y = area.y - float(w->thumbScrollValue);
        for (int32_t number = FirstPageNumber(); number > 0;) {
            FloatRect cell{area.x, y, area.w, Step(w)};
            // Cells only go further down from here, so the walk can end at the first one below the
            // area.
            if (cell.y > area.y + area.h) break;
            if (Meets(cell, region)) {
                ThumbDrawOne(w, cell, PgeMapGet(uint32_t(number)), state);
                DrawNumber(cell, number);
            }
            y += Step(w);
            int32_t next = PgeMapNextUsed(number);
            if (next <= number) break;
            number = next;
        }
        GfxRestoreGState(ctx);
    }
    FloatRect status = StatusStrip(w);
    if (Meets(status, region)) {
        ShortString text;
        CountTextFormat(text, kWindowPageIndex, int32_t(PgeCountNumbered()));
        HeaderCellDraw(status.x, status.y, status.w, text, w->graphic ? (state & kDrawActive) : 0);
    }
}

// The inverse of the cell positions in ThumbDraw: at scroll value 180, a point 100 below the
// area's top gives 280 / 120 + 1 = 3.33, the third cell.
int32_t ThumbOrdinalAt(const GraphicWindowRecord* w, float y) {
    FloatRect area = ThumbArea(w);
    return int32_t(std::trunc((float(w->thumbScrollValue) + (y - area.y)) / Step(w) + 1));
}

int32_t ThumbClick(GraphicWindowRecord* w, float x, float y) {
    if (!Shown(w)) return 0;
    FloatRect area = ThumbArea(w);
    if (!(area.x <= x && x < area.x + area.w && area.y <= y && y < area.y + area.h)) return 0;
    int32_t n = ThumbOrdinalAt(w, y);
    int32_t number = FirstPageNumber();
    // Page numbers may have gaps, so the ordinal is walked rather than used as a number: with
    // pages 1, 2 and 5, the third cell is page 5. Running out of pages leaves number at 0.
    for (int32_t k = 1; k < n && number > 0; ++k) {
        int32_t next = PgeMapNextUsed(number);
        number = next > number ? next : 0;
    }
    // A click below the last cell is still used up by the column, but shows nothing.
    if (n < 1 || number <= 0) return 1;
    uint32_t shown = (w->graphic && w->graphic->owner > 0) ? uint32_t(w->graphic->owner) : 0;
    if (PgeMapGet(uint32_t(number)) == shown) return 1;
    GraphicWindowShowPageNumber(w, number);
    return 1;
}

// Every user scroll ends here. It refreshes the range, clamps the value, shifts the pixels already
// on screen and moves the stored frame of the shown page along, so that ThumbInvalCurrent still
// hits it.
static void ScrollTo(GraphicWindowRecord* w, int32_t value) {
    FloatRect area = ThumbArea(w);
    int32_t maximum = ThumbUpdateScroll(w, w->thumbFrame.h - 15);
    value = std::clamp(value, 0, std::max(maximum, 0));
    // Positive moves the content down: going from 180 to 240 gives -60 and shifts the cells up.
    int32_t change = w->thumbScrollValue - value;
    if (change == 0) return;
    if (View* content = WindowGetContentView(w->head.window))
        ViewScrollRect(content, GfxRect{area.x + 2, area.y, area.w - 2, area.h}, 0, change);
    w->thumbScrollValue = value;
    w->thumbCurrent.y += float(change);
    if (w->thumbScroll) ScrollBarSetValue(w->thumbScroll, value);
}

int32_t ThumbWheel(GraphicWindowRecord* w, float x, float y, float delta, int32_t axis) {
    if (!Shown(w)) return 0;
    FloatRect area = ThumbArea(w);
    if (!(area.x <= x && x < area.x + area.w && area.y <= y && y < area.y + area.h)) return 0;
    // A positive delta scrolls towards the first page, in whole units: -2 with ten pages adds 24.
    // The other axis does not scroll, yet the event still counts as used.
    if (axis == 1) ScrollTo(w, w->thumbScrollValue - int32_t(delta) * ThumbLineStep(PgeCountNumbered()));
    return 1;
}

void ThumbScrollAction(GraphicWindowRecord* w, int32_t part) {
    if (w == nullptr) return;
    int32_t line = ThumbLineStep(PgeCountNumbered());
    int32_t page = int32_t(w->thumbFrame.h - 15);
    switch (part) {
    case ScrollPartThumb:
        // The bar already holds the dragged value here. It has to be read before ScrollTo runs,
        // because the range update there puts the old stored value back into the bar.
        if (w->thumbScroll) ScrollTo(w, ScrollBarGetValue(w->thumbScroll));
        break;
    case ScrollPartStepBack:
        ScrollTo(w, w->thumbScrollValue - line);
        break;
    case ScrollPartStepForward:
        ScrollTo(w, w->thumbScrollValue + line);
        break;
    case ScrollPartPageBack:
        ScrollTo(w, w->thumbScrollValue - page);
        break;
    case ScrollPartPageForward:
        ScrollTo(w, w->thumbScrollValue + page);
        break;
    default:
        break;
    }
    ThumbUpdateScroll(w, w->thumbFrame.h - 15);
}
