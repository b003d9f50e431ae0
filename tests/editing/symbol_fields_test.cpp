// Label-field allowances follow the symbol kind: the row is chosen by class, with the sub-kinds that differ.
#include "editing/symbol_fields.h"

#include <gtest/gtest.h>

#include "core/graphic_record.h"

TEST(SymbolFieldAllowances, TheKindChoosesItsRow) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t designation, location, position, labels, crossRefs, articles, denotation, remarks, points;
        uint16_t articleMask;
    };
    const Case cases[] = {
        {"graphic", 0x000, 0, 0, 0, 0, 0, 0, 0, 16, 32, 0},
        {"switchbox component", 0x020, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0},
        {"switchbox", 0x4801, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"manual interruption point", 0x100, 0, 0, 1, 32, 0, 0, 1, 16, 32, 0},
        {"page-to-page point with its designation bit", 0x1102, 1, 0, 1, 32, 0, 0, 0, 16, 32, 0},
        {"PLC cross point", 0x111, 1, 0, 1, 8, 0, 0, 0, 16, 32, 0},
        {"external point", 0x900, 1, 1, 0, 128, 0, 0, 0, 16, 32, 0},
        {"wire number", 0xA0C, 0, 0, 0, 1, 0, 9, 0, 16, 32, 0x7FFF},
        {"alias terminal", 0x318, 1, 1, 0, 1, 0, 9, 0, 16, 32, 0x7FFF},
        {"auxiliary switchgear", 0x480, 1, 1, 1, 128, 0, 9, 0, 16, 32, 0x7FFF},
        {"contact", 0x501, 1, 0, 1, 8, 0, 0, 0, 16, 32, 0},
        {"PLC point", 0x610, 1, 0, 1, 4, 0, 0, 1, 16, 32, 0},
        {"contactor", 0xD01, 1, 1, 0, 128, 16, 9, 1, 16, 32, 0x7FFF},
        {"PLC module", 0xE01, 1, 1, 0, 128, 32, 9, 1, 16, 32, 0x7FFF},
        {"class 0x700 allows nothing", 0x700, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GraphicRecord* g = GraphicCreateCanvas(1);
        g->symKind = c.kind;
        SymbolFieldAllowances(g);
        const uint8_t* s = g->fieldSlots;
        EXPECT_EQ(s[kAllowancePoints], c.points) << c.what;
        EXPECT_EQ(s[1], c.designation) << c.what;
        EXPECT_EQ(s[3], c.location) << c.what;
        EXPECT_EQ(s[4], c.position) << c.what;
        EXPECT_EQ(s[5], c.labels) << c.what;
        EXPECT_EQ(s[6], c.crossRefs) << c.what;
        EXPECT_EQ(s[7], c.articles) << c.what;
        EXPECT_EQ(s[8], c.denotation) << c.what;
        EXPECT_EQ(s[13], c.remarks) << c.what;
        EXPECT_EQ(g->symFields, c.articleMask) << c.what;
        GraphicDispose(g);
    }
}
