// DXF entity writers: the group sequence of every entity the export writes (POINT, LINE, CIRCLE, ARC, ELLIPSE,
// SOLID, POLYLINE, LWPOLYLINE, TEXT, ATTRIB, INSERT, HATCH, BLOCK and ENDBLK) with the groups all entities share.
// Points arrive already in file millimetres; attributes come from the pen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/graphic_extension.h"
#include "dxf/dxf_writer.h"

// ---- Common groups
// 0 name, 5 handle, 100 AcDbEntity, 8 layer (the context's current layer).
void DXFWriteEntityHead(DXFExportContext& c, std::string_view name);
void DXFWriteLayer(DXFExportContext& c, int32_t layer);               // 8: "0" for layer 0 and layers the drawing lacks
uint32_t DXFNearestColor(const DXFExportContext& c, uint32_t colour); // DXF colour number 0 to 255
void DXFWriteColor(DXFExportContext& c, uint32_t colour);             // 62; 7 for black
int32_t DXFLineWeight(float width);                                   // the lineweight of a pen width
void DXFWriteLineWeight(DXFExportContext& c, float width);            // 370 when widths are written and w > 0
void DXFWriteLineType(DXFExportContext& c, uint32_t dash);            // 6 unless the dash is solid
void DXFWriteLineGroups(DXFExportContext& c);                         // 6, 62 and 370 of the pen's line

// ---- Entities
void DXFWritePoint(DXFExportContext& c, DXFPoint p);
void DXFWriteLine(DXFExportContext& c, DXFPoint p0, DXFPoint p1);
void DXFWriteCircle(DXFExportContext& c, DXFPoint p, double radius, float weightWidth); // a dot: colour, weight
void DXFWriteCircleAt(DXFExportContext& c, DXFPoint p, double radius);                  // a circle with the line
void DXFWriteArc(DXFExportContext& c, DXFPoint p, double radius, double startDegrees, double endDegrees);
void DXFWriteEllipse(DXFExportContext& c, DXFPoint centre, DXFPoint majorAxis, double ratio, double start, double end);
// Corners in the order p0, p1, p2, p3 around the shape (written as 10, 11, 13, 12 as SOLID wants them).
void DXFWriteSolid(DXFExportContext& c, const DXFPoint p[4]);
void DXFWritePolyline(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed);
void DXFWriteLWPolyline(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed);
// LWPOLYLINE, or the two passes of a double line when the pen's dash has 0x20.
void DXFWritePolyAuto(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed);
void DXFWriteDoubleLWPolyline(DXFExportContext& c, const DXFPoint* p, int32_t n, bool closed);
// A two-point line: LINE, or the two passes of a double line.
void DXFWriteLineAuto(DXFExportContext& c, DXFPoint p0, DXFPoint p1);
void DXFWriteDoubleLine(DXFExportContext& c, DXFPoint p0, DXFPoint p1);
// Text in UTF-8 at the start point p1 (p2 the alignment point when just > 0), height in millimetres.
void DXFWriteText(DXFExportContext& c, std::string_view utf8, DXFPoint p1, DXFPoint p2, double height, int32_t just);
// The same from UTF-8 bytes and their count; nothing for an empty text.
void DXFWriteTextUTF8(DXFExportContext& c, const uint8_t* bytes, int32_t length, DXFPoint p1, DXFPoint p2,
                      double height, int32_t just);
// The same as ATTRIB tagged with the context's tag name; sets kDXFInsertOpen.
void DXFWriteAttrib(DXFExportContext& c, std::string_view utf8, DXFPoint p1, DXFPoint p2, double height, int32_t just);
void DXFWriteSeqend(DXFExportContext& c);
// INSERT of the block named by the template and number at p, scaled; rotation from the pen.
void DXFWriteInsert(DXFExportContext& c, std::string_view templ, uint32_t number, DXFPoint p, double sx, double sy);
// INSERT of a symbol: 66 attributes follow, and the tag name as a 999 comment when there is one.
void DXFWriteSymbolInsert(DXFExportContext& c, uint32_t number, DXFPoint p, double sx, double sy, bool attributes);
void DXFWriteBlockBegin(DXFExportContext& c, const std::string& name);
void DXFWriteBlockEnd(DXFExportContext& c);
// The definition of one picture block: BLOCK, the stream's entities, ENDBLK.
void DXFWriteStreamBlock(DXFExportContext& c, RecordArray* store, std::string_view templ, int32_t i);

// ---- Hatches
// HATCH for the outline and the pen's fill kind (only with kDXFHatches).
void DXFWriteHatchFill(DXFExportContext& c, const DXFPoint* p, int32_t n);
// The fill kinds 1 to 32 (patterns of the pattern list and the built-in line hatches).
void DXFWritePatternHatch(DXFExportContext& c, const DXFPoint* p, int32_t n);
