// Symbol identifiers and their code texts.
#include "core/symbol_id.h"

#include <gtest/gtest.h>

#include <string>

TEST(SymbolId, CodeTextsRoundTrip) {
    struct Case {
        uint32_t id;
        std::string code;
    } cases[] = {
        {0x45544101, "ETA001"},
        {0x454B5AFF, "EKZ255"},
        {0x4554007B, std::string("ET\0"
                                 "123",
                                 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortStringToStd(SymbolGetCode(c.id)), c.code);
        EXPECT_EQ(SymbolGetSign(ShortStringFrom(c.code)), c.id);
    }
    EXPECT_EQ(SymbolGetSign(ShortStringFrom("ET123")), 0x4554007Bu);
    EXPECT_EQ(SymbolGetSign(ShortStringFrom("ETA300")), 0x4554422Cu); // the number carries into the group
    for (const char* bad : {"", "E", "ETA0", "ETA0001"})
        EXPECT_EQ(SymbolGetSign(ShortStringFrom(bad)), 0u) << bad;
}
