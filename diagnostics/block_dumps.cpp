// Object blocks in the diagnostics viewer: the raw listing of a block item by item, and the dump of an object by
// its kind, which applies the attribute items to the pen and prints each main item with the pen's values. Both
// walk the items inside the bytes the caller may read: a damaged size word ends the walk.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/attribute_items.h"
#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/symbol_id.h"
#include "core/text_measure.h"
#include "diagnostics/app_info.h"
#include "platform/text.h"
#include "render/line_styles.h"

namespace {

// Turns one object block into text in two ways, both driven by the bounded walk of the Items
// class. AppInfoDumpObjectBlock lists the items as stored, with the values of attribute items
// where they occur. AppInfoDumpObject instead lets attribute items change the global pen and
// prints, at a main item, the pen as it stands by then, so the order of items decides what is
// shown. The pen is saved before the walk and restored after it. Symbol and field sections also
// leave their table indexes in the viewer state for later topic changes.
constexpr std::string_view kDegree = "\xC2\xB0";

// The items of a block inside `limit` bytes: the block's own size word, when smaller, bounds them further.
class Items {
public:
    // A null block or one with fewer than 8 readable bytes leaves end_ at 0, which Valid reports.
    // A size word of 200 with 64 readable bytes gives an end of 64; a size word of 4 gives 4 and
    // is not valid either.
    Items(const uint8_t* block, size_t limit) : block_(block) {
        if (!block || limit < 8) return;
        size_t size = LoadU32(block);
        end_ = std::min(size, limit);
    }
    // Items start after the 8 bytes that hold the size word and the type code. A block of just
    // those 8 bytes has no first item, so the walk ends at once.
    const uint8_t* First() const { return Whole(block_ ? block_ + 8 : nullptr); }
    // The next item, none at the end item or at a damaged one.
    const uint8_t* Next(const uint8_t* item) const { return Whole(item + ItemSize(item)); }
    // Callers check this before they read the size word and type code themselves.
    bool Valid() const { return end_ >= 8; }

private:
    // Passes an item on when it lies wholly inside the bounds, and gives null otherwise, which
    // ends the loops. Next can read the size of the item it is given because that item went
    // through here before.
    const uint8_t* Whole(const uint8_t* item) const {
        if (!item || end_ < 8) return nullptr;
        size_t at = size_t(item - block_);
        // The four bytes of the item head have to be inside the bounds before the size can be read
        // from them.
        if (at + 4 > end_) return nullptr;
        size_t size = ItemSize(item);
        // A size below 4 could leave the walk standing on the same item for good, and one that is
        // no multiple of 4 would put the next item off its alignment. With an end of 40, an item
        // at 32 that claims 12 bytes would reach 44 and is refused.
        if (size < 4 || (size & 3) || at + size > end_ || ItemCode(item) == kItemEnd) return nullptr;
        return item;
    }
    const uint8_t* block_;
    size_t end_ = 0;
};

std::string Num(double v) {
    return AppInfoNumber(v);
}

// Bytes of an item as text: from `at`, `n` of them, cut to the item and to 255.
std::string ItemBytesText(const uint8_t* item, size_t at, size_t n) {
    size_t size = ItemSize(item);
    // Keeps size - at below from wrapping around when the item is too short to have any text.
    if (at >= size) return {};
    // The length word of a damaged item may claim too much: with an item of 40 bytes and text from
    // 24, a stored length of 30 is cut to 16.
    n = std::min({n, size - at, size_t(255)});
    return std::string(reinterpret_cast<const char*>(item + at), n);
}

// ---- Payload printers shared by the listing and the object dump ----

void PointPrinter(AppInfoBlock& block, const uint8_t* item) {
    block.Number("x", ItemF32(item, 4)).Number("y", ItemF32(item, 8));
}

void FramePrinter(AppInfoBlock& block, const uint8_t* item) {
    block.Number("x", ItemF32(item, 4))
        .Number("y", ItemF32(item, 8))
        .Number("w", ItemF32(item, 12))
        .Number("h", ItemF32(item, 16));
}

// ---- The raw listing ----

struct ListingName {
    uint8_t code;
    const char* name;
    bool frame; // frame printer, else point printer
};
constexpr ListingName kListingNames[] = {
    {0xA1, "Point ", false},   {0xA2, "Line ", false},     {0xA3, "Curve ", false}, {0xA4, "Rect ", true},
    {0xA5, "RRect ", true},    {0xA6, "Oval ", true},      {0xA7, "Arc ", true},    {0xA8, "Poly ", false},
    {0xA9, "Path ", false},    {0xAA, "Free ", false},     {0xAB, "Form ", true},   {0xAC, "Pict ", true},
    {0xAE, "Text ", true},     {0xB1, "Symbol ", true},    {0xB2, "Work ", true},   {0xB6, "List ", true},
    {0xB8, "Feld ", true},     {0xB9, "Memo ", true},      {0xBA, "Logo ", true},   {0xC1, "Ken", true},
    {0xC2, "Anl", true},       {0xC3, "Ort", true},        {0xC4, "Lge", true},     {0xC5, "Ans", true},
    {0xC6, "Que", true},       {0xC7, "Typ", true},        {0xC8, "Bez", true},     {0xC9, "Tx1", true},
    {0xCA, "Tx2", true},       {0xCB, "Tx3", true},        {0xCC, "Tx4", true},     {0xCD, "All", true},
    {0xCE, "QuePin", true},    {0xCF, "QueBez", true},     {0xD1, "Rail ", true},   {0xD2, "Cond ", true},
    {0x83, "begGroup ", true}, {0x84, "begSymbol ", true},
};

const ListingName* ListingNameOf(uint16_t code) {
    // The low byte alone is compared, so flag bits in the upper byte do not hide an item's name. A
    // code without a row gives null, and the listing then shows just its code and size.
    for (const ListingName& n : kListingNames)
        if (n.code == (code & 0xFF)) return &n;
    return nullptr;
}

// The item is printed as stored and the pen is not touched, unlike in the object dump. Values are
// read at fixed offsets from the item start, and the item code decides their type.
void ListAttribute(AppInfoBlock& block, const uint8_t* item) {
    auto i16 = [&](size_t at) { return Num(ItemI16(item, at)); };
    auto f32 = [&](size_t at) { return Num(ItemF32(item, at)); };
    auto hex8 = [&](size_t at) { return AppInfoHex8(ItemU32(item, at)); };
    switch (ItemCode(item)) {
    case 19:
        block.Line("rotate: ", f32(4));
        break;
    case 22:
        block.Line("radius: ", f32(4));
        break;
    case 32:
        block.Line("lineStyle.dash: ", i16(4))
            .Line("lineStyle.caps: ", i16(6))
            .Line("lineStyle.size: ", f32(8))
            .Line("lineStyle.color: ", hex8(12));
        break;
    case 33:
        block.Line("lineStyle.dash: ", i16(4)).Line("lineStyle.caps: ", i16(6));
        break;
    case 34:
        block.Line("lineSize: ", f32(4));
        break;
    case 36:
        block.Line("lineColor: ", hex8(4));
        break;
    case 38:
        block.Line("lineArrow.fore: ", i16(4)).Line("lineArrow.back: ", i16(6));
        break;
    case 48:
        block.Line("fillStyle.kind: ", i16(4)).Line("fillStyle.wide: ", i16(6)).Line("fillStyle.color: ", hex8(8));
        break;
    case 49:
        block.Line("fillStyle.kind: ", i16(4)).Line("fillStyle.wide: ", i16(6));
        break;
    case 52:
        block.Line("fillColor: ", hex8(4));
        break;
    case 64:
        // The line value is divided as an integer, so a stored 384 prints as 1.
        block.Line("textStyle.font: ", i16(4))
            .Line("textStyle.face: ", i16(6))
            .Line("textStyle.size: ", f32(8))
            .Line("textStyle.just: ", i16(12))
            .Line("textStyle.line: ", Num(ItemI16(item, 14) / 256))
            .Line("textStyle.color: ", hex8(16));
        break;
    case 65:
        block.Line("textStyle.font: ", i16(4)).Line("textStyle.face: ", i16(6));
        break;
    case 66:
        block.Line("textSize: ", f32(4));
        break;
    case 67:
        block.Line("textView.just: ", i16(4)).Line("textView.line: ", i16(6));
        break;
    case 68:
        block.Line("textColor: ", hex8(4));
        break;
    case 98:
        // Line ends the label's line and returns the block, so the coordinates follow on lines of
        // their own.
        PointPrinter(block.Line("SymRef pt "), item);
        break;
    case 99:
        PointPrinter(block.Line("AnsRef pt "), item);
        break;
    case 102:
        block.Line("Column ");
        break;
    case 355:
        PointPrinter(block.Line("AnsPnt pt "), item);
        break;
    // An attribute without a case still shows in the listing through the code and size line its
    // caller wrote.
    default:
        break;
    }
}

} // namespace

void AppInfoDumpObjectBlock(std::string& text, const uint8_t* block, size_t limit) {
    Items items(block, limit);
    if (!items.Valid()) return;
    AppInfoBlock head;
    // The size is the block's own word, even where the walk stops earlier because fewer bytes may
    // be read. A size much larger than the listed items hints at that.
    head.Add("TYPE: ").Add(AppInfoCode(LoadU32(block + 4))).Add("    SIZE: ").Add(Num(LoadU32(block))).CR();
    AppInfoAppend(text, head);
    for (const uint8_t* item = items.First(); item; item = items.Next(item)) {
        uint16_t code = ItemCode(item);
        // A fresh block per item gives it the full 255 bytes, however many items came before. The
        // CR at its start sets it apart from the previous item.
        AppInfoBlock b;
        b.CR().Add("Code: ").Add(AppInfoHex4(code)).Add(" Size: ").Add(Num(double(ItemSize(item)))).CR();
        if (ItemIsMain(code)) {
            if (const ListingName* name = ListingNameOf(code)) {
                b.Line(name->name);
                name->frame ? FramePrinter(b, item) : PointPrinter(b, item);
            }
        } else {
            ListAttribute(b, item);
        }
        AppInfoAppend(text, b);
    }
}

// ---- The object dump ----

namespace {

// What one object dump carries from item to item. Both g and state may be null: without g no
// extension name is looked up, and without state no index is remembered. The methods print from
// the global pen, so the caller has to apply the attribute items before it calls Section.
struct ObjectDump {
    std::string& text;
    GraphicRecord* g;
    AppInfosState* state;
    // The latest reference point met in the walk. It stays at 0, 0 until such an item comes and is
    // not reset between main items.
    FloatPoint reference{0, 0};

    void AppInfoItemHead(AppInfoBlock& b, std::string_view name, const uint8_t* item) {
        b.Add(name).Add(" ").Add(AppInfoHex4(ItemCode(item))).Add(" ").Add(Num(double(ItemSize(item)))).CR();
    }
    void Rotate(AppInfoBlock& b) { b.Line("rotate", Num(Pen.rotation) + std::string(kDegree)); }
    void AppInfoPrintLineStyle(AppInfoBlock& b) {
        b.Number("LineDash", Pen.lineKind)
            .Number("LineCaps", Pen.lineCaps)
            .Number("LineSize", Pen.lineWidth)
            .Line("LineColor ", AppInfoHex8(Pen.lineColor));
    }
    void AppInfoPrintFillStyle(AppInfoBlock& b) {
        // The top four bits of the kind choose how the rest is read. Kind 0x1003 is hatch 3 with
        // the wide word as its factor, while a kind below 0x1000 is itself the pattern number. The
        // raw words are printed first, so a kind without a case can still be read.
        uint16_t kind = Pen.fillKind, wide = Pen.fillWide;
        b.Line("FillKind ", AppInfoHex4(kind)).Line("FillWide ", AppInfoHex4(wide));
        switch (kind & 0xF000) {
        case 0:
            b.Number("Pattern", kind);
            break;
        case 0x1000:
            b.Number("Hatch  ", kind & 0xFF).Number("Factor ", wide);
            break;
        case 0x2000:
            b.Line("Gradient ", AppInfoHex4(kind));
            break;
        case 0x6000:
        case 0x7000:
            b.Line("Gradient loc ", AppInfoHex4(kind)).Line("Gradient pnt ", AppInfoHex4(wide));
            break;
        default:
            break;
        }
        b.Line("FillColor ", AppInfoHex8(Pen.fillColor));
    }
    void AppInfoPrintTextStyle(AppInfoBlock& b) {
        b.Number("font", Pen.font)
            .Number("face", Pen.face)
            .Number("size", Pen.textSize)
            .Line("color ", AppInfoHex8(Pen.textColor))
            .Number("just", Pen.justification)
            .Number("line", int32_t(Pen.lineSpacing) / 256);
        // The font is made just to measure its capital height, and it has to be released here.
        // Without a font the height line is left out.
        if (TextFont* font = FontCreateCTFont(Pen.font, Pen.face, Pen.textSize)) {
            b.Number("Height", TextFontGetCapHeight(font));
            TextFontRelease(font);
        }
    }
    void Arrows(AppInfoBlock& b) {
        b.Line("ArrowBeg ", AppInfoHex4(Pen.beginArrow)).Line("ArrowEnd ", AppInfoHex4(Pen.endArrow));
    }
    void AppInfoPrintSymKind(AppInfoBlock& b, uint32_t k);
    // The label field's name and the line end.
    void AppInfoPrintFieldName(AppInfoBlock& b, uint8_t code) {
        static constexpr const char* kFields[] = {"",     " Ken", " Anl", " Ort", " Lge", " Ans", " Que",    " Typ",
                                                  " Bez", " Tx1", " Tx2", " Tx3", " Tx4", " All", " QuePin", " QueBez"};
        // The mask keeps the index inside the 16 names. Code 0xC6 gives 6, " Que", and 0xC0 gives
        // the empty name.
        b.Add(kFields[code & 15]).CR();
    }
    // The last item printed wins: when a block holds several symbols, the viewer state keeps the
    // index of the final one.
    void Remember(int32_t topic, int32_t index) {
        if (state) state->remembered[topic] = index;
    }
    // Clearing lets the caller go on with the same block and a new allowance of 255 bytes.
    void Emit(AppInfoBlock& b) {
        AppInfoAppend(text, b);
        b.Clear();
    }
    // The object's own text as a block of its own, without line end.
    void OwnText(AppInfoBlock& b, std::string bytes) {
        // The fields collected so far go out first, so that the object's text does not compete
        // with them for the 255 bytes of a block.
        Emit(b);
        b.Add(bytes);
        Emit(b);
    }
    void Section(const uint8_t* item);
    void Columns(const uint8_t* list, const Items& items);
};

// Prints the kind in hex and then a name chosen by its class bits 0xF00; the low five bits refine
// it to a contact type or a letter. Classes 0x700 and 0xF00 have no name and show the hex value
// alone.
void ObjectDump::AppInfoPrintSymKind(AppInfoBlock& b, uint32_t k) {
    b.Add("kind ").Add(AppInfoHex4(k));
    static constexpr const char* kContacts[32] = {
        nullptr,    " s",       " ö",    " u",    " s verz.", " ö verz.", " u verz.", " s spez.",
        " ö spez.", " u spez.", " L1",   " L2",   " L3",      " L4",      " 3L",      " 4L",
        " DI",      " DO",      " AI",   " AO",   " XI",      " XO",      nullptr,    nullptr,
        nullptr,    nullptr,    nullptr, nullptr, nullptr,    nullptr,    " Alias",   " Zusatz"};
    static constexpr const char* kModule[6] = {" DI", " DO", " AI", " AO", " XI", " XO"};
    // Letters count from 1: 1 gives A and 26 gives Z, while 0 gives the '@' that stands before A.
    std::string letter(1, char((k & 31) + 64));
    switch (k & 0xF00) {
    case 0x000:
        b.Add(" Graphik");
        break;
    case 0x100:
        b.Add(" Link Abbruch");
        // The mask leaves out bit 0x80, so 0x181 is named like 0x101.
        switch (k & 0xF7F) {
        case 0x100:
            b.Add(" Point");
            break;
        case 0x101:
            b.Add(" Prev");
            break;
        case 0x102:
            b.Add(" Next");
            break;
        case 0x111:
            b.Add(" Input");
            break;
        case 0x112:
            b.Add(" Output");
            break;
        default:
            break;
        }
        break;
    case 0x200:
        b.Add(" Link Kabel");
        break;
    case 0x300:
        b.Add(" Link Klemme");
        break;
    case 0x400:
        b.Add(" Link Gerät");
        break;
    case 0x500:
        b.Add(" Link Kontakt");
        // Entries 0 and 22 to 29 are null and add nothing. Kind 0x511 has 17 in its low five bits
        // and reads " DO".
        if (const char* name = kContacts[k & 31]) b.Add(name);
        break;
    case 0x600:
        // Bit 0x1000 lies outside the class bits and splits this class into two names.
        if (k & 0x1000) {
            b.Add(" Link Modul Kontakt");
            // The range test protects the short name table: 18 gives entry 2, " AI", and other
            // values add no name.
            if ((k & 31) >= 16 && (k & 31) <= 21) b.Add(kModule[(k & 31) - 16]);
        } else {
            b.Add(" Link Modul I/O");
        }
        break;
    case 0x800:
        b.Add(" Component");
        break;
    case 0x900:
        b.Add(" Abbruch Extern");
        break;
    case 0xA00:
        b.Add(" Kabel ").Add(letter);
        break;
    case 0xB00:
        b.Add(" Klemme ").Add(letter);
        break;
    case 0xC00:
        b.Add(" Gerät ").Add(letter);
        break;
    case 0xD00:
        b.Add(" Relais ").Add(letter);
        break;
    case 0xE00:
        b.Add(" Modul ").Add(letter);
        break;
    default:
        break;
    }
    b.CR();
}

// Prints one main item, chosen by the low byte of its code; bits of the upper byte act as flags
// within a case. Cases that break have their block emitted at the end, while those with text of
// their own have emitted everything in OwnText and return.
void ObjectDump::Section(const uint8_t* item) {
    uint16_t code = ItemCode(item);
    uint8_t low = uint8_t(code & 0xFF);
    AppInfoBlock b;
    auto f = [&](size_t at) { return ItemF32(item, at); };
    auto i32 = [&](size_t at) { return ItemI32(item, at); };
    switch (low) {
    case 0x83:
    case 0x84:
        AppInfoItemHead(b, low == 0x83 ? "begGroup" : "begSymbol", item);
        FramePrinter(b, item);
        Rotate(b);
        break;
    case 0xA1:
        AppInfoItemHead(b, "objPnt", item);
        b.Number("x", f(4))
            .Number("y", f(8))
            .Number("LnSize", Pen.lineWidth)
            .Line("LnColor ", AppInfoHex8(Pen.lineColor));
        break;
    case 0xA2: {
        AppInfoItemHead(b, "objLine", item);
        // The end points are widened to double before the subtraction, so the differences and the
        // length are not rounded to float first.
        double dx = double(f(12)) - f(4), dy = double(f(16)) - f(8);
        b.Number("x1", f(4)).Number("y1", f(8)).Number("x2", f(12)).Number("y2", f(16));
        b.Number("dx", dx).Number("dy", dy).Number("length", GeoHypot(dx, dy));
        AppInfoPrintLineStyle(b);
        // The flag bit of the item decides whether arrows are shown, not the pen, whose arrow
        // values may come from an earlier attribute.
        if (code & 0x400) Arrows(b);
        break;
    }
    case 0xA3:
        AppInfoItemHead(b, "objCrve", item);
        b.Number("x1", f(4))
            .Number("y1", f(8))
            .Number("cx", f(12))
            .Number("cy", f(16))
            .Number("x2", f(20))
            .Number("y2", f(24));
        b.Number("length", CurveGetLength(item));
        AppInfoPrintLineStyle(b);
        if (code & 0x400) Arrows(b);
        break;
    case 0xA4:
    case 0xA5:
    case 0xA6:
    case 0xAB: {
        static constexpr const char* kNames[] = {"objRect", "objRRct", "objOval"};
        // The name table covers 0xA4 to 0xA6. 0xAB lies outside it and has to be caught before the
        // index is formed.
        AppInfoItemHead(b, low == 0xAB ? "objForm" : kNames[low - 0xA4], item);
        FramePrinter(b, item);
        Rotate(b);
        b.Number("radius", Pen.radius);
        AppInfoPrintLineStyle(b);
        AppInfoPrintFillStyle(b);
        break;
    }
    case 0xA7: {
        AppInfoItemHead(b, "objArc", item);
        std::string flags;
        if (code & 0x200) flags += " circle";
        if (code & 0x400) flags += " arrows";
        // The line end is written even when no flag is set, so the frame values start on a new
        // line either way.
        b.Line(flags);
        FramePrinter(b, item);
        // The word at 24 is the sweep from which the length below is formed: a frame 20 wide with
        // a sweep of 90 degrees gives 10 * 90 * pi / 180, about 15.708.
        b.Line("angle", Num(f(20)) + std::string(kDegree)).Line("arc", Num(f(24)) + std::string(kDegree));
        // The arc's length along the frame's half width: the sweep in degrees turned into radians.
        b.Number("length", std::fabs(f(12)) * 0.5 * f(24) * M_PI / 180.0);
        Rotate(b);
        AppInfoPrintLineStyle(b);
        // An arc with the arrow flag shows its arrows in place of a fill.
        if (code & 0x400)
            Arrows(b);
        else
            AppInfoPrintFillStyle(b);
        break;
    }
    case 0xA8:
    case 0xA9:
    case 0xAA: {
        static constexpr const char* kNames[] = {"objPoly", "objPath", "objFree"};
        AppInfoItemHead(b, kNames[low - 0xA8], item);
        std::string flags;
        if (code & 0x100) flags += " cubic";
        if (code & 0x200) flags += " smooth";
        if (code & 0x400) flags += " close";
        b.Line(flags);
        // An item with n points takes 4 + 8n bytes, and the shift drops the head: 28 bytes give 3
        // points.
        int32_t count = int32_t(ItemSize(item) >> 3);
        // For 3 points this is 20, the offset of the third pair. With no points it falls back to 4
        // instead of going negative.
        size_t last = 4 + 8 * size_t(count >= 1 ? count - 1 : 0);
        b.Number("points", count)
            .Number("fst x", f(4))
            .Number("fst y", f(8))
            .Number("lst x", f(last))
            .Number("lst y", f(last + 4));
        b.Number("length", PointListGetLength(item)).Number("radius", Pen.radius);
        AppInfoPrintLineStyle(b);
        AppInfoPrintFillStyle(b);
        break;
    }
    case 0xAC: {
        AppInfoItemHead(b, "objPict", item);
        FramePrinter(b, item);
        b.Line("extType ", AppInfoCode(ItemU32(item, 20)))
            .Number("extKind", i32(24))
            .Number("extRef ", i32(28))
            .Line("rotate ", Num(Pen.rotation) + std::string(kDegree))
            .Line("color ", AppInfoHex8(Pen.lineColor));
        // The reference is resolved in the drawing's own extension store, so without a drawing
        // record the name stays empty.
        ShortString name = g ? GraphicExtStreamName(g->extensions, i32(28)) : ShortString{};
        b.Add(ShortStringToStd(name));
        break;
    }
    case 0xAE:
    case 0xB9:
        AppInfoItemHead(b, low == 0xAE ? "objText" : "objMemo", item);
        FramePrinter(b, item);
        Rotate(b);
        AppInfoPrintTextStyle(b);
        // The length is printed as stored, whereas the text after it is cut to the bytes the item
        // has. A text shorter than its length shows a damaged item.
        b.Line("kind ", AppInfoHex4(ItemU16(item, 20))).Number("length", ItemU16(item, 22));
        OwnText(b, ItemBytesText(item, 24, ItemU16(item, 22)));
        return;
    case 0xB8:
        AppInfoItemHead(b, "objFeld", item);
        FramePrinter(b, item);
        b.Line("kind ", AppInfoHex4(ItemU16(item, 20))).Number("len", ItemU16(item, 22));
        Rotate(b);
        AppInfoPrintTextStyle(b);
        b.Number("length", ItemU16(item, 22));
        OwnText(b, ItemBytesText(item, 24, ItemU16(item, 22)));
        return;
    case 0xBA:
        AppInfoItemHead(b, "objLogo", item);
        FramePrinter(b, item);
        b.Line("sign ", ShortStringToStd(SymbolGetCode(ItemU32(item, 20))))
            .Line("align ", AppInfoHex4(uint32_t(i32(24))))
            .Number("extRef", ItemU32(item, 28));
        Rotate(b);
        break;
    case 0xB1:
        AppInfoItemHead(b, "objSymb", item);
        FramePrinter(b, item);
        AppInfoPrintSymKind(b, uint32_t(i32(20)));
        b.Number("ref x ", reference.x).Number("ref y ", reference.y);
        b.Number("symRef", i32(24)).Number("symVer", i32(32)).Number("extRef", i32(28));
        Rotate(b);
        b.Line("color ", AppInfoHex8(Pen.lineColor));
        if (ItemSize(item) >= 29) b.Line("type ", ShortStringToStd(ItemShortString(item, 36)));
        // Lets a change to the symbol or extension topic open at the entries this symbol refers
        // to.
        Remember(kInfoSymbol, i32(24));
        Remember(kInfoExtension, i32(28));
        break;
    case 0xB2:
        AppInfoItemHead(b, "objWork", item);
        FramePrinter(b, item);
        AppInfoPrintSymKind(b, uint32_t(i32(20)));
        b.Number("ref x ", reference.x).Number("ref y ", reference.y);
        b.Number("symRef", i32(24)).Number("symVer", i32(32)).Number("extRef", i32(28));
        b.Number("Scale ", f(44))
            .Number("Width ", f(48))
            .Line("Label ", AppInfoHex4(uint32_t(i32(40))))
            .Number("ortRef", i32(36));
        Rotate(b);
        b.Line("color ", AppInfoHex8(Pen.lineColor));
        b.Line("type ", ShortStringToStd(ItemShortString(item, 52))).CR();
        Remember(kInfoSymbol, i32(24));
        Remember(kInfoExtension, i32(28));
        break;
    case 0xB6:
        AppInfoItemHead(b, "objList", item);
        FramePrinter(b, item);
        Rotate(b);
        // The frame goes out on its own, so that the many list values below start with an empty
        // block.
        Emit(b);
        b.Line("ListInfos")
            .Number("TitHeight", f(20))
            .Number("RowHeight", f(24))
            .Line("ListKind ", AppInfoHex4(ItemU32(item, 28)))
            .Number("Choice  ", ItemI16(item, 32))
            .Number("Number  ", ItemI16(item, 34))
            .Number("Begin   ", i32(36))
            .Number("Count   ", i32(40))
            .Number("Columns ", ItemI16(item, 44))
            .Line("Part  ", AppInfoHex4(uint16_t(ItemI16(item, 46))));
        break;
    case 0xD1:
    case 0xD2:
        AppInfoItemHead(b, low == 0xD1 ? "Rail" : "Cond", item);
        FramePrinter(b, item);
        // The word at 40 holds two values, the label in its low byte and the turn in the bits
        // above: 0x0203 prints label 3 and turn 2.
        b.Line("color ", AppInfoHex8(uint32_t(i32(24))))
            .Number("start ", i32(28))
            .Number("count ", i32(32))
            .Number("label ", ItemU32(item, 40) & 0xFF)
            .Number("turn  ", i32(40) >> 8)
            .Number("ortRef", i32(36))
            .Number("space ", f(44))
            .Number("width ", f(48))
            .CR();
        break;
    default:
        // The sixteen field codes share one layout and differ in their name and in the table their
        // reference points into.
        if (low >= 0xC0 && low <= 0xCF) {
            // The head line with the field's name before its line end.
            b.Add("symFeld ").Add(AppInfoHex4(code)).Add(" ").Add(Num(double(ItemSize(item))));
            AppInfoPrintFieldName(b, low);
            FramePrinter(b, item);
            b.Line("kind ", AppInfoHex4(ItemU32(item, 20)));
            // For these three codes the word at 24 is printed as queRef and remembered for the Que
            // topic; for the other fields it is a symbol reference.
            bool slot = low == 0xC6 || low == 0xCE || low == 0xCF;
            if (low == 0xC5) b.Number("ans x ", reference.x).Number("ans y ", reference.y);
            b.Number(slot ? "queRef" : "symRef", i32(24));
            Remember(slot ? kInfoQue : kInfoSymbol, i32(24));
            Rotate(b);
            AppInfoPrintTextStyle(b);
            ShortString field = ItemShortString(item, 28);
            // The length byte is read directly from the item, so ItemHas has to confirm first that
            // offset 28 lies inside it.
            b.Number("length", ItemHas(item, 28, 1) ? item[28] : 0);
            OwnText(b, ShortStringToStd(field));
            return;
        }
        return; // main items without a section write nothing
    }
    Emit(b);
}

// Looks ahead from a list item at the columns that follow it. The walk of the caller is not moved
// on, so it passes over the same items afterwards.
void ObjectDump::Columns(const uint8_t* list, const Items& items) {
    int32_t columns = ItemI16(list, 44);
    const uint8_t* column = items.Next(list);
    // The stored count is an upper bound: a list that claims 5 columns but is followed by 3 prints
    // 3, and a count of 0 or less prints none.
    for (int32_t k = 0; k < columns && column && ItemCode(column) == kItemColumn; ++k) {
        AppInfoBlock b;
        AppInfoItemHead(b, "objColn", column);
        b.Number("ColWidth", ItemF32(column, 4)).Line("ColKind ", AppInfoHex4(ItemU32(column, 8)));
        // The widths are emitted first so that the column's text starts with an empty block.
        Emit(b);
        b.Add(ItemBytesText(column, 48, ItemU16(column, 46))).CR();
        Emit(b);
        column = items.Next(column);
    }
}

} // namespace

void AppInfoDumpObject(std::string& text, GraphicRecord* g, const uint8_t* block, size_t limit, AppInfosState* state) {
    Items items(block, limit);
    // Leaves before the pen is touched, so there is nothing to restore on this path.
    if (!items.Valid()) return;
    // The dump applies the block's attributes to the program's pen; the pen is given back afterwards, so that
    // looking at an object never changes what new objects are made with.
    PenState saved = Pen;
    // An object without a rotation or radius item has to show 0 here, not what the pen last held.
    // The line, fill and text values are not reset: where the block sets none, the dump shows
    // those of the current pen.
    Pen.rotation = 0;
    Pen.radius = 0;
    ObjectDump dump{text, g, state};
    AppInfoBlock head;
    head.Add("size ").Add(Num(LoadU32(block))).Add("  ").Add(AppInfoCode(LoadU32(block + 4))).CR();
    AppInfoAppend(text, head);
    // The items have to be taken in stored order, because an attribute applies to the main items
    // after it and stays in force until another one replaces it.
    for (const uint8_t* item = items.First(); item; item = items.Next(item)) {
        uint16_t code = ItemCode(item);
        if (code & kMainItemBit) {
            dump.Section(item);
            // The columns are printed right after the list's own section, while the walk still
            // stands on the list item.
            if ((code & 0xFF) == 0xB6) dump.Columns(item, items);
        } else if (code == kItemAnsPnt) {
            AppInfoBlock b;
            dump.AppInfoItemHead(b, "ansPnt", item);
            PointPrinter(b, item);
            dump.Emit(b);
        } else if (code == kItemSymRefPt || code == kItemAnsRefPt) {
            // Kept for the sections that follow: symbols and the 0xC5 field print it. Nothing is
            // written at this point, and a later reference item replaces it.
            dump.reference = {ItemF32(item, 4), ItemF32(item, 8)};
        } else {
            // Changes the global pen, from which Section reads its line, fill and text values.
            PenApplyAttribute(item);
        }
    }
    // Every way out of the loop has to come through here; a return added inside it would leave the
    // object's attributes in the program's pen.
    Pen = saved;
}
