// The key of an article pop-up item.
#include <gtest/gtest.h>

#include <string>

#include "editing/symbol_articles.h"

TEST(ArticleItemKey, TheKeyEndsBeforeTheBlankInFrontOfTheFirstBarFromTheThirdCharacterOn) {
    const struct {
        const char* item;
        const char* key;
    } cases[] = {
        {"M-100 | 3 kW, 400 V", "M-100"},
        {"X | a | b", "X"},                 // the first bar counts
        {"3RT2015-1BB41", "3RT2015-1BB41"}, // no bar: the whole text
        {"A|b", "A|b"},                     // a bar in the first two characters is no separator
        {"|| x", "|| x"},
        {"AB|c", "A"}, // the character in front of the bar goes with it
        {"", ""},
    };
    for (const auto& c : cases) {
        ShortString text = ShortStringFrom(c.item);
        ArticleItemKey(text);
        EXPECT_EQ(ShortStringToStd(text), c.key) << c.item;
    }
}
