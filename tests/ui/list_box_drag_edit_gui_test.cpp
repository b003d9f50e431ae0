// The list control's drags, field assignment and in-place editing in a dialog window: rows put in order by dragging
// their grip, fields dragged from a source list onto the rows of a target list (and a drop beside it kept in word
// 0), assignments removed by their mark, the edit field opened by a click, moved on by Tab and Backtab and
// committed through the hook, Command keys on the field, and the cursor over each kind of column.
#include "ui/list_box.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/status.h"
#include "core/system_helpers.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"
#include "support/test_paths.h"

namespace {

// A dialog window holding lists, each given its columns and numbered rows.
class ListDialog : public ::testing::Test {
protected:
    // The assignment table is global, so it is cleared before and after each test; otherwise an
    // assignment left by one test would show up in the next. The dialog is created but not shown,
    // and tests that need it on screen call WinShow themselves.
    void SetUp() override {
        dialog_ = DialogCreate(GfxRect{0, 0, 520, 320}, 8430, 8);
        ASSERT_NE(dialog_, nullptr);
        std::memset(FieldAssign, 0, sizeof FieldAssign);
    }
    void TearDown() override {
        // Make records each list in lists_, so a test that creates several need not dispose of
        // them, even when an assertion ends it early.
        for (ListBox* list : lists_)
            ListBoxDispose(list);
        // TearDown also runs when SetUp failed its assertion, so the dialog may still be null
        // here.
        if (dialog_) DialogEnd(dialog_, 0);
        // The hooks are globals too, and those set by EditList capture the fixture's this pointer.
        // They have to be emptied before the fixture is destroyed, or a later list would call into
        // a dead object.
        ListBoxCellText = nullptr;
        ListBoxCellCommit = nullptr;
        std::memset(FieldAssign, 0, sizeof FieldAssign);
    }
    // Each column is a pair of width and flags, and the tag must have at least four characters
    // because tag[0] to tag[3] are read unchecked. The returned list belongs to the fixture, so a
    // test must not dispose of it.
    ListBox* Make(const char* tag, uint32_t flags, std::vector<std::pair<int32_t, uint32_t>> columns, int32_t rows,
                  GfxRect frame) {
        ListBox* list = ListBoxCreate(FourCC(tag[0], tag[1], tag[2], tag[3]), flags, 20);
        lists_.push_back(list);
        ListBoxSetColumnCount(list, int32_t(columns.size()));
        for (size_t c = 0; c < columns.size(); ++c)
            ListBoxSetColumn(list, int32_t(c), columns[c].first, columns[c].second);
        ListBoxSetRowCount(list, rows);
        // Rows count from 1 and start with the word row * 10, so a word still names its first
        // position after a move: 30 found in row 1 came from row 3.
        for (int32_t r = 1; r <= rows; ++r)
            ListBoxSetRow(list, r, r * 10);
        ListBoxBuildViews(WinGetContentView(dialog_), frame, list);
        return list;
    }
    static std::vector<int32_t> Words(const ListBox* list) {
        std::vector<int32_t> words;
        for (int32_t r = 1; r <= list->rowCount; ++r)
            words.push_back(ListBoxGetRow(list, r));
        return words;
    }
    // The middle of a row's cell in a column, in the list view's coordinates.
    static GfxPoint Cell(const ListBox* list, int32_t column, int32_t row) {
        // Columns count from 0 and rows from 1. With widths 28, 200, 40, 40 and a row height of
        // 20, column 3 of row 3 gives x = 268 + 20 = 288 and y = 2.5 * 20 = 50. The widths are
        // read back from the list, so the point stays right if they differ from those given to
        // Make.
        double x = 0;
        for (int32_t c = 0; c < column; ++c)
            x += ListBoxGetColumnWidth(list, c);
        return GfxPoint{x + ListBoxGetColumnWidth(list, column) / 2.0, (row - 0.5) * list->rowHeight};
    }
    Win* dialog_ = nullptr;
    std::vector<ListBox*> lists_;
};

// Both character fields get the same value, so a shifted letter is passed as its capital in both.
WinKeyEvent Key(uint32_t character, uint32_t modifiers = 0) {
    WinKeyEvent key;
    key.character = character;
    key.baseCharacter = character;
    key.modifiers = modifiers;
    return key;
}

} // namespace

TEST_F(ListDialog, DraggingAGripPutsTheRowAtTheRowItIsReleasedOn) {
    // The words are the whole expected order after the drop. A row dragged down ends up on the row
    // it was dropped on, not before it: row 1 over row 4 turns 10, 20, 30, 40 into 20, 30, 40, 10.
    struct Case {
        const char* what;
        int32_t from;
        int32_t over; // the row the pointer is dragged over; 0 none
        std::vector<int32_t> words;
    } cases[] = {
        {"the third row to the top", 3, 1, {30, 10, 20, 40}},
        {"the first row down to the last", 1, 4, {20, 30, 40, 10}},
        {"onto itself", 2, 2, {10, 20, 30, 40}},
        {"released where no row is current", 2, 0, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        // A new list is made for each case, so every one starts from 10, 20, 30, 40. The earlier
        // lists stay in the same dialog frame until TearDown, which does no harm because the mouse
        // calls go straight to the list and not through the window.
        ListBox* list = Make("List", ListRules | ListMarkAll | ListDrop | ListDrag,
                             {{28, 0x110}, {200, 0x201}, {40, 0x11}, {40, 0x412}}, 4, GfxRect{20, 20, 320, 200});
        // Column 3 holds the grip. For this kind of drag the mouse-down call returns with the drag
        // under way, so the test has to deliver the movement and the release itself.
        ListBoxOnMouseDown(list, Cell(list, 3, c.from), 1);
        EXPECT_EQ(list->dragRow, c.from) << c.what;
        EXPECT_NE(list->dragWindow, nullptr) << c.what << ": the row's picture follows the pointer";
        if (c.over) ListBoxOnMouseDragged(list, Cell(list, 1, c.over));
        // In the last case no movement is sent, yet the release lies in row 1. The order must stay
        // unchanged, which shows that the row made current while dragging decides the target, not
        // the point of release.
        ListBoxOnMouseUp(list, Cell(list, 1, c.over ? c.over : 1));
        EXPECT_EQ(Words(list), c.words) << c.what;
        EXPECT_EQ(list->currentRow, 0) << c.what << ": the selection is cleared after the drop";
        EXPECT_EQ(list->dragRow, 0) << c.what;
        EXPECT_EQ(list->dragWindow, nullptr) << c.what;
    }
}

TEST_F(ListDialog, TickingAndDraggingKeepTheMarksWithTheirRows) {
    ListBox* list = Make("List", ListRules | ListMarkAll | ListDrop | ListDrag,
                         {{28, 0x110}, {200, 0x201}, {40, 0x11}, {40, 0x412}}, 4, GfxRect{20, 20, 320, 200});
    // Column 0 ticks row 3, then the grip in column 3 carries the same row to the top.
    ListBoxOnMouseDown(list, Cell(list, 0, 3), 1);
    ListBoxOnMouseDown(list, Cell(list, 3, 3), 1);
    ListBoxOnMouseDragged(list, Cell(list, 1, 1));
    ListBoxOnMouseUp(list, Cell(list, 1, 1));
    // The mark is a bit within the row word, so moving the word moves the mark with it. Code that
    // compares row words has to allow for that bit.
    EXPECT_EQ(ListBoxGetRow(list, 1), 30 | kListRowMark) << "the ticked row moved with its mark";
    // The ordinal counts the ticked rows up to the given one, so asking for the last row gives the
    // total: 1 here, 4 after ticking all, 0 after clearing.
    EXPECT_EQ(ListBoxMarkOrdinal(list, 4), 1);

    ListBoxOnKeyDown(list, Key('a', WinModCommand));
    EXPECT_EQ(ListBoxMarkOrdinal(list, 4), 4) << "Command-A ticks every row";
    ListBoxOnKeyDown(list, Key('A', WinModCommand | WinModShift));
    EXPECT_EQ(ListBoxMarkOrdinal(list, 4), 0) << "Command-Shift-A unticks them";
}

TEST_F(ListDialog, FieldsDraggedOntoTheTargetListAreAssignedToItsRows) {
    ListBox* target = Make("LPro", ListDrop, {{120, 0x2001}, {160, 0x201}, {24, 0x113}}, 5, GfxRect{20, 20, 310, 200});
    ListBox* source = Make("LArt", ListDrag, {{24, 20}, {140, 0x601}}, 6, GfxRect{340, 20, 170, 200});
    // This ties the source to the view that accepts its drops. Row numbers of the source are then
    // written to FieldAssign under the target's row number.
    source->dropView = target->listView;
    // Points in the source list's view for rows of the target list: the lists sit side by side at the same height.
    auto OverTarget = [&](int32_t row) { return GfxPoint{20 + 150 - 340, (row - 0.5) * 20}; };

    // The points are relative to the source's view, so the target has a negative x: 20 + 150 - 340
    // = -170, with y = 50 for row 3. The script must be in place before the press, because this
    // drag is followed to its release inside the mouse-down call.
    WinScriptTracking({{WinTrackMouseDragged, OverTarget(2)},
                       {WinTrackMouseDragged, OverTarget(3)},
                       {WinTrackMouseUp, OverTarget(3)}});
    ListBoxOnMouseDown(source, Cell(source, 1, 2), 1);
    EXPECT_EQ(FieldAssign[3], 2) << "source row 2 assigned to target row 3";
    EXPECT_EQ(target->currentRow, 0);
    EXPECT_EQ(source->dragRow, 0);
    EXPECT_EQ(source->dragWindow, nullptr);

    // The point (60, 30) in the source's view lies at x = 400 in the dialog, right of the target's
    // edge at 330, so it meets no target row.
    WinScriptTracking({{WinTrackMouseDragged, GfxPoint{60, 30}}, {WinTrackMouseUp, GfxPoint{60, 30}}});
    ListBoxOnMouseDown(source, Cell(source, 1, 5), 1);
    EXPECT_EQ(FieldAssign[0], 5) << "a drop beside the target list lands in word 0, which no row shows";
    EXPECT_EQ(FieldAssign[3], 2);

    // No tracking events are scripted for this press, since it must not begin a drag.
    ListBoxOnMouseDown(source, Cell(source, 0, 4), 1);
    EXPECT_EQ(source->dragRow, 0) << "the arrow column starts no drag";

    // Column 2 of the target holds the remove mark, and clicking it sets the row's word in
    // FieldAssign back to 0.
    ListBoxOnMouseDown(target, Cell(target, 2, 3), 1);
    EXPECT_EQ(FieldAssign[3], 0) << "the remove mark takes the assignment away";
    EXPECT_EQ(ListBoxMarkRow(target, 3, 1), 0) << "and ticks nothing";

    // A picture of both lists: the remove mark on the assigned target row only, the arrows of the source rows.
    FieldAssign[2] = 4;
    // An assigned target row shows its source row in column 1: with FieldAssign[2] at 4, row 2
    // reads "Column 4", while row 3, cleared above, reads "Field 3.1".
    ListBoxCellText = [](ListBox* list, int32_t row, int32_t column, std::string& text) {
        text =
            (list->tag == FourCC("LPro") ? "Field " : "Column ") + std::to_string(row) + "." + std::to_string(column);
        if (list->tag == FourCC("LPro") && column == 1 && FieldAssign[row] != 0)
            text = "Column " + std::to_string(FieldAssign[row]);
        return true;
    };
    WinShow(dialog_);
    WinProcessEvents();
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(WriteWindowPNG(dialog_, (folder / "list_box_assignment.png").string()));
}

namespace {

// An editable list of five rows whose texts live in the test and come back through the commit hook.
class EditList : public ListDialog {
protected:
    void SetUp() override {
        ListDialog::SetUp();
        // The empty entry at index 0 lets a row number serve directly as the index.
        texts_ = {"", "one", "two", "three", "four", "five"};
        ListBoxCellText = [this](ListBox*, int32_t row, int32_t, std::string& text) {
            // Returning false tells the list that the row has no text. An empty string counts as
            // such, which the tests use to get a row that refuses to open.
            if (row < 1 || row >= int32_t(texts_.size()) || texts_[size_t(row)].empty()) return false;
            text = texts_[size_t(row)];
            return true;
        };
        // The commit is both logged, as in "3=THREE", and written back, so the row shows the new
        // text when it is opened again.
        ListBoxCellCommit = [this](ListBox*, int32_t row, int32_t, const ShortString& text) {
            commits_.push_back(std::to_string(row) + "=" + ShortStringToStd(text));
            texts_[size_t(row)] = ShortStringToStd(text);
        };
        list_ = Make("List", 0x20B0000, {{28, 0x110}, {200, 0x808}, {40, 0x412}}, 5, GfxRect{20, 20, 320, 200});
        ListBoxInstallHandlers(dialog_, list_);
        ListBoxCreateEditField(list_);
        ASSERT_NE(list_->editField, nullptr);
        WinShow(dialog_);
        WinProcessEvents();
    }
    void Type(const std::string& text) {
        // The end of 1000 lies beyond any text used here, so the selection covers the whole field
        // and the insertion replaces it.
        TextViewSetSelection(list_->editField, 0, 1000);
        TextViewInsert(list_->editField, text);
    }
    std::string FieldText() { return TextViewGetText(list_->editField); }
    std::vector<std::string> texts_;
    std::vector<std::string> commits_;
    // Owned through lists_ like any list from Make; this is only a shortcut to it.
    ListBox* list_ = nullptr;
};

} // namespace

TEST_F(EditList, TabAndBacktabCommitAndOpenTheNextRowWithItsTextSelected) {
    ListBoxOnMouseDown(list_, Cell(list_, 1, 3), 1);
    ASSERT_EQ(list_->editRow, 3);
    EXPECT_EQ(FieldText(), "three");
    EXPECT_TRUE(ViewIsVisible(list_->editField));
    Type("THREE");
    // The key goes to the field and not to the list, so this also covers the path from the field's
    // key handling to the commit and the next row.
    ASSERT_TRUE(TextViewKeyPress(list_->editField, Key(9)));
    EXPECT_EQ(commits_, (std::vector<std::string>{"3=THREE"}));
    EXPECT_EQ(list_->editRow, 4);
    int start = -1, end = -1;
    TextViewGetSelection(list_->editField, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4) << "all of row 4's text is selected";

    // Calling the end handler directly with 0x11 stands for Tab. The first call commits row 4 and
    // opens row 5; the second commits row 5 and finds no row after it.
    ListBoxOnEditEnd(list_, 0x11);
    ListBoxOnEditEnd(list_, 0x11);
    EXPECT_EQ(list_->editRow, 0) << "Tab on the last row only commits";
    EXPECT_FALSE(ViewIsVisible(list_->editField));

    ListBoxBeginEdit(list_, 1);
    ListBoxOnEditEnd(list_, 0x12);
    EXPECT_EQ(list_->editRow, 0) << "Backtab on the first row only commits";
    ListBoxBeginEdit(list_, 2);
    ListBoxOnEditEnd(list_, 0x12);
    EXPECT_EQ(list_->editRow, 1) << "Backtab opens the row before";
    ASSERT_TRUE(TextViewKeyPress(list_->editField, Key(13)));
    EXPECT_EQ(list_->editRow, 0) << "Return only ends the edit";
    // Unchanged texts are committed as well. The six are 3=THREE, 4=four, 5=five, 1=one, 2=two and
    // 1=one.
    EXPECT_EQ(commits_.size(), 6u);
    EXPECT_EQ(commits_.back(), "1=one");
}

TEST_F(EditList, EditsEndByClicksAndEnterAndOverlongTextsAreNotCommitted) {
    ListBoxBeginEdit(list_, 2);
    ListBoxOnMouseDown(list_, Cell(list_, 1, 2), 1);
    EXPECT_EQ(list_->editRow, 2) << "a click into the edited cell belongs to the field";
    ListBoxOnMouseDown(list_, Cell(list_, 0, 4), 1);
    EXPECT_EQ(list_->editRow, 0) << "a click elsewhere ends the edit";
    EXPECT_NE(ListBoxMarkRow(list_, 4, 1), 0) << "and does what it does";

    ListBoxBeginEdit(list_, 5);
    // A result of 0 means the list did not take the key; the Command-A test expects a nonzero
    // result for a key it handled.
    EXPECT_EQ(ListBoxOnKeyDown(list_, Key('7')), 0u) << "typing goes to the field";
    ListBoxOnKeyDown(list_, Key(3));
    EXPECT_EQ(list_->editRow, 0) << "Enter ends the edit in a list with an edit field";

    // Counted here so the check does not depend on how many commits the steps above made.
    size_t before = commits_.size();
    ListBoxBeginEdit(list_, 3);
    Type(std::string(250, 'x'));
    ListBoxEndEdit(list_);
    EXPECT_EQ(commits_.size(), before) << "250 bytes do not fit the commit buffer";
    EXPECT_FALSE(ViewIsVisible(list_->editField)) << "the field closes all the same";
    // The row opens again after the refused text, and 249 bytes, one fewer than before, is the
    // longest length that gets through.
    ListBoxBeginEdit(list_, 3);
    Type(std::string(249, 'y'));
    ListBoxEndEdit(list_);
    ASSERT_EQ(commits_.size(), before + 1);
    EXPECT_EQ(texts_[3].size(), 249u);

    texts_[4].clear();
    EXPECT_EQ(ListBoxBeginEdit(list_, 4), 0) << "a row without text does not open";
    EXPECT_EQ(list_->editRow, 0);
}

TEST_F(EditList, CommandKeysActOnTheFieldAndTheCursorFollowsTheColumn) {
    ListBoxBeginEdit(list_, 2);
    // The selection is emptied first, so that the three selected characters of "two" can only come
    // from Command-A.
    TextViewSetSelection(list_->editField, 0, 0);
    EXPECT_NE(ListBoxOnKeyDown(list_, Key('a', WinModCommand)), 0u);
    int start = -1, end = -1;
    TextViewGetSelection(list_->editField, &start, &end);
    EXPECT_EQ(end - start, 3) << "Command-A selects the field's text";
    EXPECT_EQ(ListBoxMarkOrdinal(list_, 5), 0) << "and marks no row";
    ListBoxEndEdit(list_);

    // These points are measured from the scroll view's frame, unlike those from Cell, which are
    // relative to the list view. With widths of 28, 200 and 40, the offsets 14, 100 and 250 fall
    // in columns 0, 1 and 2, and -5 lies left of the list.
    GfxRect frame = ViewGetFrame(list_->scrollView);
    struct Case {
        const char* what;
        double x, y;
        int32_t cursor;
    } cases[] = {
        {"the check box column", frame.x + 14, frame.y + 10, 10},
        {"the editable text", frame.x + 100, frame.y + 10, 4},
        {"the drag grip", frame.x + 250, frame.y + 10, 9},
        {"beside the list", frame.x - 5, frame.y + 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListBoxSetCursor(list_, GfxPoint{c.x, c.y}), c.cursor) << c.what;
    // Read after the loop, so it matches the last case, the point beside the list; reordering the
    // cases would change what is expected here.
    EXPECT_EQ(CurrentCursorId, 0);
}
