// Renumbering of devices, terminals, cables and pages.
#include "lists/renumbering.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/numbering.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "support/project_fixture.h"
#include "support/xref_page.h"

namespace {

class Renumbering : public ProjectTest {
protected:
    std::string Label(uint32_t r) {
        ShortString s;
        SymRefGetPinLabel(s, r, 0);
        return Str(s);
    }
    std::string Name(uint32_t tag) {
        ShortString s;
        KenGetName(s, tag, 0);
        return Str(s);
    }
};

TEST_F(Renumbering, TerminalLabelsCountInPositionOrder) {
    struct Case {
        const char* proves;
        std::vector<const char*> labels;
        bool onlyDigits;
        std::vector<const char*> expected;
    } cases[] = {
        {"a star keeps its label and takes a number", {"1", "*", "2"}, false, {"5", "*", "7"}},
        {"only digits: PE keeps its label and uses no number", {"1", "PE", "2"}, true, {"5", "PE", "6"}},
        {"without the option every label is counted", {"1", "PE", "2"}, false, {"5", "6", "7"}},
        {"empty labels are passed over", {"9", "", "9"}, false, {"5", "", "6"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        uint32_t p = AddPage(1);
        uint32_t strip = AddTag("X1", 0);
        KenRecord k;
        KenGetRecord(strip, k);
        k.kind = kSymTerminal | 24;
        KenPut(strip, k);
        std::vector<uint32_t> refs;
        // Drawn right to left: the table order is not the position order.
        for (size_t i = 0; i < c.labels.size(); ++i) {
            uint32_t r = AddRef(kSymTerminal, p, 10, int16_t(100 - 10 * int(i)), 0, AddPins({c.labels[i]}));
            SymRefSetKen(r, strip);
            refs.insert(refs.begin(), r);
        }
        TerminalsRenumber(0, 5, c.onlyDigits, 0);
        for (size_t i = 0; i < refs.size(); ++i)
            EXPECT_EQ(Label(refs[i]), c.expected[i]) << c.proves << " #" << i;
    }
}

TEST_F(Renumbering, OneStripAloneAndCablesByTheirOwnClass) {
    uint32_t p = AddPage(1);
    auto makeTag = [&](const char* name, uint32_t cls) {
        uint32_t t = AddTag(name, 0);
        KenRecord k;
        KenGetRecord(t, k);
        k.kind = cls | 24;
        KenPut(t, k);
        return t;
    };
    uint32_t x1 = makeTag("X1", kSymTerminal), x2 = makeTag("X2", kSymTerminal), w1 = makeTag("W1", kSymCable);
    uint32_t a = AddRef(kSymTerminal, p, 10, 0, 0, AddPins({"7"}));
    uint32_t b = AddRef(kSymTerminal, p, 10, 10, 0, AddPins({"7"}));
    uint32_t c = AddRef(kSymCable, p, 10, 20, 0, AddPins({"7"}));
    SymRefSetKen(a, x1);
    SymRefSetKen(b, x2);
    SymRefSetKen(c, w1);
    TerminalsRenumber(int32_t(x2), 3, false, 0);
    EXPECT_EQ(Label(a), "7");
    EXPECT_EQ(Label(b), "3");
    EXPECT_EQ(Label(c), "7");
    CablesRenumber(0, 1, false, 0);
    EXPECT_EQ(Label(c), "1");
    EXPECT_TRUE(SymRefGetFlags(c) & kSymMarkPins);
}

TEST_F(Renumbering, DevicesAreNumberedPerLetterAndPerInstallation) {
    uint32_t p = AddPage(1);
    uint32_t anlA = AnlAppend(S("A")), anlB = AnlAppend(S("B"));
    struct Dev {
        uint32_t anl;
        int32_t lage;
        int32_t without, per;
    } devs[] = {{anlB, 30, 3, 2}, {anlA, 10, 1, 1}, {anlB, 20, 2, 1}};
    std::vector<uint32_t> tags;
    for (const Dev& d : devs) {
        uint32_t t = AddTag("K?", 0);
        KenRecord k;
        KenGetRecord(t, k);
        k.kind = kSymContactor | 11;
        k.anlRef = d.anl;
        KenPut(t, k);
        AnlRetain(d.anl);
        AddTaggedRef(kSymMain | kSymOwnTag | kSymContactor, t, d.lage, p);
        tags.push_back(t);
    }
    KenRenumberDevices(kBmkStyleNumbered);
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(KenGetNumber(tags[i]), devs[i].without) << i;
    KenRenumberDevices(kBmkStyleNumbered | kBmkShowAnl);
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(KenGetNumber(tags[i]), devs[i].per) << "each installation starts at 1: " << i;
}

TEST_F(Renumbering, APageRenumberedFrom2To12MovesItsCodesAndWireNumbers) {
    AddPage(1);
    uint32_t p2 = AddPage(2);
    pro.connum = 2;
    uint32_t wire = AddRef(kSymWireNumber, p2, 23, 0, 0, AddPins({"201"}));
    uint32_t alias = AddRef(0x20C, AddPage(3), 31, 0, 0, AddPins({"201"}));
    SymRefSetMain(alias, wire, 0);
    uint32_t plain = AddRef(kSymContact | 1, p2, 25);
    EXPECT_EQ(PgeSetNumber(p2, 12), 10);
    EXPECT_EQ(PgeGetNumber(p2), 12);
    EXPECT_EQ(PgeMapGet(12), p2);
    EXPECT_EQ(PgeMapGet(2), 0u);
    EXPECT_EQ(SymRefGetLage(wire), 123);
    EXPECT_EQ(SymRefGetLage(plain), 125);
    EXPECT_EQ(Label(wire), "1201");
    EXPECT_EQ(Label(alias), "1201") << "the alias follows its wire number";
    EXPECT_EQ(PgeSetNumber(p2, 12), 0) << "the same number changes nothing";
    EXPECT_EQ(SymRefGetLage(plain), 125);
}

TEST_F(Renumbering, MovingAPageRangeShiftsEveryPageOnce) {
    uint32_t pages[6] = {};
    for (int n = 1; n <= 5; ++n)
        pages[n] = AddPage(int16_t(n));
    uint32_t refs[6] = {};
    for (int n = 1; n <= 5; ++n)
        refs[n] = AddRef(kSymContact | 1, pages[n], n * 10 + 1);
    PgeMoveRange(3, 5, 4);
    int expected[6] = {0, 1, 2, 4, 5, 6};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(PgeGetNumber(pages[n]), expected[n]) << n;
        EXPECT_EQ(SymRefGetLage(refs[n]), expected[n] * 10 + 1) << n;
        EXPECT_EQ(PgeMapGet(uint32_t(expected[n])), pages[n]) << n;
    }
    PgeMoveRange(4, 6, 3);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(PgeGetNumber(pages[n]), n) << "moved back " << n;

    PgeSetFlags(pages[2], kPageMarked);
    PgeSetFlags(pages[3], kPageMarked);
    PgeShiftMarked(5);
    EXPECT_EQ(PgeGetNumber(pages[2]), 7);
    EXPECT_EQ(PgeGetNumber(pages[3]), 8);
    EXPECT_EQ(SymRefGetLage(refs[3]), 81);
}

// Every position code of a moved page and every cross-reference text that shows it must equal what a
// recomputation from the page numbers and the symbols' places gives.
TEST_F(Renumbering, CrossReferenceTextsAfterAPageMoveEqualARecomputation) {
    uint32_t pages[4] = {0, AddPage(1), AddPage(2), AddPage(3)};
    uint32_t tag = AddTag("K1", 0);
    struct Placed {
        int page;
        int16_t x;
        uint32_t kind;
    } placed[] = {
        {1, 420, kSymMain | kSymOwnTag | kSymContactor | 1},
        {2, 130, kSymContact | 1},
        {3, 950, kSymContact | 2},
        {2, 10, kRefForward},
        {3, 20, kRefBackward},
    };
    std::vector<uint32_t> refs;
    for (const Placed& p : placed) {
        GraphicHandle g = NewXrefPage(pages[p.page], int16_t(p.page));
        refs.push_back(AddRef(p.kind, pages[p.page], GraphicPositionCode(g.get(), p.x), p.x));
    }
    for (size_t i = 1; i <= 2; ++i) {
        SymRefSetMain(refs[i], refs[0], 0);
        SymRefSetKen(refs[i], tag);
    }
    SymRefRelinkAllPages();
    ASSERT_EQ(SymRefGetMain(refs[3]), refs[4]);

    PgeMoveRange(1, 1, 9); // the contactor's page goes to the end
    PgeSetNumber(pages[2], 5);
    for (size_t i = 0; i < refs.size(); ++i) {
        uint32_t r = refs[i];
        GraphicHandle g = NewXrefPage(SymRefGetPage(r), PgeGetNumber(SymRefGetPage(r)));
        EXPECT_EQ(SymRefGetLage(r), GraphicPositionCode(g.get(), placed[i].x)) << i;
    }
    for (uint32_t r : refs) {
        uint32_t partner = SymRefGetMain(r);
        if (!partner) continue;
        GraphicHandle g = NewXrefPage(SymRefGetPage(partner), PgeGetNumber(SymRefGetPage(partner)));
        ShortString shown, expected;
        SymRefGetMainLageText(shown, r, 0);
        size_t at = size_t(std::find(refs.begin(), refs.end(), partner) - refs.begin());
        LageText(expected, GraphicPositionCode(g.get(), placed[at].x), 0);
        EXPECT_EQ(Str(shown), Str(expected)) << "reference " << r;
    }
    ShortString contactShows, code;
    SymRefGetMainLageText(contactShows, refs[1], 0);
    LageText(code, 94, 0);
    EXPECT_EQ(Str(contactShows), Str(code)) << "the contact shows its contactor on page 9, path 4";
}

} // namespace
