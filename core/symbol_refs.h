// Symbol references (symData): one record per placed symbol with an electrical meaning, with its kind, position,
// page, links, device tag, pin list, article type and six texts. Indexes are stable: freed records stay as slots.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/data_buffer.h"
#include "core/short_string.h"

// One symbol reference, 48 bytes.
struct SymRef {
    uint16_t state; // change marks (bits 0-11) and lasting marks (bits 12-15)
    uint16_t unused;
    uint32_t kind;   // SymKind; 0 free record
    int32_t lage;    // position code: page number x 10 + column; 0 none
    uint32_t pgeRef; // page record
    uint32_t verRef; // main reference (classes below 0x800), or interruption partner
    uint32_t kenRef; // device tag
    uint32_t ansRef; // pin list
    uint32_t spzRef; // second link: partner, PLC module, cabinet list, terminal record or contact slot
    uint32_t typRef; // article type
    int16_t ptV;     // reference point, vertical, whole document units
    int16_t ptH;     // reference point, horizontal
    uint32_t sign;   // SymbolId of the library symbol
    uint32_t offset; // byte offset of the six texts
};
static_assert(sizeof(SymRef) == 48);

// SymKind bits and classes.
constexpr uint32_t kSymClassMask = 0xF00;
constexpr uint32_t kSymMain = 0x800;    // the reference is a device itself and owns its tag
constexpr uint32_t kSymOwnTag = 0x1000; // a tag was made for the reference itself
constexpr uint32_t kSymAddition = 0x80; // with class 0x400: an addition device
constexpr uint32_t kSymInterruptIn = 0x100;
constexpr uint32_t kSymAliasCable = 0x200;
constexpr uint32_t kSymAliasTerminal = 0x300;
constexpr uint32_t kSymAliasDevice = 0x400;
constexpr uint32_t kSymContact = 0x500;
constexpr uint32_t kSymPlcPoint = 0x600;
constexpr uint32_t kSymCabinetPart = 0x800;
constexpr uint32_t kSymInterruptOut = 0x900;
constexpr uint32_t kSymCable = 0xA00;
constexpr uint32_t kSymTerminal = 0xB00;
constexpr uint32_t kSymDevice = 0xC00;
constexpr uint32_t kSymContactor = 0xD00;
constexpr uint32_t kSymPlcModule = 0xE00;

// State marks.
constexpr uint16_t kSymMarkTag = 0x1;
constexpr uint16_t kSymMarkTagEdited = 0x2;
constexpr uint16_t kSymMarkPins = 0x4;
constexpr uint16_t kSymMarkText0 = 0x20;
constexpr uint16_t kSymMarksLasting = 0xF000;

constexpr int kSymTextMax = 250;

// Table management.
uint32_t SymRefCount();
bool SymRefGetRecord(uint32_t i, SymRef& out);
uint32_t SymRefAdd(const SymRef& record);
// A new reference as the reference maintenance stores it (SymRefAdd).
uint32_t SymRefAppend(const SymRef& record);
void SymRefFree(uint32_t i);
// SymRefFree for many references at once, as if freed one after the other, with one rebuild of the text table.
void SymRefFreeMany(std::span<const uint32_t> refs);
void SymRefTrim();
uint32_t SymRefFindFree();
void SymRefGrow(uint32_t n);
void SymRefPut(uint32_t i, const SymRef& record);
uint32_t SymRefAppendTextRecord();
void SymRefSetTextAt(uint32_t offset, int n, const ShortString& text);
void SymRefShiftTextOffsets(uint32_t offset, int32_t change);
void SymDispose();

// Fix-ups when records of other tables go.
void SymRefPageFix(uint32_t page);
void SymRefKenCleared(uint32_t tag);
// SymRefKenCleared for every tag marked in `cleared` (indexed by tag), in one walk.
void SymRefKenClearedMany(const std::vector<bool>& cleared);
void SymRefTypFix(uint32_t typ);
// SymRefTypFix for every type in `dropped` (ascending), in one walk: a type moves down by the number of dropped types
// below it.
void SymRefTypFixMany(const std::vector<uint32_t>& dropped);
void SymRefPinsFix(uint32_t pins);

// Fields.
uint16_t SymRefGetFlags(uint32_t i);
void SymRefSetFlags(uint32_t i, uint16_t marks);
void SymRefMarkText(uint32_t i, int n);
uint32_t SymRefGetKind(uint32_t i);
uint32_t SymRefSetKind(uint32_t i, uint32_t kind);
int32_t SymRefGetLage(uint32_t i);
void SymRefSetLage(uint32_t i, int32_t lage);
uint32_t SymRefGetPage(uint32_t i);
uint32_t SymRefGetSign(uint32_t i);
uint32_t SymRefGetPins(uint32_t i);
uint32_t SymRefGetTyp(uint32_t i);
uint32_t SymRefSetTyp(uint32_t i, uint32_t typ);
void SymRefSetPoint(uint32_t i, float x, float y);
uint32_t SymRefGetKen(uint32_t i);
uint32_t SymRefSetKenRaw(uint32_t i, uint32_t tag, uint16_t marks);
uint32_t SymRefGetMain(uint32_t i);
uint32_t SymRefSetMain(uint32_t i, uint32_t ref, uint16_t marks);
uint32_t SymRefGetLink(uint32_t i);
uint32_t SymRefSetLink(uint32_t i, uint32_t link);
uint32_t SymRefGetKenAnl(uint32_t i);
uint32_t SymRefGetKenOrt(uint32_t i);
uint32_t SymRefGetOwner(uint32_t i);
uint32_t SymRefGetMainKen(uint32_t i);
void SymRefGetText(ShortString& out, uint32_t i, int n);
void SymRefSetText(const ShortString& text, uint32_t i, int n);
// SymRefSetText for many texts at once, as if set one after the other, with one rebuild of the text table.
struct SymRefText {
    uint32_t ref;
    int n;
    ShortString text;
};
void SymRefSetTextMany(std::span<const SymRefText> texts);
void SymRefEmptyText(uint32_t i, int n);
bool SymRefTextEquals(const ShortString& text, uint32_t i, int n);
int SymRefCompareText(uint32_t a, uint32_t b, int n);
void SymRefClearText(uint32_t i);
void SymRefClearTexts1to4(uint32_t i);
// Texts 1 to 4 of a reference emptied (SymRefClearTexts1to4).
inline void SymRefClearExtraTexts(uint32_t i) {
    SymRefClearTexts1to4(i);
}
void SymRefCopyText(uint32_t from, uint32_t to, int n);
void SymRefGetKenName(ShortString& out, uint32_t i, uint32_t flags);
void SymRefGetKenLetter(ShortString& out, uint32_t i);
void SymRefGetKenAnlText(ShortString& out, uint32_t i, uint32_t flags);
void SymRefGetKenOrtText(ShortString& out, uint32_t i, uint32_t flags);
void SymRefGetDesignation(ShortString& out, uint32_t i, uint32_t flags);
void SymRefGetPinLabel(ShortString& out, uint32_t i, int n);
void SymRefGetTypField(ShortString& out, uint32_t i, int n);
// Position code as "####.#" ("#####" when flags & 7 is 4), with "/" in front for flag 0x10.
void LageText(ShortString& out, int32_t lage, uint32_t flags);
void SymRefGetLageText(ShortString& out, uint32_t i, uint32_t flags);
int SymRefGetMainLageText(ShortString& out, uint32_t i, uint32_t flags);
void SymRefCountCableWires(ShortString& out, uint32_t i);

// Counts and searches.
uint32_t SymRefCountUsed();
uint32_t SymRefCountByKen(uint32_t tag, uint32_t cls);
// Number of live symbol references that carry the device tag.
uint32_t KenCountUses(uint32_t tag);
uint32_t SymRefCountWithType();
uint32_t SymRefCountTypedAtOrt(uint32_t ort);
uint32_t SymRefFindByText(uint32_t except, const ShortString& text, uint32_t cls);
struct Designation;
uint32_t SymRefFindByDesignation(uint32_t except, const Designation& d, uint32_t flags);
int SymRefComparePosition(uint32_t a, uint32_t b);

// Marks and links.
// Clears the change marks of every reference (page 0) or of the page's references, without walking the table: only
// the references that gained marks since are visited.
void SymRefClearMarks(int32_t page);
// The live references that carry change marks, ascending, without walking the table.
std::vector<uint32_t> SymRefsMarked();
// Whether a live interruption point whose potential continues on a later page lies on the page, without walking the
// table.
bool SymRefPageHasForwardPoint(uint32_t page);
// A count that changes whenever a reference becomes or stops being a live point whose potential goes on to a later
// page (low kind bits 0x102), on any page: who kept such points of a table asks again when it differs.
uint64_t SymRefForwardStamp();
// Whether a live part that looks for its head (a reference of class 0xA00 to 0xE00 without its own tag) or a PLC
// module lies on the page, without walking the table.
bool SymRefPageHasAttaching(uint32_t page);
// The live references of the page that attaching its parts and numbering its PLC points read: its parts and PLC
// modules, the heads its parts look for (those of their classes, and of devices for contactor parts) and its PLC
// points without a designation field of their own; ascending, without walking the table or the page's references.
std::vector<uint32_t> SymRefsAttachingOfPage(uint32_t page);
// The live references whose position code is `lage`, ascending, without walking the table.
// Calls visit(i) for the live references whose position code is `lage`, ascending, until it returns false; without
// walking the table.
void SymRefsVisitAtPosition(int32_t lage, const std::function<bool(uint32_t)>& visit);
void SymRefMarkSameKen(uint32_t i, uint32_t tag);
uint32_t SymRefMarkWithLinked(uint32_t i, uint16_t marks);
uint32_t SymRefSetKen(uint32_t i, uint32_t tag);
uint32_t SymRefCopyKen(uint32_t from, uint32_t to);
inline constexpr auto& SymRefTakeKen = SymRefCopyKen;
uint32_t SymRefMoveKen(uint32_t i, uint32_t tag);
uint32_t SymRefMoveKenNew(uint32_t i, uint32_t tag);
void SymRefMoveLinkedKen(uint32_t i, uint32_t oldTag, uint32_t newTag);
uint32_t SymRefNewKen(uint32_t i, const Designation& d);
// Reference i takes the device tag of the designation: a tag that matches it (KenFindMatch with the flags) is
// shared, one more use; else i's own tag takes the designation; else a tag is appended for it
// (KenNewFromDesignation). The tag i carries afterwards, 0 when none could be made.
uint32_t KenFindOrAdd(uint32_t i, const Designation& d, uint32_t flags);
void SymRefApplyDesignation(uint32_t i, const Designation& d);
void SymRefClearKen(uint32_t i);
uint32_t SymRefLinkMain(uint32_t i, uint32_t main);
uint32_t SymRefRelink(uint32_t i, uint32_t main);
void SymRefUnlink(uint32_t i);
void SymRefDetachLinked(uint32_t main);
// The aliases of a main reference (SymRefDetachLinked).
inline void SymRefUnlinkAliases(uint32_t main) {
    SymRefDetachLinked(main);
}
// A PLC cross point linked to a PLC input/output point: the cross point takes the point's tag and text 0, the point
// takes the cross point's texts 1 to 4. Unlinking releases both sides.
void SymRefLinkPlcPoint(uint32_t cross, uint32_t point);
void SymRefUnlinkPlcPoint(uint32_t cross);
int SymRefSetArticleKey(const ShortString& key, uint32_t i);
inline constexpr auto& SymRefSetTypByKey = SymRefSetArticleKey;

// Sorted lists: a new word list whose first word is 0 and whose further words are record indexes; none when the
// table is empty. The caller releases it.
DataBuffer* SymRefListSorted(uint32_t mask, uint32_t value, uint32_t key);
DataBuffer* SymRefListSortedMarked(uint32_t mask, uint32_t value, uint16_t stateMask, uint32_t key);
DataBuffer* SymRefListByNumber(uint32_t mask, uint32_t value, int32_t number);
