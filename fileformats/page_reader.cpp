// Page file reader: fills an empty drawing record from a page file, then repairs what the file does not carry.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/dates.h"
#include "core/debug.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/file_numbers.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/modified_marks.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/key_names.h"
#include "fileformats/page_file.h"
#include "fileformats/page_sections.h"
#include "fileformats/project_package.h"
#include "fileformats/rail_locations.h"
#include "platform/locale.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/line_styles.h"
#include "render/list_editing.h"
#include "render/selection.h"
#include "texts/text_lookup.h"

namespace {

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}
std::string_view SV(KeyLineText s) {
    return ShortStringView(s);
}

// Inline everywhere: every line of a page goes through it.
[[gnu::always_inline]] inline bool Next(KeyReader& r) {
    return ReadKeyLine(r) > 0 || r.key.length > 0;
}

int32_t ValueInt(const KeyReader& r) {
    return KeyReaderValueInt(r);
}

// The byte count of a text's "text" line. Most are one to four decimal digits, read here; any other value goes
// through the number conversion, which reads such digits as the same number.
int32_t TextLength(const KeyReader& r) {
    uint32_t n = r.value.length;
    if (n - 1 < 4) {
        int32_t length = 0;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t digit = uint32_t(uint8_t(r.value.text[k])) - '0';
            if (digit > 9) return ValueInt(r);
            length = length * 10 + int32_t(digit);
        }
        return length;
    }
    return ValueInt(r);
}

// ---- The record's constructors as the reader uses them

// A placed symbol's position in its reference, as the page gives it.
void SymRefSetPosition(uint32_t i, FloatPoint point) {
    SymRefSetPoint(i, point.x, point.y);
}
// A drawing-stream picture with its reference point.
uint32_t ObjNewPictAt(GraphicRecord* g, const uint8_t* item, FloatPoint point, uint32_t flags) {
    return ObjNewPictWithRef(g, item, point, flags);
}
// An item appended to the object made last.
void ObjAppendItem(GraphicRecord* g, const uint8_t* item) {
    ObjAddItem(g, item);
}
// The lines of a column's title wrapped into its width less 8, in the title's font, face and size.
int32_t ListColumnCountTitleLines(const ColumnItemHead& column, const uint8_t* title, int32_t length) {
    ColumnItemHead counted = column;
    counted.head = {kItemColumn, uint16_t(sizeof counted)};
    ListColumnTitleLines(reinterpret_cast<uint8_t*>(&counted), title, length);
    return counted.titleLines;
}

// ---- Pen state from the current attributes

[[gnu::always_inline]] inline void DocSetLineStyle(KeyReader& r) {
    const KeyReaderAttributes& a = r.attr;
    if (a.lineKind & 0x1000) {
        Pen.lineKind = (a.lineKind & 0x800) ? 33 : 32;
        uint32_t rgb = WireColorRGB(int32_t(a.lineKind & 0x1F));
        Pen.lineColor = rgb ? rgb : a.lineColor;
    } else {
        Pen.lineKind = uint16_t(a.lineKind);
        Pen.lineColor = a.lineColor;
    }
    Pen.lineCaps = uint16_t(a.caps);
    Pen.lineWidth = a.lineSize;
}

// A text's line spacing in 1/256 of a line. The spacing of most texts (one line, one and a half) is a whole number of
// 1/256 already and needs no rounding: for such a number rounding gives the number itself.
uint16_t PenLineSpacing(float textLine) {
    if (textLine == 0) return 256;
    double spacing = double(textLine) * 256;
    if (spacing >= 0 && spacing <= 65535 && spacing == double(uint16_t(spacing))) return uint16_t(spacing);
    return KeyNumberClamp<uint16_t>(std::round(spacing));
}

[[gnu::always_inline]] inline void DocSetTextStyle(KeyReader& r) {
    const KeyReaderAttributes& a = r.attr;
    Pen.font = int32_t(int16_t(a.font));
    Pen.face = int32_t(a.face | (a.kern < 0 ? 0x20 : 0) | (a.kern > 0 ? 0x40 : 0));
    Pen.textSize = a.textSize;
    Pen.justification = uint16_t(a.textJust);
    Pen.lineSpacing = PenLineSpacing(a.textLine);
    Pen.textColor = a.textColor;
}

void PenFill(KeyReader& r) {
    Pen.fillKind = uint16_t(r.attr.fillKind);
    Pen.fillWide = uint16_t(r.attr.fillKind >> 16);
    Pen.fillColor = r.attr.fillColor;
}

void PenArrows(KeyReader& r) {
    Pen.beginArrow = uint16_t(r.attr.arrowBegin);
    Pen.endArrow = uint16_t(r.attr.arrowEnd);
}

void PlaceOnLayer(KeyReader& r) {
    r.record->layer = int16_t(r.attr.layer);
    Pen.rotation = r.attr.rotation;
}

// Reads up to "End"; `take` returns true for the keys it used, the rest go to the attribute reader.
template <class F> bool ReadBlock(KeyReader& r, F take, bool attributes = true) {
    while (Next(r)) {
        if (KeyIs(r, "End")) return true;
        if (!take(SV(r.key)) && attributes) ReadObjectAttribute(r, true);
        if (r.damaged) return false;
    }
    return false;
}

struct Points {
    // Room for the most points a line holds, not cleared: only the points read are ever used.
    std::unique_ptr<float[]> xy = std::make_unique_for_overwrite<float[]>(2 * kReaderPointMax);
    int32_t count = 0; // from the counting line, bounded by the points read
    std::vector<FloatPoint> Take(const AffineMatrix& m) {
        TransformPoints(m, xy.get(), count);
        std::vector<FloatPoint> out(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k)
            out[size_t(k)] = {xy[size_t(2 * k)], xy[size_t(2 * k + 1)]};
        return out;
    }
};

void ReadPoints(KeyReader& r, Points& p) {
    int32_t announced = ValueInt(r);
    int32_t read = 0;
    KeyReaderReadPoints(r, p.xy.get(), &read);
    // The object is built from the points the file holds, never beyond them.
    p.count = std::clamp(announced, 0, read);
}

FloatRect Rect(const float v[4]) {
    return FloatRect{v[0], v[1], v[2], v[3]};
}

uint32_t Tag(std::string_view name) {
    char c[4] = {' ', ' ', ' ', ' '};
    for (size_t k = 0; k < 4 && k < name.size(); ++k)
        c[k] = name[k];
    return FourCC(c[0], c[1], c[2], c[3]);
}

// Group head and end: read back so that a group stays a group.
void MakeGroupBegin(GraphicRecord* g, const FloatRect& frame, float rotation, uint32_t flags) {
    uint32_t offset = ObjNew(g, 40, kKindBegGroup + flags);
    uint8_t* p = offset ? StreamPtr(g, offset, 40) : nullptr;
    if (!p) return;
    p += BlockWriteHead(p, FourCC('g', 'B', 'e', 'g'), 40);
    p += ItemWriteFloat(p, kItemRotate, rotation);
    p += ItemWriteHead(p, kKindBegGroup, 20);
    std::memcpy(p, &frame, 16);
    p += 16;
    ItemWriteEnd(p);
}

void MakeGroupEnd(GraphicRecord* g) {
    uint32_t offset = ObjNew(g, 16, kKindGroupEnd);
    uint8_t* p = offset ? StreamPtr(g, offset, 16) : nullptr;
    if (!p) return;
    p += BlockWriteHead(p, FourCC('g', 'E', 'n', 'd'), 16);
    p += ItemWriteHead(p, kItemGroupEnd, 4);
    ItemWriteEnd(p);
}

template <class T> const uint8_t* Bytes(const T& item) {
    return reinterpret_cast<const uint8_t*>(&item);
}

template <class Byte> void SetTypeKey(Byte (&type)[64], std::string_view value) {
    ShortString t = ShortStringFrom(value, 63);
    type[0] = Byte(t.length);
    std::memcpy(type + 1, t.text, t.length);
}

float ValueFloat(const KeyReader& r) {
    return float(KeyNumberFromText(SV(r.value)));
}

// Of the attribute lines only "layer" and "rotate" are taken; every other line is passed over.
void ReadSomeAttribute(KeyReader& r) {
    if (KeyIs(r, "layer") || KeyIs(r, "rotate")) ReadObjectAttribute(r, true);
}

// A component without a label size takes its width (90 for one wider than 80); one standing upright is turned a
// quarter.
void RailSetLabelDefaults(RailItem& item, uint32_t label, uint32_t turn) {
    if (label == 0) label = item.height > 80 ? 90 : KeyNumberClamp<uint32_t>(std::round(double(item.height)));
    if (turn == 0 && item.rect.h > item.rect.w) turn = 1;
    item.type = label | (turn << 8);
}

bool DocReadComp(KeyReader& r, uint16_t code) {
    RailItem item{};
    item.code = code;
    item.size = uint16_t(sizeof item);
    float rect[4] = {0, 0, 0, 0};
    uint32_t label = 0, turn = 0;
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end" || key == "End") break;
        if (key == "comp") {
            uint32_t kind = RailKindFromName(SV(r.value));
            item.code = uint16_t(kind ? kind : code);
        } else if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "color")
            item.color = KeyNumberClamp<uint32_t>(KeyNumberFromText(SV(r.value)));
        else if (key == "ort")
            item.ort = PageLocationFromName(SV(r.value));
        else if (key == "first")
            item.first = ValueInt(r);
        else if (key == "count")
            item.count = ValueInt(r);
        else if (key == "label")
            label = uint32_t(ValueInt(r)) & 0xFF;
        else if (key == "turn")
            turn = uint32_t(ValueInt(r));
        else if (key == "space")
            item.module = ValueFloat(r);
        else if (key == "width")
            item.height = ValueFloat(r);
        else if (key == "typ")
            SetTypeKey(item.rest, SV(r.value));
        else
            ReadSomeAttribute(r);
    }
    item.rect = Rect(rect);
    RailSetLabelDefaults(item, label, turn);
    if (item.color == 0) item.color = item.code == kKindRail ? 0xFFFFFF : 0x918F89;
    ObjAppendItem(r.record, Bytes(item));
    return !r.damaged;
}

// The state of one object being read: its lines' rectangle and point, and the status flags from its "Obj" line.
struct ObjectRead {
    KeyReader& r;
    std::string_view name; // the object word of the "Obj" line
    uint32_t flags;
    float rect[4] = {0, 0, 0, 0};
    float point[2] = {0, 0};

    bool RectOrPoint(std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, point);
        else
            return false;
        return true;
    }
};

// Reads one object kind; `code` is the main item code the table gives for it.
using ObjectReader = int32_t (*)(ObjectRead& o, uint16_t code);

// The kind word of a label field from its "kind" line, read as the field code (the table's) names it.
void SymFieldReadKind(KeyReader& r, FieldItemHead& head, uint16_t code) {
    std::string_view v = SV(r.value);
    switch (code) {
    case 0xC6:
        head.argument = ContactLabelFromName(v);
        break;
    case 0xC7:
        head.argument = uint32_t(ArticleFieldFromName(v, 0));
        break;
    case 0xC8:
        head.argument = TextFieldKindFromName(v);
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        head.argument = FeldKindFromName(v);
        break;
    default:
        head.argument = uint32_t(ValueInt(r));
        break;
    }
}

int32_t DocReadField(ObjectRead& o, uint16_t code) {
    KeyReader& r = o.r;
    FieldItemHead head{};
    head.code = code == kItemAnsPnt ? uint16_t(kKindAns) : code;
    ShortString text;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, o.rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, o.point);
        else if (key == "sym" || key == "que")
            head.reference = uint32_t(ValueInt(r));
        else if (key == "text")
            KeyReaderGetText(r, text, ValueInt(r));
        else if (key == "kind")
            SymFieldReadKind(r, head, code);
        else
            return false;
        return true;
    });
    head.frame = Rect(o.rect);
    if (code == 0xC8 && (head.argument & 0xF0) == 0) {
        head.code = uint16_t(0xC8 + (head.argument & 7));
        head.argument = 0;
    }
    if (code == 0xC1 && FieldCodeConversion() && r.symbolKind == 0x100) head.code = 0xC8;
    PlaceOnLayer(r);
    DocSetTextStyle(r);
    FloatPoint p{o.point[0], o.point[1]};
    if (code == kItemAnsPnt)
        ObjNewAnsPoint(r.record, p, 0);
    else if (code == kKindAns)
        ObjNewAns(r.record, head, p, text, 0);
    else
        ObjNewField(r.record, head, text, Tag(o.name), 0);
    return ok ? 1 : 0;
}

// A text, field text or memo (the head's code) from its lines: `length` bytes at `text` (none read: no bytes).
void MakeText(KeyReader& r, TextItemHead& head, const float rect[4], const uint8_t* text, int32_t length,
              uint32_t flags) {
    length = std::clamp(length, 0, 32000);
    head.frame = Rect(rect);
    head.length = int16_t(length);
    PlaceOnLayer(r);
    DocSetTextStyle(r);
    if (head.code == kKindMemo) {
        PenFill(r);
        ObjNewMemo(r.record, head, text, flags);
    } else {
        ObjNewText(r.record, head, text, head.code == kKindText ? FourCC("text") : FourCC("feld"), flags);
    }
}

int32_t DocReadText(ObjectRead& o, uint16_t code) {
    KeyReader& r = o.r;
    TextItemHead head{};
    head.code = code;
    const uint8_t* text = nullptr;
    int32_t length = -1;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, o.rect);
        else if (key == "kind")
            head.fieldCode = uint16_t(code == kKindMemo ? SideFromName(SV(r.value)) : FeldKindFromName(SV(r.value)));
        else if (key == "text") {
            length = TextLength(r);
            text = KeyReaderGetData(r, length);
            if (!text) length = -1;
        } else
            return false;
        return true;
    });
    if (length < 0 && code != kKindFeld) return ok ? 1 : 0; // a text or memo without text makes no object
    MakeText(r, head, o.rect, text, length, o.flags);
    return ok ? 1 : 0;
}

// A symbol body: its lines up to the object's "End".
int32_t DocReadSymb(ObjectRead& o, uint16_t) {
    KeyReader& r = o.r;
    SymbMainItem item{};
    SymbItem& symb = item.symb;
    ShortString typ;
    bool ok = ReadBlock(
        r,
        [&](std::string_view key) {
            if (key == "rect" || key == "pt")
                o.RectOrPoint(key);
            else if (key == "kind")
                symb.kind = SymKindFromName(SV(r.value));
            else if (key == "sym")
                symb.symbol = ValueInt(r);
            else if (key == "ref")
                symb.reference = ValueInt(r);
            else if (key == "ext")
                symb.extension = uint32_t(ValueInt(r));
            else if (key == "typ") {
                typ = KeyLineShort(r.value);
                DocConvertOldText(r.release, typ);
                typ = ShortStringFrom(SV(typ), 63);
            } else if (key == "lcolor" || key == "layer" || key == "rotate")
                ReadObjectAttribute(r, true);
            return true;
        },
        false);
    symb.frame = Rect(o.rect);
    if (symb.kind == 0) symb.symbol = 0;
    uint16_t size = sizeof(SymbItem);
    if (symb.kind & 0x800) {
        // A main reference refers to itself. A page document keeps the main reference its file wrote for the save.
        if (EditionCurrent() != Edition::Zarvo && symb.reference != symb.symbol)
            FileNumbersReadMain(r.record, uint32_t(symb.symbol), uint32_t(symb.reference));
        symb.reference = symb.symbol;
        item.type[0] = typ.length;
        std::memcpy(item.type + 1, typ.text, typ.length);
        size = sizeof(SymbMainItem);
    }
    symb.head = {uint16_t(0x800 | kKindSymb), size};
    PlaceOnLayer(r);
    Pen.lineColor = r.attr.lineColor;
    if (symb.symbol) SymRefSetPosition(symb.symbol, {o.point[0], o.point[1]});
    r.symbolKind = symb.kind;
    ObjNewSymb(r.record, Bytes(item), {o.point[0], o.point[1]});
    return ok ? 1 : 0;
}

// The rail and duct blocks of a rail object, up to the object's "End".
int32_t DocReadComps(KeyReader& r) {
    while (Next(r)) {
        if (KeyIs(r, "End")) return 1;
        if (KeyIs(r, "comp")) {
            uint32_t kind = RailKindFromName(SV(r.value));
            if (!DocReadComp(r, kind ? uint16_t(kind) : uint16_t(kKindRail))) return 0;
        } else if (KeyIs(r, "fcolor")) {
            ReadObjectAttribute(r, true);
        }
        if (r.damaged) return 0;
    }
    return 0;
}

// A rail object: its own lines up to "end", then its rail and duct blocks up to the object's "End".
int32_t DocReadWork(ObjectRead& o, uint16_t) {
    KeyReader& r = o.r;
    WorkItem item{};
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end" || key == "End") break;
        if (key == "rect" || key == "pt")
            o.RectOrPoint(key);
        else if (key == "kind")
            item.kind = SymKindFromName(SV(r.value));
        else if (key == "sym")
            item.sym = uint32_t(ValueInt(r));
        else if (key == "ext")
            item.ext = uint32_t(ValueInt(r));
        else if (key == "typ")
            SetTypeKey(item.typeKey, SV(r.value));
        else if (key == "ort")
            item.ort = PageLocationFromName(SV(r.value));
        else if (key == "label")
            item.label = LabelKindFromName(SV(r.value));
        else if (key == "scale")
            item.scale = ValueFloat(r);
        else if (key == "width")
            item.width = ValueFloat(r);
        else if (key == "lcolor" || key == "layer" || key == "rotate" || (!key.empty() && key[0] == 't'))
            ReadObjectAttribute(r, true);
        if (r.damaged) return 0;
    }
    item.frame = Rect(o.rect);
    if (item.kind == 0) item.sym = 0;
    item.code = uint16_t(0x800 | kKindWork);
    item.size = uint16_t(sizeof item);
    PlaceOnLayer(r);
    Pen.lineColor = r.attr.lineColor;
    if (item.sym) SymRefSetPosition(item.sym, {o.point[0], o.point[1]});
    r.symbolKind = item.kind;
    DocSetTextStyle(r);
    ObjNewWork(r.record, Bytes(item), {o.point[0], o.point[1]});
    return DocReadComps(r);
}

// The title lines of a column, after its "title" line, up to the column's "end": line count, text and the title's
// text attributes.
bool DocReadColumnTitle(KeyReader& r, ColumnItemHead& column, const uint8_t*& title, int32_t& length) {
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end" || key == "End") break;
        if (key == "width")
            column.width = ValueFloat(r);
        else if (key == "tlines")
            column.titleLines = uint16_t(ValueInt(r));
        else if (key == "text") {
            length = std::clamp(ValueInt(r), 0, 255);
            title = KeyReaderGetData(r, ValueInt(r));
            if (!title) return false;
        } else if (key != "title")
            ReadObjectAttribute(r, true);
        if (r.damaged) return false;
    }
    return true;
}

// One column block of a list table, after its "column" line.
bool DocReadColumn(KeyReader& r, uint32_t kind) {
    KeyReaderAttributes& a = r.attr;
    ColumnItemHead column{};
    // The column code keeps the table's class (bits 8 to 11): the cells of a column take their texts by it. The
    // grid flags of the table's kind word are no part of it.
    column.column = ListColumnFromName(SV(r.value), kind & 0xF00, 0) & 0xFFF;
    const uint8_t* title = nullptr;
    int32_t length = 0;
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end" || key == "End") break;
        if (key == "width")
            column.width = ValueFloat(r);
        else if (key == "title") {
            // The text attributes read so far are the cells'; those that follow are the title's.
            column.cellFont = uint16_t(a.font);
            column.cellFace = uint16_t(a.face);
            column.cellSize = a.textSize;
            column.cellJust = uint16_t(a.textJust);
            column.cellLines = 1;
            column.cellColor = a.textColor;
            if (!DocReadColumnTitle(r, column, title, length)) return false;
            break;
        } else if (key == "tlines")
            column.titleLines = uint16_t(ValueInt(r));
        else if (key == "text") {
            length = std::clamp(ValueInt(r), 0, 255);
            title = KeyReaderGetData(r, ValueInt(r));
            if (!title) return false;
        } else
            ReadObjectAttribute(r, true);
        if (r.damaged) return false;
    }
    column.titleFont = uint16_t(a.font);
    column.titleFace = uint16_t(a.face);
    column.titleSize = a.textSize;
    column.titleJust = uint16_t(a.textJust);
    column.titleColor = a.textColor;
    column.titleLength = int16_t(length);
    // Files of the first releases carry no reliable line count: it is taken from the title at the column's width.
    if (r.release < 1) column.titleLines = uint16_t(ListColumnCountTitleLines(column, title, length));
    ObjAddColumn(r.record, Bytes(column), title);
    return true;
}

// The column blocks of a list table, up to the object's "End".
int32_t ReadListColumns(KeyReader& r, int32_t columns, uint32_t kind) {
    int32_t read = 0;
    while (Next(r)) {
        if (KeyIs(r, "End")) {
            if (read != columns) KeyReaderReportUnknown("ReadListColumns", r.key, r.value);
            return 1;
        }
        if (KeyIs(r, "column")) {
            if (!DocReadColumn(r, kind)) return 0;
            ++read;
        }
    }
    return 0;
}

// A list table: the head lines up to "end" (at most 256 rows), then column blocks up to the object's "End".
int32_t ReadObjectList(ObjectRead& o, uint16_t) {
    KeyReader& r = o.r;
    ListItemHead head{};
    std::vector<uint32_t> rows;
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end" || key == "End") break;
        if (key == "rect")
            KeyReaderReadRectMapped(r, o.rect);
        else if (key == "kind")
            head.kind = ListKindFromName(SV(r.value));
        else if (key == "header")
            head.header = ValueFloat(r);
        else if (key == "height")
            head.height = ValueFloat(r);
        else if (key == "choice")
            head.choice = uint16_t(ListChoiceFromName(SV(r.value)));
        else if (key == "number")
            head.number = uint16_t(ValueInt(r));
        else if (key == "columns")
            head.columns = int16_t(ValueInt(r));
        else if (key == "first")
            head.first = ValueInt(r);
        else if (key == "row" && rows.size() < 256)
            rows.push_back(uint32_t(ValueInt(r)));
        else if (key != "lst" && key != "count")
            ReadObjectAttribute(r, true);
        if (r.damaged) return 0;
    }
    head.frame = Rect(o.rect);
    head.rows = int32_t(rows.size());
    head.head.code = kKindList;
    PlaceOnLayer(r);
    Pen.lineWidth = r.attr.lineSize;
    Pen.lineColor = r.attr.lineColor;
    ObjNewList(r.record, Bytes(head), rows.data(), o.flags);
    return ReadListColumns(r, head.columns, head.kind);
}

int32_t DocSkipObject(KeyReader& r) {
    return ReadBlock(r, [](std::string_view) { return false; }) ? 1 : 0;
}

int32_t DocReadPoint(ObjectRead& o, uint16_t) {
    KeyReader& r = o.r;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        return key == "pnt" ? (KeyReaderReadPointMapped(r, o.point), true) : o.RectOrPoint(key);
    });
    PlaceOnLayer(r);
    Pen.lineWidth = r.attr.lineSize;
    Pen.lineColor = r.attr.lineColor;
    ObjNewPoint(r.record, {o.point[0], o.point[1]}, o.flags);
    return ok;
}

// A line, dimension line or curve (`code`) through the points of its lines, not mapped yet.
void MakeLine(KeyReader& r, uint16_t code, float (&v)[6], uint32_t flags) {
    GraphicRecord* g = r.record;
    TransformPoints(r.transform, v, 3);
    PlaceOnLayer(r);
    DocSetLineStyle(r);
    if (flags & kFlagArrows) {
        DocSetTextStyle(r);
        PenArrows(r);
    }
    if (code == kKindCrve) {
        const float pts[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
        ObjNewCurve(g, pts, flags);
    } else if ((flags & kFlagArrows) && (r.attr.arrowBegin & 0x4000)) {
        ObjNewMeasureLine(g, v[0], v[1], v[2], v[3], nullptr, flags);
    } else {
        ObjNewLine(g, v[0], v[1], v[2], v[3], flags);
    }
}

int32_t DocReadLine(ObjectRead& o, uint16_t code) {
    KeyReader& r = o.r;
    KeyReaderAttributes& a = r.attr;
    a.arrowBegin = a.arrowEnd = 0;
    float v[6] = {0, 0, 0, 0, 0, 0};
    bool dim = false;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "line" || key == "curve") {
            KeyReaderReadNumbers(r, v, 6);
        } else if (key == "arrbeg" || key == "arrend") {
            ReadObjectAttribute(r, true);
            o.flags |= kFlagArrows;
        } else if (key == "dim") {
            dim = true;
        } else
            return false;
        return true;
    });
    if (dim) a.arrowBegin |= 0x4000;
    MakeLine(r, code, v, o.flags);
    return ok;
}

// A rectangle, rounded rectangle (a radius read), oval or form (`code`) in its mapped rectangle.
void MakeRect(KeyReader& r, uint16_t code, const float rect[4], uint16_t corners, float inset, uint32_t flags) {
    GraphicRecord* g = r.record;
    PlaceOnLayer(r);
    DocSetLineStyle(r);
    PenFill(r);
    FloatRect f = Rect(rect);
    if (code == kKindOval)
        ObjNewOval(g, f, flags);
    else if (code == kKindForm)
        ObjNewForm(g, f, corners, KeyNumberClamp<uint16_t>(std::round(double(inset) * r.scale * 256)), flags);
    else if (r.attr.radius != 0)
        ObjNewRRect(g, f, r.attr.radius, flags);
    else
        ObjNewRect(g, f.x, f.y, f.w, f.h, flags);
}

// Rectangles, rounded rectangles, ovals and forms.
int32_t DocReadRect(ObjectRead& o, uint16_t code) {
    KeyReader& r = o.r;
    KeyReaderAttributes& a = r.attr;
    a.radius = 0;
    uint16_t corners = 0;
    float inset = 0;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "count" && code == kKindForm)
            corners = uint16_t(ValueInt(r));
        else if (key == "inset" && code == kKindForm)
            inset = ValueFloat(r);
        else
            return o.RectOrPoint(key);
        return true;
    });
    MakeRect(r, code, o.rect, corners, inset, o.flags);
    return ok;
}

int32_t DocReadArc(ObjectRead& o, uint16_t) {
    KeyReader& r = o.r;
    KeyReaderAttributes& a = r.attr;
    a.arrowBegin = a.arrowEnd = 0;
    float start = 0, sweep = 0;
    bool dim = false;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "ang")
            start = ValueFloat(r);
        else if (key == "arc")
            sweep = ValueFloat(r);
        else if (key == "arrbeg" || key == "arrend") {
            ReadObjectAttribute(r, true);
            o.flags |= kFlagArrows;
        } else if (key == "dim")
            dim = true;
        else
            return o.RectOrPoint(key);
        return true;
    });
    if (dim) a.arrowBegin |= 0x4000;
    PlaceOnLayer(r);
    DocSetLineStyle(r);
    PenFill(r);
    if (o.flags & kFlagArrows) {
        DocSetTextStyle(r);
        PenArrows(r);
    }
    if ((o.flags & kFlagArrows) && (a.arrowBegin & 0x4000))
        ObjNewMeasureArc(r.record, Rect(o.rect), start, sweep, nullptr, o.flags);
    else
        ObjNewArc(r.record, Rect(o.rect), start, sweep, o.flags);
    return ok;
}

// Polygons, paths and freehand lines; `code` is the main item code with its path flags.
int32_t DocReadPath(ObjectRead& o, uint16_t code) {
    KeyReader& r = o.r;
    KeyReaderAttributes& a = r.attr;
    GraphicRecord* g = r.record;
    a.radius = 0;
    Points pts;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "poly" || key == "pnts")
            ReadPoints(r, pts);
        else
            return false;
        return true;
    });
    std::vector<FloatPoint> p = pts.Take(r.transform);
    PlaceOnLayer(r);
    DocSetLineStyle(r);
    PenFill(r);
    int32_t n = int32_t(p.size());
    if (code == kKindPoly) {
        if (a.radius > 0)
            ObjNewPolyRadius(g, p.data(), n, a.radius * r.scale, o.flags);
        else
            ObjNewPoly(g, p.data(), n, kKindPoly, o.flags);
    } else if (code == 0x2A9) {
        ObjNewPath(g, p.data(), n, code, o.flags);
    } else {
        ObjNewFilledPath(g, p.data(), n, code, o.flags);
    }
    return ok;
}

int32_t DocReadPict(ObjectRead& o, uint16_t) {
    KeyReader& r = o.r;
    PictItem item{0x800 | kKindPict, sizeof(PictItem), {}, 0, 0, 0};
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "type")
            item.type = ExtensionKindFromValue(SV(r.value));
        else if (key == "ext")
            item.extension = uint32_t(ValueInt(r));
        else
            return o.RectOrPoint(key);
        return true;
    });
    item.frame = Rect(o.rect);
    PlaceOnLayer(r);
    if (item.type == kExtStream) {
        Pen.lineColor = r.attr.lineColor;
        ObjNewPictAt(r.record, Bytes(item), {o.point[0], o.point[1]}, o.flags);
    } else {
        ObjNewPict(r.record, item, o.flags);
    }
    return ok;
}

int32_t DocReadLogo(ObjectRead& o, uint16_t) {
    KeyReader& r = o.r;
    LogoItem item{};
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "sign")
            item.sign = SymbolIdFromText(SV(r.value));
        else if (key == "align")
            item.align = ValueInt(r);
        else if (key == "logo")
            item.index = uint32_t(ValueInt(r));
        else if (key == "layer" || key == "rotate")
            return false;
        else
            o.RectOrPoint(key);
        return true;
    });
    item.frame = Rect(o.rect);
    PlaceOnLayer(r);
    ObjNewLogo(r.record, Bytes(item), o.flags);
    return ok;
}

// Symbol and group heads.
int32_t DocReadSymbolBegin(ObjectRead& o, uint16_t code) {
    KeyReader& r = o.r;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "bound")
            KeyReaderReadRectMapped(r, o.rect);
        else if (key == "layer" || key == "rotate")
            return false;
        return true;
    });
    PlaceOnLayer(r);
    if (code == kKindBegSymbol)
        ObjNewSymbolBegin(r.record, Rect(o.rect), r.attr.rotation, o.flags);
    else
        MakeGroupBegin(r.record, Rect(o.rect), r.attr.rotation, o.flags);
    return ok;
}

int32_t DocReadSymbolEnd(ObjectRead& o, uint16_t code) {
    bool ok = ReadBlock(o.r, [](std::string_view) { return true; });
    if (code == kItemSymbolEnd)
        ObjNewSymbolEnd(o.r.record);
    else
        MakeGroupEnd(o.r.record);
    return ok;
}

// A rail or duct standing alone: it ends at its "end", then the object block closes.
int32_t ReadCompObject(ObjectRead& o, uint16_t code) {
    KeyReader& r = o.r;
    bool ok = DocReadComp(r, code);
    while (ok && Next(r) && !KeyIs(r, "End")) {
    }
    return ok && !r.damaged;
}

// The kinds that share a reader with another.
int32_t DocReadCurve(ObjectRead& o, uint16_t code) {
    return DocReadLine(o, code);
}
int32_t DocReadOval(ObjectRead& o, uint16_t code) {
    return DocReadRect(o, code);
}
int32_t DocReadForm(ObjectRead& o, uint16_t code) {
    return DocReadRect(o, code);
}
int32_t DocReadPoly(ObjectRead& o, uint16_t code) {
    return DocReadPath(o, code);
}
int32_t DocReadFeld(ObjectRead& o, uint16_t code) {
    return DocReadText(o, code);
}
int32_t DocReadMemo(ObjectRead& o, uint16_t code) {
    return DocReadText(o, code);
}

// An object word as one number, its bytes in order: words hold no zero bytes, so two words of at most eight bytes are
// the same word exactly when their numbers are the same; a longer word is none of the table's.
constexpr uint64_t ObjectWordKey(std::string_view word) {
    if (word.size() > 8) return ~uint64_t(0);
    uint64_t key = 0;
    for (size_t k = 0; k < word.size(); ++k)
        key |= uint64_t(uint8_t(word[k])) << (8 * k);
    return key;
}

// The reader of every object word of an "Obj" line, with the main item code it makes.
struct ObjectReaderEntry {
    uint64_t key; // ObjectWordKey of the word
    ObjectReader read;
    uint16_t code;
    constexpr ObjectReaderEntry(std::string_view word, ObjectReader r, uint16_t c)
        : key(ObjectWordKey(word)), read(r), code(c) {}
};

// The words of pages' commonest objects come first: the table is searched from its start.
constexpr ObjectReaderEntry kObjectReaders[] = {
    {"Line", DocReadLine, kKindLine},
    {"Text", DocReadText, kKindText},
    {"Rect", DocReadRect, kKindRect},
    {"Oval", DocReadOval, kKindOval},
    {"Point", DocReadPoint, kKindPnt},
    {"Curve", DocReadCurve, kKindCrve},
    {"RRect", DocReadRect, kKindRRct},
    {"Form", DocReadForm, kKindForm},
    {"Arc", DocReadArc, kKindArc},
    {"Poly", DocReadPoly, kKindPoly},
    {"CPath", DocReadPath, 0x1A9},
    {"QPath", DocReadPath, kKindPath},
    {"SPath", DocReadPath, 0x2A9},
    {"Free", DocReadPath, kKindFree},
    {"Pict", DocReadPict, kKindPict},
    {"Feld", DocReadFeld, kKindFeld},
    {"Memo", DocReadMemo, kKindMemo},
    {"Logo", DocReadLogo, kKindLogo},
    {"SBeg", DocReadSymbolBegin, kKindBegSymbol},
    {"GBeg", DocReadSymbolBegin, kKindBegGroup},
    {"SEnd", DocReadSymbolEnd, kItemSymbolEnd},
    {"GEnd", DocReadSymbolEnd, kItemGroupEnd},
    {"Symb", DocReadSymb, kKindSymb},
    {"List", ReadObjectList, kKindList},
    {"Work", DocReadWork, kKindWork},
    {"Comp", ReadCompObject, kKindRail},
    {"Rail", ReadCompObject, kKindRail},
    {"Cond", ReadCompObject, kKindCond},
    {"sKen", DocReadField, 0xC1},
    {"sAnl", DocReadField, 0xC2},
    {"sOrt", DocReadField, 0xC3},
    {"sLge", DocReadField, 0xC4},
    {"sAns", DocReadField, kKindAns},
    {"sQue", DocReadField, 0xC6},
    {"sTyp", DocReadField, 0xC7},
    {"sBez", DocReadField, 0xC8},
    {"sTx1", DocReadField, 0xC9},
    {"sTx2", DocReadField, 0xCA},
    {"sTx3", DocReadField, 0xCB},
    {"sTx4", DocReadField, 0xCC},
    {"sBem", DocReadField, 0xCD},
    {"qPin", DocReadField, 0xCE},
    {"qBez", DocReadField, 0xCF},
    {"sPnt", DocReadField, kItemAnsPnt},
};

} // namespace

namespace {

// The object word of an "Obj" line's value into `kind` (at most 31 bytes, its length returned) and the status flags
// its later words add ("lck" locked, "arr" arrowheads) to `flags`.
size_t DocReadObjectFlags(std::string_view value, char (&kind)[31], uint32_t& flags) {
    // The words of the line as views of the value, split as NameNextToken splits names (at a blank, a control byte
    // or '_'); the object word is copied, since the value changes as the object's lines are read. Only its first 31
    // bytes count, as for any name.
    size_t kindLength = 0;
    size_t index = 0;
    bool first = true;
    while (index < value.size()) {
        size_t end = index;
        while (end < value.size() && uint8_t(value[end]) > ' ' && value[end] != '_')
            ++end;
        std::string_view part = value.substr(index, end - index);
        index = end < value.size() ? end + 1 : end;
        if (first) {
            kindLength = std::min(part.size(), sizeof kind);
            std::memcpy(kind, part.data(), kindLength);
            first = false;
        } else if (part == "lck") {
            flags |= kStatusLocked;
        } else if (part == "arr") {
            flags |= kFlagArrows;
        }
    }
    return kindLength;
}

// Of eight bytes in memory order, each byte that ends an object word (a blank or control byte, or '_') gets its top
// bit set, and the lowest byte marked is the first such byte; bytes above it may be marked as well. Bytes from 0x80
// up (UTF-8) belong to words.
constexpr uint64_t ObjectWordEnds(uint64_t bytes) {
    constexpr uint64_t ones = 0x0101010101010101, tops = 0x8080808080808080;
    uint64_t belowBang = (bytes - 0x21 * ones) & ~bytes & tops;
    uint64_t underscore = bytes ^ (uint64_t('_') * ones);
    return belowBang | ((underscore - ones) & ~underscore & tops);
}

// An "Obj" line whose value is one word of at most eight bytes: the word's ObjectWordKey into `key` and its bytes into
// `kind`. Where eight bytes from the value's start lie inside the image they are looked at with one load, otherwise
// byte by byte. False for every other value (flag words after the word, a longer word), which is split into words.
bool ObjectWordAlone(const KeyReader& r, std::string_view value, char (&kind)[31], uint64_t& key) {
    size_t n = value.size();
    if (n > 8) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(value.data());
    if constexpr (std::endian::native == std::endian::little) {
        uintptr_t at = reinterpret_cast<uintptr_t>(p), image = reinterpret_cast<uintptr_t>(r.image);
        if (r.image && at >= image && at - image + 8 <= uint32_t(r.size)) {
            uint64_t bytes;
            std::memcpy(&bytes, p, 8);
            uint64_t mask = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
            if (ObjectWordEnds(bytes) & mask) return false;
            std::memcpy(kind, p, 8);
            key = bytes & mask;
            return true;
        }
    }
    key = 0;
    for (size_t k = 0; k < n; ++k) {
        if (p[k] <= ' ' || p[k] == '_') return false;
        key |= uint64_t(p[k]) << (8 * k);
    }
    if (n > 0) std::memcpy(kind, p, n); // an empty value may have no bytes at all
    return true;
}

} // namespace

int32_t DocReadObjects(KeyReader& r, uint32_t addedFlags) {
    char kind[31];
    uint32_t flags = addedFlags;
    std::string_view value = SV(r.value);
    // Most "Obj" lines hold one short word ("Line", "Text"); only a value with more words or a longer word is split.
    uint64_t key = 0;
    size_t kindLength = value.size();
    if (!ObjectWordAlone(r, value, kind, key)) {
        kindLength = DocReadObjectFlags(value, kind, flags);
        key = ObjectWordKey(std::string_view(kind, kindLength));
    }
    ObjectRead o{r, std::string_view(kind, kindLength), flags};
    for (const ObjectReaderEntry& e : kObjectReaders)
        if (e.key == key) return e.read(o, e.code);
    KeyReaderReportUnknown("DocReadObjects", r.key, r.value);
    return DocSkipObject(r);
}

namespace {

// The designation display flags of the HEADER read last; kNoWrittenBmk when that page carried none.
constexpr uint64_t kNoWrittenBmk = uint64_t(1) << 32;
uint64_t gWrittenBmk = kNoWrittenBmk;

uint32_t DocCodingFromText(std::string_view value) {
    return value == "MacRoman" ? kTextEncodingMacRoman : kTextEncodingUTF8;
}

// The date pattern a page's HEADER names, kept as written when the user's locale has no pattern that reads the same,
// so that the page is saved with the pattern it came with.
void KeepDatePattern(GraphicRecord* g, const ShortString& pattern) {
    g->dateFormatRead = g->dateFormat;
    std::memset(g->datePattern, 0, sizeof g->datePattern);
    if (pattern.length == 0 || pattern.length >= sizeof g->datePattern) return;
    if (PStringEqual(pattern, DateFormatTable[std::clamp<int>(g->dateFormat, 0, kDateFormatCount - 1)])) return;
    g->datePattern[0] = char(pattern.length);
    std::memcpy(g->datePattern + 1, pattern.text, pattern.length);
}

bool DocReadHeader(KeyReader& r, GraphicRecord* g) {
    g->unit = 0;
    g->coding = kTextEncodingUTF8;
    float* rects[3] = {r.page, r.draw, r.paths};
    for (float* v : rects)
        std::fill(v, v + 4, 0.0f);
    r.zero[0] = r.zero[1] = 0;
    while (Next(r)) {
        std::string_view key = SV(r.key), value = SV(r.value);
        if (key == "END") break;
        if (key == "release")
            r.release = ValueInt(r);
        else if (key == "number" && g->pageNumber == 0)
            g->pageNumber = int16_t(ValueInt(r));
        else if (key == "format")
            g->pageFormat = int16_t(PaperFromName(value));
        else if (key == "create")
            g->createDate = DateParseYMD(KeyLineShort(r.value));
        else if (key == "modify")
            g->modifyDate = DateParseYMD(KeyLineShort(r.value));
        else if (key == "unit")
            g->unit = UnitCodeFromName(value);
        else if (key == "scale")
            g->scale = float(KeyNumberFromText(value));
        else if (key == "res")
            g->res = float(KeyNumberFromText(value));
        else if (key == "paper")
            KeyReaderReadRect(r, r.page);
        else if (key == "frame")
            KeyReaderReadRect(r, r.draw);
        else if (key == "paths")
            KeyReaderReadRect(r, r.paths);
        else if (key == "zero") {
            r.zero[0] = KeyReaderNextNumber(r);
            r.zero[1] = KeyReaderNextNumber(r);
        } else if (key == "date") {
            // An empty pattern names no entry, even where the table has empty ones.
            g->dateFormat = r.value.length ? int16_t(DateGetFormatIndex(KeyLineShort(r.value))) : 0;
            KeepDatePattern(g, KeyLineShort(r.value));
        } else if (key == "grid")
            g->grid = GridFromName(value);
        // The page's own label visibility is kept; the project words that follow are only informative.
        else if (key == "hide")
            g->flags = HideFromName(value);
        // A page document carries the document-wide words itself; the last page read sets them for all open pages.
        else if (key == "option" && EditionCurrent() != Edition::Zarvo)
            pro.option = OptionsFromName(value);
        else if (key == "connum" && EditionCurrent() != Edition::Zarvo)
            pro.connum = ConnumFromName(value);
        else if (key == "norm" && EditionCurrent() != Edition::Zarvo)
            pro.norm = NormFromName(value);
        else if (key == "bmk") {
            // The label texts stored on the page were written as this format shows them; the project's format
            // stays the project index's in the fullest edition.
            gWrittenBmk = BmkFromName(value);
            if (EditionCurrent() != Edition::Zarvo) ProSetBmkFlags(uint32_t(gWrittenBmk));
        } else if (key == "coding")
            g->coding = DocCodingFromText(value);
    }
    if (g->unit == 0 && g->grid == 4.0f) g->grid = 5.0f;
    std::memcpy(&g->page, r.page, 16);
    std::memcpy(&g->draw, r.draw, 16);
    std::memcpy(&g->pfad, r.paths, 16);
    std::memcpy(&g->null, r.zero, 8);
    return KeyIs(r, "END");
}

// The layer bits of a "state" line: "dxf", "std", "show" and "plot", split at blanks and '_'.
uint32_t LayerStateFromText(std::string_view value) {
    uint32_t bits = 0;
    size_t index = 0;
    while (index < value.size()) {
        ShortString word;
        index = NameNextToken(value, index, word);
        if (SV(word) == "dxf")
            bits = kLayerDXF;
        else if (SV(word) == "std")
            bits = 0;
        else if (SV(word) == "show")
            bits |= kLayerShow;
        else if (SV(word) == "plot")
            bits |= kLayerPlot;
    }
    return bits;
}

// One layer block after its "Layer" line, up to "End".
void DocReadLayer(KeyReader& r, GraphicLayer& layer, ShortString& name) {
    while (Next(r)) {
        std::string_view key = SV(r.key), value = SV(r.value);
        if (key == "End") break;
        if (key == "state") {
            layer.bits = LayerStateFromText(value);
        } else if (key == "flags")
            // Written as four hexadecimal digits: the 16 bits as they stand, in either notation.
            layer.flags =
                int16_t(uint16_t(std::clamp(KeyNumberClamp<int32_t>(KeyNumberFromText(value)), -32768, 65535)));
        else if (key == "color")
            layer.color = int16_t(ValueInt(r));
        else if (key == "ltype")
            layer.lType = int16_t(ValueInt(r));
        else if (key == "lsize")
            layer.lsize = int16_t(ValueInt(r));
        else if (key == "name")
            name = KeyLineShort(r.value);
    }
}

// A layer named as the list's entry for all layers (in the language of today) takes the name of layer 0.
void DocAddLayer(KeyReader& r, GraphicRecord* g, const GraphicLayer& layer, ShortString name) {
    ShortString all;
    GetListText(all, 3, 22, -1);
    if (all.length && PStringEqual(all, name)) GetListText(name, 3, 22, 0);
    LayerAdd(g, layer, name);
    if (layer.bits & kLayerDXF) r.flags |= 0x8000;
}

bool DocReadLayers(KeyReader& r, GraphicRecord* g) {
    while (Next(r)) {
        if (KeyIs(r, "END")) return true;
        if (!KeyIs(r, "Layer")) continue;
        GraphicLayer layer{};
        ShortString name;
        DocReadLayer(r, layer, name);
        DocAddLayer(r, g, layer, name);
        if (r.damaged) return false;
    }
    return false;
}

// A page's objects are made in one run, with room taken at once for what the bytes left can make: the index an entry
// for every 40 bytes, the stream the bytes and three eighths more (a block repeats the pen's attributes that the file
// writes only where they change, and heads and ends every item; the usual page's blocks take some 1.3 times its lines'
// bytes). The count on the objects line is not used: room comes from the file's bytes alone, and what a page takes
// beyond them grows as it comes.
ObjectRun RunForObjects(KeyReader& r, GraphicRecord* g) {
    constexpr int64_t kBytesPerEntry = 40;
    constexpr int64_t kStreamSlack = 512;
    int64_t left = std::max<int64_t>(0, int64_t(r.size) - int64_t(r.position));
    return ObjectRun(g, left / kBytesPerEntry, left + left * 3 / 8 + kStreamSlack);
}

// The first eight bytes at p as one number, in memory order.
[[gnu::always_inline]] inline uint64_t Bytes8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bytes of a text of at most eight bytes as Bytes8 gives them on a little-endian processor.
constexpr uint64_t Word8(std::string_view text) {
    uint64_t v = 0;
    for (size_t k = 0; k < text.size() && k < 8; ++k)
        v |= uint64_t(uint8_t(text[k])) << (8 * k);
    return v;
}

constexpr uint64_t kLow4 = 0xFFFFFFFFull, kLow5 = 0xFFFFFFFFFFull, kLow6 = 0xFFFFFFFFFFFFull,
                   kLow7 = 0xFFFFFFFFFFFFFFull;
// The lines and line starts the one-pass reader looks for, each a constant.
constexpr uint64_t kObjWord = Word8("Obj "), kEndLine = Word8("End\n"), kLineStart = Word8("line "),
                   kRectStart = Word8("rect "), kTextStart = Word8("text "), kLineWord = Word8("Line\n"),
                   kTextWord = Word8("Text\n"), kRectWord = Word8("Rect\n"), kOvalWord = Word8("Oval\n"),
                   kLineSizeStart = Word8("lsize "), kTextSizeStart = Word8("tsize "),
                   kLineColorStart = Word8("lcolor "), kTextColorStart = Word8("tcolor ");

// The bytes from a line's start that the one-pass reader looks at without asking where the image ends: a geometry
// line's numbers are given up past 48 bytes of value, an attribute's value past 12.
constexpr std::ptrdiff_t kQuickLineLook = 72;

// A geometry line's value at p (the byte after the key's blank) when it is whole numbers only: one to eight digits
// each, a '-' right before a negative one, one blank between two where the second is not negative, and the line's LF
// right after the last, within 32 bytes. The first N go into out (0 for those the line does not have), each the float
// its number rounds to with the sign of its '-' ("-0" reads -0), as the number readers read such a value; the numbers
// past the first N are passed over, as they pass them. Gives the position after the LF, or none for every other
// value, which the number readers then read. kQuickLineLook bytes from the line's start lie in the image.
//
// One look at the first 16 bytes (the next 16 for a longer value) sorts them into digits, blanks, minus signs and LFs;
// the numbers' places follow from where the runs of digits start, so each number is converted on its own, none waiting
// for the one before it.
template <int N> [[gnu::always_inline]] inline const uint8_t* WholeNumbersLine(const uint8_t* p, float (&out)[6]) {
#if defined(__SSE2__)
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    auto mask = [](__m128i m) { return uint32_t(_mm_movemask_epi8(m)); };
    auto digits = [&](__m128i b) {
        __m128i d = _mm_sub_epi8(b, zero);
        return mask(_mm_cmpeq_epi8(_mm_min_epu8(d, nine), d));
    };
    auto bytesOf = [&](__m128i b, char c) { return mask(_mm_cmpeq_epi8(b, _mm_set1_epi8(c))); };
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    uint32_t digit = digits(low), minus = bytesOf(low, '-'), blank = bytesOf(low, ' '), feed = bytesOf(low, '\n');
    if (!feed) {
        // A value of 16 bytes or more: the next 16 bytes are sorted as well.
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        feed = bytesOf(high, '\n') << 16;
        if (!feed) return nullptr;
        digit |= digits(high) << 16;
        minus |= bytesOf(high, '-') << 16;
        blank |= bytesOf(high, ' ') << 16;
    }
    uint32_t lineEnd = uint32_t(std::countr_zero(feed));
    uint32_t before = (1u << lineEnd) - 1; // the value's bytes (lineEnd is at most 31)
    // Only digits, blanks and minus signs; a digit after every blank and minus sign, first and last.
    if (lineEnd == 0 || ((digit | minus | blank) & before) != before || (((minus | blank) & before) << 1 & ~digit) ||
        !((digit | minus) & 1) || !(digit >> (lineEnd - 1) & 1))
        return nullptr;
    uint32_t starts = digit & ~(digit << 1) & before;
    // A value within the first 16 bytes whose numbers have at most four digits each: every byte's value as the last
    // digit of its number is made for all 16 bytes at once, in two steps (each digit with the one before it, then each
    // pair with the pair before it, where those belong to the same number), and each number is read at its last digit.
    // Such numbers (at most 9999) come out as the same floats.
    if (uint32_t run2 = digit & digit >> 1, run4 = run2 & run2 >> 2; lineEnd <= 16 && !(run4 & digit >> 4 & before)) {
        const __m128i d = _mm_sub_epi8(low, zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
        const __m128i digits = _mm_and_si128(d, isDigit);
        // Step one in bytes (at most 99): the digit before, times ten, where it is a digit.
        const __m128i pairBefore = _mm_and_si128(isDigit, _mm_slli_si128(isDigit, 1));
        const __m128i before1 = _mm_slli_si128(digits, 1), twice = _mm_add_epi8(before1, before1);
        const __m128i eight = _mm_add_epi8(_mm_add_epi8(twice, twice), _mm_add_epi8(twice, twice));
        const __m128i pairs = _mm_add_epi8(digits, _mm_and_si128(_mm_add_epi8(eight, twice), pairBefore));
        // Step two in 16-bit words: the pair two bytes before, times a hundred, where the three bytes up to it are
        // digits of the same number.
        const __m128i fourBefore = _mm_and_si128(pairBefore, _mm_slli_si128(pairBefore, 1));
        const __m128i none = _mm_setzero_si128();
        const __m128i pairsLow = _mm_unpacklo_epi8(pairs, none), pairsHigh = _mm_unpackhi_epi8(pairs, none);
        const __m128i earlierLow = _mm_slli_si128(pairsLow, 4);
        const __m128i earlierHigh = _mm_or_si128(_mm_slli_si128(pairsHigh, 4), _mm_srli_si128(pairsLow, 12));
        // A minus sign before a number's first digit carried to its last digit.
        const __m128i negative = _mm_and_si128(_mm_slli_si128(_mm_cmpeq_epi8(low, _mm_set1_epi8('-')), 1), isDigit);
        const __m128i negativePair = _mm_or_si128(negative, _mm_and_si128(_mm_slli_si128(negative, 1), pairBefore));
        const __m128i negativeEnd =
            _mm_or_si128(negativePair, _mm_and_si128(_mm_slli_si128(negativePair, 2), fourBefore));
        const __m128i hundred = _mm_set1_epi16(100);
        const __m128i valuesLow = _mm_add_epi16(
            pairsLow, _mm_and_si128(_mm_mullo_epi16(earlierLow, hundred), _mm_unpacklo_epi8(fourBefore, fourBefore)));
        const __m128i valuesHigh = _mm_add_epi16(
            pairsHigh, _mm_and_si128(_mm_mullo_epi16(earlierHigh, hundred), _mm_unpackhi_epi8(fourBefore, fourBefore)));
        const __m128i negativeLow = _mm_unpacklo_epi8(negativeEnd, negativeEnd),
                      negativeHigh = _mm_unpackhi_epi8(negativeEnd, negativeEnd);
        // Each byte's number as a float with its sign, four bytes at a time; after them zeros, for the numbers a line
        // does not have.
        alignas(16) float numbers[32]; // the marks above the 16 bytes (to the 20th) read zeros
        auto quarter = [&](int at, __m128i values, __m128i negative) {
            const __m128i sign = _mm_slli_epi32(negative, 31);
            _mm_store_ps(numbers + at, _mm_xor_ps(_mm_cvtepi32_ps(values), _mm_castsi128_ps(sign)));
        };
        quarter(0, _mm_unpacklo_epi16(valuesLow, none), _mm_unpacklo_epi16(negativeLow, negativeLow));
        quarter(4, _mm_unpackhi_epi16(valuesLow, none), _mm_unpackhi_epi16(negativeLow, negativeLow));
        quarter(8, _mm_unpacklo_epi16(valuesHigh, none), _mm_unpacklo_epi16(negativeHigh, negativeHigh));
        quarter(12, _mm_unpackhi_epi16(valuesHigh, none), _mm_unpackhi_epi16(negativeHigh, negativeHigh));
        _mm_store_ps(numbers + 16, _mm_setzero_ps());
        // Each number read at its last digit; past the last number the marks above the 16 bytes give the zeros.
        uint32_t ends = (digit & ~(digit >> 1) & before) | 0xF0000u;
        static_assert(N <= 4, "four marks above the 16 bytes");
#pragma GCC unroll 6
        for (int k = 0; k < N; ++k) {
            out[k] = numbers[__builtin_ctz(ends)]; // ends is never 0 here
            ends &= ends - 1;
        }
        return p + lineEnd + 1;
    }
    uint32_t others = ~digit;
#pragma GCC unroll 6
    for (int k = 0; k < N; ++k) {
        if (!starts) {
            out[k] = 0;
            continue;
        }
        uint32_t at = uint32_t(std::countr_zero(starts));
        starts &= starts - 1;
        uint32_t count = uint32_t(std::countr_zero(others >> at));
        if (count > 8) return nullptr;
        uint32_t sign = (minus << 1) >> at << 31; // the byte before the digits a minus sign
        out[k] =
            std::bit_cast<float>(std::bit_cast<uint32_t>(float(int32_t(KeyDigitsValue(Bytes8(p + at), count)))) ^ sign);
    }
    return p + lineEnd + 1;
#else
    return nullptr;
#endif
}

// An attribute line's value at p (the byte after the key's blank) when it is one to twelve printable bytes without a
// blank and the line's LF follows them: the value the line reader gives the line, and the position after the LF in
// `next`. False for every other line, which the line reader then splits. 16 bytes from p lie in the image; they are
// sorted at one look.
[[gnu::always_inline]] inline bool ShortValueLine(const uint8_t* p, std::string_view& value, const uint8_t*& next) {
    uint32_t n;
#if defined(__SSE2__)
    // A printable byte (0x21 to 0x7E) moved down by 0x21 and over by 0x80 is one of the 94 smallest signed bytes.
    const __m128i moved = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(0x5F));
    uint32_t printable = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-128 + 94), moved)));
    n = uint32_t(std::countr_zero(~printable)); // at most 16
#else
    n = 0;
    while (n < 13 && p[n] > ' ' && p[n] < 0x7F)
        ++n;
#endif
    if (n == 0 || n > 12 || p[n] != '\n') return false;
    value = std::string_view(reinterpret_cast<const char*>(p), n);
    next = p + n + 1;
    return true;
}

// A rectangle's numbers (x, y, w, h as the file gives them) mapped as KeyReaderReadRectMapped maps them: x to
// a*x + tx, y to (d*y + ty) + d*h, w to a*w and h to -(d*h), each step rounded as it is there.
[[gnu::always_inline]] inline void MapRect(const AffineMatrix& m, float v[4]) {
    float dh = m.d * v[3];
    v[0] = m.a * v[0] + m.tx;
    v[1] = (m.d * v[1] + m.ty) + dh;
    v[2] = m.a * v[2];
    v[3] = -dh;
}

// The commonest objects of a page read with no look-up of their keys: an "Obj" line naming a line, rectangle, oval or
// text with no flag words, its geometry line ("line" or "rect"), a text's "text" line of one to four digits and its
// bytes, attribute lines, and "End", told by their first bytes as they stand in the image. A geometry line of whole
// numbers and the commonest attribute lines with a short value (line and text sizes and colours) are read straight
// from the bytes; any other geometry or attribute line is split and read by the same calls the kind's reader makes,
// and the object is made as it makes it. Anything else on the way (another key of the kind's reader, other line ends,
// the image's end near) gives false before anything is made: the reader stands at the "Obj" line again, and the
// kind's reader reads the object. The attribute lines taken so far are taken again then, which sets the same values
// once more. A line keeps the first four numbers of its geometry, its two points: a curve's third point does not make
// a line.
bool QuickObject(KeyReader& r) {
    if constexpr (std::endian::native != std::endian::little) return false;
    const uint8_t* image = r.image;
    if (!image || r.size < 16 || r.position > uint32_t(r.size) - 16) return false;
    const uint8_t* end = image + r.size;
    const uint8_t* start = image + r.position;
    if ((Bytes8(start) & kLow4) != kObjWord) return false;
    uint64_t word = Bytes8(start + 4) & kLow5;
    uint16_t code = word == kLineWord   ? kKindLine
                    : word == kTextWord ? kKindText
                    : word == kRectWord ? kKindRect
                    : word == kOvalWord ? kKindOval
                                        : 0;
    if (code == 0) return false;
    KeyReaderAttributes& a = r.attr;
    if (code == kKindLine)
        a.arrowBegin = a.arrowEnd = 0;
    else if (code != kKindText)
        a.radius = 0;
    const uint64_t geometry = code == kKindLine ? kLineStart : kRectStart;
    float v[6] = {0, 0, 0, 0, 0, 0};
    bool unmapped = false; // the rectangle in v was read from the bytes and is not mapped yet
    const uint8_t* text = nullptr;
    int32_t length = -1;
    auto back = [&] {
        r.position = uint32_t(start - image);
        r.damaged = false;
        return false;
    };
    const uint8_t* q = start + 9;
    for (;;) {
        if (end - q < 8) return back();
        uint64_t head = Bytes8(q);
        if ((head & kLow4) == kEndLine) {
            q += 4;
            break;
        }
        const bool near = end - q >= kQuickLineLook; // the line's first bytes may be looked at freely
        if ((head & kLow5) == geometry) {
            if (near) {
                if (const uint8_t* next = WholeNumbersLine<4>(q + 5, v)) {
                    unmapped = code != kKindLine;
                    q = next;
                    continue;
                }
            }
            // The geometry line split and its numbers read as the kind's reader reads them.
            r.position = uint32_t(q - image);
            if (ReadKeyLine(r) <= 0) return back();
            if (code == kKindLine) {
                KeyReaderReadNumbers(r, v, 6);
            } else {
                KeyReaderReadRectMapped(r, v);
                unmapped = false;
            }
            q = image + r.position;
            continue;
        }
        if (code == kKindText && (head & kLow5) == kTextStart) {
            // The byte count in one to four digits, then the bytes after the line and the byte that ends them. The
            // digits of eight bytes are told at once: a byte less '0' is a digit below 10, which its low seven bits
            // plus 0x76 keep below 0x80 (with no carry into the next byte) and which has no top bit of its own.
            if (end - q < 13) return back();
            const uint64_t bytes = Bytes8(q + 5), x = bytes ^ 0x3030303030303030ull;
            const uint64_t others = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
            const uint32_t digits = uint32_t(std::countr_zero(others)) / 8; // 8 when all eight are digits
            const uint8_t* p = q + 5 + digits;
            if (digits - 1 > 3 || *p != '\n') return back();
            const int32_t n = int32_t(KeyDigitsValue(bytes, digits));
            if (n >= end - (p + 1)) return back();
            text = p + 1;
            length = n;
            q = text + n + 1;
            continue;
        }
        if (near) {
            // The commonest attribute lines, taken as the attribute reader takes them.
            uint64_t key6 = head & kLow6, key7 = head & kLow7;
            std::string_view value;
            const uint8_t* next = nullptr;
            if ((key6 == kLineSizeStart || key6 == kTextSizeStart) && ShortValueLine(q + 6, value, next)) {
                (key6 == kLineSizeStart ? a.lineSize : a.textSize) = float(AttributeValueNumber(value));
                q = next;
                continue;
            }
            if ((key7 == kLineColorStart || key7 == kTextColorStart) && ShortValueLine(q + 7, value, next)) {
                (key7 == kLineColorStart ? a.lineColor : a.textColor) = AttributeValueWord(value);
                q = next;
                continue;
            }
        }
        // Any other line, split as the kind's reader splits it: an attribute line is taken as it takes it; a key the
        // kind's reader reads itself is left to it.
        r.position = uint32_t(q - image);
        if (ReadKeyLine(r) <= 0) return back();
        std::string_view key = SV(r.key);
        if (key == "End" || key == "rect" || key == "pt" || key == "line" || key == "curve" || key == "arrbeg" ||
            key == "arrend" || key == "dim" || key == "text" || key == "kind" || key == "count" || key == "inset")
            return back();
        ReadObjectAttribute(r, true);
        if (r.damaged) return back();
        q = image + r.position;
    }
    if (code == kKindText && length < 0) return back();
    r.position = r.runStart = r.runEnd = uint32_t(q - image);
    if (unmapped) MapRect(r.transform, v);
    if (code == kKindLine) {
        // A line's two points mapped as TransformPoints maps them; a curve's third point is not there.
        const AffineMatrix& m = r.transform;
        PlaceOnLayer(r);
        DocSetLineStyle(r);
        ObjNewLine(r.record, m.a * v[0] + m.tx, m.d * v[1] + m.ty, m.a * v[2] + m.tx, m.d * v[3] + m.ty, 0);
    } else if (code == kKindText) {
        TextItemHead item{};
        item.code = code;
        MakeText(r, item, v, text, length, 0);
    } else {
        MakeRect(r, code, v, 0, 0, 0);
    }
    return true;
}

bool DocReadObjectSection(KeyReader& r, GraphicRecord* g) {
    ObjectRun run = RunForObjects(r, g);
    KeyReaderResetAttributes(r);
    TransformSetScaleFlip(r.transform, 0, r.page[3], r.scale);
    int16_t layer = g->layer;
    for (;;) {
        run.Resume();
        if (QuickObject(r)) continue;
        // The kind's reader looks at the stream and the index as they stand.
        run.Pause();
        if (!Next(r)) break;
        if (KeyIs(r, "END")) {
            g->layer = layer;
            return true;
        }
        if (KeyIs(r, "Obj") && DocReadObjects(r, 0) == 0) break;
        if (r.damaged) break;
    }
    g->layer = layer;
    return false;
}

// Label fields take their symbol's kind and contact slots, which the file does not repeat. A page document's slots
// are the edition's own, given when the page is registered: until then its fields keep the slots the file names.
void DocLinkSymbolFields(GraphicRecord* g, int32_t from) {
    const bool slots = EditionCurrent() == Edition::Zarvo;
    uint32_t kind = 0, ref = 0, slot = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = from; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e) break;
        uint32_t code = e->status & 0xFF;
        if (code == kKindSymbolEnd) break;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (!item || !ItemFits(item) || ItemSize(item) < sizeof(FieldItemHead)) continue;
        constexpr size_t kArgument = offsetof(FieldItemHead, argument), kReference = offsetof(FieldItemHead, reference);
        uint32_t main = ItemCode(item) & 0xFF;
        if (main == kKindSymb || main == kKindWork) {
            kind = ItemU32(item, offsetof(SymbItem, kind));
            ref = ItemU32(item, offsetof(SymbItem, symbol));
        } else if (main >= 0xC1 && main <= 0xC4) {
            ItemSetU32(item, kArgument, kind);
        } else if (main == 0xC6) {
            if (slots) {
                slot = QueFindByOwner(slot, ref);
                ItemSetU32(item, kReference, slot);
            }
        } else if (main == kKindAns || (main >= 0xC7 && main <= 0xCD) || main == 0xCF) {
            ItemSetU32(item, kArgument, ItemU32(item, kArgument) + (kind & 0x1F00));
            if (main == 0xCF && slots) ItemSetU32(item, kReference, slot);
        } else if (main == 0xCE) {
            if (slots) ItemSetU32(item, kReference, slot);
        }
    }
}

bool InList(uint32_t n, std::initializer_list<uint32_t> values) {
    return std::find(values.begin(), values.end(), n) != values.end();
}

} // namespace

void DocConvertSymbolKinds(GraphicRecord* g, int32_t head) {
    if (!g || !(g->importWord & kGraphicConvertSymbolKinds)) return;
    constexpr uint32_t kStampOld = 0xC25F9320;
    constexpr uint32_t kFamilyET4 = FourCC('E', 'T', '4', 0) >> 8, kFamilyKT6 = FourCC('K', 'T', '6', 0) >> 8;
    uint32_t ref = 0, crossRef = 0, crossMain = 0;
    bool crossFound = false, bezToKen = false, numberBez = false;
    int bezNumber = 0;
    auto setKind = [&](uint8_t* item, uint32_t kind) {
        ItemSetU32(item, offsetof(SymbItem, kind), kind);
        if (ref >= 1 && ref <= SymRefCount() && SymRefGetKind(ref) != 0) SymRefSetKind(ref, kind);
    };
    int32_t n = ObjIndexCount(g);
    for (int32_t i = head + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & 0xFF) == kKindSymbolEnd) break;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (!item || !ItemFits(item)) continue;
        uint32_t code = ItemCode(item) & 0xFF;
        if (code == kKindSymb && ItemSize(item) >= sizeof(SymbItem)) {
            bezToKen = numberBez = false;
            auto ext = int32_t(ItemU32(item, offsetof(SymbItem, extension)));
            uint8_t* stream = GraphicExtData(g->extensions, ext);
            if (!stream || GraphicExtDataSize(g->extensions, ext) < 32) continue;
            uint32_t id = LoadU32(stream + 4), stamp = LoadU32(stream + 12), low = id & 0xFF;
            uint32_t kind = ItemU32(item, offsetof(SymbItem, kind));
            ref = ItemU32(item, offsetof(SymbItem, symbol));
            if ((id >> 8) == kFamilyET4 && ((low >= 9 && low <= 17) || InList(low, {20, 21, 30, 31, 32, 33}))) {
                if ((kind & 0xF7F) != 0x111) {
                    setKind(item, 0x1111);
                    // An older cross point named its PLC point in its text field; it now shows the point's tag.
                    bezToKen = !(kind & kSymOwnTag);
                }
                crossFound = true;
                crossRef = ref;
                crossMain = ref >= 1 && ref <= SymRefCount() ? SymRefGetMain(ref) : 0;
            } else if ((id >> 8) == kFamilyET4 && InList(low, {18, 19, 22, 24, 25, 39, 40, 41, 42, 68})) {
                if ((kind & 0xF7F) != 0x112) setKind(item, 0x1112);
            } else if (stamp == kStampOld && (id >> 8) == kFamilyKT6 && InList(low, {4, 5, 0x13})) {
                setKind(item, low == 4 ? 0x111 : (low == 5 ? 0x112 : 0x600));
                numberBez = true;
                bezNumber = 0;
            }
        } else if (code == 0xC8 && ItemSize(item) >= sizeof(FieldItemHead)) {
            if (bezToKen) {
                ItemSetU16(item, 0, uint16_t((ItemCode(item) & 0xFF00) | 0xC1));
                e->status = (e->status & ~0xFFu) | 0xC1;
                bezToKen = false;
            } else if (numberBez) {
                constexpr size_t kArgument = offsetof(FieldItemHead, argument);
                ItemSetU32(item, kArgument, (ItemU32(item, kArgument) & 0x1F00) | uint32_t(bezNumber));
                if (bezNumber >= 1 && ref >= 1 && ref <= SymRefCount() && SymRefGetKind(ref) != 0)
                    SymRefSetText(SymFieldStoredText(item), ref, bezNumber);
                ++bezNumber;
            }
        }
    }
    if (crossFound && crossRef > 0 && crossMain > 0) {
        SymRefLinkPlcPoint(crossRef, crossMain);
        GraphicMarkModified(g);
    }
}

namespace {

// Whether a text's block, at `offset` in the stream, starts with a text style whose line spacing is below single
// spacing (256/256), which the page's refresh raises.
bool TextSpacedBelowSingle(const uint8_t* base, int64_t length, uint32_t offset) {
    constexpr size_t kStyle = 8, kSpacing = kStyle + offsetof(TextStyleItem, lineSpacing);
    if (offset < kRecordArrayHeaderSize || int64_t(offset) + int64_t(kStyle + sizeof(TextStyleItem)) > length)
        return true;
    const uint8_t* block = base + offset;
    return ItemHeadIs(block + kStyle, kItemTextStyle, sizeof(TextStyleItem)) && LoadU16(block + kSpacing) < 256;
}

// The record whose read was finished last, when that read left nothing for the page's refresh to do.
const GraphicRecord* gSettledRead = nullptr;

// Bounds of every object; the symbols' kinds and label fields made whole. Each object's attribute items pass through
// the pen as its bounds are taken, so the pen is left as the page's last objects set it. True when every object is a
// plain block (a line, rectangle or oval, or a text laid out as stored, as the constructors write them), none carries
// a wire-trace mark and no text is spaced tighter than single: DocRefreshPageObjects would then change nothing.
bool DocFixObjects(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g);
    // Nothing below adds to the index or moves it (bounds, kinds and label fields are written in place), so its
    // entries are walked by pointer; an index whose records do not lie one after the other is walked by number.
    ObjectEntry* first = n > 0 ? ObjIndexEntry(g, 1) : nullptr;
    if (first && ObjIndexEntry(g, n) != first + (n - 1)) first = nullptr;
    if (!first) {
        for (int32_t i = 1; i <= n; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e) continue;
            ObjUpdateBounds(g, e);
            if ((e->status & 0xFF) == kKindBegSymbol) {
                DocConvertSymbolKinds(g, i);
                DocLinkSymbolFields(g, i + 1);
            }
        }
        return n == 0;
    }
    // The objects up to and including the next symbol head take their bounds in one run; the symbol's kinds and fields
    // are then made whole before the objects after it are looked at, which their kinds decide how. The facts for the
    // refresh are gathered on the way: a symbol head is never a plain block.
    int32_t plain = 0;
    uint32_t statuses = 0;
    bool narrow = false;
    for (int32_t i = 1; i <= n;) {
        // The blocks are read in place; a walked block or a symbol's fields may have moved the stream since the last
        // run.
        const uint8_t* base = DataBytes(g->stream);
        const int64_t length = int64_t(DataLength(g->stream));
        int32_t head = i;
        for (; head <= n; ++head) {
            const ObjectEntry& e = first[head - 1];
            if ((e.status & 0xFF) == kKindBegSymbol) break;
            statuses |= e.status;
            if (ObjStatusKind(e.status) == kKindText && !narrow) narrow = TextSpacedBelowSingle(base, length, e.offset);
        }
        int32_t last = std::min(head, n);
        plain += ObjUpdateBoundsOfEntries(g, first + (i - 1), last - i + 1);
        if (head <= n) {
            DocConvertSymbolKinds(g, head);
            DocLinkSymbolFields(g, head + 1);
        }
        i = last + 1;
    }
    return plain == n && !(statuses & TraceMark) && !narrow;
}

} // namespace

void DocReadFinish(GraphicRecord* g) {
    gSettledRead = DocFixObjects(g) ? g : nullptr;
    GraphicUpdateSelection(g);
    GraphicRefreshUnit(g);
}

bool DocReadSettled(const GraphicRecord* g) {
    return g && g == gSettledRead;
}

bool DocReadWrittenBmk(uint32_t& flags) {
    if (gWrittenBmk == kNoWrittenBmk) return false;
    flags = uint32_t(gWrittenBmk);
    return true;
}

namespace {

// The preview block's lines up to "END", its data stepped over.
void DocSkipPreview(KeyReader& r) {
    while (Next(r) && !KeyIs(r, "END"))
        if (KeyIs(r, "data")) {
            // "data 0" is written without a block line: there is nothing to step over.
            int32_t n = ValueInt(r);
            if (n != 0 && KeyReaderGetData(r, n) && n > 0) r.state |= 0x2000;
        }
}

} // namespace

void DocConvertOldText(int32_t release, ShortString& text) {
    if (release > 0) return;
    std::string out;
    if (LocaleDecodeToUTF8(SV(text), kTextEncodingMacRoman, out)) text = ShortStringFrom(out);
}

OSStatusCode DocReadImage(const uint8_t* image, int32_t size, GraphicRecord* g) {
    gWrittenBmk = kNoWrittenBmk;
    gSettledRead = nullptr;
    if (!image || size < 1 || !g) return kStatusFileDamaged;
    KeyReader r;
    KeyReaderInit(r, -1, image, size);
    r.record = g;
    r.extensions = g->extensions;
    g->coding = kTextEncodingUTF8;
    PenState saved = Pen;
    bool ok = true, ended = false;
    while (ok && Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "EOF") {
            ended = true;
            break;
        }
        if (key == "PREVIEW") {
            DocSkipPreview(r);
        } else if (key == "HEADER") {
            ok = DocReadHeader(r, g);
        } else if (key == "LAYERS") {
            ok = DocReadLayers(r, g);
        } else if (key == "EXTENSION") {
            ok = DocReadExtensions(r) > 0;
        } else if (key == "OBJECTS") {
            ok = DocReadObjectSection(r, g);
        }
        if (r.damaged) ok = false;
    }
    Pen = saved;
    if (r.flags & 0x8000) g->importWord |= kGraphicImportedDXF;
    return ok && ended ? kStatusOK : kStatusFileDamaged;
}
