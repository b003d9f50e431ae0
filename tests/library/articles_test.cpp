// Article master data in memory: index upkeep on size changes, deletion, status byte, lookups and the copying of
// master records into a project's article types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project_lists.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

// Fresh article data of the given articles, each a list of {field, text}; released at the end of the scope.
class Articles : public ::testing::Test {
protected:
    // Clearing the file name as well as the table keeps a lookup from loading data left by an
    // earlier test. The index is rebuilt right after the table is created, so both start out empty
    // and in step.
    void SetUp() override {
        ArtFree();
        artDatabase.file.clear();
        ArtCreateTable();
        ArtIndexRebuild();
    }
    void TearDown() override {
        ArtFree();
        artDatabase.file.clear();
    }
    // Returns the record's offset in the table, not its row number. The offset goes stale as soon
    // as an earlier record changes size or is removed. Fields are written with ArtFillField, so if
    // a field is listed twice its first non-empty text stays. The status character is set first
    // because the colour and mark setters need that field to exist.
    int32_t Add(std::initializer_list<std::pair<int, const char*>> fields) {
        int32_t record = ArtAppendRecord();
        ArtSetFlagsChar(record, 0);
        for (auto& [field, text] : fields)
            ArtFillField(S(text), record, field);
        return record;
    }
    // Rows count from 1; a row outside the index gives an empty string.
    static std::string At(int32_t index, int32_t field) {
        ShortString s;
        ArtGetFieldAt(s, index, field);
        return Str(s);
    }
};

TEST_F(Articles, AGrowingFieldMovesTheLaterRowsOnly) {
    int32_t first = Add({{4, "A1"}, {5, "one"}});
    int32_t second = Add({{4, "B2"}, {5, "two"}});
    int32_t third = Add({{4, "C3"}, {5, "three"}});
    // The text grows from 3 to 12 characters, so the records behind it move by 9, while the first
    // record keeps its own offset.
    ArtReplaceField(S("one plus ten"), first, 5);
    EXPECT_EQ(ArtRecordAt(1), first);
    EXPECT_EQ(ArtRecordAt(2), second + 9);
    EXPECT_EQ(ArtRecordAt(3), third + 9);
    EXPECT_EQ(At(1, 5), "one plus ten");
    EXPECT_EQ(At(3, 4), "C3");
    EXPECT_EQ(At(3, 5), "three");
    // Clearing takes away all 12 characters, 3 of which were there at the start, so the third
    // record ends up 3 before its original offset.
    ArtClearField(ArtRecordAt(1), 5);
    EXPECT_EQ(ArtRecordAt(3), third - 3);
    EXPECT_EQ(At(3, 5), "three");
}

TEST_F(Articles, DeletingARowClosesTheGapInTableAndIndex) {
    Add({{4, "A1"}});
    int32_t second = Add({{4, "B2"}, {5, "long denotation"}});
    int32_t third = Add({{4, "C3"}});
    // Records lie directly behind one another, so the distance between two neighbouring offsets is
    // the size of the first. It has to be taken before the deletion, while both offsets still
    // hold.
    int32_t secondSize = third - second;
    EXPECT_EQ(ArtDeleteRecord(2), second);
    EXPECT_EQ(ArtIndexCount(), 2);
    EXPECT_EQ(ArtRecordCount(), 2);
    EXPECT_EQ(ArtRecordAt(2), third - secondSize);
    EXPECT_EQ(At(2, 4), "C3");
    // Two rows are left, so 3 is the first number past the end, and 0 and -1 lie before the first
    // row. A refused deletion returns 0 and leaves the record count alone.
    for (int32_t bad : {0, 3, -1})
        EXPECT_EQ(ArtDeleteRecord(bad), 0) << bad;
    EXPECT_EQ(ArtRecordCount(), 2);
}

TEST_F(Articles, RowsOutsideTheIndexGiveNothing) {
    Add({{4, "A1"}});
    EXPECT_EQ(ArtRecordAt(0), 0);
    EXPECT_EQ(ArtRecordAt(2), 0);
    EXPECT_EQ(At(2, 4), "");
    // The optional tells a missing row from a field that is merely empty, which the plain string
    // from At cannot do.
    EXPECT_FALSE(ArtGetFieldCFStringAt(2, 4).has_value());
    EXPECT_EQ(ArtGetFieldCFStringAt(1, 4).value_or(""), "A1");
}

TEST_F(Articles, InsertedRowsTakeTheirPlaceAndAlwaysGetOne) {
    Add({{4, "A1"}});
    Add({{4, "B2"}});
    // Inserting at row 1 pushes A1 to row 2 and B2 to row 3, so the article added past the end
    // below lands in row 4.
    int32_t before = ArtInsertRecord(1, 0x10);
    EXPECT_EQ(ArtRecordAt(1), before);
    EXPECT_EQ(ArtGetFlags(before), 0x10);
    EXPECT_EQ(At(2, 4), "A1");
    // A position past the end still gives the new article a row, so that every article stays reachable.
    int32_t after = ArtInsertRecord(99, 0);
    EXPECT_EQ(ArtIndexCount(), ArtRecordCount());
    EXPECT_EQ(ArtRecordAt(4), after);
}

TEST_F(Articles, StatusByteKeepsColourAndMarksApart) {
    int32_t r = Add({{4, "A1"}});
    // A status text of length 1 holding 0x12: the low digit is the colour, the high digit the
    // marks. Setting colour 3 gives 0x13, and setting marks 32 (0x20) then gives 0x23 with the
    // colour untouched.
    ArtReplaceField(ShortString{1, {0x12}}, r, 0);
    ArtSetColorMark(r, 3);
    EXPECT_EQ(ArtGetFlags(r), 0x13);
    ArtSetMarks(r, 32);
    EXPECT_EQ(ArtGetFlags(r), 0x23);
    EXPECT_EQ(ArtGetColorMark(r), 3);
    // The toggle returns the mark's new state: the bit itself when it was switched on, 0 when it
    // was switched off.
    EXPECT_EQ(ArtToggleFlags(r, kArtCheckMark), kArtCheckMark);
    EXPECT_EQ(ArtToggleFlags(r, kArtCheckMark), 0);
    // Without a one-character status field nothing is set.
    int32_t plain = ArtAppendRecord();
    ArtSetColorMark(plain, 2);
    ShortString status;
    EXPECT_EQ(ArtGetField(status, plain, 0), 0);
}

TEST_F(Articles, FieldsCompareWithoutLetterCase) {
    int32_t r = Add({{4, "AB"}, {2, "x@"}});
    EXPECT_TRUE(ArtFieldEquals(S("ab"), r, 4));
    // The characters @ (0x40) and ` (0x60) differ only in bit 0x20, just as upper and lower case
    // letters do, and they compare as equal although neither is a letter.
    EXPECT_TRUE(ArtFieldEquals(S("x`"), r, 2));
    EXPECT_FALSE(ArtFieldEquals(S("abc"), r, 4));
    EXPECT_EQ(ArtFindRecord(S("ab"), 4), r);
    EXPECT_EQ(ArtFindRecord(S("zz"), 4), 0);
}

// The lookup walks records of every length in the order they were added: each key finds its own record, a key held
// twice finds the first, and a count beyond the records the table holds finds nothing past its end.
TEST_F(Articles, LookupFindsTheFirstRecordOfAKey) {
    std::vector<int32_t> records;
    for (int k = 0; k < 40; ++k) {
        // Keys repeat after 30 records, so records 30 to 39 carry key0 to key9 again. The filler
        // runs from 0 to 49 characters, which gives neighbouring records different lengths.
        std::string key = "key" + std::to_string(k % 30), filler(size_t(k * 7 % 50), 'x');
        records.push_back(Add({{4, key.c_str()}, {5, filler.c_str()}}));
    }
    for (int k = 0; k < 40; ++k) {
        // Offsets noted while adding must still hold at the end, since appending moves no earlier
        // record. The table counts records from 1, hence k + 1.
        EXPECT_EQ(records[size_t(k)], PStringTableRecordOffset(artDatabase.articles, k + 1)) << k;
        // For k = 35 the search is for KEY5 and must return record 5, not the later duplicate.
        EXPECT_EQ(ArtFindRecord(S("KEY" + std::to_string(k % 30)), 4), records[size_t(k % 30)]) << k;
    }
    EXPECT_EQ(ArtFindRecord(S("key40"), 4), 0);
    // The count now claims 45 records where 40 exist. A key that is absent forces the search
    // through the whole table, so it has to stop at the end of the data rather than trust the
    // count.
    RecordArraySetCount(artDatabase.articles, RecordArrayCount(artDatabase.articles) + 5);
    EXPECT_EQ(ArtFindRecord(S("key40"), 4), 0);
    EXPECT_EQ(ArtFindRecord(S("key29"), 4), records[29]);
}

TEST_F(Articles, FillingTouchesOnlyEmptyFields) {
    int32_t r = Add({{4, "first"}});
    ArtFillField(S("second"), r, 4);
    EXPECT_EQ(At(1, 4), "first");
}

TEST_F(Articles, MenuTextsJoinFieldTwelveWithTheFilledFieldsUpToFifteen) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, const char*>> fields;
        const char* text;
    };
    const Case cases[] = {
        {"all four", {{12, "3 kW"}, {13, "400 V"}, {14, "IP55"}, {15, "B3"}, {16, "not shown"}},
         "3 kW, 400 V, IP55, B3"},
        {"an empty field leaves no gap", {{12, "3 kW"}, {14, "IP55"}, {15, "B3"}}, "3 kW, IP55, B3"},
        {"the last one alone", {{12, "3 kW"}, {15, "B3"}}, "3 kW, B3"},
        {"fourteen alone", {{12, "3 kW"}, {14, "IP55"}, {11, "not shown"}}, "3 kW, IP55"},
        {"field twelve alone", {{12, "3 kW"}}, "3 kW"},
    };
    for (const Case& c : cases) {
        // Records of earlier cases stay in the table; the text is built from the offset passed in,
        // so they do not affect it.
        int32_t record = Add(c.fields);
        EXPECT_EQ(ArtMenuItemText(record), c.text) << c.what;
    }
}

TEST_F(Articles, GroupReferencesReadTheDataOnceForEveryLookup) {
    // This article belongs to the group but has no type, so the lookup has to pass over it and go
    // on to M-100.
    Add({{2, "Motors"}});
    Add({{2, "motors"}, {4, "M-100"}});
    Add({{2, "Motors"}, {4, "M-200"}});
    Add({{2, "Empty"}});
    TempFolder folder;
    ArtSetURL(folder / "groups.vra");
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    // Only the table is dropped; the file set above stays known, so the first lookup has to read
    // it.
    ArtFree();
    struct Case {
        const char* group;
        const char* expect;
    } cases[] = {
        {"MOTORS", "M-100"}, // first article of the group that has a type, letter case ignored
        {"Relays", "<ref>"}, // no such group
        {"Empty", "<ref>"},  // the group's articles carry no type
    };
    const PStringTable* read = nullptr;
    for (const Case& c : cases) {
        // The text goes in as a marker that survives when the group gives no typed article.
        ShortString text = S("<ref>");
        ArtResolveGroupReference(text, S(c.group));
        EXPECT_EQ(Str(text), c.expect) << c.group;
        ASSERT_NE(artDatabase.articles, nullptr);
        if (!read) read = artDatabase.articles;
        EXPECT_EQ(artDatabase.articles, read) << "read once, kept for the next lookup";
    }
    EXPECT_EQ(Str(ArtStripBrackets(S("<Motors>"))), "Motors");
    EXPECT_EQ(Str(ArtStripBrackets(S(""))), "");
}

// Works on a project's article types together with the master data. A type's field number is the
// master's minus 4: the key is 4 in the master and 0 in the type, the denotation 5 and 1. Each
// test creates its own master table, and TearDown releases it before the project goes.
class ArticleTypes : public ProjectTest {
protected:
    void TearDown() override {
        ArtFree();
        artDatabase.file.clear();
        ProjectTest::TearDown();
    }
};

TEST_F(ArticleTypes, MasterFieldsFillTheTypeExceptEmptyOnes) {
    uint32_t type = AddType("K-1", {{5, "old price"}, {1, "old denotation"}});
    ArtCreateTable();
    ArtIndexRebuild();
    int32_t r = ArtAppendRecord();
    ArtSetFlagsChar(r, 0);
    ArtFillField(S("k-1"), r, 4);
    ArtFillField(S("Contactor"), r, 5);
    ArtFillField(S("4711"), r, 6);
    ArtFillField(S("Group"), r, 2);
    ArtFillField(S("ETA001"), r, 23);
    // The key matches the master's k-1 regardless of letter case. Master fields 5, 6 and 23 arrive
    // as type fields 1, 2 and 19.
    ArtApplyToType(S("K-1"), type);
    EXPECT_EQ(TypGetFieldCF(type, 1), "Contactor");
    EXPECT_EQ(TypGetFieldCF(type, 2), "4711");
    EXPECT_EQ(TypGetFieldCF(type, 5), "old price"); // the master's price is empty
    EXPECT_EQ(TypGetFieldCF(type, 19), "ETA001");
    // No master record has this key, so the type must come through unchanged.
    uint32_t other = AddType("X-9", {{1, "kept"}});
    ArtApplyToType(S("X-9"), other);
    EXPECT_EQ(TypGetFieldCF(other, 1), "kept");
}

TEST_F(ArticleTypes, DataNotInMemoryIsLoadedOnceAndKeptForTheNextCall) {
    TempFolder folder;
    ArtCreateTable();
    ArtIndexRebuild();
    int32_t r = ArtAppendRecord();
    ArtSetFlagsChar(r, 0);
    ArtFillField(S("K-1"), r, 4);
    ArtFillField(S("Motor"), r, 5);
    ArtSetURL(folder / "a.vra");
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    ArtFree();
    uint32_t a = AddType("K-1");
    // A type without a key matches no article and has to stay empty when all types are filled.
    uint32_t b = AddType("");
    EXPECT_TRUE(ArtApplyToAllTypes(nullptr));
    EXPECT_EQ(TypGetFieldCF(a, 1), "Motor");
    EXPECT_EQ(TypGetFieldCF(b, 1), "");
    const PStringTable* read = artDatabase.articles;
    EXPECT_NE(read, nullptr);
    uint32_t c = AddType("K-1");
    ArtApplyToType(S("K-1"), c);
    EXPECT_EQ(TypGetFieldCF(c, 1), "Motor");
    EXPECT_EQ(artDatabase.articles, read) << "the next call finds the data read";
    // Without a database file there is nothing to load.
    ArtFree();
    // Freeing the table is not enough here: with a file name still set, the next call would load
    // the data again.
    artDatabase.file.clear();
    EXPECT_EQ(ArtEnsureLoaded(), kStatusNoDatabase);
    EXPECT_FALSE(ArtApplyToAllTypes(nullptr)) << "nothing applied, so the caller has no window to redraw";
}

} // namespace
