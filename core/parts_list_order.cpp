/*
 * Sorts the project's article types by one column of the parts list. The column is first mapped to
 * a kind of key; the types are then laid out in ascending order, sorted stably by that key and
 * written back to the caller's index array. Text and number keys are read once per type before
 * sorting, so the comparisons fetch no fields.
 */
#include "core/parts_list_order.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/number_text.h"
#include "core/project_lists.h"

namespace {

enum class SortBy { Type, Used, Text, Number };

SortBy SortOf(int32_t column) {
    switch (column) {
    case 2:
        return SortBy::Used;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
        return SortBy::Text;
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 19:
    case 20:
    case 21:
    case 23:
        return SortBy::Number;
    default:
        return SortBy::Type;
    }
}

} // namespace

void PartsListOrder(IndexArray* order, int32_t column) {
    // The count word takes four bytes; a shorter buffer has no count to read.
    if (!order || DataLength(order) < 4) return;
    int32_t n = LoadI32(DataBytes(order));
    if (n < 1) return;
    std::vector<uint32_t> types(static_cast<size_t>(n));
    // Types count from 1. For columns without a key this is already the final order.
    for (int32_t i = 0; i < n; ++i)
        types[size_t(i)] = uint32_t(i + 1);
    SortBy by = SortOf(column);
    // Used only by text and number columns: column 8 reads field 5.
    int field = column - 3;
    if (by == SortBy::Used) {
        std::stable_sort(types.begin(), types.end(),
                         [](uint32_t a, uint32_t b) { return TypGetUsed(a) < TypGetUsed(b); });
    } else if (by == SortBy::Text) {
        // Keys are indexed by type number, so slot 0 stays unused.
        std::vector<std::string> keys(static_cast<size_t>(n) + 1);
        // Letter case does not order article texts: "abc" and "ABC" are equal keys.
        for (uint32_t t : types) {
            keys[t] = TypGetFieldCF(t, field);
            // Only the letters A to Z are folded; other bytes compare unchanged.
            for (char& c : keys[t])
                if (c >= 'A' && c <= 'Z') c = char(c + 32);
        }
        std::stable_sort(types.begin(), types.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    } else if (by == SortBy::Number) {
        std::vector<double> keys(static_cast<size_t>(n) + 1);
        // An empty field sorts before every number, also before negative ones.
        for (uint32_t t : types) {
            std::string text = TypGetFieldCF(t, field);
            keys[t] = text.empty() ? -99999.0 : TextLeadingNumber(text);
        }
        std::stable_sort(types.begin(), types.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    }
    for (int32_t i = 0; i < n; ++i)
        IndexArraySet(order, i + 1, types[size_t(i)]);
}
