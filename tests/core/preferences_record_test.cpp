// The URL references of the preferences record: a handle names its path until it is released, and handles are never
// given out twice.
#include "core/preferences_record.h"

#include <gtest/gtest.h>

namespace {

TEST(PrfURL, AHandleNamesItsPathUntilItIsReleased) {
    uint32_t library = PrfURLCreate("/home/a/Symbole Ä/");
    uint32_t articles = PrfURLCreate("/home/a/articles.db");
    ASSERT_NE(library, 0u);
    ASSERT_NE(articles, 0u);
    EXPECT_NE(library, articles);
    EXPECT_EQ(PrfURLGetPath(library), "/home/a/Symbole Ä/");
    EXPECT_EQ(PrfURLGetPath(articles), "/home/a/articles.db");
    PrfURLRelease(library);
    EXPECT_EQ(PrfURLGetPath(library), "") << "a released handle names nothing";
    EXPECT_EQ(PrfURLGetPath(articles), "/home/a/articles.db") << "the other handle keeps its path";
    uint32_t again = PrfURLCreate("/home/a/Symbole Ä/");
    EXPECT_NE(again, library) << "handles only grow";
    PrfURLRelease(again);
    PrfURLRelease(articles);
    PrfURLRelease(0);
    EXPECT_EQ(PrfURLCreate(""), 0u) << "an empty path is no reference";
    EXPECT_EQ(PrfURLGetPath(0), "");
}

} // namespace
