// DXF import tests: group text, in-memory descriptors, contexts and page renderings.
#include "dxf_testutil.h"

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

#include "core/char_table.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/palette.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "dxf/dxf_import.h"
#include "dxf/dxf_reader.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "shell/preferences.h"
#include "support/test_paths.h"

// Turns code and value pairs into DXF text, serves that text through an in-memory descriptor, and
// draws the pages that an import fills. The text goes either into DXFTestContext, for tests that
// call reader steps themselves, or through DXFTestImport, which runs a whole import. Drawing works
// through the globals RenderContext, RenderStyles and Pen, which DXFTestDrawPage sets before
// GraphicDrawAll, so two pages cannot be drawn at once.
std::string DXFGroups(std::initializer_list<std::pair<int, std::string>> groups, const char* lineEnd) {
    std::string text;
    for (const auto& [code, value] : groups) {
        char line[16];
        std::snprintf(line, sizeof line, "%3d", code);
        text += line;
        text += lineEnd;
        text += value;
        text += lineEnd;
    }
    return text;
}

DXFTextFile::DXFTextFile(const std::string& text) {
    fd = memfd_create("dxf", 0);
    if (fd < 0) return;
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop resumes where the last call stopped; an
    // error leaves the text cut short.
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    // Writing left the offset at the end, where a reader would find no text.
    lseek(fd, 0, SEEK_SET);
}

DXFTextFile::~DXFTextFile() {
    if (fd >= 0) close(fd);
}

// file is declared before c, so the descriptor exists when c.fd is filled and is closed after c is
// gone.
DXFTestContext::DXFTestContext(const std::string& text, GraphicRecord* page, uint32_t options) : file(text) {
    c.fd = file.fd;
    c.page = page;
    c.options = options;
    c.palette = PaletteCreate(kPaletteDXF);
    CharTableFillLatin1(c.codeTable, '_');
    DXFReaderInit(c);
    c.lineEnd = DXFDetectLineEnd(c);
    c.lineWidth = defaultLineWidth(c);
}

DXFTestContext::~DXFTestContext() {
    c.pointMarker = ReleaseRef(c.pointMarker);
    for (DXFBlockRecord& b : c.blocks)
        b.stream = ReleaseRef(b.stream);
    PaletteDispose(c.palette);
}

GraphicRecord* DXFTestNewPage() {
    PrfSetDefaults(prf);
    GraphicRecord* g = GraphicCreatePage(1, 0xFFFF);
    if (g && LayerCount(g) == 0) GraphicAddDefaultLayer(g);
    return g;
}

OSStatusCode DXFTestImport(const std::string& text, GraphicRecord* page, uint32_t options, uint32_t keys,
                           std::vector<DXFEntityCount>* counts) {
    DXFTextFile file(text);
    return DXFImportDescriptor(file.fd, page, options, "/tmp/test.dxf", keys, counts);
}

int32_t DXFTestCountKind(GraphicRecord* page, uint8_t kind) {
    int32_t n = 0;
    // Object numbers start at 1, and deleted objects can still have an entry, hence the status
    // test.
    for (int32_t i = 1; i <= ObjIndexCount(page); ++i) {
        ObjectEntry* e = ObjIndexEntry(page, i);
        if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kind) ++n;
    }
    return n;
}

GfxContext* DXFTestDrawPage(GraphicRecord* g, float scale, float w, float h) {
    int width = int(w * scale) + 2, height = int(h * scale) + 2;
    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    if (!ctx) return nullptr;
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, double(width), double(height)});
    RenderContext = ctx;
    PenSetMode(kModeColor);
    // The page's own matrix is put back after drawing, so the scale does not stick to the page.
    AffineMatrix saved = g->matrix;
    g->matrix = AffineMatrix{scale, 0, 0, scale, 0, 0};
    GfxSaveGState(ctx);
    GfxConcatCTM(ctx, GfxMatrix{scale, 0, 0, scale, 0, 0});
    Pen.drawingScale = scale;
    RenderStyles = g->styles;
    GraphicDrawAll(g);
    RenderStyles = nullptr;
    GfxRestoreGState(ctx);
    g->matrix = saved;
    GfxContextFlush(ctx);
    RenderContext = nullptr;
    PenSetMode(0);
    return ctx;
}

void DXFTestWritePNG(GfxContext* ctx, const std::string& name) {
    GfxContextFlush(ctx);
    if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
        GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name + ".png");
        GfxImageRelease(image);
    }
}

int32_t DXFTestRenderPNG(GraphicRecord* g, float scale, const std::string& name) {
    GfxContext* ctx = DXFTestDrawPage(g, scale, g->page.w, g->page.h);
    if (!ctx) return -1;
    // Same size formula as in DXFTestDrawPage, so the loops stay inside the bitmap: 100 units at
    // scale 1.5 give 152 pixels.
    int width = int(g->page.w * scale) + 2, height = int(g->page.h * scale) + 2;
    int32_t inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            // A pixel counts once if at least one channel is below 200: pure yellow counts through
            // its blue, light grey 210 does not.
            inked += (p.r < 200 || p.g < 200 || p.b < 200);
        }
    DXFTestWritePNG(ctx, name);
    GfxContextRelease(ctx);
    return inked;
}
