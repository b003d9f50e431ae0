// Pages of the older program generation: the binary page file (version 'v001', big-endian chunks of page settings,
// layers, styles, object index, object stream, extensions and a PDF preview) read into an import record in host
// byte order, and that record written out as a page file of today's text format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/dates.h"
#include "core/short_string.h"
#include "core/status.h"
#include "fileformats/key_lines.h"

struct GraphicRecord;

// One old page. Zero it before an import (OldPageImport{}); DocImportRelease frees the tables.
// The tables hold their records in host byte order behind an 8-byte head {u32 count, u32 element size}; the object
// stream holds its blocks with the same head, and an index entry's offset counts from the start of that buffer, as
// a drawing record's object stream addresses its blocks: the first block is at offset 8. The old file counts the
// same offsets from the start of the stream chunk, its own 8-byte length-and-tag head included (the first block at
// 16), and the reading takes those 8 bytes off.
// An old hidden-fields word (old bit layout) that hides no label field.
constexpr uint32_t kOldHideNone = 0xFFFF;

struct OldPageImport {
    int32_t release;      // release of the object index; 0 for pages no newer version wrote
    DataBuffer* preview;  // PDF bytes, or none
    DataBuffer* styles;   // variable-length style records
    DataBuffer* layers;   // 40-byte layer records
    DataBuffer* index;    // 16-byte entries {status, offset, top, left, bottom, right}
    DataBuffer* stream;   // object blocks {size, tag, items}
    DataBuffer* extensions; // records {size, kind, uses, u16, u32, data}
    uint16_t dateFormat, dateWord;
    uint32_t hide;        // field display flags, old bit layout
    float drawingScale;
    uint32_t option;
    uint16_t pageFormat, pageNumber;
    PackedDate create, modify;
    float res;
    float paper[4], frame[4], paths[4], zero[2];
    int32_t grid;         // grid code
    int32_t unit;         // unit index: 0 points, 1 mm, 2 cm, 3 dm, 4 m
    float dx, dy;         // writer offsets of the objects
    uint32_t unconvertible; // pictures in the outdated format met while writing
    uint32_t dropped;       // objects left out because their data did not fit
    uint16_t kenFormat;     // designation format code of the 'kfmt' setting; 0 without one
};

// Old page files are refused above this size before anything is read.
constexpr int64_t kOldPageMaxBytes = 256LL * 1024 * 1024;

void DocImportRelease(OldPageImport& page);
inline constexpr auto& DocImportContextRelease = DocImportRelease;
inline constexpr auto& DocImportFree = DocImportRelease;

// The block an index entry's offset (as the import record holds it) names in the object stream, and its size; none
// when the offset or the block's size leaves the stream.
struct OldBlock {
    const uint8_t* block;
    size_t size;
};
OldBlock OldStreamBlockAt(const DataBuffer* stream, uint32_t offset);

// Reads an old page file: 0; 34 when it cannot be opened; 16 when it is no 'v001' file; 32 when a count, offset or
// length of its chunks, tables, records or items does not fit the data. The repairs of old conventions run after a
// successful read.
[[nodiscard]] OSStatusCode DocImportFile(const std::string& path, OldPageImport& page);
// The old page file of page p in an old project's folder: N_003.vrp, or N_003 when the old files carry no extensions.
std::string OldPagePath(const std::string& folder, const std::string& name, int32_t page, bool extensions);
// Reads page `number` of the old project `name` in `folder` as DocImportFile does; a page file that cannot be
// opened or read gives 38.
[[nodiscard]] OSStatusCode DocImportPage(const std::string& folder, const std::string& name, int32_t number,
                                         bool extensions, OldPageImport& page);
// The same from bytes in memory (the whole file, header included).
[[nodiscard]] OSStatusCode DocImportImage(const uint8_t* image, size_t size, OldPageImport& page);

// Reads the chunks from `at` (after the header) into the record, converting each to host order: 0 or 32.
[[nodiscard]] OSStatusCode DocImportChunks(const uint8_t* image, size_t size, size_t at, OldPageImport& page);

// Host order for one old object's items (walked by their sizes until the end code): false when an item is shorter
// than its head or runs past `size` (the walk stops there).
bool DocSwapObjectItems(uint8_t* items, size_t size);
// Host order for an old drawing stream (24-byte head, items): false when an item does not fit.
bool DocSwapDrawingStream(uint8_t* stream, size_t size);
// The items of a drawing stream after its head, up to the end item; false when one leaves the stream.
bool DocSwapStreamItems(uint8_t* stream, size_t size);

// Old page settings coded as today's.
int32_t DocImportGrid(int32_t oldGrid);
int32_t DocImportUnit(const ShortString& unit);
float DocImportScale(float scale);
// Paper, frame, paths, zero point and writer offsets from the format and the old drawing and paths rectangles
// {top, left, bottom-or-cell-height, right-or-cell-width} in points.
void DocImportGeometry(OldPageImport& page, const int16_t draw[4], const int16_t paths[4]);
// The grid size a grid code stands for, in points.
float OldGridSize(int32_t code);

// Resets the attributes and the symbol the fields that follow belong to, at the start of an objects section.
void DocConvertResetObjects(KeyWriter& w);
// Writes the items of one old object (host order, ended by the end code or `size`); `status` is the object's index
// entry, whose kind flags decide what the items do not (a polygon is closed by 0x400).
void DocConvertItems(KeyWriter& w, const uint8_t* items, size_t size, uint32_t status);
// One old image extension record as an image entry ("image", "rect", "data", "End").
void DocConvertImageExtension(KeyWriter& w, const uint8_t* record, std::string_view kindName);
// The extension entry of one old record: an image or a drawing stream; false for a picture in the outdated format,
// which writes nothing.
bool DocConvertExtension(KeyWriter& w, const uint8_t* record, size_t size);
// The "hide" line of the label fields an old hidden-fields word (old bit layout) leaves shown.
void DocConvertHide(DataBuffer* buffer, std::string_view key, uint32_t hide);
// An old contact kind in today's coding.
uint32_t DocConvertContactKind(uint32_t oldKind);
// Host order for a table of old extension records ({count, element size} head, then records {size, kind, uses, u16,
// u32, data}): false when a record does not fit; a damaged drawing stream loses its kind.
bool DocSwapExtensions(DataBuffer* table);
// The "Obj" line of an old object from its status and first item code; false when its kind has no line.
bool DocConvertObjectName(DataBuffer* buffer, uint32_t status, uint16_t firstCode);

// Writes the whole page file to an open descriptor: 0; 41 when the header or a section buffer cannot be written;
// 33 when a section did not reach the file; 17 when pictures in the outdated format were met.
[[nodiscard]] OSStatusCode DocConvertWrite(OldPageImport& page, int32_t fd);
// Writes the page file at `path` under a temporary name, renamed into place when whole: 0, 35 when it cannot be
// made, or DocConvertWrite's failure (nothing is then at the path).
[[nodiscard]] OSStatusCode DocConvertWriteFile(const std::string& path, OldPageImport& page);
inline constexpr auto& DocWriteConvertedPage = DocConvertWriteFile;
inline constexpr auto& DocImportWrite = DocConvertWriteFile;

// A test seam: when set, the conversions that move an old file aside call it after the move and fail with its
// result when it is not 0, as a failing write would. None in the program.
using OldConvertFault = OSStatusCode (*)(const std::string& path);
void OldConvertSetFault(OldConvertFault fault);
OSStatusCode OldConvertFaultAfterMove(const std::string& path);

// Puts a converted file in place of the old one at `path`: `fd` is the whole new file, written under a temporary
// name by FileIOCreateAtomic. The old file moves to its backup name ("*" in front of its name), then the new one
// takes its name. 0; the status of a failed move aside (nothing changed); -1 when the new file could not be put in
// place (the old file is back under its own name).
[[nodiscard]] OSStatusCode OldConvertReplace(const std::string& path, int32_t fd);

// Status of a page whose pictures in the outdated format were left out; the rest of it was written and read.
constexpr OSStatusCode kStatusOldPictures = 17;

// Reads an old page file into an empty drawing record as page `number`: the page is converted into a private
// temporary folder of its own (never a fixed name in a shared place), read from there, and the folder removed.
// Objects left out because their data did not fit are added to ImportErrorCount.
// 0; 17 when pictures in the outdated format were left out (the rest was read); the import's or the writer's
// failure, or the page reader's status.
[[nodiscard]] OSStatusCode DocOpenOldPage(const std::string& path, GraphicRecord* g, int32_t number);
