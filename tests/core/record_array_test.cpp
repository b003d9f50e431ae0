// Record arrays, word lists, index arrays and text output buffers.
#include "core/record_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the byte buffers that hold records, words, indexes and output text. A record array starts
// with two 4-byte words, the record count and the record size, and the records follow. Indexes
// start at 1, and a refused call answers 0 or a null pointer. The array tests build a small array,
// run one operation on it and read the records back, often comparing the byte length too, so that
// a count that no longer fits the buffer shows up. Each test releases the buffers it created.
struct Element {
    uint32_t a;
    uint32_t b;
    uint32_t link;
};

// A word w becomes the record w, 10w, 100w, so 2 gives 2, 20, 200 and a test can tell which field
// it reads. The caller owns the array and has to release it.
RecordArray* MakeArray(std::initializer_list<uint32_t> firstWords) {
    RecordArray* array = RecordArrayCreate(sizeof(Element), 0);
    for (uint32_t w : firstWords) {
        Element e{w, w * 10, w * 100};
        RecordArrayAppend(array, &e);
    }
    return array;
}

std::vector<uint32_t> FirstWords(RecordArray* array) {
    std::vector<uint32_t> words;
    // The count itself is the last valid index. Index 0 would give a null pointer, which the next
    // line would read through.
    for (int32_t i = 1; i <= RecordArrayCount(array); ++i)
        words.push_back(RecordArrayAtAs<Element>(array, i)->a);
    return words;
}

} // namespace

TEST(RecordArray, CreateWritesTheDocumentedHeader) {
    RecordArray* array = RecordArrayCreate(12, 3);
    // The 8 header bytes and three records of 12 bytes make 44. Record 2 lies behind the header
    // and one record, at 8 + 12 = 20.
    ASSERT_EQ(DataLength(array), 8u + 36u);
    EXPECT_EQ(LoadI32(DataBytes(array)), 3);
    EXPECT_EQ(LoadI32(DataBytes(array) + 4), 12);
    EXPECT_EQ(RecordArrayOffset(array, 2), 20);
    ReleaseRef(array);
}

TEST(RecordArray, AppendReturnsIndexWithElementAndOffsetWithout) {
    RecordArray* array = MakeArray({1, 2, 3, 4});
    Element e{5, 0, 0};
    EXPECT_EQ(RecordArrayAppend(array, &e), 5);
    // With no element given, a zeroed record is added and the result is its byte offset, not its
    // index: five records lie before it, so 8 + 5 * 12 = 68.
    EXPECT_EQ(RecordArrayAppend(array, nullptr), 8 + 5 * 12);
    EXPECT_EQ(RecordArrayCount(array), 6);
    EXPECT_EQ(RecordArrayAtAs<Element>(array, 6)->a, 0u);

    // A text table with three strings per record appends three empty strings.
    RecordArray* table = RecordArrayCreate(3, 0);
    // The size 3 leaves one length byte for each of the three strings. The first record starts
    // right behind the header at 8, the next at 8 + 3 = 11.
    EXPECT_EQ(RecordArrayAppend(table, nullptr), 8);
    EXPECT_EQ(DataLength(table), 11u);
    EXPECT_EQ(RecordArrayAppend(table, nullptr), 11);
    ReleaseRef(table);
    ReleaseRef(array);
}

TEST(RecordArray, InsertDeleteAndSwapMoveElements) {
    // The operations are lambdas without captures, so they convert to plain function pointers.
    // Insert accepts 1 up to the count; with three records, index 4 is refused with 0, and adding
    // at the end is left to the append call.
    struct Case {
        const char* name;
        void (*op)(RecordArray*);
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"insert before the first",
         [](RecordArray* a) {
             Element e{9, 0, 0};
             EXPECT_EQ(RecordArrayInsert(a, 1, &e), 1);
         },
         {9, 1, 2, 3}},
        {"insert before the last",
         [](RecordArray* a) {
             Element e{9, 0, 0};
             EXPECT_EQ(RecordArrayInsert(a, 3, &e), 3);
         },
         {1, 2, 9, 3}},
        {"insert at count + 1 does nothing",
         [](RecordArray* a) {
             Element e{9, 0, 0};
             EXPECT_EQ(RecordArrayInsert(a, 4, &e), 0);
         },
         {1, 2, 3}},
        {"insert zeros", [](RecordArray* a) { EXPECT_EQ(RecordArrayInsert(a, 2, nullptr), 2); }, {1, 0, 2, 3}},
        {"delete the middle", [](RecordArray* a) { EXPECT_EQ(RecordArrayDelete(a, 2), 2); }, {1, 3}},
        {"delete index 0 does nothing", [](RecordArray* a) { EXPECT_EQ(RecordArrayDelete(a, 0), 0); }, {1, 2, 3}},
        {"delete past the end does nothing", [](RecordArray* a) { EXPECT_EQ(RecordArrayDelete(a, 4), 0); }, {1, 2, 3}},
        {"swap first and last", [](RecordArray* a) { RecordArraySwap(a, 1, 3); }, {3, 2, 1}},
        {"swap out of range does nothing", [](RecordArray* a) { RecordArraySwap(a, 1, 4); }, {1, 2, 3}},
        {"put replaces a slot",
         [](RecordArray* a) {
             Element e{7, 0, 0};
             // Put answers with the byte offset of the slot, here 20 for index 2, while insert and
             // delete answer with the index.
             EXPECT_EQ(RecordArrayPut(a, 2, &e), 8 + 12);
         },
         {1, 7, 3}},
        {"grow appends zero elements", [](RecordArray* a) { EXPECT_EQ(RecordArrayGrow(a, 2), 2); }, {1, 2, 3, 0, 0}},
        {"reset empties", [](RecordArray* a) { RecordArrayReset(a, 0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh array for each case keeps one operation's changes out of the next.
        RecordArray* array = MakeArray({1, 2, 3});
        c.op(array);
        EXPECT_EQ(FirstWords(array), c.expected);
        // The buffer must shrink and grow with the count: after one delete, two records leave 8 +
        // 24 = 32 bytes.
        EXPECT_EQ(DataLength(array), 8u + 12u * c.expected.size());
        ReleaseRef(array);
    }
}

TEST(RecordArray, ClearKeepsTheLinkWord) {
    RecordArray* array = MakeArray({1, 2});
    // The result is the record's offset, 8 + 12 = 20. The first 8 bytes of the record become zero
    // and its last 4 keep their value, which MakeArray set to 2 * 100.
    EXPECT_EQ(RecordArrayClear(array, 2), 20);
    const Element* e = RecordArrayAtAs<Element>(array, 2);
    EXPECT_EQ(e->a, 0u);
    EXPECT_EQ(e->b, 0u);
    EXPECT_EQ(e->link, 200u);
    ReleaseRef(array);
}

TEST(RecordArray, MissingArrayAndBadIndexesGiveNothing) {
    RecordArray* array = MakeArray({1, 2});
    EXPECT_EQ(RecordArrayAt(array, 0), nullptr);
    EXPECT_EQ(RecordArrayAt(array, 3), nullptr);
    EXPECT_EQ(RecordArrayAt(static_cast<RecordArray*>(nullptr), 1), nullptr);
    EXPECT_EQ(RecordArrayCount(nullptr), 0);
    EXPECT_EQ(RecordArrayAppend(nullptr, nullptr), 0);
    // Offset 0 can stand for "no record" because the header occupies the first 8 bytes.
    EXPECT_EQ(RecordArrayOffset(array, -1), 0);
    ReleaseRef(array);
}

TEST(RecordArray, StoredCountBeyondTheBufferNeverReadsPastIt) {
    RecordArray* array = MakeArray({1, 2});
    StoreI32(DataBytes(array), 1000); // as a damaged file could leave it
    // The buffer is still 8 + 2 * 12 = 32 bytes long. Record 2 ends exactly there and stays
    // readable, while record 3 would start at 32, so the bound has to come from the buffer length
    // as well as the count.
    EXPECT_NE(RecordArrayAt(array, 2), nullptr);
    EXPECT_EQ(RecordArrayAt(array, 3), nullptr);
    EXPECT_EQ(RecordArrayAt(array, 1000), nullptr);
    EXPECT_EQ(RecordArrayDelete(array, 500), 0);
    ReleaseRef(array);
}

TEST(RecordArray, VariableLengthRecordsAreWalkedBySizeWords) {
    // Record size 0 selects variable-length records, whose first word is their own size in bytes,
    // that word included. An offset is found by adding up the sizes before it: 8, then 8 + 12 =
    // 20, then 20 + 8 = 28.
    RecordArray* array = RecordArrayCreate(0, 0);
    uint32_t first[3] = {12, 1, 2};
    uint32_t second[2] = {8, 3};
    uint32_t third[4] = {16, 4, 5, 6};
    RecordArrayAppendBytes(array, first, sizeof first);
    RecordArrayAppendBytes(array, second, sizeof second);
    RecordArrayAppendBytes(array, third, sizeof third);
    EXPECT_EQ(RecordArrayCount(array), 3);
    EXPECT_EQ(RecordArrayVarOffset(array, 1), 8);
    EXPECT_EQ(RecordArrayVarOffset(array, 2), 20);
    EXPECT_EQ(RecordArrayVarOffset(array, 3), 28);
    EXPECT_EQ(RecordArrayVarOffset(array, 4), 0);

    // A size word that runs past the buffer ends the walk.
    StoreU32(DataBytes(array) + 20, 4000);
    EXPECT_EQ(RecordArrayVarOffset(array, 3), 0);
    StoreU32(DataBytes(array) + 20, 0);
    // A size of 0 would keep the walk on the same record, so it ends the walk too.
    EXPECT_EQ(RecordArrayVarOffset(array, 3), 0);
    ReleaseRef(array);
}

TEST(DataBuffer, ReplaceRangeMovesTheTail) {
    DataBuffer* b = DataCreate();
    DataAppendBytes(b, "abcdef", 6);
    // The arguments are start, bytes to remove, new bytes and their number. The result is the
    // change in length: two bytes out and three in give 1.
    EXPECT_EQ(DataReplaceRange(b, 2, 2, "XYZ", 3), 1);
    EXPECT_EQ(std::string(b->bytes.begin(), b->bytes.end()), "abXYZef");
    // Without source bytes the gap is filled with zeros. Three bytes are replaced by one, so the
    // result is 1 - 3 = -2.
    EXPECT_EQ(DataReplaceRange(b, 0, 3, nullptr, 1), -2);
    // The length 5 has to be given, since the leading zero byte would otherwise end the literal at
    // once.
    EXPECT_EQ(std::string(b->bytes.begin(), b->bytes.end()), std::string("\0YZef", 5));
    EXPECT_EQ(DataReplaceRange(b, 4, 9, "q", 1), 0) << "a range past the end changes nothing";
    EXPECT_EQ(DataLength(b), 5u);
    DataInsertRange(b, 5, 2, "zz"); // at the end: inserts nothing
    EXPECT_EQ(DataLength(b), 5u);
    ReleaseRef(b);
}

TEST(WordList, Unmark) {
    WordList* list = WordListCreate(2);
    WordListAppend(list, 0);
    WordListAppend(list, -7);
    // Positions are byte offsets, so 4 is the second word. The argument of WordListCreate adds no
    // words, or -7 would not be found there. Unmarking stores the positive value and also returns
    // it.
    EXPECT_EQ(WordListUnmark(list, 4), 7);
    EXPECT_EQ(WordListGet(list, 4), 7);
    EXPECT_EQ(WordListGet(list, 8), 0) << "reading past the end gives 0";
    ReleaseRef(list);
}

TEST(IndexArray, GetAndSetIgnoreIndexesOutsideTheCount) {
    IndexArray* array = IndexArrayCreate(3);
    IndexArraySet(array, 1, 11);
    IndexArraySet(array, 3, 33);
    IndexArraySet(array, 0, 99);
    IndexArraySet(array, 4, 99);
    EXPECT_EQ(IndexArrayGet(array, 1), 11u);
    EXPECT_EQ(IndexArrayGet(array, 2), 0u);
    EXPECT_EQ(IndexArrayGet(array, 3), 33u);
    EXPECT_EQ(IndexArrayGet(array, 4), 0u);
    // Three 4-byte entries and 4 bytes more make 16, so the refused writes to 0 and 4 did not
    // lengthen the buffer.
    EXPECT_EQ(DataLength(array), 16u);
    ReleaseRef(array);
}

TEST(TextOutputBuffer, LineEndsFollowTheCoding) {
    struct Case {
        int32_t coding;
        std::string expected;
    };
    const Case cases[] = {
        {kCodingMacRoman, "a\tb\r"},
        {kCodingWinLatin1, "a\tb\r\n"},
        {kCodingUTF8, "a\tb\n"},
        {kCodingUTF8BOM, "\xEF\xBB\xBF"
                         "a\tb\n"},
        {5, "a\tb\r\n"}, // taken modulo 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coding);
        TextOutputBuffer* b = TextOutputBufferCreate(c.coding);
        // The text ends with the tab that follows the last column. Ending the line replaces that
        // tab instead of adding to it.
        DataAppendBytes(b, "a\tb\t", 4);
        TextOutputEndLine(b, c.coding);
        EXPECT_EQ(std::string(b->bytes.begin(), b->bytes.end()), c.expected);
        ReleaseRef(b);
    }
    TextOutputBuffer* empty = TextOutputBufferCreate(kCodingWinLatin1);
    // With nothing written there is no tab to replace, and no line end is added.
    TextOutputEndLine(empty, kCodingWinLatin1);
    EXPECT_EQ(DataLength(empty), 0u);
    ReleaseRef(empty);
}
