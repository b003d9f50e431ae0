// The byte layouts of old pages and clippings, written big-endian.
#include "support/old_file_writer.h"

#include <cmath>
#include <cstring>

#include "fileformats/file_header.h"

BigBytes& BigBytes::U8(uint8_t v) {
    b.push_back(v);
    return *this;
}
BigBytes& BigBytes::U16(uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
    return *this;
}
BigBytes& BigBytes::U32(uint32_t v) {
    U16(uint16_t(v >> 16));
    return U16(uint16_t(v));
}
BigBytes& BigBytes::Fixed(double points) {
    return I32(int32_t(std::lround(points * 65536.0)));
}
BigBytes& BigBytes::Tag(const char tag[5]) {
    return U32(Tag4(tag));
}
BigBytes& BigBytes::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}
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

uint32_t Tag4(const char tag[5]) {
    return uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 | uint32_t(uint8_t(tag[2])) << 8 |
           uint8_t(tag[3]);
}

std::string ToString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> OldItem(uint16_t code, const BigBytes& payload) {
    BigBytes item;
    item.U16(code).U16(uint16_t(4 + payload.size())).Raw(payload.b);
    return item.b;
}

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

std::vector<uint8_t> OldEndItem() {
    return OldItem(15, BigBytes{});
}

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

std::string OldFileHeader(const char type[5], const char version[5]) {
    uint8_t header[kFileHeaderSize];
    FileBuildHeader(header, Tag4(type), Tag4(version));
    return std::string(reinterpret_cast<const char*>(header), kFileHeaderSize);
}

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

std::string OldPageFile(const OldPageSpec& s) {
    std::string file = OldFileHeader("ePge", "v001");
    if (s.settings) {
        std::string records;
        int n = 0;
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
        file += OldChunk("Page", ToString(BigBytes{}.U32(0).U32(uint32_t(n)).b) + records);
    }
    if (!s.layers.empty()) {
        BigBytes t;
        t.U32(40).U32(uint32_t(s.layers.size()));
        for (const OldLayer& l : s.layers) {
            t.U16(l.used).U16(l.state).U32(0);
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
            t.U32(uint32_t(16 + e.data.size())).U32(e.kind.empty() ? 0 : Tag4(e.kind.c_str())).U16(e.uses).U16(0).U32(0);
            t.Raw(e.data);
        }
        file += OldChunk("gExp", ToString(t.b));
    }
    if (!s.objects.empty()) {
        BigBytes index, stream;
        index.U16(s.release).U16(16).U32(uint32_t(s.objects.size()));
        stream.U16(0).U16(0).U32(uint32_t(s.objects.size()));
        for (const OldObject& o : s.objects) {
            // Offsets count from the stream chunk's payload, its 8-byte head included.
            index.U32(o.status).U32(uint32_t(stream.size()));
            for (int16_t v : o.bounds)
                index.I16(v);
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

std::string OldClipFile(const std::vector<OldClipBlock>& blocks, const int16_t bounds[4], const std::string& preview) {
    std::string file = OldFileHeader("eClp", "v001");
    if (!preview.empty()) file += OldChunk("vPDF", preview);
    BigBytes scrap;
    scrap.U32(0).U32(uint32_t(blocks.size()));
    for (int k = 0; k < 4; ++k)
        scrap.I16(bounds[k]);
    for (const OldClipBlock& b : blocks) {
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
