// Find and replace inside a page: the order of matches, the options, and replacing without the in-place editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/object_items.h"
#include "editing/find_replace.h"
#include "editing_testutil.h"
#include "ui/text_field.h"

namespace {

// Drives find and replace on a page directly, with no window or editor. The find text, the
// replacement and the options are global, so the fixture sets them before a test and puts them
// back afterwards. Steps repeats the search and notes the object and start offset of the matches
// until the page reports its end; tests rewind the page first to choose where that walk begins.
struct FindReplace : EditFixture {
    uint32_t savedOptions = 0;
    void SetUp() override {
        EditFixture::SetUp();
        savedOptions = SearchOptions;
        SearchOptions = kFindIgnoreCase;
        FindSetTextUTF8("motor");
        ReplaceSetTextUTF8("");
    }
    void TearDown() override {
        SearchOptions = savedOptions;
        FindSetTextUTF8("");
        ReplaceSetTextUTF8("");
        EditFixture::TearDown();
    }
    std::string TextOf(int32_t i) {
        const uint8_t* item = Main(i);
        TextItemHead head;
        // The head is copied out rather than cast, as the item is only a byte pointer; the
        // characters follow right behind it and have no terminating zero to rely on.
        std::memcpy(&head, item, sizeof head);
        return std::string(reinterpret_cast<const char*>(item) + sizeof head, size_t(head.length));
    }
    // (object, start) of each step until the page ends.
    std::vector<std::pair<int32_t, int32_t>> Steps(int32_t direction) {
        std::vector<std::pair<int32_t, int32_t>> out;
        // The limit turns a search that never reports the page's end into a failed comparison
        // instead of a hang.
        for (int k = 0; k < 20; ++k) {
            int32_t i = FindInPage(g, direction);
            if (i == 0) break;
            out.emplace_back(i, g->editRangeLoc);
        }
        return out;
    }
};

TEST_F(FindReplace, MatchesComeInTextOrderAndTheStepEndsAtThePagesEnd) {
    Text(10, 10, 200, "Motor M1 and motor M2");
    Rect(10, 100, 10, 10);
    Text(10, 200, 200, "the Mötör");
    FindRewindPage(g, kFindForward);
    using Steps_ = std::vector<std::pair<int32_t, int32_t>>;
    // In "Motor M1 and motor M2" the matches start at 0 and 13. The rectangle, entry 2, is passed
    // over, and "Mötör" at 4 shows that accents do not prevent a match.
    EXPECT_EQ(Steps(kFindForward), (Steps_{{1, 0}, {1, 13}, {3, 4}}));
    // Without a wrap the next search starts at the top again.
    EXPECT_EQ(Steps(kFindForward), (Steps_{{1, 0}, {1, 13}, {3, 4}}));
    FindRewindPage(g, kFindBackward);
    EXPECT_EQ(Steps(kFindBackward), (Steps_{{3, 4}, {1, 13}, {1, 0}}));
}

TEST_F(FindReplace, TheOptionsDecideWhatMatches) {
    Text(10, 10, 200, "a Motor");
    Text(10, 50, 200, "motor b");
    struct Case {
        const char* what;
        uint32_t options;
        std::vector<int32_t> objects;
    } cases[] = {
        {"ignoring case", kFindIgnoreCase, {1, 2}},
        {"case sensitive", 0, {2}},
        {"text starts with", kFindIgnoreCase | kFindStartsWith, {2}},
    };
    for (const Case& c : cases) {
        // Set before the rewind, so the whole walk from the top runs under this case's options.
        SearchOptions = c.options;
        FindRewindPage(g, kFindForward);
        std::vector<int32_t> got;
        for (auto [i, at] : Steps(kFindForward))
            got.push_back(i);
        EXPECT_EQ(got, c.objects) << c.what;
    }
}

TEST_F(FindReplace, ReplacingEveryMatchEndsAlsoWhenTheReplacementHoldsTheFindText) {
    Text(10, 10, 200, "motor and motor");
    Text(10, 50, 200, "no match");
    Text(10, 90, 200, "Motor");
    struct Case {
        const char* what;
        const char* replacement;
        std::string first, third;
    } cases[] = {
        {"a longer word that holds the find text", "big motor", "big motor and big motor", "big motor"},
        {"an empty replacement deletes", "", " and ", ""},
        {"the same text", "motor", "motor and motor", "motor"},
    };
    for (const Case& c : cases) {
        // A fresh page for each case. SetUp also empties the replacement, so the case's own text
        // has to be set after it.
        TearDown();
        SetUp();
        Text(10, 10, 200, "motor and motor");
        Text(10, 50, 200, "no match");
        Text(10, 90, 200, "Motor");
        ReplaceSetTextUTF8(c.replacement);
        FindRewindPage(g, kFindForward);
        int replaced = 0;
        // Three replacements are expected. If the search went on inside the inserted "big motor",
        // it would find "motor" again and again and run up to the limit of 50.
        for (int k = 0; k < 50 && FindInPage(g, kFindForward) != 0; ++k)
            if (FindReplaceMatch(g)) ++replaced;
        EXPECT_EQ(replaced, 3) << c.what;
        EXPECT_EQ(TextOf(1), c.first) << c.what;
        EXPECT_EQ(TextOf(2), "no match") << c.what;
        EXPECT_EQ(TextOf(3), c.third) << c.what;
    }
}

} // namespace
