// The export dialogs answered by scripted users: the page range of the exports (all pages in use, or a typed range
// whose end is raised to its start while the dialog stays open, typed numbers choosing "From:" and kept below the
// highest page), the export format with its title, Cancel writing nothing, and pictures in three languages.
#include "ui/export_dialogs.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"
#include "support/test_paths.h"

namespace {

// Answers the export dialogs as a user would and checks what they write back. Each test queues a
// DialogScript and then calls the dialog's run function, which returns 1 after OK and 0 after
// Cancel; the script works on the open dialog through the tags of its controls. Values needed
// after the run are copied into locals of the test while the window still exists. The project
// fixture supplies pages 2, 5 and 9, on which the expected page numbers rest.
View* Field(Win* dialog, int64_t tag) {
    return ViewFindByTag(WinGetContentView(dialog), tag);
}

// One typed character at the end of the rest of the text, as a key press is.
void Type(Win* dialog, int64_t tag, const std::string& text) {
    // The text must hold at least one character, since the last one is split off and inserted
    // separately.
    View* field = Field(dialog, tag);
    ASSERT_NE(field, nullptr);
    std::string before = text.substr(0, text.size() - 1);
    ControlSetText(field, before);
    // An empty selection at the end makes the insertion append. For "50" the field is first set to
    // "5", then the caret goes to position 1 and "0" is inserted there.
    TextViewSetSelection(field, int(before.size()), int(before.size()));
    // Inserted through the text view rather than set, so the field reacts as it does to typing:
    // the radio row switches and the number is limited.
    TextViewInsert(field, text.substr(text.size() - 1));
}

class ExportDialogs : public ProjectTest {
protected:
    // The pages can only be added once the base class has set up its project. The gaps between 2,
    // 5 and 9 tell pages in use apart from a plain count of three.
    void SetUp() override {
        ProjectTest::SetUp();
        for (int16_t n : {2, 5, 9})
            AddPage(n);
    }
    // A member, so the language is in force as soon as the fixture is constructed, before SetUp
    // runs, and stays so until the fixture is destroyed.
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(ExportDialogs, AllPagesAreThePagesInUse) {
    PageRangeRecord range{5, 5, 9};
    // Confirms without touching a control, so the choice the dialog opens with must be all pages.
    // The first page then changes from the stored 5 to 2, the lowest in use.
    DialogScript({[](Win* d) { ControlClick(WinGetDefaultButton(d)); }, 0});
    EXPECT_EQ(DialogRunPageRange(range, 8250), 1);
    EXPECT_EQ(range.first, 2);
    EXPECT_EQ(range.last, 9);
}

TEST_F(ExportDialogs, ATypedRangeChoosesFromAndItsEndIsRaisedToItsStart) {
    PageRangeRecord range{5, 5, 9};
    // No column has the value -1, so the check below fails if the script never got as far as
    // reading the row.
    int radio = -1;
    std::string clamped, raised;
    bool stayed = false;
    DialogScript({[&](Win* d) {
                      // Tag 8 is the start of the range, tag 10 its end and tag 6 the row that
                      // chooses between all pages and a range.
                      Type(d, 8, "7");
                      radio = DialogGetRadioColumn(WinGetContentView(d), 6);
                      // 50 is above page 9, the highest in use, and the field is cut to "9" during
                      // typing, before OK is clicked.
                      Type(d, 10, "50");
                      clamped = ControlGetText(Field(d, 10));
                      // 3 is a possible number but lies before the start, 7. It stays in the field
                      // until OK is clicked.
                      Type(d, 10, "3");
                      // Read right before the click, so a beep caused by the typing above does not
                      // count.
                      uint32_t before = WinBeepCount();
                      ControlClick(WinGetDefaultButton(d));
                      // The first OK is refused: the dialog beeps, stays open and raises the end
                      // from 3 to 7. Only the second OK, with 8 as the end, closes it and gives 7
                      // to 8.
                      stayed = DialogIsRunning(d) && WinBeepCount() > before;
                      raised = ControlGetText(Field(d, 10));
                      Type(d, 10, "8");
                      ControlClick(WinGetDefaultButton(d));
                  },
                  0});
    EXPECT_EQ(DialogRunPageRange(range, 8251), 1);
    EXPECT_EQ(radio, 1) << "typing a number chooses From:";
    EXPECT_EQ(clamped, "9") << "no page above the highest in use";
    EXPECT_TRUE(stayed);
    EXPECT_EQ(raised, "7");
    EXPECT_EQ(range.first, 7);
    EXPECT_EQ(range.last, 8);

    PageRangeRecord kept{5, 5, 9};
    DialogScript({[](Win* d) {
                      // Changes the start from 5 to 1 so that there is something to lose: the
                      // record must still hold 5 after Cancel.
                      Type(d, 8, "1");
                      ControlClick(WinGetCancelButton(d));
                  },
                  0});
    EXPECT_EQ(DialogRunPageRange(kept, 8252), 0);
    EXPECT_EQ(kept.first, 5) << "Cancel writes nothing";
}

TEST_F(ExportDialogs, TheExportFormatIsTheChosenRowAndTheTitleSaysForWhom) {
    struct Case {
        const char* what;
        int32_t dialog, forAll, row;
        const char* title;
    } cases[] = {
        {"one schematic, DXF", 8260, 0, 2, "Export Format"},
        {"every symbol, PDF", 8270, 1, 1, "Export Format for all Symbols"},
    };
    for (const Case& c : cases) {
        // The stored format, 3, differs from the rows chosen below, 2 and 1, so the value shown at
        // the start and the value written by OK cannot be mistaken for each other.
        ExportFormatRecord record{{0, 0, 0}, 3};
        std::string title;
        int shown = -1;
        DialogScript({[&](Win* d) {
                          // Title and row are read before the click on OK, because that click ends
                          // the dialog.
                          title = WinGetTitle(d);
                          shown = DialogGetRadioColumn(WinGetContentView(d), 6);
                          DialogSelectRadio(d, 6, c.row, 0);
                          ControlClick(WinGetDefaultButton(d));
                      },
                      0});
        EXPECT_EQ(DialogRunExportFormat(record, c.dialog, c.forAll), 1) << c.what;
        EXPECT_EQ(shown, 3) << c.what << ": the stored format is shown";
        EXPECT_EQ(record.format, c.row) << c.what;
        EXPECT_EQ(title, c.title) << c.what;
    }
}

TEST_F(ExportDialogs, EveryExportDialogIsPicturedInEachLanguage) {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
    // Does nothing if the folder is already there, so the test can be repeated.
    std::filesystem::create_directories(folder);
    struct Language {
        const char* name;
        uint16_t code;
    } languages[] = {{"de", kLanguageGerman}, {"en", kLanguageEnglish}, {"fr", kLanguageFrench}};
    // The shots refer to these two records and share them across the languages. Each dialog is
    // left with Cancel, so a range shot does not alter the input of the next one.
    PageRangeRecord range{2, 5, 9};
    ExportFormatRecord format{{0, 0, 0}, 1};
    struct Shot {
        const char* name;
        std::function<void()> run;
    } shots[] = {
        {"export_range_8250", [&] { (void)DialogRunPageRange(range, 8250); }},
        {"export_range_8252", [&] { (void)DialogRunPageRange(range, 8252); }},
        {"export_format_8260", [&] { (void)DialogRunExportFormat(format, 8260, 0); }},
        {"export_format_8270", [&] { (void)DialogRunExportFormat(format, 8270, 1); }},
    };
    for (const Language& language : languages) {
        // Lives for one round of the loop and lies on top of the fixture's English. It must be in
        // place before the dialog is run, as the titles are chosen while the dialog is built.
        Override<uint16_t> ui(UILanguages[0], language.code);
        for (const Shot& shot : shots) {
            // Four dialogs in three languages give twelve files, such as export_range_8250_de.png.
            std::string path = (folder / (std::string(shot.name) + "_" + language.name + ".png")).string();
            bool written = false;
            DialogScript({[&](Win* d) {
                              // The window is shown and its pending events are handled first, so
                              // that it has been drawn when the picture is taken.
                              WinShow(d);
                              WinProcessEvents();
                              written = WriteWindowPNG(d, path);
                              ControlClick(WinGetCancelButton(d));
                          },
                          0});
            // The script queued just above answers this run; the order must not be turned round,
            // or the dialog would wait for a user.
            shot.run();
            EXPECT_TRUE(written) << path;
        }
    }
}
