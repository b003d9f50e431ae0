// SVG export: pages written as SVG 1.2 Tiny documents in the program's own markup (sheet format, border, page
// number, grid and column area on the root; symbol drawings as definition groups placed by `use`; `desk` markers for
// the begin, end and connection points of placed symbols; label fields and fields as typed texts), one page to one
// file or a range of pages to a new folder of files named by page number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "core/status.h"
#include "exchange/svg_writer.h"

struct GraphicRecord;
#include "core/record_array.h"

// The writing context of one page.
struct SVGWriter {
    SVGBuffer out;                   // the document
    GraphicRecord* record = nullptr; // the page being written
    uint32_t tag = 0;                // four-character tag of the block being written; texts carry it as `type`
    std::string kind;                // field-kind name; texts carry it as `kind`
    FloatPoint reference{0, 0};      // the last reference point of the object being walked
    uint32_t labelFlags = 0;         // designation display flags of the page's window
};

// ---- Code tables of the markup
// "A4" to "A0" for paper codes 0 to 4 (bits 0 to 2), "own" for the others.
std::string_view SVGFormatName(int32_t pageFormat);
// The exchange name of a dynamic field code ("Pge_num", "Pro_1", "Mod_all", ...); empty for other groups.
ShortString SVGFieldName(uint32_t fieldCode);

// ---- A page's document
// The whole document of the page.
void SVGPageToData(SVGWriter& w, GraphicRecord* g);
void SVGWriteDeclaration(SVGBuffer& out);
void SVGWriteRoot(SVGWriter& w, GraphicRecord* g);
void SVGWriteDefs(SVGWriter& w, RecordArray* extensions);
void SVGWriteStreamDef(SVGWriter& w, const uint8_t* stream, size_t size, int32_t index);
void SVGWriteStreamGroup(SVGWriter& w, const uint8_t* stream, size_t size, int32_t index);
void SVGWriteStreamItems(SVGWriter& w, const uint8_t* stream, size_t size);
void SVGWriteEmptyDef(SVGWriter& w, int32_t index);
void SVGWriteObjects(SVGWriter& w, GraphicRecord* g);

// References and markers.
// Where the page draws a placed drawing ('xStm' extension) of an item's frame: the point its origin (0, 0) lands on
// and the scale of the bounds onto the frame (1 within rounding). False for other extensions and empty bounds.
struct SVGPlacement {
    FloatPoint origin{0, 0};
    float sx = 1, sy = 1;
};
bool SVGDrawingPlacement(const GraphicRecord* g, uint32_t extension, const FloatRect& frame, float angle,
                         SVGPlacement& placement);
// Symbols and pictures of drawings are placed where the page draws them; a symbol whose drawing the page keeps at
// its reference point (x, y) is written by that point.
void SVGWriteSymbolUse(SVGWriter& w, const uint8_t* item, float x, float y);
void SVGWritePictureUse(SVGWriter& w, const uint8_t* item);
void SVGWriteDeskBegin(SVGWriter& w, float x, float y, float width, float height);
void SVGWriteDeskPoint(SVGWriter& w, float x, float y, uint32_t type);
void SVGWriteDeskEnd(SVGWriter& w);

// ---- Object writers (svg_export_objects.cpp)
// Texts: one line, one line placed in a box, the anchored connection label, a whole box text broken into lines,
// and the object writers of texts, fields and label fields.
void SVGWriteTextRun(SVGBuffer& out, float x, float y, std::string_view text);
void SVGWriteTextAt(SVGWriter& w, float x, float y, float width, float height, std::string_view text);
void SVGWriteTextAnchored(SVGWriter& w, float x, float y, float width, float height, std::string_view text, float rx,
                          float ry);
void SVGWriteTextBox(SVGWriter& w, float x, float y, float width, float height, std::string_view text);
void SVGWriteHref(SVGBuffer& out, std::string_view text);
void SVGWriteLink(SVGWriter& w, float x, float y, float width, float height, std::string_view text);
void SVGWriteTextObject(SVGWriter& w, const uint8_t* item, uint32_t status);
void SVGWriteFieldObject(SVGWriter& w, const uint8_t* item, uint32_t status);
void SVGWriteLabelField(SVGWriter& w, const uint8_t* item, uint32_t status);
void SVGWriteConnectionField(SVGWriter& w, const uint8_t* item, float x, float y);
// Lines, curves, ovals, arcs, polygons, paths and forms, with arrowheads and dimension texts.
void SVGWriteLineObject(SVGWriter& w, const uint8_t* item);
void SVGWriteCurveObject(SVGWriter& w, const uint8_t* item);
void SVGWriteOvalObject(SVGWriter& w, const uint8_t* item);
void SVGWriteArcObject(SVGWriter& w, const uint8_t* item);
void SVGWritePolyObject(SVGWriter& w, const uint8_t* item);
void SVGWritePathObject(SVGWriter& w, const uint8_t* item);
void SVGWriteFormObject(SVGWriter& w, const uint8_t* item);
void SVGWriteDimensionText(SVGBuffer& out, float x1, float y1, float x2, float y2, std::string_view text);
void SVGWriteArcDimensionText(SVGBuffer& out, float cx, float cy, float radius, double angle, std::string_view text);
// List tables and mounting rails; `block` is the object's block (the column and rail items follow the main item).
void SVGWriteListObject(SVGWriter& w, uint8_t* block, const uint8_t* item);
void SVGWriteRailUse(SVGWriter& w, uint8_t* block, uint8_t* item, float x, float y);

// ---- Files
// The page's document into the file (written to a temporary name and renamed into place): 0, or
// kStatusCannotCreate when it cannot be written.
OSStatusCode SVGExportPageToFile(const std::string& path, GraphicRecord* g);
// The page as "<page number>.svg" in the folder.
OSStatusCode SVGExportPageToFolder(const std::string& folder, GraphicRecord* g);
// The pages in use from first to last: one page to the file at path, two or more to a new folder at path. 0 when
// every file was written (nothing is written when no page is in use); kStatusFolderNotMade when the folder cannot be
// made or already exists; the load status of a page that cannot be read; the write failure of a page (the run stops
// there). `files` receives the number of files written. `step` is called after each page written.
OSStatusCode SVGExportPages(const std::string& path, int32_t first, int32_t last, int32_t* files = nullptr,
                            void (*step)() = nullptr);
