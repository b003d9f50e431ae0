/*
 * Keeps one list of symbol references per location for cabinet equipment, where list i belongs to
 * location i and positions count from 1. Lists are reached by offset, looked up afresh from the
 * list number because edits can shift them. A full build walks the symbol references and the
 * terminal table once per location; later adds, removals and moves adjust single lists and report
 * through CabinetListsChanged. Adding, removing, moving and building do nothing while pro.boxData
 * is unset.
 */
#include "render/cabinet_lists.h"

#include "core/device_tags.h"
#include "core/list_window_hooks.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/record_array.h"
#include "core/symbol_refs.h"

namespace {

// Cabinet equipment by kind class: terminals (0xB00) and every class above.
bool CabIsEquipment(uint32_t kind) {
    return (kind & kSymClassMask) > kSymCable;
}

// The list of the location, with empty lists appended for the locations up to it that have none yet (locations made
// after the lists were built), so that list i stays the list of location i. 0 without cabinet lists or location.
uint32_t CabListOffsetOfOrt(uint32_t ort) {
    // The upper limit on ort also bounds the growth below: with 3 lists and location 5 of 6, two
    // empty lists are appended.
    if (!pro.boxData || ort < 1 || ort > TableCount(pro.ortData)) return 0;
    while (CabGetListCount() < ort)
        if (!CabAddList()) return 0;
    return CabGetListOffset(ort);
}

// The whole stored word, including bits outside kCabRefMask; 0 when the position has no entry.
uint32_t CabRawEntry(uint32_t offset, uint32_t j) {
    uint32_t* p = CabGetEntryPtr(offset, int32_t(j));
    return (p && j >= 1) ? *p : 0;
}

} // namespace

uint32_t CabGetListCount(uint32_t list) {
    uint32_t offset = CabGetListOffset(list);
    return offset ? CabGetWord(offset) : 0;
}

void CabInsertValue(uint32_t offset, uint32_t position, uint32_t a, uint32_t b) {
    CabInsertEntry(offset, position, a + b);
}

void CabDeleteAt(uint32_t offset, uint32_t position) {
    CabDeleteEntry(offset, position);
}

// Removes entries whose reference bits are zero, even if other bits are set. range comes back with
// a non-negative count, reduced by the number removed.
int32_t CabDeleteSpaces(uint32_t offset, CabRange& range) {
    // A range dragged backwards is turned round: start 5, count -3 becomes start 2, count 3,
    // covering 2 to 4.
    if (range.count < 0) {
        range.start += range.count;
        range.count = -range.count;
    }
    int32_t removed = 0;
    int32_t j = range.start;
    int32_t left = range.count;
    // The length is read again each time because deletions shorten the list.
    while (left > 0 && j >= 1 && uint32_t(j) <= CabGetWord(offset)) {
        if ((CabRawEntry(offset, uint32_t(j)) & kCabRefMask) == 0 && CabDeleteEntry(offset, uint32_t(j))) {
            ++removed;
            --range.count;
        } else {
            // Only a kept entry advances j; after a deletion the next entry has moved into
            // position j.
            ++j;
        }
        --left;
    }
    return removed;
}

void CabAddReference(uint32_t reference) {
    if (!pro.boxData) return;
    uint32_t kind = SymRefGetKind(reference);
    if (!kind || !CabIsEquipment(kind)) return;
    uint32_t offset = CabListOffsetOfOrt(KenGetOrt(SymRefGetKen(reference)));
    // A reference the list holds already keeps its place.
    if (offset && CabFindEntry(offset, reference) == 0) {
        CabAppendEntry(offset, reference);
        CabinetListsChanged();
    }
}

void CabRemoveReference(uint32_t reference) {
    if (!pro.boxData || reference < 1) return;
    uint32_t kind = SymRefGetKind(reference);
    if (!kind || !CabIsEquipment(kind)) return;
    bool removed = false;
    // Searches every list rather than the symbol's present location, and repeats within a list to
    // catch duplicates.
    for (uint32_t list = 1; list <= CabGetListCount(); ++list) {
        uint32_t offset = CabGetListOffset(list);
        for (uint32_t j = offset ? CabFindEntry(offset, reference) : 0; j != 0; j = CabFindEntry(offset, reference)) {
            // Without this exit a failed deletion would find the same entry forever.
            if (!CabDeleteEntry(offset, j)) break;
            removed = true;
        }
    }
    if (removed) CabinetListsChanged();
}

void CabMoveDevice(uint32_t reference, uint32_t oldOrt, uint32_t newOrt) {
    if (!pro.boxData || oldOrt == newOrt) return;
    uint32_t kind = SymRefGetKind(reference);
    if (!kind || !CabIsEquipment(kind)) return;
    uint32_t from = CabListOffsetOfOrt(oldOrt);
    if (from) {
        uint32_t j = CabFindEntry(from, reference);
        if (j) CabDeleteEntry(from, j);
    }
    // Offsets move when the old list shrinks: look the new list up afterwards.
    uint32_t to = CabListOffsetOfOrt(newOrt);
    // Goes to the end, not to a sorted place. If newOrt has no list, the device is left in none.
    if (to) CabAppendEntry(to, reference);
    CabinetListsChanged();
}

// Inserts before the first entry with a larger key, or with an equal key and a later position.
// With keys 0xB01 and 0xB03, a new 0xB02 lands at position 2.
void CabInsertSorted(uint32_t offset, uint32_t reference) {
    uint32_t key = SymRefGetKind(reference) & 0xF1F;
    uint32_t n = CabGetWord(offset);
    for (uint32_t j = 1; j <= n; ++j) {
        uint32_t other = CabGetEntry(offset, j);
        uint32_t otherKey = SymRefGetKind(other) & 0xF1F;
        if (otherKey > key || (otherKey == key && other && SymRefComparePosition(other, reference) > 0)) {
            CabInsertEntry(offset, j, reference);
            return;
        }
    }
    CabAppendEntry(offset, reference);
}

// Lists are appended, so none may exist at the start, or list numbers would no longer match
// locations.
void CabBuildAll() {
    if (!pro.boxData) return;
    uint32_t orts = TableCount(pro.ortData);
    for (uint32_t ort = 1; ort <= orts; ++ort) {
        if (!CabAddList()) return;
        uint32_t offset = CabGetListOffset(CabGetListCount());
        if (!offset) return;
        uint32_t refs = SymRefCount();
        for (uint32_t r = 1; r <= refs; ++r) {
            uint32_t kind = SymRefGetKind(r);
            if (!kind || (kind & kSymClassMask) < kSymDevice) continue;
            if (SymRefGetKenOrt(r) == ort) CabInsertSorted(offset, r);
        }
        // Terminals follow the sorted devices in terminal table order.
        uint32_t terminals = KleCount();
        for (uint32_t t = 1; t <= terminals; ++t) {
            uint32_t sym = KleGetSym(t);
            if (sym > 0 && SymRefGetKind(sym) && SymRefGetKenOrt(sym) == ort) CabAppendEntry(offset, sym);
        }
    }
}

void CabResetAndBuild() {
    BoxReset();
    CabBuildAll();
}

void CabRebuild() {
    BoxDispose();
    BoxReset();
    CabBuildAll();
}

// Both ends count as inside: for start 3, count 2, indexes 3 to 5 give 0 and 6 gives 6.
int32_t CabIndexOutsideRange(int32_t index, int32_t start, int32_t count) {
    return (start <= index && index <= start + count) ? 0 : index;
}
