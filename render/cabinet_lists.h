// Cabinet lists: one ordered list of devices, terminals, spaces and row breaks per "+" location, built from the
// project's symbol references and terminals and kept up to date when references are made or change location. The
// list store itself (boxData and its entry primitives) is in core/project_lists.h; lists are addressed there by the
// byte offset of their count word.
#pragma once

#include <cstdint>

#include "core/project_lists.h"

// Entry bits beyond the reference.
constexpr uint32_t kCabAccessory = 0x01000000; // drawn on its device, takes no rail length
constexpr uint32_t kCabMarked = 0x08000000;    // marked in the cabinet window; the rail layout skips it

// Number of entries of list `list` (the list of "+" location `list`); 0 when it does not exist.
uint32_t CabGetListCount(uint32_t list);

// Entry edits of the cabinet window, by list offset.
void CabInsertValue(uint32_t offset, uint32_t position, uint32_t a, uint32_t b);
void CabDeleteAt(uint32_t offset, uint32_t position);
// Moves a run of entries within the list; the new place of its first entry.
inline constexpr auto& CabMoveRun = CabMoveEntries;

// A run of entries; a negative count runs backwards from start.
struct CabRange {
    int32_t start;
    int32_t count;
};
// Removes the spaces and row breaks (entries without a reference) of the range; the range is normalised to a
// forward one and its count shrinks by the number removed, which is returned.
int32_t CabDeleteSpaces(uint32_t offset, CabRange& range);
// The cabinet window's Space, Return and Backspace keys clear the gaps of the selection so (CabDeleteSpaces).
inline int32_t CabDeleteGaps(uint32_t offset, CabRange& range) {
    return CabDeleteSpaces(offset, range);
}

// Reference maintenance: a new reference joins the end of its location's list (a location without a list yet gets
// one); a device that changes location leaves its old list and joins the end of the new one; a reference that goes
// leaves every list. Nothing without cabinet lists; an open cabinet window follows.
void CabAddReference(uint32_t reference);
void CabRemoveReference(uint32_t reference);
void CabMoveDevice(uint32_t reference, uint32_t oldOrt, uint32_t newOrt);
inline constexpr auto& CabMoveReference = CabMoveDevice;
// Inserts the reference before the first entry with a greater kind key (kind & 0xF1F), or with the same key and a
// later position; appends it otherwise.
void CabInsertSorted(uint32_t offset, uint32_t reference);

// One list per "+" location, filled with the location's devices (sorted) and then its terminals (table order).
void CabBuildAll();
// Empties (or creates) the store, then builds.
void CabResetAndBuild();
// Drops the store and builds it afresh; spaces, row breaks and hand-made order are lost.
void CabRebuild();
// Every cabinet list built again (CabRebuild).
inline void CabRebuildLists() {
    CabRebuild();
}
// The cabinet window's recalculation (CabRebuild).
inline void CabRecalculateLists() {
    CabRebuild();
}

// 0 when start <= index <= start + count, else the index.
int32_t CabIndexOutsideRange(int32_t index, int32_t start, int32_t count);
