// Symbol files (vrs): one library symbol as text behind the file header, with its drawing (GRAPHIC), its binding
// blocks (OBJECTS), its article types (TYPES) and a PDF preview; the symbol record that carries it in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/data_buffer.h"
#include "core/pstring_table.h"
#include "core/short_string.h"
#include "core/status.h"
#include "fileformats/key_lines.h"

// One library symbol in memory; zero-filled is empty. The record owns its four buffers.
struct SymbolRecord {
    ShortString name;       // at most 63 bytes; filled by SymbolRecordName or the symbol's builder
    uint32_t id;            // SymbolId; like the name, not filled by the reader
    uint32_t unit;          // unit code of the drawing
    uint32_t kind;          // SymKind from the Symb or Work block
    DataBuffer* stream;     // DrawingStream of the symbol's graphics
    DataBuffer* definition; // SymbolDefinition: {u32 block count, u32 kind}, then the blocks
    PStringTable* types;    // one article type per record
    DataBuffer* preview;    // one-page PDF of the drawing
};

// Read options: library use, or loading into a symbol window (rail components become blocks of their own).
constexpr int32_t kSymbolReadLibrary = 1;
constexpr int32_t kSymbolReadWindow = 2;

void SymbolRecordRelease(SymbolRecord& record);
void SymbolRecordReleasePreview(SymbolRecord& record);
// Gives the record the identifier, in the record and in its drawing's header, so that a symbol stored under a new
// number also names itself by it when it is placed.
void SymbolRecordSetId(SymbolRecord& record, uint32_t id);
// An empty definition of that kind (block count 0).
DataBuffer* SymbolDefinitionCreate(uint32_t kind);
inline constexpr auto& SymDefCreate = SymbolDefinitionCreate;

// ---- Reading; 0 on success
// From the descriptor's start: 32 when the data end before "EOF" or cannot be read.
[[nodiscard]] OSStatusCode SymbolReadFile(int32_t fd, SymbolRecord& record, int32_t options);
// The same on bytes already in memory (the whole file, header included).
[[nodiscard]] OSStatusCode SymbolReadImage(const uint8_t* image, int32_t size, SymbolRecord& record, int32_t options);
// 34 when the file cannot be opened or is not of version 'v100'.
[[nodiscard]] OSStatusCode SymbolReadPath(const std::string& path, SymbolRecord& record, int32_t options);
[[nodiscard]] OSStatusCode SymbolReadURL(const std::string& url, SymbolRecord& record, int32_t options);
// Only the TYPES section: -1 when the file cannot be opened or is not 'v100'.
[[nodiscard]] OSStatusCode SymbolReadTypes(const std::string& path, SymbolRecord& record);
// Takes the stream's identifier and name (63 bytes) into the record; the name.
std::string SymbolRecordName(SymbolRecord& record);

// ---- Writing; 0 on success
[[nodiscard]] OSStatusCode SymbolWriteFile(KeyWriter& writer, SymbolRecord& record);
// Renders a new preview into the record, then writes the file.
[[nodiscard]] OSStatusCode SymbolWriteRecord(SymbolRecord& record, int32_t fd);
// Writes the file under a temporary name and renames it into place: 35 when it cannot be created, 33 when it was
// not written whole (the former file stays).
[[nodiscard]] OSStatusCode SymbolSaveRecord(const std::string& url, SymbolRecord& record);

// The "Obj" name of a block tag ("sBem" for tags the file does not know), and the tag of a name (part before the
// first '_'), 0 for none.
const char* SymbolBlockName(uint32_t tag);
uint32_t SymbolBlockTag(std::string_view name);
