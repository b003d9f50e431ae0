// The column assignment dialog of the article import: the line it shows, the column map its OK makes, and an
// import through it: columns dragged onto fields, the encoding chosen, the title line kept or skipped, and the
// dialog shown for known titles while Shift is held. Pictures in German and English.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "library/article_import.h"
#include "library/articles.h"
#include "lists/article_import_dialog.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "shell/preferences.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"
#include "ui/list_box.h"

namespace {

// Sets up an import without touching the disk: the path is just a name here, and the bytes are put
// in by hand. They go in after ArtImportBegin and before ArtImportRecognise, so that the
// recognition has them to work on.
ArtImport Context(const std::string& bytes) {
    ArtImport context;
    ArtImportBegin(context, "/tmp/articles.csv");
    context.bytes.assign(bytes.begin(), bytes.end());
    ArtImportRecognise(context);
    return context;
}

// A point of the column list's view over row `row` of the field list: the field list's frame starts at x 20, the
// column list's at 400, both at the same height.
GfxPoint OverField(int32_t row) {
    // The drag is tracked in the column list's coordinates, so a point 200 to the right of the
    // field list's edge gets x -180. Rows are 20 high and counted from 1: the middle of row 4 is
    // at y 70.
    return GfxPoint{20 + 200 - 400, (row - 0.5) * 20};
}

// Drags row `column` of the column list onto row `row` of the field list.
void Drag(int32_t column, int32_t row) {
    // The list belongs to the dialog on screen, so Drag is called from inside a dialog script. A
    // failed ASSERT leaves just this helper; the script that called it runs on.
    ListBox* columns = ArtImportDialogColumnList();
    ASSERT_NE(columns, nullptr);
    // The moves are queued before the press, because ListBoxOnMouseDown itself follows the mouse
    // until the button is released.
    WinScriptTracking({{WinTrackMouseDragged, OverField(row)}, {WinTrackMouseUp, OverField(row)}});
    ListBoxOnMouseDown(columns, GfxPoint{80, (column - 0.5) * 20}, 1);
}

// Turns a field number into its 1-based row in the dialog, so the tests do not depend on the order
// of the rows. The table counts from 0, hence row - 1; the result 0 is no row.
int32_t FieldRow(int32_t field) {
    for (int32_t row = 1; row <= 20; ++row)
        if (kArtImportDialogFields[row - 1] == field) return row;
    return 0;
}

std::string Field(int32_t index, int32_t field) {
    ShortString s;
    ArtGetFieldAt(s, index, field);
    return Str(s);
}

// Each test starts with default preferences, an English interface and an empty article table. The
// assignment hook is replaced for the length of the test, so a dialog is let through just when a
// script waits to answer it.
class ImportDialog : public ::testing::Test {
protected:
    void SetUp() override {
        PrfSetDefaults(prf);
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        // A dialog that no test answers would wait for a user: it counts as a failure instead.
        saved = ArtImportSetAssignHook([](ArtImport& context) {
            // With a script left the real dialog runs and the script drives it. Otherwise the test
            // fails, and the false returned is the same answer that Cancel gives.
            if (DialogScriptedLeft() == 0) {
                ADD_FAILURE() << "the assignment dialog was not expected here";
                return false;
            }
            return ArtImportDialog(context);
        });
    }
    void TearDown() override {
        ArtImportSetAssignHook(saved);
        // Ends a scripted Shift key even when a failed ASSERT has left the test before its own
        // reset.
        WinScriptModifiers(-1);
        ArtFree();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder / name;
        // Binary mode keeps bytes such as 0x8A and the line ends as given. The temporary stream is
        // closed at the end of the statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    ArtImportAssignHook saved = nullptr;
    TempFolder folder;
};

} // namespace

TEST(ImportDialogLine, TheShownLineIsReadFromTheFileByItsNumber) {
    std::string wide;
    for (int i = 1; i <= 70; ++i)
        wide += "c" + std::to_string(i) + (i < 70 ? ";" : "\n");
    struct Case {
        std::string bytes;
        int32_t line;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"a;b;c\n1;2;3\n", 0, {"a", "b", "c"}},
        {"a;b;c\n1;2;3\n", 1, {"a", "b", "c"}},
        {"a;b;c\n1;2;3\n", 2, {"1", "2", "3"}},
        {"a;b;c\n1;2;3\n", 3, {}},
        {"a;b;c\n1;2;3\n", 99, {}},
        {"a;b\n1;;3", 2, {"1", "", "3"}},
        {"\"x;y\";z;w\n", 1, {"x;y", "z", "w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + " line " + std::to_string(c.line));
        ArtImport context = Context(c.bytes);
        EXPECT_EQ(ArtImportReadLine(context, c.line), c.fields);
    }
    ArtImport context = Context(wide);
    std::vector<std::string> fields = ArtImportReadLine(context, 1);
    // The line has 70 fields, so c64 to c70 are dropped. ASSERT stops the test here on a wrong
    // size, before back() could be called on an empty vector.
    ASSERT_EQ(fields.size(), 63u) << "at most 63 columns are shown";
    EXPECT_EQ(fields.back(), "c63");
}

TEST(ImportDialogLine, OkMakesTheColumnMapWithTheLaterRowWinningASharedColumn) {
    ArtImport context = Context("a;b;c\n");
    // Both option bits and one map entry are set beforehand, so the checks below show that they
    // are really cleared and not just left at zero.
    context.options = kArtImportAsRead | kArtImportSkipFirstLine;
    context.columnMap[5] = 7;
    // Indexed by dialog row, with the 1-based column as value and 0 for none. The column map is
    // the reverse: indexed by column from 0, with the field number as value. So column 3 on the
    // row of field 6 becomes columnMap[2] == 6.
    int32_t assigned[kFieldAssignSize] = {};
    assigned[FieldRow(4)] = 3; // the key (row 2) and the number (row 4) take column 3
    assigned[FieldRow(6)] = 3;
    assigned[FieldRow(9)] = 1;
    ArtImportApplyAssignments(context, assigned, false, kTextEncodingMacRoman);
    EXPECT_EQ(context.columnMap[2], 6) << "the number's row comes later and wins";
    EXPECT_EQ(context.columnMap[0], 9);
    EXPECT_EQ(context.columnMap[5], 0) << "the map starts empty";
    EXPECT_EQ(context.options & (kArtImportAsRead | kArtImportSkipFirstLine), 0u);
    EXPECT_EQ(context.encoding, kTextEncodingMacRoman);
    // The same assignments again, now with the title line skipped: the bit cleared by the first
    // call has to come back.
    ArtImportApplyAssignments(context, assigned, true, kTextEncodingUTF8);
    EXPECT_EQ(context.options & kArtImportSkipFirstLine, kArtImportSkipFirstLine);
    EXPECT_EQ(context.encoding, kTextEncodingUTF8);
}

TEST_F(ImportDialog, ColumnsDraggedOntoFieldsImportInTheChosenEncodingWithTheTitleLineKeptOrSkipped) {
    // Titles no rule knows; "Sch\x8Atz" is "Schätz" in Mac OS Roman.
    std::string path = Write("odd.csv", "Code;Text;Amount\nK1;Sch\x8Atz;12,50\nF2;Fuse;3\n");
    std::vector<int32_t> before;
    // The script is queued first and runs while ArtImportTextFile waits in the dialog. It notes
    // the rows before the first drag, since each drag changes FieldAssign.
    DialogScript({[&](Win* d) {
                      for (int32_t row = 1; row <= 20; ++row)
                          before.push_back(FieldAssign[row]);
                      ListBox* columns = ArtImportDialogColumnList();
                      EXPECT_EQ(columns ? columns->rowCount : 0, 3);
                      Drag(1, FieldRow(4));
                      Drag(2, FieldRow(5));
                      Drag(3, FieldRow(9));
                      EXPECT_EQ(FieldAssign[FieldRow(4)], 1);
                      EXPECT_EQ(FieldAssign[FieldRow(9)], 3);
                      // Item 12 is the encoding pop-up, whose index 0 is Mac OS Roman, and item 10
                      // is the box that skips the title line. Both are set before OK, which takes
                      // over what the dialog holds at that moment.
                      DialogSetPopupIndex(Content(d), 12, 0);
                      ControlSetValue(Control(d, 10), 1);
                      PressOK(d);
                  },
                  0});
    AlertScript(1); // the counts
    ASSERT_EQ(ArtImportTextFile(path), 0);
    EXPECT_EQ(before, std::vector<int32_t>(20, 0)) << "every field starts unassigned";
    ASSERT_EQ(ArtIndexCount(), 2) << "the title line is skipped";
    // The index follows the order of the file here: K1 is at 1 although F2 would sort before it.
    EXPECT_EQ(Field(1, 4), "K1");
    EXPECT_EQ(Field(1, 5), "Sch\xC3\xA4tz") << "read as Mac OS Roman, stored as UTF-8";
    EXPECT_EQ(Field(1, 9), "12.50") << "the price's number rule applies";

    // Without the skip the title line is an article too, its key being a text.
    ArtFree();
    // A fresh table, or the articles of the first import would be counted again below.
    ArtCreateTable();
    ArtIndexRebuild();
    DialogScript({[&](Win* d) {
                      Drag(1, FieldRow(4));
                      ControlSetValue(Control(d, 10), 0);
                      DialogSetPopupIndex(Content(d), 12, 2);
                      PressOK(d);
                  },
                  0});
    AlertScript(1);
    ASSERT_EQ(ArtImportTextFile(path), 0);
    // Three lines give three articles: Code, K1 and F2. The title line comes first in the file and
    // so stands at index 1.
    ASSERT_EQ(ArtIndexCount(), 3);
    EXPECT_EQ(Field(1, 4), "Code");

    // Cancel imports nothing.
    ArtFree();
    ArtCreateTable();
    ArtIndexRebuild();
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    EXPECT_NE(ArtImportTextFile(path), 0);
    EXPECT_EQ(ArtIndexCount(), 0);
}

TEST_F(ImportDialog, KnownTitlesImportWithoutTheDialogUnlessShiftIsHeld) {
    std::string path = Write("known.csv", "Type;Price;Producer\nK1;12;Acme\n");
    // No dialog is scripted, so the fixture's hook would report a failure if the import asked for
    // the columns.
    AlertScript(1);
    ASSERT_EQ(ArtImportTextFile(path), 0);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(Field(1, 4), "K1");

    ArtFree();
    ArtCreateTable();
    ArtIndexRebuild();
    bool shown = false;
    std::vector<int32_t> before;
    DialogScript({[&](Win* d) {
                      shown = true;
                      for (int32_t row = 1; row <= 20; ++row)
                          before.push_back(FieldAssign[row]);
                      // Field 4, the key, stays without a column. The import still returns 0 but
                      // makes no article.
                      Drag(1, FieldRow(5)); // the type column read as the denotation
                      PressOK(d);
                  },
                  0});
    WinScriptModifiers(WinModShift);
    ASSERT_EQ(ArtImportTextFile(path), 0);
    WinScriptModifiers(-1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(before, std::vector<int32_t>(20, 0)) << "recognised titles do not pre-fill the dialog";
    EXPECT_EQ(ArtIndexCount(), 0) << "without a key column no article is made";
}

TEST_F(ImportDialog, PicturesInGermanAndEnglish) {
    std::string path = Write("Lieferant Müller.csv", "Code;Text;Amount\nK1;Sch\x8Atz;12,50\nF2;Fuse;3\n");
    std::filesystem::path out = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
    std::filesystem::create_directories(out);
    for (auto [code, name] : {std::pair{kLanguageGerman, "de"}, std::pair{kLanguageEnglish, "en"}}) {
        // Lies over the fixture's English setting and ends with each pass of the loop.
        Override<uint16_t> ui(UILanguages[0], code);
        std::string png = (out / (std::string("article_import_8230_") + name + ".png")).string();
        bool written = false;
        DialogScript({[&](Win* d) {
                          Drag(1, FieldRow(4));
                          Drag(2, FieldRow(5));
                          Drag(3, FieldRow(9));
                          DialogSetPopupIndex(Content(d), 12, 0);
                          // The window is shown and its pending events are handled before the
                          // shot, so that the picture has the dragged columns and the chosen
                          // encoding in it.
                          WinShow(d);
                          WinProcessEvents();
                          written = WriteWindowPNG(d, png);
                          PressCancel(d);
                      },
                      0});
        // The dialog is called directly, without the import around it; the file is read and
        // examined first because the dialog shows a line of it. Cancel makes it return false.
        ArtImport context;
        ArtImportBegin(context, path);
        ASSERT_EQ(ArtImportSniff(context), 0);
        EXPECT_FALSE(ArtImportDialog(context));
        // Stays false when the script never ran as well as when the picture could not be written.
        EXPECT_TRUE(written) << png;
    }
}
