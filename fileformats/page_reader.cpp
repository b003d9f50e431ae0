// Page file reader: fills an empty drawing record from a page file, then repairs what the file does not carry.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/page_file.h"
#include "fileformats/page_sections.h"
#include "fileformats/project_package.h"
#include "platform/file_io.h"
#include "render/bounds.h"
#include "render/line_styles.h"
#include "render/selection.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/debug.h"

namespace {

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

bool Next(KeyReader& r) {
    return ReadKeyLine(r) > 0 || r.key.length > 0;
}

int32_t ValueInt(const KeyReader& r) {
    return KeyReaderValueInt(r);
}

// ---- Pen state from the current attributes

void PenLine(KeyReader& r) {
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

void PenText(KeyReader& r) {
    const KeyReaderAttributes& a = r.attr;
    Pen.font = int32_t(int16_t(a.font));
    Pen.face = int32_t(a.face | (a.kern < 0 ? 0x20 : 0) | (a.kern > 0 ? 0x40 : 0));
    Pen.textSize = a.textSize;
    Pen.justification = uint16_t(a.textJust);
    Pen.lineSpacing = a.textLine == 0 ? 256 : uint16_t(std::lround(a.textLine * 256));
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
    std::vector<float> xy = std::vector<float>(2 * kReaderPointMax);
    int32_t count = 0; // from the counting line, bounded by the points read
    std::vector<FloatPoint> Take(const AffineMatrix& m) {
        TransformPoints(m, xy.data(), count);
        std::vector<FloatPoint> out(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k)
            out[size_t(k)] = {xy[size_t(2 * k)], xy[size_t(2 * k + 1)]};
        return out;
    }
};

void ReadPoints(KeyReader& r, Points& p) {
    int32_t announced = ValueInt(r);
    int32_t read = 0;
    KeyReaderReadPoints(r, p.xy.data(), &read);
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

bool ReadComp(KeyReader& r, uint16_t code) {
    uint8_t item[116] = {};
    StoreU16(item, code);
    StoreU16(item + 2, 116);
    float rect[4] = {0, 0, 0, 0};
    uint32_t label = 0, turn = 0;
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end" || key == "End") break;
        if (key == "comp")
            StoreU16(item, uint16_t(RailKindFromName(SV(r.value)) ? RailKindFromName(SV(r.value)) : code));
        else if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "color")
            StoreU32(item + 24, uint32_t(KeyNumberFromText(SV(r.value))));
        else if (key == "ort")
            StoreU32(item + 36, OrtFind(ShortStringFrom(SV(r.value), 30), 0));
        else if (key == "first")
            StoreI32(item + 28, ValueInt(r));
        else if (key == "count")
            StoreI32(item + 32, ValueInt(r));
        else if (key == "label")
            label = uint32_t(ValueInt(r)) & 0xFF;
        else if (key == "turn")
            turn = uint32_t(ValueInt(r));
        else if (key == "space")
            StoreF32(item + 44, float(KeyNumberFromText(SV(r.value))));
        else if (key == "width")
            StoreF32(item + 48, float(KeyNumberFromText(SV(r.value))));
        else if (key == "typ") {
            ShortString t = ShortStringFrom(SV(r.value), 63);
            item[52] = t.length;
            std::memcpy(item + 53, t.text, t.length);
        } else if (key == "layer" || key == "rotate")
            ReadObjectAttribute(r, true);
    }
    std::memcpy(item + 4, rect, 16);
    uint16_t kind = LoadU16(item);
    float width = LoadF32(item + 48);
    if (label == 0) label = width > 80 ? 90 : uint32_t(std::lround(width));
    if (turn == 0 && rect[3] > rect[2]) turn = 1;
    StoreU32(item + 40, label | (turn << 8));
    if (LoadU32(item + 24) == 0) StoreU32(item + 24, kind == 0xD1 ? 0xFFFFFF : 0x918F89);
    ObjAddItem(r.record, item);
    return !r.damaged;
}

int32_t ReadField(KeyReader& r, uint16_t code, std::string_view name) {
    FieldItemHead head{};
    head.code = code == 355 ? uint16_t(kKindAns) : code;
    float rect[4] = {0, 0, 0, 0}, point[2] = {0, 0};
    ShortString text;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, point);
        else if (key == "sym" || key == "que")
            head.reference = uint32_t(ValueInt(r));
        else if (key == "text")
            KeyReaderGetText(r, text, ValueInt(r));
        else if (key == "kind") {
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
        } else
            return false;
        return true;
    });
    head.frame = Rect(rect);
    if (code == 0xC8 && (head.argument & 0xF0) == 0) {
        head.code = uint16_t(0xC8 + (head.argument & 7));
        head.argument = 0;
    }
    if (code == 0xC1 && FieldCodeConversion() && r.symbolKind == 0x100) head.code = 0xC8;
    PlaceOnLayer(r);
    PenText(r);
    FloatPoint p{point[0], point[1]};
    if (code == 355)
        ObjNewAnsPoint(r.record, p, 0);
    else if (code == 0xC5)
        ObjNewAns(r.record, head, p, text, 0);
    else
        ObjNewField(r.record, head, text, Tag(name), 0);
    return ok ? 1 : 0;
}

int32_t ReadText(KeyReader& r, uint16_t code, uint32_t flags) {
    TextItemHead head{};
    head.code = code;
    float rect[4] = {0, 0, 0, 0};
    const uint8_t* text = nullptr;
    int32_t length = -1;
    bool ok = ReadBlock(r, [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "kind")
            head.fieldCode = uint16_t(code == 0xB9 ? SideFromName(SV(r.value)) : FeldKindFromName(SV(r.value)));
        else if (key == "text") {
            length = ValueInt(r);
            text = KeyReaderGetData(r, length);
            if (!text) length = -1;
        } else
            return false;
        return true;
    });
    if (length < 0 && code != 0xB8) return ok ? 1 : 0; // a text or memo without text makes no object
    if (length < 0) length = 0;
    length = std::min(length, 32000);
    head.frame = Rect(rect);
    head.length = int16_t(length);
    PlaceOnLayer(r);
    PenText(r);
    if (code == 0xB9) {
        PenFill(r);
        ObjNewMemo(r.record, head, text, flags);
    } else {
        ObjNewText(r.record, head, text, code == 0xAE ? FourCC('t', 'e', 'x', 't') : FourCC('f', 'e', 'l', 'd'), flags);
    }
    return ok ? 1 : 0;
}

int32_t ReadSymb(KeyReader& r, bool work) {
    uint8_t item[116] = {};
    float rect[4] = {0, 0, 0, 0}, point[2] = {0, 0};
    uint32_t kind = 0;
    ShortString typ;
    auto take = [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, point);
        else if (key == "kind")
            kind = SymKindFromName(SV(r.value));
        else if (key == "sym")
            StoreU32(item + 24, uint32_t(ValueInt(r)));
        else if (key == "ref" && !work)
            StoreU32(item + 32, uint32_t(ValueInt(r)));
        else if (key == "ext")
            StoreU32(item + 28, uint32_t(ValueInt(r)));
        else if (key == "typ")
            typ = ShortStringFrom(SV(r.value), 63);
        else if (work && key == "ort")
            StoreU32(item + 36, OrtFind(ShortStringFrom(SV(r.value), 30), 0));
        else if (work && key == "label")
            StoreU32(item + 40, LabelKindFromName(SV(r.value)));
        else if (work && key == "scale")
            StoreF32(item + 44, float(KeyNumberFromText(SV(r.value))));
        else if (work && key == "width")
            StoreF32(item + 48, float(KeyNumberFromText(SV(r.value))));
        else if (key == "lcolor" || key == "layer" || key == "rotate" || (work && key[0] == 't'))
            ReadObjectAttribute(r, true);
        else if (work && key == "end")
            return true;
        return true;
    };
    bool ok = true;
    if (work) {
        // The rail's own lines end at "end"; its components follow up to the object's "End".
        while (Next(r)) {
            if (KeyIs(r, "end") || KeyIs(r, "End")) break;
            take(SV(r.key));
            if (r.damaged) return 0;
        }
    } else {
        ok = ReadBlock(r, take, false);
    }
    std::memcpy(item + 4, rect, 16);
    StoreU32(item + 20, kind);
    uint32_t ref = LoadU32(item + 24);
    if (kind == 0) StoreU32(item + 24, ref = 0);
    int32_t size = work ? 116 : 100;
    if (!work) {
        if (kind & 0x800) {
            StoreU32(item + 32, ref);
            item[36] = typ.length;
            std::memcpy(item + 37, typ.text, typ.length);
        } else {
            size = 36;
        }
    } else {
        item[52] = typ.length;
        std::memcpy(item + 53, typ.text, typ.length);
    }
    StoreU16(item, work ? 0x8B2 : 0x8B1);
    StoreU16(item + 2, uint16_t(size));
    PlaceOnLayer(r);
    Pen.lineColor = r.attr.lineColor;
    if (ref) SymRefSetPoint(ref, point[0], point[1]);
    FloatPoint p{point[0], point[1]};
    r.symbolKind = kind;
    if (work) {
        PenText(r);
        ObjNewWork(r.record, item, p);
        while (Next(r)) {
            if (KeyIs(r, "End")) return 1;
            if (KeyIs(r, "comp")) {
                if (!ReadComp(r, uint16_t(RailKindFromName(SV(r.value)) ? RailKindFromName(SV(r.value)) : 0xD1)))
                    return 0;
            } else if (KeyIs(r, "fcolor")) {
                ReadObjectAttribute(r, true);
            }
            if (r.damaged) return 0;
        }
        return 0;
    }
    ObjNewSymb(r.record, item, p);
    return ok ? 1 : 0;
}

// A list table: the head lines up to "end" (at most 256 rows), then column blocks up to the object's "End".
int32_t ReadList(KeyReader& r, uint32_t flags) {
    uint8_t head[48] = {};
    std::vector<uint32_t> rows;
    float rect[4] = {0, 0, 0, 0};
    uint32_t kind = 0;
    while (Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "end" || key == "End") break;
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "kind")
            kind = ListKindFromName(SV(r.value));
        else if (key == "header")
            StoreF32(head + 20, float(KeyNumberFromText(SV(r.value))));
        else if (key == "height")
            StoreF32(head + 24, float(KeyNumberFromText(SV(r.value))));
        else if (key == "choice")
            StoreU16(head + 32, uint16_t(ListChoiceFromName(SV(r.value))));
        else if (key == "number")
            StoreI16(head + 34, int16_t(ValueInt(r)));
        else if (key == "columns")
            StoreI32(head + 44, ValueInt(r));
        else if (key == "first")
            StoreI32(head + 36, ValueInt(r));
        else if (key == "row" && rows.size() < 256)
            rows.push_back(uint32_t(ValueInt(r)));
        else if (key != "lst" && key != "count")
            ReadObjectAttribute(r, true);
        if (r.damaged) return 0;
    }
    std::memcpy(head + 4, rect, 16);
    StoreU32(head + 28, kind);
    StoreI32(head + 40, int32_t(rows.size()));
    StoreU16(head, 0xB6);
    PlaceOnLayer(r);
    Pen.lineWidth = r.attr.lineSize;
    Pen.lineColor = r.attr.lineColor;
    ObjNewList(r.record, head, rows.data(), flags);
    KeyReaderAttributes& a = r.attr;
    while (Next(r)) {
        if (KeyIs(r, "End")) return 1;
        if (!KeyIs(r, "column")) continue;
        uint8_t column[48] = {};
        StoreU32(column + 8, ListColumnFromName(SV(r.value), kind, 0) & 0xFF);
        const uint8_t* title = nullptr;
        int32_t length = 0;
        bool inTitle = false;
        while (Next(r)) {
            std::string_view key = SV(r.key);
            if (key == "end" || key == "End") break;
            if (key == "width")
                StoreF32(column + 4, float(KeyNumberFromText(SV(r.value))));
            else if (key == "title") {
                inTitle = true;
                StoreU16(column + 12, uint16_t(a.font));
                StoreU16(column + 14, uint16_t(a.face));
                StoreF32(column + 16, a.textSize);
                StoreU32(column + 20, a.textJust);
                StoreU32(column + 24, a.textColor);
            } else if (key == "tlines")
                StoreI16(column + 38, int16_t(ValueInt(r)));
            else if (key == "text") {
                length = std::clamp(ValueInt(r), 0, 255);
                title = KeyReaderGetData(r, ValueInt(r));
                if (!title) return 0;
            } else
                ReadObjectAttribute(r, true);
            if (r.damaged) return 0;
        }
        (void)inTitle;
        StoreU16(column + 28, uint16_t(a.font));
        StoreU16(column + 30, uint16_t(a.face));
        StoreF32(column + 32, a.textSize);
        StoreU16(column + 36, uint16_t(a.textJust));
        StoreU32(column + 40, a.textColor);
        StoreI16(column + 46, int16_t(length));
        ObjAddColumn(r.record, column, title);
    }
    return 0;
}

int32_t SkipObject(KeyReader& r) {
    return ReadBlock(r, [](std::string_view) { return false; }) ? 1 : 0;
}

} // namespace

int32_t DocReadObjects(KeyReader& r, uint32_t addedFlags) {
    GraphicRecord* g = r.record;
    std::string_view value = SV(r.value);
    ShortString kind;
    uint32_t flags = addedFlags;
    size_t index = 0;
    bool first = true;
    while (index < value.size()) {
        ShortString part;
        index = NameNextToken(value, index, part);
        if (first) {
            kind = part;
            first = false;
        } else if (SV(part) == "lck") {
            flags |= kStatusLocked;
        } else if (SV(part) == "arr") {
            flags |= 0x400;
        }
    }
    std::string_view name = SV(kind);
    KeyReaderAttributes& a = r.attr;
    float rect[4] = {0, 0, 0, 0}, point[2] = {0, 0};
    auto rectOrPoint = [&](std::string_view key) {
        if (key == "rect")
            KeyReaderReadRectMapped(r, rect);
        else if (key == "pt")
            KeyReaderReadPointMapped(r, point);
        else
            return false;
        return true;
    };
    if (name == "Point") {
        bool ok = ReadBlock(r, [&](std::string_view key) {
            return key == "pnt" ? (KeyReaderReadPointMapped(r, point), true) : rectOrPoint(key);
        });
        PlaceOnLayer(r);
        Pen.lineWidth = a.lineSize;
        Pen.lineColor = a.lineColor;
        ObjNewPoint(g, {point[0], point[1]}, flags);
        return ok;
    }
    if (name == "Line" || name == "Curve") {
        a.arrowBegin = a.arrowEnd = 0;
        float v[6] = {0, 0, 0, 0, 0, 0};
        bool dim = false;
        bool ok = ReadBlock(r, [&](std::string_view key) {
            if (key == "line" || key == "curve") {
                for (float& x : v)
                    x = KeyReaderNextNumber(r);
            } else if (key == "arrbeg" || key == "arrend") {
                ReadObjectAttribute(r, true);
                flags |= 0x400;
            } else if (key == "dim") {
                dim = true;
            } else
                return false;
            return true;
        });
        if (dim) a.arrowBegin |= 0x4000;
        TransformPoints(r.transform, v, 3);
        PlaceOnLayer(r);
        PenLine(r);
        if (flags & 0x400) {
            PenText(r);
            PenArrows(r);
        }
        if (name == "Curve") {
            const float pts[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
            ObjNewCurve(g, pts, flags);
        } else if ((flags & 0x400) && (a.arrowBegin & 0x4000)) {
            ObjNewMeasureLine(g, v[0], v[1], v[2], v[3], nullptr, flags);
        } else {
            ObjNewLine(g, v[0], v[1], v[2], v[3], flags);
        }
        return ok;
    }
    if (name == "Rect" || name == "RRect" || name == "Oval" || name == "Form") {
        a.radius = 0;
        uint16_t corners = 0;
        float inset = 0;
        bool ok = ReadBlock(r, [&](std::string_view key) {
            if (key == "count" && name == "Form")
                corners = uint16_t(ValueInt(r));
            else if (key == "inset" && name == "Form")
                inset = float(KeyNumberFromText(SV(r.value)));
            else
                return rectOrPoint(key);
            return true;
        });
        PlaceOnLayer(r);
        PenLine(r);
        PenFill(r);
        FloatRect f = Rect(rect);
        if (name == "Oval")
            ObjNewOval(g, f, flags);
        else if (name == "Form")
            ObjNewForm(g, f, corners, uint16_t(std::lround(inset * r.scale * 256)), flags);
        else if (a.radius != 0)
            ObjNewRRect(g, f, a.radius, flags);
        else
            ObjNewRect(g, f.x, f.y, f.w, f.h, flags);
        return ok;
    }
    if (name == "Arc") {
        a.arrowBegin = a.arrowEnd = 0;
        float start = 0, sweep = 0;
        bool dim = false;
        bool ok = ReadBlock(r, [&](std::string_view key) {
            if (key == "ang")
                start = float(KeyNumberFromText(SV(r.value)));
            else if (key == "arc")
                sweep = float(KeyNumberFromText(SV(r.value)));
            else if (key == "arrbeg" || key == "arrend") {
                ReadObjectAttribute(r, true);
                flags |= 0x400;
            } else if (key == "dim")
                dim = true;
            else
                return rectOrPoint(key);
            return true;
        });
        if (dim) a.arrowBegin |= 0x4000;
        PlaceOnLayer(r);
        PenLine(r);
        PenFill(r);
        if (flags & 0x400) {
            PenText(r);
            PenArrows(r);
        }
        if ((flags & 0x400) && (a.arrowBegin & 0x4000))
            ObjNewMeasureArc(g, Rect(rect), start, sweep, nullptr, flags);
        else
            ObjNewArc(g, Rect(rect), start, sweep, flags);
        return ok;
    }
    if (name == "Poly" || name == "CPath" || name == "QPath" || name == "SPath" || name == "Free") {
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
        PenLine(r);
        PenFill(r);
        int32_t n = int32_t(p.size());
        if (name == "Poly") {
            if (a.radius > 0)
                ObjNewPolyRadius(g, p.data(), n, a.radius * r.scale, flags);
            else
                ObjNewPoly(g, p.data(), n, 0xA8, flags);
        } else if (name == "SPath") {
            ObjNewPath(g, p.data(), n, 0x2A9, flags);
        } else {
            ObjNewFilledPath(g, p.data(), n, name == "CPath" ? 0x1A9 : name == "QPath" ? 0xA9 : 0xAA, flags);
        }
        return ok;
    }
    if (name == "Pict") {
        PictItem item{0x8AC, 32, {}, 0, 0, 0};
        bool hasPoint = false;
        bool ok = ReadBlock(r, [&](std::string_view key) {
            if (key == "type")
                item.type = ExtensionKindFromText(SV(r.value));
            else if (key == "ext")
                item.extension = uint32_t(ValueInt(r));
            else if (key == "pt") {
                KeyReaderReadPointMapped(r, point);
                hasPoint = true;
            } else
                return rectOrPoint(key);
            return true;
        });
        item.frame = Rect(rect);
        PlaceOnLayer(r);
        if (item.type == kExtStream) {
            Pen.lineColor = a.lineColor;
            ObjNewPictWithRef(g, reinterpret_cast<const uint8_t*>(&item), {point[0], point[1]}, flags);
        } else {
            (void)hasPoint;
            ObjNewPict(g, item, flags);
        }
        return ok;
    }
    if (name == "Text") return ReadText(r, 0xAE, flags);
    if (name == "Feld") return ReadText(r, 0xB8, flags);
    if (name == "Memo") return ReadText(r, 0xB9, flags);
    if (name == "Logo") {
        uint8_t item[32] = {};
        bool ok = ReadBlock(r, [&](std::string_view key) {
            if (key == "sign")
                StoreU32(item + 20, SymbolIdFromText(SV(r.value)));
            else if (key == "align")
                StoreI32(item + 24, ValueInt(r));
            else if (key == "logo")
                StoreI32(item + 28, ValueInt(r));
            else if (key == "layer" || key == "rotate")
                return false;
            else if (!rectOrPoint(key))
                return true;
            return true;
        });
        std::memcpy(item + 4, rect, 16);
        PlaceOnLayer(r);
        ObjNewLogo(g, item, flags);
        return ok;
    }
    if (name == "SBeg" || name == "GBeg") {
        bool ok = ReadBlock(r, [&](std::string_view key) {
            if (key == "bound")
                KeyReaderReadRectMapped(r, rect);
            else if (key == "layer" || key == "rotate")
                return false;
            return true;
        });
        PlaceOnLayer(r);
        if (name == "SBeg")
            ObjNewSymbolBegin(g, Rect(rect), a.rotation, flags);
        else
            MakeGroupBegin(g, Rect(rect), a.rotation, flags);
        return ok;
    }
    if (name == "SEnd" || name == "GEnd") {
        bool ok = ReadBlock(r, [](std::string_view) { return true; });
        if (name == "SEnd")
            ObjNewSymbolEnd(g);
        else
            MakeGroupEnd(g);
        return ok;
    }
    if (name == "Symb") return ReadSymb(r, false);
    if (name == "List") return ReadList(r, flags);
    if (name == "Work") return ReadSymb(r, true);
    if (name == "Comp" || name == "Rail" || name == "Cond") {
        uint16_t code = name == "Cond" ? 0xD2 : 0xD1;
        bool ok = ReadComp(r, code);
        // The component ends at its "end"; the object block then closes.
        while (ok && Next(r) && !KeyIs(r, "End")) {
        }
        return ok && !r.damaged;
    }
    static constexpr struct {
        const char* name;
        uint16_t code;
    } fields[] = {{"sKen", 0xC1}, {"sAnl", 0xC2}, {"sOrt", 0xC3}, {"sLge", 0xC4}, {"sAns", 0xC5}, {"sQue", 0xC6},
                  {"sTyp", 0xC7}, {"sBez", 0xC8}, {"sTx1", 0xC9}, {"sTx2", 0xCA}, {"sTx3", 0xCB}, {"sTx4", 0xCC},
                  {"sBem", 0xCD}, {"qPin", 0xCE}, {"qBez", 0xCF}, {"sPnt", 355}};
    for (const auto& f : fields)
        if (name == f.name) return ReadField(r, f.code, name);
    KeyReaderReportUnknown("DocReadObjects", r.key, r.value);
    return SkipObject(r);
}

namespace {

bool ReadHeader(KeyReader& r, GraphicRecord* g) {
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
            g->createDate = DateParseYMD(r.value);
        else if (key == "modify")
            g->modifyDate = DateParseYMD(r.value);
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
            g->dateFormat = r.value.length ? int16_t(DateGetFormatIndex(r.value)) : 0;
        } else if (key == "grid")
            g->grid = GridFromName(value);
        // The page's own label visibility is kept; the project words that follow are only informative.
        else if (key == "hide")
            g->flags = HideFromName(value);
        else if (key == "coding")
            g->coding = value == "MacRoman" ? kTextEncodingMacRoman : kTextEncodingUTF8;
    }
    if (g->unit == 0 && g->grid == 4.0f) g->grid = 5.0f;
    std::memcpy(&g->page, r.page, 16);
    std::memcpy(&g->draw, r.draw, 16);
    std::memcpy(&g->pfad, r.paths, 16);
    std::memcpy(&g->null, r.zero, 8);
    return KeyIs(r, "END");
}

bool ReadLayers(KeyReader& r, GraphicRecord* g) {
    while (Next(r)) {
        if (KeyIs(r, "END")) return true;
        if (!KeyIs(r, "Layer")) continue;
        GraphicLayer layer{};
        ShortString name;
        while (Next(r)) {
            std::string_view key = SV(r.key), value = SV(r.value);
            if (key == "End") break;
            if (key == "state") {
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
                layer.bits = bits;
            } else if (key == "flags")
                layer.flags = int16_t(KeyNumberFromText(value));
            else if (key == "color")
                layer.color = int16_t(ValueInt(r));
            else if (key == "ltype")
                layer.lType = int16_t(ValueInt(r));
            else if (key == "lsize")
                layer.lsize = int16_t(ValueInt(r));
            else if (key == "name")
                name = r.value;
        }
        ShortString all;
        GetListText(all, 3, 22, -1);
        if (all.length && PStringEqual(all, name)) GetListText(name, 3, 22, 0);
        LayerAdd(g, layer, name);
        if (layer.bits & kLayerDXF) r.flags |= 0x8000;
        if (r.damaged) return false;
    }
    return false;
}

bool ReadObjectSection(KeyReader& r, GraphicRecord* g) {
    KeyReaderResetAttributes(r);
    TransformSetScaleFlip(r.transform, 0, r.page[3], r.scale);
    int16_t layer = g->layer;
    while (Next(r)) {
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

// Label fields take their symbol's kind and contact slots, which the file does not repeat.
void LinkSymbolFields(GraphicRecord* g, int32_t from) {
    uint32_t kind = 0, ref = 0, slot = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = from; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e) break;
        uint32_t code = e->status & 0xFF;
        if (code == kKindSymbolEnd) break;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (!item || LoadU16(item + 2) < 28) continue;
        uint32_t main = LoadU16(item) & 0xFF;
        if (main == 0xB1 || main == 0xB2) {
            kind = LoadU32(item + 20);
            ref = LoadU32(item + 24);
        } else if (main >= 0xC1 && main <= 0xC4) {
            StoreU32(item + 20, kind);
        } else if (main == 0xC6) {
            slot = QueFindByOwner(slot, ref);
            StoreU32(item + 24, slot);
        } else if (main == 0xC5 || (main >= 0xC7 && main <= 0xCD) || main == 0xCF) {
            StoreU32(item + 20, LoadU32(item + 20) + (kind & 0x1F00));
            if (main == 0xCF) StoreU32(item + 24, slot);
        } else if (main == 0xCE) {
            StoreU32(item + 24, slot);
        }
    }
}

} // namespace

void DocReadFinish(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e) continue;
        ObjUpdateBounds(g, e);
        if ((e->status & 0xFF) == kKindBegSymbol) LinkSymbolFields(g, i + 1);
    }
    GraphicUpdateSelection(g);
    GraphicRefreshUnit(g);
}

OSStatusCode DocReadImage(const uint8_t* image, int32_t size, GraphicRecord* g) {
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
            while (Next(r) && !KeyIs(r, "END"))
                if (KeyIs(r, "data")) {
                    int32_t n = ValueInt(r);
                    if (KeyReaderGetData(r, n) && n > 0) r.state |= 0x2000;
                }
        } else if (key == "HEADER") {
            ok = ReadHeader(r, g);
        } else if (key == "LAYERS") {
            ok = ReadLayers(r, g);
        } else if (key == "EXTENSION") {
            ok = DocReadExtensions(r) > 0;
        } else if (key == "OBJECTS") {
            ok = ReadObjectSection(r, g);
        }
        if (r.damaged) ok = false;
    }
    Pen = saved;
    if (r.flags & 0x8000) g->importWord |= kGraphicImportedDXF;
    return ok && ended ? kStatusOK : kStatusFileDamaged;
}

OSStatusCode DocRead(int32_t fd, GraphicRecord* g) {
    FileSeek(fd, 0, kFileSeekSet);
    DataBuffer* data = FileReadAll(fd);
    if (!data) return kStatusFileDamaged;
    OSStatusCode status = DocReadImage(DataBytes(data), int32_t(DataLength(data)), g);
    ReleaseRef(data);
    return status;
}

OSStatusCode DocReadFile(const std::string& url, GraphicRecord* g) {
    int32_t fd = URLOpenFile(url, kFileReadOnly);
    if (fd < 0) return kStatusCannotOpen;
    uint8_t header[kFileHeaderSize];
    OSStatusCode status = kStatusCannotOpen;
    if (FileReadHeader(fd, header) == kFileVersionText) {
        status = DocRead(fd, g);
        if (status == kStatusOK) DocReadFinish(g);
    }
    FileClose(fd);
    return status;
}

OSStatusCode DocReadPage(const std::string& folder, GraphicRecord* g, int32_t n) {
    ShortString name = PageFileName(n);
    int32_t fd = FolderOpenFile(folder, name, kFileReadOnly);
    OSStatusCode status = kStatusCannotOpen;
    if (fd >= 0) {
        uint8_t header[kFileHeaderSize];
        if (FileReadHeader(fd, header) == kFileVersionText) {
            status = DocRead(fd, g);
            if (status == kStatusOK) DocReadFinish(g);
        }
        FileClose(fd);
    }
    if (status != kStatusOK) AlertFileErrorText(folder, 5120, status, name);
    return status;
}

OSStatusCode DocReadProjectPage(GraphicRecord* g, int32_t n) {
    if (pro.url.empty()) return kStatusSilent;
    return DocReadPage(pro.url, g, n);
}

DataBuffer* DocReadPreview(int32_t fd) {
    FileSeek(fd, 0, kFileSeekSet);
    uint8_t header[kFileHeaderSize];
    if (FileReadHeader(fd, header) != kFileVersionText) return nullptr;
    int64_t fileSize = FileGetSize(fd);
    FileSeek(fd, kFileHeaderSize, kFileSeekSet);
    ShortString key, value;
    if (FileReadKeyLine(fd, key, value) <= 0 || SV(key) != "PREVIEW") return nullptr;
    for (int lines = 0; lines < 16; ++lines) {
        if (FileReadKeyLine(fd, key, value) <= 0 || SV(key) == "END") return nullptr;
        if (SV(key) != "data") continue;
        int64_t n = int64_t(KeyNumberFromText(SV(value)));
        int64_t at = FileSeek(fd, 0, kFileSeekCurrent);
        if (n < 1 || at < 0 || n > fileSize - at) return nullptr; // the count must lie inside the file
        DataBuffer* data = DataCreate(size_t(n));
        DataSetLength(data, size_t(n));
        if (FileIORead(fd, DataBytes(data), n) != n) return ReleaseRef(data);
        return data;
    }
    return nullptr;
}

DataBuffer* DocReadPagePreview(const std::string& folder, int32_t fileNumber) {
    if (fileNumber < 1) return nullptr;
    int32_t fd = FolderOpenFile(folder, PageFileName(fileNumber), kFileReadOnly);
    if (fd < 0) return nullptr;
    DataBuffer* data = DocReadPreview(fd);
    FileClose(fd);
    return data;
}
