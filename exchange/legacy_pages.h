// Page files of the previous program generation: a 512-byte header, a table of fixed 32-byte records (big-endian)
// and the data blocks of the records that own one. Every record becomes objects of a page drawing record through the
// object constructors; every count, size, position and length is checked against the file first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/status.h"

struct GraphicRecord;

// Legacy units to document units.
constexpr float kLegacyUnit = 0.3125f;

// What a page read left out: pictures that could not be converted, and objects whose data did not fit (polygons of
// more points than the buffer holds, texts of size 0 or longer than their block, lists of more than 64 rows).
struct LegacyPageReport {
    int32_t pictures;
    int32_t dropped;
};

// Reads one legacy page file image into a page drawing record made by the caller (GraphicCreatePage). 0; 17 when a
// picture could not be converted (every other object is made); 32 when the header, the record table or a data block
// does not fit the data (nothing is made then).
[[nodiscard]] OSStatusCode LegacyReadPage(GraphicRecord* g, const uint8_t* image, size_t size,
                                          LegacyPageReport* report = nullptr);
// The same from a file: -1 when it cannot be read.
[[nodiscard]] OSStatusCode LegacyReadPageURL(const std::string& path, GraphicRecord* g,
                                             LegacyPageReport* report = nullptr);

// The codings of a record's words, exposed for their tables of cases.
uint32_t LegacyColor(uint16_t word);               // 0xRGB to 0xRRGGBB
uint16_t LegacyDash(uint16_t word8);                // the dash number in the high byte to a line kind
uint16_t LegacyArrowStyle(uint16_t word7);          // the arrow style of a line's arrow bits
uint16_t LegacyFieldCode(int16_t word6);            // a text field's number to a field code
uint32_t LegacyColumnKind(uint16_t kind);           // a list column's kind
uint16_t LegacySymbolKindV6(uint16_t word7);        // the symbol kind code of record version 6
// A record's box {top, left, bottom, right} and rotation bits (word 0 bits 8 to 10) as an object frame and angle.
void LegacyRotatedBox(const int16_t box[4], uint16_t word0, float frame[4], float& angle);
// The connection-point label of a record's last 32-bit field (taken from its least significant byte up).
std::string LegacyPinLabel(uint32_t field);
