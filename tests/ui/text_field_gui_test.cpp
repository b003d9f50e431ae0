// Text fields in a window: typing under a length limit with the m2/m3 rule, one level of undo, selection in
// UTF-16 units, fitting to the text, item bar fields opened over their items, and the text-changed handler that each
// key runs.
#include "ui/text_field.h"

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/window_record.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/test_paths.h"
#include "ui/item_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct FieldWindow : ::testing::Test {
    Win* window = nullptr;
    View* content = nullptr;
    void SetUp() override {
        window = WinCreate(WinOptions{GfxRect{60, 60, 500, 300}, "fields"});
        content = WinGetContentView(window);
        // Pen is global and opening a bar field changes its font and size, so the values are
        // written afresh for each test.
        Pen.font = 21;
        Pen.face = 0;
        Pen.textSize = 12;
        Pen.justification = 0;
        Pen.textColor = 0;
        WinShow(window);
        WinProcessEvents();
    }
    void TearDown() override {
        // Opening a field can point this global at the window, so it is cleared before the window
        // goes.
        EditorWindow = nullptr;
        WinDispose(window);
    }
    // Size 12 with line height 14 is the starting point of the attribute checks. The caller
    // disposes of the view.
    View* Field(uint32_t options, const char* text) {
        View* v = TextFieldCreate(content, FloatRect{100, 50, 200, 20}, 12, 14, options);
        TextFieldSetText(v, text);
        WinProcessEvents(); // laid out, as a field is before the user types into it
        return v;
    }
};

std::string Text(const View* v) {
    return TextFieldCopyUTF8(v);
}

WinKeyEvent Key(uint32_t character, uint32_t modifiers = 0) {
    WinKeyEvent key;
    key.character = character;
    key.modifiers = modifiers;
    // Control codes such as 8, 1 and 127 and Command shortcuts carry no text, so the field must
    // treat them as commands. The text is a single byte, which limits this helper to ASCII.
    if (character >= 32 && character != 127 && !(modifiers & WinModCommand)) key.text = std::string(1, char(character));
    return key;
}

// Types ASCII text key by key.
void Type(View* v, std::string_view text) {
    // The cast goes through an unsigned byte so that a negative char would not widen into a huge
    // character code.
    for (char c : text)
        TextViewKeyPress(v, Key(uint8_t(c)));
}

// A failed ASSERT in here leaves this helper but not the calling test. The image is released here,
// while the context stays with the caller.
void WritePNG(GfxContext* ctx, const std::string& name) {
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name));
    GfxImageRelease(image);
}

} // namespace

TEST_F(FieldWindow, TypingRespectsTheLengthLimitAndRaisesMetreDigits) {
    View* v = Field(kTextFieldSuperscript, "123456789012345678901234567890");
    ASSERT_NE(v, nullptr);
    // The beep count keeps running over the life of the program, so the refusal is measured
    // against this starting value.
    uint32_t beeps = WinBeepCount();
    TextFieldSetSelection(v, 30, 0);
    EXPECT_FALSE(TextFieldInsertUniChar(v, u'x', 30)) << "full";
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    // The selection is given as start and length. Taking out 3 of 30 units and adding one leaves
    // 30 - 3 + 1 = 28, with the caret at 10 + 1.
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
        // The rule looks at the text before the caret, so the caret must stand after the m when
        // the digit arrives.
        TextFieldSetSelection(f, TextFieldGetLength(f), 0);
        EXPECT_TRUE(TextFieldInsertChar(f, '2', 255));
        EXPECT_EQ(Text(f), c.after) << c.before;
        TextFieldDispose(f);
    }
    TextFieldDispose(v);
}

TEST_F(FieldWindow, SelectionUndoAndCaretKeys) {
    // The u umlaut takes two bytes in UTF-8 but one UTF-16 unit, so the text is 11 bytes long and
    // 10 units.
    View* v = Field(0, "Motor M\xC3\xBC 3");
    EXPECT_EQ(TextFieldGetLength(v), 10) << "UTF-16 units";
    TextFieldSetSelection(v, 5, 0);
    EXPECT_EQ(TextFieldGetSelection(v), 5u);
    TextFieldSetSelection(v, 2, 3);
    // The selection comes back as one 64-bit value with the length in the high half and the start
    // in the low half. A bare caret has length 0, so its value equals its position.
    EXPECT_EQ(TextFieldGetSelection(v), (uint64_t(3) << 32) | 2u);
    EXPECT_EQ(TextFieldLengthWithoutSelection(v), 7);
    // The returned value is the caret after the inserted text: start 2 plus 2 units.
    EXPECT_EQ(TextFieldReplaceSelection(v, "XY"), 4);
    EXPECT_EQ(Text(v), "MoXY M\xC3\xBC 3");
    TextFieldUndo(v);
    EXPECT_EQ(Text(v), "Motor M\xC3\xBC 3") << "one level of undo";
    // Undo swaps the text with the one saved state, so calling it twice restores the edit instead
    // of going further back.
    TextFieldUndo(v);
    EXPECT_EQ(Text(v), "MoXY M\xC3\xBC 3") << "a second undo brings the edit back";
    EXPECT_EQ(TextFieldMoveCaretHomeEnd(v, 2), -9874);
    EXPECT_EQ(TextFieldMoveCaretHomeEnd(v, 4), 0);
    EXPECT_EQ(TextFieldGetSelection(v), 9u);
    EXPECT_EQ(TextFieldMoveCaretHomeEnd(v, 1), 0);
    EXPECT_EQ(TextFieldGetSelection(v), 0u);
    ShortString s;
    // The same text has 9 units but 10 bytes, so this length must not be used as a caret position.
    EXPECT_EQ(TextFieldGetPString(v, s), 10) << "UTF-8 bytes";
    TextFieldSetText(v, std::string(300, 'a'));
    EXPECT_EQ(TextFieldGetPString(v, s), 254) << "short strings hold 254 bytes";
    TextFieldDispose(v);
}

TEST_F(FieldWindow, PasteKeepsTheFieldWithinItsMaximumLength) {
    // U+1D11E is written as two UTF-16 units: it goes in whole or not at all.
    const std::string clef = "\xF0\x9D\x84\x9E";
    struct Case {
        const char* what;
        const char* text;
        int32_t start, length; // the selection the paste replaces
        std::string clipboard;
        // The limit counts UTF-16 units of the whole text after the paste. With K1 and a limit of
        // 6 there is room for 4 units, so ABCD goes in. Replacing Motor leaves 3 units and room
        // for 5, so Pump goes in with its blank.
        int32_t maxLength;
        bool pasted;
        std::string after;
    } cases[] = {
        {"everything fits", "K1", 2, 0, "-Q2", 10, true, "K1-Q2"},
        {"cut to the room left", "K1", 2, 0, "ABCDEFGH", 6, true, "K1ABCD"},
        {"the selection makes room", "K1 Motor", 3, 5, "Pump 7", 8, true, "K1 Pump "},
        {"a pair of units is not split", "K1", 2, 0, "A" + clef + "B", 4, true, "K1A"},
        {"a pair of units that fits", "K1", 2, 0, "A" + clef + "B", 5, true, "K1A" + clef},
        {"a full field refuses", "K1234", 5, 0, "X", 5, false, "K1234"},
        {"non-ASCII counted in units", "\xC3\x9C", 1, 0, "\xC3\xA4\xC3\xB6\xC3\xBC", 3, true,
         "\xC3\x9C\xC3\xA4\xC3\xB6"},
    };
    for (const Case& c : cases) {
        View* v = Field(0, c.text);
        TextFieldSetSelection(v, c.start, c.length);
        ASSERT_TRUE(ClipboardPutText(c.clipboard)) << c.what;
        // A shortened paste still counts as pasted; false means there was no room at all. With
        // room for 2 units, A fits but the clef needs 2 more, and the paste ends there instead of
        // going on to the B.
        EXPECT_EQ(TextFieldPaste(v, c.maxLength), c.pasted) << c.what;
        WinProcessEvents();
        EXPECT_EQ(Text(v), c.after) << c.what;
        EXPECT_LE(TextFieldGetLength(v), c.maxLength) << c.what;
        TextFieldDispose(v);
    }
    // One Undo takes the whole cut paste away.
    View* v = Field(0, "K1");
    TextFieldSetSelection(v, 2, 0);
    ASSERT_TRUE(ClipboardPutText("ABCDEFGH"));
    EXPECT_TRUE(TextFieldPaste(v, 5));
    EXPECT_EQ(Text(v), "K1ABC");
    TextFieldUndo(v);
    EXPECT_EQ(Text(v), "K1");
    TextFieldDispose(v);
}

TEST_F(FieldWindow, FittingFollowsTheTextAndTheJustification) {
    struct Case {
        int32_t just;
        // The fraction says which edge stays put: 0 the left, 0.5 the centre, 1 the right. If the
        // field grew by 100, a centred one would move from x 200 to 150 and a right-justified one
        // to 100.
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
        // Growth must be well above the tolerance of 0.6 below, or the three justifications could
        // not be told apart.
        EXPECT_GT(growth, 50);
        EXPECT_NEAR(f.x, 200 - c.leftMove * growth, 0.6) << "justification " << c.just;
        TextFieldDispose(v);
    }
    // Without the auto-width option fitting changes the height alone: the width stays 150 while
    // the height shrinks from 60 to one line.
    View* fixed = TextFieldCreate(content, FloatRect{10, 10, 150, 60}, 12, 14, 0);
    TextFieldFitToText(fixed);
    GfxRect one = ViewGetFrame(fixed);
    EXPECT_EQ(one.w, 150);
    EXPECT_GT(one.h, 8);
    EXPECT_LT(one.h, 30) << "an empty fixed-width field keeps one line";
    // Carriage returns separate the lines, so three words make three lines, each as high as the
    // line of the empty field.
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
    // Opening the field also switches the pen to the bar's font and size, which SetUp had set to
    // 21 and 12.
    EXPECT_EQ(Pen.font, 1024);
    EXPECT_EQ(Pen.textSize, 11.0f);
    GfxRect f = ViewGetFrame(find);
    // The search field leaves 24 free at each end of its item, hence the width 200 - 48, and 2 at
    // the top. The replace field below starts just 2 in from its item's edge.
    EXPECT_EQ(f.x, 28 + 24);
    EXPECT_EQ(f.y, 204 + 2);
    EXPECT_EQ(f.w, 200 - 48);
    EXPECT_EQ(TextFieldCopyUTF8(find), "K1");
    EXPECT_EQ(TextFieldGetOptions(find), kTextFieldSuperscript);
    // The find text is a global that is kept apart from the field: it must be released separately,
    // as happens before the bar is disposed of.
    FindSetText(find);
    EXPECT_TRUE(FindTextIsSet());
    EXPECT_EQ(FindTextGet(), "K1");
    TextFieldDispose(find);
    View* replace = ItemBarEditField(bar, ShortStringFrom(""), 4);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(ViewGetFrame(replace).x, 296 + 2);
    EXPECT_EQ(ItemBarGetActive(bar), 4);
    EXPECT_EQ(ItemBarEditField(bar, ShortStringFrom(""), 12), nullptr) << "no item, no field";
    // The failed call must not disturb the active item, which is still the replace field's.
    EXPECT_EQ(ItemBarGetActive(bar), 4);
    TextFieldDispose(replace);
    FindTextRelease();
    ItemBarDispose(bar);
}

TEST_F(FieldWindow, ScriptedKeysTypeDeleteAndUndoOneLevel) {
    struct Case {
        bool multiline;
        const char* what;
    } cases[] = {{true, "in-place editor"}, {false, "bar field"}};
    // The same script runs against the editor and the bar field, so that both keep the same rules
    // for typing and undo.
    for (const Case& c : cases) {
        View* v = c.multiline ? Field(kTextFieldSuperscript, "")
                              : TextFieldCreateBarField(content, FloatRect{100, 120, 200, 22}, ShortStringFrom(""));
        ASSERT_NE(v, nullptr) << c.what;
        TextFieldSetFocus(v, true);
        WinProcessEvents();
        Type(v, "Area 12 m2");
        EXPECT_EQ(Text(v), "Area 12 m\xC2\xB2") << c.what << ": typed digits after a metre are raised";
        // Backspace removes the raised 2 and leaves the m before the caret, so the 3 typed next is
        // raised. The later 2 follows km, which the rule leaves alone.
        TextViewKeyPress(v, Key(8));
        Type(v, "3, 5 km2");
        EXPECT_EQ(Text(v), "Area 12 m\xC2\xB3, 5 km2") << c.what;
        // Code 1 moves the caret to the start and 127 deletes the character after it, here the A.
        // The caret move separates this deletion from the typing, so undo brings back the A and
        // nothing more.
        TextViewKeyPress(v, Key(1));
        TextViewKeyPress(v, Key(127));
        EXPECT_EQ(Text(v), "rea 12 m\xC2\xB3, 5 km2") << c.what << ": Home and forward delete";
        TextViewKeyPress(v, Key('z', WinModCommand));
        EXPECT_EQ(Text(v), "Area 12 m\xC2\xB3, 5 km2") << c.what << ": undo takes back the last run of edits only";
        TextViewKeyPress(v, Key('z', WinModCommand));
        EXPECT_EQ(Text(v), "rea 12 m\xC2\xB3, 5 km2") << c.what << ": a second undo brings the edit back";
        // The second undo has already restored the edit, so redo finds no newer state and leaves
        // the text as it is.
        TextViewKeyPress(v, Key('z', WinModCommand | WinModShift));
        EXPECT_EQ(Text(v), "rea 12 m\xC2\xB3, 5 km2") << c.what << ": nothing to redo after that";
        // The menu's undo works on the same saved state as the key, so the two can be mixed.
        TextFieldUndo(v);
        EXPECT_EQ(Text(v), "Area 12 m\xC2\xB3, 5 km2") << c.what << ": the Edit menu's undo takes it back too";
        TextFieldDispose(v);
    }
    View* plain = Field(0, "");
    TextFieldSetFocus(plain, true);
    Type(plain, "12 m2");
    EXPECT_EQ(Text(plain), "12 m2") << "a field without the rule keeps the digit";
    TextFieldDispose(plain);
}

TEST_F(FieldWindow, AttributesReadBackAndScaleTogether) {
    View* v = TextFieldCreate(content, FloatRect{10, 10, 200, 40}, 12, 14, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(TextFieldGetFontSize(v), 12);
    // The factor is the line height over the font size in 256ths, cut to a whole number: 3584 / 12
    // = 298.67 becomes 298.
    EXPECT_EQ(TextFieldGetLineFactor256(v), 298) << "14 * 256 / 12";
    // The steps build on each other, so their order matters. Scaling takes 12 to 24, then 10 * 1.5
    // sets 15. Factor 1.5 is 384 in 256ths, and a line height of 10 * 2 = 20 over size 15 gives
    // 5120 / 15 = 341.
    struct Step {
        void (*apply)(View*);
        int32_t size;
        int32_t factor256;
        const char* what;
    } steps[] = {
        {[](View* f) { TextFieldScaleBy(f, 2); }, 24, 298, "scaling keeps the ratio"},
        {[](View* f) { TextFieldSetSizeScaled(f, 10, 1.5f); }, 15, 298, "a new size keeps the ratio too"},
        {[](View* f) { TextFieldSetLineFactor(f, 1.5f); }, 15, 384, "line factor 1.5"},
        {[](View* f) { TextFieldSetLineHeight(f, 10, 2); }, 15, 341, "line height 20, size unchanged"},
    };
    for (const Step& step : steps) {
        step.apply(v);
        EXPECT_EQ(TextFieldGetFontSize(v), step.size) << step.what;
        EXPECT_EQ(TextFieldGetLineFactor256(v), step.factor256) << step.what;
    }

    // These steps build on each other too: the third gives no face and must find bold italic still
    // set by the second. In the face number 1 is bold and 3 is bold with italic.
    struct FaceStep {
        void (*apply)(View*);
        int32_t font, face, style;
        const char* what;
    } faces[] = {
        {[](View* f) { TextFieldSetFont(f, 20, 1); }, 20, 1, 1, "bold Times"},
        {[](View* f) { TextFieldSetFont(f, 20, 3); }, 20, 3, 3, "bold italic"},
        {[](View* f) { TextFieldSetFontKeepFace(f, 22); }, 22, 3, 3, "another font in the same face"},
        {[](View* f) { TextFieldSetFont(f, 22, 0); }, 22, 0, 0, "plain"},
    };
    for (const FaceStep& step : faces) {
        step.apply(v);
        // The starting values differ from every expected result, so a getter that wrote nothing
        // would be noticed.
        int32_t font = 0, face = -1;
        TextFieldGetFontAndFace(v, font, face);
        EXPECT_EQ(font, step.font) << step.what;
        EXPECT_EQ(face, step.face) << step.what;
        EXPECT_EQ(TextFieldGetFace(v), step.style) << step.what;
        EXPECT_EQ(TextFieldGetFontSize(v), 15) << step.what << ": the size stays";
    }
    Override<uint32_t> colours(DrawMode, DrawMode | kModeColor);
    TextFieldSetColor(v, 0x336699);
    EXPECT_EQ(TextFieldGetColor(v), 0x336699u);
    EXPECT_EQ(TextFieldGetOptions(v), 0u) << "the attributes leave the option word alone";
    TextFieldDispose(v);
    // Without a view the size falls back to 12, so callers may ask before a field exists.
    EXPECT_EQ(TextFieldGetFontSize(nullptr), 12);
}

TEST_F(FieldWindow, SpellingIsCheckedWhenThePreferencesAskForIt) {
    if (!TextViewSpellingAvailable())
        GTEST_SKIP() << "no spelling dictionary is installed (Debian: hunspell-en-us); spelling marks not checked";
    Override<uint32_t> options(prf.PrfAppOption, prf.PrfAppOption | kPrfAppSpelling);
    View* checked = Field(kTextFieldSpelling, "Motor contactor wirring now ");
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(TextViewGetSpellCheck(checked));
    std::vector<std::pair<int, int>> marked;
    // Marks do not appear at once, so events are run until the first one shows or the limit is
    // reached. On a timeout the list stays empty and the comparison below fails.
    WinRunUntil(
        [&] {
            marked = TextViewMisspelledRanges(checked);
            return !marked.empty();
        },
        5);
    // A range is start and end, the end not included: the two words and their blanks take 6 + 10 =
    // 16 units, and the marked word adds 7.
    EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{16, 23}})) << "only the misspelled word is marked";
    View* bar = TextFieldCreateBarField(content, FloatRect{100, 120, 200, 22}, ShortStringFrom("Klemmleiste"));
    EXPECT_FALSE(TextViewGetSpellCheck(bar)) << "bar fields are not checked";
    // A single-line text checked all the same when asked.
    View* line = TextViewCreate(content, GfxRect{100, 160, 200, 22}, false);
    TextViewSetSpellCheck(line, true);
    TextViewSetText(line, "Relay wirring now");
    WinRunUntil([&] { return !TextViewMisspelledRanges(line).empty(); }, 5);
    EXPECT_EQ(TextViewMisspelledRanges(line), (std::vector<std::pair<int, int>>{{6, 13}}));
    WinProcessEvents();

    GfxContext* shot = WinRenderToBitmap(window);
    ASSERT_NE(shot, nullptr);
    WritePNG(shot, "ui-text-field-spelling.png");
    GfxContextRelease(shot);
    TextFieldDispose(line);
    TextFieldDispose(bar);
    TextFieldDispose(checked);

    // Only the spelling bit is cleared. The field is created after that and still asks for
    // spelling in its options, which shows that the option alone is not enough.
    prf.PrfAppOption &= ~kPrfAppSpelling;
    View* off = Field(kTextFieldSpelling, "wirring ");
    EXPECT_FALSE(TextViewGetSpellCheck(off)) << "the preference is off";
    // The condition never becomes true, so the whole time passes and a late mark would have the
    // chance to appear.
    WinRunUntil([] { return false; }, 0.3);
    EXPECT_TRUE(TextViewMisspelledRanges(off).empty());
    TextFieldDispose(off);
}

namespace {

// A schematic window whose page view shows the sheet at half size, for the in-place editor.
struct EditorWindowFixture : FieldWindow {
    GraphicRecord g{};
    GraphicWindowRecord w{};
    void SetUp() override {
        FieldWindow::SetUp();
        w.head.kindWord = kWindowSchematic;
        w.pageView = ViewCreate(content, GfxRect{0, 0, 500, 300});
        w.graphic = &g;
        g.kind = kGraphicPage;
        g.window = window;
        // The page of 840 x 594 is shown in a view of 420 x 297 at {10, 10}, so a page position p
        // lands at 10 + p / 2.
        g.page = {0, 0, 840, 594};
        g.view = {10, 10, 420, 297};
        WindowSetRecord(window, &w.head);
        Pen.rotation = 0;
        Pen.textSize = 12;
    }
    void TearDown() override {
        // The editor opened by a test is kept in the record and disposed of here, so those tests
        // do not do it themselves. The window's record is then detached, before the base class
        // disposes of the window.
        TextFieldDispose(g.textField);
        WindowSetRecord(window, nullptr);
        FieldWindow::TearDown();
    }
};

} // namespace

TEST_F(EditorWindowFixture, CellEditorFitsItsLinesAndFollowsTheZoom) {
    // A spacing of 2 is added to the font size, so at half size a line is 6 + 2 = 8 high and the
    // factor is 2048 / 6 = 341.
    Override<uint16_t> lines(Pen.lineSpacing, 2);
    View* v = EditorOpenCellField(&g, 100, 100, FloatRect{100, 100, 200, 40}, "K1", kTextFieldAutoWidth);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(g.textField, v);
    EXPECT_EQ(EditorWindow, window);
    EXPECT_EQ(Text(v), "K1");
    GfxRect f = ViewGetFrame(v);
    // The cell's top is at 10 + 100 / 2 = 60 in the view, and half a point is added. The two lines
    // take 16 of the 20, which leaves 2 above, plus the one lower.
    EXPECT_EQ(f.y, 60.5 + 3) << "two lines of 6 + 2 centred in the 20 high cell, one lower";
    EXPECT_EQ(TextFieldGetFontSize(v), 6) << "12 points at half size";
    EXPECT_EQ(TextFieldGetLineFactor256(v), 341) << "lines of size + 2";
    EXPECT_EQ(f.h, 8) << "fitted to its one line";

    double width = f.w;
    EXPECT_TRUE(EditorInsertUniChar(&g, u'W', 10));
    EXPECT_GT(ViewGetFrame(v).w, width) << "the editor fits itself to the text";
    EXPECT_EQ(Text(v), "K1W");

    // Zoom in to full size, then back to half size.
    f = ViewGetFrame(v);
    // Rescaling needs both views: the old one is passed in and the new one must already be in the
    // record.
    FloatRect old = g.view;
    // Origin and size both double, so 20 + (x - 10) * 2 is simply 2 * x and the frame's
    // coordinates can be compared with plain doubles.
    g.view = {20, 20, 840, 594};
    EditorRescale(&g, old);
    GfxRect in = ViewGetFrame(v);
    EXPECT_DOUBLE_EQ(in.x, f.x * 2);
    EXPECT_DOUBLE_EQ(in.y, f.y * 2);
    EXPECT_DOUBLE_EQ(in.w, f.w * 2);
    EXPECT_EQ(TextFieldGetFontSize(v), 12);
    old = g.view;
    g.view = {10, 10, 420, 297};
    EditorRescale(&g, old);
    EXPECT_DOUBLE_EQ(ViewGetFrame(v).x, f.x + 0.5) << "half a point added when zooming out";
    EXPECT_EQ(TextFieldGetFontSize(v), 6);

    // A record without a window has nowhere to put the field, so opening returns null.
    GraphicRecord noWindow{};
    EXPECT_EQ(EditorOpenCellField(&noWindow, 0, 0, FloatRect{0, 0, 10, 10}, "", 0), nullptr);
}

TEST_F(EditorWindowFixture, TextFieldsOnScreen) {
    // A sheet of fields for a look: the in-place editor, auto-width fields of each justification, a bar field.
    Override<uint16_t> spacing(Pen.lineSpacing, 256);
    // This field belongs to the record and goes in TearDown, which is why it is not added to the
    // list below.
    View* editor = EditorOpenTextField(&g, FloatRect{40, 40, 500, 60}, "Motor 3 kW\rCable 2.5 mm\xC2\xB2", 0);
    ASSERT_NE(editor, nullptr);
    std::vector<View*> fields;
    const char* texts[] = {"left", "centred", "right"};
    for (int32_t just = 0; just < 3; ++just) {
        View* f = TextFieldCreate(content, FloatRect{250, 120 + just * 30.0f, 20, 20}, 12, 15, kTextFieldAutoWidth);
        TextFieldSetJust(f, just);
        TextFieldSetText(f, texts[just]);
        TextFieldFitToText(f);
        fields.push_back(f);
    }
    fields.push_back(TextFieldCreateBarField(content, FloatRect{20, 240, 200, 22}, ShortStringFrom("Find K1")));
    WinRunUntil([] { return false; }, 0.3); // laid out and drawn once
    GfxContext* shot = WinRenderToBitmap(window);
    ASSERT_NE(shot, nullptr);
    WritePNG(shot, "ui-text-fields.png");
    GfxContextRelease(shot);
    for (View* f : fields)
        TextFieldDispose(f);
}

TEST_F(FieldWindow, RangesTakeTheirOwnColour) {
    View* v = Field(0, "Motor K1");
    // Colours are given here as three 16-bit parts, while the getter returns one number with 8
    // bits for each.
    const uint16_t red[3] = {0xFFFF, 0, 0}, blue[3] = {0, 0, 0xFFFF};
    // Ranges are start and end, not start and length as for a selection: 0 to 5 covers Motor and 6
    // to 8 covers K1.
    TextFieldSetColor(v, red, 0, 5);
    TextFieldSetColor(v, blue, 6, 8);
    WinRunUntil([] { return false; }, 0.3);
    GfxContext* shot = WinRenderToBitmap(window);
    ASSERT_NE(shot, nullptr);
    // The starting values lie outside the scanned columns. With no coloured pixel at all the order
    // check would still hold, so the two counts have to be checked as well.
    int lastRed = -1, firstBlue = 1 << 20, reds = 0, blues = 0;
    // The scan covers the frame that Field gives its view: 200 wide and 20 high from {100, 50}.
    for (int y = 50; y < 70; ++y)
        for (int x = 100; x < 300; ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(shot, x, y);
            // The limits leave some room for softened letter edges, whose colour is mixed with the
            // background.
            if (p.r > 180 && p.g < 80 && p.b < 80) lastRed = std::max(lastRed, x), ++reds;
            if (p.b > 180 && p.r < 80 && p.g < 80) firstBlue = std::min(firstBlue, x), ++blues;
        }
    GfxContextRelease(shot);
    EXPECT_GT(reds, 10) << "the motor is red";
    EXPECT_GT(blues, 5) << "the designation is blue";
    EXPECT_LT(lastRed, firstBlue) << "each range keeps its colour";
    EXPECT_EQ(TextFieldGetColor(v), 0u) << "the whole text's colour is still black";
    TextFieldSetColor(v, blue, 0, 8);
    EXPECT_EQ(TextFieldGetColor(v), 0x0000FFu) << "a range over the whole text colours the text";
    TextFieldDispose(v);
}

