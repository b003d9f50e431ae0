// The row map of list windows: shown and hidden entries, positions of shown rows, inserting and deleting records
// with the renumbering of the entries behind them.
#include "lists/list_row_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/data_buffer.h"

namespace {

// Builds row maps from plain vectors, changes them and reads them back as vectors for comparison.
// Positions count from 1; an entry holds a record number, negative while its row is hidden.
// Look-ups of the n-th shown row are also checked against a plain count from the top, since an
// answer remembered from an earlier look-up could be stale. Each test disposes of the maps it
// creates.
DataBuffer* MapOf(const std::vector<int32_t>& entries) {
    DataBuffer* map = ListRowMapCreate(int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        ListRowSet(map, int32_t(i + 1), entries[i]);
    return map;
}

std::vector<int32_t> EntriesOf(const DataBuffer* map) {
    std::vector<int32_t> out;
    for (int32_t p = 1; p <= ListRowMapCount(map); ++p)
        out.push_back(ListRowGet(map, p));
    return out;
}

// The change is a plain function pointer, so the lambdas cannot capture and must work on the map
// they are handed.
struct MapCase {
    const char* what;
    std::vector<int32_t> before;
    void (*change)(DataBuffer*);
    std::vector<int32_t> after;
};

TEST(ListRowMap, ChangesRenumberTheEntriesBehindTheRecord) {
    // Insert takes a position and then a record: {1, 4, 6} with record 4 at position 2 first
    // becomes {1, 5, 7}, then {1, 4, 5, 7}. Delete takes a position: position 2 of {2, 7, 5, 9}
    // removes record 7, so 9 drops to 8 while 2 and 5 stay. Both return the position, or 0 when it
    // is out of range; inserting right behind the last entry counts as out of range, which is what
    // append is for.
    const MapCase cases[] = {
        {"insert raises every entry >= the inserted value",
         {1, 4, 6},
         [](DataBuffer* m) { EXPECT_EQ(ListRowInsert(m, 2, 4), 2); },
         {1, 4, 5, 7}},
        {"insert also raises hidden entries' records only when positive",
         {3, -5, 8},
         [](DataBuffer* m) { ListRowInsert(m, 1, 3); },
         {3, 4, -5, 9}},
        {"delete lowers every entry above the removed value",
         {2, 7, 5, 9},
         [](DataBuffer* m) { EXPECT_EQ(ListRowDelete(m, 2), 2); },
         {2, 5, 8}},
        {"insert out of range changes nothing",
         {1, 2},
         [](DataBuffer* m) { EXPECT_EQ(ListRowInsert(m, 3, 1), 0); },
         {1, 2}},
        {"delete out of range changes nothing",
         {1, 2},
         [](DataBuffer* m) { EXPECT_EQ(ListRowDelete(m, 0), 0); },
         {1, 2}},
        {"append grows by one", {4}, [](DataBuffer* m) { EXPECT_EQ(ListRowAppend(m, 9), 2); }, {4, 9}},
        {"resize keeps entries and adds zeros", {4, 5}, [](DataBuffer* m) { ListRowMapResize(m, 4); }, {4, 5, 0, 0}},
        {"hide and show negate only their sign",
         {4, -5, 6},
         [](DataBuffer* m) {
             ListRowHide(m, 1);
             // Entry 2 is hidden already and entry 3 below is shown already: neither call may flip
             // the sign back.
             ListRowHide(m, 2);
             ListRowShow(m, 3);
         },
         {-4, -5, 6}},
        {"show all makes every entry positive",
         {-4, 5, -6},
         [](DataBuffer* m) { EXPECT_EQ(ListRowShowAll(m), 3); },
         {4, 5, 6}},
    };
    for (const MapCase& c : cases) {
        DataBuffer* map = MapOf(c.before);
        c.change(map);
        EXPECT_EQ(EntriesOf(map), c.after) << c.what;
        ListRowMapDispose(map);
    }
}

TEST(ListRowMap, PositionsCountOnlyShownEntries) {
    // The hidden -2 takes up position 2 but is not counted, so the second shown row is at position
    // 3 and the third at 4.
    DataBuffer* map = MapOf({5, -2, 7, 9});
    EXPECT_EQ(ListRowMapPosition(map, 1), 1);
    EXPECT_EQ(ListRowMapPosition(map, 2), 3);
    EXPECT_EQ(ListRowMapPosition(map, 3), 4);
    EXPECT_EQ(ListRowMapPosition(map, 4), 0) << "fewer shown entries than asked";
    EXPECT_EQ(ListRowMapPosition(map, 0), 0);
    EXPECT_EQ(ListRowCountShown(map), 3);
    EXPECT_EQ(ListRowGet(map, 5), 0) << "beyond the map";
    ListRowMapDispose(map);
}

// A walk over the shown rows in order goes on from the last answer; every change of a map between two look-ups, and a
// look-up in another map, must give the answers of a count from the top.
TEST(ListRowMap, PositionsStayRightWhenMapsChangeBetweenLookUpsInOrder) {
    // The reference answer: n goes down only on entries of at least 1, so hidden and zero entries
    // are passed over, and 0 comes back when the shown rows run out.
    auto counted = [](const DataBuffer* map, int32_t n) {
        for (int32_t p = 1; p <= ListRowMapCount(map); ++p)
            if (ListRowGet(map, p) >= 1 && --n == 0) return p;
        return 0;
    };
    // Eight of the twelve entries are shown; the fifth shown row is at position 7.
    const std::vector<int32_t> start = {1, -2, 3, 4, -5, 6, 7, -8, 9, 10, 11, -12};
    struct Change {
        const char* what;
        void (*change)(DataBuffer* map);
    };
    const Change changes[] = {
        {"hide a row before the cursor", [](DataBuffer* m) { ListRowHide(m, 1); }},
        {"show a row before the cursor", [](DataBuffer* m) { ListRowShow(m, 2); }},
        {"set a hidden entry", [](DataBuffer* m) { ListRowSet(m, 5, 5); }},
        {"show all", [](DataBuffer* m) { static_cast<void>(ListRowShowAll(m)); }},
        {"insert", [](DataBuffer* m) { static_cast<void>(ListRowInsert(m, 1, 1)); }},
        {"delete", [](DataBuffer* m) { static_cast<void>(ListRowDelete(m, 3)); }},
        {"shrink", [](DataBuffer* m) { ListRowMapResize(m, 4); }},
        {"append", [](DataBuffer* m) { static_cast<void>(ListRowAppend(m, 13)); }},
        {"shift", [](DataBuffer* m) { ListRowMapShift(m, 4, -10); }},
        {"nothing", [](DataBuffer*) {}},
    };
    for (const Change& c : changes) {
        DataBuffer* map = MapOf(start);
        DataBuffer* other = MapOf({-1, -2, 3});
        // Leaves the last answer at row 5, position 7, for the change to invalidate. Hiding row 1
        // moves the fifth shown row to position 9, and showing row 2 moves it to 6.
        for (int32_t n = 1; n <= 5; ++n)
            EXPECT_EQ(ListRowMapPosition(map, n), counted(map, n)) << c.what << " before, row " << n;
        c.change(map);
        // Starts with the row answered last and runs beyond the shown rows, of which there are at
        // most twelve, so the answer 0 is covered too.
        for (int32_t n = 5; n <= 14; ++n)
            EXPECT_EQ(ListRowMapPosition(map, n), counted(map, n)) << c.what << ", row " << n;
        for (int32_t n = 14; n >= 1; --n)
            EXPECT_EQ(ListRowMapPosition(map, n), counted(map, n)) << c.what << ", backwards, row " << n;
        // Alternating between two maps shows that an answer remembered for one is not used for the
        // other.
        for (int32_t n = 1; n <= 14; ++n) {
            EXPECT_EQ(ListRowMapPosition(map, n), counted(map, n)) << c.what << ", in turn, row " << n;
            EXPECT_EQ(ListRowMapPosition(other, 1), 3) << c.what << ", the other map after row " << n;
        }
        ListRowMapDispose(other);
        ListRowMapDispose(map);
    }
}

TEST(ListRowMap, EveryOperationToleratesAMissingMap) {
    EXPECT_EQ(ListRowMapCount(nullptr), 0);
    EXPECT_EQ(ListRowGet(nullptr, 1), 0);
    EXPECT_EQ(ListRowAppend(nullptr, 1), 0);
    EXPECT_EQ(ListRowInsert(nullptr, 1, 1), 0);
    EXPECT_EQ(ListRowShowAll(nullptr), 0);
    EXPECT_EQ(ListRowMapCreate(-1), nullptr);
}

} // namespace
