// The page dialogs answered by scripted users over a project with pages: new and inserted page numbers checked
// against the pages in use and the largest page number (the message shown, the dialog kept open), the paper and
// orientation of a new page, move and delete ranges whose end is raised to their start, moves that would land on
// pages in use, the move check itself, and a picture of every dialog in German, English and French.
#include "ui/page_dialogs.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/project.h"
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

View* Content(Win* dialog) {
    return WinGetContentView(dialog);
}

View* Field(Win* dialog, int64_t tag) {
    return ViewFindByTag(Content(dialog), tag);
}

// As the user types: the field holds all but the last character and the last one is typed at its end (one edit,
// as a key press is); an empty text is typed by deleting a selected character.
void TypeOver(Win* dialog, int64_t tag, const std::string& text) {
    View* field = Field(dialog, tag);
    // A fatal assertion returns from this function only, so the script that called it goes on with
    // its next step.
    ASSERT_NE(field, nullptr);
    std::string before = text.empty() ? "5" : text.substr(0, text.size() - 1);
    ControlSetText(field, before);
    int end = int(before.size());
    TextViewSetSelection(field, text.empty() ? 0 : end, end);
    TextViewInsert(field, text.empty() ? "" : text.substr(text.size() - 1));
}

// Clicking OK does not have to end the dialog: when the input is refused it stays open, and
// scripts ask DialogIsRunning afterwards to tell the two apart.
void PressOK(Win* dialog) {
    ControlClick(WinGetDefaultButton(dialog));
}

// The project has pages 1 to 4 and 7, so 5, 6 and the numbers from 8 on are free. The expected
// refusals and moves in the tests below rest on this gap.
class PageDialogs : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        for (int16_t n : {1, 2, 3, 4, 7})
            AddPage(n);
    }
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(PageDialogs, PageNumberFieldsAreCorrectedAsTheyAreTyped) {
    // Zero and a letter become the lowest number, 1, and 1200 is cut to 999, each with a beep.
    // With "12345" the field already holds 1234 when the fifth digit is refused, and that text
    // stays although it is above 999: the correction acts on typed edits and not on text set by
    // ControlSetText.
    struct Case {
        const char* what;
        const char* typed;
        const char* shown;
        bool beeps;
    } cases[] = {
        {"a free number", "12", "12", false},
        {"zero", "0", "1", true},
        {"a letter", "x", "1", true},
        {"no text: left empty for the number the user is about to type", "", "", false},
        {"above the largest page number", "1200", "999", true},
        {"a fifth digit", "12345", "1234", true},
    };
    for (const Case& c : cases) {
        InsertPageRecord record{5};
        std::string shown;
        uint32_t beeps = 0;
        DialogScript({[&](Win* d) {
                          // The beep count keeps running, so only the difference across the typing
                          // belongs to this case.
                          uint32_t before = WinBeepCount();
                          TypeOver(d, 6, c.typed);
                          shown = ControlGetText(Field(d, 6));
                          beeps = WinBeepCount() - before;
                          // The dialog runs modally, so the script has to close it or the run
                          // below would not return.
                          ControlClick(WinGetCancelButton(d));
                      },
                      0});
        EXPECT_EQ(DialogRunInsertPage(record, 8110), 0) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(beeps > 0, c.beeps) << c.what;
        EXPECT_EQ(record.number, 5) << c.what << ": Cancel writes nothing";
    }
}

TEST_F(PageDialogs, ANewPageNumberInUseIsRefusedWithItsMessageAndTheDialogStays) {
    NewPageRecord record{5, 0};
    int alerts = 0;
    std::string message;
    AlertScriptWith([&](const AlertSpec& alert) {
        ++alerts;
        // The wording may be in either text of the alert, so the informative one is taken when
        // there is one and the main message otherwise.
        message = alert.informative.empty() ? alert.message : alert.informative;
        return 1;
    });
    bool stayed = false;
    DialogScript({[&](Win* d) {
                      TypeOver(d, 6, "3");
                      PressOK(d);
                      // This has to be asked between the two clicks on OK, because the second one,
                      // with the free number 6, closes the dialog.
                      stayed = DialogIsRunning(d);
                      TypeOver(d, 6, "6");
                      DialogSetPopupIndex(Content(d), 8, 2);
                      ControlClick(Field(d, 12));
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunNewPage(record, 8100), 1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(alerts, 1);
    EXPECT_NE(message.find("already assigned"), std::string::npos) << message;
    EXPECT_EQ(record.number, 6);
    EXPECT_EQ(record.format, 2 + 8) << "A2, landscape chosen by its picture";
}

TEST_F(PageDialogs, TheOrientationPicturesSelectTheirRadioButton) {
    // The format is the paper number plus 8 for landscape, so 8 | 1 is paper 1 in landscape and
    // opens with radio row 1. Clicking the portrait picture selects row 0 and leaves 1.
    NewPageRecord record{5, 8 | 1};
    int shownColumn = -1, afterPortrait = -1;
    DialogScript({[&](Win* d) {
                      shownColumn = DialogGetRadioRow(Content(d), 10);
                      ControlClick(Field(d, 11));
                      afterPortrait = DialogGetRadioRow(Content(d), 10);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunNewPage(record, 8100), 1);
    EXPECT_EQ(shownColumn, 1);
    EXPECT_EQ(afterPortrait, 0);
    EXPECT_EQ(record.format, 1) << "A3 portrait; other bits are dropped";
}

TEST_F(PageDialogs, MovedRangesMayNotLandOnPagesInUse) {
    // A range lands on target to target + last - first, and only pages outside the moved range
    // stand in its way. Pages 1 to 3 onto 2 to 4 fail on page 4 alone, as 2 and 3 move away
    // themselves. The result is the message number, or 0 when the move may go ahead; a reversed
    // range and a target beyond the page map also give 0.
    struct Case {
        const char* what;
        int32_t first, last, target;
        int32_t result;
    } cases[] = {
        {"pages 1 to 3 onto 2 to 4 with 4 in use", 1, 3, 2, 16645},
        {"pages 2 to 3 onto 5 to 6, both free", 2, 3, 5, 0},
        {"page 7 onto 4", 7, 7, 4, 16645},
        {"onto itself", 1, 3, 1, 0},
        {"a reversed range", 3, 1, 5, 0},
        {"past the page map", 7, 7, 20000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovePageCheckTarget(c.first, c.last, c.target), c.result) << c.what;
    // Overlapping moves pass when the pages above the range are free.
    EXPECT_EQ(MovePageCheckTarget(3, 4, 4), 0) << "page 5 is free";
}

TEST_F(PageDialogs, MoveAndDeleteRaiseAnEndBeforeTheStartAndMoveRefusesPagesInUse) {
    MovePageRecord move{1, 1, 1};
    std::string raised;
    bool stayedForRange = false, stayedForTarget = false;
    AlertScript(1);
    // It takes three clicks on OK. The first finds the end 2 before the start 3, raises it to 3
    // with a beep and stays open; the second is refused because page 7 is in use; the third, with
    // target 9, is accepted.
    DialogScript({[&](Win* d) {
                      TypeOver(d, 6, "3");
                      TypeOver(d, 8, "2");
                      TypeOver(d, 10, "7");
                      // The count is read after the fields are filled in, so a beep from typing
                      // cannot pass for the one that OK gives.
                      uint32_t before = WinBeepCount();
                      PressOK(d);
                      stayedForRange = DialogIsRunning(d) && WinBeepCount() > before;
                      raised = ControlGetText(Field(d, 8));
                      PressOK(d);
                      stayedForTarget = DialogIsRunning(d);
                      TypeOver(d, 10, "9");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunMovePage(move, 8130), 1);
    EXPECT_TRUE(stayedForRange);
    EXPECT_EQ(raised, "3");
    EXPECT_TRUE(stayedForTarget) << "page 3 onto page 7, which is in use";
    EXPECT_EQ(move.first, 3);
    EXPECT_EQ(move.last, 3);
    EXPECT_EQ(move.target, 9);

    // The dialog is confirmed here and still returns 0, the same result as Cancel, so the caller
    // needs no check of its own for a move onto itself.
    MovePageRecord same{2, 2, 2};
    DialogScript({[](Win* d) { PressOK(d); }, 7});
    EXPECT_EQ(DialogRunMovePage(same, 8130), 0) << "a target equal to the first page moves nothing";

    DeletePageRecord remove{4, 4};
    // The first OK only raises the end from 2 to 5, and the second one confirms. Page 5 does not
    // exist in this project, yet the range is accepted without a message.
    DialogScript({[&](Win* d) {
                      TypeOver(d, 6, "5");
                      TypeOver(d, 8, "2");
                      PressOK(d);
                      raised = ControlGetText(Field(d, 8));
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunDeletePage(remove, 8140), 1);
    EXPECT_EQ(raised, "5");
    EXPECT_EQ(remove.first, 5);
    EXPECT_EQ(remove.last, 5) << "free numbers inside the range are allowed";
}

TEST_F(PageDialogs, EveryPageDialogIsPicturedInEachLanguage) {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
    std::filesystem::create_directories(folder);
    struct Language {
        const char* name;
        uint16_t code;
    } languages[] = {{"de", kLanguageGerman}, {"en", kLanguageEnglish}, {"fr", kLanguageFrench}};
    // The records are shared by the three languages. The runs end with Cancel, which writes
    // nothing back, so each picture shows the same proposed numbers.
    NewPageRecord page{5, 0};
    InsertPageRecord insert{5};
    MovePageRecord move{2, 3, 5};
    DeletePageRecord remove{2, 3};
    struct Shot {
        const char* name;
        std::function<void()> run;
    } shots[] = {
        {"page_new_8100", [&] { (void)DialogRunNewPage(page, 8100); }},
        {"page_insert_8110", [&] { (void)DialogRunInsertPage(insert, 8110); }},
        {"page_move_8130", [&] { (void)DialogRunMovePage(move, 8130); }},
        {"page_delete_8140", [&] { (void)DialogRunDeletePage(remove, 8140); }},
    };
    for (const Language& language : languages) {
        // Inside the loop body the override lasts for one language and covers the English set by
        // the fixture.
        Override<uint16_t> ui(UILanguages[0], language.code);
        for (const Shot& shot : shots) {
            std::string path = (folder / (std::string(shot.name) + "_" + language.name + ".png")).string();
            bool written = false;
            DialogScript({[&](Win* d) {
                              // The window is shown and its pending events are handled before the
                              // picture is taken, so that it has been drawn by then. Cancel comes
                              // last because it ends the dialog.
                              WinShow(d);
                              WinProcessEvents();
                              written = WriteWindowPNG(d, path);
                              ControlClick(WinGetCancelButton(d));
                          },
                          0});
            shot.run();
            EXPECT_TRUE(written) << path;
        }
    }
}
