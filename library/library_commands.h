// Commands on the open library: storing a symbol as a new one or over an existing one, importing symbol files,
// exporting a group, deleting a symbol and a sector. Every file the commands cannot read or write is named to the
// user; a symbol file is always written under a temporary name and put in place only when whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.h"
#include "library/symbol_file.h"

constexpr int32_t kMessageGroupFull = 8712;

// A symbol's name as the name of a file in a folder: "/" and NUL become "-", a leading "." becomes "_", an empty
// name "Symbol"; at most 63 bytes (not cut inside a UTF-8 character).
std::string LibraryPlainFileName(std::string_view name);

// The writer of symbol files into the library (without preview); tests put in one that fails. 0 on success.
using LibrarySymbolWriter = OSStatusCode (*)(int32_t fd, SymbolRecord& record);
LibrarySymbolWriter LibrarySymbolWriterInstall(LibrarySymbolWriter writer);
// The move of a sector folder to the Trash; tests put in one of a file system without Trash. 0 on success.
using LibraryTrashMover = int (*)(std::string_view path);
LibraryTrashMover LibraryTrashMoverInstall(LibraryTrashMover mover);

// Writes the record as the library file of the identifier in the current group: 0, or the failure (told the user
// with the file's name); the former file stays whole when the write fails.
[[nodiscard]] OSStatusCode LibraryWriteCanvas(SymbolRecord& record, uint32_t id);
// A new symbol in the group: the smallest free number, the file written, the list and the group's index extended
// and the new symbol made current. The new identifier, or 0 (a full group is told with the file name given).
uint32_t LibraryStoreNewSymbol(SymbolRecord& record, int32_t group, const std::string& sourceName);
// The symbol written over the library file of its identifier (same sector only; a beep otherwise): 0 or failure.
[[nodiscard]] OSStatusCode LibraryReplaceSymbol(SymbolRecord& record, uint32_t id);
// A symbol file of either version into the current group: the new identifier, or 0 (told the user).
uint32_t LibraryImportSymbolFile(const std::string& path);
// Every symbol of the current group as a file named by the symbol in the folder (two of one name get " 2" ...):
// the number of files written. Symbols that cannot be read or written are told the user by file name.
int32_t LibraryExportGroupFiles(const std::string& folder);
// The current symbol's file removed and the group's index rewritten; asks first when asked to. 0, or -9874.
[[nodiscard]] OSStatusCode LibraryDeleteSymbol(bool ask);
// The current sector to the Trash and out of the library's index; asks first when asked to. Without a Trash the
// file error is told and nothing is deleted. 0, or -9874.
[[nodiscard]] OSStatusCode LibraryAskDeleteSector(bool ask);
