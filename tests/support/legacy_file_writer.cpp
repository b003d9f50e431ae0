// Legacy document and page files from their byte layouts, for tests.
#include "support/legacy_file_writer.h"

#include <algorithm>

// Words 2 to 5 take the box, negative coordinates as two's complement. Word 1 and words 6 to 13
// stay zero for the caller to fill by type.
LegacyRecord LegacyRec(uint16_t word0, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    LegacyRecord r;
    r.w[0] = word0;
    r.w[2] = uint16_t(top);
    r.w[3] = uint16_t(left);
    r.w[4] = uint16_t(bottom);
    r.w[5] = uint16_t(right);
    return r;
}

// LegacyPageBytes goes by bit 0x80 alone when it decides whether to write a block, so the bit and
// the bytes have to be set together. The record is taken by value, which leaves the caller's own
// unchanged.
LegacyRecord LegacyWithBlock(LegacyRecord r, const std::vector<uint8_t>& block) {
    r.hasBlock = true;
    r.block = block;
    r.w[0] |= 0x80;
    return r;
}

// The leading length counts itself and the box, 2 + 8 bytes, plus 4 for each point: four points
// give 26. The box is gathered from the points, and an empty list would leave it inverted, from
// 32767 to -32768.
std::vector<uint8_t> LegacyPolygonBlock(const std::vector<std::pair<int16_t, int16_t>>& points) {
    int16_t top = 0x7FFF, left = 0x7FFF, bottom = -0x8000, right = -0x8000;
    for (auto [v, h] : points) {
        top = std::min(top, v), left = std::min(left, h), bottom = std::max(bottom, v), right = std::max(right, h);
    }
    BigBytes b;
    b.U16(uint16_t(10 + 4 * points.size())).I16(top).I16(left).I16(bottom).I16(right);
    for (auto [v, h] : points)
        b.I16(v).I16(h);
    return b.b;
}

// Copies the bytes without converting them, so letters beyond ASCII must already be given as Mac
// Roman codes. The length is added later, by LegacyPageBytes.
std::vector<uint8_t> LegacyBytes(const std::string& macRoman) {
    return std::vector<uint8_t>(macRoman.begin(), macRoman.end());
}

// Lays the column out as one run of 64 bytes and then cuts it into two 32-byte records. The fields
// before the cut must add up to exactly 32 bytes, or the second slot's words shift. The two
// records have to stay next to each other on the page.
std::vector<LegacyRecord> LegacyColumn(uint16_t type, int16_t width, uint16_t kind, int16_t cellSize,
                                       const std::string& title) {
    BigBytes b;
    b.U16(type).U16(0x00F).I16(0).I16(0).I16(40).I16(width).U32(0); // type, title colour, box, 4 unread
    b.U16(21).U16(0x0100).I16(32).I16(8).U16(0).U16(0).U32(0);       // title font, face/just, size, leading, word, ref
    b.U16(0).U16(0x0F0);                                            // 32: second slot's type word, cell colour
    b.Raw(std::vector<uint8_t>(10, 0));                             // 36..45
    b.U16(kind).U16(21).U16(0x00FF).I16(cellSize).U16(8);            // 46 kind, 48 font, 50 face/just, 52 size, 54 lead
    b.Raw(std::vector<uint8_t>(8, 0));                              // 56..63
    LegacyRecord first, second;
    // The 14 words of each slot come from bytes 0 to 27 and 32 to 59, the long that closes it from
    // 28 to 31 and 60 to 63. The column kind at byte 46 thus becomes word 7 of the second record.
    for (int k = 0; k < 14; ++k) {
        first.w[k] = uint16_t(b.b[2 * k] << 8 | b.b[2 * k + 1]);
        second.w[k] = uint16_t(b.b[32 + 2 * k] << 8 | b.b[33 + 2 * k]);
    }
    first.last = uint32_t(b.b[28]) << 24 | uint32_t(b.b[29]) << 16 | uint32_t(b.b[30]) << 8 | b.b[31];
    second.last = uint32_t(b.b[60]) << 24 | uint32_t(b.b[61]) << 16 | uint32_t(b.b[62]) << 8 | b.b[63];
    // The title belongs to the first slot. The second slot's word 0 is zero, so no block is
    // written for it.
    if (!title.empty()) first = LegacyWithBlock(first, LegacyBytes(title));
    return {first, second};
}

// Writes a zeroed 512-byte header, patches its fields in place, then appends the records, the
// padding and the data blocks.
std::string LegacyPageBytes(const LegacyPage& page) {
    BigBytes h;
    h.Raw(std::vector<uint8_t>(512, 0));
    auto put16 = [&](size_t at, uint16_t v) {
        h.b[at] = uint8_t(v >> 8);
        h.b[at + 1] = uint8_t(v);
    };
    put16(0, page.version);
    h.b[7] = page.format;
    put16(136, uint16_t(page.origin[0]));
    put16(138, uint16_t(page.origin[1]));
    for (int k = 0; k < 4; ++k)
        put16(144 + 2 * k, uint16_t(page.frame[k]));
    put16(192, uint16_t(page.records.size()));
    // The size covers the padding but the count above doesn't: 3 records with 4 bytes of padding
    // give count 3 and size 100, and the blocks then start at byte 612.
    uint32_t table = uint32_t(page.records.size() * 32 + page.tablePadding);
    put16(208, uint16_t(table >> 16));
    put16(210, uint16_t(table));
    for (const LegacyRecord& r : page.records) {
        for (uint16_t w : r.w)
            h.U16(w);
        h.U32(r.last);
    }
    h.Raw(std::vector<uint8_t>(page.tablePadding, 0));
    // A block is its 32-bit length and its bytes, with nothing that names its record. Only the
    // order ties the two together, so this loop must run through the records as the one above
    // does.
    for (const LegacyRecord& r : page.records) {
        if (!(r.w[0] & 0x80)) continue;
        h.U32(uint32_t(r.block.size()));
        h.Raw(r.block);
    }
    return std::string(h.b.begin(), h.b.end());
}

// The directory takes 12 entries of 16 bytes from byte 256 and ends at 448, inside the header. No
// table's start is stored: it is 512 plus the sizes of the tables before it, so the tables must
// follow in directory order without gaps.
std::string LegacyDocumentBytes(const LegacyDocument& doc) {
    BigBytes h;
    h.Raw(std::vector<uint8_t>(512, 0));
    auto put16 = [&](size_t at, uint16_t v) {
        h.b[at] = uint8_t(v >> 8);
        h.b[at + 1] = uint8_t(v);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, uint16_t(v >> 16));
        put16(at + 2, uint16_t(v));
    };
    put32(160, doc.create);
    put32(164, doc.modify);
    for (size_t i = 0; i < 12; ++i) {
        const LegacyTable& t = doc.tables[i];
        put16(256 + 16 * i, t.variant);
        // The first entry holds its count at offset 2, the others at offset 6: byte 258 for table
        // 0, byte 278 for table 1.
        put16(256 + 16 * i + (i == 0 ? 2 : 6), t.count);
        put32(256 + 16 * i + 8, uint32_t(t.bytes.size()));
    }
    for (const LegacyTable& t : doc.tables)
        h.Raw(t.bytes);
    return std::string(h.b.begin(), h.b.end());
}

// Makes 32 bytes. The index character goes in the high byte of its word, and the second time is
// derived as 60 more than `create`, so a zero `create` still gives 60 there.
std::vector<uint8_t> LegacyPageEntry(uint16_t format, int16_t number, char index, uint32_t create, uint16_t anl,
                                     uint16_t ort, uint32_t textPosition) {
    return BigBytes{}.U16(format).I16(number).U16(uint16_t(uint8_t(index) << 8)).U16(0).U32(create).U32(create + 60).U16(anl)
        .U16(ort).U32(textPosition).U32(0).U32(0).b;
}

// `recordSize` includes the four bytes before the name: 20 leaves 16 for the string. It must not
// be below 4, as the unsigned subtraction would wrap.
std::vector<uint8_t> LegacyNameEntry(const std::string& name, size_t recordSize) {
    return BigBytes{}.U16(0).U16(1).PStr(name, recordSize - 4).b;
}

// Eight words, 16 bytes. `high` and `low` share one word, so -3 and 7 give 0xFD07. `place` is the
// page times ten plus the column: 35 is page 3, column 5.
std::vector<uint8_t> LegacySymbolEntry(uint16_t kind, uint16_t library, uint16_t place, int8_t high, uint8_t low,
                                       uint16_t tag, uint16_t linked, uint16_t second, uint16_t carried) {
    return BigBytes{}.U16(kind).U16(library).U16(place).U16(uint16_t(uint8_t(high) << 8 | low)).U16(tag)
        .U16(linked).U16(second).U16(carried).b;
}

// 'K' and '1' share a word as 0x4B31. Without the cast on `index`, a negative char would spread
// its sign bits over the function letter.
std::vector<uint8_t> LegacyTagEntry(uint16_t use, uint16_t cls, char function, char index, uint16_t number,
                                    const std::string& name, uint16_t anl, uint16_t ort) {
    return BigBytes{}.U16(use).U16(cls).U16(uint16_t(uint8_t(function) << 8 | uint8_t(index))).U16(number)
        .PStr(name, 8).U16(anl).U16(ort).U32(0).b;
}

// The numbers 1 to 8 are distinct so that fields read from the wrong place show up as wrong
// values. The padding is worked out from what was written, which must not exceed 64 bytes or the
// subtraction wraps.
std::vector<uint8_t> LegacyTypeEntry64(uint16_t count, const std::string& key) {
    BigBytes b;
    b.U16(count).U16(0).PStr(key, 20).U16(1).U16(2).U16(3).U16(4).U32(5).U32(6).U32(7).U32(8);
    b.Raw(std::vector<uint8_t>(64 - b.size(), 0));
    return b.b;
}

// Keeps count and bytes in step, one more record per call whatever its length. Code that sets the
// bytes directly must set the count too.
void LegacyAppend(LegacyTable& t, const std::vector<uint8_t>& record) {
    t.bytes.insert(t.bytes.end(), record.begin(), record.end());
    ++t.count;
}

LegacyDocument LegacySampleDocument() {
    LegacyDocument d;
    d.create = 3'000'000'000u;
    d.modify = 3'000'000'600u;
    // Title pool: head, the project's texts, then page 1's four texts at position 4 + 12 + 8.
    d.tables[1].variant = 1;
    d.tables[1].bytes = BigBytes{}.U32(0).PStr("Motor").PStr("Plant A").PStr("Seite1").PStr("T2").PStr("").PStr("").b;
    // Counts the six strings, the empty ones included, but not the four-byte head.
    d.tables[1].count = 6;
    // The 18 is the head's 4 bytes, 6 for "Motor" and 8 for "Plant A", length bytes included.
    // Changing either text moves it.
    LegacyAppend(d.tables[0], LegacyPageEntry(0x3, 1, 'a', 3'000'000'000u, 1, 1, 18));
    LegacyAppend(d.tables[0], LegacyPageEntry(0x3, 0, 0, 0, 0, 0, 0)); // no file
    LegacyAppend(d.tables[0], LegacyPageEntry(0x3, 3, 0, 3'000'000'100u, 0, 0, 0));
    LegacyAppend(d.tables[2], LegacyNameEntry("NORD", 20));
    LegacyAppend(d.tables[3], LegacyNameEntry("SCHRANK1", 32));
    // A contactor coil (class 0x10) on page 1 column 2 and its contact (class 0x20) on page 3 column 5.
    LegacyAppend(d.tables[4], LegacySymbolEntry(0x10, 0, 12, -3, 7, 1, 2, 0, 1));
    // The coil and the contact name each other by one-based position, 2 and 1, and share tag 1.
    // Reordering this table would break both links.
    LegacyAppend(d.tables[4], LegacySymbolEntry(0x20, 1, 35, 2, 9, 1, 1, 0, 0));
    LegacyAppend(d.tables[5], LegacyTagEntry(2, 0, 'K', '1', 1, "-K1", 1, 1));
    LegacyAppend(d.tables[6], BigBytes{}.U16(1).U32(uint32_t('1') << 8 | 'A').b);
    LegacyAppend(d.tables[7], BigBytes{}.U16(2).U16(3).U16(4).b);
    LegacyAppend(d.tables[8], BigBytes{}.U16(1).U16(2).U16(3).U16(4).U16(5).b);
    d.tables[9].variant = 0;
    // Six bytes with a count of zero: the size in the directory can't be worked out from the count
    // here.
    d.tables[10].bytes = std::vector<uint8_t>(6, 0);
    d.tables[11].variant = 1;
    LegacyAppend(d.tables[11], LegacyTypeEntry64(1, "3RT1015"));
    return d;
}

// Any number but 1 gives the page with a single text. Page 1 comes to 17 records, four of them the
// list's column slots.
LegacyPage LegacySamplePage(int number) {
    LegacyPage p;
    p.format = 3;
    p.frame[0] = 100, p.frame[1] = 100, p.frame[2] = 200, p.frame[3] = 250;
    auto& rs = p.records;
    if (number != 1) {
        LegacyRecord text = LegacyWithBlock(LegacyRec(8, 300, 300, 360, 1300), LegacyBytes("Seite drei"));
        text.w[8] = 21, text.w[9] = 0, text.w[10] = 40, text.w[11] = 8, text.w[13] = 10;
        rs.push_back(text);
        return p;
    }
    LegacyRecord point = LegacyRec(2);
    point.w[12] = 400, point.w[13] = 300;
    rs.push_back(point);
    LegacyRecord line = LegacyRec(3);
    line.w[1] = 0xF00, line.w[7] = 0x300 | 2, line.w[8] = 0x0108; // red, both arrows, dashed, 2 pt
    // The two ends, vertical before horizontal: a level line at 500 from 300 to 1500.
    line.w[10] = 500, line.w[11] = 300, line.w[12] = 500, line.w[13] = 1500;
    rs.push_back(line);
    LegacyRecord rect = LegacyRec(4, 700, 300, 1000, 800);
    rect.w[8] = 4, rect.w[9] = 1, rect.w[10] = 0x0A5;
    rs.push_back(rect);
    LegacyRecord rrect = LegacyRec(4, 700, 900, 1000, 1400);
    rrect.w[6] = 40, rrect.w[8] = 8;
    rs.push_back(rrect);
    LegacyRecord oval = LegacyRec(5, 700, 1500, 1000, 1900);
    oval.w[8] = 4;
    rs.push_back(oval);
    LegacyRecord arc = LegacyWithBlock(LegacyRec(6, 0, 0, 0, 0), BigBytes{}.U16(0).I16(1100).I16(300).I16(1400)
                                                                      .I16(700).b);
    // 288 for 90 degrees makes 3.2 units per degree, so 45 degrees would be 144.
    arc.w[6] = 0, arc.w[7] = 288, arc.w[8] = 4; // 0 and 90 degrees after the coordinate factor
    rs.push_back(arc);
    LegacyRecord poly = LegacyWithBlock(LegacyRec(7), LegacyPolygonBlock({{1100, 900}, {1400, 1000}, {1100, 1300},
                                                                         {1100, 900}}));
    poly.w[7] = 0x4, poly.w[8] = 8, poly.w[9] = 1, poly.w[10] = 0xFF0;
    rs.push_back(poly);
    LegacyRecord text = LegacyWithBlock(LegacyRec(8, 1500, 300, 1560, 1500), LegacyBytes("Motorsteuerung \x8A"));
    // Word 13 is the text's length in bytes, 16 here with the single byte for the umlaut, and must
    // change with the text.
    text.w[1] = 0x00F, text.w[8] = 21, text.w[9] = 0x0100, text.w[10] = 48, text.w[11] = 8, text.w[13] = 16;
    rs.push_back(text);
    LegacyRecord field = LegacyWithBlock(LegacyRec(9, 1600, 300, 1660, 1200), LegacyBytes("Datum"));
    field.w[6] = 1, field.w[8] = 21, field.w[10] = 40, field.w[11] = 8, field.w[13] = 5;
    rs.push_back(field);
    // A symbol (library word 0) with a device tag field and a connection point labelled "1A".
    LegacyRecord symbol = LegacyRec(1, 1800, 400, 2000, 560);
    // Word 6 is the symbol's one-based place in the document's symbol table; the tag and the pin
    // below repeat it. Words 12 and 13 give the point that the pin repeats too.
    symbol.w[6] = 1, symbol.w[8] = 0, symbol.w[10] = 2, symbol.w[12] = 1800, symbol.w[13] = 400;
    rs.push_back(symbol);
    LegacyRecord tag = LegacyWithBlock(LegacyRec(16, 1800, 600, 1850, 760), LegacyBytes("-K1"));
    tag.w[6] = 1, tag.w[8] = 21, tag.w[10] = 40, tag.w[11] = 8;
    rs.push_back(tag);
    // The connection label stands left of its point, clear of the symbol's outline.
    LegacyRecord pin = LegacyRec(20, 1800, 330, 1830, 390);
    pin.w[6] = 1, pin.w[8] = 21, pin.w[10] = 32, pin.w[12] = 1800, pin.w[13] = 400;
    pin.last = uint32_t('A') << 24 | uint32_t('1') << 16 | 0x2020;
    rs.push_back(pin);
    // A list of two columns and three rows.
    LegacyRecord list = LegacyRec(12, 2200, 300, 2500, 1500);
    list.w[7] = 0x1600, list.w[8] = 4, list.w[10] = 2, list.w[12] = 1, list.w[13] = 3;
    rs.push_back(list);
    // The two columns of 600 fill the list's width, 1500 - 300. Their slots come directly after
    // the list's record.
    for (auto& c : LegacyColumn(0x10, 600, 2, 32, "Seite"))
        rs.push_back(c);
    for (auto& c : LegacyColumn(0x10, 600, 0x103, 32, "Bezeichnung"))
        rs.push_back(c);
    return p;
}

// Closes the gap between number and group: the low five bits of id - 1 stay and bits 8 to 14 move
// down to 5 to 11. For 0x0203, id - 1 is 0x0202 and the word 0x42. Identifier 1 gives 0, the
// library word of the sample's coil.
uint16_t LegacyLibraryWord(uint32_t id) {
    uint32_t v = id - 1;
    return uint16_t((v & 31) | ((v & 0x7F00) >> 3));
}

LegacyDocument LegacyLinkedDocument(uint32_t forward, uint32_t backward) {
    LegacyDocument d = LegacySampleDocument();
    // The sample's terminal names pin records beyond its own; here they would be the points' pins.
    d.tables[8] = LegacyTable{};
    // Legacy kind 0x4F takes the interruption point's kind from its library symbol.
    LegacyAppend(d.tables[4], LegacySymbolEntry(0x4F, LegacyLibraryWord(forward), 15, 0, 0, 0, 0, 0, 0));
    // Appended after the sample's two entries, the points become symbols 3 and 4, the numbers used
    // by the pins below and by LegacyLinkedPage. Places 15 and 32 are page 1 column 5 and page 3
    // column 2.
    LegacyAppend(d.tables[4], LegacySymbolEntry(0x4F, LegacyLibraryWord(backward), 32, 0, 0, 0, 0, 0, 0));
    for (uint16_t owner : {3, 4})
        LegacyAppend(d.tables[6], BigBytes{}.U16(owner).U32(uint32_t('L') << 8 | '1').b);
    return d;
}

// Takes the same two identifiers as LegacyLinkedDocument, or the page's library word and the
// symbol table would disagree. Any number but 1 gets the backward point.
LegacyPage LegacyLinkedPage(int number, uint32_t forward, uint32_t backward) {
    LegacyPage p = LegacySamplePage(number);
    bool first = number == 1;
    int16_t v = first ? 1800 : 1000, h = first ? 1700 : 700;
    LegacyRecord point = LegacyRec(1, v, h, int16_t(v + 100), int16_t(h + 100));
    point.w[6] = first ? 3 : 4;
    point.w[8] = LegacyLibraryWord(first ? forward : backward);
    point.w[12] = uint16_t(v), point.w[13] = uint16_t(h);
    p.records.push_back(point);
    // The field lies 20 below its point's box and carries the point's number in word 6, which ties
    // the two together.
    LegacyRecord where = LegacyRec(19, int16_t(v + 120), h, int16_t(v + 170), int16_t(h + 200));
    where.w[6] = point.w[6], where.w[8] = 21, where.w[10] = 40, where.w[11] = 8;
    p.records.push_back(where);
    return p;
}
