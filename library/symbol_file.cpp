// Symbol files: the reader of the PREVIEW, GRAPHIC, OBJECTS and TYPES sections into a symbol record, and the writer
// of a record. The drawing and the attribute lines share the page file's syntax.
#include "library/symbol_file.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/file_services.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/page_sections.h"
#include "platform/file_io.h"
#include "render/drawing_stream.h"
#include "render/pdf_pages.h"
#include "render/stream_objects.h"

namespace {

// Reader and writer both get this encoding, so the text of a saved symbol is read back under the
// encoding it was written with.
constexpr uint32_t kUTF8 = 0x08000100;

// Links a block's name in the file, its tag in the definition and the item code that picks its
// reader. A code of 0 marks a block that is recognised but not read: ReadObjects steps over it and
// SymbolBlockName does not give out its name.
struct BlockName {
    const char* name;
    uint32_t tag;
    uint16_t code; // main item code (low byte), or the point item of a bare connection point
};

constexpr BlockName kBlockNames[] = {
    {"Symb", FourCC("symb"), kKindSymb},
    {"Work", FourCC("work"), kKindWork},
    {"sStr", FourCC("sStr"), 0},
    {"sKen", FourCC("sKen"), 0xC1},
    {"sAnl", FourCC("sAnl"), 0xC2},
    {"sOrt", FourCC("sOrt"), 0xC3},
    {"sLge", FourCC("sLge"), 0xC4},
    {"sAns", FourCC("sAns"), 0xC5},
    {"sQue", FourCC("sQue"), 0xC6},
    {"sTyp", FourCC("sTyp"), 0xC7},
    {"sBez", FourCC("sBez"), 0xC8},
    {"sTx1", FourCC("sTx1"), 0xC9},
    {"sTx2", FourCC("sTx2"), 0xCA},
    {"sTx3", FourCC("sTx3"), 0xCB},
    {"sTx4", FourCC("sTx4"), 0xCC},
    {"sBem", FourCC("sBem"), 0xCD},
    {"qPin", FourCC("qPin"), 0xCE},
    {"qBez", FourCC("qBez"), 0xCF},
    {"sPnt", FourCC("sPnt"), uint16_t(kItemAnsPnt)},
};

// Null for an unknown tag. SymbolBlockTag returns 0 for an unknown name and no entry has tag 0, so
// an unknown name also ends up as null here.
const BlockName* BlockOfTag(uint32_t tag) {
    for (const BlockName& b : kBlockNames)
        if (b.tag == tag) return &b;
    return nullptr;
}

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}
std::string_view SV(KeyLineText s) {
    return ShortStringView(s);
}

// False only when the call returns nothing positive and leaves no key either; the read loops take
// that as the end of the data.
bool Next(KeyReader& r) {
    return ReadKeyLine(r) > 0 || r.key.length > 0;
}

// The pointer is valid only while the item lives, which for the readers below is until they
// return.
template <class T> const uint8_t* Bytes(const T& item) {
    return reinterpret_cast<const uint8_t*>(&item);
}

// Copies the text attributes collected by the reader into the global Pen. The sign of the kerning
// becomes a face bit: 0x20 for negative, 0x40 for positive, neither for zero.
void ReaderApplyTextStyle(const KeyReader& r) {
    const KeyReaderAttributes& a = r.attr;
    Pen.font = int32_t(int16_t(a.font));
    Pen.face = int32_t(a.face | (a.kern < 0 ? 0x20 : 0) | (a.kern > 0 ? 0x40 : 0));
    Pen.textSize = a.textSize;
    Pen.justification = uint16_t(a.textJust);
    // Line spacing is kept in 1/256 of a line: 1.5 becomes 384. Zero counts as not given and
    // becomes 256, single spacing.
    Pen.lineSpacing = a.textLine == 0 ? 256 : KeyNumberClamp<uint16_t>(std::round(double(a.textLine) * 256));
    Pen.textColor = a.textColor;
}

// Writes a length byte and up to 63 characters, which just fills the 64 bytes. Bytes behind the
// text are left alone, so callers start from a zero-filled item.
void SetTypeKey(uint8_t (&type)[64], std::string_view value) {
    ShortString t = ShortStringFrom(value, 63);
    type[0] = t.length;
    std::memcpy(type + 1, t.text, t.length);
}

// ---- Reading

struct SymbolReading {
    // State shared by the section readers of one file.
    KeyReader& r;
    SymbolRecord& record;
    int32_t options;
    // The definition under construction. It is set only while ReadObjects runs, which then hands
    // it to the record.
    DataBuffer* def = nullptr;
    // Kind of the latest Symb or Work block; the field blocks that follow take their kind, or part
    // of it, from here. It is 0 until such a block has been read.
    uint32_t ownerKind = 0;
    uint32_t lastKind = 0;
};

// Lines up to "End"; `take` returns true for the keys it used, the others go to the attribute reader. False when
// the data end first.
template <class F> bool ReadBlock(KeyReader& r, F take) {
    while (Next(r)) {
        if (KeyIs(r, "End")) return true;
        if (!take(SV(r.key))) ReadObjectAttribute(r, true);
        // Value readers report trouble through this flag, so it is checked after every line rather
        // than once at the end.
        if (r.damaged) return false;
    }
    return false;
}

// Collects the lines first and builds the item afterwards, so the keys may come in any order. The
// item is added even when the data end before "End"; the false result then stops the section.
bool ReadSymb(SymbolReading& s) {
    KeyReader& r = s.r;
    SymbMainItem item{};
    float rect[4] = {0, 0, 0, 0}, pt[2] = {0, 0};
    ShortString typ;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, pt);
        else if (key == "kind")
            item.symb.kind = SymKindFromName(SV(r.value));
        else if (key == "typ")
            typ = ShortStringFrom(SV(r.value), 63);
        else
            return false;
        return true;
    });
    Pen.rotation = r.attr.rotation;
    Pen.lineColor = r.attr.lineColor;
    s.ownerKind = s.lastKind = item.symb.kind;
    item.symb.frame = {rect[0], rect[1], rect[2], rect[3]};
    uint16_t size = sizeof(SymbItem);
    // Bit 0x800 of the kind selects the longer item that carries a type name. Without the bit the
    // short size is stored and a "typ" line has no effect.
    if (item.symb.kind & 0x800) {
        item.type[0] = typ.length;
        std::memcpy(item.type + 1, typ.text, typ.length);
        size = sizeof(SymbMainItem);
    }
    // The 0x800 here belongs to the item code, not to the symbol kind tested above. Code that
    // wants the item's sort masks with 0xFF.
    item.symb.head = {uint16_t(0x800 | kKindSymb), size};
    SymDefAddSymb(s.def, Bytes(item), {pt[0], pt[1]});
    return ok;
}

// One component after its "comp" line, up to "end". False when the data end first.
// A component's label byte and turn from the file; a missing label byte is taken from the rounded width (90 for a
// rail wider than 80), and a component higher than wide is turned.
void CompComplete(RailItem& item, uint32_t label, uint32_t turn) {
    // The height field holds the file's "width" value. A width of 35.4 gives label 35, 80 gives
    // 80, and 120 gives 90.
    if (label == 0) label = item.height > 80 ? 90 : KeyNumberClamp<uint32_t>(std::round(double(item.height)));
    // An explicit turn of 0 cannot be told from a missing one, so a component higher than wide
    // gets turn 1 in both cases.
    if (turn == 0 && item.rect.h > item.rect.w) turn = 1;
    // Label in the low byte, turn in the 24 bits above it: label 90 with turn 1 is stored as 346.
    // The caller has already masked both to these widths, so they cannot overlap.
    item.type = label | (turn << 8);
}

bool ReadSymbolComp(SymbolReading& s) {
    KeyReader& r = s.r;
    RailItem item{};
    // The value of the "comp" line itself decides the sort; anything other than "cond" is read as
    // a rail.
    uint32_t kind = SV(r.value) == "cond" ? kKindCond : kKindRail;
    item.code = uint16_t(kind);
    item.size = uint16_t(sizeof item);
    float rect[4] = {0, 0, 0, 0};
    uint32_t label = 0, turn = 0;
    bool ended = false;
    while (Next(r)) {
        std::string_view key = SV(r.key);
        // Only the lower-case "end" closes a component. The "End" of the whole block is a
        // different key and is left to ReadWork.
        if (key == "end") {
            ended = true;
            break;
        }
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "color")
            ; // the component takes the current fill colour
        else if (key == "first")
            item.first = KeyReaderValueInt(r);
        else if (key == "count")
            item.count = KeyReaderValueInt(r);
        else if (key == "label")
            label = uint32_t(KeyReaderValueInt(r)) & 0xFF;
        else if (key == "turn")
            turn = uint32_t(KeyReaderValueInt(r)) & 0xFFFFFF;
        else if (key == "space")
            item.module = float(KeyNumberFromText(SV(r.value)));
        else if (key == "width")
            item.height = float(KeyNumberFromText(SV(r.value)));
        else if (key == "typ")
            SetTypeKey(item.rest, SV(r.value));
        else
            KeyReaderReportUnknown("ReadSymbolComp", r.key, r.value);
    }
    item.rect = {rect[0], rect[1], rect[2], rect[3]};
    // The colour comes from the attributes, which ReadWork updates from "fcolor" lines between
    // components, so one such line holds for all components up to the next.
    item.color = r.attr.fillColor;
    // Has to wait until all lines are read, because the missing label and turn are derived from
    // the width and the rectangle.
    CompComplete(item, label, turn);
    // Reading for a window adds the component through SymDefAddCom with the Pen's fill colour set;
    // other readings append the finished item directly.
    if (s.options == kSymbolReadWindow) {
        Pen.fillColor = item.color;
        SymDefAddCom(s.def, Bytes(item));
    } else {
        SymDefAppendItem(s.def, Bytes(item));
    }
    return ended && !r.damaged;
}

// A Work block has two parts: header lines up to "end", then components up to "End". The Work item
// is added between the two, so its components follow it in the definition.
bool ReadWork(SymbolReading& s) {
    KeyReader& r = s.r;
    WorkItem item{};
    float rect[4] = {0, 0, 0, 0}, pt[2] = {0, 0};
    // Three outcomes of the header loop: "End" closes the block without components, "end" leads on
    // to them, and neither flag means the data ran out.
    bool blockEnded = false, headerEnded = false;
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end") {
            headerEnded = true;
            break;
        }
        if (key == "End") {
            blockEnded = true;
            break;
        }
        // The "comps" count is passed over on purpose: components are read until "End", so a wrong
        // count does no harm.
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, pt);
        else if (key == "kind")
            item.kind = SymKindFromName(SV(r.value));
        else if (key == "label")
            item.label = LabelKindFromName(SV(r.value));
        else if (key == "scale")
            item.scale = float(KeyNumberFromText(SV(r.value)));
        else if (key == "width")
            item.width = float(KeyNumberFromText(SV(r.value)));
        else if (key == "typ")
            SetTypeKey(reinterpret_cast<uint8_t(&)[64]>(item.typeKey), SV(r.value));
        else if (key != "comps")
            ReadObjectAttribute(r, true);
        if (r.damaged) return false;
    }
    Pen.rotation = r.attr.rotation;
    Pen.lineColor = r.attr.lineColor;
    s.ownerKind = s.lastKind = item.kind;
    ReaderApplyTextStyle(r);
    item.code = uint16_t(0x800 | kKindWork);
    item.size = uint16_t(sizeof item);
    item.frame = {rect[0], rect[1], rect[2], rect[3]};
    SymDefAddWork(s.def, Bytes(item), {pt[0], pt[1]});
    // The header was closed by the block's own "End", so there are no components to look for.
    if (blockEnded) return true;
    if (!headerEnded) return false;
    // Between components only "fcolor" is handed to the attribute reader; other lines are passed
    // over.
    while (Next(r)) {
        if (KeyIs(r, "End")) return true;
        if (KeyIs(r, "fcolor"))
            ReadObjectAttribute(r, true);
        else if (KeyIs(r, "comp") && !ReadSymbolComp(s))
            return false;
        if (r.damaged) return false;
    }
    return false;
}

// The block code decides which list of names the value is looked up in. Codes not listed here have
// a plain number in the file.
uint32_t FieldKindRead(uint16_t code, std::string_view v, const KeyReader& r) {
    switch (code) {
    case 0xC6:
        return ContactLabelFromName(v);
    case 0xC7:
        return uint32_t(ArticleFieldFromName(v, 0));
    case 0xC8:
        return TextFieldKindFromName(v);
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        return FeldKindFromName(v);
    default:
        return uint32_t(KeyReaderValueInt(r));
    }
}

// Reads the field blocks and the bare connection point. Fields depend on s.ownerKind, so the Symb
// or Work block they belong to has to come before them in the file.
bool ReadField(SymbolReading& s, const BlockName& block) {
    KeyReader& r = s.r;
    FieldItemHead head{};
    head.code = block.code == kItemAnsPnt ? uint16_t(kKindAns) : block.code;
    head.size = uint16_t(sizeof head);
    float rect[4] = {0, 0, 0, 0}, pt[2] = {0, 0};
    ShortString text;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, pt);
        else if (key == "kind")
            head.argument = FieldKindRead(block.code, SV(r.value), r);
        else if (key == "text")
            KeyReaderGetText(r, text, KeyReaderValueInt(r));
        else
            return false;
        return true;
    });
    head.frame = {rect[0], rect[1], rect[2], rect[3]};
    // Settles the argument only after the whole block is read. For the first three codes a "kind"
    // line in the file is overwritten by the owner's kind.
    switch (block.code) {
    case 0xC1: // designation, location and position take the owner's kind
    case 0xC3:
    case 0xC4:
        head.argument = s.ownerKind;
        break;
    case 0xC6: // contact fields keep their own
    case 0xCE:
    case 0xCF:
    case uint16_t(kItemAnsPnt):
        break;
    default:
        // Adds bits 8 to 12 of the owner's kind and keeps the field's own value: 0x05 under an
        // owner of kind 0x0803 becomes 0x0805.
        head.argument |= s.ownerKind & 0x1F00;
        break;
    }
    Pen.rotation = r.attr.rotation;
    ReaderApplyTextStyle(r);
    // A bare point passes on nothing but its position; its rectangle, kind and text are dropped.
    if (block.code == kItemAnsPnt)
        SymDefAddPoint(s.def, {pt[0], pt[1]});
    else if (block.code == kKindAns)
        SymDefAddAns(s.def, Bytes(head), {pt[0], pt[1]}, text);
    else
        SymDefAddField(s.def, Bytes(head), text, block.tag);
    return ok;
}

// A block the file does not know: read through to its "End", data blocks stepped over.
bool ObjectSkipBlock(KeyReader& r) {
    // Keys other than "text" still reach the attribute reader, so a skipped block can change the
    // attributes that later blocks start from.
    return ReadBlock(r, [&](std::string_view key) {
        if (key != "text") return false;
        // The data are consumed by their length, otherwise a line inside them that looks like
        // "End" would close the block too early.
        KeyReaderGetData(r, KeyReaderValueInt(r));
        return true;
    });
}

bool ReadObjects(SymbolReading& s) {
    KeyReader& r = s.r;
    // Attributes carry over from one block to the next within the section. WriteObjects resets its
    // own at the same place, so both sides start from the same state.
    KeyReaderResetAttributes(r);
    TransformSetScaleFlip(r.transform, 0, 0, r.scale);
    s.def = SymbolDefinitionCreate(0);
    if (!s.def) return false;
    PenReset();
    bool ok = false;
    while (Next(r)) {
        if (KeyIs(r, "END")) {
            ok = true;
            break;
        }
        // Lines between blocks that do not open an object are ignored.
        if (!KeyIs(r, "Obj")) continue;
        const BlockName* block = BlockOfTag(SymbolBlockTag(SV(r.value)));
        bool read;
        // A skipped block leaves nothing in the definition, so it is lost when the record is
        // written again.
        if (!block || block->code == 0)
            read = ObjectSkipBlock(r);
        else if (block->code == kKindSymb)
            read = ReadSymb(s);
        else if (block->code == kKindWork)
            read = ReadWork(s);
        else
            read = ReadField(s, *block);
        if (!read || r.damaged) break;
    }
    // The second word of the head is the symbol's kind. With several Symb or Work blocks the last
    // one decides; with none it is 0.
    StoreU32(DataBytes(s.def) + 4, s.lastKind);
    s.record.kind = s.lastKind;
    // The new definition replaces the old one even when the section failed, so after an error the
    // record may hold part of the blocks.
    ReleaseRef(s.record.definition);
    s.record.definition = s.def;
    s.def = nullptr;
    return ok;
}

// The value of the stream's "unit" line, looked up ahead without moving the reader.
uint32_t PeekStreamUnit(const KeyReader& r) {
    // Works on a copy of the position, so the reader still stands at the start of the entry for
    // DocReadStream.
    uint32_t position = r.position;
    while (position < uint32_t(r.size)) {
        ShortString key, value;
        uint32_t next = DataParseKeyLine(r.image, uint32_t(r.size), position, key, value);
        // A parse that does not advance ends the search, which would otherwise loop forever.
        if (next <= position) break;
        position = next;
        std::string_view k = SV(key);
        if (k == "unit") return uint32_t(UnitCodeFromName(SV(value)));
        // The unit has to come before the "stream" line; from there on, the search would run into
        // drawing data or the next entry.
        if (k == "stream" || k == "End") break;
    }
    return 0;
}

bool ReadGraphic(SymbolReading& s) {
    KeyReader& r = s.r;
    while (Next(r)) {
        if (KeyIs(r, "END")) return true;
        if (!KeyIs(r, "symbol")) continue;
        // Must be looked up before DocReadStream moves the reader past the unit line.
        uint32_t unit = PeekStreamUnit(r);
        DataBuffer* stream = DocReadStream(r);
        // Stream and unit are replaced together, so they always belong to the same entry. With
        // several symbols the last one that could be read stays.
        if (stream) {
            ReleaseRef(s.record.stream);
            s.record.stream = stream;
            s.record.unit = unit;
        }
        if (r.damaged) return false;
    }
    return false;
}

bool ReadTypes(KeyReader& r, SymbolRecord& record) {
    // An earlier list is dropped as soon as the section starts, so an empty section leaves an
    // empty table rather than the old types.
    ReleaseRef(record.types);
    record.types = RecordArrayCreate(1, 0);
    while (Next(r)) {
        if (KeyIs(r, "END")) return true;
        // Empty names are left out, so the table can be shorter than the count on the "TYPES"
        // line, which is not used.
        if (KeyIs(r, "typ") && r.value.length > 0 && record.types)
            PStringTableAppendString(record.types, KeyLineShort(r.value));
    }
    return false;
}

bool PreviewSkip(KeyReader& r) {
    while (Next(r)) {
        if (KeyIs(r, "END")) return true;
        // Steps over the preview by its length, so that its bytes are not parsed as key lines.
        if (KeyIs(r, "data")) KeyReaderGetData(r, KeyReaderValueInt(r));
        if (r.damaged) return false;
    }
    return false;
}

// ---- Writing

void WriteRect(KeyWriter& w, const uint8_t* item, size_t at) {
    // The rectangle is copied out of the item before it is transformed, so writing a file leaves
    // the definition unchanged.
    float v[4];
    std::memcpy(v, item + at, 16);
    TransformRect(w.transform, v);
    DataWriteRect(w.buffer, "rect", v);
}

void WriteSymbItem(KeyWriter& w, const uint8_t* item) {
    SymbItem a{};
    ItemLoad(item, a);
    DataWriteSymKind(w.buffer, "kind", a.kind);
    WriteRect(w, item, offsetof(SymbItem, frame));
    // The kind bit alone is not enough: an item too short for the type name would be read past its
    // end.
    if ((a.kind & 0x800) && ItemSize(item) >= sizeof(SymbMainItem))
        DataWriteText(w.buffer, "typ", SV(ItemShortString(item, sizeof(SymbItem), 63)));
}

void WriteWorkItem(KeyWriter& w, const uint8_t* item, int32_t comps) {
    WorkItem a{};
    ItemLoad(item, a);
    WriteRect(w, item, offsetof(WorkItem, frame));
    DataWriteSymKind(w.buffer, "kind", a.kind);
    DataWriteLabelKind(w.buffer, "label", a.label);
    DataWriteFloat(w.buffer, "scale", a.scale);
    DataWriteFloat(w.buffer, "width", a.width);
    DataWriteText(w.buffer, "typ", SV(ItemShortString(item, offsetof(WorkItem, typeKey), 63)));
    DataWriteInt(w.buffer, "comps", comps);
    // This lower-case "end" closes the header only. Without it ReadWork would treat the component
    // lines as header lines.
    DataWriteLine(w.buffer, "end");
}

void WriteCompItem(KeyWriter& w, const uint8_t* item) {
    RailItem a{};
    ItemLoad(item, a);
    DataWriteText(w.buffer, "comp", (ItemCode(item) & 0xFF) == kKindCond ? "cond" : "rail");
    WriteRect(w, item, offsetof(RailItem, rect));
    DataWriteHex(w.buffer, "color", a.color);
    DataWriteInt(w.buffer, "first", a.first);
    DataWriteInt(w.buffer, "count", a.count);
    // Undoes the packing of CompComplete: a stored 346 is written as label 90 and turn 1.
    DataWriteInt(w.buffer, "label", int32_t(a.type & 0xFF));
    DataWriteInt(w.buffer, "turn", int32_t((a.type >> 8) & 0xFFFFFF));
    // Keys and fields differ in name: "space" is the module and "width" is the height, just as
    // ReadSymbolComp reads them.
    DataWriteFloat(w.buffer, "space", a.module);
    DataWriteFloat(w.buffer, "width", a.height);
    DataWriteText(w.buffer, "typ", SV(ItemShortString(item, offsetof(RailItem, rest), 63)));
    DataWriteLine(w.buffer, "end");
}

void WriteFieldItem(KeyWriter& w, const uint8_t* item) {
    uint16_t code = ItemCode(item) & 0xFF;
    FieldItemHead a{};
    ItemLoad(item, a);
    uint32_t kind = a.argument;
    DataWriteFieldItemKind(w.buffer, code, kind);
    WriteRect(w, item, offsetof(FieldItemHead, frame));
    ShortString text = ItemShortString(item, sizeof(FieldItemHead));
    // Empty text is not written; on reading, a missing "text" line leaves the text empty, so the
    // result is the same.
    if (text.length) DataWriteBlock(w.buffer, "text", text.text, text.length);
}

// The items of one block, from its first item to its end item (or its last byte).
// The rail and conductor components among the items, up to the block's end item.
int32_t CountComponents(const uint8_t* items, size_t size) {
    int32_t comps = 0;
    for (size_t at = 0; at + 4 <= size;) {
        uint16_t code = LoadU16(items + at), n = LoadU16(items + at + 2);
        // A length below 4 could not even cover the item's own head, and a length of 0 would stop
        // the walk from advancing. Either one, or an item running past the block, ends the count.
        if (code == kItemEnd || n < 4 || at + n > size) break;
        uint16_t low = code & 0xFF;
        if (low == kKindRail || low == kKindCond) ++comps;
        at += n;
    }
    return comps;
}

void WriteBlockItems(KeyWriter& w, const uint8_t* items, size_t size) {
    // Counted ahead because the number is part of the Work header, which is written before any
    // component.
    int32_t comps = CountComponents(items, size);
    for (size_t at = 0; at + 4 <= size;) {
        const uint8_t* item = items + at;
        uint16_t code = LoadU16(item), n = LoadU16(item + 2);
        if (code == kItemEnd || n < 4 || at + n > size) break;
        // Advances before the checks below, since each "continue" would otherwise come back to the
        // same item.
        at += n;
        // Attribute items are written where they stand, so each keeps its place before or after
        // the main items around it.
        if (!ItemIsMain(code)) {
            AttributeWrite(w, item);
            continue;
        }
        if (!ItemFits(item)) continue;
        uint16_t low = code & 0xFF;
        if (low == kKindSymb)
            WriteSymbItem(w, item);
        else if (low == kKindWork)
            WriteWorkItem(w, item, comps);
        else if (low == kKindRail || low == kKindCond)
            WriteCompItem(w, item);
        else if (low >= 0xC1 && low <= 0xCF)
            WriteFieldItem(w, item);
    }
}

void WriteObjects(KeyWriter& w, const DataBuffer* def) {
    const uint8_t* base = DataBytes(def);
    size_t length = DataLength(def);
    uint32_t count = LoadU32(base);
    KeyWriterResetAttributes(w);
    DataWriteCount(w.buffer, "OBJECTS", count);
    // Blocks start behind the 8-byte head of count and kind.
    size_t at = 8;
    for (uint32_t i = 0; i < count && at + 8 <= length; ++i) {
        uint32_t size = LoadU32(base + at);
        // A block's size includes its own 8 bytes of size and tag, so a smaller value is damaged.
        // The walk stops there and the section is still closed with "END".
        if (size < 8 || at + size > length) break;
        uint32_t tag = LoadU32(base + at + 4);
        DataWriteText(w.buffer, "Obj", SymbolBlockName(tag));
        WriteBlockItems(w, base + at + 8, size - 8);
        DataWriteLine(w.buffer, "End");
        at += size;
    }
    DataWriteLine(w.buffer, "END");
}

// Ends the section opened by KeyWriterOpenBuffer. A failed write is not reported here;
// SymbolWriteFile looks at w.status once after the last section.
void SectionEnd(KeyWriter& w) {
    if (w.buffer && DataLength(w.buffer) > 0) KeyWriterFlush(w);
    w.buffer = ReleaseRef(w.buffer);
}

} // namespace

// Never null: an unknown tag, and also "sStr" with its code of 0, is written as "sBem".
const char* SymbolBlockName(uint32_t tag) {
    const BlockName* b = BlockOfTag(tag);
    return b && b->code != 0 ? b->name : "sBem";
}

uint32_t SymbolBlockTag(std::string_view name) {
    // Only the part before the first underscore counts, so "sTx1_2" is looked up as "sTx1".
    // Without an underscore the whole name is used.
    name = name.substr(0, name.find('_'));
    for (const BlockName& b : kBlockNames)
        if (name == b.name) return b.tag;
    return 0;
}

// Releases only the buffers; the id, kind, unit and name stay in the record.
void SymbolRecordRelease(SymbolRecord& record) {
    record.stream = ReleaseRef(record.stream);
    record.definition = ReleaseRef(record.definition);
    record.types = ReleaseRef(record.types);
    record.preview = ReleaseRef(record.preview);
}

void SymbolRecordReleasePreview(SymbolRecord& record) {
    record.preview = ReleaseRef(record.preview);
}

// Both copies have to agree, because SymbolRecordName takes the id back from the stream header and
// would undo a change made in the record alone.
void SymbolRecordSetId(SymbolRecord& record, uint32_t id) {
    record.id = id;
    // The file keeps the identifier with the drawing ("symbol" of its GRAPHIC section), and a placed symbol is
    // known by it.
    if (record.stream && DataLength(record.stream) >= size_t(kStreamHeaderSize))
        StoreU32(DataBytes(record.stream) + offsetof(StreamHeader, stream), id);
}

// Makes an empty definition of a zero block count and the kind. The caller owns it; null when the
// buffer cannot be created.
DataBuffer* SymbolDefinitionCreate(uint32_t kind) {
    DataBuffer* def = DataCreate(256);
    if (!def) return nullptr;
    DataSetLength(def, 8);
    StoreU32(DataBytes(def), 0);
    StoreU32(DataBytes(def) + 4, kind);
    return def;
}

// Sections may come in any order and unknown lines between them are ignored. Only reaching "EOF"
// counts as success; on an error the record keeps what was read so far and the caller has to
// release it.
OSStatusCode SymbolReadImage(const uint8_t* image, int32_t size, SymbolRecord& record, int32_t options) {
    if (!image || size < kFileHeaderSize) return kStatusFileDamaged;
    KeyReader r{};
    KeyReaderInit(r, -1, image, size);
    r.encoding = kUTF8;
    SymbolReading s{r, record, options};
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "EOF") return r.damaged ? kStatusFileDamaged : kStatusOK;
        bool ok = true;
        if (key == "PREVIEW")
            ok = PreviewSkip(r);
        else if (key == "GRAPHIC")
            ok = ReadGraphic(s);
        else if (key == "OBJECTS")
            ok = ReadObjects(s);
        else if (key == "TYPES")
            ok = ReadTypes(r, record);
        if (!ok || r.damaged) break;
    }
    return kStatusFileDamaged;
}

OSStatusCode SymbolReadFile(int32_t fd, SymbolRecord& record, int32_t options) {
    // SymbolReadPath has already read the header from this descriptor, while the image has to
    // include it, so reading starts over from the beginning.
    if (FileIOSeek(fd, 0, kFileSeekSet) != 0) return kStatusFileDamaged;
    DataBuffer* data = FileReadAll(fd);
    if (!data) return kStatusFileDamaged;
    OSStatusCode status = SymbolReadImage(DataBytes(data), int32_t(DataLength(data)), record, options);
    ReleaseRef(data);
    return status;
}

OSStatusCode SymbolReadPath(const std::string& path, SymbolRecord& record, int32_t options) {
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    if (fd < 0) return kStatusCannotOpen;
    uint8_t header[kFileHeaderSize];
    // A file of another version gives the same status as one that cannot be opened, and its
    // content is not parsed.
    OSStatusCode status =
        FileReadHeader(fd, header) == kFileVersionText ? SymbolReadFile(fd, record, options) : kStatusCannotOpen;
    FileIOClose(fd);
    return status;
}

OSStatusCode SymbolReadURL(const std::string& url, SymbolRecord& record, int32_t options) {
    return SymbolReadPath(url, record, options);
}

// Reads just the type list. A file without a TYPES section still gives kStatusOK and leaves
// record.types as it was.
OSStatusCode SymbolReadTypes(const std::string& path, SymbolRecord& record) {
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    if (fd < 0) return kStatusSilent;
    uint8_t header[kFileHeaderSize];
    if (FileReadHeader(fd, header) != kFileVersionText || FileIOSeek(fd, 0, kFileSeekSet) != 0) {
        FileIOClose(fd);
        return kStatusSilent;
    }
    DataBuffer* data = FileReadAll(fd);
    FileIOClose(fd);
    if (!data) return kStatusSilent;
    KeyReader r{};
    KeyReaderInit(r, -1, DataBytes(data), int32_t(DataLength(data)));
    while (Next(r)) {
        if (KeyIs(r, "EOF")) break;
        if (KeyIs(r, "TYPES")) {
            ReadTypes(r, record);
            break;
        }
        // The preview is the one section that needs its own skipping here; the lines of the others
        // simply pass through this loop.
        if (KeyIs(r, "PREVIEW")) PreviewSkip(r);
    }
    ReleaseRef(data);
    return kStatusOK;
}

// Not a plain getter: with a usable stream it also refreshes the record's id and name from it.
// Without one the stored name is returned unchanged.
std::string SymbolRecordName(SymbolRecord& record) {
    const DataBuffer* s = record.stream;
    if (!s || DataLength(s) < size_t(kStreamHeaderSize)) return ShortStringToStd(record.name);
    StreamHeader h;
    std::memcpy(&h, DataBytes(s), sizeof h);
    record.id = h.stream;
    size_t limit = StreamLimit(DataBytes(s), DataLength(s));
    ShortString name = limit > size_t(kStreamHeaderSize)
                           ? StreamItemName(DataBytes(s) + kStreamHeaderSize, limit - kStreamHeaderSize)
                           : ShortString{};
    record.name = ShortStringFrom(SV(name), 63);
    return ShortStringToStd(record.name);
}

OSStatusCode SymbolWriteFile(KeyWriter& w, SymbolRecord& record) {
    int32_t header = FileWriteHeader(w.fd, kFileTypeSymbol, kFileVersionText);
    // A negative result is an error code and is passed on; zero, nothing written, becomes the
    // silent status.
    if (header < 1) return header < 0 ? header : kStatusSilent;
    if (record.preview) {
        KeyWriterOpenBuffer(w);
        DataWritePreview(w.buffer, record.preview, "pdf");
        SectionEnd(w);
    }
    if (record.stream && DataLength(record.stream) >= size_t(kStreamHeaderSize)) {
        KeyWriterOpenBuffer(w);
        DataWriteLine(w.buffer, "GRAPHIC");
        ShortString name = record.name;
        // The record's own name comes first; the one inside the stream is only a fallback, and the
        // record is not changed by it.
        if (name.length == 0) {
            size_t limit = StreamLimit(DataBytes(record.stream), DataLength(record.stream));
            if (limit > size_t(kStreamHeaderSize))
                name = StreamItemName(DataBytes(record.stream) + kStreamHeaderSize, limit - kStreamHeaderSize);
        }
        DocWriteStreamEntry(w, DataBytes(record.stream), DataLength(record.stream), name, int32_t(record.unit));
        DataWriteLine(w.buffer, "END");
        SectionEnd(w);
    }
    if (record.definition && DataLength(record.definition) >= 8) {
        KeyWriterOpenBuffer(w);
        // The same origin, flip and scale call as in ReadObjects, so coordinates go out under the
        // convention they are read with.
        TransformSetScaleFlip(w.transform, 0, 0, w.scale);
        WriteObjects(w, record.definition);
        SectionEnd(w);
    }
    if (record.types) {
        KeyWriterOpenBuffer(w);
        int32_t n = RecordArrayCount(record.types);
        DataWriteInt(w.buffer, "TYPES", n);
        // Records of the table are numbered from 1.
        for (int32_t i = 1; i <= n; ++i) {
            ShortString t;
            PStringTableGet(record.types, PStringTableRecordOffset(record.types, i), 0, t);
            DataWriteText(w.buffer, "typ", SV(t));
        }
        DataWriteLine(w.buffer, "END");
        SectionEnd(w);
    }
    // Needed even for an otherwise empty symbol, since SymbolReadImage reports a file without this
    // line as damaged.
    int64_t eof = FileWriteLine(w.fd, "EOF");
    if (eof < 1) return eof < 0 ? OSStatusCode(eof) : kStatusSilent;
    // A section that did not reach the file makes the file incomplete.
    return w.status != 0 ? kStatusSectionNotWritten : kStatusOK;
}

OSStatusCode SymbolWriteRecord(SymbolRecord& record, int32_t fd) {
    KeyWriter w{};
    KeyWriterInit(w, fd, 0, kUTF8);
    // The preview is drawn anew from the stream at each write. A record without a stream keeps the
    // preview it has.
    if (record.stream) {
        DataBuffer* preview = StreamToPDFData(record.stream);
        // An empty PDF is dropped, so no PREVIEW section is written for it.
        if (preview && DataLength(preview) == 0) preview = ReleaseRef(preview);
        ReleaseRef(record.preview);
        record.preview = preview;
    }
    return SymbolWriteFile(w, record);
}

OSStatusCode SymbolSaveRecord(const std::string& url, SymbolRecord& record) {
    int32_t fd = FileIOCreateAtomic(url, kFileMode);
    if (fd < 0) return kStatusCannotCreate;
    OSStatusCode status = SymbolWriteRecord(record, fd);
    // Must come before the close, so that an incomplete file is given up instead of being put in
    // place.
    if (status != kStatusOK) FileIOAbandon(fd);
    // A failing close also fails the save, but it does not replace an earlier and more precise
    // error.
    if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    if (status == kStatusOK) URLSetTypeIdentifier(url, ShortStringFrom("com.brenlow.vrs"));
    return status;
}
