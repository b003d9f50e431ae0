// Text fields without a window: the rule that raises the digit of m2 and m3, and the find and replace texts.
#include "ui/text_field.h"

#include <gtest/gtest.h>

TEST(TextField, SuperscriptRuleRaisesOnlyMetreDigits) {
    // The unit m, cm, dm or mm has to stand at the start of the text, after a blank or after an
    // opening bracket. In 5cm a digit comes before the unit, so the typed 2 stays as it is.
    struct Case {
        const char16_t* before;
        char16_t typed;
        uint32_t options;
        char16_t inserted;
        const char* what;
    } cases[] = {
        {u"m", u'2', kTextFieldSuperscript, u'\u00B2', "m at the start"},
        {u"12 m", u'2', kTextFieldSuperscript, u'\u00B2', "a blank before the m"},
        {u" m", u'3', kTextFieldSuperscript, u'\u00B3', "cubic"},
        {u"cm", u'2', kTextFieldSuperscript, u'\u00B2', "cm at the start"},
        {u"5 dm", u'3', kTextFieldSuperscript, u'\u00B3', "dm after a blank"},
        {u"mm", u'2', kTextFieldSuperscript, u'\u00B2', "mm"},
        {u"[m", u'2', kTextFieldSuperscript, u'\u00B2', "[m"},
        {u"x [cm", u'2', kTextFieldSuperscript, u'\u00B2', "cm after ["},
        {u"15km", u'2', kTextFieldSuperscript, u'2', "km stays"},
        {u"am", u'2', kTextFieldSuperscript, u'2', "am stays"},
        {u"5cm", u'2', kTextFieldSuperscript, u'2', "cm after a digit stays"},
        {u"m", u'4', kTextFieldSuperscript, u'4', "only 2 and 3"},
        {u"m", u'2', 0, u'2', "a field without the rule"},
        {u"", u'2', kTextFieldSuperscript, u'2', "nothing before the caret"},
    };
    for (const Case& c : cases) {
        std::u16string_view text(c.before);
        // The caret is put at the end, and the function returns the character to insert: the
        // raised digit or the typed one unchanged.
        EXPECT_EQ(TextSuperscriptDigit(text, int32_t(text.size()), c.typed, c.options), c.inserted) << c.what;
    }
    // With the caret at 1 just the m lies before it, so the 2 behind the caret plays no part.
    EXPECT_EQ(TextSuperscriptDigit(u"m2", 1, u'3', kTextFieldSuperscript), u'\u00B3') << "the caret decides";
}

TEST(TextField, FindAndReplaceTextsLiveFromStartUpToShutDown) {
    // Both texts must be created before use; they start out empty and not set.
    FindTextCreate();
    ReplaceTextCreate();
    EXPECT_FALSE(FindTextIsSet());
    EXPECT_EQ(SearchOptions, 0x10000u);
    FindSetText(nullptr);
    EXPECT_FALSE(FindTextIsSet()) << "a missing view gives an empty text";
    FindTextRelease();
    ReplaceTextRelease();
    // Asking after the release is allowed and gives an empty text.
    EXPECT_EQ(FindTextGet(), "");
}
