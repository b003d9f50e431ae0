// Label sheet formats: the built-in sheets, the stored form and the older form with its tag, and stored data that is
// not a whole list.
#include "lists/label_formats.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data_buffer.h"
#include "core/short_string.h"

namespace {

// The name is a length byte followed by characters in a field of fixed size, not a zero-terminated
// string, so the field size is passed along to bound the read.
std::string Name(const LabelFormat* f) {
    return ShortStringToStd(PStringFromField(f->name, sizeof f->name));
}

// The list and the number of the current format are globals shared by all tests in the program.
// Disposing after each test keeps an altered list from reaching the next one, also when an
// assertion ends the test early.
class LabelFormatsTest : public ::testing::Test {
protected:
    void TearDown() override { LabelFormatsDispose(); }
};

// The older form: 16-byte header with the tag, element size at 10 and count at 14, then the records.
std::vector<uint8_t> OldForm(const std::vector<LabelFormat>& records, int16_t elementSize = kLabelFormatSize,
                             uint32_t tag = kLabelFormatsOldTag) {
    // Filling with 0xEE leaves the header bytes that are not set below nonzero, so a loader that
    // relied on them being zero would fail here. Two records make 16 + 2 * 100 = 216 bytes.
    std::vector<uint8_t> data(kLabelFormatsOldHeaderSize + records.size() * sizeof(LabelFormat), 0xEE);
    StoreU32(data.data() + 4, tag);
    // Only the header takes this size; the records behind it keep their real size. A caller can so
    // make a header that contradicts its data.
    StoreU16(data.data() + 10, uint16_t(elementSize));
    StoreU16(data.data() + 14, uint16_t(records.size()));
    // An empty vector may give a null pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!records.empty()) std::memcpy(data.data() + 16, records.data(), records.size() * sizeof(LabelFormat));
    return data;
}

TEST_F(LabelFormatsTest, BuiltInListHoldsTheFourSheetsWithTheFirstCurrent) {
    LabelFormatsCreate();
    ASSERT_EQ(RecordArrayCount(LabelFormats), 4);
    EXPECT_EQ(LabelFormatCurrent, 1);
    struct Case {
        const char* name;
        int16_t columns, rows;
        float left, top, right, bottom, width, height, horizontalGap;
    };
    // Where all margins are given, they fill the sheet of 210 by 297 together with the labels.
    // First row: 20.32 + 12 * 15.24 + 6.8 = 210 across and 8.8 + 44 * 6.35 + 8.8 = 297 down. In
    // the last row the gaps count between the columns: 8.07 + 10 * 17.78 + 9 * 2.54 + 1.27 = 210.
    const Case cases[] = {
        {"ELBRO LEB-0615 PW", 12, 44, 20.32f, 8.8f, 6.8f, 8.8f, 15.24f, 6.35f, 0},
        {"ELBRO LEB-0818 PW", 10, 33, 20.32f, 8.745f, 11.88f, 8.745f, 17.78f, 8.47f, 0},
        {"LaserMark MT300 15/6", 11, 44, 0, 0, 0, 0, 15.24f, 6.35f, 2.54f},
        {"LaserMark MT300 17/9", 10, 29, 8.07f, 0, 1.27f, 0, 17.78f, 9.52f, 2.54f},
    };
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        // Formats are numbered from 1, so table row 0 is format 1.
        const LabelFormat* f = LabelFormatGet(i + 1);
        ASSERT_NE(f, nullptr);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Name(f), c.name);
        EXPECT_EQ(f->columns, c.columns);
        EXPECT_EQ(f->rows, c.rows);
        // EXPECT_EQ compares floats exactly, so a built-in value must be the same float as the
        // literal in the table, not merely close to it.
        EXPECT_EQ(f->leftMargin, c.left);
        EXPECT_EQ(f->topMargin, c.top);
        EXPECT_EQ(f->rightMargin, c.right);
        EXPECT_EQ(f->bottomMargin, c.bottom);
        EXPECT_EQ(f->labelWidth, c.width);
        EXPECT_EQ(f->labelHeight, c.height);
        EXPECT_EQ(f->horizontalGap, c.horizontalGap);
        EXPECT_EQ(f->verticalGap, 0.0f);
        EXPECT_EQ(f->source, 7);
        EXPECT_EQ(f->font, 21);
        EXPECT_EQ(f->face, 0);
        EXPECT_EQ(f->size, 10);
        EXPECT_EQ(f->start, 0);
        EXPECT_EQ(f->pages, 1);
        EXPECT_EQ(f->sheetWidth, 210.0f);
        EXPECT_EQ(f->sheetHeight, 297.0f);
        EXPECT_EQ(f->count, 0);
        EXPECT_EQ(f->listWindow, 0u);
        // The name's unused bytes are zero, so that the stored bytes of equal lists are equal.
        for (size_t b = 1 + std::strlen(c.name); b < sizeof f->name; ++b)
            EXPECT_EQ(f->name[b], 0) << b;
    }
    EXPECT_EQ(LabelFormatGet(5), nullptr);
    EXPECT_EQ(LabelFormatGet(0), nullptr);
}

// The list is stored as the bytes of its records in memory. Moving, resizing or inserting a member
// shifts the ones behind it, and lists stored earlier would then be read wrongly.
TEST_F(LabelFormatsTest, FieldOffsetsAreTheStoredLayout) {
    EXPECT_EQ(offsetof(LabelFormat, source), 32u);
    EXPECT_EQ(offsetof(LabelFormat, start), 44u);
    EXPECT_EQ(offsetof(LabelFormat, pages), 50u);
    EXPECT_EQ(offsetof(LabelFormat, sheetWidth), 52u);
    EXPECT_EQ(offsetof(LabelFormat, verticalGap), 88u);
    EXPECT_EQ(offsetof(LabelFormat, listWindow), 92u);
}

TEST_F(LabelFormatsTest, StoredListComesBackWithItsChangesAndItsLengthIsHeaderPlusRecords) {
    LabelFormatsCreate();
    // A copy rather than a pointer into the list, since appending may move the records while the
    // new one is still being read.
    LabelFormat added = *LabelFormatGet(2);
    PStringCopyToField(added.name, sizeof added.name, ShortStringFrom("My sheet"));
    added.start = 17;
    added.listWindow = 0xDEADBEEF;
    RecordArrayAppend(LabelFormats, &added);
    LabelFormatGet(1)->start = 5;
    // Copied before the list is disposed. The eight header bytes are the count at 0 and the record
    // size at 4, so five records make 508 bytes.
    std::vector<uint8_t> stored = LabelFormats->bytes;
    ASSERT_EQ(stored.size(), 8u + 100u * 5);
    EXPECT_EQ(LoadI32(stored.data()), 5);
    EXPECT_EQ(LoadI32(stored.data() + 4), 100);

    LabelFormatsDispose();
    EXPECT_EQ(LabelFormats, nullptr);
    EXPECT_EQ(LabelFormatCurrent, 0);
    ASSERT_TRUE(LabelFormatsLoad(stored.data(), stored.size()));
    ASSERT_EQ(RecordArrayCount(LabelFormats), 5);
    EXPECT_EQ(LabelFormatCurrent, 1);
    EXPECT_EQ(Name(LabelFormatGet(5)), "My sheet");
    EXPECT_EQ(LabelFormatGet(5)->start, 17);
    EXPECT_EQ(LabelFormatGet(5)->listWindow, 0u) << "a window reference of an earlier run is dropped";
    EXPECT_EQ(LabelFormatGet(1)->start, 5);
}

TEST_F(LabelFormatsTest, OlderFormWithItsTagBecomesTheList) {
    LabelFormatsCreate();
    // Copied out in the order 3, 1 before the list goes. The reversed pair cannot be mistaken for
    // the start of the built-in list.
    std::vector<LabelFormat> records = {*LabelFormatGet(3), *LabelFormatGet(1)};
    LabelFormatsDispose();
    std::vector<uint8_t> data = OldForm(records);
    ASSERT_TRUE(LabelFormatsLoadOld(data.data(), data.size()));
    ASSERT_EQ(RecordArrayCount(LabelFormats), 2);
    EXPECT_EQ(RecordArrayElementSize(LabelFormats), 100);
    EXPECT_EQ(LabelFormatCurrent, 1);
    EXPECT_EQ(Name(LabelFormatGet(1)), "LaserMark MT300 15/6");
    EXPECT_EQ(Name(LabelFormatGet(2)), "ELBRO LEB-0615 PW");
}

TEST_F(LabelFormatsTest, DataThatIsNoWholeListIsRefusedAndTheListStays) {
    LabelFormatsCreate();
    std::vector<LabelFormat> two = {*LabelFormatGet(1), *LabelFormatGet(2)};
    std::vector<uint8_t> whole = LabelFormats->bytes;
    // One byte short: the count of 4 asks for 408 bytes and 407 are there.
    std::vector<uint8_t> shortList(whole.begin(), whole.end() - 1);
    std::vector<uint8_t> wrongSize = whole;
    StoreI32(wrongSize.data() + 4, 96);
    std::vector<uint8_t> negative = whole;
    StoreI32(negative.data(), -1);
    std::vector<uint8_t> oldUntagged = OldForm(two, kLabelFormatSize, 0x4C61626D);
    std::vector<uint8_t> oldWrongSize = OldForm(two, 96);
    std::vector<uint8_t> oldShort = OldForm(two);
    // Leaves 116 bytes, the header and one record, while the count still says 2.
    oldShort.resize(oldShort.size() - 100);
    // The data member is a reference. The vectors made inside the braces live as long as the
    // array, because initialising an aggregate with braces extends the life of temporaries bound
    // to its members.
    struct Case {
        const char* what;
        const std::vector<uint8_t>& data;
        bool old;
    } cases[] = {
        {"shorter than its count says", shortList, false},
        {"records of another size", wrongSize, false},
        {"a negative count", negative, false},
        {"only part of a header", std::vector<uint8_t>(whole.begin(), whole.begin() + 7), false},
        {"older data without the tag", oldUntagged, true},
        {"older records of another size", oldWrongSize, true},
        {"older data shorter than its count", oldShort, true},
        {"older data of only a header's part", std::vector<uint8_t>(oldShort.begin(), oldShort.begin() + 15), true},
    };
    for (const Case& c : cases) {
        LabelFormatsCreate();
        // A built-in list starts with 0 here, so a 9 afterwards shows that the refused load
        // neither replaced the list nor rebuilt it.
        LabelFormatGet(1)->start = 9;
        bool taken =
            c.old ? LabelFormatsLoadOld(c.data.data(), c.data.size()) : LabelFormatsLoad(c.data.data(), c.data.size());
        EXPECT_FALSE(taken) << c.what;
        ASSERT_EQ(RecordArrayCount(LabelFormats), 4) << c.what;
        EXPECT_EQ(LabelFormatGet(1)->start, 9) << c.what;
    }
}

TEST_F(LabelFormatsTest, StoredNameLongerThanItsFieldIsCut) {
    LabelFormatsCreate();
    std::vector<uint8_t> stored = LabelFormats->bytes;
    // Byte 8 is the first one behind the list header. The name field has 32 bytes, one of them the
    // length, so 200 is cut to 31 and reading the name cannot run into the members behind it.
    stored[8] = 200; // the first record's name length
    ASSERT_TRUE(LabelFormatsLoad(stored.data(), stored.size()));
    EXPECT_EQ(LabelFormatGet(1)->name[0], 31);
}

// A count of 0 with the right record size is valid data, unlike a damaged header: loading succeeds
// and leaves an existing list with no records, so even format 1 is null.
TEST_F(LabelFormatsTest, EmptyStoredListIsAListWithoutFormats) {
    std::vector<uint8_t> empty(8, 0);
    StoreI32(empty.data() + 4, 100);
    ASSERT_TRUE(LabelFormatsLoad(empty.data(), empty.size()));
    EXPECT_EQ(RecordArrayCount(LabelFormats), 0);
    EXPECT_EQ(LabelFormatGet(1), nullptr);
}

} // namespace
