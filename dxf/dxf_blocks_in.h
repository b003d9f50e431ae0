// DXF import of block references: INSERT as block pictures on the page, as symbols with their attributes, or
// flattened into the stream of an enclosing block; SEQEND closing an open symbol.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_import_context.h"

// One INSERT as read; the insertion point on the page, spacings scaled.
struct DXFInsertRecord {
    float insertX = 0, insertY = 0;
    float columnSpacing = 0; // group 44 times the horizontal scale
    float rowSpacing = 0;    // group 45 times the vertical scale (negative for a positive DXF spacing)
    float scaleX = 1, scaleY = 1;
    int32_t columns = 1, rows = 1;
    uint16_t attributesFollow = 0; // group 66
};

// Cells of one INSERT's column and row array that are placed at most: the array's size is outside data, and every
// cell costs a page object or a copy of the block.
constexpr int64_t kDXFMaxInsertCells = 10000;
// A block stream stops taking copies of nested blocks beyond this size.
constexpr size_t kDXFMaxBlockStream = size_t(64) << 20;

int32_t DXFReadInsert(DXFImportContext& c, DXFInsertRecord& r);

int32_t DXFEntityInsert(DXFImportContext& c, DXFPass pass, DataBuffer* stream);
int32_t DXFEntitySeqend(DXFImportContext& c, DXFPass pass, DataBuffer* stream);
