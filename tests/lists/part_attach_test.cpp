// Automatic attachment of device parts and PLC point numbering.
#include "lists/part_attach.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/contact_slots.h"
#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/preferences_record.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "support/overrides.h"
#include "support/project_fixture.h"

namespace {

class PartAttach : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        page = AddPage(1);
    }
    uint32_t Head(uint32_t cls, const char* name, int16_t x, int16_t y, uint32_t sub = 0) {
        uint32_t r = AddRef(kSymMain | kSymOwnTag | cls | sub, page, 10, x, y);
        SymRefSetKen(r, AddTag(name, 0));
        return r;
    }
    uint32_t Part(uint32_t cls, int16_t x, int16_t y, uint32_t sub = 0) {
        return AddRef(kSymMain | cls | sub, page, 10, x, y);
    }
    std::string Text0(uint32_t r) {
        ShortString s;
        SymRefGetText(s, r, 0);
        return Str(s);
    }
    uint32_t page = 0;
};

TEST_F(PartAttach, PartsFindTheirHeadByClassAndPosition) {
    struct Case {
        const char* proves;
        uint32_t heads[3][4]; // {class, x, y, sub-kind}; class 0 none
        uint32_t part[4];
        int expected; // 1-based head, 0 none
    } cases[] = {
        {"cable: the last head that improved its own axis, not the nearest",
         {{kSymCable, 100, 0, 0}, {kSymCable, 90, 103, 0}, {}},
         {kSymCable, 101, 103, 0},
         1},
        {"cable: straight above", {{kSymCable, 100, 0, 0}, {}, {}}, {kSymCable, 104, 50, 0}, 1},
        {"cable: 8 units aside is not straight above", {{kSymCable, 100, 0, 0}, {}, {}}, {kSymCable, 108, 50, 0}, 0},
        {"terminal: equal distance goes to the higher index",
         {{kSymTerminal, 10, 50, 0}, {kSymTerminal, 10, 50, 0}, {}},
         {kSymTerminal, 40, 52, 0},
         2},
        {"terminal: only to the left", {{kSymTerminal, 50, 50, 0}, {}, {}}, {kSymTerminal, 40, 50, 0}, 0},
        {"switchgear: own sub-kind before a nearer other",
         {{kSymDevice, 10, 50, 11}, {kSymDevice, 30, 50, 17}, {}},
         {kSymDevice, 40, 50, 11},
         1},
        {"switchgear: any sub-kind when none of its own",
         {{kSymDevice, 10, 50, 3}, {kSymDevice, 30, 50, 17}, {}},
         {kSymDevice, 40, 50, 11},
         2},
        {"contactor: a head 100 below is taken", {{kSymContactor, 10, 150, 1}, {}, {}}, {kSymContactor, 10, 50, 1}, 1},
        {"contactor: a head 161 below is not", {{kSymContactor, 10, 211, 1}, {}, {}}, {kSymContactor, 10, 50, 1}, 0},
        {"contactor: another sub-kind is not", {{kSymContactor, 10, 40, 2}, {}, {}}, {kSymContactor, 10, 50, 1}, 0},
        {"contactor: a switchgear head of its sub-kind just below",
         {{kSymDevice, 10, 60, 1}, {}, {}},
         {kSymContactor, 10, 50, 1},
         1},
        {"module: the head above and to the left",
         {{kSymPlcModule, 10, 10, 0}, {kSymPlcModule, 500, 10, 0}, {}},
         {kSymPlcModule, 20, 100, 0},
         1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        uint32_t heads[3] = {};
        for (int h = 0; h < 3; ++h)
            if (c.heads[h][0])
                heads[h] = Head(c.heads[h][0], ("H" + std::to_string(h + 1)).c_str(), int16_t(c.heads[h][1]),
                                int16_t(c.heads[h][2]), c.heads[h][3]);
        uint32_t p = Part(c.part[0], int16_t(c.part[1]), int16_t(c.part[2]), c.part[3]);
        PgeAttachParts(page);
        uint32_t want = c.expected ? heads[c.expected - 1] : 0;
        EXPECT_EQ(SymRefGetMain(p), want) << c.proves;
        EXPECT_EQ(SymRefGetKen(p), want ? SymRefGetKen(want) : 0u) << c.proves;
        ExpectUseCountsRight();
    }
}

TEST_F(PartAttach, AHeadWithoutTagAttachesNothingAndOtherPagesAreLeftAlone) {
    uint32_t bare = AddRef(kSymMain | kSymOwnTag | kSymTerminal, page, 10, 10, 50);
    uint32_t p = Part(kSymTerminal, 40, 50);
    uint32_t elsewhere = AddRef(kSymMain | kSymTerminal, AddPage(2), 20, 40, 50);
    PgeAttachParts(page);
    EXPECT_EQ(SymRefGetMain(p), 0u);
    EXPECT_EQ(SymRefGetMain(elsewhere), 0u);
    (void)bare;
}

TEST_F(PartAttach, AContactorPartTakesItsContactsAlongToTheNewTag) {
    uint32_t head = Head(kSymContactor, "K1", 10, 150, 1);
    uint32_t part = Part(kSymContactor, 10, 50, 1);
    SymRefSetKen(part, AddTag("K9", 0));
    uint32_t contact = AddRef(kSymContact | 1, AddPage(2), 20);
    uint32_t slot = QueAdd(part, 1);
    QueSetContact(slot, contact, 0);
    SymRefSetKen(contact, SymRefGetKen(part));
    PgeAttachParts(page);
    EXPECT_EQ(SymRefGetKen(part), SymRefGetKen(head));
    EXPECT_EQ(SymRefGetKen(contact), SymRefGetKen(head));
    EXPECT_TRUE(SymRefGetFlags(contact) & kSymMarkTag);
    ExpectUseCountsRight();
}

TEST_F(PartAttach, ModuleAreaEndsAtTheNearestNeighbours) {
    uint32_t m = Head(kSymPlcModule, "A1", 100, 100);
    PlcArea a = PlcModuleArea(m, page);
    EXPECT_EQ(a.left, 92);
    EXPECT_EQ(a.top, 92);
    EXPECT_EQ(a.right, 32000);
    EXPECT_EQ(a.bottom, 32000);
    Head(kSymPlcModule, "A2", 100, 300); // exactly below at the same x: does not end the area
    Head(kSymPlcModule, "A3", 300, 100);
    a = PlcModuleArea(m, page);
    EXPECT_EQ(a.bottom, 32000);
    EXPECT_EQ(a.right, 292);
    Head(kSymPlcModule, "A4", 96, 500); // 4 units left of M's x
    EXPECT_EQ(PlcModuleArea(m, page).bottom, 492);
}

TEST_F(PartAttach, PointsInAModuleAreaAreNumberedInTableOrder) {
    Override<int32_t> radix(prf.PrfSPSNumber, 10);
    uint32_t m = Head(kSymPlcModule, "A1", 100, 100);
    struct Point {
        int16_t x, y;
        const char* text;
        const char* numbered;
        uint32_t kind; // 0: outside, keeps its kind
    } points[] = {
        {120, 120, "E1.#3", "E1.##", kSymPlcPoint + 0}, {120, 130, "E1.#3", "E1.#1", kSymPlcPoint + 1},
        {120, 140, "plain", "plain", kSymPlcPoint + 2}, {32000 - 1, 140, "E#", "E#", kSymPlcPoint + 3},
        {92, 92, "E1.#3", "E1.#3", kSymPlcPoint + 3},   {91, 120, "E1.#3", "E1.#3", 0},
    };
    uint32_t refs[std::size(points)];
    for (size_t i = 0; i < std::size(points); ++i) {
        refs[i] = Part(kSymPlcPoint, points[i].x, points[i].y);
        SymRefSetKind(refs[i], kSymPlcPoint);
        SymRefSetText(S(points[i].text), refs[i], 0);
    }
    // The right edge is set by a module far to the right; a point on the edge is outside.
    Head(kSymPlcModule, "A9", 500, 100);
    uint32_t onEdge = Part(kSymPlcPoint, 492, 120);
    SymRefSetKind(onEdge, kSymPlcPoint);
    PgeNumberPlcModules(page);
    for (size_t i = 0; i < std::size(points); ++i) {
        if (i == 3) continue; // beyond the right edge of A1, inside A9's area
        EXPECT_EQ(Text0(refs[i]), points[i].numbered) << i;
        if (points[i].kind) {
            EXPECT_EQ(SymRefGetKind(refs[i]), points[i].kind) << i;
            EXPECT_EQ(SymRefGetLink(refs[i]), m) << i;
            EXPECT_EQ(SymRefGetKen(refs[i]), SymRefGetKen(m)) << i;
        }
    }
    EXPECT_NE(SymRefGetLink(onEdge), m) << "a point on the right edge is outside";
    ExpectUseCountsRight();
}

TEST_F(PartAttach, NumberingRadixFollowsThePreferences) {
    struct Case {
        int32_t radix;
        int count;
        const char* last;
    } cases[] = {{10, 13, "E##12"}, {8, 13, "E###14"}, {16, 13, "E####C"}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Override<int32_t> radix(prf.PrfSPSNumber, c.radix);
        uint32_t m = Head(kSymPlcModule, "A1", 0, 0);
        uint32_t last = 0;
        std::string templ = std::string(c.last).substr(0, 1) + std::string(strlen(c.last) - 1, '#');
        for (int i = 0; i < c.count; ++i) {
            last = Part(kSymPlcPoint, 10, int16_t(10 + i));
            SymRefSetKind(last, kSymPlcPoint);
            SymRefSetText(S(templ), last, 0);
        }
        PlcModuleNumberPoints(m, page);
        EXPECT_EQ(Text0(last), c.last) << c.radix;
    }
}

TEST_F(PartAttach, AttachRunsOnlyWhenRequested) {
    uint32_t h = Head(kSymTerminal, "X1", 10, 50);
    uint32_t p = Part(kSymTerminal, 40, 50);
    GraphicRecord g{};
    g.owner = int32_t(page);
    RefreshFlags = kRefreshMoved;
    GraphicAttachIfRequested(&g);
    EXPECT_EQ(SymRefGetMain(p), 0u);
    RefreshFlags = kRefreshAttach | kRefreshMoved;
    GraphicAttachIfRequested(&g);
    EXPECT_EQ(SymRefGetMain(p), h);
    EXPECT_EQ(RefreshFlags, kRefreshMoved) << "only the attach request is consumed";
    RefreshFlags = 0;
}

} // namespace

namespace {

// The page's references come from the index kept as references change, not from a walk over every reference: a
// reference moved here from another page, one freed, a slot used again on this page, and heads elsewhere at the
// same positions must all be seen as the walk sees them, also after the index was first made.
TEST_F(PartAttach, ThePagesOwnReferencesAreFoundAfterMovesFreesAndReusedSlots) {
    uint32_t other = AddPage(2);
    // Made once before the changes below.
    PgeAttachParts(page);
    uint32_t elsewhere = AddRef(kSymMain | kSymOwnTag | kSymContactor | 1, other, 20, 10, 150);
    SymRefSetKen(elsewhere, AddTag("K9", 0));
    uint32_t part = Part(kSymContactor, 10, 50, 1);
    PgeAttachParts(page);
    EXPECT_EQ(SymRefGetMain(part), 0u) << "a head on another page is not this page's";

    // The head moves to this page.
    SymRef r;
    SymRefGetRecord(elsewhere, r);
    r.pgeRef = page;
    SymRefPut(elsewhere, r);
    PgeAttachParts(page);
    EXPECT_EQ(SymRefGetMain(part), elsewhere);
    EXPECT_EQ(SymRefGetKen(part), SymRefGetKen(elsewhere));

    // A freed part's slot used again on the other page, then on this one.
    uint32_t gone = Part(kSymTerminal, 40, 52);
    SymRefFree(gone);
    uint32_t reused = AddRef(kSymMain | kSymTerminal, other, 20, 40, 52);
    uint32_t strip = Head(kSymTerminal, "X1", 10, 50);
    PgeAttachParts(page);
    EXPECT_EQ(SymRefGetMain(reused), 0u) << "a part of the other page";
    SymRefGetRecord(reused, r);
    r.pgeRef = page;
    SymRefPut(reused, r);
    PgeAttachParts(page);
    EXPECT_EQ(SymRefGetMain(reused), strip);

    // What the attachment reads of each page, as a walk over every reference finds it: the parts and PLC modules,
    // the PLC points, and the heads of the classes the page's parts look for (contactor parts: devices' too).
    Head(kSymDevice, "Q1", 300, 50);
    Head(kSymCable, "W1", 300, 80);
    for (uint32_t p : {page, other}) {
        std::vector<uint32_t> walked;
        bool wanted[5] = {};
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            SymRef x;
            if (!SymRefGetRecord(i, x) || x.kind == 0 || x.pgeRef != p) continue;
            uint32_t part = x.kind & 0x1F00;
            if (part < kSymCable || part > kSymPlcModule) continue;
            wanted[(part - kSymCable) >> 8] = true;
            wanted[2] |= part == kSymContactor;
        }
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            SymRef x;
            if (!SymRefGetRecord(i, x) || x.kind == 0 || x.pgeRef != p) continue;
            uint32_t part = x.kind & 0x1F00;
            bool head = part >= (kSymOwnTag | kSymCable) && part <= (kSymOwnTag | kSymPlcModule) &&
                        wanted[(part - (kSymOwnTag | kSymCable)) >> 8];
            if ((part >= kSymCable && part <= kSymPlcModule) || (x.kind & kSymClassMask) == kSymPlcModule ||
                part == kSymPlcPoint || head)
                walked.push_back(i);
        }
        EXPECT_EQ(SymRefsAttachingOfPage(p), walked) << "page " << p;
    }
}

// The numbering reads the page's points and modules from the lists the table keeps by page: a point that comes to the
// page, or a module part that becomes a point, is numbered; one that leaves the page or becomes a contact is not,
// and the numbers close up behind it.
TEST_F(PartAttach, NumberingFollowsPointsThatComeGoOrChangeTheirKind) {
    uint32_t other = AddPage(2);
    uint32_t m = Head(kSymPlcModule, "A1", 10, 10);
    uint32_t first = AddRef(kSymPlcPoint, page, 10, 20, 20);
    uint32_t second = AddRef(kSymPlcPoint, other, 10, 20, 30);
    uint32_t third = Part(kSymPlcModule, 20, 40);
    auto numbers = [&] {
        PgeNumberPlcModules(page);
        std::vector<int> out;
        for (uint32_t r : {first, second, third})
            out.push_back(SymRefGetLink(r) == m ? int(SymRefGetKind(r) - kSymPlcPoint) : -1);
        return out;
    };
    EXPECT_EQ(numbers(), (std::vector<int>{0, -1, -1}));
    SymRef r;
    SymRefGetRecord(second, r);
    r.pgeRef = page;
    SymRefPut(second, r);
    SymRefSetKind(third, kSymPlcPoint);
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2})) << "the point moved here and the part made a point";
    SymRefSetKind(first, kSymContact | 1);
    SymRefSetLink(first, 0);
    SymRefGetRecord(third, r);
    r.pgeRef = other;
    SymRefPut(third, r);
    SymRefSetLink(third, 0);
    EXPECT_EQ(numbers(), (std::vector<int>{-1, 0, -1})) << "a contact now, and a point of the other page";
    ExpectUseCountsRight();
}

// Clearing the marks visits only the references that gained marks since the last clearing; none may be missed,
// whichever way it gained them, and a page's clearing leaves the other pages' marks for the next.
TEST_F(PartAttach, ClearingTheMarksReachesEveryMarkedReference) {
    uint32_t other = AddPage(2);
    uint32_t a = Part(kSymTerminal, 0, 0), b = Part(kSymTerminal, 10, 0);
    uint32_t c = AddRef(kSymMain | kSymTerminal, other, 20, 0, 0);
    SymRefClearMarks(0);
    SymRefSetFlags(a, kSymMarkTag);
    SymRefMarkText(c, 0);
    SymRef r;
    SymRefGetRecord(b, r);
    r.state |= kSymMarkPins;
    SymRefPut(b, r);
    SymRef added{};
    added.kind = kSymMain | kSymTerminal;
    added.pgeRef = page;
    added.state = kSymMarkTagEdited | 0x8000;
    uint32_t d = SymRefAdd(added);
    auto marks = [](uint32_t i) { return SymRefGetFlags(i) & uint16_t(~kSymMarksLasting); };
    SymRefClearMarks(int32_t(page));
    EXPECT_EQ(marks(a), 0);
    EXPECT_EQ(marks(b), 0);
    EXPECT_EQ(marks(d), 0);
    EXPECT_EQ(SymRefGetFlags(d) & kSymMarksLasting, 0x8000) << "lasting marks stay";
    EXPECT_NE(marks(c), 0) << "another page's marks stay";
    // Marked again after its page's clearing, then moved to the other page before the clearing of all.
    SymRefSetFlags(a, kSymMarkTag);
    SymRefGetRecord(a, r);
    r.pgeRef = other;
    SymRefPut(a, r);
    SymRefClearMarks(0);
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        EXPECT_EQ(marks(i), 0) << "reference " << i;
}

} // namespace
