// A page with every kind of object, and a dump of a drawing record for comparisons.
#include "page_dump_testutil.h"

#include <cstring>
#include <sstream>

#include "core/dates.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "render/drawing_stream.h"
#include "render/selection.h"

namespace {

// Sets three line values of the shared Pen and leaves its other values as they are, so caps,
// arrows and fill carry over from earlier steps.
void Rgb(uint32_t line, float width, uint16_t dash) {
    Pen.lineColor = line;
    Pen.lineWidth = width;
    Pen.lineKind = dash;
}

} // namespace

// Returns a record the caller must dispose of. The object constructors take their look from the
// shared Pen, so the order of the pen settings and calls below decides what each object holds;
// moving one changes the page. The Pen and the date format table are not put back afterwards.
GraphicRecord* MakeSamplePage() {
    GraphicRecord* g = GraphicCreatePage(1, 9);
    GraphicApplyPageFormat(g);
    GraphicRefreshUnit(g);
    // The table is shared by the whole process, so it is filled with the built-in formats to make
    // the page's date format 2 mean the same in every test.
    for (int k = 0; k < kDateFormatCount; ++k)
        DateFormatTable[k] = ShortStringFrom(kDateFormatBuiltIn[k]);
    g->dateFormat = 2;
    // Dates are packed as year << 16 | month << 8 | day, so year 2024, month 3, day 4 is
    // 132645636, the number the dump prints.
    g->createDate = (2024u << 16) | (3 << 8) | 4;
    g->modifyDate = (2025u << 16) | (6 << 8) | 7;
    g->grid = 10;
    g->unit = 1;
    g->flags = 0xFFBE;
    LayerAdd(g, GraphicLayer{0x300, 0, 0, 0, 0, 0, 0}, ShortStringFrom("Wires"));
    LayerAdd(g, GraphicLayer{0x304, 0, 0x41, 3, 2, 25, 0}, ShortStringFrom("DXF 0"));

    // Extensions: a drawing stream for the symbol and a picture.
    DataBuffer* s = StreamCreate(0, 0, 20, 10, 0x45544101, 777, 0x1C01);
    StreamAddName(s, ShortStringFrom("Coil"));
    StreamAddOrigin(s, 0, 0);
    StreamSetLineSize(s, 0.25f);
    StreamAddRect(s, 0, 0, 20, 10);
    StreamAddLine(s, {0, 5}, {-4, 5});
    // The end mark comes after the last drawing command, and the length is set after it, when
    // nothing more is added to the stream.
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    int32_t stream = GraphicExtAddStream(g, s);
    // Gives up the reference held here; from now on the stream is reached through its extension
    // number.
    ReleaseRef(s);
    // The eight-byte PNG signature and four more bytes. It is no picture that could be drawn, but
    // the dump needs just the bytes to compare.
    const uint8_t png[12] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3, 4};
    int32_t image = GraphicExtAdd(g, png, 12, kExtPng);

    // Starts from a known pen, so the page does not depend on what an earlier test drew.
    PenReset();
    Pen.font = 21;
    g->layer = 0;
    Rgb(0xFF0000, 0.5f, 2);
    Pen.lineCaps = 1;
    ObjNewPoint(g, {10, 20}, 0);
    ObjNewLine(g, 10, 20, 110, 20.5f, 0);
    ObjNewRect(g, 5, 6, 70, 40, kStatusLocked);
    Pen.fillKind = 4;
    Pen.fillColor = 0x00FF00;
    Pen.rotation = 30;
    ObjNewOval(g, FloatRect{100, 100, 50, 30}, 0);
    // The rotation of 30 is meant for the oval alone and would otherwise pass to the objects that
    // follow.
    Pen.rotation = 0;
    ObjNewRRect(g, FloatRect{200, 100, 50, 30}, 6, 0);
    Pen.fillKind = 0x2035;
    ObjNewArc(g, FloatRect{300, 100, 40, 40}, 45, 90, 0);
    Pen.fillKind = 15;
    Pen.fillWide = 4;
    Pen.beginArrow = 0x8343;
    Pen.endArrow = 0x0113;
    Rgb(0x0000FF, 1, 5);
    ObjNewLine(g, 0, 300, 100, 300, 0x400);
    const float curve[6] = {0, 400, 50, 350, 100, 400};
    ObjNewCurve(g, curve, 0x400);
    Pen.beginArrow = 0x4113;
    Pen.endArrow = 0x0113;
    ObjNewMeasureLine(g, 0, 500, 200, 500, nullptr, 0x400);
    // The arrows set above served the line, the curve and the measure line; they are cleared
    // before the polygons are made.
    Pen.beginArrow = Pen.endArrow = 0;
    g->layer = 1;
    const FloatPoint poly[4] = {{10, 600}, {60, 600}, {60, 650}, {10, 650}};
    ObjNewPoly(g, poly, 4, 0xA8, 0);
    ObjNewPolyRadius(g, poly, 4, 5, 0);
    ObjNewPath(g, poly, 4, 0x2A9, 0);
    ObjNewFilledPath(g, poly, 4, 0x1A9, 0);
    g->layer = 0;
    ObjNewForm(g, FloatRect{400, 400, 60, 60}, 6, 512, 0);
    PictItem pict{0x8AC, 32, FloatRect{500, 100, 30, 20}, kExtPng, 0, uint32_t(image)};
    ObjNewPict(g, pict, 0);
    // The picture names its extension by number, so the use is recorded separately. The symbol
    // below does the same for its drawing stream.
    GraphicExtRetain(g->extensions, image);

    Pen.font = 21;
    Pen.face = 0x21;
    Pen.textSize = 12;
    Pen.justification = 1;
    // Line spacing counts in 1/256 of a line, so 384 is 1.5 lines.
    Pen.lineSpacing = 384;
    Pen.textColor = 0x123456;
    // The last value is the text's byte count and must agree with the string: "Hello", a carriage
    // return and "World" make 5 + 1 + 5 = 11. The memo's 4 follows the same rule.
    TextItemHead text{0xAE, 0, FloatRect{20, 700, 200, 30}, 0, 11};
    ObjNewText(g, text, "Hello\rWorld", FourCC('t', 'e', 'x', 't'), 0);
    TextItemHead feld{0xB8, 0, FloatRect{20, 750, 200, 30}, 0x26, 0};
    ObjNewText(g, feld, "", FourCC('f', 'e', 'l', 'd'), 0);
    TextItemHead memo{0xB9, 0, FloatRect{300, 700, 100, 50}, 2, 4};
    ObjNewMemo(g, memo, "memo", 0);
    // Laid out byte by byte: the code at 0, the item's size at 2, the frame in bytes 4 to 19, then
    // two words. Bytes not stored stay zero, so the dump is repeatable.
    uint8_t logo[32] = {};
    StoreU16(logo, 0xBA);
    StoreU16(logo + 2, 32);
    float frame[4] = {600, 600, 40, 20};
    std::memcpy(logo + 4, frame, 16);
    StoreU32(logo + 20, 0x45544102);
    StoreU32(logo + 24, 3);
    ObjNewLogo(g, logo, 0);

    // A list table with two rows and two columns, and a mounting rail with one rail component.
    uint8_t list[48] = {};
    StoreU16(list, 0xB6);
    float lr[4] = {50, 900, 300, 100};
    std::memcpy(list + 4, lr, 16);
    StoreF32(list + 20, 12);
    StoreF32(list + 24, 8);
    StoreU32(list + 28, 0x5500);
    StoreU16(list + 32, 16);
    StoreI16(list + 34, 3);
    StoreI32(list + 36, 1);
    StoreI32(list + 40, 2);
    StoreI32(list + 44, 2);
    const uint32_t rows[2] = {4, 9};
    ObjNewList(g, list, rows, 0);
    // ObjAddColumn is given no object, so the columns must follow their list directly. The first
    // is 60 wide and titled "Tag", the second 70 wide and titled "Art".
    for (int c = 0; c < 2; ++c) {
        uint8_t column[48] = {};
        StoreF32(column + 4, 60.0f + 10 * c);
        StoreU32(column + 8, c ? 0x582 : 0x501); // the codes carry the table's class, as the program makes them
        StoreU16(column + 12, 21);
        StoreU16(column + 14, uint16_t(c));
        StoreF32(column + 16, 9);
        StoreU16(column + 20, 1); // cell justification
        StoreU16(column + 22, 1); // cell lines, always 1
        StoreU32(column + 24, 0x112233);
        StoreU16(column + 28, 20);
        StoreU16(column + 30, 1);
        StoreF32(column + 32, 10);
        StoreU16(column + 36, 2);
        StoreI16(column + 38, 1);
        StoreU32(column + 40, 0x445566);
        StoreI16(column + 46, 3);
        ObjAddColumn(g, column, c ? "Art" : "Tag");
    }
    uint8_t work[116] = {};
    StoreU16(work, 0x8B2);
    StoreU16(work + 2, 116);
    float wr[4] = {400, 900, 300, 35};
    std::memcpy(work + 4, wr, 16);
    StoreU32(work + 20, 0x1C02);
    StoreU32(work + 40, 1);
    StoreF32(work + 44, 1);
    StoreF32(work + 48, 35);
    ObjNewWork(g, work, {400, 900});
    uint8_t comp[116] = {};
    StoreU16(comp, 0xD1);
    StoreU16(comp + 2, 116);
    float cr[4] = {410, 905, 100, 25};
    std::memcpy(comp + 4, cr, 16);
    StoreU32(comp + 24, 0xC0C0C0);
    StoreI32(comp + 28, 1);
    StoreI32(comp + 32, 10);
    StoreU32(comp + 40, 35);
    StoreF32(comp + 44, 2.5f);
    StoreF32(comp + 48, 35);
    // A length byte followed by its characters, without a terminating zero.
    comp[52] = 4;
    std::memcpy(comp + 53, "TS35", 4);
    ObjAddItem(g, comp);

    // A group and a placed symbol with its label fields.
    ObjNewSymbolBegin(g, FloatRect{700, 700, 40, 30}, 0, 0);
    uint8_t symb[100] = {};
    StoreU16(symb, 0x8B1);
    StoreU16(symb + 2, 36);
    float sr[4] = {700, 700, 20, 10};
    std::memcpy(symb + 4, sr, 16);
    StoreU32(symb + 20, 0x1501);
    StoreU32(symb + 28, uint32_t(stream));
    GraphicExtRetain(g->extensions, stream);
    ObjNewSymb(g, symb, {710, 705});
    // Label fields carry their symbol's kind, as the reader links them again.
    FieldItemHead field{0xC1, 0, FloatRect{700, 690, 20, 8}, 0x1501, 0};
    ObjNewField(g, field, ShortStringFrom("-K1"), FourCC('s', 'K', 'e', 'n'), 0);
    // The same head serves the second label with another code and argument, 16 + 0x1500 = 0x1510;
    // the frame is kept.
    field.code = 0xC8;
    field.argument = 16 + 0x1500;
    ObjNewField(g, field, ShortStringFrom("label"), FourCC('s', 'B', 'e', 'z'), 0);
    ObjNewAnsPoint(g, {705, 720}, 0);
    ObjNewSymbolEnd(g);
    GraphicRefreshUnit(g);
    GraphicDeselectAll(g);
    return g;
}

// Turns the record into text, so that two pages can be compared as strings and a mismatch can be
// read. Header numbers of type float print with the stream's default six significant digits, while
// object items are dumped byte by byte and so compare exactly.
std::string DumpPage(GraphicRecord* g) {
    std::ostringstream o;
    o << "number " << g->pageNumber << " format " << g->pageFormat << " dates " << g->createDate << " " << g->modifyDate
      << " unit " << g->unit << " scale " << g->scale << " res " << g->res << " grid " << g->grid << " page "
      << g->page.x << "," << g->page.y << "," << g->page.w << "," << g->page.h << " draw " << g->draw.x << ","
      << g->draw.y << "," << g->draw.w << "," << g->draw.h << " zero " << g->null.x << "," << g->null.y << " date "
      << g->dateFormat << "\n";
    for (int32_t i = 1; i <= LayerCount(g); ++i) {
        // The loop counts layers from 1, but LayerRecord counts from 0.
        GraphicLayer* l = LayerRecord(g->layers, i - 1);
        ShortString name;
        // Names lie outside the layer record, at its offset. The name is printed and the offset is
        // not, so tables that store the same names at different places compare equal.
        LayerNameAtOffset(g, l->offset, name);
        o << "layer " << i << " " << l->bits << " " << l->flags << " " << l->color << " " << l->lType << " " << l->lsize
          << " " << ShortStringToStd(name) << "\n";
    }
    for (int32_t i = 1; i <= GraphicExtCount(g->extensions); ++i) {
        ExtensionHead* h = GraphicExtRecord(g->extensions, i);
        o << "ext " << i << " type " << h->type << " size " << h->size << " data";
        // Null data prints nothing after the word "data". The extension's use count is not dumped,
        // so a difference there goes unnoticed.
        const uint8_t* d = GraphicExtData(g->extensions, i);
        for (int32_t k = 0; d && k < GraphicExtDataSize(g->extensions, i); ++k)
            o << " " << int(d[k]);
        o << "\n";
    }
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // Left out of the status: Selected and the trace marks 0x1000 to 0xF000, marks of editing and of the
        // reference and list upkeep that no file stores; everything else of the word is compared.
        o << "obj " << i << " status " << std::hex << (e->status & ~(kStatusSelected | 0xF000)) << std::dec << " items";
        // Follows the object's items until the store returns null. Each item's size stands at byte
        // 2 and counts from the item's first byte, so code and size are dumped too; a size of 3
        // would print as "[a,b,c]".
        for (uint8_t* it = ObjItemFirst(g, e->offset); it; it = ObjItemNext(g, e->offset, it)) {
            uint16_t size = LoadU16(it + 2);
            o << " [";
            for (uint16_t k = 0; k < size; ++k)
                o << int(it[k]) << (k + 1 < size ? "," : "");
            o << "]";
        }
        o << "\n";
    }
    return o.str();
}
