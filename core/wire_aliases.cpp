// Alias wire numbers follow the label of their wire number.
#include "core/wire_aliases.h"

#include "core/device_tags.h"
#include "core/symbol_refs.h"

namespace {
constexpr uint32_t kAliasWireBits = 0x20C;
}

void SymRefSetAliasWireNumber(uint32_t wire, const ShortString& text) {
    // Zero would otherwise match references whose verRef is 0.
    if (wire == 0) return;
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        SymRefGetRecord(i, r);
        // All three mask bits must be set: a kind with only 0x00C is passed over.
        if (i == wire || r.verRef != wire || (r.kind & kAliasWireBits) != kAliasWireBits) continue;
        SymRefSetPinLabelMark(i, 0, text);
    }
}
