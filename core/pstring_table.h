// Text tables: runs of short strings taken stringsPerRecord at a time as one record, addressed by the byte offset
// of the record's first string (the first record is at offset 8; an offset below 1 means none).
// Operations that change a field return the change in bytes; the owner adds it to every stored offset greater than
// the changed record's offset. Walks stop at the end of the buffer: a field that lies beyond it reads as none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
int32_t PStringTableDeleteRun(PStringTable* table, int32_t offset, int32_t n);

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
int32_t PStringTableClearRun(PStringTable* table, int32_t offset, int32_t n);
int32_t PStringTableSetChar(PStringTable* table, int32_t offset, uint8_t character);
