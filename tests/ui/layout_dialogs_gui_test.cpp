// The layout dialogs answered by scripted users: the multi-line count and offsets with their filters, corrections
// and default buttons; a new list's columns ticked and put in order; a list table's settings with the list-choice
// pop-up of every list kind; the circuit-path division with its shifted beginning and steppers; Cancel writes
// nothing; and a picture of every dialog in German, English and French written to the build folder.
#include "ui/layout_dialogs.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device_tags.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/status.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/list_table.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"
#include "ui/list_box.h"

namespace {

// Deletes the whole text as the user would.
void Erase(Win* dialog, int64_t tag) {
    View* field = Control(dialog, tag);
    ASSERT_NE(field, nullptr);
    // Inserting an empty text over a full selection is a user's edit, so the field's filter runs
    // on it as it does on typed keys.
    TextViewSetSelection(field, 0, int(ControlGetText(field).size()));
    TextViewInsert(field, "");
}

class LayoutDialogs : public ProjectTest {
protected:
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    // Overriding the preferences with their present values changes nothing at first. It is there
    // to bring them back after a test that clicks Save as Default.
    Override<int32_t> lineCount_{prf.PrfLineCount, prf.PrfLineCount};
    Override<PrfPoint> lineDelta_{prf.PrfLineDelta, prf.PrfLineDelta};
};

ListBox* ListOf(Win* dialog) {
    // The result is null for a dialog without such a list, which the picture test at the end
    // relies on.
    return ListBoxOfView(Control(dialog, FourCC("List")));
}

// Gives the centre of a cell in the list's own coordinates. Columns count from 0 and rows from 1:
// row 6 lies at 5.5 row heights, and column 3 at the widths of columns 0 to 2 plus half its own.
GfxPoint Cell(const ListBox* list, int32_t column, int32_t row) {
    double x = 0;
    for (int32_t c = 0; c < column; ++c)
        x += ListBoxGetColumnWidth(list, c);
    return GfxPoint{x + ListBoxGetColumnWidth(list, column) / 2.0, (row - 0.5) * list->rowHeight};
}

} // namespace

TEST_F(LayoutDialogs, TheLineCountKeepsOneDigitFromOneToNine) {
    // A rejected character beeps and the field falls back to 1. Emptying the field also gives 1,
    // and a second digit is dropped, but neither of them beeps.
    struct Case {
        const char* what;
        const char* keys; // nullptr: the text is deleted
        const char* shown;
        bool beeps;
    } cases[] = {
        {"a digit", "5", "5", false}, {"an emptied field", nullptr, "1", false},
        {"a zero", "0", "1", true},   {"a second digit", "12", "1", false},
        {"a letter", "x", "1", true},
    };
    for (const Case& c : cases) {
        MultiLineRecord record{20, 20, 0, 3, 1};
        std::string shown;
        uint32_t beeps = 0;
        // The script is handed over before the dialog is opened, because the dialog call returns
        // only once the script has answered it.
        DialogScript({[&](Win* d) {
                          // The beep counter runs on through the whole process, so only the
                          // difference across the edit counts.
                          uint32_t before = WinBeepCount();
                          if (c.keys)
                              TypeKeys(d, 6, c.keys);
                          else
                              Erase(d, 6);
                          beeps = WinBeepCount() - before;
                          // The field is read before Cancel, while the dialog still exists.
                          shown = Text(d, 6);
                          PressCancel(d);
                      },
                      0});
        EXPECT_EQ(DialogMultiLine(record, 8380), 0) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(beeps > 0, c.beeps) << c.what;
        EXPECT_EQ(record.count, 3) << c.what << ": Cancel writes nothing";
    }
}

TEST_F(LayoutDialogs, OffsetsAreShownInTheDrawingUnitAndCorrectedIntoTheirRange) {
    // The record holds drawing units, four to a millimetre: 20 is shown as 5 and 8 as 2.
    MultiLineRecord record{20, 8, 0, 3, 2}; // millimetres
    std::string dx, dy, standardX, standardY, corrected;
    bool stayed = false;
    uint32_t beeps = 0;
    DialogScript({[&](Win* d) {
                      dx = Text(d, 7);
                      dy = Text(d, 8);
                      ControlClick(Control(d, 3));
                      standardX = Text(d, 7);
                      standardY = Text(d, 8);
                      // An offset of 0 is below the range. The first OK raises it to one unit,
                      // beeps once and keeps the dialog open so that the user sees the correction.
                      // Only the second OK closes it.
                      TypeKeys(d, 7, "0");
                      uint32_t before = WinBeepCount();
                      PressOK(d);
                      beeps = WinBeepCount() - before;
                      stayed = DialogIsRunning(d);
                      corrected = Text(d, 7);
                      TypeKeys(d, 6, "4");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogMultiLine(record, 8380), 1);
    EXPECT_EQ(dx, "5");
    EXPECT_EQ(dy, "2");
    EXPECT_EQ(standardX, "5") << "Standard is 20 units, 5 mm";
    EXPECT_EQ(standardY, "5");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(corrected, "0.25") << "one unit in millimetres";
    EXPECT_FLOAT_EQ(record.factor, 4);
    EXPECT_FLOAT_EQ(record.dx, 1);
    // The Standard button had replaced the original 8, so dy comes back as 20 units although
    // nothing was typed into that field.
    EXPECT_FLOAT_EQ(record.dy, 20);
    EXPECT_EQ(record.count, 4);

    // This record uses the other unit setting, in which the numbers typed are stored without
    // conversion. The 500 is cut to the upper limit of 400 before it is saved as the default.
    MultiLineRecord points{30, 30, 0, 2, 1};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 8, "500");
                      TypeKeys(d, 6, "7");
                      ControlClick(Control(d, 4));
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogMultiLine(points, 8380), 0);
    EXPECT_EQ(prf.PrfLineCount, 7) << "Save as Default stores at once, also when cancelled afterwards";
    EXPECT_FLOAT_EQ(prf.PrfLineDelta.x, 30);
    EXPECT_FLOAT_EQ(prf.PrfLineDelta.y, 400) << "stored as corrected";
    EXPECT_EQ(points.count, 2) << "the record is left alone on Cancel";
    EXPECT_FLOAT_EQ(points.dy, 30);
}

TEST_F(LayoutDialogs, ANewListTakesTheTickedColumnsInTheirShownOrder) {
    int32_t n = ListGetTemplate(0xA00);
    ASSERT_GE(n, 6);
    // A copy of the template is needed because the dialog puts its answer into the same
    // ListTemplate array. Entries there start at index 1, so `defaults[k]` is the column shown in
    // row k + 1.
    std::vector<uint32_t> defaults(ListTemplate + 1, ListTemplate + 1 + n);

    // OK with nothing ticked gives 0, the same answer as Cancel.
    DialogScript({[&](Win* d) { PressOK(d); }, 0});
    EXPECT_EQ(DialogNewList(0xA00, 8430), 0) << "no column ticked";

    std::vector<std::string> titles;
    DialogScript({[&](Win* d) {
                      ListBox* list = ListOf(d);
                      ASSERT_NE(list, nullptr);
                      for (int32_t r = 1; r <= 2; ++r) {
                          std::string text;
                          if (ListBoxCellText && ListBoxCellText(list, r, 1, text)) titles.push_back(text);
                      }
                      // Clicks in column 0 tick rows 2, 4 and 6.
                      for (int32_t row : {2, 4, 6})
                          ListBoxOnMouseDown(list, Cell(list, 0, row), 1);
                      // Pressing in column 3 of row 6 starts a drag, and releasing on row 1 moves
                      // that row to the top. The ticked rows then read 6, 2, 4 in their old
                      // numbers, which are `defaults[5]`, `defaults[1]` and `defaults[3]`.
                      ListBoxOnMouseDown(list, Cell(list, 3, 6), 1);
                      ListBoxOnMouseDragged(list, Cell(list, 1, 1));
                      ListBoxOnMouseUp(list, Cell(list, 1, 1));
                      PressOK(d);
                  },
                  0});
    // The result is the number of columns chosen. It is asserted, since the entries compared below
    // are valid only up to that number.
    ASSERT_EQ(DialogNewList(0xA00, 8430), 3);
    EXPECT_EQ(ListTemplate[1], defaults[5]) << "the third ticked column, dragged to the top";
    EXPECT_EQ(ListTemplate[2], defaults[1]);
    EXPECT_EQ(ListTemplate[3], defaults[3]);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_FALSE(titles[0].empty());
    EXPECT_NE(titles[0], titles[1]);

    // Command-A is sent to the list first, to show that Cancel gives 0 whatever was done to the
    // rows before.
    DialogScript({[&](Win* d) {
                      WinKeyEvent key;
                      key.character = 'a';
                      key.modifiers = WinModCommand;
                      ListBoxOnKeyDown(ListOf(d), key);
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogNewList(0xA00, 8430), 0) << "Cancel gives no columns";
}

TEST_F(LayoutDialogs, TheListChoiceOfEveryKindIsCheckedAndReadBack) {
    // Strips, the input/output device and the locations must exist before a menu is built, because
    // the pop-up offers one item for each of them.
    KenRecord strip{};
    strip.kind = 0x300 | 24;
    uint32_t x1 = KenAdd(strip, S("X1"));
    uint32_t x2 = KenAdd(strip, S("X2"));
    KenRecord plc{};
    plc.kind = 0x600 | 1;
    uint32_t a1 = KenAdd(plc, S("A1"));
    AddOrt("S1");
    AddOrt("S2");
    // `checked` counts menu items from 1, `chosen` from 0. For the second strip item 4 is checked,
    // which is X2, and chosen 2 means item 3, which is X1.
    struct Case {
        const char* what;
        uint32_t kind, mode, ref;
        int count, checked;
        int chosen;
        uint32_t readMode, readRef;
    } cases[] = {
        {"devices, only marked", 0x500, 1, 7, 4, 3, 3, 2, 7},
        {"devices, all", 0x500, 0, 7, 4, 1, 2, 1, 7},
        {"terminals of the second strip", 0x600, 16, x2, 4, 4, 2, 16, x1},
        {"terminals, all", 0x600, 16, x2, 4, 4, 0, 16, 0},
        {"inputs and outputs", 0x900, 16, 0, 3, 1, 2, 16, a1},
        {"parts, only marked", 0xA00, 1, 0, 2, 2, 0, 0, 0},
        {"components of a location", 0xC00, 32, 2, 2, 2, 0, 32, 1},
        {"connections", 0xE00, 0, 5, 1, 1, 0, 16, 0},
        {"pages", 0x100, 3, 5, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Every case needs a fresh record, since reading the choice back overwrites its mode and
        // reference.
        ListTableRecord record{c.kind, c.mode, c.ref, 1, 10, 12, 10};
        Menu* menu = ListChoicePopupCreate(641, record);
        ASSERT_NE(menu, nullptr) << c.what;
        EXPECT_EQ(MenuCountItems(menu), c.count) << c.what;
        // Stays 0 if no item is checked, and would give the last one if several were.
        int checked = 0;
        for (int i = 1; i <= MenuCountItems(menu); ++i)
            if (MenuItemGetState(MenuGetItem(menu, i)) != 0) checked = i;
        EXPECT_EQ(checked, c.checked) << c.what;
        ListChoiceRead(record, menu, c.chosen);
        EXPECT_EQ(record.choiceMode, c.readMode) << c.what;
        EXPECT_EQ(record.choiceRef, c.readRef) << c.what;
        MenuRelease(menu);
    }
}

TEST_F(LayoutDialogs, AListTableKeepsItsHeightsInRangeAndReadsItsSettings) {
    // The kind word carries the list kind together with option bits: 0xA00 is the parts list and
    // 0x1000 the frame. Bit 0x20 belongs to no control used here and is gone after OK.
    ListTableRecord record{0xA00 | 0x1000 | 0x20, 0, 0, 1, 10, 12, 10};
    std::string corrected;
    bool stayed = false;
    uint32_t beeps = 0;
    std::string title;
    DialogScript({[&](Win* d) {
                      title = WinGetTitle(d);
                      // A title height of 120 is above the limit. As with the offsets, the first
                      // OK corrects it to 99, beeps once and leaves the dialog open, and the
                      // second OK accepts.
                      TypeKeys(d, 25, "120");
                      uint32_t before = WinBeepCount();
                      PressOK(d);
                      beeps = WinBeepCount() - before;
                      stayed = DialogIsRunning(d);
                      corrected = Text(d, 25);
                      TypeKeys(d, 14, "3");
                      TypeKeys(d, 16, "20");
                      ControlClick(Control(d, 21));
                      ControlClick(Control(d, 23));
                      // The pop-up index counts from 0, so 1 picks the second entry, which is read
                      // back as mode 1.
                      DialogSetPopupIndex(Content(d), 12, 1);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunListTable(record, 8440), 1);
    EXPECT_EQ(title, "Change Parts list");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(corrected, "99");
    EXPECT_EQ(record.kind, 0xA00u | 0x4000u) << "frame unticked, row lines ticked, other bits dropped";
    EXPECT_EQ(record.choiceMode, 1u);
    EXPECT_EQ(record.firstRow, 3);
    EXPECT_EQ(record.rowCount, 20);
    EXPECT_FLOAT_EQ(record.titleHeight, 99);
    EXPECT_FLOAT_EQ(record.rowHeight, 10);

    ListTableRecord kept{0x500, 0, 0, 1, 10, 12, 10};
    DialogScript({[&](Win* d) {
                      TypeKeys(d, 27, "4");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunListTable(kept, 8440), 0);
    EXPECT_FLOAT_EQ(kept.rowHeight, 10);
}

TEST_F(LayoutDialogs, FewerThanTenPathsShowTheBeginningOnePathFurther) {
    // 1000 / 200 is five paths, so the beginning is shown one width further: (40 + 200) / 4 = 60
    // mm. With ten paths it is shown as it is, 40 / 4 = 10 mm. A step is 5 mm at scale 4 and 10 mm
    // at scale 8, while a millimetre remains 4 units in both.
    struct Case {
        const char* what;
        float beginning, width, drawingWidth;
        float scale;
        const char* shownBeginning;
        const char* afterStep; // the beginning after one step up
        float okBeginning;
    } cases[] = {
        {"five paths on 1000 units", 40, 200, 1000, 4, "60mm", "65mm", 60},
        {"ten paths on 1000 units", 40, 100, 1000, 4, "10mm", "15mm", 60},
        {"ten paths on a wide drawing", 40, 200, 2000, 8, "10mm", "20mm", 80},
    };
    for (const Case& c : cases) {
        // The last field, the scale, goes in as 0 and is worked out by the dialog from the width
        // of the drawing.
        PathRecord record{c.beginning, c.width, c.drawingWidth, 0};
        std::string shown, stepped, width;
        DialogScript({[&](Win* d) {
                          shown = Text(d, 6);
                          width = Text(d, 8);
                          ControlClick(Control(d, 10));
                          stepped = Text(d, 6);
                          PressOK(d);
                      },
                      0});
        EXPECT_EQ(DialogPfad(record, 8460), 1) << c.what;
        EXPECT_FLOAT_EQ(record.scale, c.scale) << c.what;
        EXPECT_EQ(shown, c.shownBeginning) << c.what;
        EXPECT_EQ(stepped, c.afterStep) << c.what;
        // OK takes the added width off again. In the first case 65 mm is 260 units, and 260 - 200
        // = 60 is stored.
        EXPECT_FLOAT_EQ(record.beginning, c.okBeginning) << c.what;
        EXPECT_FLOAT_EQ(record.width, c.width) << c.what;
    }
    // On a drawing too narrow for the smallest step the width can stand at 0: OK is refused, the dialog stays open
    // and the record keeps its values.
    PathRecord narrow{0, 0, 4, 0};
    uint32_t beeps = WinBeepCount();
    // Cancel follows in the same script step because the refused OK leaves the dialog running, and
    // something has to close it.
    DialogScript({[&](Win* d) {
                      PressOK(d);
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogPfad(narrow, 8460), 0) << "a width of 0 is no answer";
    EXPECT_GT(WinBeepCount(), beeps);
    EXPECT_FLOAT_EQ(narrow.width, 0);
    // A stepper changes the fields only. Without OK neither the beginning nor the width reaches
    // the record.
    PathRecord kept{40, 200, 1000, 0};
    DialogScript({[&](Win* d) {
                      ControlClick(Control(d, 11));
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogPfad(kept, 8460), 0);
    EXPECT_FLOAT_EQ(kept.beginning, 40);
    EXPECT_FLOAT_EQ(kept.width, 200);
}

TEST_F(LayoutDialogs, ReturnAndEscapeAnswerOkAndCancelAndEveryDialogIsPicturedInEachLanguage) {
    MultiLineRecord lines{20, 20, 0, 3, 2};
    ListTableRecord table{0x500 | 0x1000, 0, 0, 1, 10, 12, 10};
    PathRecord path{40, 200, 1000, 0};
    // Each entry pairs a picture name with a call that opens the dialog. The calls capture the
    // records above by reference and are run more than once, so the records must outlive both
    // helpers.
    const ShownDialog runs[] = {
        {"multi_line_8380", [&] { return DialogMultiLine(lines, 8380); }},
        {"new_list_8430", [&] { return DialogNewList(0x500, 8430); }},
        {"list_table_8440", [&] { return DialogRunListTable(table, 8440); }},
        {"circuit_path_8460", [&] { return DialogPfad(path, 8460); }},
    };
    ExpectCancelGivesZero(runs);
    WriteDialogPictures(runs, [](Win* d) {
        // Only the dialog with a list has rows to mark. The others give null here and are pictured
        // as they open.
        if (ListBox* list = ListOf(d)) {
            ListBoxMarkRow(list, 2, 2);
            ListBoxMarkRow(list, 3, 2);
        }
    });
}
