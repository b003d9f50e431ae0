// DXF import tests of texts, blocks and dimensions: a run of several entities through the dispatcher of one pass
// on a page (an INSERT, its ATTRIBs and SEQEND in a row), blocks made from groups, and the objects it leaves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/short_string.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_reader.h"
#include "dxf_testutil.h"

struct DXFPageRun {
    GraphicRecord* g = DXFTestNewPage();
    std::unique_ptr<DXFTestContext> t;

    // What every run starts with: option word, attribute mode, and the placement (page = DXF * scale, y turned
    // down from offsetY).
    uint32_t options = 0;
    int16_t attribMode = 2;
    float scale = 1, offsetX = 0, offsetY = 1000;

    explicit DXFPageRun(uint32_t optionWord = 0) : options(optionWord) { Reset(""); }
    ~DXFPageRun() { GraphicDispose(g); }
    DXFPageRun(const DXFPageRun&) = delete;
    DXFPageRun& operator=(const DXFPageRun&) = delete;

    DXFImportContext& c() { return t->c; }

    // A new context on the groups (which begin with the first entity's group 0); the blocks, the symbol state and
    // the handle map of the one before stay.
    void Reset(const std::string& groups);

    // Every entity of the groups through the pass, up to EOF; the result of the last read.
    int32_t Run(const std::string& groups, DXFPass pass = DXFPass::Page, DataBuffer* stream = nullptr);

    // A block named name whose entities are the groups, read through the block pass.
    void DefineBlock(const std::string& name, const std::string& groups);

    int32_t Objects() const { return ObjIndexCount(g); }
    ObjectEntry* Entry(int32_t i) const { return ObjIndexEntry(g, i); }
    uint8_t Kind(int32_t i) const {
        ObjectEntry* e = Entry(i);
        return e ? ObjStatusKind(e->status) : 0;
    }
    uint32_t Tag(int32_t i) const {
        ObjectEntry* e = Entry(i);
        return e ? ObjBlockTag(g, e->offset) : 0;
    }
    uint8_t* Main(int32_t i) const {
        ObjectEntry* e = Entry(i);
        return e ? ObjFindMainItem(g, e->offset) : nullptr;
    }
    uint8_t* Attribute(int32_t i, uint16_t code) const;
    // The text of a text or field object, or the short string of a label field.
    std::string Text(int32_t i) const;
};

// The text items of a stream, in order.
std::vector<std::string> DXFStreamTexts(const DataBuffer* s);
