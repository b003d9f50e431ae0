// DXF import tests: DXF text written group by group, fed to the import through a descriptor, and pages drawn to PNG.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/graphic_record.h"
#include "core/status.h"
#include "dxf/dxf_import_context.h"
#include "platform/gfx.h"

// Groups as DXF text: each pair becomes a right-aligned code line and a value line, ended by lineEnd.
std::string DXFGroups(std::initializer_list<std::pair<int, std::string>> groups, const char* lineEnd = "\n");

// A descriptor reading the text from its start (an anonymous in-memory file), closed when the scope ends.
struct DXFTextFile {
    explicit DXFTextFile(const std::string& text);
    ~DXFTextFile();
    DXFTextFile(const DXFTextFile&) = delete;
    DXFTextFile& operator=(const DXFTextFile&) = delete;
    int32_t fd = -1;
};

// A context on the text as the import starts it: reader, line end, palette, code table; the placement is the
// identity unless the test sets one. The page may be none.
struct DXFTestContext {
    explicit DXFTestContext(const std::string& text, GraphicRecord* page = nullptr, uint32_t options = 0);
    ~DXFTestContext();
    DXFTextFile file;
    DXFImportContext c;
};

// A new page without format and with its default layer, as a page inserted from a file starts.
GraphicRecord* DXFTestNewPage();

// Imports the text into the page; the result is the import's status.
OSStatusCode DXFTestImport(const std::string& text, GraphicRecord* page, uint32_t options = 0, uint32_t keys = 0,
                           std::vector<DXFEntityCount>* counts = nullptr);

// Number of live objects of each kind on the page.
int32_t DXFTestCountKind(GraphicRecord* page, uint8_t kind);

// The page drawn by the renderer into a new white bitmap context of w x h document units at scale view pixels per
// unit; the caller releases it. None when no context can be made.
GfxContext* DXFTestDrawPage(GraphicRecord* page, float scale, float w, float h);
// The context's bitmap as NAME.png in the build folder.
void DXFTestWritePNG(GfxContext* ctx, const std::string& name);

// Draws the page's sheet at the given view points per document unit into a PNG in the build folder; returns the
// number of inked pixels.
int32_t DXFTestRenderPNG(GraphicRecord* page, float scale, const std::string& name);
