// The "Other" entries of the width, size and spacing pop-ups ask for a value: the answer is applied to the window
// (a width typed in millimetres is kept in quarter millimetres), a corrected value is applied as corrected, and
// Cancel changes nothing.
#include <string>

#include <gtest/gtest.h>

#include "core/graphic_window.h"
#include "core/pen_state.h"
#include "core/ui_languages.h"
#include "editing/attribute_commands.h"
#include "editing/text_attributes.h"
#include "platform/dialog.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/overrides.h"

namespace {

// The user types the text over the value field and presses OK twice: once more when the first OK corrected it.
DialogAnswer Answer(const std::string& typed, bool cancel = false) {
    return DialogAnswer{[typed, cancel](Win* d) {
                            View* field = ViewFindByTag(WinGetContentView(d), 6);
                            TextViewSetSelection(field, 0, int(ControlGetText(field).size()));
                            TextViewInsert(field, typed);
                            if (cancel) {
                                ControlClick(WinGetCancelButton(d));
                                return;
                            }
                            ControlClick(WinGetDefaultButton(d));
                            if (DialogIsRunning(d)) ControlClick(WinGetDefaultButton(d));
                        },
                        0};
}

class OtherValues : public ::testing::Test {
protected:
    void SetUp() override {
        w_.head.kindWord = kWindowSchematic;
        w_.lineSize = 1.0f;
        w_.sizeMetric = 0;
        w_.textSize = 12.0f;
        w_.textLine = 256;
        PenReset();
    }
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    GraphicWindowRecord w_{};
};

} // namespace

TEST_F(OtherValues, TheLineWidthIsAskedInMillimetresAndKeptInDocumentUnits) {
    std::string proposed;
    DialogScript({[&](Win* d) {
                      proposed = ControlGetText(ViewFindByTag(WinGetContentView(d), 6));
                      ControlClick(WinGetCancelButton(d));
                  },
                  0});
    LineSizeCommand(&w_, kLineSizeOtherItem);
    EXPECT_EQ(proposed, "0.25") << "one unit is a quarter millimetre";
    EXPECT_FLOAT_EQ(w_.lineSize, 1.0f) << "Cancel changes nothing";

    DialogScript(Answer("0,7"));
    LineSizeCommand(&w_, kLineSizeOtherItem);
    EXPECT_FLOAT_EQ(w_.lineSize, 2.8f);
    EXPECT_EQ(w_.sizeMetric, 1) << "a width asked for is metric";

    DialogScript(Answer("1200"));
    LineSizeCommand(&w_, kLineSizeOtherItem);
    EXPECT_FLOAT_EQ(w_.lineSize, 999 * 4.0f) << "corrected to the largest width";
}

TEST_F(OtherValues, TheTextSizeIsAskedAndZeroBecomesOne) {
    DialogScript(Answer("14.5"));
    TextSizeCommand(&w_, kTextSizeOtherItem);
    EXPECT_FLOAT_EQ(w_.textSize, 14.5f);

    DialogScript(Answer("0"));
    TextSizeCommand(&w_, kTextSizeOtherItem);
    EXPECT_FLOAT_EQ(w_.textSize, 1.0f);

    DialogScript(Answer("30", true));
    TextSizeCommand(&w_, kTextSizeOtherItem);
    EXPECT_FLOAT_EQ(w_.textSize, 1.0f);
}

TEST_F(OtherValues, TheLineSpacingIsAskedInPointsAndLeavesTheWindowStep) {
    std::string proposed;
    DialogScript({[&](Win* d) {
                      proposed = ControlGetText(ViewFindByTag(WinGetContentView(d), 6));
                      ControlClick(WinGetDefaultButton(d));
                  },
                  0});
    w_.textLine = 384;
    TextLineCommand(&w_, kTextLineOtherItem);
    EXPECT_EQ(proposed, "18") << "12 pt at one and a half lines";
    EXPECT_EQ(w_.textLine, 384);
}
