// Classic resource forks built in memory for tests: the header, the data, and the map with its type list,
// references and names, as the format lays them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t Tag(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

struct Resource {
    uint32_t type;
    int16_t id;
    std::string name; // empty: no name
    std::vector<uint8_t> data;
};

// Big-endian writers.
void Put32(std::vector<uint8_t>& b, uint32_t v);
void Put16(std::vector<uint8_t>& b, uint16_t v);
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v);

// A resource fork holding the resources, grouped by type in the order the types first appear.
std::vector<uint8_t> Fork(const std::vector<Resource>& resources);
