// The list control's rows without a window: data words with their marks and the hidden rows, the count of marked
// rows, rows under a point and the shown line of a filtered list, and the numeric type-ahead with its pause and
// its fifteen digits.
#include "ui/list_box.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/status.h"
#include "support/overrides.h"

namespace {

// Creating, sizing and numbering the list in the constructor gives each test rows whose words are
// known, row r holding r - 1. The rows are numbered last because the row count must be set first.
// The destructor disposes of the list, so copying is deleted: two holders of one list would
// dispose of it twice.
struct ListHolder {
    ListHolder(uint32_t flags, int32_t rows) : list(ListBoxCreate(FourCC("List"), flags, 20)) {
        ListBoxSetColumnCount(list, 1);
        ListBoxSetColumn(list, 0, 40, 1);
        ListBoxSetRowCount(list, rows);
        ListBoxNumberRows(list);
    }
    ~ListHolder() { ListBoxDispose(list); }
    ListHolder(const ListHolder&) = delete;
    ListHolder& operator=(const ListHolder&) = delete;
    ListBox* list;
};

} // namespace

TEST(ListBox, RowWordsCarryTheirMarkAndHiddenRowsComeBack) {
    ListHolder h(ListSelect, 5);
    EXPECT_EQ(ListBoxGetRow(h.list, 3), 2) << "numbered rows hold r - 1";
    EXPECT_EQ(ListBoxGetRow(h.list, 0), 0) << "word 0 is no row";
    EXPECT_EQ(ListBoxGetRow(h.list, 6), 0);
    EXPECT_NE(ListBoxMarkRow(h.list, 3, 2), 0);
    EXPECT_NE(ListBoxMarkRow(h.list, 3, 1), 0);
    // The low 28 bits still read 2 while the row is marked, so a reader that wants the data index
    // has to mask off the top four bits first.
    EXPECT_EQ(ListBoxGetRow(h.list, 3) & 0x0FFFFFFF, 2) << "the mark leaves the data index";
    EXPECT_EQ(ListBoxMarkRow(h.list, 3, 3), 0) << "toggled off";
    ListBoxMarkRow(h.list, 3, 2);
    EXPECT_EQ(ListBoxMarkRow(h.list, 3, 4), 0);
    // A negative word is a hidden row that keeps its index in the sign-flipped value: showing -7
    // returns 7 and stores 7 back in the row.
    ListBoxSetRow(h.list, 2, -7);
    EXPECT_EQ(ListBoxShowRow(h.list, 2), 7);
    EXPECT_EQ(ListBoxGetRow(h.list, 2), 7);
}

TEST(ListBox, TheBadgeOfAMarkedRowCountsTheMarkedRowsUpToIt) {
    ListHolder h(0, 130);
    // Rows 1 to 130 are marked except row 5, so each ordinal past the gap is one less than its
    // row: 6 gives 5 and 124 gives 123.
    for (int32_t r = 1; r <= 130; r += 1)
        if (r != 5) ListBoxMarkRow(h.list, r, 2);
    EXPECT_EQ(ListBoxMarkOrdinal(h.list, 4), 4);
    EXPECT_EQ(ListBoxMarkOrdinal(h.list, 6), 5) << "row 5 is not marked";
    EXPECT_EQ(ListBoxMarkOrdinal(h.list, 124), 123);
}

TEST(ListBox, RowsUnderAPointAndTheShownLinesOfAFilteredList) {
    ListHolder empty(ListSelect, 0);
    EXPECT_EQ(ListBoxRowAt(empty.list, GfxPoint{10, 5}), 0) << "no rows";
    ListHolder h(ListFilter, 6);
    // Rows are 20 high and start at y 0, so 19.9 is still row 1 and 20 opens row 2. Six rows end
    // at 120, which already lies below the last one and gives 0, as a negative y does.
    struct Case {
        double y;
        int32_t row;
    } cases[] = {{0, 1}, {19.9, 1}, {20, 2}, {119, 6}, {120, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ListBoxRowAt(h.list, GfxPoint{10, c.y}), c.row) << c.y;
    ListBoxSetRow(h.list, 1, 0); // a word of 0 is not shown in a filtered list
    ListBoxSetRow(h.list, 3, -2);
    EXPECT_EQ(ListBoxVisibleRow(h.list, 1), 2);
    EXPECT_EQ(ListBoxVisibleRow(h.list, 3), 5) << "the third shown line";
    EXPECT_EQ(ListBoxVisibleRow(h.list, 9), 6) << "past the shown rows: the last row";
    EXPECT_EQ(ListBoxVisibleRow(h.list, 0), 0);
}

TEST(ListBox, TypedDigitsSelectTheFirstRowReachingTheNumber) {
    ListHolder h(ListSelect, 6);
    // The texts are static so that the hook, a lambda without captures, can read them. The numbers
    // rise from row to row; row 4 has no text and is passed over by the search.
    static const std::vector<std::string> kTexts = {"3", "8", "11", "", "15", "40"};
    Override<ListBoxCellTextHook> hook(ListBoxCellText, [](ListBox*, int32_t row, int32_t, std::string& text) {
        if (row < 1 || row > 6 || kTexts[size_t(row - 1)].empty()) return false;
        text = kTexts[size_t(row - 1)];
        return true;
    });
    Override<uint32_t> tick(LastTypeTick, 0);
    // The cases depend on their order, since each digit may continue the number before it. Typing
    // at 1045 comes 45 ticks after 1000 and extends 1 to 12, whose first row at or above is 15;
    // 1091 comes 46 ticks later and starts a new number.
    struct Case {
        const char* what;
        char key;
        uint32_t now;
        int32_t row;
    } cases[] = {
        {"1: the first row reaching 1", '1', 1000, 1},
        {"then 2 within the pause reads 12", '2', 1045, 5},
        {"a pause of 46 ticks starts over with 9", '9', 1091, 3},
        {"then 0: 90 is above every row, the last row", '0', 1100, 6},
        {"a new 5 after a pause", '5', 2000, 2},
        {"exactly 8 selects the row showing 8", '8', 2100, 2},
        {"exactly 3 selects the first row", '3', 2200, 1},
        {"1 then 5 selects the row showing 15", '1', 2300, 1},
        {"15 exactly", '5', 2310, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListBoxTypeAhead(h.list, uint32_t(c.key), c.now), uint32_t(c.key)) << c.what;
        EXPECT_EQ(h.list->currentRow, c.row) << c.what;
    }
    // One tick between digits keeps them in a single number, and 3000 is far enough from 2310 to
    // begin it afresh.
    for (int i = 0; i < 20; ++i)
        ListBoxTypeAhead(h.list, '0', 3000 + uint32_t(i));
    EXPECT_EQ(h.list->typeAhead.length, 15) << "the sixteenth digit is ignored";
    EXPECT_EQ(ListBoxTypeAhead(h.list, 8, 5000), 0u) << "control characters are not typed";

    ListHolder plain(0, 3);
    EXPECT_EQ(ListBoxTypeAhead(plain.list, '1', 9000), 0u) << "lists without selection ignore digits";
    // An empty list has no last row to fall back on, so the current row stays 0.
    ListHolder none(ListSelect, 0);
    ListBoxTypeAhead(none.list, '1', 9500);
    EXPECT_EQ(none.list->currentRow, 0);
}
