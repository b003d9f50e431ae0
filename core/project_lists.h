// Article types (typData, 24 fields each), terminals (kleData), connections (conData) and cabinet lists (boxData)
// of the open project.
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"

// One article type, 12 bytes.
struct TypRecord {
    uint16_t state;  // flags toggled by the parts list
    int16_t used;    // number of main references carrying the type ("cnt")
    int16_t index;   // not used here
    int16_t piece;   // piece count of the parts list
    uint32_t offset; // byte offset of the 24 fields
};
static_assert(sizeof(TypRecord) == 12);

constexpr int kTypKeyMax = 63;
constexpr int kTypFieldMax = 250;
constexpr float kTypFieldEmpty = -99999.0f;

// One terminal of the terminal plan, 28 bytes. The four words are connection words (reference << 8 | pin).
struct KleRecord {
    uint16_t state;
    uint16_t unused;
    uint32_t symRef; // the terminal's symbol reference
    uint32_t kleAns; // the terminal itself (column 3 or 16)
    uint32_t kabAns; // cable side (column 6 or 32)
    uint32_t extAns; // external target (column 7 or 48)
    uint32_t intAns; // internal target (column 8 or 64)
    int16_t brige1;  // jumper group of the first kind (4); 0 none
    int16_t brige2;  // jumper group of the second kind (5)
};
static_assert(sizeof(KleRecord) == 28);

// One connection, 16 bytes.
struct ConRecord {
    uint16_t state;
    uint16_t unused;
    uint32_t sym; // the conductor's symbol reference
    uint32_t fst; // connection word of target 1 (end 4)
    uint32_t sec; // connection word of target 2 (end 5)
};
static_assert(sizeof(ConRecord) == 16);

// Connection words.
constexpr uint32_t ConnectionWord(uint32_t ref, uint32_t pin) {
    return (ref << 8) | (pin & 0xFF);
}
constexpr uint32_t ConnectionRef(uint32_t word) {
    return word >> 8;
}
constexpr uint32_t ConnectionPin(uint32_t word) {
    return word & 0xFF;
}

// Cabinet list entries.
constexpr uint32_t kCabRefMask = 0xFFFFFF;
constexpr uint32_t kCabRowBreak = 0x10000000;
constexpr uint32_t kCabSearchMask = 0xFFFFF;

// Article types.
uint32_t TypCount();
uint32_t TypFindByKey(const ShortString& key);
uint32_t TypAdd(const ShortString& key);
uint32_t TypRetainByKey(const ShortString& key, uint32_t old);
inline constexpr auto& TypFindOrAdd = TypRetainByKey;
// The article type of a key for a new reference: an existing one gains a use, else one is made (TypRetainByKey).
inline uint32_t TypTakeByKey(const ShortString& key) {
    return TypRetainByKey(key, 0);
}
void TypRelease(uint32_t i);
void TypDelete(uint32_t i);
void TypRecount();
void TypDropUnused();
uint16_t TypGetFlags(uint32_t i);
uint16_t TypToggleFlags(uint32_t i, uint16_t mask);
int16_t TypGetUsed(uint32_t i);
int16_t TypGetPieces(uint32_t i);
void TypAddPiece(uint32_t i);
void TypClearPieces();
void TypGetField(ShortString& out, uint32_t i, int n);
void TypSetField(const ShortString& text, uint32_t i, int n);
std::string TypGetFieldCF(uint32_t i, int n);
void TypSetFieldAt(const ShortString& text, uint32_t offset, int n);
// Field n of the 24 fields at that offset replaced by a non-empty text (TypSetFieldAt).
void TypReplaceField(const ShortString& text, uint32_t offset, int n);
void TypGetUsedText(ShortString& out, uint32_t i);
uint32_t TypGetOffset(uint32_t i);
void TypGrow(uint32_t n);
void TypPut(uint32_t i, const TypRecord& r);
uint32_t TypAppendFields();
void TypSetFieldAtRaw(const ShortString& text, uint32_t offset, int n);
void TypShiftOffsets(uint32_t offset, int32_t change);
void TypDispose();

// Terminals.
void KleCreate();
void KleDispose();
uint32_t KleCount();
bool KleGetRecord(uint32_t i, KleRecord& out);
uint32_t KleAdd(uint32_t terminal);
// A terminal's new record of the terminal plan (KleAdd).
inline uint32_t KleAppendTerminal(uint32_t terminal) {
    return KleAdd(terminal);
}
uint32_t KleInsert(uint32_t i, const KleRecord& record);
uint32_t KleDelete(uint32_t i);
void KlePut(uint32_t i, const KleRecord& record);
void KleGrow(uint32_t n);
void KleRelink();
// Deletes terminal record i and links every terminal symbol to its record's new place.
void KleDeleteAndRelink(uint32_t i);
uint16_t KleGetFlags(uint32_t i);
uint16_t KleToggleFlags(uint32_t i, uint16_t mask);
uint32_t KleGetSym(uint32_t i);
uint32_t KleGetConnection(uint32_t i, int column);
void KleSetConnection(uint32_t i, int column, uint32_t word);
uint32_t KleGetConnectionKen(uint32_t i, int column);
void KleGetConnectionText(ShortString& out, uint32_t i, int column, uint32_t flags);
void KleGetText(ShortString& out, uint32_t i, int n);
uint32_t KleFindByCable(uint32_t reference, int column);
void KleClearCable(uint32_t reference);
void KleClearTargets(uint32_t reference);
// The external and internal connection words that name the reference are cleared (KleClearTargets).
void KleClearConnections(uint32_t reference);
int16_t KleNextBridge(int kind);
int16_t KleGetBridge(uint32_t i, int kind);
int16_t KleSetBridge(uint32_t i, int kind, int16_t number);
int16_t KleBridgeBefore(uint32_t i, int kind);
int16_t KleBridgeAfter(uint32_t i, int kind);
void KleClearBridge(int16_t number, int kind);
void KleRenumberBridges(int kind);
uint32_t KleFindFirstBridge(int kind, int16_t number);
uint32_t KleFindLastBridge(int kind, int16_t number);

// Connections.
uint32_t ConCount();
uint32_t ConGetSym(uint32_t i);
uint32_t ConGetEnd(uint32_t i, int end);
// The text of a connection end: the reference's designation, ":" and the pin's label; empty for 0 or a pin without
// a label.
void ConGetEndText(ShortString& out, uint32_t word, uint32_t flags);
void ConSetEnd(uint32_t i, int end, uint32_t word);
uint32_t ConAppend(const ConRecord& record);
void ConPut(uint32_t i, const ConRecord& record);
void ConGrow(uint32_t n);

// Cabinet lists, each addressed by the byte offset of its count word.
// The head of one cabinet list in boxData: its entry count; that many 32-bit entries follow (a symbol reference in
// bits 0 to 23, 0 a space, 0x10000000 a row break).
struct BoxList {
    uint32_t count;
};
static_assert(sizeof(BoxList) == 4);
void BoxReset();
void BoxDispose();
uint32_t CabGetListCount();
uint32_t CabGetListOffset(uint32_t i);
uint32_t CabGetWord(uint32_t offset);
uint32_t CabAddList();
void CabAppendEntry(uint32_t offset, uint32_t entry);
uint32_t CabInsertEntry(uint32_t offset, uint32_t j, uint32_t entry);
uint32_t CabDeleteEntry(uint32_t offset, uint32_t j);
uint32_t* CabGetEntryPtr(uint32_t offset, int32_t j);
uint32_t CabGetEntry(uint32_t offset, uint32_t j);
uint32_t CabFindEntry(uint32_t offset, uint32_t value);
int32_t CabMoveEntries(uint32_t offset, int32_t from, int32_t n, int32_t to);
