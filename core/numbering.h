// Automatic numbering: device names generated from letter, running number or position code under the project's
// numbering style and norm; the search for free numbers and indexes; renumbering; wire numbers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/short_string.h"

struct Designation;

void KenFormatName(Designation& d, uint32_t flags);
inline constexpr auto& KenAdjustForDevice = KenFormatName;
int32_t KenNextNumber(uint32_t letter);
uint8_t KenFreeIndex(uint32_t exceptTag, int32_t position, uint32_t letter);

// While one lives, KenFreeIndex looks up the device references of a position and letter in a table built once
// instead of walking every reference: for a pass that gives many devices their index. The pass may change the
// tags' indexes and names (they are read as they stand at each look-up) but must not add, remove or move
// references nor change a tag's letter. Batches nest; the innermost one answers.
class KenFreeIndexBatch {
public:
    KenFreeIndexBatch();
    ~KenFreeIndexBatch();
    KenFreeIndexBatch(const KenFreeIndexBatch&) = delete;
    KenFreeIndexBatch& operator=(const KenFreeIndexBatch&) = delete;

    // The tags of the device references at that position whose letter is that one, in reference order.
    std::pair<const uint32_t*, const uint32_t*> TagsAt(int32_t position, uint32_t letter) const;

private:
    std::vector<std::pair<uint64_t, uint32_t>> refs_; // (position and letter, tag), sorted
    std::vector<uint32_t> tags_;                      // the tags of refs_ in the same order
    KenFreeIndexBatch* outer_;
};
void KenPrepareNumbering(Designation& d, uint32_t flags);
void KenRenumber(uint32_t ref, uint32_t flags);
void SymRefRenumber(uint32_t ref, uint32_t flags);
void SymRefRenumberFresh(uint32_t ref, uint32_t flags);
void SymRefRenumberIfPositional(uint32_t ref, uint32_t flags);
void KenRenumberAll();
// The steps of the reference maintenance and the renumbering under their own names: the "-" name of a reference's
// tag formed anew (KenRenumber), with a new index when the flags are position based (SymRefRenumberFresh), and
// for every device head (KenRenumberAll).
void SymRefDeriveName(uint32_t ref, uint32_t flags);
void SymRefRenameByPosition(uint32_t ref, uint32_t flags);
void SymRefRenameAllHeads();
void KenCreateForRef(Designation& d, uint32_t ref, uint32_t flags);
void KenCreateForTerminal(Designation& d, uint32_t ref, uint32_t flags);
// A placed symbol's reference gets a device tag of its own with an automatic designation (KenCreateForRef); a
// terminal takes the current terminal strip's tag, or a new one (KenCreateForTerminal).
inline void SymRefAutoDesignate(Designation& d, uint32_t ref, uint32_t flags) {
    KenCreateForRef(d, ref, flags);
}
inline void SymRefAutoDesignateTerminal(Designation& d, uint32_t ref, uint32_t flags) {
    KenCreateForTerminal(d, ref, flags);
}

// Wire numbers (references of kind 0xA0C) keep their number in label 0 of their pin list.
constexpr uint32_t kSymWireNumber = 0xA0C;
void WireAssign(uint32_t ref, uint32_t pins);
void WireCopyFromLeft(uint32_t ref, uint32_t pins);
// A registered wire number's label formed for its place (WireAssign); an alias wire number's label taken from the
// wire number before it in its row (WireCopyFromLeft).
inline void WireNumberRenumber(uint32_t ref, uint32_t pins) {
    WireAssign(ref, pins);
}
inline void WireAliasTakeLabel(uint32_t ref, uint32_t pins) {
    WireCopyFromLeft(ref, pins);
}
void WireRenumberLabel(uint32_t ref, uint32_t pins, int32_t base);
inline constexpr auto& WireNumberShift = WireRenumberLabel;
uint32_t WireFindByLabel(const ShortString& text, uint32_t except);
