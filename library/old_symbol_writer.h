// Conversion of older symbols into symbol files: the writer of an old symbol record as a text symbol file, the
// in-place conversion of a binary 'v001' symbol file (the old file kept beside it with "*" in front of its name), the
// conversion of one symbol of an old library's resources, and the reader of a symbol file of either version.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"
#include "fileformats/key_lines.h"
#include "library/old_symbols.h"
#include "library/symbol_file.h"

struct RsrcFile;

// Writes header ('xSym', 'v100'), TYPES, GRAPHIC and OBJECTS of the record (kind already derived) and "EOF": 0; the
// header writer's result when the header fails; 33 when a section did not reach the file; the negative result of
// writing "EOF".
[[nodiscard]] OSStatusCode OldSymbolWriteFile(KeyWriter& writer, OldSymbolRecord& record);
// Derives the kind into the record and writes the symbol file at the path under a temporary name, renamed into
// place once it is whole: 0, 35 when it cannot be created, or the writer's failure (nothing then changes at the
// path). With `keepOld` the file at the path moves to its backup name first ("*" in front): -1 when that or the
// renaming fails (the old file stays under its own name).
[[nodiscard]] OSStatusCode OldSymbolWriteURL(const std::string& path, OldSymbolRecord& record, bool keepOld = false);
// Converts an old binary symbol file in place: 32 or 34 when it cannot be read (nothing changes); the new file is
// written whole under a temporary name first (its failure returned, nothing changes), then the old file moves to its
// backup name and the new one takes its place: -1 when either step fails (the old file stays under its own name).
[[nodiscard]] OSStatusCode ConvertSymbol(const std::string& path);
// Converts one symbol of an old library's resources through the writer: 0, 35 without a drawing stream, or the
// writer's failure.
[[nodiscard]] OSStatusCode ResSymbolConvert(KeyWriter& writer, const RsrcFile* file, int16_t id);
// Reads a symbol file of either version for a symbol window (an old one is converted first): 0; 34 when it cannot be
// opened; 16 for a version this program does not know; 32 or 35 as the reader or the conversion gives.
[[nodiscard]] OSStatusCode SymbolLoadURL(const std::string& path, SymbolRecord& record);
