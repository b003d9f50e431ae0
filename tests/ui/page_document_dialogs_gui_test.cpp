// The smallest edition's new-page dialog answered by scripted users: it shows the proposed paper format and
// orientation, has no page-number field anywhere (neither shown nor hidden outside the window where it could still
// take keys), writes only the format on OK and nothing on Cancel; and its picture in German, English and French.
#include "ui/page_document_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "ui/dialog_toolkit.h"

namespace {

// Every view inside the view, depth first.
void Collect(const View* view, std::vector<View*>& out) {
    // A view is added before its own subviews, and the view passed in is not added itself. Going
    // down through the levels matters to the caller: a number field nested inside a group would be
    // missed by a look at the top level alone.
    for (View* child : ViewGetSubviews(view)) {
        out.push_back(child);
        Collect(child, out);
    }
}

class NewPageDialogRunTest : public ::testing::Test {
protected:
    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(NewPageDialogRunTest, OnlyThePaperAndTheOrientationAreAskedForAndNoPageNumberFieldExists) {
    // The format 2 has no 8 in it, so the dialog should open with paper 2 and radio row 0,
    // portrait. The number 7 is there only to show that it comes back untouched.
    NewPageRecord record{7, 2}; // A2 portrait proposed
    GfxRect size{};
    int shownPaper = -1, shownRow = -1;
    std::vector<int64_t> tags;
    std::vector<GfxRect> frames;
    DialogScript({[&](Win* d) {
                      size = WinGetContentBounds(d);
                      shownPaper = DialogGetPopupIndex(Content(d), 8);
                      shownRow = DialogGetRadioRow(Content(d), 10);
                      std::vector<View*> views;
                      Collect(Content(d), views);
                      // Tags and frames are copied while the dialog is open and are checked after
                      // it has closed. Both lists grow together, so one index means the same view
                      // in each.
                      for (View* v : views) {
                          tags.push_back(ViewGetTag(v));
                          frames.push_back(ViewGetFrame(v));
                      }
                      // Paper and orientation are both changed from the proposal, so the result 1
                      // + 8 = 9 can only come from what was chosen here.
                      DialogSetPopupIndex(Content(d), 8, 1);
                      ControlClick(Control(d, 12));
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(NewPageDialogRun(record, 8100), 1);
    EXPECT_EQ(size.w, 340);
    EXPECT_EQ(size.h, 180);
    EXPECT_EQ(shownPaper, 2);
    EXPECT_EQ(shownRow, 0);
    // Without this the loop below would pass with nothing checked if no views had been found.
    ASSERT_FALSE(tags.empty());
    for (size_t i = 0; i < tags.size(); ++i) {
        EXPECT_NE(tags[i], 6) << "no page-number field";
        EXPECT_GE(frames[i].x, 0) << "nothing lies outside the window, tag " << tags[i];
    }
    EXPECT_EQ(record.format, 1 + 8) << "A3 landscape, chosen by its picture";
    EXPECT_EQ(record.number, 7) << "the number is neither read nor written";
}

TEST_F(NewPageDialogRunTest, ALandscapeProposalIsShownAndCancelWritesNothing) {
    NewPageRecord record{0, 8 | 3};
    int shownPaper = -1, shownRow = -1;
    DialogScript({[&](Win* d) {
                      shownPaper = DialogGetPopupIndex(Content(d), 8);
                      shownRow = DialogGetRadioRow(Content(d), 10);
                      // Choosing portrait first gives Cancel a change to throw away: the format
                      // must still be 8 | 3 = 11 afterwards.
                      ControlClick(Control(d, 11));
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(NewPageDialogRun(record, 8100), 0);
    EXPECT_EQ(shownPaper, 3);
    EXPECT_EQ(shownRow, 1);
    EXPECT_EQ(record.format, 8 | 3);
    EXPECT_EQ(record.number, 0);

    // The same click confirmed with OK takes the 8 away and keeps the paper, so 11 becomes 3.
    NewPageRecord portrait{0, 8 | 3};
    DialogScript({[&](Win* d) {
                      ControlClick(Control(d, 11));
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(NewPageDialogRun(portrait, 8100), 1);
    EXPECT_EQ(portrait.format, 3) << "A1 portrait, chosen by its picture";
}

TEST_F(NewPageDialogRunTest, TheDialogIsPicturedInEachLanguage) {
    NewPageRecord record{0, 0};
    // The run holds the record by reference, so the record is declared first and outlives both
    // helpers, which are given the same entry.
    ShownDialog runs[] = {{"page_new_smallest_8100", [&] { return NewPageDialogRun(record, 8100); }}};
    ExpectCancelGivesZero(runs);
    WriteDialogPictures(runs);
}
