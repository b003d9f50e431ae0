// The row map of list windows: shown and hidden entries, positions of shown rows, inserting and deleting records
// with the renumbering of the entries behind them.
#include "lists/list_row_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/data_buffer.h"

namespace {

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

struct MapCase {
    const char* what;
    std::vector<int32_t> before;
    void (*change)(DataBuffer*);
    std::vector<int32_t> after;
};

TEST(ListRowMap, ChangesRenumberTheEntriesBehindTheRecord) {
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

TEST(ListRowMap, EveryOperationToleratesAMissingMap) {
    EXPECT_EQ(ListRowMapCount(nullptr), 0);
    EXPECT_EQ(ListRowGet(nullptr, 1), 0);
    EXPECT_EQ(ListRowAppend(nullptr, 1), 0);
    EXPECT_EQ(ListRowInsert(nullptr, 1, 1), 0);
    EXPECT_EQ(ListRowShowAll(nullptr), 0);
    EXPECT_EQ(ListRowMapCreate(-1), nullptr);
}

} // namespace
