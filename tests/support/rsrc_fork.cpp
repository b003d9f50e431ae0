// Classic resource forks built in memory for tests.
#include "support/rsrc_fork.h"

#include <map>

// Lays out a classic resource fork as big-endian bytes. The data, names, type list and references
// grow in separate buffers, because each refers to the others by offset; they are joined once
// their sizes are known. The map follows the data, and the header at the front records where both
// lie.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// Overwrites four bytes in place, so the buffer must already reach to at + 4.
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

std::vector<uint8_t> Fork(const std::vector<Resource>& resources) {
    std::vector<uint8_t> data, names;
    std::map<uint32_t, std::vector<size_t>> byType;
    // The map above sorts by type number, so the order of first appearance is kept here.
    std::vector<uint32_t> typeOrder;
    std::vector<uint32_t> dataOffsets, nameOffsets;
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        if (!byType.count(r.type)) typeOrder.push_back(r.type);
        byType[r.type].push_back(i);
        // Points at the length word in front of the data: resources of 3 and 5 bytes lie at 0 and
        // 7.
        dataOffsets.push_back(uint32_t(data.size()));
        Put32(data, uint32_t(r.data.size()));
        data.insert(data.end(), r.data.begin(), r.data.end());
        if (r.name.empty()) {
            // This offset marks a resource without a name.
            nameOffsets.push_back(0xFFFF);
        } else {
            nameOffsets.push_back(uint32_t(names.size()));
            // A single length byte precedes the text, so a name must fit in 255 bytes.
            names.push_back(uint8_t(r.name.size()));
            names.insert(names.end(), r.name.begin(), r.name.end());
        }
    }
    std::vector<uint8_t> types, refs;
    // The format stores counts less one, here and for each type below.
    Put16(types, uint16_t(typeOrder.size() - 1));
    // Reference offsets count from the start of the type list: with two types the first references
    // lie at 2 + 16 = 18, and each reference takes 12 bytes.
    size_t typeListSize = 2 + typeOrder.size() * 8;
    for (uint32_t t : typeOrder) {
        Put32(types, t);
        Put16(types, uint16_t(byType[t].size() - 1));
        Put16(types, uint16_t(typeListSize + refs.size()));
        for (size_t i : byType[t]) {
            Put16(refs, uint16_t(resources[i].id));
            Put16(refs, uint16_t(nameOffsets[i]));
            Put32(refs, dataOffsets[i]); // attributes 0 in the high byte
            Put32(refs, 0);
        }
    }
    // Of the 28-byte map header only the two list offsets are filled; the rest stays zero.
    std::vector<uint8_t> map(28, 0);
    uint16_t typeListOffset = 28;
    uint16_t nameListOffset = uint16_t(28 + types.size() + refs.size());
    map[24] = uint8_t(typeListOffset >> 8);
    map[25] = uint8_t(typeListOffset);
    map[26] = uint8_t(nameListOffset >> 8);
    map[27] = uint8_t(nameListOffset);
    map.insert(map.end(), types.begin(), types.end());
    map.insert(map.end(), refs.begin(), refs.end());
    map.insert(map.end(), names.begin(), names.end());
    std::vector<uint8_t> fork(256, 0);
    // The header words are data offset, map offset, data length and map length.
    Set32(fork, 0, 256);
    Set32(fork, 4, uint32_t(256 + data.size()));
    Set32(fork, 8, uint32_t(data.size()));
    Set32(fork, 12, uint32_t(map.size()));
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}
