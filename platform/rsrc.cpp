// Classic resource forks: locating the fork, checking its map and looking resources up by type and id.
#include "platform/rsrc.h"

#include <filesystem>
#include <map>
#include <utility>

#include "platform/file_io.h"
#include "platform/files.h"

// Turns the bytes of a resource fork into a table that answers lookups by type and id. RsrcOpen
// gathers candidate bytes from up to three places and hands each to RsrcOpenBytes, which keeps
// them in an RsrcFile only if ParseMap accepts the map. ParseMap checks each offset and length
// before storing it, so RsrcGet and RsrcGetName index the fork with no checks of their own; the
// fork must stay unchanged while its table is in use. The caller owns the handle and ends it with
// RsrcClose.
struct RsrcEntry {
    uint32_t dataOffset; // of the resource's length word, from the fork's start
    uint32_t length;     // bytes of data
    int32_t nameOffset;  // of the name's length byte, from the fork's start; -1 none
};

struct RsrcFile {
    std::vector<uint8_t> fork;
    std::map<std::pair<uint32_t, int16_t>, RsrcEntry> table; // by type and id
};

namespace {

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kAppleDoubleResourceFork = 2;
// A fork cannot be larger than the format's 24-bit data offsets allow, plus its map.
constexpr size_t kForkMax = size_t(1) << 25;

// Big-endian read without a bounds check: the caller must first know that four bytes lie at `at`,
// by Fits or a size test.
uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}

uint16_t BE16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t((b[at] << 8) | b[at + 1]);
}

// Subtracts instead of adding, so a huge n cannot wrap around. With 100 bytes, at 96 and n 4 fit,
// n 5 does not; at 100 with n 0 fits.
bool Fits(const std::vector<uint8_t>& b, uint64_t at, uint64_t n) {
    return at <= b.size() && n <= b.size() - at;
}

// Parses the map; false when any part of it lies outside the fork.
bool ParseMap(RsrcFile& f) {
    const std::vector<uint8_t>& b = f.fork;
    // The header is four 32-bit words. The upper limit also keeps the 32-bit sums below from
    // overflowing and lets name offsets fit an int32_t.
    if (b.size() < 16 || b.size() > kForkMax) return false;
    uint32_t dataStart = BE32(b, 0), mapStart = BE32(b, 4), dataLength = BE32(b, 8), mapLength = BE32(b, 12);
    if (!Fits(b, dataStart, dataLength) || !Fits(b, mapStart, mapLength) || mapLength < 30) return false;
    uint32_t typeList = mapStart + BE16(b, mapStart + 24);
    uint32_t nameList = mapStart + BE16(b, mapStart + 26);
    if (!Fits(b, typeList, 2)) return false;
    // Counts are stored less one, here and for the references of each type: a word of 0 means one.
    uint32_t types = uint32_t(BE16(b, typeList)) + 1;
    if (types == 0x10000) types = 0; // a count word of 0xFFFF means no types
    if (!Fits(b, typeList + 2, uint64_t(types) * 8)) return false;
    for (uint32_t t = 0; t < types; ++t) {
        size_t at = typeList + 2 + size_t(t) * 8;
        uint32_t type = BE32(b, at);
        uint32_t count = uint32_t(BE16(b, at + 4)) + 1;
        // Counted from the type list's count word, not from the map's start as the two lists above
        // are.
        uint32_t refList = typeList + BE16(b, at + 6);
        if (!Fits(b, refList, uint64_t(count) * 12)) return false;
        for (uint32_t r = 0; r < count; ++r) {
            size_t ref = refList + size_t(r) * 12;
            auto id = int16_t(BE16(b, ref));
            uint16_t name = BE16(b, ref + 2);
            // The word's top byte is not part of the offset: 0x20000100 gives 0x100.
            uint32_t offset = BE32(b, ref + 4) & 0xFFFFFF;
            uint64_t lengthAt = uint64_t(dataStart) + offset;
            // Length word and data must both end inside the data section, not merely inside the
            // fork.
            if (!Fits(b, lengthAt, 4) || lengthAt + 4 > uint64_t(dataStart) + dataLength) return false;
            uint32_t length = BE32(b, size_t(lengthAt));
            if (!Fits(b, lengthAt + 4, length) || lengthAt + 4 + length > uint64_t(dataStart) + dataLength)
                return false;
            int32_t nameOffset = -1;
            if (name != 0xFFFF) {
                uint64_t nameAt = uint64_t(nameList) + name;
                // The first test must come first: it makes the length byte readable for the
                // second.
                if (!Fits(b, nameAt, 1) || !Fits(b, nameAt + 1, b[size_t(nameAt)])) return false;
                nameOffset = int32_t(nameAt);
            }
            auto key = std::make_pair(type, id);
            // emplace leaves an existing key alone, so the first of two references with the same
            // type and id wins.
            f.table.emplace(key, RsrcEntry{uint32_t(lengthAt), length, nameOffset});
        }
    }
    return true;
}

bool ReadFile(std::string_view path, std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // The size is tested before reading, so an oversized file is never loaded.
    if (FilesKindOf(path) != FileKind::File || std::filesystem::file_size(path, ec) > kForkMax || ec) return false;
    return FilesReadAll(path, bytes) == 0;
}

// The resource fork entry of an AppleDouble file, or false.
bool AppleDoubleFork(const std::vector<uint8_t>& b, std::vector<uint8_t>& fork) {
    if (b.size() < 26 || BE32(b, 0) != kAppleDoubleMagic) return false;
    uint16_t entries = BE16(b, 24);
    if (!Fits(b, 26, uint64_t(entries) * 12)) return false;
    for (uint16_t e = 0; e < entries; ++e) {
        size_t at = 26 + size_t(e) * 12;
        // The first resource fork entry decides: if its range lies outside the file, later entries
        // are not tried.
        if (BE32(b, at) != kAppleDoubleResourceFork) continue;
        uint32_t offset = BE32(b, at + 4), length = BE32(b, at + 8);
        if (!Fits(b, offset, length)) return false;
        fork.assign(b.begin() + offset, b.begin() + offset + length);
        return true;
    }
    return false;
}

} // namespace

RsrcFile* RsrcOpenBytes(std::vector<uint8_t> bytes) {
    auto* f = new RsrcFile;
    f->fork = std::move(bytes);
    if (ParseMap(*f)) return f;
    delete f;
    return nullptr;
}

// Tries the "._" file, then the attribute, then the file itself; bytes that do not parse as a fork
// let the next place have its turn.
RsrcFile* RsrcOpen(std::string_view path) {
    std::string p(path);
    size_t slash = p.rfind('/');
    // Keeps the slash: "a/b" gives "a/" and "b", hence "a/._b". A path ending in a slash has no
    // name and skips this place.
    std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    std::vector<uint8_t> bytes, fork;
    if (!name.empty() && ReadFile(folder + "._" + name, bytes) && AppleDoubleFork(bytes, fork))
        if (RsrcFile* f = RsrcOpenBytes(std::move(fork))) return f;
    std::string attribute;
    if (FileIOGetAttribute(p, "com.apple.ResourceFork", attribute) && !attribute.empty())
        if (RsrcFile* f = RsrcOpenBytes(std::vector<uint8_t>(attribute.begin(), attribute.end()))) return f;
    if (ReadFile(p, bytes)) return RsrcOpenBytes(std::move(bytes));
    return nullptr;
}

void RsrcClose(RsrcFile* file) {
    delete file;
}

// Data is cleared first, so it is empty on failure; true with empty data means a resource of
// length zero.
bool RsrcGet(const RsrcFile* file, uint32_t type, int16_t id, std::vector<uint8_t>& data) {
    data.clear();
    if (!file) return false;
    auto it = file->table.find({type, id});
    if (it == file->table.end()) return false;
    // dataOffset points at the length word, so the data starts 4 bytes later.
    auto begin = file->fork.begin() + it->second.dataOffset + 4;
    data.assign(begin, begin + it->second.length);
    return true;
}

bool RsrcGetName(const RsrcFile* file, uint32_t type, int16_t id, std::string& name) {
    name.clear();
    if (!file) return false;
    auto it = file->table.find({type, id});
    if (it == file->table.end()) return false;
    if (it->second.nameOffset >= 0) {
        size_t at = size_t(it->second.nameOffset);
        name.assign(file->fork.begin() + at + 1, file->fork.begin() + at + 1 + file->fork[at]);
    }
    return true;
}

bool RsrcExists(const RsrcFile* file, uint32_t type, int16_t id) {
    return file && file->table.count({type, id}) != 0;
}
