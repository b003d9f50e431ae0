// Whole files as bytes for tests.
#include "support/file_bytes.h"

#include <fstream>
#include <sstream>

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string SavedBytes(const std::filesystem::path& path) {
    // A page file's header: 16 bytes of tags and sizes, then text lines up to byte 256.
    constexpr size_t header = 256, lines = 16;
    std::string bytes = ReadBytes(path);
    if (bytes.size() >= header && bytes.compare(0, 4, std::string("\0\0\1\0", 4)) == 0)
        bytes.erase(lines, header - lines);
    const std::string date = "/CreationDate (";
    for (size_t at = bytes.find(date); at != std::string::npos; at = bytes.find(date, at + 1)) {
        size_t end = bytes.find(')', at);
        if (end != std::string::npos) bytes.erase(at + date.size(), end - at - date.size());
    }
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
