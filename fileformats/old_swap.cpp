// Payload layouts of old attribute and drawing-stream items, by code.
#include "fileformats/old_swap.h"

#include "core/data_buffer.h"
#include "core/debug.h"
#include "core/short_string.h"

namespace {

// The whole value is built from the four bytes before it is stored, so the swap can work in place:
// 00 01 80 00 becomes 0x00018000.
void Swap32(uint8_t* p) {
    StoreU32(p, uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}
void Swap16(uint8_t* p) {
    StoreU16(p, uint16_t(p[0] << 8 | p[1]));
}

} // namespace

// With size 10, at 4, two 32-bit words and one 16-bit word, Symbol swaps bytes 4 to 7, stops at 8,
// swaps bytes 8 and 9 as the 16-bit word and returns 10. Page steps over the second long word to
// 12, finds no room for the short one and returns 14.
size_t OldSwapRun(uint8_t* item, size_t size, size_t at, int words32, int words16, OldSwapCodes codes) {
    if (codes == OldSwapCodes::Symbol) {
        for (int k = 0; k < words32 && at + 4 <= size; ++k, at += 4)
            Swap32(item + at);
        for (int k = 0; k < words16 && at + 2 <= size; ++k, at += 2)
            Swap16(item + at);
        return at;
    }
    for (int k = 0; k < words32; ++k, at += 4)
        if (at + 4 <= size) Swap32(item + at);
    for (int k = 0; k < words16; ++k, at += 2)
        if (at + 2 <= size) Swap16(item + at);
    return at;
}

// Offsets count from the start of the item, and its first four bytes are left as they are.
void OldSwapAttribute(uint8_t* item, size_t size, uint16_t code, bool stream, OldSwapCodes codes) {
    auto run = [&](size_t at, int words32, int words16) { OldSwapRun(item, size, at, words32, words16, codes); };
    switch (code) {
    case 18: // the drawing scale of a stream, a 32-bit float
        if (stream) run(4, 1, 0);
        break;
    // Listed so that it stays unswapped without the message of the default case.
    case 123:
        break;
    case 19:
    case 22:
    case 34:
    case 36:
    case 52:
    case 66:
    case 68:
        run(4, 1, 0);
        break;
    case 33:
    case 49:
    case 65:
    case 67:
        run(4, 0, 2);
        break;
    case 38:
        if (!stream) run(4, 0, 2);
        break;
    case 32:
        if (!stream) {
            run(4, 0, 2);
            run(8, 2, 0);
        }
        break;
    case 48:
        if (!stream) {
            run(4, 0, 2);
            run(8, 1, 0);
        }
        break;
    case 64:
        if (!stream) {
            run(4, 0, 2);
            // A run takes its 32-bit words first, so this mixed layout needs three runs: shorts at
            // 4 and 6, a long at 8, shorts at 12 and 14, a long at 16.
            run(8, 1, 2);
            run(16, 1, 0);
        }
        break;
    default:
        if (!stream)
            DebugMessage(ShortStringFrom(codes == OldSwapCodes::Page ? "DocSwapObjectAttribute"
                                                                     : "OldSymbolSwapItems: attribute left as it is"));
        break;
    }
}

void DocSwapStreamAttribute(uint8_t* item, size_t size, uint16_t code, OldSwapCodes codes) {
    OldSwapAttribute(item, size, code, true, codes);
}

void OldSwapStreamPayload(uint8_t* item, size_t size, uint16_t code, OldSwapCodes codes) {
    if (!(code & 0x80)) {
        DocSwapStreamAttribute(item, size, code, codes);
        return;
    }
    auto run = [&](size_t at, int words32, int words16) { OldSwapRun(item, size, at, words32, words16, codes); };
    // Code 0x0190 is thus handled as 144 for Page but matches nothing for Symbol.
    switch (codes == OldSwapCodes::Page ? code & 0xFF : code) {
    case 144:
    case 145:
        run(4, 2, 0);
        break;
    case 146:
    case 148:
    case 150:
    case 158:
        run(4, 4, 0);
        break;
    case 149:
    case 156:
        run(4, 5, 0);
        break;
    case 147:
    case 151:
    case 157:
        run(4, 6, 0);
        break;
    case 152:
    case 153:
        // The count follows the size: 20 bytes give 20 / 8 = 2 pairs, four words filling bytes 4
        // to 19.
        run(4, int(size / 8) * 2, 0);
        break;
    default:
        break;
    }
}
