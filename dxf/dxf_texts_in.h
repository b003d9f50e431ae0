// DXF import of texts: TEXT, ATTDEF and ATTRIB read into text items of block streams or into texts, fields and
// symbol label fields on the page, with the placement helpers that MTEXT and dimension texts share.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/short_string.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_import_context.h"

// The box of one line of text in page units: first an offset from the insertion point, then page coordinates.
using TextBox = FloatRect;

// One TEXT, ATTDEF or ATTRIB as read; points and the height already on the page.
struct DXFTextRecord {
    float insertX = 0, insertY = 0; // groups 10, 20
    float alignX = 0, alignY = 0;   // groups 11, 21; the insertion point when they are absent
    float height = 0;               // group 40 times the vertical scale (negative: the page's y grows downwards)
    uint16_t vertical = 0;          // group 73, or 74 of attributes; the later one wins
    uint16_t horizontal = 0;        // group 72
    uint16_t generation = 0;        // group 71: 2 mirrored in x, 4 upside down
    uint16_t attribFlags = 0;       // group 70: 1 invisible, 2 constant
};

// Reads the groups of a TEXT, ATTDEF or ATTRIB into the record and the context's text attributes; returns the
// group reader's last result.
int32_t DXFReadTextEntity(DXFImportContext& c, DXFTextRecord& r);

// The consumers of the import's passes: the pre-scan (shared by the three), block streams, page objects.
void DXFPrescanText(DXFImportContext& c, const DXFTextRecord& r);
void DXFBlockText(DXFImportContext& c, const DXFTextRecord& r, DataBuffer* stream);
void DXFPageText(DXFImportContext& c, const DXFTextRecord& r);
void DXFBlockAttDef(DXFImportContext& c, const DXFTextRecord& r, DataBuffer* stream);
void DXFPageAttDef(DXFImportContext& c, const DXFTextRecord& r);
void DXFBlockAttrib(DXFImportContext& c, const DXFTextRecord& r, DataBuffer* stream);
void DXFPageAttrib(DXFImportContext& c, const DXFTextRecord& r);

// Width of a text in the context's font, face and size, widened by an eighth above 2 units; at least the size.
float DXFTextWidth(const DXFImportContext& c, const ShortString& text);
// The same for bytes, without the minimum.
float DXFTextBytesWidth(const DXFImportContext& c, const uint8_t* bytes, int32_t length);
// The box of the context's text relative to the insertion point, by alignment, rotation and mirroring; sets the
// context's justification.
void DXFTextPlacement(DXFImportContext& c, const DXFTextRecord& r, TextBox& box);
// Turns the box's corner (x, y) about the origin by the angle in degrees.
void DXFRotateOffset(FloatRect& box, double degrees);

// A text that names no font of its own takes the drawing's standard text style, as DXF readers do for a text
// without a style name; without one it is set in Helvetica (a font number without a face would draw nothing).
void DXFDefaultTextFont(DXFImportContext& c);

// The page's current layer and the pen's text attributes from the context, before a text object is made.
void DXFTextPen(DXFImportContext& c);
// The text attributes and one text item of the context's text appended to a block stream.
void DXFStreamText(DataBuffer* s, const DXFImportContext& c, const FloatRect& box, float rotation);

// Whether the header's attribute mode shows an ATTDEF or an ATTRIB with these flags.
bool DXFAttDefShown(const DXFImportContext& c, uint16_t flags);
bool DXFAttribShown(const DXFImportContext& c, uint16_t flags);

// Entity readers of the three passes.
int32_t DXFEntityText(DXFImportContext& c, DXFPass pass, DataBuffer* stream);
int32_t DXFEntityAttDef(DXFImportContext& c, DXFPass pass, DataBuffer* stream);
int32_t DXFEntityAttrib(DXFImportContext& c, DXFPass pass, DataBuffer* stream);
