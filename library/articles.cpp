// Article master data in memory: the article table, its offset index, field access, the status byte and the
// lookups that fill a project's article types from the master data.
#include "library/articles.h"

#include <cstring>

#include "core/modified_marks.h"
#include "core/project_lists.h"
#include "core/window_layer.h"
#include "library/article_file.h"

// Keeps the articles as length-prefixed strings in one byte table and addresses an article by the
// byte offset of its record. A second buffer, the index, lists those offsets in display order and
// is addressed by 1-based rows. An edit that changes a record's length moves the records behind
// it, so the index is shifted afterwards, and offsets a caller still holds for later articles go
// stale. The functions that serve a project call ArtEnsureLoaded first, then search the table
// itself rather than the index.
ArtDatabase artDatabase{};

namespace {

void IndexSetCount(int32_t count) {
    StoreU32(DataBytes(artDatabase.index), uint32_t(count));
}

// The whole status byte: the byte after the record's first length byte, inside the table or 0.
uint8_t StatusByte(int32_t record) {
    PStringTable* t = artDatabase.articles;
    if (!t || record < 1 || size_t(record) + 1 >= DataLength(t)) return 0;
    return DataBytes(t)[record + 1];
}

bool HasStatusChar(int32_t record) {
    return artDatabase.articles && record >= 1 &&
           PStringTableFieldLength(artDatabase.articles, record, kArtFieldStatus) == 1;
}

void SetStatusByte(int32_t record, uint8_t value) {
    // With an empty status, the byte at record + 1 is the length of field 1, and writing it would
    // break the record.
    if (HasStatusChar(record)) DataBytes(artDatabase.articles)[record + 1] = value;
}

} // namespace

// ---- Life and index

void ArtCreateTable() {
    // The index is left as it is; its offsets fit the new table only after ArtIndexRebuild.
    artDatabase.articles = ReleaseRef(artDatabase.articles);
    artDatabase.articles = RecordArrayCreate(kArtFields, 0);
    artDatabase.flags = 0;
}

// The file path and the column settings stay. Changes not yet saved are lost with the table, which
// is why ArtEnsureLoaded checks kArtModified before calling this.
void ArtFree() {
    ArtForgetFileStamp();
    artDatabase.articles = ReleaseRef(artDatabase.articles);
    artDatabase.index = ReleaseRef(artDatabase.index);
    artDatabase.flags = 0;
}

void ArtIndexRebuild() {
    artDatabase.index = ReleaseRef(artDatabase.index);
    PStringTable* t = artDatabase.articles;
    int32_t n = t ? RecordArrayCount(t) : 0;
    artDatabase.index = DataCreate(size_t(4 + 4 * n));
    DataSetLength(artDatabase.index, 4);
    IndexSetCount(0);
    int32_t offset = kRecordArrayHeaderSize;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t end = PStringTableRecordEnd(t, offset);
        // A table whose records run past its bytes keeps only the whole ones in its index.
        if (end <= offset) break;
        uint32_t word = uint32_t(offset);
        DataAppendBytes(artDatabase.index, &word, 4);
        ++kept;
        offset = end;
    }
    IndexSetCount(kept);
    // Lowers the table's own count to match, so that walks by count stop at the last whole record.
    if (kept != n) RecordArraySetCount(t, kept);
}

int32_t ArtIndexCount() {
    return artDatabase.index && DataLength(artDatabase.index) >= 4 ? int32_t(LoadU32(DataBytes(artDatabase.index))) : 0;
}

int32_t ArtRecordAt(int32_t index) {
    if (index < 1 || index > ArtIndexCount()) return 0;
    // The count takes the first four bytes, so entry 1 is at byte 4 and entry 3 at byte 12.
    return int32_t(LoadU32(DataBytes(artDatabase.index) + 4 * index));
}

// Follows a change of delta bytes in the record at that offset. The comparison is strict because
// the changed record keeps its start: with entries 100, 180 and 260, a growth of 5 at 180 gives
// 100, 180 and 265. Each entry is tested, since display order need not follow offset order.
void ArtIndexShift(int32_t record, int32_t delta) {
    if (delta == 0) return;
    int32_t n = ArtIndexCount();
    uint8_t* words = DataBytes(artDatabase.index);
    for (int32_t i = 1; i <= n; ++i) {
        uint32_t v = LoadU32(words + 4 * i);
        if (int32_t(v) > record) StoreU32(words + 4 * i, uint32_t(int32_t(v) + delta));
    }
}

void ArtIndexInsert(int32_t record, int32_t index) {
    int32_t n = ArtIndexCount();
    if (!artDatabase.index || index < 1 || index > n + 1) return;
    uint32_t word = uint32_t(record);
    if (index == n + 1)
        DataAppendBytes(artDatabase.index, &word, 4);
    else
        DataInsertRange(artDatabase.index, 4 * index, 4, &word);
    IndexSetCount(n + 1);
}

void ArtIndexRemove(int32_t index) {
    int32_t n = ArtIndexCount();
    if (index < 1 || index > n) return;
    DataDeleteRange(artDatabase.index, 4 * index, 4);
    IndexSetCount(n - 1);
}

// ---- Articles

int32_t ArtRecordCount() {
    return artDatabase.articles ? RecordArrayCount(artDatabase.articles) : 0;
}

// Adds 32 zero length bytes, a record of empty strings, at the end of the table; no existing
// offset moves. Returns the new offset, or 0 on failure.
int32_t ArtAppendRecord() {
    if (!artDatabase.articles) return 0;
    uint8_t empty[kArtFields] = {};
    int32_t record = PStringTableAppendRecord(artDatabase.articles, empty, kArtFields);
    if (record && artDatabase.index) {
        uint32_t word = uint32_t(record);
        DataAppendBytes(artDatabase.index, &word, 4);
        IndexSetCount(ArtIndexCount() + 1);
    }
    return record;
}

// The position concerns the index alone; the record's bytes go at the end of the table.
int32_t ArtInsertRecord(int32_t index, uint8_t statusChar) {
    if (!artDatabase.articles) return 0;
    uint8_t empty[kArtFields] = {};
    int32_t record = PStringTableAppendRecord(artDatabase.articles, empty, kArtFields);
    if (!record) return 0;
    // Set before the record enters the index: it is still the last one, so its growth moves no
    // other record.
    ArtSetFlagsChar(record, statusChar);
    if (artDatabase.index) {
        // Every article keeps a row: a position past the end appends.
        int32_t n = ArtIndexCount();
        ArtIndexInsert(record, index >= 1 && index <= n ? index : n + 1);
    }
    return record;
}

// Removes the table bytes first, and touches the index only when that succeeded. The row goes
// before the remaining offsets are shifted by the size change. The returned offset is a sign of
// success, no longer the deleted article's address.
int32_t ArtDeleteRecord(int32_t index) {
    int32_t record = ArtRecordAt(index);
    if (!record) return 0;
    int32_t change = PStringTableDeleteRecord(artDatabase.articles, record);
    if (change == 0) return 0;
    ArtIndexRemove(index);
    ArtIndexShift(record, change);
    return record;
}

// ---- Fields

int32_t ArtGetField(ShortString& out, int32_t record, int32_t field) {
    out.length = 0;
    if (!artDatabase.articles || record < 1) return 0;
    return PStringTableGet(artDatabase.articles, record, field, out);
}

std::optional<std::string> ArtGetFieldCFString(int32_t record, int32_t field) {
    if (!artDatabase.articles) return std::nullopt;
    return PStringTableGetCFString(artDatabase.articles, record, field);
}

bool ArtFieldEquals(const ShortString& text, int32_t record, int32_t field) {
    if (!artDatabase.articles || record < 1) return false;
    return PStringTableFieldEquals(artDatabase.articles, record, field, text) != 0;
}

int32_t ArtGetFieldAt(ShortString& out, int32_t index, int32_t field) {
    return ArtGetField(out, ArtRecordAt(index), field);
}

std::optional<std::string> ArtGetFieldCFStringAt(int32_t index, int32_t field) {
    int32_t record = ArtRecordAt(index);
    if (!record) return std::nullopt;
    return ArtGetFieldCFString(record, field);
}

// The caller has to set kArtModified; without that flag ArtEnsureLoaded may drop the edit and read
// the file again.
void ArtReplaceField(const ShortString& text, int32_t record, int32_t field) {
    if (!artDatabase.articles || record < 1) return;
    int32_t change = PStringTableReplace(artDatabase.articles, record, field, text);
    if (change && artDatabase.index) ArtIndexShift(record, change);
}

void ArtClearField(int32_t record, int32_t field) {
    if (!artDatabase.articles || record < 1) return;
    int32_t change = PStringTableClearField(artDatabase.articles, record, field);
    if (change && artDatabase.index) ArtIndexShift(record, change);
}

void ArtFillField(const ShortString& text, int32_t record, int32_t field) {
    PStringTable* t = artDatabase.articles;
    if (!t || record < 1 || !PStringTableFieldPtr(t, record, field) || PStringTableFieldLength(t, record, field) != 0)
        return;
    int32_t change = PStringTableSetEmptyField(t, record, field, text);
    // Meant for the article appended last; should a later one exist, its row still finds it.
    if (change && artDatabase.index && size_t(PStringTableRecordEnd(t, record)) != DataLength(t))
        ArtIndexShift(record, change);
}

void ArtSetFlagsChar(int32_t record, uint8_t character) {
    ShortString s;
    s.length = 1;
    s.text[0] = character;
    ArtFillField(s, record, kArtFieldStatus);
}

// The status setters do nothing on a record without a status character; this gives such a record
// one of value 0 and leaves others alone.
void ArtEnsureFlagsChar(int32_t record) {
    if (!artDatabase.articles || record < 1 || HasStatusChar(record)) return;
    ShortString s;
    s.length = 1;
    s.text[0] = 0;
    int32_t change = PStringTableReplace(artDatabase.articles, record, kArtFieldStatus, s);
    if (change && artDatabase.index) ArtIndexShift(record, change);
}

// ---- Status byte

uint8_t ArtGetColorMark(int32_t record) {
    return StatusByte(record) & kArtColorMask;
}

// Replaces the low four bits and keeps the marks above them: 0x31 with value 4 becomes 0x34.
void ArtSetColorMark(int32_t record, uint8_t value) {
    SetStatusByte(record, uint8_t((StatusByte(record) & 0xF0) | (value & 0x0F)));
}

uint8_t ArtGetFlags(int32_t record) {
    return StatusByte(record);
}

// Keeps the colour and replaces everything else: 0x12 with value 0x20 gives 0x22, so the check
// mark goes. The value must have its low three bits clear, or the sum changes the colour.
void ArtSetMarks(int32_t record, uint8_t value) {
    SetStatusByte(record, uint8_t((StatusByte(record) & kArtColorMask) + value));
}

// Returns the toggled bits as they now stand: mask 0x10 on 0x02 gives 0x10, the next call 0.
// Without a status character it changes nothing and also returns 0.
uint8_t ArtToggleFlags(int32_t record, uint8_t mask) {
    if (!HasStatusChar(record)) return 0;
    uint8_t v = StatusByte(record) ^ mask;
    SetStatusByte(record, v);
    return v & mask;
}

// ---- Loading on demand

OSStatusCode ArtEnsureLoaded() {
    // The master data stays in memory from one use to the next (a placement, a menu, a lookup), so that it is read
    // once; a file written since by another program or another run is read again, unless the data in memory holds
    // changes of its own or the article master window shows it.
    if (artDatabase.articles && !(artDatabase.flags & kArtModified) && WindowCountKind(kArtWindowKind) == 0 &&
        ArtChangedOnDisk())
        ArtFree();
    if (artDatabase.articles) return kStatusOK;
    return ArtOpenDatabase();
}

// ---- Lookups

// The offset of the article record after the one at `record`, 0 when the table ends there.
static int32_t NextArticleRecord(int32_t record) {
    int32_t next = PStringTableRecordEnd(artDatabase.articles, record);
    return next > 0 && size_t(next) < DataLength(artDatabase.articles) ? next : 0;
}

// Walks the records by their offsets, each from the end of the one before, in the order they were added.
int32_t ArtFindRecord(const ShortString& text, int32_t field) {
    int32_t n = ArtRecordCount();
    int32_t record = PStringTableRecordOffset(artDatabase.articles, 1);
    for (int32_t i = 1; i <= n && record; ++i, record = NextArticleRecord(record))
        if (ArtFieldEquals(text, record, field)) return record;
    return 0;
}

std::string ArtMenuItemText(int32_t record) {
    ShortString field;
    ArtGetField(field, record, 12);
    std::string text = ShortStringToStd(field);
    // With "400", "", "50" and "3" in fields 12 to 15 the text is "400, 50, 3".
    for (int32_t f = 13; f <= 15; ++f) {
        ArtGetField(field, record, f);
        if (field.length) text += ", " + ShortStringToStd(field);
    }
    return text;
}

ShortString ArtStripBrackets(const ShortString& text) {
    ShortString out;
    for (int i = 0; i < text.length; ++i)
        if (text.text[i] != '<' && text.text[i] != '>') out.text[out.length++] = text.text[i];
    return out;
}

void ArtResolveGroupReference(ShortString& text, const ShortString& group) {
    if (ArtEnsureLoaded() != kStatusOK) return;
    int32_t n = ArtRecordCount();
    int32_t record = PStringTableRecordOffset(artDatabase.articles, 1);
    for (int32_t i = 1; i <= n && record; ++i, record = NextArticleRecord(record)) {
        if (!ArtFieldEquals(group, record, kArtFieldGroup)) continue;
        ShortString type;
        if (ArtGetField(type, record, kArtFieldType) == 0) continue;
        text = ShortStringFrom(ShortStringView(type), 63);
        break;
    }
}

namespace {

// Article fields copied into a project's article type, each into the type's field (field - 4).
constexpr int32_t kAppliedFields[] = {5, 6, 10, 12, 13, 14, 16, 15, 9, 7, 8, 11, 19, 24, 20, 21, 22, 23};

// A type's field numbers are four below the article's: 5 goes to 1, 24 to 20. Field 4, the key
// that would go to 0, is not in the list, so the type's own key stays.
void ApplyRecord(int32_t record, uint32_t type) {
    if (type < 1 || type > TypCount()) return;
    for (int32_t field : kAppliedFields) {
        ShortString value;
        if (ArtGetField(value, record, field) > 0) TypReplaceField(value, TypGetOffset(type), field - 4);
    }
}

} // namespace

void ArtApplyToType(const ShortString& key, uint32_t type) {
    if (type < 1 || ArtEnsureLoaded() != kStatusOK) return;
    int32_t record = ArtFindRecord(key, kArtFieldType);
    if (record) ApplyRecord(record, type);
}

bool ArtApplyToAllTypes(Win* window) {
    if (ArtEnsureLoaded() != kStatusOK) return false;
    uint32_t n = TypCount();
    for (uint32_t i = 1; i <= n; ++i) {
        ShortString key;
        TypGetField(key, i, 0);
        // An empty key would otherwise be compared with articles whose own type is empty.
        if (key.length == 0) continue;
        int32_t record = ArtFindRecord(key, kArtFieldType);
        if (record) ApplyRecord(record, i);
    }
    // Marked once after the loop, whether or not a key matched an article.
    if (window) ProMarkModified();
    return true;
}
