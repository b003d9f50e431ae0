// Numbers carried in names.
#include "core/name_number.h"

// Skips past the k-th underscore, then gathers digits and ignores other characters: "a_1b2_3"
// gives 12 for k = 1.
int32_t NameNumberAfter(const ShortString& name, int32_t k) {
    if (k < 1) return 0;
    int32_t i = 0;
    for (int32_t seen = 0; i < name.length && seen < k; ++i)
        if (name.text[i] == '_') ++seen;
    int64_t value = 0;
    bool any = false;
    for (; i < name.length && name.text[i] != '_'; ++i) {
        char c = name.text[i];
        if (c < '0' || c > '9') continue;
        any = true;
        // Keeps at most nine significant digits, so the result fits 32 bits.
        if (value < 100000000) value = value * 10 + (c - '0');
    }
    return any ? int32_t(value) : 0;
}
