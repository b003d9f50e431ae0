// Text tables: runs of short strings taken stringsPerRecord at a time as one record, addressed by the byte offset
// of the record's first string (the first record is at offset 8; an offset below 1 means none).
// Operations that change a field return the change in bytes; the owner adds it to every stored offset greater than
// the changed record's offset. Walks stop at the end of the buffer: a field that lies beyond it reads as none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_array.h"
#include "core/short_string.h"

using PStringTable = RecordArray; // created with RecordArrayCreate(stringsPerRecord, 0)

struct ByteRange {
    int32_t offset = 0; // byte offset, 0 when none
    int32_t size = 0;   // bytes
};

// Appending and deleting records.
int32_t PStringTableAppendRecord(PStringTable* table, const void* bytesOrNull, int32_t n);
int32_t PStringTableAppendString(PStringTable* table, const ShortString& s);
int32_t PStringTableDeleteRecord(PStringTable* table, int32_t offset);
int32_t PStringTableDeleteString(PStringTable* table, int32_t offset, int32_t field);
inline constexpr auto& PStringTableDelete = PStringTableDeleteString;

// Finding records and fields.
int32_t PStringTableRecordOffset(const PStringTable* table, int32_t i);
int32_t PStringTableRecordEnd(const PStringTable* table, int32_t offset);
int32_t PStringTableFieldOffset(const PStringTable* table, int32_t offset, int32_t field);
const uint8_t* PStringTableFieldPtr(const PStringTable* table, int32_t offset, int32_t field);
int32_t PStringTableFieldLength(const PStringTable* table, int32_t offset, int32_t field);
ByteRange PStringTableFieldRange(const PStringTable* table, int32_t offset, int32_t field);
ByteRange PStringTableRunRange(const PStringTable* table, int32_t offset, int32_t n);

// Reading fields.
int32_t PStringTableGet(const PStringTable* table, int32_t offset, int32_t field, ShortString& out);
std::optional<std::string> PStringTableGetCFString(const PStringTable* table, int32_t offset, int32_t field);
// Equal when the lengths match and every byte pair agrees with bits 0x20 and 0x80 ignored (ASCII without case).
int32_t PStringTableFieldEquals(const PStringTable* table, int32_t offset, int32_t field, const ShortString& s);

// Changing fields; each returns the change in bytes.
int32_t PStringTableReplace(PStringTable* table, int32_t offset, int32_t field, const ShortString& s);
int32_t PStringTableSetEmptyField(PStringTable* table, int32_t offset, int32_t field, const ShortString& s);
int32_t PStringTableClearField(PStringTable* table, int32_t offset, int32_t field);
int32_t PStringTableSetChar(PStringTable* table, int32_t offset, uint8_t character);
inline constexpr auto& PStringTableSetFlagsChar = PStringTableSetChar;

// Many changes in one rebuild. Each edit replaces one field of the record at `offset` with `text`, or with
// `removeRecord` deletes the whole record. The result is the same as making the edits one by one and shifting the
// stored offsets after each, but costs one pass over the table instead of one per edit.
struct PStringEdit {
    int32_t offset = 0; // byte offset of the record
    int32_t field = 0;
    bool removeRecord = false;
    ShortString text;
};

// An edit whose text lies elsewhere (at most 255 bytes), for callers that keep many texts packed in one buffer; the
// bytes must stay put until the edits are applied.
struct PStringTextEdit {
    int32_t offset = 0; // byte offset of the record
    int32_t field = 0;
    bool removeRecord = false;
    std::string_view text;
};

// How the offsets of the records behind the edits moved: an offset maps to itself plus the changes of every edited
// record that starts before it (the rule that the one-by-one shifts follow).
struct PStringShift {
    std::vector<int32_t> at;    // edited record offsets, ascending
    std::vector<int32_t> total; // total change of the edits at and before at[k]
    uint32_t Map(uint32_t offset) const;
};

// Applies the edits and fills the shift. Two edits of one field: the later one counts. Edits whose fields lie outside
// the table are dropped, as the single operations ignore them. False, with the table unchanged, when the bytes that
// two edits touch overlap (records whose offsets point into each other); the caller then edits one by one.
bool PStringTableApplyEdits(PStringTable* table, const std::vector<PStringEdit>& edits, PStringShift& shift);
bool PStringTableApplyEdits(PStringTable* table, std::span<const PStringTextEdit> edits, PStringShift& shift);
// True when PStringTableApplyEdits would take the edits; changes nothing.
bool PStringTableEditsFit(const PStringTable* table, const std::vector<PStringEdit>& edits);
