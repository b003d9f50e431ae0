/*
 * Turns references on a drawn page into PDF links and the named destinations they jump to. Most
 * link functions resolve a reference to a page number and link to the name that
 * PdfAddPageDestination registers for that page, so both sides must build it with
 * PdfPageDestinationName. Device links use the tag text as the name instead. Link rectangles pass
 * through PdfMapRect, so the context's transform and the pen's rotation must be those of the drawn
 * content. Only the page destination and table entry points test the PDF link mode themselves.
 */
#include "render/pdf_links.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/contact_slots.h"
#include "core/data_buffer.h"
#include "core/device_tags.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"
#include "render/line_styles.h"
#include "render/list_table.h"
#include "render/renderer.h"

namespace {

void LinkToPage(GfxContext* ctx, const FloatRect& rect, int32_t number) {
    ShortString name;
    PdfPageDestinationName(name, number);
    PdfAddNamedLink(ctx, ShortStringView(name), rect);
}

// Accepts a letter-led scheme, a colon and at least one more character, with no spaces or control
// characters. The scheme is not compared with a list, so mailto:a passes and 1a:b does not. The
// unsigned casts matter because the character tests are undefined for negative values.
bool LooksLikeURL(std::string_view s) {
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = std::isalpha(uint8_t(c)) || (i > 0 && (std::isdigit(uint8_t(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    if (colon + 1 >= s.size()) return false;
    for (char c : s)
        if (uint8_t(c) <= 32 || c == 127) return false;
    return true;
}

} // namespace

void PdfPageDestinationName(ShortString& out, int32_t number) {
    FillNumberTemplateText(out, "page_####", number);
}

void PdfMapRect(GfxContext* ctx, FloatRect& rect) {
    GfxSaveGState(ctx);
    // The rotation about the rectangle's corner is applied only between save and restore, so the
    // caller's transform stays as it was.
    if (Pen.rotation != 0) DrawConcatRotation(ctx, rect.x, rect.y, Pen.rotation);
    GfxMatrix m = GfxGetCTM(ctx);
    GfxPoint origin = GfxMatrixMapPoint(m, {rect.x, rect.y});
    // Maps the diagonal as a vector. A quarter turn with a = 0, b = 1, c = -1, d = 0 takes 30 by
    // 10 to -10 by 30; with the corner mapped to (100, 100) the result starts at (90, 100) and
    // measures 10 by 30.
    double w = m.a * rect.w + m.c * rect.h, h = m.b * rect.w + m.d * rect.h;
    GfxRestoreGState(ctx);
    rect.x = float(w < 0 ? origin.x + w : origin.x);
    rect.y = float(h < 0 ? origin.y + h : origin.y);
    rect.w = float(std::fabs(w));
    rect.h = float(std::fabs(h));
}

void PdfAddURLLink(GfxContext* ctx, const FloatRect& rect, const ShortString& url) {
    if (!LooksLikeURL(ShortStringView(url))) return;
    FloatRect r = rect;
    PdfMapRect(ctx, r);
    GfxPDFSetURLForRect(ctx, ShortStringView(url), {r.x, r.y, r.w, r.h});
}

void PdfAddNamedLink(GfxContext* ctx, std::string_view name, const FloatRect& rect) {
    FloatRect r = rect;
    PdfMapRect(ctx, r);
    GfxPDFSetDestinationForRect(ctx, name, {r.x, r.y, r.w, r.h});
}

// Uses the context's transform alone; the pen's rotation does not enter here as it does for link
// rectangles.
void PdfAddNamedDestination(GfxContext* ctx, std::string_view name, FloatPoint point) {
    GfxPoint p = GfxMatrixMapPoint(GfxGetCTM(ctx), {point.x, point.y});
    GfxPDFAddDestinationAtPoint(ctx, name, p);
}

void PdfAddPageDestination(GfxContext* ctx, GraphicRecord* g) {
    if (!ctx || !g || !(DrawMode & kModePdfLinks)) return;
    ShortString name;
    PdfPageDestinationName(name, PgeGetNumber(uint32_t(g->owner)));
    // The frame's far corner halved, as the stored pages have always placed it.
    PdfAddNamedDestination(ctx, ShortStringView(name), {(g->draw.x + g->draw.w) / 2, (g->draw.y + g->draw.h) / 2});
}

// The code decides what the reference means: a contact slot for 0xC6, a symbol reference for the
// other two. Fields without text get no link.
void PdfAddFieldLink(GfxContext* ctx, const FloatRect& frame, uint8_t code, uint32_t reference,
                     const ShortString& text) {
    if (text.length == 0) return;
    switch (code) {
    case 0xC1:
        PdfAddDeviceLink(ctx, text, frame, reference);
        break;
    case 0xC4:
        PdfAddMainRefLink(ctx, frame, reference);
        break;
    case 0xC6:
        PdfAddContactLink(ctx, frame, reference);
        break;
    default:
        break;
    }
}

// A reference that has a main tag becomes the destination, and the others link to it by text, so
// both must show the same text. A main tag with a use count below 2 gets neither.
void PdfAddDeviceLink(GfxContext* ctx, const ShortString& text, const FloatRect& rect, uint32_t reference) {
    uint32_t tag = SymRefGetMainKen(reference);
    if (tag > 0) {
        if (KenGetUsed(tag) >= 2) PdfAddNamedDestination(ctx, ShortStringView(text), {rect.x, rect.y});
        return;
    }
    PdfAddNamedLink(ctx, ShortStringView(text), rect);
}

void PdfAddMainRefLink(GfxContext* ctx, const FloatRect& rect, uint32_t reference) {
    uint32_t main = SymRefGetMain(reference);
    if (main < 1) return;
    // The location holds the page number in front of its last decimal digit, so 123 leads to page
    // 12.
    LinkToPage(ctx, rect, SymRefGetLage(main) / 10);
}

void PdfAddContactLink(GfxContext* ctx, const FloatRect& rect, uint32_t slot) {
    uint32_t contact = QueGetContact(slot);
    if (contact < 1) return;
    LinkToPage(ctx, rect, SymRefGetLage(contact) / 10);
}

// The second hex digit must be 3 and the last one picks the target: 0x32, for instance, links to
// the next page.
void PdfAddPageFieldLink(GfxContext* ctx, const FloatRect& frame, uint16_t fieldCode, uint32_t pageIndex) {
    if ((fieldCode & 0xF0) != 0x30) return;
    uint32_t number;
    switch (fieldCode & 0xF) {
    case 1:
        number = PgePrevNumber(pageIndex);
        break;
    case 2:
        number = PgeNextNumber(pageIndex);
        break;
    case 3:
        number = PgeLowestNumber();
        break;
    case 4:
        number = PgeHighestNumber();
        break;
    default:
        return;
    }
    LinkToPage(ctx, frame, int32_t(number));
}

void PdfAddRefPageLink(GfxContext* ctx, const FloatRect& rect, uint32_t cellKind, uint32_t reference) {
    if (reference < 1 || (cellKind & 0xF) != 4) return;
    LinkToPage(ctx, rect, SymRefGetLage(reference) / 10);
}

void PdfAddPageNumberLink(GfxContext* ctx, const FloatRect& rect, uint32_t cellKind, uint32_t number) {
    // A number with no entry in the page map gets no link, which avoids pointing at a destination
    // no page provides.
    if ((cellKind & 0xF) != 0 || number == 0 || PgeMapGet(number) == 0) return;
    LinkToPage(ctx, rect, int32_t(number));
}

// Bits 8 to 11 tell how to read the row reference: as a page number, as a symbol reference, or as
// a terminal whose connection must be looked up first.
void PdfAddTableCellLink(GfxContext* ctx, const FloatRect& rect, uint32_t cellKind, uint32_t rowReference) {
    switch (cellKind & 0xF00) {
    case 0x100:
        PdfAddPageNumberLink(ctx, rect, cellKind, rowReference);
        break;
    case 0x500:
    case 0x700:
    case 0xE00:
        if (rowReference >= 1 && (cellKind & 0xF0) == 0) PdfAddRefPageLink(ctx, rect, cellKind, rowReference);
        break;
    case 0x600:
        if (rowReference >= 1) {
            uint32_t word = KleGetConnection(rowReference, int(cellKind & 0xF0));
            // The reference sits above the low byte, so 0x12A05 yields 0x12A. If nothing remains
            // after the shift, PdfAddRefPageLink drops the zero.
            if (word >= 1) PdfAddRefPageLink(ctx, rect, cellKind, word >> 8);
        }
        break;
    default:
        break;
    }
}

void PdfAddTableLinks(GfxContext* ctx, GraphicRecord* g, uint32_t blockOffset, uint8_t* listItem) {
    ListItemHead h{};
    if (!ctx || !g || !(DrawMode & kModePdfLinks) || !ItemLoad(listItem, h)) return;
    float xl = h.frame.x;
    for (uint8_t* column : ListColumns(g, blockOffset, listItem)) {
        float width = ItemF32(column, offsetof(ColumnItemHead, width));
        uint32_t kind = ItemU32(column, offsetof(ColumnItemHead, column));
        for (int32_t row = 1; row <= h.rows; ++row) {
            // Rows count from 1 below the header: with the frame at 50, a header of 12 and a
            // height of 8, row 3 starts at 78.
            FloatRect cell{xl, h.frame.y + h.header + float(row - 1) * h.height, width, h.height};
            PdfAddTableCellLink(ctx, cell, kind, ListGetRowRef(listItem, row));
        }
        // Advances for columns without links too, since later cells depend on the sum of the
        // widths before them.
        xl += width;
    }
}
