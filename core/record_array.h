// Record containers: fixed- and variable-size record arrays, word lists, index arrays and text output buffers.
// All live in one DataBuffer with a documented byte layout; a "none" container is a valid argument unless noted.
// Indexes count from 1 and 0 means none; operations never raise errors: out of range gives 0 or no pointer.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"

// RecordArray layout: {i32 count, i32 elementSize} then count elements; element i starts at 8 + (i - 1) * size.
// A PStringTable keeps stringsPerRecord in the second word; variable-length arrays keep 0 there and begin each
// record with its u32 size.
using RecordArray = DataBuffer;
using WordList = DataBuffer;         // u32 words without header, addressed by byte offset
using IndexArray = DataBuffer;       // {u32 count, count words}; word i at offset 4i
using TextOutputBuffer = DataBuffer; // collected export text

constexpr int32_t kRecordArrayHeaderSize = 8;

// Creation, size and header. Creation failure goes to the diagnostic sink.
RecordArray* RecordArrayCreate(int32_t elementSize, int32_t count);
int32_t RecordArrayReset(RecordArray* array, int32_t n);
int32_t RecordArrayGrow(RecordArray* array, int32_t n);
int32_t RecordArrayCount(const RecordArray* array);
int32_t RecordArrayHeaderCount(const RecordArray* array); // the array must exist
int32_t RecordArrayElementSize(const RecordArray* array); // the array must exist
int32_t RecordArrayGetElementSize(const RecordArray* array);
void RecordArraySetCount(RecordArray* array, int32_t count);

// Elements. Append returns the new index with an element, the new element's byte offset without one.
int32_t RecordArrayAppend(RecordArray* array, const void* elementOrNull);
int32_t RecordArrayInsert(RecordArray* array, int32_t i, const void* elementOrNull);
int32_t RecordArrayDelete(RecordArray* array, int32_t i);
int32_t RecordArrayPut(RecordArray* array, int32_t i, const void* element);
int32_t RecordArrayClear(RecordArray* array, int32_t i); // keeps the element's last word (its text link)
int32_t RecordArraySwap(RecordArray* array, int32_t i, int32_t j);
uint8_t* RecordArrayFirst(RecordArray* array);
// Element i exists when it lies in 1..count and, whatever the stored count says, inside the buffer. Inline with the
// lookups below: every indexed read of a table and of a drawing's object index goes through them.
inline bool RecordArrayElementExists(const RecordArray* array, int32_t i) {
    if (!array || array->bytes.size() < size_t(kRecordArrayHeaderSize) || i < 1 || i > LoadI32(array->bytes.data()))
        return false;
    int32_t size = LoadI32(array->bytes.data() + 4);
    return size >= 1 && kRecordArrayHeaderSize + int64_t(i) * size <= int64_t(array->bytes.size());
}
inline int32_t RecordArrayOffset(const RecordArray* array, int32_t i) {
    if (!RecordArrayElementExists(array, i)) return 0;
    return kRecordArrayHeaderSize + (i - 1) * LoadI32(array->bytes.data() + 4);
}
inline uint8_t* RecordArrayAt(RecordArray* array, int32_t i) {
    int32_t offset = RecordArrayOffset(array, i);
    return offset ? array->bytes.data() + offset : nullptr;
}
inline const uint8_t* RecordArrayAt(const RecordArray* array, int32_t i) {
    int32_t offset = RecordArrayOffset(array, i);
    return offset ? array->bytes.data() + offset : nullptr;
}

template <class T> T* RecordArrayAtAs(RecordArray* array, int32_t i) {
    return reinterpret_cast<T*>(RecordArrayAt(array, i));
}

// Variable-length records, each beginning with its u32 size.
int32_t RecordArrayVarOffset(const RecordArray* array, int32_t i);
int32_t RecordArrayAppendBytes(RecordArray* array, const void* bytes, int32_t n);

// Word lists. Offsets outside the list read 0 and write nothing.
WordList* WordListCreate(int32_t n);
int32_t WordListGet(const WordList* list, int32_t offset);
int32_t WordListPut(WordList* list, int32_t offset, int32_t value);
int32_t WordListAppend(WordList* list, int32_t value);
int32_t WordListUnmark(WordList* list, int32_t offset);
inline constexpr auto& WordListMakePositive = WordListUnmark;

// Index arrays.
IndexArray* IndexArrayCreate(int32_t n);
void IndexArraySet(IndexArray* array, int32_t i, uint32_t value);
uint32_t IndexArrayGet(const IndexArray* array, int32_t i);

// Text output buffers. Codings: 0 Mac OS Roman (CR), 1 Windows Latin 1 (CR LF), 2 UTF-8 (LF), 3 UTF-8 with BOM (LF).
enum TextOutputCoding : int32_t { kCodingMacRoman = 0, kCodingWinLatin1 = 1, kCodingUTF8 = 2, kCodingUTF8BOM = 3 };
TextOutputBuffer* TextOutputBufferCreate(int32_t coding);
void TextOutputEndLine(TextOutputBuffer* buffer, int32_t coding);
