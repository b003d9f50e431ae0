// Contact slots (queData): the contacts or I/O points a main reference offers, each filled by at most one contact
// reference drawn elsewhere, with four texts per slot.
#pragma once

#include <cstdint>
#include <vector>

#include "core/short_string.h"

// One contact slot, 20 bytes.
struct QueRecord {
    uint16_t state;  // 0x80 changed
    int16_t kind;    // contact kind offered: a SymKind of class 0x500 or 0x600 with its sub-kind
    uint32_t symRef; // main reference that owns the slot
    uint32_t symVer; // contact reference placed in the slot; 0 free
    uint32_t ansRef; // pin list of the slot's pins
    uint32_t offset; // byte offset of the four texts
};
static_assert(sizeof(QueRecord) == 20);

constexpr uint16_t kQueChanged = 0x80;     // the slot's data changed: its Que and QueBez fields are rewritten
constexpr uint16_t kQuePinsChanged = 0x40; // its pins changed: its QuePin fields are rewritten

uint32_t QueCount();
bool QueGetRecord(uint32_t i, QueRecord& out);
uint32_t QueAdd(uint32_t owner, int16_t kind);
// A new contact slot of the owner with that contact word (QueAdd).
inline uint32_t QueCreate(uint32_t owner, int16_t kind) {
    return QueAdd(owner, kind);
}
void QueClear(uint32_t i);
void QueFreeOwner(uint32_t owner);
void QueFreeContact(uint32_t contact, uint32_t owner);
// The same two steps as the reference maintenance calls them when a reference goes or changes its partner.
void QueDeleteByOwner(uint32_t owner);
void QueReleaseContact(uint32_t contact, uint32_t owner);
uint32_t QueFindByOwner(uint32_t after, uint32_t owner);
uint16_t QueGetFlags(uint32_t i);
void QueSetFlags(uint32_t i, uint16_t mask);
void QueClearFlags(uint32_t i, uint16_t mask);
void QueClearMarks();
// The slots whose flags show a change (kQueChanged or kQuePinsChanged), ascending, without walking the table.
std::vector<uint32_t> QueMarked();
void QueMarkByContact(uint32_t contact);
int16_t QueGetKind(uint32_t i);
uint32_t QueGetOwner(uint32_t i);
uint32_t QueGetContact(uint32_t i);
void QueSetContact(uint32_t i, uint32_t contact, uint16_t marks);
void QueSetPins(uint32_t i, uint32_t pins);
// The slot offers contacts of that kind (its low five bits); the pin numbering bits stay.
void QueSetContactKind(uint32_t i, int16_t kind);
void QueGetText(ShortString& out, uint32_t i, int n);
void QueSetText(const ShortString& text, uint32_t i, int n);
void QueClearTexts1to3(uint32_t offset);
void QueGetLageText(ShortString& out, uint32_t i, uint32_t flags);
void QueGetPinLabel(ShortString& out, uint32_t i, int n);
void QuePinsFix(uint32_t p);
// Reader primitives and upkeep.
uint32_t QueAppend(const QueRecord& record);
uint32_t QueAppendTextRecord();
void QueSetTextAt(uint32_t offset, int n, const ShortString& text);
void QueShiftTextOffsets(uint32_t offset, int32_t change);
void QueDispose();
