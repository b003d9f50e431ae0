// Symbol definition from the symbol editor's canvas: field order, binding blocks, graphic stream, symbol record
// and PDF export.
#include "editing/symbol_definition.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/file_services.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "library/library_symbols.h"
#include "platform/file_io.h"
#include "render/drawing_stream.h"
#include "render/pdf_pages.h"
#include "render/stream_objects.h"
#include "ui/alerts.h"

namespace {

constexpr int32_t kExportMessageBase = 1536;
constexpr int32_t kStatusExportNotCreated = 40;

// The code a kind counts as when fields are ordered: every code from 0xC6 up counts as 0xC6.
uint32_t OrderCode(uint32_t kind) {
    return std::min<uint32_t>(kind, 0xC6);
}

uint32_t FieldTag(GraphicRecord* g, const ObjectEntry& e) {
    switch (ObjStatusKind(e.status)) {
    case 0xC1:
        return FourCC("sKen");
    case 0xC3:
        return FourCC("sOrt");
    case 0xC4:
        return FourCC("sLge");
    case 0xC5: {
        uint8_t* first = ObjItemFirst(g, e.offset);
        return first && ItemCode(first) == kItemAnsPnt ? FourCC("sPnt") : FourCC("sAns");
    }
    case 0xC6:
        return FourCC("sQue");
    case 0xC7:
        return FourCC("sTyp");
    case 0xC8:
        return FourCC("sBez");
    case 0xC9:
        return FourCC("sTx1");
    case 0xCA:
        return FourCC("sTx2");
    case 0xCB:
        return FourCC("sTx3");
    case 0xCC:
        return FourCC("sTx4");
    case 0xCD:
        return FourCC("sBem");
    case 0xCE:
        return FourCC("qPin");
    case 0xCF:
        return FourCC("qBez");
    default:
        return 0; // 0xC0 and 0xC2 are not part of a symbol's definition
    }
}

void WriteRailBlock(GraphicRecord* g, DataBuffer* def, float x, float y, float w, float h) {
    Pen.rotation = 0;
    Pen.font = -25408;
    Pen.face = 0;
    Pen.textSize = 10.0f;
    Pen.justification = 0;
    Pen.textColor = 255;
    Pen.lineColor = 0;
    ShortString key = SymbolArticleKey(g->articles);
    WorkItem work{};
    work.code = uint16_t(0x800 | kKindWork);
    work.size = uint16_t(sizeof work);
    work.frame = {x, y, w, h};
    work.kind = g->symKind;
    work.ext = g->symId;
    work.ort = 1;
    work.label = 1;
    work.scale = g->scale;
    work.typeKey[0] = char(key.length);
    std::memcpy(work.typeKey + 1, key.text, key.length);
    SymDefAddWork(def, reinterpret_cast<const uint8_t*>(&work), {0, 0});
    // Every rail object's items, then every conduit object's, their main points moved to the frame's origin.
    for (uint8_t kind : {uint8_t(kKindRail), uint8_t(kKindCond)}) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || (e->status & kStatusDeleted) || ObjStatusKind(e->status) != kind) continue;
            for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
                std::vector<uint8_t> copy(item, item + ItemSize(item));
                if (ItemIsMain(ItemCode(item)) && copy.size() >= 12) {
                    StoreF32(copy.data() + 4, LoadF32(copy.data() + 4) - x);
                    StoreF32(copy.data() + 8, LoadF32(copy.data() + 8) - y);
                }
                SymDefAppendItem(def, copy.data());
            }
        }
    }
}

void WriteSymbBlock(GraphicRecord* g, DataBuffer* def, float x, float y, float w, float h) {
    SymbMainItem symb{};
    symb.symb.frame = {x, y, w, h};
    symb.symb.kind = g->symKind;
    symb.symb.extension = g->symId;
    uint16_t size = sizeof(SymbItem);
    if (g->symKind & 0x800) {
        ShortString key = SymbolArticleKey(g->articles);
        symb.type[0] = key.length;
        std::memcpy(symb.type + 1, key.text, key.length);
        size = sizeof(SymbMainItem);
    }
    symb.symb.head = {uint16_t(0x800 | kKindSymb), size};
    SymDefAddSymb(def, reinterpret_cast<const uint8_t*>(&symb), {0, 0});
}

// Sets the field word of the last block's connection label (its pin number).
void NumberLastAns(DataBuffer* def, size_t blockAt, uint32_t pin) {
    uint8_t* block = DataBytes(def) + blockAt;
    uint32_t size = LoadU32(block);
    for (size_t at = 8; at + 4 <= size;) {
        uint8_t* item = block + at;
        uint16_t code = LoadU16(item), n = LoadU16(item + 2);
        if (code == kItemEnd || n < 4 || at + n > size) return;
        if ((code & 0xFF) == kKindAns && n >= sizeof(FieldItemHead)) {
            StoreU32(item + offsetof(FieldItemHead, argument), pin);
            return;
        }
        at += n;
    }
}

} // namespace

void SymbolOrderFields(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = n; i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !KindIsLabelField(ObjStatusKind(e->status))) continue;
        uint32_t code = OrderCode(ObjStatusKind(e->status));
        for (int32_t j = i; j < n; ++j) {
            ObjectEntry* next = ObjIndexEntry(g, j + 1);
            if (!next || OrderCode(ObjStatusKind(next->status)) >= code) break;
            RecordArraySwap(g->objects, j, j + 1);
        }
    }
}

DataBuffer* SymbolDefinition(GraphicRecord* g, float x, float y, float w, float h) {
    if (!g) return nullptr;
    DataBuffer* def = SymbolDefinitionCreate(g->symKind);
    if (!def) return nullptr;
    PenReset();
    SymbolOrderFields(g);
    if (g->symKind & 0x4000)
        WriteRailBlock(g, def, x, y, w, h);
    else
        WriteSymbBlock(g, def, x, y, w, h);
    uint32_t pins = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || !KindIsLabelField(ObjStatusKind(e->status))) continue;
        uint32_t tag = FieldTag(g, *e);
        uint8_t* block = ObjGetBlock(g, e->offset);
        if (!tag || !block) continue;
        size_t at = DataLength(def);
        SymDefAddCopy(def, block, tag);
        if (tag == FourCC("sAns") && DataLength(def) > at && pins < 256) NumberLastAns(def, at, pins++);
    }
    return def;
}

DataBuffer* SymbolGraphicStream(GraphicRecord* g, uint32_t identifier) {
    if (!g) return nullptr;
    uint32_t kind = g->symKind;
    DataBuffer* s = StreamCreate(0, 0, 0, 0, identifier, 0, kind);
    if (!s) return nullptr;
    float scale = 0;
    if ((kind & 0xFF0) == 0x020 || (kind & 0xFF0) == 0x800) scale = g->scale > 0 ? g->scale : 1;
    ShortString name;
    name.length = uint8_t(std::min<int>(uint8_t(g->symName[0]), 63));
    std::memcpy(name.text, g->symName + 1, name.length);
    StreamAddName(s, name);
    StreamAddOrigin(s, 0, 0);
    StreamAddScale(s, scale);
    StreamAddObjects(g, s);
    StreamUpdateBounds(s, false);
    return s;
}

int32_t SymbolRecordFromCanvas(GraphicRecord* g, SymbolRecord& record, bool withPreview) {
    DataBuffer* stream = g ? SymbolGraphicStream(g, g->symId) : nullptr;
    if (!stream) return 0;
    record.name.length = uint8_t(std::min<int>(uint8_t(g->symName[0]), 63));
    std::memcpy(record.name.text, g->symName + 1, record.name.length);
    record.id = g->symId;
    record.unit = uint32_t(g->unit);
    record.kind = g->symKind;
    record.stream = stream;
    StreamHeader h;
    std::memcpy(&h, DataBytes(stream), sizeof h);
    record.definition = SymbolDefinition(g, h.frame.x, h.frame.y, h.frame.w, h.frame.h);
    if (g->articles && RecordArrayCount(g->articles) > 0 && SymKindHasArticles(g->symKind)) {
        record.types = DataCreate(DataLength(g->articles));
        DataAppendBytes(record.types, DataBytes(g->articles), int32_t(DataLength(g->articles)));
    }
    if (withPreview) record.preview = StreamToPDFData(stream);
    return 1;
}

OSStatusCode SymbolSaveCanvas(const std::string& url, GraphicRecord* g) {
    SymbolRecord record{};
    if (!g || SymbolRecordFromCanvas(g, record, true) == 0) return kStatusCannotCreate;
    int32_t fd = FileIOCreateAtomic(url, 0644);
    if (fd < 0) {
        SymbolRecordRelease(record);
        return kStatusCannotCreate;
    }
    KeyWriter w{};
    KeyWriterInit(w, fd, 0, kTextEncodingUTF8);
    w.scale = 1.0f;
    OSStatusCode status = SymbolWriteFile(w, record);
    SymbolRecordRelease(record);
    if (status != kStatusOK) FileIOAbandon(fd);
    if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    if (status == kStatusOK) URLSetTypeIdentifier(url, ShortStringFrom("com.brenlow.vrs"));
    return status;
}

OSStatusCode SymbolExportPDF(const std::string& url, GraphicRecord* g) {
    DataBuffer* stream = SymbolGraphicStream(g, g ? g->symId : 0);
    if (!stream) return kStatusOK;
    DataBuffer* pdf = StreamToPDFData(stream);
    ReleaseRef(stream);
    int32_t fd = pdf && DataLength(pdf) > 0 ? FileIOCreateAtomic(url, 0644) : -1;
    bool written = fd >= 0 && FileIOWrite(fd, DataBytes(pdf), int64_t(DataLength(pdf))) == int64_t(DataLength(pdf));
    if (fd >= 0 && !written) FileIOAbandon(fd);
    if (fd >= 0 && FileIOClose(fd) != 0) written = false;
    ReleaseRef(pdf);
    if (written) return kStatusOK;
    AlertFileError(url, kExportMessageBase, kStatusExportNotCreated);
    return kStatusExportNotCreated;
}
