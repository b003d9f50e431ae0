// Project index main.vrm: the project record `pro` and its tables as key/value sections behind the file header
// (HEADER, PAGES, TYPES, KENNZEICHEN, SYMBOLS, KLEMMEN, CONNECT, CABINET, EXTENSION, EOF), its writer and reader.
#pragma once

#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/status.h"
#include "fileformats/key_lines.h"

constexpr char kProjectIndexName[] = "main.vrm";
constexpr int32_t kProjectIndexRelease = 1;
// Page numbers run from 1 to the largest that a four-digit page file name holds.
constexpr int32_t kPageNumberMax = 9999;

// Writes main.vrm into the package folder: to a temporary name, renamed into place only when every part was
// written. 0; 35 when the file cannot be created; 33 or 41 as ProWriteFile; 33 when it cannot be put in place.
[[nodiscard]] OSStatusCode ProWriteMain(const std::string& folder);
// Writes the header and every section to the writer's open file. 0, 33 (header or a section not written) or 41.
[[nodiscard]] OSStatusCode ProWriteFile(KeyWriter& writer);

// Reads the index from an open file (whose version the caller checked) into a fresh `pro` with empty tables:
// 0 when read to "EOF", 32 otherwise.
[[nodiscard]] OSStatusCode ProReadFile(int32_t fd);
// The same from the bytes of a whole file.
[[nodiscard]] OSStatusCode ProReadImage(const uint8_t* image, int32_t size);
