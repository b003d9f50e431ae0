// The value, scale, name, watermark and logo dialogs answered by scripted users: values returned on OK, records
// left alone on Cancel, out-of-range numbers corrected with a beep while the dialog stays open, empty names refused,
// typed characters filtered; OK and Cancel answer Return and Escape and the field has the focus; and a picture of
// every dialog in German, English and French written to the build folder.
#include "ui/value_dialogs.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"
#include "support/test_paths.h"

namespace {

// The tag of the main text field, the same in each dialog tested here. In the watermark dialog it
// is the field for the text.
constexpr int64_t kField = 6;

View* Content(Win* dialog) {
    return WinGetContentView(dialog);
}

// Controls are found by tag and not by label, so the scripts work whatever language the dialog is
// shown in.
std::string FieldText(Win* dialog, int64_t tag) {
    return ControlGetText(ViewFindByTag(Content(dialog), tag));
}

// Sets the text directly and not through the text view as TypeOver does. The tests use it to bring
// a value such as "-20" unfiltered to the check made on OK. A failed ASSERT leaves only this
// helper, not the script that called it.
void Type(Win* dialog, int64_t tag, const std::string& text) {
    View* field = ViewFindByTag(Content(dialog), tag);
    ASSERT_NE(field, nullptr);
    ControlSetText(field, text);
}

// As the user types: the field's text is selected and replaced, which tells the field's handler.
void TypeOver(Win* dialog, int64_t tag, const std::string& text) {
    View* field = ViewFindByTag(Content(dialog), tag);
    ASSERT_NE(field, nullptr);
    // Selecting from 0 to the full length makes the insertion replace the old text instead of
    // adding to it.
    TextViewSetSelection(field, 0, int(ControlGetText(field).size()));
    TextViewInsert(field, text);
}

// Clicks whichever button the window names as its default. The click is handled before this
// returns, so a script can ask right afterwards whether the dialog is still running.
void PressOK(Win* dialog) {
    ControlClick(WinGetDefaultButton(dialog));
}

void PressCancel(Win* dialog) {
    ControlClick(WinGetCancelButton(dialog));
}

class ValueDialogs : public ::testing::Test {
protected:
    // Fixes English for each test of the fixture. The picture test puts its own languages on top
    // of it.
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(ValueDialogs, AValueInsideTheRangeIsTakenAndOneOutsideIsCorrectedWhileTheDialogStaysOpen) {
    struct Case {
        const char* what;
        int32_t dialog;
        float value, minimum, maximum;
        const char* typed;
        const char* shownAfterFirstOK; // null: the first OK closes the dialog
        float result;
    } cases[] = {
        {"rotate by 450", 8330, 90, 0, 999, "450", nullptr, 450},
        {"rotate by 1000", 8330, 90, 0, 999, "1000", "999", 999},
        {"font size 0", 8360, 12, 1, 999, "0", "1", 1},
        {"a decimal comma", 8370, 0.35f, 0, 999, "0,5", nullptr, 0.5f},
        {"a negative angle", 8330, 0, 0, 999, "-20", "0", 0},
        {"scale factor below the minimum", 8340, 1, 0.001f, 1000, "0", "0.001", 0.001f},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, since the run writes its result into it.
        ValueDialogRecord record{c.value, c.minimum, c.maximum, 7};
        bool stayedOpen = false;
        std::string shown;
        uint32_t beeps = 0;
        // The script plays the user while DialogRunValue is running, so the results it notes in
        // the captured variables can be read only after that call has returned.
        DialogScript({[&](Win* d) {
                          Type(d, kField, c.typed);
                          // The beep counter runs on through the whole program, so only the
                          // difference around the click counts.
                          uint32_t before = WinBeepCount();
                          PressOK(d);
                          // Still running means that the first OK corrected the field instead of
                          // accepting it. For "1000" with a maximum of 999 the field now shows
                          // "999", one beep was heard, and the second OK returns 999.
                          if (DialogIsRunning(d)) {
                              stayedOpen = true;
                              shown = FieldText(d, kField);
                              beeps = WinBeepCount() - before;
                              PressOK(d);
                          }
                      },
                      0});
        EXPECT_EQ(DialogRunValue(record, c.dialog), 1) << c.what;
        EXPECT_FLOAT_EQ(record.value, c.result) << c.what;
        // The dialog must stay open exactly when a correction is expected, so a needless second
        // question fails too.
        EXPECT_EQ(stayedOpen, c.shownAfterFirstOK != nullptr) << c.what;
        if (c.shownAfterFirstOK) {
            EXPECT_EQ(shown, c.shownAfterFirstOK) << c.what;
            EXPECT_EQ(beeps, 1u) << c.what;
        }
    }
}

TEST_F(ValueDialogs, CancelLeavesTheRecordsAsTheyWere) {
    // In all three parts the field is changed before Cancel is pressed. A dialog that wrote to its
    // record while typing, and not only on OK, would be caught.
    ValueDialogRecord value{12, 1, 999, 1};
    DialogScript({[](Win* d) {
                      Type(d, kField, "48");
                      PressCancel(d);
                  },
                  7});
    EXPECT_EQ(DialogRunValue(value, 8360), 0);
    EXPECT_FLOAT_EQ(value.value, 12);

    // The first member is the size of the name in bytes, including the length byte.
    NameDialogRecord name{250, ShortStringFrom("Layer 3")};
    DialogScript({[](Win* d) {
                      Type(d, kField, "Cables");
                      PressCancel(d);
                  },
                  7});
    EXPECT_EQ(DialogRunName(name, 8810), 0);
    EXPECT_EQ(ShortStringToStd(name.name), "Layer 3");

    WatermarkRecord mark{48, 30, 0xB7000000, ShortStringFrom("Draft")};
    DialogScript({[](Win* d) {
                      Type(d, 6, "Copy");
                      PressCancel(d);
                  },
                  7});
    EXPECT_EQ(DialogRunWatermark(mark, 8050), 0);
    EXPECT_EQ(ShortStringToStd(mark.text), "Draft");
}

TEST_F(ValueDialogs, TypedCharactersAreFilteredAsTheyAreTyped) {
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* typed;
        const char* kept;
    };
    // Shared by all cases: the script stores the filtered text here, and the loop reads it once
    // the dialog has closed.
    std::string seen;
    // Builds the script for one case. The text pointer is captured by value because the parameter
    // is gone by the time the dialog runs, while seen outlives every run and is captured by
    // reference. The dialog is cancelled, as only the text in the field matters.
    auto typing = [&](const char* typed) {
        return DialogAnswer{[&seen, typed](Win* d) {
                                TypeOver(d, kField, typed);
                                seen = FieldText(d, kField);
                                PressCancel(d);
                            },
                            0};
    };
    const Case cases[] = {
        {"value: letters dropped, minus kept",
         [] {
             // The range starts at 0, yet the minus is kept while typing; a range is applied only
             // on OK. From "-1a2,5" the letter is dropped and the comma becomes a point, which
             // gives "-12.5".
             ValueDialogRecord r{0, 0, 999, 7};
             (void)DialogRunValue(r, 8330);
         },
         "-1a2,5", "-12.5"},
        {"scale: no minus",
         [] {
             // Here the minus is dropped along with the percent sign, so "-150%" becomes "150".
             ScaleDialogRecord r{{100, 5, 50000, 0}, 0};
             (void)DialogScale(r, 8320);
         },
         "-150%", "150"},
        {"logo: capitals",
         [] {
             // Small letters are raised to capitals and the hyphen is dropped: "eta0-01" becomes
             // "ETA001".
             LogoRecord r{0};
             (void)DialogRunCompanyLogo(r, 8490);
         },
         "eta0-01", "ETA001"},
        {"logo: a seventh character is cut",
         [] {
             LogoRecord r{0};
             (void)DialogRunCompanyLogo(r, 8490);
         },
         "ETA0012", "ETA001"},
    };
    for (const Case& c : cases) {
        // Keeps a script that never ran from passing with the text left by the case before.
        seen = "(not run)";
        DialogScript(typing(c.typed));
        uint32_t before = WinBeepCount();
        c.run();
        EXPECT_EQ(seen, c.kept) << c.what;
        // Only a lower bound is checked, since one text may need more than one correction.
        EXPECT_GE(WinBeepCount() - before, 1u) << c.what << ": a correction beeps";
    }
}

TEST_F(ValueDialogs, ScaleTakesThePercentageAndTheLineWidthOption) {
    // The nested record holds the percentage with its limits of 5 and 50000; the second member
    // holds the option bits, here with the line width option switched on.
    ScaleDialogRecord record{{100, 5, 50000, 0}, 0x10000};
    std::string shown;
    DialogScript({[&](Win* d) {
                      Type(d, kField, "4");
                      PressOK(d);
                      // Read after the first OK, when 4 has been raised to the minimum of 5 and
                      // the dialog is still open for the second entry.
                      shown = FieldText(d, kField);
                      Type(d, kField, "250");
                      // The box starts checked because of the option bit, so one click switches it
                      // off and the options come back as 0.
                      ControlClick(ViewFindByTag(Content(d), 7));
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogScale(record, 8320), 1);
    EXPECT_EQ(shown, "5") << "4 % is corrected to the minimum";
    EXPECT_FLOAT_EQ(record.value.value, 250);
    EXPECT_EQ(record.options, 0u) << "the check box was switched off";
}

TEST_F(ValueDialogs, AnEmptyNameIsRefusedAndANameThatFillsTheRecordIsTakenWhole) {
    NameDialogRecord record{31, ShortStringFrom("0.5pt")};
    // The record has room for 31 bytes, one of them the length. The script first tries an empty
    // name, which must leave the dialog open, and then 32 characters, of which the first 30 are
    // kept.
    bool stayedOpen = false;
    std::string full(30, 'x');
    DialogScript({[&](Win* d) {
                      Type(d, kField, "");
                      PressOK(d);
                      stayedOpen = DialogIsRunning(d);
                      Type(d, kField, full + "yz");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunName(record, 8800), 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(ShortStringToStd(record.name), full) << "30 bytes and the length byte fill 31";
}

TEST_F(ValueDialogs, TheWatermarkAndTheLogoReturnWhatWasEntered) {
    WatermarkRecord mark{48, 30, 0xB7000000, ShortStringFrom("Draft")};
    DialogScript({[](Win* d) {
                      // The fields are found by tag: 6 for the text, 8 for the size and 10 for the
                      // angle. Nothing is entered for the colour, so it has to come back
                      // unchanged.
                      Type(d, 6, "Copy for the customer");
                      Type(d, 8, "3");
                      Type(d, 10, "45");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunWatermark(mark, 8050), 1);
    EXPECT_EQ(ShortStringToStd(mark.text), "Copy for the customer");
    EXPECT_FLOAT_EQ(mark.size, 3) << "the dialog does not check the size";
    EXPECT_FLOAT_EQ(mark.angle, 45);
    EXPECT_EQ(mark.color, 0xB7000000u);

    // The record holds the symbol as a number, while the dialog shows and takes its code.
    // SymbolGetSign turns the code into the number and SymbolGetCode turns it back.
    LogoRecord logo{int32_t(SymbolGetSign(ShortStringFrom("ETA000")))};
    std::string shown;
    DialogScript({[&](Win* d) {
                      shown = FieldText(d, kField);
                      Type(d, kField, "KLM012");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunCompanyLogo(logo, 8490), 1);
    EXPECT_EQ(shown, "ETA000");
    EXPECT_EQ(ShortStringToStd(SymbolGetCode(uint32_t(logo.symbolId))), "KLM012");

    // The number from the successful run is kept, to show that an unknown code changes nothing.
    // Unlike an empty name, "AB" closes the dialog at the first OK, so the script needs no second
    // answer.
    int32_t before = logo.symbolId;
    DialogScript({[](Win* d) {
                      Type(d, kField, "AB");
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunCompanyLogo(logo, 8490), 0) << "a code that names no symbol closes as Cancel";
    EXPECT_EQ(logo.symbolId, before);
}

TEST_F(ValueDialogs, ThePreferencesWatermarkItemStoresTheAnswer) {
    // The preferences are global and the dialog writes to them. Size and angle are covered by
    // overrides, but the text is an array and has to be saved and put back by hand.
    Override<float> size(prf.PrfWaterSize, 48.0f);
    Override<float> angle(prf.PrfWaterAngle, 30.0f);
    uint8_t saved[32];
    std::copy(std::begin(prf.PrfWaterText), std::end(prf.PrfWaterText), saved);
    DialogScript({[](Win* d) {
                      Type(d, 6, "Entwurf");
                      Type(d, 8, "60");
                      PressOK(d);
                  },
                  0});
    // Returns no answer of its own, so the outcome is read from the preferences.
    PrefsRunWatermark();
    EXPECT_FLOAT_EQ(prf.PrfWaterSize, 60);
    // The first byte of the stored text is its length and the characters follow from index 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(prf.PrfWaterText + 1), prf.PrfWaterText[0]), "Entwurf");
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even if
    // one of them fails.
    std::copy(std::begin(saved), std::end(saved), prf.PrfWaterText);
}

TEST_F(ValueDialogs, ReturnAndEscapeAnswerOkAndCancelAndTheFieldHasTheFocus) {
    struct Case {
        const char* what;
        std::function<int()> run;
    };
    // The cases capture these records by reference. Each run ends in Cancel, so their values stay
    // as they are.
    ValueDialogRecord value{1, 0, 999, 0};
    ScaleDialogRecord scale{{100, 5, 50000, 0}, 0};
    NameDialogRecord name{31, ShortStringFrom("a")};
    WatermarkRecord mark{48, 30, 0, ShortStringFrom("a")};
    LogoRecord logo{0};
    const Case cases[] = {
        {"value", [&] { return DialogRunValue(value, 8340); }},
        {"scale", [&] { return DialogScale(scale, 8320); }},
        {"name", [&] { return DialogRunName(name, 8811); }},
        {"watermark", [&] { return DialogRunWatermark(mark, 8050); }},
        {"logo", [&] { return DialogRunCompanyLogo(logo, 8490); }},
    };
    for (const Case& c : cases) {
        // No button has the tag -1, so a script that never ran fails the checks below.
        int64_t okTag = -1, cancelTag = -1;
        bool fieldFocused = false;
        DialogScript({[&](Win* d) {
                          okTag = ViewGetTag(WinGetDefaultButton(d));
                          cancelTag = ViewGetTag(WinGetCancelButton(d));
                          // There may be no focus view at all, hence the null test before its tag
                          // is read.
                          View* focus = WinGetFocusView(d);
                          fieldFocused = focus && (ViewGetTag(focus) == kField || ViewGetTag(focus) == 6);
                          PressCancel(d);
                      },
                      7});
        // The script runs inside this call, so the tags and the focus can be checked only after
        // it.
        EXPECT_EQ(c.run(), 0) << c.what;
        EXPECT_EQ(okTag, 1) << c.what << ": Return presses OK";
        EXPECT_EQ(cancelTag, 2) << c.what << ": Escape presses Cancel";
        EXPECT_TRUE(fieldFocused) << c.what;
    }
}

TEST_F(ValueDialogs, EveryDialogIsPicturedInEachLanguage) {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
    // An existing folder is not an error here, so pictures from an earlier run are simply written
    // again.
    std::filesystem::create_directories(folder);
    struct Language {
        const char* name;
        uint16_t code;
    } languages[] = {{"de", kLanguageGerman}, {"en", kLanguageEnglish}, {"fr", kLanguageFrench}};
    struct Shot {
        const char* name;
        std::function<void()> run;
    };
    // The same records serve all 24 pictures, eight dialogs in three languages. Each run is
    // cancelled, so every language shows the same starting values.
    ValueDialogRecord value{90, 0, 999, 7};
    ScaleDialogRecord scale{{100, 5, 50000, 0}, 0x10000};
    NameDialogRecord name{250, ShortStringFrom("Layer 2")};
    WatermarkRecord mark{48, 30, 0, ShortStringFrom("Draft")};
    LogoRecord logo{int32_t(SymbolGetSign(ShortStringFrom("ETA000")))};
    const Shot shots[] = {
        {"value_8330", [&] { (void)DialogRunValue(value, 8330); }},
        {"value_8340", [&] { (void)DialogRunValue(value, 8340); }},
        {"value_8370", [&] { (void)DialogRunValue(value, 8370); }},
        {"scale_8320", [&] { (void)DialogScale(scale, 8320); }},
        {"name_8800", [&] { (void)DialogRunName(name, 8800); }},
        {"name_8811", [&] { (void)DialogRunName(name, 8811); }},
        {"watermark_8050", [&] { (void)DialogRunWatermark(mark, 8050); }},
        {"logo_8490", [&] { (void)DialogRunCompanyLogo(logo, 8490); }},
    };
    for (const Language& language : languages) {
        // Set before the dialog is created, since its texts are chosen when it is built, and
        // renewed for each language.
        Override<uint16_t> ui(UILanguages[0], language.code);
        for (const Shot& shot : shots) {
            // Gives names such as value_8330_de.png, so the languages of one dialog stand next to
            // each other in the folder.
            std::string path = (folder / (std::string(shot.name) + "_" + language.name + ".png")).string();
            bool written = false;
            DialogScript({[&](Win* d) {
                              // The window is shown and its events are processed first, so that
                              // its contents have been painted when the picture is taken.
                              WinShow(d);
                              WinProcessEvents();
                              written = WriteWindowPNG(d, path);
                              PressCancel(d);
                          },
                          0});
            shot.run();
            // Also fails if the script never ran, because written is reset for each picture.
            EXPECT_TRUE(written) << path;
        }
    }
}
