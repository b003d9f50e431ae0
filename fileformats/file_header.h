// File header: the fixed 256-byte block in front of every native file, naming its type, format version and the
// writing edition, followed by a few informative text lines.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

constexpr int32_t kFileHeaderSize = 256;

// The header's bytes as they stand in the file (the readers convert the first four words to host order in place).
using FileHeader = uint8_t[kFileHeaderSize];

// File type and version tags.
constexpr uint32_t kFileTypePage = FourCC('x', 'D', 'o', 'c');
constexpr uint32_t kFileTypeClipping = FourCC('x', 'C', 'l', 'p');
constexpr uint32_t kFileTypeProject = FourCC('x', 'P', 'r', 'o');
constexpr uint32_t kFileTypeSymbol = FourCC('x', 'S', 'y', 'm');
constexpr uint32_t kFileTypeArticles = FourCC('e', 'A', 'r', 't');
constexpr uint32_t kFileVersionText = FourCC('v', '1', '0', '0');
constexpr uint32_t kFileVersionOld1 = FourCC('v', '0', '0', '1');
constexpr uint32_t kFileVersionOld2 = FourCC('v', '0', '0', '2');

// The 256 header bytes as they are written: length, type, version and signature big-endian, then the text lines
// (date and time, two empty lines, program and version, maker, system, user name), zeros, and LF at offset 255.
void FileBuildHeader(FileHeader header, uint32_t fileTag, uint32_t versionTag);

// Truncates the open file and writes the header at the descriptor's position. The write's result (256 on success);
// -1 when the truncation fails, and then nothing is written. Callers treat a result below 1 as not written.
int32_t FileWriteHeader(int32_t fd, uint32_t fileTag, uint32_t versionTag);

// Clears the buffer, reads up to 256 bytes, converts the first four words to host order in the buffer and returns
// the version word; 0 when nothing can be read. A shorter file leaves the missing bytes zero.
uint32_t FileReadHeader(int32_t fd, FileHeader header);
// The same from the first n bytes of a file already in memory.
uint32_t FileHeaderFromBytes(const uint8_t* bytes, int64_t n, FileHeader header);
inline constexpr auto& FileReadHeaderVersion = FileReadHeader;

// The version word of a file; 0 when it cannot be opened.
uint32_t FileReadVersion(const std::string& url);

// The type word of a file for opening a file without extension: bytes 4-7 big-endian, or bytes 0-3 little-endian
// when that value is at most 999 (older files that begin with their own tag); 0 when nothing can be read.
uint32_t FileReadKind(const std::string& url);
