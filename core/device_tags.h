// Device tags (kenData: the "=", "+" and "-" designation of one device, shared by the references that draw it) and
// pin lists (pinData: the connection labels of one symbol reference).
#pragma once

#include <cstdint>
#include <span>

#include "core/short_string.h"

// One device tag, 24 bytes.
struct KenRecord {
    uint16_t state;  // not used here
    int16_t used;    // number of symbol references holding the tag
    uint32_t kind;   // letter code 1..26 in bits 0-4; class bits and 0x1000 of the owner's kind in bits 8-12; 0 free
    uint16_t keys;   // high byte: second letter or '.'; low byte: third character or numbering index
    int16_t number;  // device number
    uint32_t anlRef; // "=" name
    uint32_t ortRef; // "+" name
    uint32_t offset; // byte offset of the "-" name
};
static_assert(sizeof(KenRecord) == 24);

// One pin list, 8 bytes: `count` consecutive labels of the label table starting at `offset`.
struct PinList {
    uint16_t state;  // not used
    int16_t count;   // number of labels
    uint32_t offset; // byte offset of the first label
};
static_assert(sizeof(PinList) == 8);

constexpr int kKenNameMax = 30;
constexpr int kPinLabelMax = 30;

// Device tags.
uint32_t KenCount();
bool KenGetRecord(uint32_t i, KenRecord& out);
void KenPut(uint32_t i, const KenRecord& r);
uint32_t KenAdd(const KenRecord& record, const ShortString& name);
uint32_t KenFindFree();
void KenTrim();
int32_t KenRelease(uint32_t i);
// One use removed, nothing deleted (KenRelease).
int32_t KenDropUse(uint32_t i);
uint32_t KenRetain(uint32_t i);
void KenDeleteIfUnused(uint32_t i);
// KenDeleteIfUnused for each tag of the list in turn, with one rebuild of the name table and one walk over the
// references instead of one per tag.
void KenDeleteIfUnusedMany(std::span<const uint32_t> tags);
int16_t KenGetUsed(uint32_t i);
uint32_t KenGetKind(uint32_t i);
uint16_t KenGetKeys(uint32_t i);
int16_t KenGetNumber(uint32_t i);
uint32_t KenGetAnl(uint32_t i);
uint32_t KenGetOrt(uint32_t i);
uint32_t KenGetNameOffset(uint32_t i);
void KenSetNumber(uint32_t i, int32_t n);
void KenSetKeys(uint32_t i, uint16_t keys);
uint8_t KenGetLetter(uint32_t i);
void KenGetLetterText(ShortString& out, uint32_t i);
void KenGetName(ShortString& out, uint32_t i, uint32_t flags);
void KenSetName(const ShortString& name, uint32_t i);
void KenSetNameAt(uint32_t offset, const ShortString& name);
void KenGetNameAt(uint32_t offset, ShortString& out);
uint32_t KenAppendName();
void KenGrow(uint32_t n);
bool KenNameEquals(const ShortString& text, uint32_t offset);
void KenGetAnlText(ShortString& out, uint32_t i, uint32_t flags);
void KenGetOrtText(ShortString& out, uint32_t i, uint32_t flags);
void KenGetDesignation(ShortString& out, uint32_t i, uint32_t page, uint32_t flags, bool newline);
void KenGetDesignationLines(ShortString& out, uint32_t i, uint32_t page, uint32_t flags);
void KenGetOrtIfOther(ShortString& out, uint32_t i, uint32_t page, uint32_t flags);
struct Designation;
bool KenMatches(uint32_t i, const Designation& d, uint32_t flags);
inline constexpr auto& KenMatchesDesignation = KenMatches;
uint32_t KenFindExact(uint32_t anl, uint32_t ort, const ShortString& name);
inline constexpr auto& KenFindTag = KenFindExact;
uint32_t KenFindOther(uint32_t i, const Designation& d, uint32_t flags);
uint32_t KenFindMatch(const Designation& d, uint32_t flags);
int KenCompareNumber(uint32_t a, uint32_t b);
void KenShiftNameOffsets(uint32_t offset, int32_t change);
// The highest device number (at least 0) of the tags of that letter (bits 0 to 4), without walking the tags; `any`
// tells whether the letter has a tag at all.
int32_t KenHighestNumber(uint32_t letter, bool& any);
void KenDispose();

// Pin lists.
uint32_t PinCount();
bool PinGetRecord(uint32_t p, PinList& out);
uint32_t PinAppendLabel(uint32_t p, const ShortString& label);
void PinGetLabel(ShortString& out, uint32_t p, int n);
void PinSetLabel(const ShortString& label, uint32_t p, int n);
void PinSetLabelNumber(uint32_t p, int n, int32_t value);
inline constexpr auto& PinSetNumber = PinSetLabelNumber;
int16_t PinGetCount(uint32_t p);
bool PinLabelEquals(const ShortString& text, uint32_t p, int n);
void PinGetLabelAt(uint32_t offset, int n, ShortString& out);
void PinDelete(uint32_t p);
void PinShiftOffsets(uint32_t offset, int32_t change);
void PinDispose();
void PinNumberLabels(uint32_t p, int32_t start, int32_t step);
void PinSetOrdinal(uint32_t p, int k);
void PinPrefixOrdinal(uint32_t p, int k);
// The three numberings of a contact's pin labels from a slot's contact word: by a step (PinNumberLabels), by an
// ordinal before the old label's last character (PinSetOrdinal), by an ordinal before the whole old label
// (PinPrefixOrdinal).
inline void PinNumberStep(uint32_t p, int32_t start, int32_t step) {
    PinNumberLabels(p, start, step);
}
inline void PinNumberOrdinal(uint32_t p, int k) {
    PinSetOrdinal(p, k);
}
inline void PinNumberPrefix(uint32_t p, int k) {
    PinPrefixOrdinal(p, k);
}

// Pin labels of symbol references.
uint32_t SymRefSetPinLabel(uint32_t ref, int n, const ShortString& label);
uint32_t SymRefSetPinLabelMark(uint32_t ref, int n, const ShortString& label);
void SymRefCopyPins(uint32_t from, uint32_t to);
void SymRefCopyPinsToLinked(uint32_t ref);
// Pin label n on the reference and along its chain of interruption points (the "sym" link first, then the second
// link first), each reference reached marked as having changed pins.
void SymRefSetPotential(uint32_t ref, int n, const ShortString& label);
