// DXF export frame: sets up the context of one page file, writes its sections in order, patches the handle seed,
// and writes the file to a temporary name renamed into place; one page to one file or a range to a new folder.
#include "dxf/dxf_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "dxf/dxf_objects_out.h"
#include "fileformats/page_loading.h"
#include "fileformats/page_read_ahead.h"
#include "fileformats/pdf_export.h"
#include "platform/files.h"
#include "render/render_state.h"
#include "ui/progress_window.h"

namespace {

constexpr int32_t kProgressExportPages = 6; // the progress window's title while pages are exported

std::string UpperASCII(std::string s) {
    for (char& ch : s)
        ch = char(std::toupper(uint8_t(ch)));
    return s;
}

// The file name of every layer: "0" for the first layer and for layers named "0"; others encoded and made valid,
// and made distinct, since readers compare layer names without regard to case.
void MakeLayerNames(DXFExportContext& c, GraphicRecord* g) {
    c.layerNames.clear();
    int32_t count = LayerCount(g);
    std::set<std::string> taken{"0"};
    for (int32_t i = 0; i < count; ++i) {
        ShortString name;
        LayerGetName(g, i, name);
        std::string utf8 = ShortStringToStd(name);
        if (i == 0 || utf8 == "0") {
            c.layerNames.push_back("0");
            continue;
        }
        std::string base = DXFNameFromUTF8(utf8.empty() ? "Layer_" + std::to_string(i + 1) : utf8);
        std::string unique = base;
        for (int n = 2; taken.count(UpperASCII(unique)); ++n)
            unique = base + "_" + std::to_string(n);
        taken.insert(UpperASCII(unique));
        c.layerNames.push_back(unique);
    }
}

} // namespace

// The number of the drawing's style definitions of one tag.
static int32_t StyleCountOfTag(GraphicRecord* g, uint32_t tag) {
    return GraphicStyleCount(g, tag);
}

void DXFContextInitPage(DXFExportContext& c, GraphicRecord* g, uint32_t options) {
    c = DXFExportContext{};
    c.drawing = g;
    c.options = options;
    // With ATTRIBs and hatches the entities carry no lineweights (the layers and $CELWEIGHT keep theirs).
    c.lineWeights = (options & kDXFAttributes) ? 0 : 1;
    c.textEncoding = g->coding ? g->coding : kTextEncodingUTF8;
    c.labelFlags = g->window ? KenGetDisplayFlags(g->window) : KenGetDisplayFlags(nullptr);
    c.colorTable = PaletteCreate(kPaletteDXF);
    c.insUnits = g->res == 90.0f ? 0 : 4;
    FloatRect sheet = PageSheetRect(g);
    FloatRect frame = g->draw;
    if (frame.w <= 0 || frame.h <= 0) {
        // A page read without its frame rectangle has the frame of its paper format.
        FloatRect paper{};
        PaperGetFrame(paper, frame, uint16_t(g->pageFormat));
        if (frame.w <= 0 || frame.h <= 0) frame = sheet;
    }
    c.limMin = {sheet.x * c.scale, sheet.y * c.scale};
    c.limMax = {(sheet.x + sheet.w) * c.scale, (sheet.y + sheet.h) * c.scale};
    c.extMin = {frame.x * c.scale, frame.y * c.scale};
    c.extMax = {(frame.x + frame.w) * c.scale, (frame.y + frame.h) * c.scale};
    c.dashStyles = g->styles ? StyleCountOfTag(g, kStyleDash) : 0;
    MakeLayerNames(c, g);
    c.out.reserve(64 * 1024);
}

void DXFContextDispose(DXFExportContext& c) {
    if (c.colorTable) PaletteDispose(c.colorTable);
    c.colorTable = nullptr;
}

void DXFWriteEntitiesSection(DXFExportContext& c) {
    DXFWriteGroupString(c, 0, "SECTION");
    DXFWriteGroupString(c, 2, "ENTITIES");
    DXFWriteLayerObjects(c, c.drawing, -1);
    DXFWriteGroupString(c, 0, "ENDSEC");
}

void DXFPatchHandSeed(DXFExportContext& c) {
    // Five digits at least; a file with more handles gets them all, since a seed below a used handle would let a
    // reader hand out that handle again. The file is still in memory, so the value may grow.
    std::string hex = DXFFormatHex(c.nextHandle);
    std::string seed = std::string(5 - std::min<size_t>(hex.size(), 5), '0') + hex;
    if (size_t(c.handSeedPos) + 5 <= c.out.size()) c.out.replace(c.handSeedPos, 5, seed);
}

void DXFWriteDocument(DXFExportContext& c) {
    // The export walks objects with the program's pen; the scope gives the pen back as it was.
    RenderPassScope pass;
    DXFWriteHeaderSection(c);
    DXFWriteTablesSection(c);
    DXFWriteBlocksSection(c);
    DXFWriteEntitiesSection(c);
    DXFWriteObjectsSection(c);
    DXFWriteGroupString(c, 0, "EOF");
    DXFPatchHandSeed(c);
}

void DXFWritePage(DXFExportContext& c, GraphicRecord* g, uint32_t options) {
    DXFContextInitPage(c, g, options);
    DXFWriteDocument(c);
    DXFContextDispose(c);
}

OSStatusCode DXFExportPageFile(GraphicRecord* g, const std::string& path, uint32_t options) {
    if (!g) return kStatusSilent;
    DXFExportContext c;
    DXFWritePage(c, g, options);
    return FilesWriteAtomic(path, c.out) == 0 ? kStatusOK : kStatusCannotCreate;
}

OSStatusCode DXFExportPageNumbered(const std::string& folder, GraphicRecord* g, uint32_t options) {
    if (!g) return kStatusSilent;
    std::string name = std::to_string(g->pageNumber) + ".dxf";
    return DXFExportPageFile(g, (std::filesystem::path(folder) / name).string(), options);
}

OSStatusCode DXFExportPages(const std::string& path, int32_t first, int32_t last, uint32_t options, int32_t* files) {
    if (files) *files = 0;
    PgeMapRebuild();
    first = std::max(first, 1);
    last = std::min(last, kPageMapSlots - 1);
    uint32_t used = first <= last ? PgeMapCountRange(first, last) : 0;
    if (used == 0) return kStatusOK;
    bool folder = used >= 2;
    if (folder) {
        // A new folder only: files are never mixed into a folder that already holds something.
        std::error_code error;
        if (std::filesystem::exists(path, error) || !std::filesystem::create_directory(path, error) || error)
            return kStatusFolderNotMade;
    }
    OSStatusCode result = kStatusOK;
    // A range shows its progress page by page; the window closes also when a page stops the run.
    if (folder) ProgressOpen(int(used), kProgressExportPages);
    PageReadAhead ahead(PageReadAheadNumbered(first, last));
    for (int32_t n = first; n <= last; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        if (OSStatusCode status = DocLoadPage(index)) {
            result = status;
            break;
        }
        GraphicRecord* g = PgeGetView(index);
        OSStatusCode status =
            g ? (folder ? DXFExportPageNumbered(path, g, options) : DXFExportPageFile(g, path, options))
              : kStatusSilent;
        PgeDisposeViewIfIdle(index);
        if (status == kStatusOK) {
            if (files) ++*files;
        } else if (result == kStatusOK) {
            result = status; // the run goes on; the first failure is reported at its end
        }
        if (!folder) break;
        ProgressIncrement();
    }
    if (folder) ProgressClose();
    return result;
}

// The symbol editor's drawing is written from the canvas's own objects through the pages' object walk rather than
// from the drawing stream the editor saves: every object kind and label field is written as the page export writes
// it, and the file holds what the editor shows, saved or not. The y axis is turned about the middle of the objects'
// bounds {x, y, w, h} (an offset of 2y + h), so that the entities lie within the limits and extents written in the
// header; an offset of y + 2h would put them beside those bounds whenever y and h differ.
OSStatusCode DXFExportCanvas(const std::string& path, GraphicRecord* canvas) {
    return DXFExportDrawing(path, canvas);
}

OSStatusCode DXFExportDrawing(const std::string& path, GraphicRecord* canvas) {
    if (!canvas) return kStatusSilent;
    DXFExportContext c;
    DXFWriteDrawing(c, canvas);
    return FilesWriteAtomic(path, c.out) == 0 ? kStatusOK : kStatusCannotCreate;
}

// The symbol editor's drawing goes out as its canvas objects, through the same section writers as a page (BLOCKS
// included, the handle seed patched), not as one drawing stream made of them first: each object keeps its layer and
// its own entity, and the transform below puts the drawing's bounds where a page has its sheet.
void DXFWriteDrawing(DXFExportContext& c, GraphicRecord* canvas) {
    DXFContextInitPage(c, canvas, kDXFOptionsPage);
    c.labelFlags = 0;
    c.insUnits = 4;
    // The bounds of the live objects; the sheet when there are none.
    FloatRect b = PageSheetRect(canvas);
    bool any = false;
    int32_t n = ObjIndexCount(canvas);
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        if (!e || (e->status & kStatusDeleted) || !(ObjStatusKind(e->status) & 0x80)) continue;
        left = any ? std::min(left, float(e->left)) : e->left;
        top = any ? std::min(top, float(e->top)) : e->top;
        right = any ? std::max(right, float(e->right)) : e->right;
        bottom = any ? std::max(bottom, float(e->bottom)) : e->bottom;
        any = true;
    }
    if (any) b = {left, top, right - left, bottom - top};
    c.limMin = c.extMin = {b.x * c.scale, b.y * c.scale};
    c.limMax = c.extMax = {(b.x + b.w) * c.scale, (b.y + b.h) * c.scale};
    c.transform = {c.scale, 0, 0, -c.scale, 0, double(c.scale) * (2.0 * b.y + b.h)};
    c.drawingTransform = true;
    DXFWriteDocument(c);
    DXFContextDispose(c);
}
