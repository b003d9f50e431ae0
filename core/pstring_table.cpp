// Text tables of short strings over a record array buffer.
#include "core/pstring_table.h"

#include <algorithm>

// In these tables the record array's element size holds the number of strings in a record, not a
// number of bytes, because the strings vary in length.
static int32_t StringsPerRecord(const PStringTable* t) {
    return RecordArrayElementSize(t);
}

// Counts the whole buffer, header included, so offsets compare with it directly.
static int32_t Length(const PStringTable* t) {
    return int32_t(DataLength(t));
}

// Skips n strings from offset; 0 when a string on the way (or the start) lies outside the buffer.
static int32_t Skip(const PStringTable* t, int32_t offset, int32_t n) {
    // No string starts inside the header, so 0 can stand for failure in every caller.
    if (!t || offset < kRecordArrayHeaderSize || n < 0) return 0;
    int32_t length = Length(t);
    for (int32_t k = 0; k < n; ++k) {
        if (offset >= length) return 0;
        // A string takes its length byte plus that many bytes: from offset 100, a length byte of 5
        // leads to 106.
        offset += t->bytes[size_t(offset)] + 1;
    }
    // An offset equal to the length is accepted, as it is the end of the last string; whoever
    // wants to read a string there must rule it out.
    return offset <= length ? offset : 0;
}

// Offset of a field whose length byte and bytes lie wholly inside the buffer, else 0.
static int32_t FieldInside(const PStringTable* t, int32_t offset, int32_t field) {
    int32_t at = Skip(t, offset, field);
    // Skip may stop exactly at the end of the buffer, where there is no length byte to read, so
    // that case is tested before the byte is used.
    if (at == 0 || at >= Length(t) || at + t->bytes[size_t(at)] + 1 > Length(t)) return 0;
    return at;
}

// The count rises by one whatever n is, so the bytes must form exactly one record's worth of
// strings; otherwise later walks by record lose their place.
int32_t PStringTableAppendRecord(PStringTable* table, const void* bytesOrNull, int32_t n) {
    if (!table || Length(table) < kRecordArrayHeaderSize) return 0;
    int32_t offset = DataAppendRange(table, bytesOrNull, n);
    RecordArraySetCount(table, RecordArrayCount(table) + 1);
    return offset;
}

// Counts the single string as a whole record, which fits tables with one string per record.
int32_t PStringTableAppendString(PStringTable* table, const ShortString& s) {
    if (!table || Length(table) < kRecordArrayHeaderSize) return 0;
    int32_t offset = DataAppendRange(table, &s.length, 1);
    DataAppendRange(table, s.text, s.length);
    RecordArraySetCount(table, RecordArrayCount(table) + 1);
    return offset;
}

// Gives an offset of 0 when the run leaves the buffer. A run of no strings gives a valid offset
// with size 0, so callers that delete test both.
ByteRange PStringTableRunRange(const PStringTable* table, int32_t offset, int32_t n) {
    int32_t end = Skip(table, offset, n);
    if (end == 0 || offset < 1) return {};
    return {offset, end - offset};
}

// Returns the negative change in bytes; offsets stored for later records must be moved by it,
// since nothing here knows who holds them.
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

// Walks every string before the record, so the cost grows with i. With 24 strings per record,
// record 3 lies 48 strings behind the header.
int32_t PStringTableRecordOffset(const PStringTable* table, int32_t i) {
    if (i < 1 || i > RecordArrayCount(table)) return 0;
    int32_t at = Skip(table, kRecordArrayHeaderSize, (i - 1) * StringsPerRecord(table));
    return at < Length(table) ? at : 0;
}

// For the last record this equals the buffer length, which is how callers recognize that no other
// record follows.
int32_t PStringTableRecordEnd(const PStringTable* table, int32_t offset) {
    return Skip(table, offset, StringsPerRecord(table));
}

int32_t PStringTableFieldOffset(const PStringTable* table, int32_t offset, int32_t field) {
    return FieldInside(table, offset, field);
}

// Points at the length byte, with the text behind it. The pointer holds only until the table's
// bytes next change.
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

// Returns 0 for a missing field as well as for an empty one, and out is empty in both cases.
int32_t PStringTableGet(const PStringTable* table, int32_t offset, int32_t field, ShortString& out) {
    out.length = 0;
    const uint8_t* p = PStringTableFieldPtr(table, offset, field);
    if (!p) return 0;
    out.length = *p;
    std::memcpy(out.text, p + 1, *p);
    return out.length;
}

// Unlike PStringTableGet, this tells a missing field (nullopt) from an empty one (an empty
// string).
std::optional<std::string> PStringTableGetCFString(const PStringTable* table, int32_t offset, int32_t field) {
    const uint8_t* p = PStringTableFieldPtr(table, offset, field);
    if (!p) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p + 1), *p);
}

int32_t PStringTableFieldEquals(const PStringTable* table, int32_t offset, int32_t field, const ShortString& s) {
    const uint8_t* p = PStringTableFieldPtr(table, offset, field);
    if (!p || *p != s.length) return 0;
    for (int32_t k = s.length; k >= 1; --k) {
        // The mask 0x5F drops bits 0x20 and 0x80: 'A' (0x41) and 'a' (0x61) differ by 0x20 and
        // match, but so do '[' (0x5B) and '{' (0x7B).
        if (((p[k] ^ uint8_t(s.text[k - 1])) & 0x5F) != 0) return 0;
    }
    return 1;
}

int32_t PStringTableReplace(PStringTable* table, int32_t offset, int32_t field, const ShortString& s) {
    ByteRange r = PStringTableFieldRange(table, offset, field);
    if (r.offset == 0) return 0;
    // Room for the length byte and the longest text, 255 bytes.
    uint8_t bytes[256];
    bytes[0] = s.length;
    std::memcpy(bytes + 1, s.text, s.length);
    // The range covers the old length byte too: a text of 3 replaced by one of 5 swaps 4 bytes for
    // 6, so everything behind it moves by 2.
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

int32_t PStringTableSetChar(PStringTable* table, int32_t offset, uint8_t character) {
    ShortString s;
    s.length = 1;
    s.text[0] = char(character);
    return PStringTableReplace(table, offset, 0, s);
}

// With at {100, 200} and total {5, 3}, offset 100 stays, 200 becomes 205 and 201 becomes 204. It
// needs at in ascending order, and expects offsets from before the edits.
uint32_t PStringShift::Map(uint32_t offset) const {
    // Changes of records that start before the offset apply; the record at the offset itself keeps its start.
    auto k = std::lower_bound(at.begin(), at.end(), int64_t(offset), [](int32_t a, int64_t o) { return a < o; });
    if (k == at.begin()) return offset;
    return uint32_t(int64_t(offset) + total[size_t(k - at.begin()) - 1]);
}

namespace {

std::string_view EditText(const PStringEdit& e) {
    return ShortStringView(e.text);
}

// The cut keeps the size within one length byte; sizing and copying both go through here, so they
// agree.
std::string_view EditText(const PStringTextEdit& e) {
    return e.text.substr(0, 255);
}

// The edit is borrowed from the caller's span, which must outlive the plan.
template <typename Edit> struct EditSpan {
    ByteRange range;
    const Edit* edit;
};

// Orders the edits and turns them into ascending byte ranges of the table; false when two ranges overlap. The edits
// stay where they are (each carries a whole text): their places are sorted.
template <typename Edit>
bool PlanEdits(const PStringTable* table, std::span<const Edit> edits, std::vector<EditSpan<Edit>>& kept) {
    // Later edits of the same field win: keep input order among equal keys, then take the last of each key.
    std::vector<uint32_t> order(edits.size());
    for (size_t k = 0; k < edits.size(); ++k)
        order[k] = uint32_t(k);
    // Order is by record offset, then field edits by field number, then removals, so that a
    // removal meets its record's field edits already in the plan.
    std::stable_sort(order.begin(), order.end(), [&edits](uint32_t x, uint32_t y) {
        const Edit& a = edits[x];
        const Edit& b = edits[y];
        if (a.offset != b.offset) return a.offset < b.offset;
        if (a.removeRecord != b.removeRecord) return b.removeRecord;
        return !a.removeRecord && a.field < b.field;
    });
    kept.clear();
    kept.reserve(edits.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const Edit& e = edits[order[k]];
        // An edit followed by one with the same key is skipped, leaving the last one given.
        if (k + 1 < order.size()) {
            const Edit& next = edits[order[k + 1]];
            if (next.offset == e.offset && next.removeRecord == e.removeRecord &&
                (e.removeRecord || next.field == e.field))
                continue;
        }
        ByteRange r = e.removeRecord ? PStringTableRunRange(table, e.offset, StringsPerRecord(table))
                                     : PStringTableFieldRange(table, e.offset, e.field);
        // Edits whose record or field is not in the table are dropped without failing the batch.
        if (r.offset == 0 || (e.removeRecord && r.size == 0)) continue;
        if (e.removeRecord) {
            // A removal swallows the field edits of its own record.
            while (!kept.empty() && kept.back().edit->offset == e.offset)
                kept.pop_back();
        }
        // Ranges may touch but not overlap. An overlap arises when an offset points into the
        // middle of another edited record, for example.
        if (!kept.empty() && r.offset < kept.back().range.offset + kept.back().range.size) return false;
        kept.push_back({r, &e});
    }
    return true;
}

// On false the table is untouched and shift is empty. A null table or an empty batch counts as
// success.
template <typename Edit> bool ApplyEdits(PStringTable* table, std::span<const Edit> edits, PStringShift& shift) {
    shift = {};
    if (!table || edits.empty()) return true;
    std::vector<EditSpan<Edit>> kept;
    if (!PlanEdits(table, edits, kept)) return false;
    // One pass: copy the untouched runs and the new fields into a new byte vector, sized first so that it never
    // grows (a grown vector would copy the whole table again).
    const std::vector<uint8_t>& old = table->bytes;
    size_t size = old.size();
    for (const EditSpan<Edit>& s : kept)
        size = size - size_t(s.range.size) + (s.edit->removeRecord ? 0 : EditText(*s.edit).size() + 1);
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    size_t from = 0;
    int32_t total = 0, removed = 0;
    for (const EditSpan<Edit>& s : kept) {
        bytes.insert(bytes.end(), old.begin() + ptrdiff_t(from), old.begin() + s.range.offset);
        // A text of 3 that becomes 8 gives -4 + 9 = 5; a later one of 5 that becomes 3 gives -6 +
        // 4 = -2, so the running total goes from 5 to 3.
        int32_t change = -s.range.size;
        if (s.edit->removeRecord) {
            ++removed;
        } else {
            std::string_view text = EditText(*s.edit);
            bytes.push_back(uint8_t(text.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
            change += int32_t(text.size()) + 1;
        }
        from = size_t(s.range.offset + s.range.size);
        total += change;
        // Several edits of one record share one entry holding the total after the last of them,
        // which keeps the offsets strictly ascending for Map.
        if (!shift.at.empty() && shift.at.back() == s.edit->offset) {
            shift.total.back() = total;
        } else {
            shift.at.push_back(s.edit->offset);
            shift.total.push_back(total);
        }
    }
    bytes.insert(bytes.end(), old.begin() + ptrdiff_t(from), old.end());
    // The old bytes are read up to here, so the swap comes last; pointers into the table end with
    // it.
    table->bytes = std::move(bytes);
    if (removed) RecordArraySetCount(table, RecordArrayCount(table) - removed);
    return true;
}

} // namespace

// A dry run of the same plan that PStringTableApplyEdits makes: it tells whether the batch would
// be accepted and changes nothing.
bool PStringTableEditsFit(const PStringTable* table, const std::vector<PStringEdit>& edits) {
    std::vector<EditSpan<PStringEdit>> kept;
    return PlanEdits(table, std::span<const PStringEdit>(edits), kept);
}

bool PStringTableApplyEdits(PStringTable* table, const std::vector<PStringEdit>& edits, PStringShift& shift) {
    return ApplyEdits(table, std::span<const PStringEdit>(edits), shift);
}

bool PStringTableApplyEdits(PStringTable* table, std::span<const PStringTextEdit> edits, PStringShift& shift) {
    return ApplyEdits(table, edits, shift);
}
