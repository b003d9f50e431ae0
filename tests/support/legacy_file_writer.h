// Documents of the previous program generation made for tests from their byte layouts: a page file (512-byte header,
// 32-byte big-endian records, data blocks) and a document file (header, twelve-entry table directory, tables).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/old_file_writer.h"

// One page record; `block`, when given, becomes its data block (and word 0 gets bit 0x80).
struct LegacyRecord {
    uint16_t w[14] = {};
    uint32_t last = 0;
    bool hasBlock = false;
    std::vector<uint8_t> block;
};

// A record of a type with its box {top, left, bottom, right}.
LegacyRecord LegacyRec(uint16_t word0, int16_t top = 0, int16_t left = 0, int16_t bottom = 0, int16_t right = 0);
LegacyRecord LegacyWithBlock(LegacyRecord r, const std::vector<uint8_t>& block);
// A polygon block of the points {vertical, horizontal}; the last closes the figure.
std::vector<uint8_t> LegacyPolygonBlock(const std::vector<std::pair<int16_t, int16_t>>& points);
std::vector<uint8_t> LegacyBytes(const std::string& macRoman);
// A list column (two record slots): type word, box, title and cell styles, column kind, title block.
std::vector<LegacyRecord> LegacyColumn(uint16_t type, int16_t width, uint16_t kind, int16_t cellSize,
                                       const std::string& title);

struct LegacyPage {
    uint16_t version = 1;   // 6: the older record scheme
    uint8_t format = 0;     // paper format, low 4 bits
    int16_t origin[2] = {}; // vertical, horizontal
    int16_t frame[4] = {};  // vertical, horizontal, height, width
    std::vector<LegacyRecord> records;
    uint32_t tablePadding = 0; // bytes after the records that the table size still counts
};
std::string LegacyPageBytes(const LegacyPage& page);

// One table of the document: variant word, record count and bytes (the size is the bytes' length).
struct LegacyTable {
    uint16_t variant = 0;
    uint16_t count = 0;
    std::vector<uint8_t> bytes;
};
struct LegacyDocument {
    uint32_t create = 0, modify = 0;
    LegacyTable tables[12];
};
std::string LegacyDocumentBytes(const LegacyDocument& doc);

// Records of the document's tables.
std::vector<uint8_t> LegacyPageEntry(uint16_t format, int16_t number, char index, uint32_t create, uint16_t anl,
                                     uint16_t ort, uint32_t textPosition);
std::vector<uint8_t> LegacyNameEntry(const std::string& name, size_t recordSize); // 20 plants, 32 locations
std::vector<uint8_t> LegacySymbolEntry(uint16_t kind, uint16_t library, uint16_t place, int8_t high, uint8_t low,
                                       uint16_t tag, uint16_t linked, uint16_t second, uint16_t carried);
std::vector<uint8_t> LegacyTagEntry(uint16_t use, uint16_t cls, char function, char index, uint16_t number,
                                    const std::string& name, uint16_t anl, uint16_t ort);
std::vector<uint8_t> LegacyTypeEntry64(uint16_t count, const std::string& key);
void LegacyAppend(LegacyTable& t, const std::vector<uint8_t>& record);

// A sample document "Motor" of two pages (1 and 3) with plants, locations, two symbols, tags, pins, slots, terminals
// and article types, and its page files; every object kind on page 1.
LegacyDocument LegacySampleDocument();
LegacyPage LegacySamplePage(int number);

// The library word of a page's symbol record (and of a symbol table entry) that names the library symbol of the old
// identifier `id` (sector place << 13 | group place << 8 | number); bits 5 to 7 of id - 1 must be clear.
uint16_t LegacyLibraryWord(uint32_t id);
// The sample with a pair of interruption points carrying the pin label "L1": on page 1 in column 5 the one whose
// potential continues (library symbol `forward`), on page 3 in column 2 the one it continues on (`backward`); each
// has a field that shows its partner's position. The points are symbols 3 and 4 of the document.
LegacyDocument LegacyLinkedDocument(uint32_t forward, uint32_t backward);
LegacyPage LegacyLinkedPage(int number, uint32_t forward, uint32_t backward);
