// Clipping files of the older program generation (version 'v001': big-endian chunks with a PDF preview and a scrap
// of object and extension blocks), converted in place into today's clipping file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/status.h"

// The old clipping read into host byte order.
struct OldClipImport {
    DataBuffer* preview; // PDF bytes, or none
    DataBuffer* scrap;   // the 'scrp' chunk whole: its 8 head bytes, then the payload
    float frame[4];      // x, y, width, height from the scrap's bounds
};
void OldClipRelease(OldClipImport& clip);

// Reads the chunks of an old clipping (the whole file in memory): 0; 16 when it is no 'v001' file; 32 when a count,
// offset or length does not fit the data.
[[nodiscard]] OSStatusCode ClipImportChunks(const uint8_t* image, size_t size, OldClipImport& clip);
// Writes today's clipping file ('xClp', 'v100') to an open descriptor: 0, or below 0 when it was not written whole.
[[nodiscard]] OSStatusCode ClipWriteConverted(int32_t fd, const OldClipImport& clip);

// Converts an old clipping file in place: the new file is written whole beside it first, then the old file moves to
// its backup name ("*" in front of its name) and the new one takes its place. 0; 34 when it cannot be opened;
// 16 or 32 when it cannot be read (nothing changes); 35 when the new file cannot be made; the status of a failed
// move aside; below 0 when the new file could not be put in place (the old file is back under its own name).
[[nodiscard]] OSStatusCode ClipConvertFile(const std::string& path);
[[nodiscard]] inline OSStatusCode ClipConvertOld(const std::string& path) {
    return ClipConvertFile(path);
}
