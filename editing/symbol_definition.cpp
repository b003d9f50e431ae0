// Symbol definition from the symbol editor's canvas: field order, binding blocks, graphic stream, symbol record
// and PDF export.
#include "editing/symbol_definition.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/attribute_items.h"
#include "core/debug.h"
#include "core/file_services.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_census.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/symbol_refs.h"
#include "editing/symbol_fields.h"
#include "library/library_symbols.h"
#include "platform/file_io.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/pdf_pages.h"
#include "render/selection.h"
#include "render/stream_objects.h"
#include "ui/alerts.h"

namespace {

constexpr int32_t kExportMessageBase = 1536;

// The code a kind counts as when fields are ordered: every code from 0xC6 up counts as 0xC6.
uint32_t OrderCode(uint32_t kind) {
    // Pin and description fields (0xCE, 0xCF) tie with the connection field 0xC6 they follow, so
    // ordering does not pull them away from it.
    return std::min<uint32_t>(kind, 0xC6);
}

// Gives the tag under which SymbolDefinition adds a field's block, and 0 for fields that are left
// out. A connection label has two tags, told apart by its first item; an object without items gets
// sAns.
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
                // The item is moved in a copy, so the canvas keeps its coordinates. With a frame
                // at x 100 an item at 130 is stored as 30, and LoadBlock adds the 100 back from
                // the work item's frame. The twelve bytes tested for are the four of code and size
                // and the two floats that are moved.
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
    // With the 0x800 bit the item is the longer one, with the article key as a length byte and
    // characters; without it the item ends after the SymbItem part. The head is filled in last
    // because its size depends on this.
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
    // The caller gives an offset because the buffer may have moved while the block was added. A
    // block starts with its size and tag, four bytes each, so the items begin at 8. An end item,
    // an item shorter than its own head or one that passes the block's end stops the walk without
    // a change.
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
    GraphicCensusForget(g);
    int32_t n = ObjIndexCount(g);
    // An insertion sort from the end: the fields behind i are in order already, and this one moves
    // back past entries of a lower code until it meets an equal or higher one, so equal codes
    // never change places. Codes C7, C1, CE become C1, C7, CE, as C7 and CE both count as C6.
    // Objects that are no fields are passed too when their code is lower.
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

// Builds the definition in a new buffer that the caller owns: the rail or symbol block first, then
// the blocks of the label fields in canvas order. The fields are ordered before that loop, since
// it fixes both the block order and the pin numbers; this reorders the canvas's own objects, so
// indexes held from before the call may go stale. LoadBlock depends on the first block's place,
// because the kind read from it resets the allowances that the later fields use up.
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
        // Kept to find the new block again and to see whether one was added at all. Labels tagged
        // sAns take the numbers 0 to 255 in turn; further ones keep the word they have, and blocks
        // tagged sPnt use no number.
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
    // A scale of 0 marks a stream that is not drawn to scale. The mask ignores the other bits of
    // the kind: 0x4800 counts as 0x800 and 0x025 as 0x020. For these two a canvas scale of 0 or
    // less becomes 1, so SymbolRecordToCanvas still sees a positive scale.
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
    // The definition takes its frame from the header of the finished stream, so the stream has to
    // be built first.
    record.definition = SymbolDefinition(g, h.frame.x, h.frame.y, h.frame.w, h.frame.h);
    // An empty list, such as a cancelled article dialog can leave, writes no types. The bytes are
    // copied, so record and canvas can be released separately.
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
    int32_t fd = FileIOCreateAtomic(url, kFileMode);
    if (fd < 0) {
        SymbolRecordRelease(record);
        return kStatusCannotCreate;
    }
    KeyWriter w{};
    KeyWriterInit(w, fd, 0, kTextEncodingUTF8);
    w.scale = 1.0f;
    OSStatusCode status = SymbolWriteFile(w, record);
    SymbolRecordRelease(record);
    // Abandoning comes before the close, which is made on success and failure alike. A failed
    // close replaces a good status but never an earlier error.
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
    // An empty PDF counts as a failure like a file that cannot be created, and a short write or a
    // failed close does too: in all of these cases the alert is shown.
    int32_t fd = pdf && DataLength(pdf) > 0 ? FileIOCreateAtomic(url, kFileMode) : -1;
    bool written = fd >= 0 && FileIOWrite(fd, DataBytes(pdf), int64_t(DataLength(pdf))) == int64_t(DataLength(pdf));
    if (fd >= 0 && !written) FileIOAbandon(fd);
    if (fd >= 0 && FileIOClose(fd) != 0) written = false;
    ReleaseRef(pdf);
    if (written) return kStatusOK;
    AlertFileError(url, kExportMessageBase, kStatusExportNotCreated);
    return kStatusExportNotCreated;
}

// ---- Loading a symbol into a canvas

namespace {

struct LoadState {
    FloatPoint point{0, 0}; // the last rail origin or connection reference point met
    bool drawnToScale = false;
    int32_t note = 0;
};

// Adds a label field within the allowance of its code; contact pins and descriptions need none. Designation,
// location and connection-label fields beyond their allowance leave the note that fields were removed.
void LoadField(GraphicRecord* g, const uint8_t* item, uint32_t tag, LoadState& state) {
    if (ItemSize(item) < sizeof(FieldItemHead)) return;
    FieldItemHead head;
    std::memcpy(&head, item, sizeof head);
    ShortString text = SymFieldStoredText(item);
    uint16_t code = uint16_t(head.code & 0xFF);
    // A denotation that stood for one of the free texts becomes that text field.
    if (code == 0xC8 && !(head.argument & 8) && (head.argument & 7) != 0) {
        // An argument of 2 turns code 0xC8 into 0xCA, the second free text; with the 8 bit set the
        // field stays a denotation.
        code = uint16_t(0xC8 + (head.argument & 7));
        head.argument = 0;
    }
    head.code = code;
    if (code < 0xCE) {
        // The low four bits pick the counter, so 0xC5 uses slot 5. SymbolFieldAllowances sets the
        // counters when the kind is read, which therefore has to happen before the first field. At
        // 0 the field is dropped, and codes other than the three tested here leave no note.
        uint8_t& slot = g->fieldSlots[code & 15];
        if (slot == 0) {
            if (code == 0xC1 || code == 0xC3 || code == 0xC5) state.note = kNoteSymbolFieldsRemoved;
            return;
        }
        slot -= 1;
    }
    if (code == 0xC1) g->symKind |= kSymOwnTag;
    if (code == 0xC1 || code == 0xC3) {
        // A designation or location is the placed symbol's, never the library's: the field takes the placeholder
        // its kind word gives under the window's designation flags, and a frame sized for it (at least five
        // characters in the field's own text size). A location keeps no text at all.
        ShortString placeholder = SymFieldPlaceholder(item, KenGetDisplayFlags(g->window));
        if (code == 0xC1) {
            TextBoxForString(item, head.frame, placeholder, 5);
            text = placeholder;
        } else {
            SymFieldFitFrame(item, head.frame, placeholder, 5, 0);
            text.length = 0;
        }
    }
    if (code == 0xC5)
        ObjNewAns(g, head, state.point, text, 0);
    else
        ObjNewField(g, head, text, tag, 0);
    if (ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g))) ObjNormalize(g, e);
}

void LoadBlock(GraphicRecord* g, const uint8_t* block, uint32_t size, LoadState& state) {
    uint32_t tag = LoadU32(block + 4);
    for (uint32_t at = 8; at + 4 <= size;) {
        const uint8_t* item = block + at;
        uint16_t code = LoadU16(item), n = LoadU16(item + 2);
        if (code == kItemEnd || n < 4 || at + n > size) break;
        at += n;
        if (code == kItemAnsRefPt) {
            state.point = ItemPointAt(item, 0);
        } else if (code == kItemAnsPnt) {
            ObjNewAnsPoint(g, ItemPointAt(item, 0), 0);
        } else if (!ItemIsMain(code)) {
            // Attributes go to the shared pen as they are met, so they have to stand before the
            // fields they are meant for.
            if (code != kItemSymRefPt) PenApplyAttribute(item);
        } else {
            uint8_t kind = uint8_t(code & 0xFF);
            if (kind == kKindSymb && ItemHas(item, 20, 4)) {
                g->symKind = ItemU32(item, 20);
                // Kind 0 with a positive stream scale becomes 0x020, one of the two kinds for
                // which SymbolGraphicStream writes a scale, so the scale survives the next save.
                if (g->symKind == 0 && state.drawnToScale) g->symKind = 0x020;
                SymbolFieldAllowances(g);
            } else if (kind == kKindWork && ItemHas(item, 20, 4)) {
                // The definition writer keeps the layout bit in the item's kind already; adding it again would
                // make another kind.
                g->symKind = 0x4000 | ItemU32(item, 20);
                SymbolFieldAllowances(g);
                state.point = {ItemF32(item, 4), ItemF32(item, 8)};
            } else if (KindIsLabelField(kind)) {
                LoadField(g, item, tag, state);
            } else if ((kind == kKindRail || kind == kKindCond) && ItemHas(item, 4, 8)) {
                std::vector<uint8_t> moved(item, item + n);
                ItemSetF32(moved.data(), 4, ItemF32(item, 4) + state.point.x);
                ItemSetF32(moved.data(), 8, ItemF32(item, 8) + state.point.y);
                ObjNewComponent(g, moved.data(), 0);
            }
        }
    }
}

} // namespace

int32_t SymbolRecordToCanvas(GraphicRecord* g, const SymbolRecord& record) {
    if (!g) return 0;
    g->unit = int32_t(record.unit);
    LoadState state;
    if (record.stream) {
        // The stream is read before the definition because LoadBlock needs to know whether it has
        // a scale. A damaged one is logged and loading goes on.
        if (StreamToObjects(g, record.stream) != kStatusOK)
            DebugMessage(ShortStringFrom("SymbolRecordToCanvas: damaged stream"));
        ShortString name = StreamGetName(record.stream);
        g->symName[0] = char(name.length);
        std::memcpy(g->symName + 1, name.text, name.length);
        float scale = StreamGetScale(record.stream);
        state.drawnToScale = scale > 0;
        if (scale > 0) g->scale = scale;
        GraphicRefreshUnit(g);
    }
    const uint8_t* def = record.definition ? DataBytes(record.definition) : nullptr;
    size_t length = def ? DataLength(record.definition) : 0;
    if (length >= 8) {
        // The definition's head names the kind; a 'symb' or 'work' block, when there is one, names it again.
        g->symKind = LoadU32(def + 4);
        SymbolFieldAllowances(g);
        uint32_t count = LoadU32(def);
        size_t at = 8;
        for (uint32_t b = 0; b < count && at + 8 <= length; ++b) {
            uint32_t size = LoadU32(def + at);
            // Comparing with length - at cannot overflow as at + size could, and the loop
            // condition keeps the difference at 8 or more. LoadBlock does not check the block's
            // extent itself, so it relies on this test.
            if (size < 8 || size > length - at) break; // a damaged definition stops where it breaks
            LoadBlock(g, def + at, size, state);
            at += size;
        }
    }
    SymbolRenumberSlots(g);
    GraphicUpdateSelectedBoundsAll(g);
    GraphicRecalcSelection(g);
    if (record.types && DataLength(record.types) > 0) {
        // A record without types leaves the canvas's present list alone. Otherwise the old list is
        // released first, and the new one is a copy independent of the record.
        GraphicReleaseArticles(g);
        g->articles = DataCreate(DataLength(record.types));
        DataAppendBytes(g->articles, DataBytes(record.types), int32_t(DataLength(record.types)));
    }
    return state.note;
}
