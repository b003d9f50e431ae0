// DXF group reader: reads an ASCII DXF file group by group (a code line and a value line), skips what nobody reads,
// and decodes text values with their "%%" and MTEXT control codes. Every count and length is bounded by the data:
// a line of any length is read through once and kept to its first 255 bytes.
#pragma once

#include <cstdint>

#include "core/short_string.h"
#include "dxf/dxf_import_context.h"

// Sets up the reading buffer of a context whose fd is open, at the file's current position.
void DXFReaderInit(DXFImportContext& c);
// The line-end byte of the file: the first CR or LF; 0 when the file holds neither. The position goes back to 0.
uint32_t DXFDetectLineEnd(DXFImportContext& c);
// The file position of the next byte the reader takes, and a move of it (the buffer is dropped); -1 on failure.
int64_t DXFReaderTell(const DXFImportContext& c);
int64_t DXFReaderSeek(DXFImportContext& c, int64_t offset);

// One group: -1 when no code line could be read (end of file or read error; groupCode is 0), 0 when the value line
// lay behind the end of the file (value empty), above 0 for a whole group.
int32_t DXFReadGroup(DXFImportContext& c, ShortString& value);
int32_t DXFReadCode(DXFImportContext& c);
int32_t DXFReadValue(DXFImportContext& c, ShortString& value);
// One group into a value of its own; a group 0 sets entityName.
int32_t DXFReadGroupName(DXFImportContext& c);
// Reads up to and including the next group 0, whose value becomes entityName.
int32_t DXFSkipEntity(DXFImportContext& c);

// Numbers of a value: decimal with sign, fraction and exponent after leading blanks; no number gives 0, and numbers
// are held inside +-1e9. Integers are truncated toward zero.
constexpr double kDXFNumberLimit = 1e9;
double DXFNumber(const ShortString& value);
int32_t DXFInteger(const ShortString& value);
// A name of at most 31 bytes (entity, table entry, block, tag), cut at a character boundary.
void DXFSetName(ShortString& name, const ShortString& value);
inline bool DXFNameIs(const ShortString& name, std::string_view expected) {
    return ShortStringView(name) == expected;
}

// Decodes bytes[start, end) in place into the context's text: "%%" codes, the MTEXT backslash codes and braces.
// In single-line mode decoding stops behind "\P"; returns the index where it stopped.
int32_t DXFDecodeText(DXFImportContext& c, uint8_t* bytes, int32_t end, int32_t start, bool multiLine);
// The MTEXT font code "\Fname|b1|i0|c0|p34;" from the byte after the F; returns the index of the ";" (or end).
int32_t DXFDecodeFontCode(DXFImportContext& c, const uint8_t* bytes, int32_t end, int32_t start);
// A text value decoded as one line and converted to UTF-8 into the context's text; an empty value changes nothing.
void DXFReadText(DXFImportContext& c, const ShortString& value);
