// DXF import of MTEXT: the text chunks collected and decoded paragraph by paragraph, each non-empty paragraph one
// text item in a block stream or one text object on the page, placed by the attachment point and stepped down by
// the line spacing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_import_context.h"

// One MTEXT as read; points and lengths on the page, the direction as read.
struct DXFMTextRecord {
    float insertX = 0, insertY = 0;
    float refWidth = 0;       // group 41 times the horizontal scale; 0 when absent
    float height = 0;         // group 40 times the vertical scale (negative)
    float dirX = 0, dirY = 0; // groups 11, 21
    float charWidth = 0, charHeight = 0;
};

// Reads the groups; the text chunks (groups 3, then 1) are appended to data in file order.
int32_t DXFReadMText(DXFImportContext& c, DXFMTextRecord& r, std::vector<uint8_t>& mtextData);
// The box of one line at the current insertion point, by the attachment point and the direction.
void DXFMTextPlacement(DXFImportContext& c, const DXFMTextRecord& r, FloatRect& box, const uint8_t* line,
                       int32_t length);

// The box moved by the attachment point (group 71); sets the text's justification by the point's column.
void DXFMTextAttach(DXFImportContext& c, FloatRect& box);
// The three consumers of the import's passes: extents, block stream, page objects.
void DXFPrescanMText(DXFImportContext& c, const DXFMTextRecord& r);
void DXFBlockMText(DXFImportContext& c, DXFMTextRecord& r, std::vector<uint8_t>& mtextData, DataBuffer* stream);
void DXFPageMText(DXFImportContext& c, DXFMTextRecord& r, std::vector<uint8_t>& mtextData);
int32_t DXFEntityMText(DXFImportContext& c, DXFPass pass, DataBuffer* stream);
