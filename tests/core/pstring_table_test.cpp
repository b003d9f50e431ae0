// Text tables of short strings.
#include "core/pstring_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ShortString S(const char* text) {
    return ShortStringFrom(text);
}

// A table of n strings per record filled from the given strings; returns each record's offset.
PStringTable* MakeTable(int32_t perRecord, const std::vector<std::string>& strings, std::vector<int32_t>& offsets) {
    // Starts with no records; the caller owns the table and gives it back with ReleaseRef.
    PStringTable* t = RecordArrayCreate(perRecord, 0);
    std::string bytes;
    for (size_t k = 0; k < strings.size(); ++k) {
        // Each string is stored as a length byte and then its characters, so a test string must
        // stay under 256 bytes or the cast would cut its length.
        bytes += char(strings[k].size());
        bytes += strings[k];
        // A record is appended only once it has all its strings. Strings left over at the end that
        // don't fill a record are dropped, so the list should be a multiple of perRecord.
        if ((k + 1) % size_t(perRecord) == 0) {
            offsets.push_back(PStringTableAppendRecord(t, bytes.data(), int32_t(bytes.size())));
            bytes.clear();
        }
    }
    return t;
}

// The result of the read is dropped here, so this helper can't tell a failed read from a stored
// string. Tests of failing reads call PStringTableGet themselves.
std::string Field(PStringTable* t, int32_t offset, int32_t field) {
    ShortString s;
    PStringTableGet(t, offset, field, s);
    return ShortStringToStd(s);
}

} // namespace

// Record data starts at byte 8. The records take 1 + 4, 2 + 1 and 3 + 2 bytes with their length
// bytes, so they lie at 8, 13 and 16. Record numbers count from 1 while field numbers count from
// 0.
TEST(PStringTable, RecordOffsetsSkipTheStringsBefore) {
    std::vector<int32_t> offsets;
    PStringTable* t = MakeTable(2, {"", "abc", "d", "", "xy", "z"}, offsets);
    EXPECT_EQ(RecordArrayCount(t), 3);
    EXPECT_EQ(PStringTableRecordOffset(t, 1), 8);
    EXPECT_EQ(PStringTableRecordOffset(t, 3), 8 + 1 + 4 + 2 + 1);
    EXPECT_EQ(PStringTableRecordOffset(t, 3), offsets[2]);
    // No record can lie at offset 0, so 0 is the answer for a record number below 1 or above the
    // count.
    EXPECT_EQ(PStringTableRecordOffset(t, 0), 0);
    EXPECT_EQ(PStringTableRecordOffset(t, 4), 0);
    EXPECT_EQ(PStringTableRecordEnd(t, 8), 13);
    EXPECT_EQ(PStringTableFieldOffset(t, 8, 1), 9);
    EXPECT_EQ(PStringTableFieldLength(t, 8, 1), 3);
    // The range takes in the length byte: "z" begins 3 bytes into the record, behind the length
    // byte and two characters of "xy", and its size is 2. The field length above leaves that byte
    // out.
    ByteRange r = PStringTableFieldRange(t, offsets[2], 1);
    EXPECT_EQ(r.offset, offsets[2] + 3);
    EXPECT_EQ(r.size, 2);
    EXPECT_EQ(Field(t, offsets[2], 0), "xy");
    ReleaseRef(t);
}

TEST(PStringTable, ReplacingAFieldReturnsTheChangeAndMovesLaterRecords) {
    std::vector<int32_t> offsets;
    PStringTable* t = MakeTable(2, {"", "k1", "v2", "k2"}, offsets);
    int32_t second = offsets[1];
    // The return value is the growth in bytes. The second record lies at 12 and moves to 15, and a
    // caller that keeps offsets has to add the change itself.
    int32_t change = PStringTableReplace(t, offsets[0], 0, S("abc"));
    EXPECT_EQ(change, 3);
    EXPECT_EQ(Field(t, offsets[0], 0), "abc");
    EXPECT_EQ(Field(t, offsets[0], 1), "k1");
    EXPECT_EQ(Field(t, second + change, 0), "v2");
    EXPECT_EQ(PStringTableRecordOffset(t, 2), second + change);

    // Shrinking gives a negative change that undoes the first one, so the old offset of the second
    // record is right again.
    EXPECT_EQ(PStringTableReplace(t, offsets[0], 0, S("")), -3);
    EXPECT_EQ(Field(t, second, 1), "k2");
    ReleaseRef(t);
}

TEST(PStringTable, ClearSetAndDeleteOperations) {
    struct Case {
        const char* name;
        // Gets the offset of record 2, which is 11 here, because record 1 takes 2 + 1 bytes from
        // 8. The case that fills the empty field ignores it and edits record 1 at 8, which pushes
        // record 2 to 14.
        int32_t (*op)(PStringTable*, int32_t record2);
        int32_t change;
        int32_t count;
        std::vector<std::string> record1After; // fields of the record that follows record 2 (or record 2 itself)
    };
    const Case cases[] = {
        {"clear a field",
         [](PStringTable* t, int32_t r) { return PStringTableClearField(t, r, 1); },
         -3,
         3,
         {"bb", ""}},
        {"set one character",
         [](PStringTable* t, int32_t r) { return PStringTableSetChar(t, r, 'Q'); },
         -1,
         3,
         {"Q", "ccc"}},
        {"set an empty field",
         [](PStringTable* t, int32_t r) { return PStringTableSetEmptyField(t, 8, 1, S("xyz")); },
         3,
         3,
         {"bb", "ccc"}},
        {"delete a record",
         [](PStringTable* t, int32_t r) { return PStringTableDeleteRecord(t, r); },
         -7,
         2,
         {"dd", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> offsets;
        PStringTable* t = MakeTable(2, {"a", "", "bb", "ccc", "dd", "e"}, offsets);
        // Deleting gives -7, the 3 bytes of "bb" and the 4 of "ccc" with their length bytes, and
        // "dd" then starts at the offset where "bb" was.
        EXPECT_EQ(c.op(t, offsets[1]), c.change);
        EXPECT_EQ(RecordArrayCount(t), c.count);
        // Read the record that now lies at record 2's offset, moved by the change when the change lies before it.
        int32_t at = c.change > 0 ? offsets[1] + c.change : offsets[1];
        EXPECT_EQ(Field(t, at, 0), c.record1After[0]);
        EXPECT_EQ(Field(t, at, 1), c.record1After[1]);
        ReleaseRef(t);
    }
}

TEST(PStringTable, FieldEqualsIgnoresCaseOfLettersButNotLength) {
    struct Case {
        const char* field;
        const char* string;
        int32_t equal;
    };
    const Case cases[] = {
        {"ABC", "abc", 1}, {"Ab", "Abc", 0}, {"", "", 1}, {"abc", "abd", 0}, {"K1", "k1", 1}, {"x", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " vs " + c.string);
        std::vector<int32_t> offsets;
        PStringTable* t = MakeTable(1, {c.field}, offsets);
        EXPECT_EQ(PStringTableFieldEquals(t, offsets[0], 0, S(c.string)), c.equal);
        ReleaseRef(t);
    }
}

TEST(PStringTable, MissingTableAndBadOffsetsGiveNothing) {
    std::vector<int32_t> offsets;
    PStringTable* t = MakeTable(1, {"abc"}, offsets);
    // Filled beforehand so that the length check below shows that a read from a null table empties
    // the string.
    ShortString s = S("zz");
    EXPECT_EQ(PStringTableGet(nullptr, 8, 0, s), 0);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(PStringTableGet(t, 0, 0, s), 0);
    // A refused replace returns 0, the same value as a replace that keeps the length, so the
    // change alone doesn't tell whether anything was written.
    EXPECT_EQ(PStringTableReplace(t, 0, 0, S("x")), 0);
    EXPECT_EQ(PStringTableReplace(t, 8, 1, S("x")), 0) << "a field behind the last string";
    EXPECT_FALSE(PStringTableGetCFString(t, 100, 0).has_value());
    EXPECT_EQ(PStringTableGetCFString(t, 8, 0).value_or(""), "abc");
    EXPECT_EQ(PStringTableAppendString(nullptr, S("x")), 0);
    ReleaseRef(t);
}

TEST(PStringTable, LengthByteRunningPastTheEndIsNotRead) {
    PStringTable* t = RecordArrayCreate(1, 0);
    uint8_t damaged[3] = {200, 'a', 'b'}; // claims 200 bytes, holds 2
    // The append takes the bytes as they are, without holding the length byte against the size.
    // The bounds check therefore falls to the later reads, the replace and the walk to record 2.
    PStringTableAppendRecord(t, damaged, 3);
    ShortString s;
    EXPECT_EQ(PStringTableGet(t, 8, 0, s), 0);
    EXPECT_EQ(PStringTableFieldPtr(t, 8, 0), nullptr);
    EXPECT_EQ(PStringTableReplace(t, 8, 0, S("x")), 0);
    EXPECT_EQ(PStringTableRecordOffset(t, 2), 0);
    ReleaseRef(t);
}

TEST(PStringTable, AppendStringAndDeleteString) {
    PStringTable* t = RecordArrayCreate(1, 0);
    EXPECT_EQ(PStringTableAppendString(t, S("one")), 8);
    // "one" takes 4 bytes with its length byte, so the second string lands at 12. Deleting the
    // first gives -4 and brings "two" down to 8.
    EXPECT_EQ(PStringTableAppendString(t, S("two")), 12);
    EXPECT_EQ(RecordArrayCount(t), 2);
    EXPECT_EQ(PStringTableDeleteString(t, 8, 0), -4);
    EXPECT_EQ(RecordArrayCount(t), 1);
    EXPECT_EQ(Field(t, 8, 0), "two");
    ReleaseRef(t);
}

namespace {

// The edits made one by one with the single operations, every stored offset behind an edited record moved by its
// change: the result that a batch must equal.
void ApplyOneByOne(PStringTable* t, const std::vector<PStringEdit>& edits, const std::vector<int32_t>& original,
                   std::vector<int32_t>& stored) {
    for (const PStringEdit& e : edits) {
        // Where the edited record is now: its stored offset moved with the edits before it.
        int32_t at = e.offset;
        // Edits name records by their offsets before any edit, so the lookup goes through the
        // original list and takes the current offset at the same index.
        for (size_t k = 0; k < original.size(); ++k)
            if (original[k] == e.offset) at = stored[k];
        int32_t change = e.removeRecord ? PStringTableDeleteRecord(t, at) : PStringTableReplace(t, at, e.field, e.text);
        // The comparison is strict because the edited record keeps its own start. After a removal
        // the next record takes over that start, so the removed record's entry no longer stands
        // for anything.
        for (int32_t& o : stored)
            if (o > at) o += change;
    }
}

} // namespace

TEST(PStringTable, ABatchOfEditsEqualsTheEditsOneByOne) {
    const std::vector<std::string> strings = {"a", "bb", "ccc", "dddd", "", "f", "gg", "hhh", "i", "jj", "k", "l"};
    struct Case {
        const char* what;
        // The offset is 0 in the list below and is set from the record number once the table is
        // built.
        std::vector<std::pair<int, PStringEdit>> edits; // record number, edit (offset filled in)
    } cases[] = {
        {"longer and shorter texts", {{0, {0, 1, false, S("longer text")}}, {2, {0, 0, false, S("")}}}},
        {"edits out of order", {{3, {0, 2, false, S("x")}}, {1, {0, 0, false, S("yy")}}, {0, {0, 2, false, S("z")}}}},
        {"several fields of one record", {{1, {0, 0, false, S("p")}}, {1, {0, 2, false, S("qqqqq")}}}},
        {"a record removed", {{1, {0, 0, true, S("")}}, {3, {0, 1, false, S("tail")}}}},
        {"a field edit then the removal of its record", {{2, {0, 1, false, S("gone")}}, {2, {0, 0, true, S("")}}}},
        {"the last record removed", {{3, {0, 0, true, S("")}}}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> offsets;
        PStringTable* batch = MakeTable(3, strings, offsets);
        std::vector<int32_t> base;
        PStringTable* single = MakeTable(3, strings, base);
        std::vector<PStringEdit> edits;
        // Binds a copy, since the cases are const and the offset has to be written.
        for (auto [record, e] : c.edits) {
            e.offset = offsets[size_t(record)];
            edits.push_back(e);
        }
        std::vector<int32_t> stored = offsets;
        // With the edits out of order, record 0 and record 1 each shrink by 2, so record 3 goes
        // from 34 to 30 whichever edit comes first.
        ApplyOneByOne(single, edits, offsets, stored);
        PStringShift shift;
        ASSERT_TRUE(PStringTableApplyEdits(batch, edits, shift)) << c.what;
        // Comparing the raw bytes also covers the header and the length bytes, which reading field
        // by field would not.
        EXPECT_EQ(batch->bytes, single->bytes) << c.what;
        for (size_t k = 0; k < offsets.size(); ++k) {
            bool removed = false;
            for (const PStringEdit& e : edits)
                removed = removed || (e.removeRecord && e.offset == offsets[k]);
            // A removed record has no new place to compare, so only the surviving ones are checked
            // against the map.
            if (!removed) {
                EXPECT_EQ(int32_t(shift.Map(uint32_t(offsets[k]))), stored[k]) << c.what << " record " << k;
            }
        }
        ReleaseRef(batch);
        ReleaseRef(single);
    }
}

TEST(PStringTable, ABatchTakesTheLastEditOfAFieldAndDropsFieldsOutsideTheTable) {
    std::vector<int32_t> offsets;
    PStringTable* t = MakeTable(2, {"one", "two", "three", "four"}, offsets);
    PStringShift shift;
    // Fields and offsets that don't exist are passed over without failing the batch. Of the two
    // edits to one field only "second" counts: it is 3 longer than "two", so the next record moves
    // from 16 to 19, with nothing added for "first".
    ASSERT_TRUE(PStringTableApplyEdits(t,
                                       {{offsets[0], 1, false, S("first")},
                                        {offsets[0], 1, false, S("second")},
                                        {offsets[1], 5, false, S("beyond")},
                                        {9999, 0, false, S("nowhere")}},
                                       shift));
    EXPECT_EQ(Field(t, offsets[0], 1), "second");
    EXPECT_EQ(int32_t(shift.Map(uint32_t(offsets[1]))), offsets[1] + 3);
    EXPECT_EQ(Field(t, int32_t(shift.Map(uint32_t(offsets[1]))), 0), "three");
    EXPECT_EQ(RecordArrayCount(t), 2);
    ReleaseRef(t);
}

TEST(PStringTable, ABatchWhoseFieldsOverlapIsRefusedAndChangesNothing) {
    std::vector<int32_t> offsets;
    PStringTable* t = MakeTable(2, {"one", "two", "three", "four"}, offsets);
    std::vector<uint8_t> before = t->bytes;
    // A record offset that points at the second string of another record (damaged tables).
    std::vector<PStringEdit> edits = {{offsets[0], 1, false, S("x")}, {offsets[0] + 4, 0, false, S("y")}};
    EXPECT_FALSE(PStringTableEditsFit(t, edits));
    PStringShift shift;
    EXPECT_FALSE(PStringTableApplyEdits(t, edits, shift));
    // The refusal has to come before the first write, so the bytes must equal the copy taken
    // above.
    EXPECT_EQ(t->bytes, before);
    ReleaseRef(t);
}
