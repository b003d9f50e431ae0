// Conversion of an old library kept as classic resources in one file (four sectors of 32 groups, symbols as
// resources) into a library folder: sector and group index files and one symbol file per symbol. The sectors'
// prefixes go into the sector prefix table, where later conversions of old identifiers find them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/short_string.h"
#include "core/status.h"

struct RsrcFile;

constexpr int32_t kOldLibrarySectors = 4;
constexpr int32_t kOldGroupSymbols = 128;

// What one conversion did: the symbol files written, and the old identifiers a group listed whose symbol could not
// be converted (no drawing, damaged resources, or a file that could not be written). `progress`, when set, is told
// after each group (groups done, groups in all).
struct LibraryConversion {
    int32_t symbols = 0;
    std::vector<int16_t> damaged;
    std::function<void(int32_t done, int32_t total)> progress;
};

// Replaces an old sector name by its entry ("ET Elektrotechnik"; another name in slot s gets "S<s+1> name <s+1>")
// and stores the entry's two prefix letters in the prefix table's slot.
void LibraryConvertSectorName(ShortString& name, int32_t slot);
// The entry of sector slot 0-3, UTF-8 and translated; the list text for a new section when the old library names
// no such sector.
ShortString ResSectorName(int32_t slot, const RsrcFile* file);
// The entry of a group, UTF-8 and translated after its letter; the bare group letter when the old library has none.
ShortString ResGroupName(int32_t slot, int32_t group, const RsrcFile* file);
// A 'Gru<n>' group resource in host order: two words not used, four 16-bit words of which the fourth counts the
// symbols, and the 128 old identifiers.
struct OldGroup {
    uint32_t words[2];
    uint16_t shorts[4];
    int16_t ids[kOldGroupSymbols];
};
// The group resource's big-endian bytes in host order; bytes missing at the end leave zeros. False for fewer than the
// 16 bytes before the identifiers.
bool OldGroupSwap(const std::vector<uint8_t>& data, OldGroup& group);
// The old identifiers a group resource lists (at most 128); none when the resource is missing or too short.
std::vector<int16_t> ResGroupIds(int32_t slot, int32_t group, const RsrcFile* file);

// The symbol file of one old symbol in the group folder (path ending in "/"), written whole or not at all: 0, 35
// without a drawing or when the file cannot be made, or the writer's failure.
[[nodiscard]] OSStatusCode ResSymbolToFile(const std::string& groupPath, const RsrcFile* file, int16_t id);
// The library's sector index and a folder per sector that does not exist yet, each with its group folders, group
// indexes and symbols: 0 when at least one sector folder was made; -1 when the index could not be written or no
// folder could be made. A group index lists only the symbols whose files were written.
[[nodiscard]] OSStatusCode LibraryConvertFolders(const std::string& libraryPath, const RsrcFile* file,
                                                 LibraryConversion& conversion);
// Makes the library package at the path, remembers it as the library and converts the old library into it: 0 or -1.
[[nodiscard]] OSStatusCode LibraryConvertResFile(const std::string& path, const RsrcFile* file,
                                                 LibraryConversion& conversion);
// Converts the old library file at the path into a library package under the same name (the old file keeps its
// name with "*" in front) with the progress window shown, and opens the new library. -1 when the path names no
// file; an alert and its code when the resources cannot be read or the file cannot be moved aside; the conversion's
// -1; 32 with an alert when some symbols could not be converted (the others are in the library, which is opened);
// else the status of opening the new library.
[[nodiscard]] OSStatusCode LibraryOpenResourceLibrary(const std::string& path);
