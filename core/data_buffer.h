// Growable byte buffer under every container, plus the raw byte primitives and plain memory helpers
// that the containers and every file and export writer use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/short_string.h"

// A growable byte buffer: growing it fills the new bytes with zeros; any change of length may move the bytes, so a
// pointer into it is valid only until its length next changes. "None" is a null DataBuffer*.
struct DataBuffer {
    std::vector<uint8_t> bytes;
};

DataBuffer* DataCreate(size_t reserve = 0);
inline size_t DataLength(const DataBuffer* buffer) {
    return buffer ? buffer->bytes.size() : 0;
}
inline uint8_t* DataBytes(DataBuffer* buffer) {
    return buffer && !buffer->bytes.empty() ? buffer->bytes.data() : nullptr;
}
inline const uint8_t* DataBytes(const DataBuffer* buffer) {
    return buffer && !buffer->bytes.empty() ? buffer->bytes.data() : nullptr;
}
// Sets the length; new bytes are zero.
void DataSetLength(DataBuffer* buffer, size_t length);

// Unaligned little-endian loads and stores (the machine is little-endian like the stored data).
inline uint32_t LoadU32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline int32_t LoadI32(const void* p) {
    return int32_t(LoadU32(p));
}
inline uint16_t LoadU16(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int16_t LoadI16(const void* p) {
    return int16_t(LoadU16(p));
}
inline float LoadF32(const void* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreU32(void* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
inline void StoreI32(void* p, int32_t v) {
    std::memcpy(p, &v, 4);
}
inline void StoreU16(void* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}
inline void StoreI16(void* p, int16_t v) {
    std::memcpy(p, &v, 2);
}
inline void StoreF32(void* p, float v) {
    std::memcpy(p, &v, 4);
}

// Byte primitives. Offsets and sizes are byte counts; requests that fall outside the buffer change nothing.
int32_t DataAppendBytes(DataBuffer* buffer, const void* bytes, int32_t n);       // 0
int32_t DataAppendRange(DataBuffer* buffer, const void* bytesOrNull, int32_t n); // offset where they start
int32_t DataInsertRange(DataBuffer* buffer, int32_t offset, int32_t n, const void* bytesOrNull);
int32_t DataDeleteRange(DataBuffer* buffer, int32_t offset, int32_t n);
// Replaces oldSize bytes at offset by newSize bytes (zeros when none); returns newSize - oldSize, or 0 when the old
// range does not lie inside the buffer.
int32_t DataReplaceRange(DataBuffer* buffer, int32_t offset, int32_t oldSize, const void* bytesOrNull, int32_t newSize);

// Releases a buffer when present; returns none for the caller to store back.
DataBuffer* ReleaseRef(DataBuffer* buffer);

// Plain memory blocks (records that live only in memory).
void* MemAllocClear(size_t size);
void* MemFree(void* block); // returns none for the caller to store back
