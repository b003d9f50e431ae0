// Symbol identifiers and their code texts.
#include "core/symbol_id.h"

#include "core/debug.h"

ShortString SymbolGetCode(uint32_t id) {
    ShortString out;
    out.length = 6;
    out.text[0] = char((id >> 24) & 0x7F);
    out.text[1] = char((id >> 16) & 0x7F);
    out.text[2] = char((id >> 8) & 0x7F);
    uint32_t number = id & 0xFF;
    for (int k = 5; k >= 3; --k) {
        out.text[k] = char('0' + number % 10);
        number /= 10;
    }
    return out;
}

uint32_t SymbolGetSign(const ShortString& code) {
    auto digit = [&](int k) { return uint32_t(uint8_t(code.text[k]) & 15); };
    if (code.length == 6) {
        uint32_t letters = (uint32_t(uint8_t(code.text[0])) << 24) | (uint32_t(uint8_t(code.text[1])) << 16) |
                           (uint32_t(uint8_t(code.text[2])) << 8);
        return letters + 100 * digit(3) + 10 * digit(4) + digit(5);
    }
    if (code.length == 5) {
        uint32_t letters = (uint32_t(uint8_t(code.text[0])) << 24) | (uint32_t(uint8_t(code.text[1])) << 16);
        return letters + 100 * digit(2) + 10 * digit(3) + digit(4);
    }
    if (code.length >= 2) DebugMessage(ShortStringFrom("SymbolGetSign Error"));
    return 0;
}
