// Typed access to the project's record tables and their text tables: copy a record out, put it back, and read or
// change the texts of a record, all through the record containers. Shared by the project table modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/data_buffer.h"
#include "core/pending_texts.h"
#include "core/pstring_table.h"
#include "core/record_array.h"
#include "core/short_string.h"

// Number of records of a table; 0 for a missing table.
inline uint32_t TableCount(const DataBuffer* table) {
    int32_t n = RecordArrayCount(const_cast<DataBuffer*>(table));
    return n > 0 ? uint32_t(n) : 0;
}

// Copies record i out; false (and a zeroed record) when the table or the record is missing.
template <class T> bool TableGet(DataBuffer* table, uint32_t i, T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(&out, 0, sizeof out);
    if (i < 1 || i > TableCount(table)) return false;
    const uint8_t* p = RecordArrayAt(table, int32_t(i));
    if (!p) return false;
    std::memcpy(&out, p, sizeof out);
    return true;
}

// One field of record i; zero when the table or the record is missing.
template <class T, class F> F TableField(DataBuffer* table, uint32_t i, F T::*field) {
    T r;
    TableGet(table, i, r);
    return r.*field;
}

// Copies a record into slot i; false when the slot does not exist.
template <class T> bool TablePut(DataBuffer* table, uint32_t i, const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (i < 1 || i > TableCount(table)) return false;
    return RecordArrayPut(table, int32_t(i), &record) > 0;
}

// Applies a change to record i and puts it back; nothing when the table or the record is missing.
template <class T, class F> void TableChange(DataBuffer* table, uint32_t i, F change) {
    T r;
    if (TableGet(table, i, r)) {
        change(r);
        TablePut(table, i, r);
    }
}

// Appends a record; its new index, 0 when the table is missing.
template <class T> uint32_t TableAppend(DataBuffer* table, const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!table) return 0;
    int32_t i = RecordArrayAppend(table, &record);
    return i > 0 ? uint32_t(i) : 0;
}

// Removes record i; later records move down by one.
inline bool TableDelete(DataBuffer* table, uint32_t i) {
    if (i < 1 || i > TableCount(table)) return false;
    return RecordArrayDelete(table, int32_t(i)) > 0;
}

// Text n of the text record at a byte offset, cut to max bytes at a character boundary.
inline void TextGet(DataBuffer* texts, uint32_t offset, int n, ShortString& out, int max) {
    out.length = 0;
    if (!texts || offset < 1) return;
    std::string_view waiting;
    if (TextPendingTables && TextPendingField(texts, offset, n, waiting))
        out = ShortStringFrom(waiting);
    else
        PStringTableGet(texts, int32_t(offset), n, out);
    if (out.length > max) out = ShortStringFrom(std::string_view(out.text, size_t(max)));
}

// The record at the offset is the last one of its table.
inline bool TextIsLastRecord(const DataBuffer* texts, uint32_t offset) {
    int32_t end = PStringTableRecordEnd(texts, int32_t(offset));
    return end > 0 && size_t(end) == DataLength(texts);
}

// Replaces text n of the record at the offset; returns the change in bytes. While changes of the table wait for its
// rebuild, a change to any record but the last waits with them and moves nothing yet (0).
inline int32_t TextReplace(DataBuffer* texts, uint32_t offset, int n, const ShortString& text) {
    if (!texts || offset < 1) return 0;
    if (TextPendingTables && TextHasPending(texts)) {
        if (!TextIsLastRecord(texts, offset) && TextDefer(texts, offset, n, text)) return 0;
        TextDropPendingFields(texts, offset, n, 1);
    }
    return PStringTableReplace(texts, int32_t(offset), n, text);
}

// The text record at the offset is the last one of the buffer: no other record starts behind it, so a change of its
// length moves no stored offset. The record a table appended last is such a record, and filling in its texts is how
// every table grows; skipping the walk over the table keeps that linear.
inline bool TextRecordIsLast(const DataBuffer* texts, uint32_t offset) {
    if (!texts || offset < 1) return false;
    int32_t end = PStringTableRecordEnd(texts, int32_t(offset));
    return end > 0 && size_t(end) == DataLength(texts);
}

// Text n equals the text with bits 0x20 and 0x80 of every byte ignored.
inline bool TextEquals(DataBuffer* texts, uint32_t offset, int n, const ShortString& text) {
    if (!texts || offset < 1) return false;
    std::string_view waiting;
    if (TextPendingTables && TextPendingField(texts, offset, n, waiting)) {
        if (waiting.size() != text.length) return false;
        for (size_t k = 0; k < waiting.size(); ++k)
            if ((uint8_t(waiting[k]) ^ uint8_t(text.text[k])) & 0x5F) return false;
        return true;
    }
    return PStringTableFieldEquals(texts, int32_t(offset), n, text) != 0;
}

// Appends a text record of `count` empty strings; its offset, 0 when the table is missing.
inline uint32_t TextAppendEmpty(DataBuffer* texts) {
    if (!texts) return 0;
    int32_t offset = RecordArrayAppend(texts, nullptr);
    return offset > 0 ? uint32_t(offset) : 0;
}

// Removes a whole text record; returns the (negative) change in bytes.
inline int32_t TextDeleteRecord(DataBuffer* texts, uint32_t offset) {
    if (!texts || offset < 1) return 0;
    if (TextPendingTables && TextHasPending(texts)) {
        if (!TextIsLastRecord(texts, offset) && TextDeferRemoval(texts, offset)) return 0;
        TextDropPendingRecord(texts, offset);
    }
    return PStringTableDeleteRecord(texts, int32_t(offset));
}

// Empties n consecutive strings starting at field `first` of the record at the offset; the change in bytes.
inline int32_t TextClearFields(DataBuffer* texts, uint32_t offset, int first, int n) {
    if (!texts || offset < 1) return 0;
    if (TextPendingTables && TextHasPending(texts)) {
        if (!TextIsLastRecord(texts, offset)) {
            for (int k = 0; k < n; ++k)
                TextDefer(texts, offset, first + k, ShortString{});
            return 0;
        }
        TextDropPendingFields(texts, offset, first, n);
    }
    int32_t change = 0;
    for (int k = 0; k < n; ++k)
        change += PStringTableClearField(texts, int32_t(offset), first + k);
    return change;
}

// The text offset of every record of a table, in place: f(offset) gives the new value. Walks the records' bytes
// directly, since this runs after every text change and visits every record of the table.
template <class T, class F> void TableMapEachOffset(DataBuffer* table, F f) {
    static_assert(std::is_trivially_copyable_v<T>);
    uint32_t n = TableCount(table);
    if (n == 0 || RecordArrayElementSize(table) < int32_t(sizeof(T)) || !RecordArrayAt(table, int32_t(n))) return;
    uint8_t* first = RecordArrayAt(table, 1);
    size_t stride = size_t(RecordArrayElementSize(table));
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* word = first + i * stride + offsetof(T, offset);
        uint32_t offset = LoadU32(word), moved = f(offset);
        if (moved != offset) StoreU32(word, moved);
    }
}

// Moves the offset stored in the last word of each record of a table as a batch of text edits moved its record.
template <class T> void TableMapOffsets(DataBuffer* table, const PStringShift& shift) {
    if (!shift.at.empty()) TableMapEachOffset<T>(table, [&](uint32_t offset) { return shift.Map(offset); });
}

// Adds `change` to every offset greater than `offset` stored in the last word of each record of a table.
template <class T> void TableShiftOffsets(DataBuffer* table, uint32_t offset, int32_t change) {
    if (change == 0) return;
    TableMapEachOffset<T>(
        table, [&](uint32_t stored) { return stored > offset ? uint32_t(int64_t(stored) + change) : stored; });
}
