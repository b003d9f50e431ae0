// PDF links and destinations: while a project is written as PDF with links, every page becomes a named
// destination ("page_7") and texts that point elsewhere (cross-reference fields, page-navigation fields, list-table
// cells, hyperlinks) become link annotations over their frames.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/short_string.h"
#include "platform/gfx.h"

// "page_####" filled with the number; 0 gives "page_".
void PdfPageDestinationName(ShortString& out, int32_t number);

// The rect turned by the pen's rotation about its origin and mapped into the page's default space (origin as a
// point, size as a vector), then normalised to a positive width and height.
void PdfMapRect(GfxContext* ctx, FloatRect& rect);
// A URL annotation; nothing when the text is no URL (no scheme, or blanks and control characters in it).
void PdfAddURLLink(GfxContext* ctx, const FloatRect& rect, const ShortString& url);
void PdfAddNamedLink(GfxContext* ctx, std::string_view name, const FloatRect& rect);
void PdfAddNamedDestination(GfxContext* ctx, std::string_view name, FloatPoint point);
// The record's page destination, only while DrawMode asks for links.
void PdfAddPageDestination(GfxContext* ctx, GraphicRecord* g);

// Label fields: 0xC1 device tag, 0xC4 position of the main reference, 0xC6 contact slot. The item holds its frame at
// offset 4 and its reference (or slot) at offset 24.
void PdfAddFieldLink(GfxContext* ctx, const FloatRect& frame, uint8_t code, uint32_t reference,
                     const ShortString& text);
void PdfAddDeviceLink(GfxContext* ctx, const ShortString& text, const FloatRect& rect, uint32_t reference);
void PdfAddMainRefLink(GfxContext* ctx, const FloatRect& rect, uint32_t reference);
void PdfAddContactLink(GfxContext* ctx, const FloatRect& rect, uint32_t slot);
// Page-navigation fields (field word group 0x30, items 1 previous, 2 next, 3 first, 4 last).
void PdfAddPageFieldLink(GfxContext* ctx, const FloatRect& frame, uint16_t fieldCode, uint32_t pageIndex);

// List-table cells.
void PdfAddRefPageLink(GfxContext* ctx, const FloatRect& rect, uint32_t cellKind, uint32_t reference);
void PdfAddPageNumberLink(GfxContext* ctx, const FloatRect& rect, uint32_t cellKind, uint32_t number);
void PdfAddTableCellLink(GfxContext* ctx, const FloatRect& rect, uint32_t cellKind, uint32_t rowReference);
// Every cell of the table (main item in the entry's block), only while DrawMode asks for links.
void PdfAddTableLinks(GfxContext* ctx, GraphicRecord* g, uint32_t blockOffset, uint8_t* listItem);
