// Record containers over a DataBuffer: record arrays, word lists, index arrays and text output buffers.
#include "core/record_array.h"

#include <algorithm>

#include "core/debug.h"

// Guards the header reads: a null array, or one with fewer than 8 bytes, counts as no array.
static bool HasHeader(const RecordArray* a) {
    return a && a->bytes.size() >= kRecordArrayHeaderSize;
}

// Word 0 is the count and word 1 the element size. The read is unchecked, so HasHeader or
// ElementExists must have passed first.
static int32_t HeaderWord(const RecordArray* a, int k) {
    return LoadI32(a->bytes.data() + 4 * k);
}

RecordArray* RecordArrayCreate(int32_t elementSize, int32_t count) {
    // The product is taken in 64 bits so that it cannot wrap. Header and elements together must
    // fit in INT32_MAX, because element offsets are int32_t.
    if (count < 0 || elementSize < 0 || (count > 0 && int64_t(count) * elementSize > INT32_MAX - 8)) {
        DebugMessage(ShortStringFrom("CFDataCreateData = _nil"));
        return nullptr;
    }
    // Made at its size, zeroed, in one step: drawing records make several of these for every page they read.
    auto* a =
        new DataBuffer{std::vector<uint8_t>(size_t(kRecordArrayHeaderSize) + size_t(count) * size_t(elementSize))};
    StoreI32(a->bytes.data(), count);
    StoreI32(a->bytes.data() + 4, elementSize);
    return a;
}

// Here n is a number of bytes, not of elements. The count becomes 0 even when n bytes are
// reserved, and the element size stays as it was.
int32_t RecordArrayReset(RecordArray* array, int32_t n) {
    if (!HasHeader(array)) return 0;
    // Cutting back to the header first makes the second resize zero every byte after it; a single
    // resize would keep the old contents.
    array->bytes.resize(kRecordArrayHeaderSize);
    array->bytes.resize(kRecordArrayHeaderSize + size_t(std::max(n, 0)), 0);
    StoreI32(array->bytes.data(), 0);
    return 0;
}

int32_t RecordArrayGrow(RecordArray* array, int32_t n) {
    if (!HasHeader(array) || n < 1) return n;
    int32_t size = HeaderWord(array, 1);
    // With element size 0 only the count grows, since there is no fixed size to reserve; otherwise
    // the n new elements are zeroed.
    if (size > 0) array->bytes.resize(array->bytes.size() + size_t(n) * size_t(size), 0);
    StoreI32(array->bytes.data(), HeaderWord(array, 0) + n);
    return n;
}

int32_t RecordArrayCount(const RecordArray* array) {
    return HasHeader(array) ? HeaderWord(array, 0) : 0;
}
int32_t RecordArrayHeaderCount(const RecordArray* array) {
    return RecordArrayCount(array);
}
int32_t RecordArrayElementSize(const RecordArray* array) {
    return HasHeader(array) ? HeaderWord(array, 1) : 0;
}
int32_t RecordArrayGetElementSize(const RecordArray* array) {
    return RecordArrayElementSize(array);
}

// Changes the header word alone and neither adds nor frees bytes. A count set too high is still
// caught by the buffer check in ElementExists.
void RecordArraySetCount(RecordArray* array, int32_t count) {
    if (HasHeader(array)) StoreI32(array->bytes.data(), count);
}

static bool ElementExists(const RecordArray* a, int32_t i) {
    return RecordArrayElementExists(a, i);
}

// The header is read again after the append rather than through a kept pointer, because growing
// the buffer can move its bytes.
int32_t RecordArrayAppend(RecordArray* array, const void* elementOrNull) {
    if (!HasHeader(array)) return 0;
    int32_t size = std::max(HeaderWord(array, 1), 0);
    StoreI32(array->bytes.data(), HeaderWord(array, 0) + 1);
    int32_t offset = DataAppendRange(array, elementOrNull, size);
    return elementOrNull ? HeaderWord(array, 0) : offset;
}

// The new element takes place i and the old one moves up. Since i must already exist, this cannot
// add at the end or to an empty array; RecordArrayAppend does that.
int32_t RecordArrayInsert(RecordArray* array, int32_t i, const void* elementOrNull) {
    if (!ElementExists(array, i)) return 0;
    int32_t size = HeaderWord(array, 1);
    DataInsertRange(array, RecordArrayOffset(array, i), size, elementOrNull);
    StoreI32(array->bytes.data(), HeaderWord(array, 0) + 1);
    return i;
}

int32_t RecordArrayDelete(RecordArray* array, int32_t i) {
    if (!ElementExists(array, i)) return 0;
    DataDeleteRange(array, RecordArrayOffset(array, i), HeaderWord(array, 1));
    StoreI32(array->bytes.data(), HeaderWord(array, 0) - 1);
    return i;
}

int32_t RecordArrayPut(RecordArray* array, int32_t i, const void* element) {
    if (!ElementExists(array, i) || !element) return 0;
    int32_t offset = RecordArrayOffset(array, i);
    // The buffer does not grow here, and memmove allows `element` to point into this same array.
    std::memmove(array->bytes.data() + offset, element, size_t(HeaderWord(array, 1)));
    return offset;
}

int32_t RecordArrayClear(RecordArray* array, int32_t i) {
    if (!ElementExists(array, i)) return 0;
    int32_t offset = RecordArrayOffset(array, i);
    int32_t size = HeaderWord(array, 1);
    // An element of 12 bytes loses its first 8. One of 4 bytes or fewer is all last word, so it
    // stays untouched, though its offset is still returned.
    if (size > 4) std::memset(array->bytes.data() + offset, 0, size_t(size - 4));
    return offset;
}

int32_t RecordArraySwap(RecordArray* array, int32_t i, int32_t j) {
    // Equal indexes must leave here, as swap_ranges needs two ranges that do not overlap. The
    // result is 0 whether or not a swap took place.
    if (!ElementExists(array, i) || !ElementExists(array, j) || i == j) return 0;
    int32_t size = HeaderWord(array, 1);
    uint8_t* a = array->bytes.data() + RecordArrayOffset(array, i);
    uint8_t* b = array->bytes.data() + RecordArrayOffset(array, j);
    std::swap_ranges(a, a + size, b);
    return 0;
}

uint8_t* RecordArrayFirst(RecordArray* array) {
    // Goes by the bytes present, not by the stored count.
    if (!HasHeader(array) || array->bytes.size() == kRecordArrayHeaderSize) return nullptr;
    return array->bytes.data() + kRecordArrayHeaderSize;
}

// Walks the size words; a size word that is not a positive multiple of four, or that runs past the buffer, ends the
// walk (such a record cannot have been written by the program).
int32_t RecordArrayVarOffset(const RecordArray* array, int32_t i) {
    if (!HasHeader(array) || i < 1 || i > HeaderWord(array, 0)) return 0;
    int64_t offset = kRecordArrayHeaderSize;
    int64_t length = int64_t(array->bytes.size());
    // Record i can only be found by stepping over the ones before it: with sizes 12 and 20, record
    // 3 starts at 8 + 12 + 20 = 40. A loop over all records through this function therefore takes
    // quadratic time.
    for (int32_t k = 1; k < i; ++k) {
        if (offset + 4 > length) return 0;
        uint32_t size = LoadU32(array->bytes.data() + offset);
        // A record's size includes its own size word, so it is at least 4; a 0 would keep the walk
        // on the spot.
        if (size < 4 || offset + size > length) return 0;
        offset += size;
    }
    return offset + 4 <= length ? int32_t(offset) : 0;
}

int32_t RecordArrayAppendBytes(RecordArray* array, const void* bytes, int32_t n) {
    if (!HasHeader(array) || n < 1) return 0;
    DataAppendRange(array, bytes, n);
    // The n bytes count as one record, whatever n is.
    StoreI32(array->bytes.data(), HeaderWord(array, 0) + 1);
    return n;
}

// Word lists

static bool WordInside(const WordList* list, int32_t offset) {
    // The sum is made in 64 bits so that an offset near INT32_MAX cannot wrap and pass the test.
    return list && offset >= 0 && int64_t(offset) + 4 <= int64_t(list->bytes.size());
}

WordList* WordListCreate(int32_t n) {
    return DataCreate(size_t(std::max(n, 0)) * 4);
}

int32_t WordListGet(const WordList* list, int32_t offset) {
    return WordInside(list, offset) ? LoadI32(list->bytes.data() + offset) : 0;
}

int32_t WordListPut(WordList* list, int32_t offset, int32_t value) {
    if (WordInside(list, offset)) StoreI32(list->bytes.data() + offset, value);
    // Returns the next word's offset even when nothing was written, so a caller can chain its
    // writes.
    return offset + 4;
}

int32_t WordListAppend(WordList* list, int32_t value) {
    return DataAppendRange(list, &value, 4);
}

int32_t WordListUnmark(WordList* list, int32_t offset) {
    int32_t w = WordListGet(list, offset);
    if (w < 0) {
        // Negating as unsigned avoids signed overflow: -5 becomes 5, while INT32_MIN has no
        // positive counterpart and stays negative.
        w = int32_t(0u - uint32_t(w));
        WordListPut(list, offset, w);
    }
    return w;
}

// Index arrays

IndexArray* IndexArrayCreate(int32_t n) {
    n = std::max(n, 0);
    auto* a = DataCreate();
    // Word 0 holds the count, so n = 3 takes 16 bytes and word 3 starts at offset 12.
    a->bytes.resize(4 + size_t(n) * 4, 0);
    StoreI32(a->bytes.data(), n);
    return a;
}

static bool IndexInside(const IndexArray* a, int32_t i) {
    // The index must pass both the stored count and the real buffer size, as the two may disagree.
    return a && a->bytes.size() >= 4 && i >= 1 && i <= LoadI32(a->bytes.data()) &&
           int64_t(i) * 4 + 4 <= int64_t(a->bytes.size());
}

void IndexArraySet(IndexArray* array, int32_t i, uint32_t value) {
    if (IndexInside(array, i)) StoreU32(array->bytes.data() + 4 * i, value);
}

uint32_t IndexArrayGet(const IndexArray* array, int32_t i) {
    return IndexInside(array, i) ? LoadU32(array->bytes.data() + 4 * i) : 0;
}

// Text output buffers

TextOutputBuffer* TextOutputBufferCreate(int32_t coding) {
    auto* b = DataCreate(256);
    if (coding == kCodingUTF8BOM) {
        static constexpr uint8_t kBOM[3] = {0xEF, 0xBB, 0xBF};
        DataAppendBytes(b, kBOM, 3);
    }
    return b;
}

void TextOutputEndLine(TextOutputBuffer* buffer, int32_t coding) {
    if (!buffer || buffer->bytes.empty()) return;
    // The last byte is replaced, not followed, by the line end, so the caller must leave one spare
    // byte, such as a field separator, after the text.
    uint8_t& last = buffer->bytes.back();
    switch (coding & 3) {
    case kCodingMacRoman:
        last = '\r';
        break;
    case kCodingWinLatin1:
        // `last` must be written before push_back, which may move the bytes and leave the
        // reference dangling.
        last = '\r';
        buffer->bytes.push_back('\n');
        break;
    default:
        last = '\n';
        break;
    }
}
