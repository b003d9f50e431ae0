// DXF object conversion: the walk over a page's objects and a drawing stream's items, and the converters that turn
// shapes, decorated lines, texts, symbols, pictures, label fields, list tables and rails into DXF entities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/geometry_types.h"
#include "dxf/dxf_writer.h"

struct GraphicRecord;

// The objects of every layer (layer < 0) or of one layer, in drawing order, with the page transform.
void DXFWriteLayerObjects(DXFExportContext& c, GraphicRecord* g, int32_t layer);
// The shapes and texts of a drawing stream (its 32-byte header first), beginning with a POINT at its origin.
void DXFWriteStream(DXFExportContext& c, const uint8_t* stream, size_t size);

// The rotation of the pen about the centre, then the context's transform.
DXFMatrix DXFObjectTransform(const DXFExportContext& c, FloatPoint centre);

// Text layout: the lines of a text box, each written left-aligned at its own start (TEXT, or ATTRIB while the
// context has a tag name). Texts are UTF-8.
void DXFWriteTextBox(DXFExportContext& c, const FloatRect& box, std::string_view utf8);
void DXFWriteTextOneLine(DXFExportContext& c, const FloatRect& box, float dy, std::string_view utf8);

// Arrowheads: writes the head of the code at the tip T (moved to where the line should end), D the unit vector of
// the line's width pointing into the line; returns the factor of arrow lengths by which an arc end moves.
float DXFWriteArrow(DXFExportContext& c, FloatPoint& tip, FloatPoint d, float width, uint16_t code);

// Attribute tags of label fields and symbols (attribute mode), and the three parts of a designation.
std::string DXFFieldTag(uint8_t code, uint32_t argument);
std::string DXFSymbolTag(uint32_t symKind, uint32_t referenceKind);
void DXFSplitDesignation(std::string_view text, std::string& plant, std::string& location, std::string& device);
