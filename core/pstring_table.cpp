// Text tables of short strings over a record array buffer.
#include "core/pstring_table.h"

static int32_t StringsPerRecord(const PStringTable* t) {
    return RecordArrayElementSize(t);
}

static int32_t Length(const PStringTable* t) {
    return int32_t(DataLength(t));
}

// Skips n strings from offset; 0 when a string on the way (or the start) lies outside the buffer.
static int32_t Skip(const PStringTable* t, int32_t offset, int32_t n) {
    if (!t || offset < kRecordArrayHeaderSize || n < 0) return 0;
    int32_t length = Length(t);
    for (int32_t k = 0; k < n; ++k) {
        if (offset >= length) return 0;
        offset += t->bytes[size_t(offset)] + 1;
    }
    return offset <= length ? offset : 0;
}

// Offset of a field whose length byte and bytes lie wholly inside the buffer, else 0.
static int32_t FieldInside(const PStringTable* t, int32_t offset, int32_t field) {
    int32_t at = Skip(t, offset, field);
    if (at == 0 || at >= Length(t) || at + t->bytes[size_t(at)] + 1 > Length(t)) return 0;
    return at;
}

int32_t PStringTableAppendRecord(PStringTable* table, const void* bytesOrNull, int32_t n) {
    if (!table || Length(table) < kRecordArrayHeaderSize) return 0;
    int32_t offset = DataAppendRange(table, bytesOrNull, n);
    RecordArraySetCount(table, RecordArrayCount(table) + 1);
    return offset;
}

int32_t PStringTableAppendString(PStringTable* table, const ShortString& s) {
    if (!table || Length(table) < kRecordArrayHeaderSize) return 0;
    int32_t offset = DataAppendRange(table, &s.length, 1);
    DataAppendRange(table, s.text, s.length);
    RecordArraySetCount(table, RecordArrayCount(table) + 1);
    return offset;
}

ByteRange PStringTableRunRange(const PStringTable* table, int32_t offset, int32_t n) {
    int32_t end = Skip(table, offset, n);
    if (end == 0 || offset < 1) return {};
    return {offset, end - offset};
}

int32_t PStringTableDeleteRecord(PStringTable* table, int32_t offset) {
    ByteRange r = PStringTableRunRange(table, offset, StringsPerRecord(table));
    if (r.offset == 0 || r.size == 0) return 0;
    DataDeleteRange(table, r.offset, r.size);
    RecordArraySetCount(table, RecordArrayCount(table) - 1);
    return -r.size;
}

int32_t PStringTableDeleteString(PStringTable* table, int32_t offset, int32_t field) {
    ByteRange r = PStringTableFieldRange(table, offset, field);
    if (r.offset == 0) return 0;
    DataDeleteRange(table, r.offset, r.size);
    RecordArraySetCount(table, RecordArrayCount(table) - 1);
    return -r.size;
}

int32_t PStringTableDeleteRun(PStringTable* table, int32_t offset, int32_t n) {
    ByteRange r = PStringTableRunRange(table, offset, n);
    if (r.offset == 0 || r.size == 0) return 0;
    DataDeleteRange(table, r.offset, r.size);
    return -r.size;
}

int32_t PStringTableRecordOffset(const PStringTable* table, int32_t i) {
    if (i < 1 || i > RecordArrayCount(table)) return 0;
    int32_t at = Skip(table, kRecordArrayHeaderSize, (i - 1) * StringsPerRecord(table));
    return at < Length(table) ? at : 0;
}

int32_t PStringTableRecordEnd(const PStringTable* table, int32_t offset) {
    return Skip(table, offset, StringsPerRecord(table));
}

int32_t PStringTableFieldOffset(const PStringTable* table, int32_t offset, int32_t field) {
    return FieldInside(table, offset, field);
}

const uint8_t* PStringTableFieldPtr(const PStringTable* table, int32_t offset, int32_t field) {
    int32_t at = FieldInside(table, offset, field);
    return at ? table->bytes.data() + at : nullptr;
}

int32_t PStringTableFieldLength(const PStringTable* table, int32_t offset, int32_t field) {
    const uint8_t* p = PStringTableFieldPtr(table, offset, field);
    return p ? *p : 0;
}

ByteRange PStringTableFieldRange(const PStringTable* table, int32_t offset, int32_t field) {
    int32_t at = FieldInside(table, offset, field);
    if (!at) return {};
    return {at, table->bytes[size_t(at)] + 1};
}

int32_t PStringTableGet(const PStringTable* table, int32_t offset, int32_t field, ShortString& out) {
    out.length = 0;
    const uint8_t* p = PStringTableFieldPtr(table, offset, field);
    if (!p) return 0;
    out.length = *p;
    std::memcpy(out.text, p + 1, *p);
    return out.length;
}

std::optional<std::string> PStringTableGetCFString(const PStringTable* table, int32_t offset, int32_t field) {
    const uint8_t* p = PStringTableFieldPtr(table, offset, field);
    if (!p) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p + 1), *p);
}

int32_t PStringTableFieldEquals(const PStringTable* table, int32_t offset, int32_t field, const ShortString& s) {
    const uint8_t* p = PStringTableFieldPtr(table, offset, field);
    if (!p || *p != s.length) return 0;
    for (int32_t k = s.length; k >= 1; --k) {
        if (((p[k] ^ uint8_t(s.text[k - 1])) & 0x5F) != 0) return 0;
    }
    return 1;
}

int32_t PStringTableReplace(PStringTable* table, int32_t offset, int32_t field, const ShortString& s) {
    ByteRange r = PStringTableFieldRange(table, offset, field);
    if (r.offset == 0) return 0;
    uint8_t bytes[256];
    bytes[0] = s.length;
    std::memcpy(bytes + 1, s.text, s.length);
    return DataReplaceRange(table, r.offset, r.size, bytes, s.length + 1);
}

// The field is expected to be empty; a field that is not is replaced whole, so that its old bytes never turn into
// stray strings.
int32_t PStringTableSetEmptyField(PStringTable* table, int32_t offset, int32_t field, const ShortString& s) {
    return PStringTableReplace(table, offset, field, s);
}

int32_t PStringTableClearField(PStringTable* table, int32_t offset, int32_t field) {
    return PStringTableReplace(table, offset, field, ShortString{});
}

int32_t PStringTableClearRun(PStringTable* table, int32_t offset, int32_t n) {
    ByteRange r = PStringTableRunRange(table, offset, n);
    if (r.offset == 0) return 0;
    return DataReplaceRange(table, r.offset, r.size, nullptr, n);
}

int32_t PStringTableSetChar(PStringTable* table, int32_t offset, uint8_t character) {
    ShortString s;
    s.length = 1;
    s.text[0] = char(character);
    return PStringTableReplace(table, offset, 0, s);
}
