/*
 * Maps location names to words and back; on the way back the word's top bit, not the edition,
 * decides whether the kept names or the location table are asked.
 */
#include "fileformats/rail_locations.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/names.h"

namespace {

constexpr uint32_t kKeptName = 0x80000000u;

// The names kept so far in this run, each once; a kept word is its position from 1 with the top bit.
std::vector<std::string>& KeptNames() {
    // Names are only appended, since removing or reordering them would make words already handed
    // out give other names.
    static std::vector<std::string> names;
    return names;
}

} // namespace

uint32_t PageLocationFromName(std::string_view name) {
    const ShortString text = ShortStringFrom(name, 30);
    if (EditionCurrent() == Edition::Zarvo) return OrtFind(text, 0);
    if (text.length == 0) return 0;
    std::vector<std::string>& names = KeptNames();
    const std::string kept(ShortStringView(text));
    auto found = std::find(names.begin(), names.end(), kept);
    if (found == names.end()) {
        names.push_back(kept);
        // Appending can invalidate iterators, so the position is taken afresh; the first name kept
        // yields 0x80000001.
        found = names.end() - 1;
    }
    return kKeptName | uint32_t(found - names.begin() + 1);
}

ShortString PageLocationName(uint32_t word) {
    ShortString out;
    if (word & kKeptName) {
        const std::vector<std::string>& names = KeptNames();
        const size_t i = word & ~kKeptName;
        // Position 0 or one beyond the list finds no name.
        if (i >= 1 && i <= names.size()) out = ShortStringFrom(names[i - 1]);
        return out;
    }
    OrtGetText(out, word, 0);
    return out;
}
