// File header: one writer and the readers of the 256-byte block in front of every native file.
#include "fileformats/file_header.h"

#include <algorithm>
#include <cstring>

#include "core/dates.h"
#include "core/edition.h"
#include "core/file_services.h"
#include "core/system_helpers.h"
#include "platform/file_io.h"
#include "platform/locale.h"
#include "texts/text_lookup.h"

namespace {

constexpr size_t kHeaderTextMax = 239; // offsets 17 to 255
constexpr int kUserNameMax = 30;
constexpr char kMakerLine[] = "Orvanta schematic editor";

// Shifting the value instead of copying its memory keeps the file's byte order the same on every
// host: 256 is stored as 00 00 01 00.
void StoreBig(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t LoadBig(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// An empty string still adds its LF, so a missing text leaves a blank line and the lines after it
// keep their numbers.
void AppendLine(std::string& text, const ShortString& line) {
    text.append(line.text, line.length);
    text.push_back('\n');
}

} // namespace

void FileBuildHeader(FileHeader header, uint32_t fileTag, uint32_t versionTag) {
    std::memset(header, 0, kFileHeaderSize);
    StoreBig(header, kFileHeaderSize);
    StoreBig(header + 4, fileTag);
    StoreBig(header + 8, versionTag);
    StoreBig(header + 12, EditionSignature());

    std::string text;
    ShortString line;
    DateTimeGetNowText(line);
    AppendLine(text, line);
    AppendLine(text, ShortString{});
    AppendLine(text, ShortString{});
    // Cleared before each lookup, so that one which stores nothing gives an empty line and not the
    // previous text again.
    line = ShortString{};
    GetMiscText(line, 10, -1);
    AppendLine(text, line);
    AppendLine(text, ShortStringFrom(kMakerLine));
    line = ShortString{};
    SystemGetVersionText(line);
    AppendLine(text, line);
    // A name that does not fit into 30 bytes gives an empty line.
    line = ShortString{};
    if (!UserGetFullName(line, kUserNameMax + 1, kTextEncodingUTF8)) line.length = 0;
    AppendLine(text, line);
    // The text starts at offset 17, so 17 + 239 = 256 bytes is the most that fits; anything longer
    // would be copied past the block.
    if (text.size() > kHeaderTextMax) text.resize(kHeaderTextMax);
    std::memcpy(header + 17, text.data(), text.size());
    header[16] = '\n';
    // Set after the copy on purpose: a text of the full 239 bytes reaches offset 255, and its last
    // byte gives way to this LF.
    header[kFileHeaderSize - 1] = '\n';
}

int32_t FileWriteHeader(int32_t fd, uint32_t fileTag, uint32_t versionTag) {
    if (FileIOTruncate(fd, 0) != 0) return -1;
    FileHeader header;
    FileBuildHeader(header, fileTag, versionTag);
    return int32_t(FileIOWrite(fd, header, kFileHeaderSize));
}

// Turns the first four words of the header to host order in place; the version word.
static uint32_t HeaderToHostOrder(FileHeader header) {
    // Run this once per buffer. Afterwards the four words are host integers to be fetched with
    // memcpy; on a little-endian host LoadBig would give them reversed.
    for (int k = 0; k < 4; ++k) {
        uint32_t v = LoadBig(header + 4 * k);
        std::memcpy(header + 4 * k, &v, 4);
    }
    uint32_t version;
    std::memcpy(&version, header + 8, 4);
    return version;
}

uint32_t FileReadHeader(int32_t fd, FileHeader header) {
    std::memset(header, 0, kFileHeaderSize);
    int64_t got = 0;
    // A read may deliver less than was asked for, so it repeats until the block is full. An error
    // after some bytes counts like the end of a short file.
    while (got < kFileHeaderSize) {
        int64_t r = FileIORead(fd, header + got, kFileHeaderSize - got);
        if (r <= 0) break;
        got += r;
    }
    if (got <= 0) return 0;
    return HeaderToHostOrder(header);
}

uint32_t FileHeaderFromBytes(const uint8_t* bytes, int64_t n, FileHeader header) {
    std::memset(header, 0, kFileHeaderSize);
    if (!bytes || n <= 0) return 0;
    // The smaller of the two sizes is copied, so a whole file's image may be passed and a short
    // one leaves zeros behind it.
    std::memcpy(header, bytes, size_t(std::min<int64_t>(n, kFileHeaderSize)));
    return HeaderToHostOrder(header);
}

uint32_t FileReadVersion(const std::string& url) {
    int32_t fd = URLOpenFile(url, kFileReadOnly);
    if (fd < 0) return 0;
    FileHeader header;
    uint32_t version = FileReadHeader(fd, header);
    FileClose(fd);
    return version;
}

uint32_t FileReadKind(const std::string& url) {
    int32_t fd = URLOpenFile(url, kFileReadOnly);
    if (fd < 0) return 0;
    uint8_t bytes[8] = {};
    int64_t got = 0;
    while (got < 8) {
        int64_t r = FileIORead(fd, bytes + got, 8 - got);
        if (r <= 0) break;
        got += r;
    }
    FileClose(fd);
    if (got <= 0) return 0;
    int32_t second = int32_t(LoadBig(bytes + 4));
    // The comparison is signed, so a word with its top bit set takes this branch too. So does a
    // file of four bytes, whose second word stays 0.
    if (second <= 999) {
        uint32_t little;
        std::memcpy(&little, bytes, 4);
        return little;
    }
    return uint32_t(second);
}
