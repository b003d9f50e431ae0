// A DXF file as a page of its own: the record made for it, the read, and the page number a page-number field of the
// file gives.
#include "dxf/dxf_import_page.h"

#include <cstring>

#include "core/object_items.h"
#include "core/object_store.h"
#include "core/short_string.h"
#include "dxf/dxf_import.h"
#include "dxf/dxf_import_context.h"
#include "dxf/dxf_reader.h"
#include "editing/info_bar_hooks.h"
#include "render/selection.h"
#include "ui/alerts.h"

namespace {
constexpr uint16_t kFieldCodePageNumber = 0x20;
constexpr uint16_t kNoPageFormat = 0xFFFF;
} // namespace

void DXFPageNumberFromFields(GraphicRecord* g, int32_t largest) {
    int32_t count = ObjIndexCount(g);
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || !(e->status & kStatusSelected)) continue;
        if (ObjStatusKind(e->status) != kKindFeld) continue;
        uint32_t size = ObjBlockSize(g, e->offset);
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (!item) continue;
        TextItemHead head;
        std::memcpy(&head, item, sizeof head);
        if (head.fieldCode != kFieldCodePageNumber || head.length <= 0) continue;
        // The text follows the head inside the item; a length that runs past the block is not read.
        uint32_t at = ObjOffsetOfPointer(g, item) + uint32_t(sizeof head);
        if (at + uint32_t(head.length) > e->offset + size) continue;
        ShortString text = ShortStringFrom(
            std::string_view(reinterpret_cast<const char*>(item + sizeof head), size_t(head.length)), 255);
        double n = DXFNumber(text);
        if (n >= 1 && n <= double(largest)) g->pageNumber = int16_t(n);
    }
}

GraphicRecord* DXFReadNewPage(const std::string& url, uint16_t pageNumber) {
    GraphicRecord* g = GraphicCreatePage(pageNumber, kNoPageFormat);
    if (!g) return nullptr;
    OSStatusCode status = DXFReadURL(url, g, kDXFInteractive);
    if (status != kStatusOK) {
        // The reader tells what it rejects; a file it never saw is told here.
        if (status == kStatusCannotOpen) AlertFileError(url, kMessageOpenError, status);
        GraphicDispose(g);
        return nullptr;
    }
    GraphicDeselectAllLayers(g);
    GraphicRefreshInfo(g);
    return g;
}
