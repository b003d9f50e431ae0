// Files of the older program generation made for tests from their byte layouts: big-endian chunks and records,
// 16.16 fixed-point coordinates in points and Mac OS Roman texts. Pages ('v001' with settings, layers, styles,
// object index and stream, extensions and a preview) and clippings (a preview and a scrap of blocks).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Big-endian bytes.
struct BigBytes {
    std::vector<uint8_t> b;
    BigBytes& U8(uint8_t v);
    BigBytes& U16(uint16_t v);
    BigBytes& U32(uint32_t v);
    BigBytes& I16(int16_t v) { return U16(uint16_t(v)); }
    BigBytes& I32(int32_t v) { return U32(uint32_t(v)); }
    BigBytes& Fixed(double points); // 16.16 fixed point
    BigBytes& Tag(const char tag[5]);
    BigBytes& F32(float v);
    // A short string (length byte, then the bytes) padded with zeros to `room` bytes when room is given.
    BigBytes& PStr(const std::string& macRoman, size_t room = 0);
    BigBytes& Raw(const std::vector<uint8_t>& bytes);
    BigBytes& Raw(const std::string& bytes);
    size_t size() const { return b.size(); }
};

uint32_t Tag4(const char tag[5]);

// One old item: u16 code, u16 size (head included), payload.
std::vector<uint8_t> OldItem(uint16_t code, const BigBytes& payload);
// Frequent items.
std::vector<uint8_t> OldRectItem(uint16_t code, double x, double y, double w, double h, const BigBytes& rest = {});
std::vector<uint8_t> OldPointItem(uint16_t code, double x, double y);
std::vector<uint8_t> OldEndItem();
// Several items one after the other, as an object's item list holds them.
std::vector<uint8_t> OldItems(const std::vector<std::vector<uint8_t>>& items);

struct OldObject {
    uint32_t status;            // kind in the low byte, layer in the top byte
    std::string tag;            // block tag
    std::vector<uint8_t> items; // items, the end item added by the writer
    int16_t bounds[4] = {0, 0, 0, 0};
};

struct OldExtension {
    std::string kind; // "xStm", "xPng", "xPic", ...; empty for kind 0
    uint16_t uses = 1;
    std::vector<uint8_t> data; // image bytes, or a drawing stream (OldStream)
};

struct OldLayer {
    uint16_t used = 0;
    uint16_t state = 0x300;
    std::string name;
    uint16_t dxf[4] = {0, 0, 0, 0};
};

struct OldPageContent {
    uint16_t pageFormat = 0;
    uint16_t pageNumber = 1;
    int16_t draw[4] = {8, 8, 792, 1128};
    int16_t paths[4] = {10, -56, 128, 128};
    uint32_t grid = 0x40000;
    std::string unit = "mm";
    float scale = 1.0f;
    uint32_t create = 0, modify = 0;
    uint16_t release = 1;
    std::vector<OldLayer> layers;
    std::vector<std::vector<uint8_t>> styles; // whole style records
    std::vector<OldObject> objects;
    std::vector<OldExtension> extensions;
    std::string preview; // PDF bytes; none when empty
    bool settings = true;
    int32_t kenFormat = -1; // the designation format code of a 'kfmt' setting; none when negative
};

// A drawing stream: head (identifier, kind flag, kind, sections, bounds) and its items, the end item added.
std::vector<uint8_t> OldStream(uint32_t id, uint16_t kind, const std::vector<std::vector<uint8_t>>& items,
                               const int16_t bounds[4]);

std::string OldFileHeader(const char type[5], const char version[5]);
// One chunk: [u32 length][tag][payload].
std::string OldChunk(const char tag[5], const std::string& payload);
std::string OldPageFile(const OldPageContent& content);

struct OldClipBlock {
    std::string tag;
    std::vector<uint8_t> items; // object blocks: items (end added); extension blocks: the data after the head
    uint16_t uses = 1;
};
std::string OldClipFile(const std::vector<OldClipBlock>& blocks, const int16_t bounds[4], const std::string& preview);

std::string ToString(const std::vector<uint8_t>& bytes);

// An old project file: header ('ePro', 'v001'), the directory block with one entry per chunk, and the chunks in that
// order from byte 512. Each chunk is (tag, payload); a 'Proj' payload is padded to its 256 bytes.
std::string OldProjectFile(const std::vector<std::pair<std::string, std::string>>& chunks);
// The 256-byte settings chunk with 'date' and 'kfmt' sub-chunks.
std::string OldProjectSettings(uint32_t create, uint32_t modify, uint16_t kenFormat, uint16_t norm);
// A text table ('h' chunks): its own 8-byte head, {element size, count}, the records and then the texts.
std::string OldTextTable(uint32_t elementSize, uint32_t count, const std::string& records, const std::string& texts);

// A sample old project "Motor" dated 2024-01-01: pages 1 and 3 (landscape A4, "=A1", "+S1"), the designation K1, a
// selected contactor on page 1 with the text "Motor pump", the pins 7 and X12, the article type DILM12 and a chain of
// two contact slots, its contact on page 3, a locked terminal, one cabinet list, a project extension (a drawing
// stream), the title texts "Plant North", "Hall 3", "Client West" and "Area 12 m2", a logo symbol, a format code
// and hidden fields, and a chunk of an unknown tag between the known ones. `moreSettings`: sub-chunks added at the end
// of its settings chunk (OldSettingsSubChunk).
std::string OldSampleProject(const std::vector<std::string>& moreSettings = {});
// A settings sub-chunk: its length (the 8-byte head included), the tag and the payload.
std::string OldSettingsSubChunk(const char tag[5], const BigBytes& payload);
// A sample old page of that project: a rectangle, a circle, a line and the text "Page <number>" in the default font.
std::string OldSamplePage(uint16_t number);
constexpr uint32_t kOldSampleDate = 3786912000u; // 2024-01-01 in seconds since 1904
