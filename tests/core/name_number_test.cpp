// Numbers carried in names after an underscore.
#include "core/name_number.h"

#include <gtest/gtest.h>

// Checks that the number after the k-th underscore, counted from 1, ends at the first character
// that is no digit, and is 0 when that underscore or its digits are missing.
TEST(NameNumber, DigitsAfterTheKthUnderscore) {
    struct Case {
        const char* name;
        int32_t k;
        int32_t expected;
    };
    const Case cases[] = {
        {"dash_7", 1, 7}, {"dash_12", 1, 12}, {"a_3_45", 2, 45}, {"a_3_45", 1, 3}, {"dash", 1, 0},
        {"dash_", 1, 0},  {"a_3", 2, 0},      {"dash_7", 0, 0},  {"_5", 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameNumberAfter(ShortStringFrom(c.name), c.k), c.expected) << c.name << " " << c.k;
}
