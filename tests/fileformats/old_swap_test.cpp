// The payload layouts shared by the old-page and old-symbol readers, with the two conventions in which they differ:
// main codes by their low byte (pages) or whole (symbols), and a run of words cut by the item's end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "fileformats/old_swap.h"

namespace {

// An item of `size` bytes whose payload words count up from 1 in big-endian order.
std::vector<uint8_t> Item(size_t size) {
    std::vector<uint8_t> b(size, 0);
    for (size_t at = 4; at + 1 < size; at += 2) {
        b[at] = 0;
        b[at + 1] = uint8_t(at);
    }
    return b;
}

} // namespace

TEST(OldSwap, PagesAndSymbolsKeepTheirOwnConventions) {
    struct Case {
        const char* what;
        uint16_t code;
        size_t size;
        OldSwapCodes codes;
        bool stream;
        size_t probe;     // a 16-bit word looked at afterwards
        uint16_t expected; // its host value
    } cases[] = {
        // A closed stream polygon (flag 0x400): pages find it by its low byte and turn its 32-bit coordinates,
        // symbols do not know the code. Bytes {0, 6} read 0x0600 unturned, 6 as a turned 16-bit word, and 4 as the
        // upper half of the turned 32-bit word at 4.
        {"page polygon 0x498", 0x498, 20, OldSwapCodes::Page, true, 6, 4},
        {"symbol polygon 0x498", 0x498, 20, OldSwapCodes::Symbol, true, 6, 0x0600},
        {"page rectangle", 146, 20, OldSwapCodes::Page, true, 6, 4},
        {"symbol rectangle", 146, 20, OldSwapCodes::Symbol, true, 6, 4},
        {"pen pattern", 33, 8, OldSwapCodes::Page, false, 6, 6},
        {"stream line kind 38 stays", 38, 8, OldSwapCodes::Page, true, 6, 0x0600},
        {"object line kind 38 turns", 38, 8, OldSwapCodes::Symbol, false, 6, 6},
        // Text style 64 cut inside its 32-bit word at 8: symbols go on with a 16-bit word at the cut, pages do not.
        {"symbol cut run", 64, 10, OldSwapCodes::Symbol, false, 8, 8},
        {"page cut run", 64, 10, OldSwapCodes::Page, false, 8, 0x0800},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> item = Item(c.size);
        if (c.stream)
            OldSwapStreamPayload(item.data(), c.size, c.code, c.codes);
        else
            OldSwapAttribute(item.data(), c.size, c.code, false, c.codes);
        EXPECT_EQ(LoadU16(item.data() + c.probe), c.expected) << c.what;
    }
}

// A polygon or path of a drawing stream holds its points as pairs of big-endian 32-bit numbers after its 4-byte
// head, as many pairs as its size holds: every coordinate, the last point's included, reads in host order after
// the swap, in both conventions (pages find the closed polygon by its low byte).
TEST(OldSwap, EveryPointOfAStreamPolygonIsTurned) {
    struct Case {
        const char* what;
        uint16_t code;
        OldSwapCodes codes;
    } cases[] = {
        {"page polygon", 152, OldSwapCodes::Page},       {"symbol polygon", 152, OldSwapCodes::Symbol},
        {"page path", 153, OldSwapCodes::Page},          {"symbol path", 153, OldSwapCodes::Symbol},
        {"page closed polygon", 0x498, OldSwapCodes::Page},
    };
    for (const Case& c : cases) {
        for (int points : {1, 3, 5}) {
            // u16 code, u16 size, then x and y of each point as big-endian 16.16 numbers.
            size_t size = 4 + 8 * size_t(points);
            std::vector<uint8_t> item(size, 0);
            item[0] = uint8_t(c.code >> 8);
            item[1] = uint8_t(c.code);
            item[2] = uint8_t(size >> 8);
            item[3] = uint8_t(size);
            for (int k = 0; k < 2 * points; ++k) {
                uint32_t v = (uint32_t(k + 1) << 16) | uint32_t(0x8000 + k);
                for (int b = 0; b < 4; ++b)
                    item[4 + 4 * size_t(k) + size_t(b)] = uint8_t(v >> (24 - 8 * b));
            }
            OldSwapStreamPayload(item.data(), size, c.code, c.codes);
            for (int k = 0; k < 2 * points; ++k)
                EXPECT_EQ(LoadU32(item.data() + 4 + 4 * k), (uint32_t(k + 1) << 16) | uint32_t(0x8000 + k))
                    << c.what << ", " << points << " points, coordinate " << k;
        }
    }
}
