// Dumps of a drawing record's stores (object index entry, stream block, extensions, layers, styles, print and undo
// records) and of the project's extension store and the application's named styles. Records are found through the
// stores' bounded look-ups and every field is read inside the record's own size.
#include <cstring>

#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/record_array.h"
#include "core/symbol_id.h"
#include "diagnostics/app_info.h"
#include "editing/undo.h"

namespace {

// Little readers over a record of known size: out-of-range fields read 0.
struct Bytes {
    // The bytes are borrowed, so the record must outlive this view. The checks below are as good
    // as the size passed in: it has to be the number of bytes that may really be read from p.
    const uint8_t* p;
    size_t size;
    // In a record of 10 bytes a read at 6 succeeds and one at 7 gives 0. The caller cannot tell
    // that 0 from a stored one, which suits a dump but not a decision.
    uint32_t U32(size_t at) const { return at + 4 <= size ? LoadU32(p + at) : 0; }
    int32_t I32(size_t at) const { return int32_t(U32(at)); }
    int16_t I16(size_t at) const { return at + 2 <= size ? LoadI16(p + at) : 0; }
    uint16_t U16(size_t at) const { return at + 2 <= size ? LoadU16(p + at) : 0; }
    float F32(size_t at) const { return at + 4 <= size ? LoadF32(p + at) : 0.0f; }
    std::string PString(size_t at) const {
        // This test also keeps the subtraction in the next line from wrapping around, since both
        // values are unsigned.
        if (at >= size) return {};
        // The length byte is limited to what is left after it: at 4 in a record of 10 bytes, a
        // length byte of 20 yields 5 characters.
        size_t n = std::min<size_t>(p[at], size - at - 1);
        return std::string(reinterpret_cast<const char*>(p + at + 1), n);
    }
};

// The name field of a style head: a short string in a 32-byte field.
std::string StyleName(const Bytes& record) {
    // The name starts at byte 8, behind the size and type words. A record of 20 bytes leaves a
    // view of 12 bytes, and one of 8 bytes or fewer an empty view, for which PString returns an
    // empty string.
    Bytes name{record.p + 8, std::min<size_t>(32, record.size > 8 ? record.size - 8 : 0)};
    return name.PString(0);
}

} // namespace

void AppInfoDumpObjectEntry(std::string& text, GraphicRecord* g, AppInfosState& state, int32_t index) {
    if (AppInfoTableHead(text, "DATA:", g ? g->objects : nullptr, index) == 0) return;
    // Entries count from 1. With an index of 0 or below the output ends after the table head.
    const ObjectEntry* entry = index >= 1 ? ObjIndexEntry(g, index) : nullptr;
    if (!entry) return;
    // The whole status word comes first, then the names of the three bits known here, so other set
    // bits stay visible in the hexadecimal value.
    std::string status = AppInfoHex8(entry->status);
    if (entry->status & kStatusSelected) status += " Selected";
    if (entry->status & kStatusLocked) status += " Locked";
    if (entry->status & kStatusDeleted) status += " Deleted";
    AppInfoBlock block;
    block.CR()
        .Line("status ", status)
        .Number("offset", entry->offset)
        .Number("layer ", ObjStatusLayer(entry->status))
        .Line("bounds", AppInfoNumber(entry->top) + AppInfoNumber(entry->left) + AppInfoNumber(entry->bottom) +
                            AppInfoNumber(entry->right))
        .CR();
    AppInfoAppend(text, block);
    // Offset 0 means that the entry has no block. Otherwise the size handed on is the rest of the
    // stream and not the block's own size: offset 240 in a stream of 1000 bytes passes 760.
    uint32_t offset = entry->offset;
    if (offset > 0)
        if (const uint8_t* objectBlock = ObjGetBlock(g, offset))
            AppInfoDumpObject(text, g, objectBlock, DataLength(g->stream) - offset, &state);
}

void AppInfoDumpStreamBlock(std::string& text, GraphicRecord* g, int32_t index) {
    int32_t count = AppInfoTableHead(text, "DATA:", g ? g->stream : nullptr, index);
    // The table head is written before this test, so an index out of range still leaves the head
    // in the text.
    if (count == 0 || index < 1 || index > count) return;
    // Blocks are counted through the stream by their size words.
    size_t length = DataLength(g->stream), offset = size_t(kRecordArrayHeaderSize);
    const uint8_t* bytes = DataBytes(g->stream);
    // At least 8 bytes must remain before a size word is read. The same condition keeps length -
    // offset below from wrapping.
    for (int32_t i = 1; offset + 8 <= length; ++i) {
        uint32_t size = LoadU32(bytes + offset);
        // A size under 8 ends the walk, as a size of 0 would keep it on the same spot; a size
        // beyond the rest of the stream would lead the dump past its end.
        if (size < 8 || size > length - offset) return;
        if (i == index) {
            AppInfoDumpObjectBlock(text, bytes + offset, size);
            return;
        }
        offset += size;
    }
}

// Placed pictures keep no bounds of their own in the store: the viewer shows zeros.
static void ExtGetPictureBounds(const ExtensionHead*, double (&out)[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
}

void AppInfoDumpExtension(std::string& text, DataBuffer* store, int32_t index) {
    if (AppInfoTableHead(text, "DATA:", store, index) == 0) return;
    const ExtensionHead* head = index >= 1 ? GraphicExtRecord(store, index) : nullptr;
    if (!head) return;
    // The view takes its size from the record's own head, so fields that a short record lacks show
    // as 0 below.
    Bytes record{reinterpret_cast<const uint8_t*>(head), head->size};
    AppInfoBlock block;
    block.Number("size ", head->size)
        .Line("type ", AppInfoCode(head->type))
        .Number("used ", head->uses)
        .Number("rsve ", head->zero)
        .Number("long ", head->decoded)
        .CR();
    // The offsets that follow count from the end of the common head.
    constexpr size_t kData = sizeof(ExtensionHead);
    if (head->type == kExtStream) {
        // The same word is shown twice, once as the readable symbol code and once in hexadecimal
        // behind "&".
        uint32_t sign = record.U32(kData + 4);
        block.Number("size ", record.U32(kData))
            .Line("sign ", ShortStringToStd(SymbolGetCode(sign)) + "  &" + AppInfoHex8(sign))
            .Line("kind ", AppInfoHex4(record.U32(kData + 8)))
            .Line("secs ", AppInfoUnsigned10(record.U32(kData + 12)))
            .Number("x   ", record.F32(kData + 16))
            .Number("y   ", record.F32(kData + 20))
            .Number("w   ", record.F32(kData + 24))
            .Number("h   ", record.F32(kData + 28));
    } else if (head->type == kExtPicture) {
        double bounds[4];
        ExtGetPictureBounds(head, bounds);
        block.Number("x   ", bounds[0]).Number("y   ", bounds[1]).Number("w   ", bounds[2]).Number("h   ", bounds[3]);
    }
    AppInfoAppend(text, block);
    // A stream's first item, when it is a name (code 4), follows the record and stream heads.
    if (record.U16(kData + 32) == 4) {
        AppInfoBlock name;
        // The length byte of the name sits four bytes into the item, and PString limits the name
        // to the end of the record.
        name.Add(record.PString(kData + 36));
        AppInfoAppend(text, name);
    }
}

void AppInfoDumpLayer(std::string& text, GraphicRecord* g, int32_t index) {
    // A table not made yet is listed as the empty one it stands for.
    if (AppInfoTableHead(text, "DATA:", GraphicLayersToWrite(g), index) == 0) return;
    // The result is left unused on purpose of the flow: an empty name table does not keep the
    // layer itself from being shown.
    AppInfoTableHead(text, "TEXT:", g->layerNames, index);
    const GraphicLayer* layer = index >= 1 ? LayerRecord(g->layers, index) : nullptr;
    if (!layer) return;
    std::string bits = AppInfoHex8(layer->bits);
    if (layer->bits & kLayerDXF) bits += " DXF";
    if (layer->bits & kLayerShow) bits += " Show";
    if (layer->bits & kLayerPlot) bits += " Plot";
    AppInfoBlock block;
    block.Line("used ", AppInfoUnsigned10(layer->used))
        .Line("bits ", bits)
        .Line("flags ", AppInfoHex8(uint32_t(int32_t(layer->flags))))
        .Number("color ", layer->color)
        .Number("lType ", layer->lType)
        .Number("lsize ", layer->lsize)
        .Number("offset ", layer->offset);
    AppInfoAppend(text, block);
    // The layer holds no name, just an offset into the name table. The name found there goes into
    // a block of its own after the fields.
    ShortString name;
    LayerNameAtOffset(g, layer->offset, name);
    AppInfoBlock last;
    last.Add(ShortStringToStd(name));
    AppInfoAppend(text, last);
}

// The body is what follows the style head. The ten lengths are floats from byte 8, so dash3 is
// read at 20, and all ten are listed whatever the count says; those beyond the end of the body
// show 0.
void AppInfoDumpDash(std::string& text, const uint8_t* body, size_t size) {
    Bytes b{body, size};
    AppInfoBlock block;
    block.Number("count ", b.I32(0)).Number("width ", b.F32(4));
    for (int k = 0; k < 10; ++k)
        block.Number("dash" + std::to_string(k) + " ", b.F32(8 + 4 * size_t(k)));
    AppInfoAppend(text, block);
}

// Seven floats in a row: four for the rectangle, two for the step and one for the size, 28 bytes
// in all.
void AppInfoDumpPattern(std::string& text, const uint8_t* body, size_t size) {
    Bytes b{body, size};
    AppInfoBlock block;
    block.Rect("rect ", {b.F32(0), b.F32(4), b.F32(8), b.F32(12)})
        .Line("step ", AppInfoNumber(b.F32(16)) + AppInfoNumber(b.F32(20)))
        .Number("size ", b.F32(24));
    AppInfoAppend(text, block);
}

// The arrow words are signed 16-bit values widened with their sign before they are printed: 1
// shows as 00000001, -1 as FFFFFFFF.
void AppInfoDumpLineStyle(std::string& text, const uint8_t* body, size_t size) {
    Bytes b{body, size};
    AppInfoBlock block;
    block.Number("dash", b.I16(0))
        .Number("caps", b.I16(2))
        .Number("size", b.F32(4))
        .Line("color ", AppInfoHex8(b.U32(8)))
        .Line("arrow ", AppInfoHex8(uint32_t(int32_t(b.I16(12)))))
        .Line("arrow ", AppInfoHex8(uint32_t(int32_t(b.I16(14)))));
    AppInfoAppend(text, block);
}

void AppInfoDumpFillStyle(std::string& text, const uint8_t* body, size_t size) {
    Bytes b{body, size};
    AppInfoBlock block;
    block.Line("kind ", AppInfoHex8(uint32_t(int32_t(b.I16(0)))))
        .Number("wide", b.I16(2))
        .Line("color ", AppInfoHex8(b.U32(4)));
    AppInfoAppend(text, block);
}

void AppInfoDumpTextStyle(std::string& text, const uint8_t* body, size_t size) {
    Bytes b{body, size};
    AppInfoBlock block;
    // The line value is divided by 256 as an integer, so 512 shows as 2 and 384 as 1.
    block.Number("font", b.I16(0))
        .Number("face", b.I16(2))
        .Number("size", b.F32(4))
        .Number("just", b.I16(8))
        .Number("line", b.I16(10) / 256)
        .Line("color ", AppInfoHex8(b.U32(12)));
    AppInfoAppend(text, block);
}

namespace {

// The head of a style record and, through `body`, what its type shows. False when the index names no record.
template <class Body> void DumpStyle(std::string& text, DataBuffer* store, int32_t index, Body body) {
    if (AppInfoTableHead(text, "DATA:", store, index) == 0) return;
    const uint8_t* p = index >= 1 ? StyleRecordAt(store, index) : nullptr;
    if (!p) return;
    // The first word of a style record is its size, and it bounds the reads of the name, the type
    // and the body.
    Bytes record{p, LoadU32(p)};
    AppInfoBlock block;
    block.Number("size ", record.size)
        .Line("type ", AppInfoCode(record.U32(4)))
        .Line("name '", StyleName(record) + "'");
    AppInfoAppend(text, block);
    size_t head = sizeof(StyleHead);
    // The body callback runs after the head was appended, so its block follows the head. For a
    // record no longer than the head it gets size 0, and the readers then return zeros without
    // touching the pointer.
    body(record.U32(4), p + head, record.size > head ? record.size - head : 0);
}

} // namespace

void AppInfoDumpGraphicStyle(std::string& text, GraphicRecord* g, int32_t index) {
    // The two types handled here get a second block; a style of another type shows its size, type
    // and name alone.
    DumpStyle(text, GraphicStylesToWrite(g), index, [&](uint32_t type, const uint8_t* body, size_t size) {
        if (type == kStyleDash)
            AppInfoDumpDash(text, body, size);
        else if (type == kStylePattern)
            AppInfoDumpPattern(text, body, size);
    });
}

void AppInfoDumpProjectStyle(std::string& text, DataBuffer* styles, int32_t index) {
    // Uses the same record walk as the drawing's styles, but tells line, fill and text styles
    // apart by their four-character type.
    DumpStyle(text, styles, index, [&](uint32_t type, const uint8_t* body, size_t size) {
        if (type == FourCC("line"))
            AppInfoDumpLineStyle(text, body, size);
        else if (type == FourCC("fill"))
            AppInfoDumpFillStyle(text, body, size);
        else if (type == FourCC("text"))
            AppInfoDumpTextStyle(text, body, size);
    });
}

void AppInfoDumpPrint(std::string& text, const GraphicPrint* print) {
    if (!print) return;
    // Joins the name and the side into one label, so "orgPaper " and "t " give "orgPaper t ".
    auto rect = [](AppInfoBlock& block, const char* name, const PrintRect& r) {
        std::string label(name);
        block.Number(label + "t ", r.top)
            .Number(label + "l ", r.left)
            .Number(label + "b ", r.bottom)
            .Number(label + "r ", r.right);
    };
    AppInfoBlock first, scale, adjusted;
    rect(first, "orgPaper ", print->orgPaper);
    rect(first, "orgPage  ", print->orgPage);
    scale.Number("scale ", print->scale);
    rect(adjusted, "adjPaper ", print->adjPaper);
    rect(adjusted, "adjPage  ", print->adjPage);
    AppInfoAppend(text, first);
    AppInfoAppend(text, scale);
    AppInfoAppend(text, adjusted);
}

void AppInfoDumpUndo(std::string& text, GraphicRecord* g, int32_t index) {
    DataBuffer* undo = GraphicUndoToWrite(g);
    if (AppInfoTableHead(text, "DATA:", undo, index) == 0) return;
    // The index matters for the table head alone; the action shown is the one UndoActionBlock
    // finds in the store.
    const UndoAction* action = UndoActionBlock(undo);
    if (!action) return;
    UndoAction a;
    // The action is copied into a local variable first, so its fields are read from properly
    // aligned memory wherever the block lies in the buffer.
    std::memcpy(&a, action, sizeof a);
    AppInfoBlock block;
    block.Number("size  ", a.size)
        .Number("kind  ", a.kind)
        .Number("part  ", a.part)
        .Number("data  ", a.data)
        .Number("layer ", a.layer)
        .Number("index ", a.index)
        .Number("count ", a.count)
        .Number("value ", a.value)
        .Number("pnt.x ", a.x)
        .Number("pnt.y ", a.y);
    AppInfoAppend(text, block);
}
