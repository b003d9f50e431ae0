// The byte layouts of old pages and clippings, written big-endian.
#include "support/old_file_writer.h"

#include <cmath>
#include <cstring>

#include "fileformats/file_header.h"

BigBytes& BigBytes::U8(uint8_t v) {
    b.push_back(v);
    return *this;
}
// High byte first: 0x1234 is appended as 12 34. U32, I16, I32, Fixed, Tag and F32 all end here, so
// this is where the byte order is decided.
BigBytes& BigBytes::U16(uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
    return *this;
}
BigBytes& BigBytes::U32(uint32_t v) {
    U16(uint16_t(v >> 16));
    return U16(uint16_t(v));
}
// Rounds to the nearest 1/65536: 1.5 gives 00 01 80 00, and -0.5 gives FF FF 80 00 in two's
// complement. The value must lie from -32768 to just under 32768 to fit the 32 bits.
BigBytes& BigBytes::Fixed(double points) {
    return I32(int32_t(std::lround(points * 65536.0)));
}
BigBytes& BigBytes::Tag(const char tag[5]) {
    return U32(Tag4(tag));
}
// Copies the bit pattern instead of converting the value: 1.0f becomes 3F 80 00 00.
BigBytes& BigBytes::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}
// The text may have at most 255 bytes, as its length goes into one byte. The padding counts that
// byte too: "A1" with room 16 gives 02 41 31 and 13 zeros. A text that does not fit the room is
// written whole, which would shift the fields after it.
BigBytes& BigBytes::PStr(const std::string& text, size_t room) {
    U8(uint8_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    for (size_t n = text.size() + 1; n < room; ++n)
        U8(0);
    return *this;
}
BigBytes& BigBytes::Raw(const std::vector<uint8_t>& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
}
BigBytes& BigBytes::Raw(const std::string& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
}

// The first character becomes the top byte, so U32 writes the tag in reading order. The casts to
// uint8_t keep a character above 127 from spreading its sign into the higher bytes. Needs four
// characters.
uint32_t Tag4(const char tag[5]) {
    return uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 | uint32_t(uint8_t(tag[2])) << 8 |
           uint8_t(tag[3]);
}

std::string ToString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The size counts the 4-byte head, so an empty payload gives 4; the payload may have at most 65531
// bytes for the sum to fit 16 bits.
std::vector<uint8_t> OldItem(uint16_t code, const BigBytes& payload) {
    BigBytes item;
    item.U16(code).U16(uint16_t(4 + payload.size())).Raw(payload.b);
    return item.b;
}

// The rectangle takes 16 bytes, so the item has 20 bytes when `rest` is empty. Whatever `rest`
// holds follows the rectangle inside the same item and is counted in its size.
std::vector<uint8_t> OldRectItem(uint16_t code, double x, double y, double w, double h, const BigBytes& rest) {
    BigBytes p;
    p.Fixed(x).Fixed(y).Fixed(w).Fixed(h).Raw(rest.b);
    return OldItem(code, p);
}

std::vector<uint8_t> OldPointItem(uint16_t code, double x, double y) {
    BigBytes p;
    p.Fixed(x).Fixed(y);
    return OldItem(code, p);
}

// A head without payload: 00 0F 00 04.
std::vector<uint8_t> OldEndItem() {
    return OldItem(15, BigBytes{});
}

std::vector<uint8_t> OldItems(const std::vector<std::vector<uint8_t>>& items) {
    std::vector<uint8_t> all;
    for (const auto& item : items)
        all.insert(all.end(), item.begin(), item.end());
    return all;
}

// The head takes 24 bytes, 16 up to the section count and 8 for the bounds. The items must come
// without an end item, since one is added here.
std::vector<uint8_t> OldStream(uint32_t id, uint16_t kind, const std::vector<std::vector<uint8_t>>& items,
                               const int16_t bounds[4]) {
    BigBytes s;
    s.U32(0).U32(id).U16(0).U16(kind).U32(1);
    for (int k = 0; k < 4; ++k)
        s.I16(bounds[k]);
    for (const auto& item : items)
        s.Raw(item);
    s.Raw(OldEndItem());
    return s.b;
}

// The 256-byte header is the one part made by the program's own header builder: the old files share it with
// today's, and the builder's bytes are checked against their layout on their own (FileHeader tests).
std::string OldFileHeader(const char type[5], const char version[5]) {
    uint8_t header[kFileHeaderSize];
    FileBuildHeader(header, Tag4(type), Tag4(version));
    return std::string(reinterpret_cast<const char*>(header), kFileHeaderSize);
}

// The length counts the 8 bytes of itself and the tag: a payload of 4 bytes gives 12.
std::string OldChunk(const char tag[5], const std::string& payload) {
    BigBytes c;
    c.U32(uint32_t(8 + payload.size())).Tag(tag).Raw(payload);
    return ToString(c.b);
}

namespace {

std::string Record(const char tag[5], const BigBytes& payload) {
    BigBytes r;
    r.U32(uint32_t(8 + payload.size())).Tag(tag).Raw(payload.b);
    return ToString(r.b);
}

} // namespace

// Appends the chunks in a fixed order after the header. An empty list or preview leaves its chunk
// out altogether; the closing 'fEnd', a bare 8-byte head, is written in each case.
std::string OldPageFile(const OldPageContent& s) {
    std::string file = OldFileHeader("ePge", "v001");
    if (s.settings) {
        std::string records;
        int n = 0;
        // Counts the records while collecting them, because the count stands before them in the
        // chunk and the last one is optional: 8 records, or 9 with 'kfmt'. A record added past
        // this lambda would make the count wrong.
        auto add = [&](const char tag[5], const BigBytes& p) {
            records += Record(tag, p);
            ++n;
        };
        add("date", BigBytes{}.U32(s.create).U32(s.modify));
        add("dfmt", BigBytes{}.U16(1).U16(0));
        BigBytes draw, paths;
        for (int k = 0; k < 4; ++k) {
            draw.I16(s.draw[k]);
            paths.I16(s.paths[k]);
        }
        add("draw", draw);
        add("grid", BigBytes{}.U32(s.grid));
        add("pfad", paths);
        add("pfmt", BigBytes{}.U16(s.pageFormat).U16(s.pageNumber));
        add("scal", BigBytes{}.F32(s.scale));
        add("unit", BigBytes{}.PStr(s.unit));
        if (s.kenFormat >= 0) add("kfmt", BigBytes{}.U16(uint16_t(s.kenFormat)));
        file += OldChunk("Page", ToString(BigBytes{}.U32(0).U32(uint32_t(n)).b) + records);
    }
    if (!s.layers.empty()) {
        BigBytes t;
        // 40 is the size of a layer record: 8 bytes of numbers, then 32 bytes of name and what
        // goes with it. Both branches below must fill exactly these 32, so a name may have at most
        // 31 bytes.
        t.U32(40).U32(uint32_t(s.layers.size()));
        for (const OldLayer& l : s.layers) {
            t.U16(l.used).U16(l.state).U32(0);
            // With the bit 0x4 the name gives up its last 8 bytes to the four dxf numbers: 24 + 4
            // * 2 = 32. Here the name may have at most 23 bytes.
            if (l.state & 0x4) {
                t.PStr(l.name, 24);
                for (uint16_t v : l.dxf)
                    t.U16(v);
            } else {
                t.PStr(l.name, 32);
            }
        }
        file += OldChunk("layr", ToString(t.b));
    }
    if (!s.styles.empty()) {
        BigBytes t;
        t.U32(0).U32(uint32_t(s.styles.size()));
        for (const auto& r : s.styles)
            t.Raw(r);
        file += OldChunk("styl", ToString(t.b));
    }
    if (!s.extensions.empty()) {
        BigBytes t;
        t.U32(0).U32(uint32_t(s.extensions.size()));
        for (const OldExtension& e : s.extensions) {
            // The length counts the 16-byte head: length, tag, use count, and 6 bytes of zeros.
            t.U32(uint32_t(16 + e.data.size()))
                .U32(e.kind.empty() ? 0 : Tag4(e.kind.c_str()))
                .U16(e.uses)
                .U16(0)
                .U32(0);
            t.Raw(e.data);
        }
        file += OldChunk("gExp", ToString(t.b));
    }
    if (!s.objects.empty()) {
        BigBytes index, stream;
        // Index and stream are built side by side, one entry and one block per object in the same
        // order. The 16 is the size of an index entry: status 4, offset 4, bounds 8.
        index.U16(s.release).U16(16).U32(uint32_t(s.objects.size()));
        stream.U16(0).U16(0).U32(uint32_t(s.objects.size()));
        for (const OldObject& o : s.objects) {
            // Offsets count from the start of the 'gStm' chunk: its 8-byte length and tag, then the stream's own
            // 8-byte head {release, element size, count}, so that the first block is at 16.
            index.U32(o.status).U32(uint32_t(8 + stream.size()));
            for (int16_t v : o.bounds)
                index.I16(v);
            // The offset above was taken before this block is appended, so it points to the
            // block's length field. An object with one 20-byte item makes a block of 8 + 20 + 4 =
            // 32 bytes, which puts the next one at 48.
            std::vector<uint8_t> items = o.items;
            std::vector<uint8_t> end = OldEndItem();
            items.insert(items.end(), end.begin(), end.end());
            stream.U32(uint32_t(8 + items.size())).Tag(o.tag.c_str()).Raw(items);
        }
        file += OldChunk("gObj", ToString(index.b));
        file += OldChunk("gStm", ToString(stream.b));
    }
    if (!s.preview.empty()) file += OldChunk("vPDF", s.preview);
    file += ToString(BigBytes{}.U32(8).Tag("fEnd").b);
    return file;
}

// The preview, when there is one, comes before the scrap, unlike in a page file, where it follows
// the objects. There is no index: a block is reached by adding up the lengths of those before it.
std::string OldClipFile(const std::vector<OldClipBlock>& blocks, const int16_t bounds[4], const std::string& preview) {
    std::string file = OldFileHeader("eClp", "v001");
    if (!preview.empty()) file += OldChunk("vPDF", preview);
    BigBytes scrap;
    scrap.U32(0).U32(uint32_t(blocks.size()));
    for (int k = 0; k < 4; ++k)
        scrap.I16(bounds[k]);
    for (const OldClipBlock& b : blocks) {
        // The first letter of the tag decides the form. An 'x' block gets the 16-byte extension
        // head and its data as given, without an end item; any other gets the 8-byte head and an
        // end item.
        if (b.tag[0] == 'x') {
            scrap.U32(uint32_t(16 + b.items.size())).Tag(b.tag.c_str()).U16(b.uses).U16(0).U32(0).Raw(b.items);
        } else {
            std::vector<uint8_t> items = b.items;
            std::vector<uint8_t> end = OldEndItem();
            items.insert(items.end(), end.begin(), end.end());
            scrap.U32(uint32_t(8 + items.size())).Tag(b.tag.c_str()).Raw(items);
        }
    }
    file += OldChunk("scrp", ToString(scrap.b));
    file += ToString(BigBytes{}.U32(8).Tag("fEnd").b);
    return file;
}

// The directory holds sizes and no offsets, so a chunk's place is 512 plus the sizes of those
// before it. Its head and each entry take 16 bytes, so the 256-byte block has room for 15 chunks;
// entries past that would be cut off by the resize.
std::string OldProjectFile(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string file = OldFileHeader("ePro", "v001");
    BigBytes dir;
    for (int k = 0; k < 10; ++k)
        dir.U8(0);
    dir.U16(16).U16(0).I16(int16_t(chunks.size()));
    std::string body;
    for (const auto& [tag, payload] : chunks) {
        std::string bytes = payload;
        // Resized before its entry is written, so that the directory states 256 and the chunks
        // after it are found. A longer payload is cut.
        if (tag == "Proj") bytes.resize(256, '\0');
        dir.U32(uint32_t(bytes.size())).Tag(tag.c_str()).U32(0).U32(0);
        body += bytes;
    }
    std::string block = ToString(dir.b);
    block.resize(256, '\0');
    return file + block + body;
}

// A 16-byte head ending in the number of sub-chunks, then 'date' with 16 bytes and 'kfmt' with 12;
// the remaining 212 of the 256 bytes are zeros.
std::string OldProjectSettings(uint32_t create, uint32_t modify, uint16_t kenFormat, uint16_t norm) {
    BigBytes p;
    for (int k = 0; k < 14; ++k)
        p.U8(0);
    p.I16(2);
    p.U32(16).Tag("date").U32(create).U32(modify);
    p.U32(12).Tag("kfmt").U16(kenFormat).U16(norm);
    std::string s = ToString(p.b);
    s.resize(256, '\0');
    return s;
}

// The records start at byte 16. `elementSize` and `count` are written as given and not compared
// with the records, so the caller must keep them in step.
std::string OldTextTable(uint32_t elementSize, uint32_t count, const std::string& records, const std::string& texts) {
    BigBytes t;
    t.U32(0).U32(0).U32(elementSize).U32(count).Raw(records).Raw(texts);
    return ToString(t.b);
}

std::string OldSettingsSubChunk(const char tag[5], const BigBytes& payload) {
    BigBytes b;
    b.U32(uint32_t(8 + payload.b.size())).Tag(tag).Raw(payload.b);
    return ToString(b.b);
}

// The tables refer to each other by record numbers that count from 1, with 0 for none, so adding
// or moving a record means changing the numbers that point to it. A symbol's page index counts
// page records and not page numbers: the contact has 2 and so lies on page 3.
std::string OldSampleProject(const std::vector<std::string>& moreSettings) {
    BigBytes pages;
    for (uint16_t number : {uint16_t(1), uint16_t(3)})
        pages.U16(8)
            .U16(0)
            .U32(kOldSampleDate)
            .U32(kOldSampleDate)
            .U16(1)
            .U16(1)
            .U16(number)
            .U16(0)
            .U32(0)
            .U32(0)
            .U32(0);
    BigBytes anl, ort, ken, sym, ans, que, kle, dev;
    anl.U16(0).U16(0).PStr("A1", 16);
    ort.U16(0).U16(0).PStr("S1", 28);
    ken.I16(1).I16(0).I16(1).U16(0).U16(1).U16(1).PStr("K1", 8);
    // marks, kind, symbol, position, y, x, page index, tag, link, second link, type, text
    // 1: a contactor on page 1 with two contact slots; 2: its contact on page 3, which takes its texts; 3: a terminal.
    sym.U16(0x1000).U16(0x0D01).U16(5).U16(0).U16(100).U16(200).U16(1).U16(1).U16(0).U16(1).U16(1).U16(1);
    sym.U16(0).U16(0x0501).U16(6).U16(30).U16(40).U16(100).U16(2).U16(1).U16(1).U16(0).U16(0).U16(0);
    sym.U16(0).U16(0x0B01).U16(7).U16(0).U16(300).U16(80).U16(1).U16(0).U16(0).U16(0).U16(0).U16(0);
    // Four pin records, each a symbol number and a name: the first two belong to the contactor,
    // the others to the terminal. A name is either a number in the low bytes, as 7, or characters,
    // as 58 31 32 for "X12".
    ans.U16(1).U32(0x01000007).U16(1).U32(0x58313200).U16(3).U32(0x01000001).U16(3).U32(0x01000002);
    // contact kind, next slot, linked contact
    que.U16(0x0001).U16(2).U16(2).U16(0x0002).U16(0).U16(0);
    // state, -, terminal, cable, external, internal connection (pin records)
    kle.U16(0x4000).U16(0).U16(3).U16(0).U16(4).U16(0);
    // One cabinet list for "+S1": the contactor, a row break, the terminal.
    dev.U32(3).U32(1).U32(0x10000000).U32(3);
    // Text offsets count from the start of the table: its 16 bytes of head and one record of 4
    // bytes put the first text at 20.
    std::string bezRecords = ToString(BigBytes{}.U32(8 + 8 + 4).b);
    std::string bezTexts = ToString(BigBytes{}.PStr("Motor pump").PStr("").PStr("").PStr("").b);
    // The title run: field 0 unused, then the title, the project and the client field, then the fourth.
    std::string titTexts =
        ToString(BigBytes{}.PStr("").PStr("Plant North").PStr("Hall 3").PStr("Client West").PStr("Area 12 m2").b);
    // One article type: use count, -, -, -, -, text offset of its field run.
    std::string typRecords = ToString(BigBytes{}.U16(9).U16(0).U16(0).U16(0).U32(0).U32(8 + 8 + 16).b);
    std::string typTexts = ToString(BigBytes{}.PStr("DILM12").PStr("Contactor").PStr("1234").PStr("Maker").b);
    // A project extension: a drawing stream of one rectangle.
    const int16_t bounds[4] = {0, 0, 20, 20};
    std::vector<uint8_t> stream = OldStream(0x12345, 0x1802, {OldRectItem(148, 0, 0, 20, 20)}, bounds);
    BigBytes ext;
    // The same 16-byte extension head as in a page file, with the whole drawing stream as its
    // data.
    ext.U32(uint32_t(16 + stream.size())).Tag("xStm").U16(1).U16(0).U32(0).Raw(stream);
    BigBytes settings;
    for (int k = 0; k < 14; ++k)
        settings.U8(0);
    // Four sub-chunks follow here, and each string of `moreSettings` counts as one more, so it
    // must hold exactly one. The head and the four take 66 bytes, which leaves 190 for the added
    // ones before OldProjectFile cuts the chunk.
    settings.I16(int16_t(4 + moreSettings.size()));
    settings.U32(16).Tag("date").U32(kOldSampleDate).U32(kOldSampleDate);
    settings.U32(12).Tag("kfmt").U16(0x0011).U16(0);
    settings.U32(10).Tag("feld").U16(0x0102);
    settings.U32(12).Tag("flag").U32(0xFFFF & ~0x0100u);
    for (const std::string& sub : moreSettings)
        settings.Raw(sub);
    // These 15 chunks fill the directory block completely; another one would need one of them to
    // go.
    return OldProjectFile({{"Proj", ToString(settings.b)},
                           {"aPge", ToString(pages.b)},
                           {"aAnl", ToString(anl.b)},
                           {"zzzz", "skipped by its length"},
                           {"aOrt", ToString(ort.b)},
                           {"aKen", ToString(ken.b)},
                           {"aSym", ToString(sym.b)},
                           {"aAns", ToString(ans.b)},
                           {"aQue", ToString(que.b)},
                           {"aKle", ToString(kle.b)},
                           {"hTyp", OldTextTable(16, 1, typRecords, typTexts)},
                           {"hBez", OldTextTable(4, 1, bezRecords, bezTexts)},
                           {"hDev", OldTextTable(4, 4, ToString(dev.b), "")},
                           {"hExt", OldTextTable(0, 1, ToString(ext.b), "")},
                           {"hTit", OldTextTable(0, 0, "", titTexts)}});
}

std::string OldSamplePage(uint16_t number) {
    OldPageContent s;
    s.pageFormat = 8;
    s.pageNumber = number;
    s.layers = {{4, 0x300, "Layer", {}}};
    std::string title = "Page " + std::to_string(number);
    // The text's format item, with the size 12 in 16.16 fixed point, goes before the item that
    // holds its frame and characters.
    std::vector<uint8_t> text = OldItem(64, BigBytes{}.U16(0).U16(0).U32(12 << 16).U16(0).U16(256).U32(0));
    std::vector<uint8_t> frame = OldRectItem(174, 300, 300, 200, 30, BigBytes{}.U16(0).U16(0).PStr(title));
    text.insert(text.end(), frame.begin(), frame.end());
    // Shapes carry their line width (one point), as the old program wrote them.
    std::vector<uint8_t> rect = OldItem(34, BigBytes{}.U32(46442));
    std::vector<uint8_t> rectItem = OldRectItem(164, 100, 100, 120, 60);
    rect.insert(rect.end(), rectItem.begin(), rectItem.end());
    std::vector<uint8_t> oval = OldItem(34, BigBytes{}.U32(46442));
    std::vector<uint8_t> ovalItem = OldRectItem(166, 300, 100, 60, 60);
    oval.insert(oval.end(), ovalItem.begin(), ovalItem.end());
    // The low byte of a status repeats the code of the object's main item: 0xA4 is 164, 0xA6 is
    // 166, 0xA2 is 162 and 0xAE is 174. The top byte is 0, which puts all four on the first layer.
    s.objects = {{0xA4, "rect", rect, {}},
                 {0xA6, "oval", oval, {}},
                 {0xA2, "line", OldItem(162, BigBytes{}.Fixed(100).Fixed(250).Fixed(500).Fixed(250)), {}},
                 {0xAE, "text", text, {}}};
    return OldPageFile(s);
}
