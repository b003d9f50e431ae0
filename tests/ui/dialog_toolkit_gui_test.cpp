// Dialog toolkit: the standard buttons' places and keys, buttons that grow to fit their titles, radio rows laid out
// by pitch, values read back by tag before the dialog ends, the checked number fields, and the Edit menu reduced to
// text editing while a dialog is open, and the entry of a pop-up that its item actions see being chosen.
#include "ui/dialog_toolkit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/current_context.h"
#include "core/overlay_menu_items.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "platform/win_internal.h" // the pop-up's combo box, to choose an entry as the user does
#include "shell/menu_bar.h"
#include "ui/menu_build.h"

namespace {

// Runs the dialog toolkit against real windows. Each dialog is built from titles of a numbered
// dialog plus controls with tags, and the tags later find the controls again. Some tests only
// measure frames and finish with DialogEnd. Others queue a DialogScript first and then call
// DialogRun, which lets the script act as the user and returns the code the dialog ended with.
// Handlers hand their findings back through locals of the test, which outlive the run. The fixture
// pins the language, because button widths and menu titles depend on it.
constexpr int32_t kWatermarkDialog = 8050;

class DialogToolkit : public ::testing::Test {
protected:
    // Saves the language so that TearDown can put it back. English has to be set before a test
    // builds anything, since the expected widths and the menu titles compared below are the
    // English ones.
    void SetUp() override {
        saved_ = UILanguages[0];
        UILanguages[0] = kLanguageEnglish;
    }
    // Takes down the main menu bar that a test may have built, then restores the language saved in
    // SetUp, so that neither reaches the next test.
    void TearDown() override {
        MenuBarSet(nullptr);
        UILanguages[0] = saved_;
    }
    static GfxRect Frame(View* v) { return ViewGetFrame(v); }
    uint16_t saved_ = 0;
};

// Menu items are counted from 1 here, so the loop runs up to and including MenuCountItems. The
// comparison adds 1 for an ordinary item and 0 for a separator.
int MenuItemCountWithoutSeparators(Menu* menu) {
    int n = 0;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        n += !MenuItemIsSeparator(MenuGetItem(menu, i));
    return n;
}

} // namespace

TEST_F(DialogToolkit, OkAndCancelSitAtTheBottomRight) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 200}, kWatermarkDialog, 0);
    ASSERT_NE(dialog, nullptr);
    // OK goes in before Cancel because Cancel takes its place from OK. Without an OK button Cancel
    // moves to the right, as the second dialog of this test shows.
    View* ok = DialogAddOKButton(dialog, kWatermarkDialog, {}, nullptr);
    View* cancel = DialogAddCancelButton(dialog, kWatermarkDialog);
    // The visible bezel covers the given rectangle; the frame is 6 larger on every side.
    GfxRect o = Frame(ok), c = Frame(cancel);
    // The frame starts at 294 and the bezel at 300. A frame width of 92 less 6 on both sides
    // leaves a bezel of 80, so OK ends at 380, 20 short of the dialog's right edge.
    EXPECT_EQ(o.x, 400 - 100 - 6);
    EXPECT_EQ(o.y, 200 - 44 - 6);
    EXPECT_EQ(o.w, 92);
    // OK's bezel starts at 294 + 6 = 300, so Cancel's bezel, 96 wide, must end at 288 and start at
    // 192.
    EXPECT_EQ(c.x + 6 + 96, o.x + 6 - 12) << "Cancel ends 12 points left of OK's bezel";
    EXPECT_EQ(ViewGetTag(ok), 1);
    EXPECT_EQ(ViewGetTag(cancel), 2);
    EXPECT_EQ(WinGetDefaultButton(dialog), ok);
    EXPECT_EQ(WinGetCancelButton(dialog), cancel);
    DialogEnd(dialog, 0);

    Win* alone = DialogCreate(GfxRect{0, 0, 400, 200}, kWatermarkDialog, 0);
    View* onlyCancel = DialogAddCancelButton(alone, kWatermarkDialog);
    // With no OK to stand beside, the bezel starts at 284 instead of 192.
    EXPECT_EQ(Frame(onlyCancel).x + 6, 400 - 116);
    DialogEnd(alone, 0);
}

TEST_F(DialogToolkit, APushButtonGrowsToFitItsTitleOnTheSideItsAlignmentKeeps) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 600, 200}, 8150, 0);
    View* content = WinGetContentView(dialog);
    struct Case {
        int alignment;
        const char* keeps;
    } cases[] = {{0, "left"}, {1, "right"}, {2, "centre"}};
    for (const Case& c : cases) {
        // The title has to need more than these 80 points in English, otherwise nothing grows and
        // the case proves nothing about the kept side.
        GfxRect asked{300, 20, 80, 24};
        View* b = DialogAddPushButton(content, asked, 8150, 12, c.alignment);
        GfxRect f = Frame(b);
        double left = f.x + 6, right = f.x + f.w - 6;
        // Checked first in each case: the edge checks below would also hold for a button that
        // simply kept the size asked for.
        EXPECT_GT(f.w - 12, asked.w) << c.keeps;
        if (c.alignment == 0) {
            // Left alignment keeps 300 and grows to the right; right alignment keeps 300 + 80 =
            // 380 and grows to the left; centring keeps 340 and grows both ways, with half a point
            // allowed for rounding.
            EXPECT_EQ(left, asked.x) << c.keeps;
        } else if (c.alignment == 1) {
            EXPECT_EQ(right, asked.x + asked.w) << c.keeps;
        } else {
            EXPECT_NEAR((left + right) / 2, asked.x + asked.w / 2, 0.5) << c.keeps;
        }
    }
    DialogEnd(dialog, 0);
}

TEST_F(DialogToolkit, ARadioRowPlacesItsCellsByPitch) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 200}, kWatermarkDialog, 0);
    // The width of 20 in the rectangle does not set the row's width: three cells at a pitch of 80
    // give 240. The height of 18 is kept, while the row sits 2 lower than asked, at 12 instead of
    // 10.
    View* row = DialogAddRadioRow(WinGetContentView(dialog), GfxRect{10, 10, 20, 18}, kWatermarkDialog, 5, 3, 80, 1);
    ASSERT_NE(row, nullptr);
    GfxRect f = Frame(row);
    EXPECT_EQ(f.w, 240);
    EXPECT_EQ(f.h, 18);
    EXPECT_EQ(f.y, 12);
    EXPECT_EQ(ViewGetTag(row), 5);
    // The column given last when the row was made is read back through the tag, with no click in
    // between.
    EXPECT_EQ(DialogGetRadioColumn(WinGetContentView(dialog), 5), 1);
    DialogEnd(dialog, 0);
}

TEST_F(DialogToolkit, TheOkHandlerReadsTheValuesBeforeTheDialogEnds) {
    // The start values differ from the expected ones, so a handler that never ran cannot pass. The
    // handler gets this struct's address as its data pointer, which stays valid because DialogRun
    // returns before the struct goes out of scope.
    struct Result {
        int32_t size = 0;
        std::string text;
        int check = -1;
    } result;
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 200}, kWatermarkDialog, 0);
    View* content = WinGetContentView(dialog);
    DialogAddIntField(content, GfxRect{100, 20, 60, 22}, 10, 48, {}, nullptr);
    DialogAddEditField(content, GfxRect{100, 50, 200, 22}, 11, ShortStringFrom("Draft"), {}, nullptr);
    DialogAddCheckBox(content, GfxRect{100, 80, 200, 18}, kWatermarkDialog, 9, 0);
    DialogAddOKButton(
        dialog, kWatermarkDialog,
        [](View* ok, int, void* data) {
            auto* r = static_cast<Result*>(data);
            // The handler reaches the controls by way of its own button's window, so it needs
            // nothing but the data pointer from outside.
            View* view = WinGetContentView(ViewGetWindow(ok));
            r->size = DialogGetInt(view, 10);
            ShortString s;
            DialogGetText(view, 11, s, 32);
            r->text = ShortStringToStd(s);
            r->check = DialogGetIntValue(view, 9);
            // Must come after the reads, as the window and its controls go away with the dialog.
            // The 1 given here is what DialogRun returns.
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &result);
    DialogAddCancelButton(dialog, kWatermarkDialog);
    // Queued before DialogRun, which does not return until the dialog ends. The script changes 48
    // to 72, turns the check box from 0 to 1 and leaves "Draft" alone; its click on the default
    // button then starts the handler above.
    DialogScript({[](Win* d) {
                      View* view = WinGetContentView(d);
                      ControlSetText(ViewFindByTag(view, 10), "72");
                      ControlClick(ViewFindByTag(view, 9));
                      ControlClick(WinGetDefaultButton(d));
                  },
                  0});
    EXPECT_EQ(DialogRun(dialog), 1);
    EXPECT_EQ(result.size, 72);
    EXPECT_EQ(result.text, "Draft");
    EXPECT_EQ(result.check, 1);
    // Only the pointer's value is compared. After the run the dialog must not be used any more.
    for (Win* w : WinList())
        EXPECT_NE(w, dialog) << "the window is gone after the run";

    Win* cancelled = DialogCreate(GfxRect{0, 0, 400, 200}, kWatermarkDialog, 0);
    DialogAddOKButton(cancelled, kWatermarkDialog, {}, nullptr);
    DialogAddCancelButton(cancelled, kWatermarkDialog);
    // The 0 that DialogRun returns comes from the click on Cancel, not from the 7 given with the
    // script.
    DialogScript({[](Win* d) { ControlClick(WinGetCancelButton(d)); }, 7});
    EXPECT_EQ(DialogRun(cancelled), 0) << "Cancel ends with 0";
}

TEST_F(DialogToolkit, APopupItemsActionReadsWhichItemIsBeingChosen) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 120}, kWatermarkDialog, 0);
    View* content = WinGetContentView(dialog);
    Menu* menu = MenuCreate("Sizes");
    // Filled by the item actions, which hold references to this vector and to content; both must
    // live until DialogRun has returned.
    std::vector<int> seen;
    for (const char* title : {"8", "10"})
        MenuAppendItem(menu, title, [&] { seen.push_back(DialogGetPopupHovered(content, 20)); });
    // The separator takes an index of its own: "8" is 0, "10" is 1, the separator 2 and "Other…"
    // 3.
    MenuAppendSeparator(menu);
    MenuAppendItem(menu, "Other…", [&] { seen.push_back(DialogGetPopupHovered(content, 20)); });
    ASSERT_NE(DialogAddPopup(content, GfxRect{20, 20, 120, 20}, 20, menu), nullptr);
    DialogAddOKButton(dialog, kWatermarkDialog, {}, nullptr);
    DialogAddCancelButton(dialog, kWatermarkDialog);

    std::vector<int> between;
    DialogScript({[&](Win* d) {
                      View* view = WinGetContentView(d);
                      // Outside an item action there is no entry being chosen, and the answer is
                      // -1.
                      between.push_back(DialogGetPopupHovered(view, 20)); // no choice is being made
                      DialogSetPopupIndex(view, 20, 1);                   // set by the program: no item action runs
                      // The user chooses the entry behind the separator, then the first one.
                      View* popup = ViewFindByTag(view, 20);
                      // Sets the combo box directly, because DialogSetPopupIndex runs no item
                      // action. The entry goes from 1 to 3 and then to 0, so both calls are real
                      // changes and each runs one action.
                      gtk_combo_box_set_active(GTK_COMBO_BOX(popup->widget), 3);
                      gtk_combo_box_set_active(GTK_COMBO_BOX(popup->widget), 0);
                      // Back to -1 although entry 0 is now selected: the index is reported only
                      // while an item's action runs.
                      between.push_back(DialogGetPopupHovered(view, 20));
                      between.push_back(DialogGetPopupHovered(view, 99)); // no control with that tag
                      ControlClick(WinGetCancelButton(d));
                  },
                  0});
    EXPECT_EQ(DialogRun(dialog), 0);
    // A 1 in front would mean that setting the index by program had run the action of "10".
    EXPECT_EQ(seen, (std::vector<int>{3, 0}));
    EXPECT_EQ(between, (std::vector<int>{-1, -1, -1}));
}

TEST_F(DialogToolkit, CheckedFieldsCorrectWrongEntriesWithABeep) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 200}, kWatermarkDialog, 0);
    View* field = DialogAddTextField(WinGetContentView(dialog), GfxRect{10, 10, 100, 22}, 10, ShortStringFrom(""));
    // In the integer cases the expected result is the length of the typed text, at most 4: "12345"
    // gives 4 and "-5" gives 2 although the field then holds "1". In the float cases it is 0 when
    // the number had to be changed and 1 when it stands; turning a comma into a point does not
    // count as a change and does not beep. An empty field stays empty without a beep, even though
    // it is below the minimum.
    struct Case {
        const char* what;
        const char* text;
        int check; // 0 int (1..9999, 4 characters), 1 float (1..100), 2 decimal filter with '-'
        const char* left;
        int beeps;
        int result;
    } cases[] = {
        {"too long", "12345", 0, "1234", 1, 4},
        {"below the minimum", "-5", 0, "1", 1, 2},
        {"inside", "42", 0, "42", 0, 2},
        {"emptied on the way to a new number", "", 0, "", 0, 0},
        {"above the maximum", "150", 1, "100", 1, 0},
        {"a decimal comma", "2,5", 1, "2.5", 0, 1},
        {"letters dropped, comma made a point", "1a,5-", 2, "1.5-", 1, -1},
    };
    for (const Case& c : cases) {
        ControlSetText(field, c.text);
        // The beep counter keeps running, so each case compares against its value just before the
        // check.
        uint32_t beeps = WinBeepCount();
        int result = -1;
        if (c.check == 0)
            result = FieldCheckInt(field, 1, 9999, 4);
        else if (c.check == 1)
            result = FieldCheckFloat(field, 1, 100);
        else
            FieldFilterDecimal(field, '-');
        EXPECT_EQ(ControlGetText(field), c.left) << c.what;
        EXPECT_EQ(int(WinBeepCount() - beeps), c.beeps) << c.what;
        // A negative expected result marks the filter case, where no result is taken.
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result) << c.what;
        }
    }
    DialogEnd(dialog, 0);
}

TEST_F(DialogToolkit, TheEditMenuHoldsOnlyTextEditingWhileADialogIsOpen) {
    AppBuildMenus();
    Menu* edit = MenuFindInMainMenu(258);
    ASSERT_NE(edit, nullptr);
    // Includes the separators, as does the count after the run that it is compared with.
    int applicationItems = MenuCountItems(edit);
    ASSERT_GT(applicationItems, 20);
    std::vector<std::string> during;
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 120}, kWatermarkDialog, 0);
    DialogAddOKButton(
        dialog, kWatermarkDialog, [](View* ok, int, void*) { DialogEnd(ViewGetWindow(ok), 1); }, nullptr);
    DialogScript({[&during](Win* d) {
                      // Looked up again by its number while the dialog is open, so the titles are
                      // those the main menu holds at that moment.
                      Menu* m = MenuFindInMainMenu(258);
                      for (int i = 1; i <= MenuCountItems(m); ++i)
                          if (!MenuItemIsSeparator(MenuGetItem(m, i)))
                              during.push_back(MenuItemGetTitle(MenuGetItem(m, i)));
                      ControlClick(WinGetDefaultButton(d));
                  },
                  0});
    EXPECT_EQ(DialogRun(dialog), 1);
    EXPECT_EQ(during, (std::vector<std::string>{"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    // Uses the pointer fetched before the dialog, so the Edit menu must still be the same object,
    // with its items put back.
    EXPECT_EQ(MenuCountItems(edit), applicationItems) << "the application's own items are back";
    EXPECT_GT(MenuItemCountWithoutSeparators(edit), 6);
}

TEST_F(DialogToolkit, IconsAreDrawnUpright) {
    Win* window = WinCreate(WinOptions{GfxRect{30, 30, 200, 120}, "pane"});
    View* pane = ViewCreate(WinGetContentView(window), GfxRect{10, 20, 101, 50});
    ASSERT_NE(pane, nullptr);
    GfxContext* ctx = GfxViewBitmapContextCreate(60, 60);
    {
        // DialogDrawIcon gets no context as an argument and draws into the current one. The scope
        // makes the bitmap current for these two calls only.
        CurrentContextScope scope(ctx);
        DialogDrawIcon(pane, GfxRect{10, 20, 32, 32}, "514.png");
        // A name without a picture must leave what is already there: it is drawn over the same
        // rectangle, so any mark it made could spoil the samples below.
        DialogDrawIcon(pane, GfxRect{10, 20, 32, 32}, "no-such-icon.png");
    }
    GfxContextFlush(ctx);
    // The icon covers 10 to 42 across and 20 to 52 down. Column 26 is its middle; row 45 lies 25
    // below its top and row 25 only 5 below, so a picture drawn upside down would swap the two
    // samples.
    GfxRGBA8 label = GfxBitmapContextGetPixel(ctx, 26, 45);
    GfxRGBA8 shutter = GfxBitmapContextGetPixel(ctx, 26, 25);
    EXPECT_GT(label.r, shutter.r + 40) << "upright: the white label at the bottom, the grey shutter at the top";
    GfxContextRelease(ctx);
    WinDispose(window);
}
