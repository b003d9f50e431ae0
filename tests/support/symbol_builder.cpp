// A library symbol made in memory for tests.
#include "support/symbol_builder.h"

#include <cstring>

#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "library/symbol_file.h"
#include "render/drawing_stream.h"
#include "render/stream_objects.h"

namespace {

// Builds a complete symbol record by hand: a drawing stream, a definition with its fields and
// connections, and a table of article types. The drawing and the definition share the same 40 by
// 20 frame, and the connections sit at the ends of the line drawn across it. The small helpers
// make the field heads that the definition calls take as bytes.
FieldItemHead Field(uint16_t code, float x, float y, uint32_t argument) {
    FieldItemHead head{};
    head.code = code;
    head.size = uint16_t(sizeof head);
    head.frame = {x, y, 24, 8};
    head.argument = argument;
    return head;
}

// The pointer refers to the caller's head. The temporaries passed below live until their whole
// statement ends, so they outlast the call.
const uint8_t* Bytes(const FieldItemHead& h) {
    return reinterpret_cast<const uint8_t*>(&h);
}

} // namespace

void BuildTestSymbol(SymbolRecord& record, uint32_t id, uint32_t kind, const std::string& name,
                     const std::string& articleKey) {
    record.name = ShortStringFrom(name, 63);
    record.id = id;
    record.kind = kind;
    DataBuffer* s = StreamCreate(0, 0, 40, 20, id, 0, kind);
    StreamAddName(s, record.name);
    StreamAddOrigin(s, 0, 0);
    StreamSetLineSize(s, 0.5f);
    StreamSetLineColor(s, 0x000000);
    StreamAddRect(s, 0, 0, 40, 20);
    StreamAddLine(s, {0, 10}, {40, 10});
    StreamAddOval(s, 15, 5, 10, 10);
    StreamAddMark(s, kStmEnd);
    // Set last, when the end mark is already in the stream.
    StreamSetLength(s);
    record.stream = s;

    // The pen is shared state, so it is reset and its text size set here rather than left as an
    // earlier test had it.
    PenReset();
    Pen.textSize = 9;
    DataBuffer* def = SymbolDefinitionCreate(kind);
    SymbMainItem symb{};
    symb.symb.frame = {0, 0, 40, 20};
    symb.symb.kind = kind;
    uint16_t size = sizeof(SymbItem);
    // With this bit the block also carries the article key as a length byte and text, and its
    // recorded size covers them; without it the size ends after the plain block.
    if (kind & 0x800) {
        ShortString key = ShortStringFrom(articleKey, 63);
        symb.type[0] = key.length;
        std::memcpy(symb.type + 1, key.text, key.length);
        size = sizeof(SymbMainItem);
    }
    symb.symb.head = {uint16_t(0x800 | kKindSymb), size};
    SymDefAddSymb(def, reinterpret_cast<const uint8_t*>(&symb), {0, 0});
    // Keeps the high kind bits to combine with a number: kind 0xC0D gives 0xC00, and the second
    // connection's argument becomes 0xC01.
    uint32_t owner = kind & 0x1F00;
    SymDefAddField(def, Bytes(Field(0xC1, 42, 0, kind)), ShortStringFrom("-K"), FourCC("sKen"));
    SymDefAddAns(def, Bytes(Field(kKindAns, 0, -8, 0 | owner)), {0, 10}, ShortStringFrom("1"));
    SymDefAddAns(def, Bytes(Field(kKindAns, 40, -8, 1 | owner)), {40, 10}, ShortStringFrom("2"));
    SymDefAddPoint(def, {20, 20});
    SymDefAddField(def, Bytes(Field(0xC7, 42, 10, 1 | owner)), ShortString{}, FourCC("sTyp"));
    record.definition = def;

    record.types = RecordArrayCreate(1, 0);
    // The types are listed whether or not the block carries the key.
    PStringTableAppendString(record.types, ShortStringFrom(articleKey));
    PStringTableAppendString(record.types, ShortStringFrom(articleKey + "-B"));
}
