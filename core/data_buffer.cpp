// Growable byte buffer, byte primitives and plain memory helpers.
#include "core/data_buffer.h"

#include <cstdlib>

// Creates, edits and frees byte buffers through functions that accept a null buffer and then do
// nothing. DataCreate hands out a buffer the caller owns until ReleaseRef deletes it. Where a
// source pointer may be null, zeros are written instead.
DataBuffer* DataCreate(size_t reserve) {
    auto* b = new DataBuffer;
    if (reserve) b->bytes.reserve(reserve);
    return b;
}

void DataSetLength(DataBuffer* buffer, size_t length) {
    if (buffer) buffer->bytes.resize(length, 0);
}

int32_t DataAppendBytes(DataBuffer* buffer, const void* bytes, int32_t n) {
    DataAppendRange(buffer, bytes, n);
    return 0;
}

int32_t DataAppendRange(DataBuffer* buffer, const void* bytesOrNull, int32_t n) {
    if (!buffer) return 0;
    // Taken before the buffer grows, so it is the offset of the first new byte.
    auto start = int32_t(buffer->bytes.size());
    if (n < 1) return start;
    if (bytesOrNull) {
        auto* p = static_cast<const uint8_t*>(bytesOrNull);
        buffer->bytes.insert(buffer->bytes.end(), p, p + n);
    } else {
        buffer->bytes.resize(buffer->bytes.size() + size_t(n), 0);
    }
    return start;
}

int32_t DataInsertRange(DataBuffer* buffer, int32_t offset, int32_t n, const void* bytesOrNull) {
    // The offset must lie before the end: with 10 bytes, 9 is accepted and 10 is not, so this
    // cannot append.
    if (!buffer || n < 1 || offset < 0 || size_t(offset) >= buffer->bytes.size()) return 0;
    auto at = buffer->bytes.begin() + offset;
    if (bytesOrNull) {
        auto* p = static_cast<const uint8_t*>(bytesOrNull);
        buffer->bytes.insert(at, p, p + n);
    } else {
        buffer->bytes.insert(at, size_t(n), 0);
    }
    return 0;
}

int32_t DataDeleteRange(DataBuffer* buffer, int32_t offset, int32_t n) {
    if (!buffer || n < 1 || offset < 0 || size_t(offset) + size_t(n) > buffer->bytes.size()) return 0;
    buffer->bytes.erase(buffer->bytes.begin() + offset, buffer->bytes.begin() + offset + n);
    return 0;
}

int32_t DataReplaceRange(DataBuffer* buffer, int32_t offset, int32_t oldSize, const void* bytesOrNull,
                         int32_t newSize) {
    if (!buffer || offset < 0 || oldSize < 0 || newSize < 0 || size_t(offset) + size_t(oldSize) > buffer->bytes.size())
        return 0;
    // The source must lie outside this buffer, since resizing may move or overwrite it.
    auto& v = buffer->bytes;
    // Only the difference is inserted or erased. Replacing 2 bytes at offset 10 by 5 inserts 3 at
    // 12, rewrites 10 to 14 and returns 3.
    if (newSize > oldSize)
        v.insert(v.begin() + offset + oldSize, size_t(newSize - oldSize), 0);
    else if (newSize < oldSize)
        v.erase(v.begin() + offset + newSize, v.begin() + offset + oldSize);
    if (newSize > 0) {
        if (bytesOrNull)
            std::memcpy(v.data() + offset, bytesOrNull, size_t(newSize));
        else
            std::memset(v.data() + offset, 0, size_t(newSize));
    }
    return newSize - oldSize;
}

DataBuffer* ReleaseRef(DataBuffer* buffer) {
    delete buffer;
    return nullptr;
}

void* MemAllocClear(size_t size) {
    // Size 0 still asks for one byte, so null means that the allocation failed.
    return std::calloc(1, size ? size : 1);
}

void* MemFree(void* block) {
    std::free(block);
    return nullptr;
}
