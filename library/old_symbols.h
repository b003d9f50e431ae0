// Symbols of the older program generation: the binary symbol file (version 'v001', big-endian chunks) and the
// classic resources of an old library, read into one record in host byte order, and the symbol kind derived from
// their definition blocks.
#pragma once

#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/short_string.h"
#include "core/status.h"

struct RsrcFile;

// One old symbol; zero-filled is empty. Tables are {count, word} in host order, then their content.
struct OldSymbolRecord {
    ShortString name;   // Mac OS Roman, at most 63 characters
    uint32_t kind;      // the derived symbol kind
    DataBuffer* stream; // the old drawing stream behind its 8-byte chunk head, in host order
    DataBuffer* blocks; // {count, word}, then the definition blocks
    DataBuffer* types;  // {count, word}, then count short strings
};
void OldSymbolRecordRelease(OldSymbolRecord& record);

// The binary file: 0, 34 when it cannot be opened or is not of version 'v001', 32 when a chunk head cannot be read,
// a chunk leaves the file, or the file ends without its end chunk.
[[nodiscard]] OSStatusCode OldSymbolReadURL(const std::string& path, OldSymbolRecord& record);
// The chunks of an image whose header has been read, from `at` on; 0 or 32.
[[nodiscard]] OSStatusCode OldSymbolReadChunks(OldSymbolRecord& record, const uint8_t* image, size_t size, size_t at);

// Host byte order for a table of big-endian definition blocks (after its {count, word} head) and for the items from
// `item` to the block's end item; false when a block or item runs past the table.
bool OldSymbolSwapBlocks(DataBuffer* table);
bool OldSymbolSwapItems(uint8_t* item, size_t size);
// Host byte order for an old drawing stream kept with its chunk head; false when an item runs past its end.
bool OldStreamSwap(uint8_t* bytes, size_t size);

// One symbol of an old library's resources (resource id = the old symbol id, type number = its sector slot + 1):
// its name, drawing stream, definition blocks and article types; empty or none when the resource is missing.
ShortString ResSymbolName(const RsrcFile* file, int16_t id);
DataBuffer* ResSymbolStream(const RsrcFile* file, int16_t id);
DataBuffer* ResSymbolObjects(const RsrcFile* file, int16_t id);
DataBuffer* ResSymbolTypes(const RsrcFile* file, int16_t id);
// Reads the four resources into the record: 0; 35 when the symbol has no drawing stream; 32 when its stream or its
// definition blocks are damaged.
[[nodiscard]] OSStatusCode ResSymbolRead(const RsrcFile* file, int16_t id, OldSymbolRecord& record);

// Derives the kind from the blocks in their order, writes each block's tag into its head and the kind into the
// stream's head; returns the kind.
uint32_t OldSymbolKind(OldSymbolRecord& record);

// Old item codes of the definition blocks.
constexpr uint16_t kOldItemSymb = 177, kOldItemWork = 178, kOldItemRail = 209, kOldItemDuct = 210;
constexpr uint16_t kOldItemPoint = 355;
