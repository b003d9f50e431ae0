// DXF export: pages written as AC1015 ASCII DXF files (one page to one file, or a range of pages to numbered files
// in a new folder), and the sections of such a file: header variables, tables, blocks and objects.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"
#include "dxf/dxf_writer.h"

struct GraphicRecord;

// ---- Export frame
// Fills the context for a page: options (kDXFOptionsPage, or kDXFOptionsFull which also drops group 370 from the
// entities), encoding, label flags, colour table, limits, extents, units, layer names.
void DXFContextInitPage(DXFExportContext& c, GraphicRecord* g, uint32_t options);
// Frees what the context holds (the colour table).
void DXFContextDispose(DXFExportContext& c);
// All sections of a page file into c.out, EOF, and the handle seed patched.
void DXFWriteDocument(DXFExportContext& c);
// The page's file into c.out: the context filled for the page, the document written, the context's tables freed.
void DXFWritePage(DXFExportContext& c, GraphicRecord* g, uint32_t options);
// Writes the page into the file (to a temporary name renamed into place): 0, or kStatusCannotCreate when the file
// cannot be written.
OSStatusCode DXFExportPageFile(GraphicRecord* g, const std::string& path, uint32_t options);
// The page as "<page number>.dxf" in the folder.
OSStatusCode DXFExportPageNumbered(const std::string& folder, GraphicRecord* g, uint32_t options);
// The pages in use from first to last: one used page to the file at path; two or more to a new folder at path, one
// file per page named by its number. 0 when every file was written (also when no page is in use: nothing is
// written); kStatusFolderNotMade when the folder cannot be made (or already exists); the load status of a page
// that cannot be read (the run stops, the files before it stay); kStatusCannotCreate when a file could not be
// written (the run goes on with the next page). `files` receives the number of files written.
OSStatusCode DXFExportPages(const std::string& path, int32_t first, int32_t last, uint32_t options,
                            int32_t* files = nullptr);

// The drawing of the symbol editor's canvas to one file: its objects' bounds are the limits and extents, and the
// drawing keeps its place (flipped within its bounds). 0, or kStatusCannotCreate.
OSStatusCode DXFExportDrawing(const std::string& path, GraphicRecord* canvas);
// A symbol window's canvas as a DXF file (DXFExportDrawing).
OSStatusCode DXFExportCanvas(const std::string& path, GraphicRecord* canvas);
// The canvas's file into c.out: the context filled for the drawing (its own transform, limits and extents), the
// document written.
void DXFWriteDrawing(DXFExportContext& c, GraphicRecord* canvas);

// ---- Sections
void DXFWriteHeaderSection(DXFExportContext& c);
void DXFWriteTablesSection(DXFExportContext& c);
void DXFWriteBlocksSection(DXFExportContext& c);
void DXFWriteEntitiesSection(DXFExportContext& c);
void DXFWriteObjectsSection(DXFExportContext& c);
// The next handle as five hexadecimal digits over the placeholder of $HANDSEED.
void DXFPatchHandSeed(DXFExportContext& c);

// Names the tables define and the entities use.
// The line type of a dash kind as the LTYPE table names it; "" when the table has none for it (the entity then
// carries no group 6 and is drawn continuous).
std::string DXFLineTypeName(const DXFExportContext& c, uint32_t dash);
// The text style of a font number and face bits as the STYLE table names it.
std::string DXFTextStyleName(int32_t font, int32_t face);
