// Symbol identifiers, their code and file-name texts, and the conversion of old identifiers.
#include "core/symbol_id.h"

#include "core/debug.h"

// SymbolConvertID picks a slot by bits 13-15 of an old identifier, so the table must be filled
// first: an empty slot yields an identifier without sector letters.
uint32_t SectorPrefixes[kSectorPrefixSlots] = {};

namespace {

constexpr uint32_t Prefix(char first, char second) {
    return (uint32_t(uint8_t(first)) << 24) | (uint32_t(uint8_t(second)) << 16);
}

// Writes the value into the template's '0' characters from the right, passing over other characters; stops when
// the value is used up, so that 0 leaves the template's zeros.
void FillDigits(ShortString& text, uint32_t value) {
    // Writing 42 into "000" sets '2', then '4', and gives "042". The callers pass at most 255, so
    // three zeros are enough.
    for (int k = text.length - 1; k >= 0 && value > 0; --k) {
        if (text.text[k] != '0') continue;
        text.text[k] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

void SymbolInitSectorPrefixes() {
    static constexpr uint32_t kPresets[kSectorPrefixSlots] = {
        Prefix('E', 'T'), Prefix('E', 'S'), Prefix('K', 'T'), Prefix('E', 'I'), 0, 0, 0, 0};
    for (int k = 0; k < kSectorPrefixSlots; ++k)
        SectorPrefixes[k] = kPresets[k];
}

ShortString SymbolGetCode(uint32_t id) {
    ShortString out = ShortStringFrom("ETA000");
    out.text[0] = char((id >> 24) & 0x7F);
    out.text[1] = char((id >> 16) & 0x7F);
    out.text[2] = char((id >> 8) & 0x7F);
    // Three digits at most are written, so the letters in front are never reached, even if one is
    // a '0'.
    FillDigits(out, id & 0xFF);
    return out;
}

uint32_t SymbolGetSign(const ShortString& code) {
    auto digit = [&](int k) { return uint32_t(uint8_t(code.text[k]) & 15); };
    if (code.length == 6) {
        // "ETA001" becomes 0x45544101.
        uint32_t letters = (uint32_t(uint8_t(code.text[0])) << 24) | (uint32_t(uint8_t(code.text[1])) << 16) |
                           (uint32_t(uint8_t(code.text[2])) << 8);
        return letters + 100 * digit(3) + 10 * digit(4) + digit(5);
    }
    if (code.length == 5) {
        // Five characters have no group letter, so byte 1 gets nothing from the letters: "ET012"
        // becomes 0x4554000C.
        uint32_t letters = (uint32_t(uint8_t(code.text[0])) << 24) | (uint32_t(uint8_t(code.text[1])) << 16);
        return letters + 100 * digit(2) + 10 * digit(3) + digit(4);
    }
    if (code.length >= 2) DebugMessage(ShortStringFrom("SymbolGetSign Error"));
    return 0;
}

uint32_t SymbolConvertID(OldSymbolId oldId) {
    if (oldId == 0) {
        DebugMessage(ShortStringFrom("SymbolConvertID: id = 0!"));
        return 0;
    }
    // Negating in 64 bits keeps the lowest int32_t value from overflowing; the mask keeps the
    // number out of the prefix, so -5 gives 0x41430005.
    if (oldId < 0) return Prefix('A', 'C') + (uint32_t(-int64_t(oldId)) & 0xFFFF);
    uint32_t id = uint32_t(oldId);
    // With the preset slots, 0x2103 has slot 1, group 1 and number 3, which gives ESB003.
    return SectorPrefixes[(id >> 13) & 7] + (uint32_t(uint8_t(SymbolGroupLetter(int32_t((id >> 8) & 31)))) << 8) +
           (id & 0xFF);
}

ShortString SymbolNumberText(uint32_t number) {
    ShortString out = ShortStringFrom("000");
    FillDigits(out, number & 0xFF);
    return out;
}

ShortString SymbolFileName(uint32_t idOrNumber) {
    ShortString out = ShortStringFrom("000.vrs");
    FillDigits(out, idOrNumber & 0xFF);
    return out;
}

char SymbolGroupLetter(int32_t group) {
    group &= 31;
    return group < 26 ? char('A' + group) : char('1' + (group - 26));
}

int32_t SymbolGroupIndex(uint32_t id) {
    int32_t c = int32_t((id >> 8) & 0xFF);
    // Digits sort below 'A', so '1' gives 26 and '6' gives 31, the reverse of SymbolGroupLetter.
    // The mask brings other bytes into 0-31 as well.
    int32_t group = c < 'A' ? c - '1' + 26 : c - 'A';
    return group & 31;
}
