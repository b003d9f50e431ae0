// Text fields in a window: typing under a length limit with the m2/m3 rule, one level of undo, selection in
// UTF-16 units, fitting to the text, and item bar fields opened over their items.
#include "ui/text_field.h"

#include "core/pen_state.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "ui/item_bar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FieldWindow : ::testing::Test {
    Win* window = nullptr;
    View* content = nullptr;
    void SetUp() override {
        window = WinCreate(WinOptions{GfxRect{60, 60, 500, 300}, "fields"});
        content = WinGetContentView(window);
        Pen.font = 21;
        Pen.face = 0;
        Pen.textSize = 12;
        Pen.justification = 0;
        Pen.textColor = 0;
        WinShow(window);
        WinProcessEvents();
    }
    void TearDown() override {
        EditorWindow = nullptr;
        WinDispose(window);
    }
    View* Field(uint32_t options, const char* text) {
        View* v = TextFieldCreate(content, FloatRect{100, 50, 200, 20}, 12, 14, options);
        TextFieldSetText(v, text);
        return v;
    }
};

std::string Text(const View* v) {
    return TextFieldCopyUTF8(v);
}

} // namespace

TEST_F(FieldWindow, TypingRespectsTheLengthLimitAndRaisesMetreDigits) {
    View* v = Field(kTextFieldSuperscript, "123456789012345678901234567890");
    ASSERT_NE(v, nullptr);
    uint32_t beeps = WinBeepCount();
    TextFieldSetSelection(v, 30, 0);
    EXPECT_FALSE(TextFieldInsertUniChar(v, u'x', 30)) << "full";
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    TextFieldSetSelection(v, 10, 3);
    EXPECT_TRUE(TextFieldInsertUniChar(v, u'x', 30)) << "the selection makes room";
    EXPECT_EQ(TextFieldGetLength(v), 28);
    EXPECT_EQ(TextFieldGetSelection(v), 11u) << "caret at 11, nothing selected";

    struct Case {
        const char* before;
        uint32_t options;
        const char* after;
    } cases[] = {
        {"12 m", kTextFieldSuperscript, "12 m\xC2\xB2"},
        {"15km", kTextFieldSuperscript, "15km2"},
        {"12 m", 0, "12 m2"},
    };
    for (const Case& c : cases) {
        View* f = Field(c.options, c.before);
        TextFieldSetSelection(f, TextFieldGetLength(f), 0);
        EXPECT_TRUE(TextFieldInsertChar(f, '2', 255));
        EXPECT_EQ(Text(f), c.after) << c.before;
        TextFieldDispose(f);
    }
    TextFieldDispose(v);
}

TEST_F(FieldWindow, SelectionUndoAndCaretKeys) {
    View* v = Field(0, "Motor M\xC3\xBC 3");
    EXPECT_EQ(TextFieldGetLength(v), 10) << "UTF-16 units";
    TextFieldSetSelection(v, 5, 0);
    EXPECT_EQ(TextFieldGetSelection(v), 5u);
    TextFieldSetSelection(v, 2, 3);
    EXPECT_EQ(TextFieldGetSelection(v), (uint64_t(3) << 32) | 2u);
    EXPECT_EQ(TextFieldLengthWithoutSelection(v), 7);
    EXPECT_EQ(TextFieldReplaceSelection(v, "XY"), 4);
    EXPECT_EQ(Text(v), "MoXY M\xC3\xBC 3");
    TextFieldUndo(v);
    EXPECT_EQ(Text(v), "Motor M\xC3\xBC 3") << "one level of undo";
    TextFieldRedo(v);
    EXPECT_EQ(Text(v), "MoXY M\xC3\xBC 3");
    EXPECT_EQ(TextFieldMoveCaretHomeEnd(v, 2), -9874);
    EXPECT_EQ(TextFieldMoveCaretHomeEnd(v, 4), 0);
    EXPECT_EQ(TextFieldGetSelection(v), 9u);
    EXPECT_EQ(TextFieldMoveCaretHomeEnd(v, 1), 0);
    EXPECT_EQ(TextFieldGetSelection(v), 0u);
    ShortString s;
    EXPECT_EQ(TextFieldGetPString(v, s), 10) << "UTF-8 bytes";
    TextFieldSetText(v, std::string(300, 'a'));
    EXPECT_EQ(TextFieldGetPString(v, s), 254) << "short strings hold 254 bytes";
    EXPECT_TRUE(TextFieldContainsPoint(v, 100, 50));
    EXPECT_FALSE(TextFieldContainsPoint(v, 300, 50));
    TextFieldDispose(v);
}

TEST_F(FieldWindow, FittingFollowsTheTextAndTheJustification) {
    struct Case {
        int32_t just;
        double leftMove; // of the growth
    } cases[] = {{0, 0}, {1, 0.5}, {2, 1}};
    for (const Case& c : cases) {
        View* v = TextFieldCreate(content, FloatRect{200, 50, 20, 20}, 12, 14, kTextFieldAutoWidth);
        TextFieldSetJust(v, c.just);
        EXPECT_EQ(TextFieldGetJust(v), c.just);
        EXPECT_EQ(TextFieldGetOptions(v), kTextFieldAutoWidth);
        TextFieldSetText(v, "a longer text than before");
        TextFieldFitToText(v);
        GfxRect f = ViewGetFrame(v);
        double growth = f.w - 20;
        EXPECT_GT(growth, 50);
        EXPECT_NEAR(f.x, 200 - c.leftMove * growth, 0.6) << "justification " << c.just;
        TextFieldDispose(v);
    }
    View* fixed = TextFieldCreate(content, FloatRect{10, 10, 150, 60}, 12, 14, 0);
    TextFieldFitToText(fixed);
    GfxRect one = ViewGetFrame(fixed);
    EXPECT_EQ(one.w, 150);
    EXPECT_GT(one.h, 8);
    EXPECT_LT(one.h, 30) << "an empty fixed-width field keeps one line";
    TextFieldSetText(fixed, "one\rtwo\rthree");
    TextFieldFitToText(fixed);
    EXPECT_NEAR(ViewGetFrame(fixed).h, 3 * one.h, 0.01);
    TextFieldDispose(fixed);
}

TEST_F(FieldWindow, BarFieldsOpenOverTheirItems) {
    ItemBar* bar = ItemBarCreateFindBar(window, FloatRect{0, 200, 500, 26});
    ASSERT_NE(bar, nullptr);
    View* find = ItemBarEditSearchField(bar, ShortStringFrom("K1"), 1);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(ItemBarGetActive(bar), 1);
    EXPECT_EQ(EditorWindow, window);
    EXPECT_EQ(Pen.font, 1024);
    EXPECT_EQ(Pen.textSize, 11.0f);
    GfxRect f = ViewGetFrame(find);
    EXPECT_EQ(f.x, 28 + 24);
    EXPECT_EQ(f.y, 204 + 2);
    EXPECT_EQ(f.w, 200 - 48);
    EXPECT_EQ(TextFieldCopyUTF8(find), "K1");
    EXPECT_EQ(TextFieldGetOptions(find), kTextFieldSuperscript);
    FindSetText(find);
    EXPECT_TRUE(FindTextIsSet());
    EXPECT_EQ(FindTextGet(), "K1");
    TextFieldDispose(find);
    View* replace = ItemBarEditField(bar, ShortStringFrom(""), 4);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(ViewGetFrame(replace).x, 296 + 2);
    EXPECT_EQ(ItemBarGetActive(bar), 4);
    EXPECT_EQ(ItemBarEditField(bar, ShortStringFrom(""), 12), nullptr) << "no item, no field";
    EXPECT_EQ(ItemBarGetActive(bar), 4);
    TextFieldDispose(replace);
    FindTextRelease();
    ItemBarDispose(bar);
}
