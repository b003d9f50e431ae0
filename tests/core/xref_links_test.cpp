// Cross-reference links: partner searches, chains of interruption points over pages, and the wire trace.
#include "core/xref_links.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/device_tags.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/project.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"
#include "support/project_fixture.h"
#include "support/xref_page.h"

namespace {

constexpr uint32_t kBack = kRefBackward, kFwd = kRefForward;

class XrefLinks : public ProjectTest {
protected:
    // Reads a pin label as a string for comparison; n counts the pins from 0, so 1 is the second
    // pin.
    std::string Label(uint32_t ref, int n = 0) {
        ShortString s;
        SymRefGetPinLabel(s, ref, n);
        return Str(s);
    }
};

// The code is ten times the page number plus (x - origin) / path width, cut to a whole number once
// at the end. For page 12 and x = -50 that is 120 - 0.5 = 119.5, hence 119. Cutting the path
// number on its own would give 120.
TEST_F(XrefLinks, PositionCodeTruncatesTheSumOfPageAndPath) {
    uint32_t page = AddPage(12);
    GraphicHandle g = NewXrefPage(page, 12);
    struct Case {
        int16_t x;
        int32_t code;
        const char* proves;
    } cases[] = {
        {0, 120, "the first path starts at the origin"},
        {99, 120, "the first path ends before its width"},
        {350, 123, "path 3"},
        {-50, 119, "left of the origin the sum is truncated, one below page x 10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicPositionCode(g.get(), c.x), c.code) << c.proves;
    // A grid that starts right of the page's left edge counts its paths from its own origin.
    g->pfad.x = 40;
    // With origin 40 and width 50, x = 190 gives 150 / 50 = 3 and so 123, while x = 39 gives 120 -
    // 0.02, which is cut to 119.
    g->pfad.w = 50;
    struct Shifted {
        int16_t x;
        int32_t code;
        const char* proves;
    } shifted[] = {
        {40, 120, "the origin begins the first path"},
        {89, 120, "the first path ends before origin plus width"},
        {90, 121, "the second path begins there"},
        {190, 123, "path 3 at origin + 3 widths"},
        {39, 119, "just left of the origin: truncated one below"},
        {0, 119, "the page edge lies left of the grid"},
    };
    for (const Shifted& c : shifted)
        EXPECT_EQ(GraphicPositionCode(g.get(), c.x), c.code) << c.proves;
    // A width of 0 must not be divided by; the code falls back to the page part alone, 12 * 10.
    g->pfad.w = 0;
    EXPECT_EQ(GraphicPositionCode(g.get(), 350), 120) << "a page without paths has no path number";
}

TEST_F(XrefLinks, NearestPartnerPrefersTheLowerIndexAtEqualDistanceAndMatchesPins) {
    uint32_t p = AddPage(1);
    uint32_t b = AddRef(kBack, p, 50, 0, 0, AddPins({"L1", "L2"}));
    // This one and the next lie equally far, 10 before b, with the same pins, so the index alone
    // decides between them.
    uint32_t fHigh = AddRef(kFwd, p, 40, 0, 0, AddPins({"L1", "L2"}));
    uint32_t fLow = AddRef(kFwd, p, 40, 0, 0, AddPins({"L1", "L2"}));
    AddRef(kFwd, p, 45, 0, 0, AddPins({"N", "L2"}));  // nearer, but another potential
    AddRef(kFwd, p, 49, 0, 0, AddPins({"L1"}));       // nearer, but fewer pins
    AddRef(kFwd, p, 60, 0, 0, AddPins({"L1", "L2"})); // after b
    // The expectation below rests on indices growing in the order of adding, so that is checked
    // first.
    ASSERT_LT(fHigh, fLow);
    EXPECT_EQ(SymRefFindNearestPartner(b, kFwd), fHigh) << "scanning down, the lower index of equals is met last";

    uint32_t bare = AddRef(kBack, p, 70);
    uint32_t anyLabel = AddRef(kFwd, p, 65, 0, 0, AddPins({"X"}));
    EXPECT_EQ(SymRefFindNearestPartner(bare, kFwd), anyLabel)
        << "a reference without pins accepts a partner whose label differs";
    // The direction follows the kind looked for: a forward partner is sought at lower positions, a
    // backward one at higher ones. The backward reference at 50 lies before 70 and so is not
    // found.
    EXPECT_EQ(SymRefFindNearestPartner(bare, kBack), 0u) << "no backward reference lies after it";
}

TEST_F(XrefLinks, FindForwardByTagCountsAcceptedCandidatesWithOtherLabels) {
    uint32_t p = AddPage(1);
    uint32_t t = AddTag("K1", 0);
    uint32_t r = AddRef(kBack, p, 100, 0, 0, AddPins({"L1"}));
    // Met from the last index down at distances 5, 3 and 1, all with other labels.
    AddTaggedRef(kSymOwnTag | kFwd, t, 99, p);
    AddTaggedRef(kSymOwnTag | kFwd, t, 97, p);
    AddTaggedRef(kSymOwnTag | kFwd, t, 95, p);
    // A negative result is a count, not an index. Each candidate met is nearer than the one
    // before, so all three are accepted, and none has the label L1.
    EXPECT_EQ(SymRefFindForwardByTag(r, t), -3);

    uint32_t r2 = AddRef(kBack, p, 200, 0, 0, AddPins({"L1"}));
    // Added before the other two, so the downward scan meets it last, after those at distances 5
    // and 3 have been counted.
    uint32_t same = AddRef(kSymOwnTag | kFwd, p, 199, 0, 0, AddPins({"L1"}));
    // The search goes by tag, so this reference needs the tag t before it can be met at all.
    SymRefSetKen(same, t);
    AddTaggedRef(kSymOwnTag | kFwd, t, 197, p);
    AddTaggedRef(kSymOwnTag | kFwd, t, 195, p);
    EXPECT_EQ(SymRefFindForwardByTag(r2, t), -2) << "the equal label met after two accepted ones ends the search";

    uint32_t r3 = AddRef(kBack, p, 300);
    uint32_t only = AddTaggedRef(kSymOwnTag | kFwd, t, 290, p);
    AddTaggedRef(kFwd, t, 299, p); // not a forward reference with its own designation field
    // A usable candidate comes back as its own positive index. The reference at 299 is nearer but
    // lacks kSymOwnTag, so it does not take the place of the one at 290.
    EXPECT_EQ(SymRefFindForwardByTag(r3, t), int32_t(only));
}

TEST_F(XrefLinks, FindAtPositionMatchesManualReferencesByHeightAndReportsAmbiguity) {
    uint32_t p = AddPage(1);
    uint32_t r = AddRef(kRefManual, p, 10, 0, 100);
    // Position 57 holds two manual references, at heights 103 and 200, while r stands at height
    // 100. The x of 900 against 0 shows that the horizontal distance plays no part.
    uint32_t near = AddRef(kRefManual, p, 57, 900, 103);
    AddRef(kRefManual, p, 57, 0, 200);
    EXPECT_EQ(SymRefFindAtPosition(r, 57, kRefManual), int32_t(near)) << "3 units apart in y, any x: taken at once";
    // One unit more puts the point at distance 4, just past the limit of 3 for being taken at
    // once, and both references at 57 are then counted.
    SymRefSetPoint(near, 900, 104);
    int32_t several = SymRefFindAtPosition(r, 57, kRefManual);
    EXPECT_EQ(several, -2) << "at 4 units the scan goes on and counts it";
    EXPECT_EQ(SymRefPositionMessage(several), kMessageSeveralTerminationPoints);
    // Nothing stands at position 58, so the result maps to the message for a missing point and not
    // to the one for several.
    EXPECT_EQ(SymRefPositionMessage(SymRefFindAtPosition(r, 58, kRefManual)), kMessageNoTerminationPoint);

    uint32_t labelled = AddRef(kRefManual, p, 10, 0, 0, AddPins({"L3"}));
    AddRef(kRefManual, p, 80, 0, 0, AddPins({"L2"}));
    uint32_t match = AddRef(kRefManual, p, 80, 0, 0, AddPins({"L3"}));
    // Both references at 80 have the same height as the one searching, so height cannot tell them
    // apart; the one expected carries its label L3.
    EXPECT_EQ(SymRefFindAtPosition(labelled, 80, kRefManual), int32_t(match));
}

// A potential over three pages: forward references hand tag and pins to the backward reference of the next page,
// which hands them through the wire to the forward reference of its own page.
TEST_F(XrefLinks, RelinkAllPagesCarriesTagAndPinsAlongTheChain) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2), p3 = AddPage(3);
    uint32_t t = AddTag("W1", 0);
    uint32_t f1 = AddRef(kFwd, p1, 15, 0, 0, AddPins({"L1", "A"}));
    // No other reference gets a tag here, so any tag found on pages 2 and 3 afterwards has come
    // from f1.
    SymRefSetKen(f1, t);
    // The first label, L1, ties the points to one potential. The question mark is a filler that
    // the relink has to overwrite with the A of f1.
    uint32_t b2 = AddRef(kBack, p2, 21, 0, 0, AddPins({"L1", "?"}));
    uint32_t f2 = AddRef(kFwd, p2, 29, 0, 0, AddPins({"L1", "?"}));
    uint32_t b3 = AddRef(kBack, p3, 31, 0, 0, AddPins({"L1", "?"}));
    AddRef(kBack, p3, 32, 0, 0, AddPins({"L2", "?"})); // another potential
    // A wire link is kept at both ends, so it is set in both directions.
    SymRefSetLink(b2, f2);
    SymRefSetLink(f2, b2);
    // The order matters: f1 first hands tag and pins to b2, the wire on page 2 takes them to f2,
    // and f2 hands them to b3. Were page 2 handled before page 1, f2 would have nothing to pass on
    // yet.
    SymRefRelinkAllPages();
    EXPECT_EQ(SymRefGetMain(f1), b2);
    EXPECT_EQ(SymRefGetMain(b2), f1);
    EXPECT_EQ(SymRefGetMain(f2), b3);
    EXPECT_EQ(SymRefGetKen(b3), t) << "the tag travelled over page 2";
    EXPECT_EQ(SymRefGetKen(f2), t);
    EXPECT_EQ(Label(b3, 1), "A") << "the pin labels travelled with it";
    EXPECT_TRUE(pro.flags & kProModified);
    ExpectUseCountsRight();
}

// The sync relinking every page finds each forward point's partner through an index by position; the partners,
// links and pins it leaves are those of relinking the same points one by one with the walk over the whole table.
TEST_F(XrefLinks, RelinkAllPagesChoosesThePartnersTheWalkChooses) {
    struct Point {
        const char* name;
        uint32_t kind;
        int16_t page;
        int32_t lage;
        const char* pin1; // nullptr: no pins
        const char* pin2;
        const char* wire;    // the point of its own page it is wired to
        const char* partner; // forward points: the partner the sync must choose; "" none
    };
    // Indices grow in the order of the rows, so of two equally near points the upper row is the
    // one expected. Positions are ten times the page plus the path, except for the two far points
    // on page 3 that test the greatest distance: 1000039 - 39 = 1000000 is still in reach.
    const Point points[] = {
        {"f1a", kFwd, 1, 19, "L1", "L2", nullptr, "b2a"},
        {"f1b", kFwd, 1, 18, "N", nullptr, nullptr, "b2n"},
        {"f1c", kFwd, 1, 17, nullptr, nullptr, nullptr, "b2few"}, // without pins: another label is taken
        {"b2few", kBack, 2, 20, "L1", nullptr, nullptr, nullptr}, // nearer for f1a, but one pin
        {"b2a", kBack, 2, 21, "L1", "L2", nullptr, nullptr},
        {"b2a2", kBack, 2, 21, "L1", "L2", nullptr, nullptr}, // as near: the lower index wins
        {"b2n", kBack, 2, 25, "N", nullptr, nullptr, nullptr},
        {"f2a", kFwd, 2, 29, "L1", "?", "b2a", "b3b"}, // takes its second label over its wire first
        {"b3b", kBack, 3, 31, "L1", "L2", nullptr, nullptr},
        {"b3a", kBack, 3, 31, "L1", "L2", nullptr, nullptr},
        {"f3far", kFwd, 3, 39, "Far", nullptr, nullptr, "b3reach"},
        {"b3beyond", kBack, 3, 1000040, "Far", nullptr, nullptr, nullptr}, // a million and one away
        {"b3reach", kBack, 3, 1000039, "Far", nullptr, nullptr, nullptr},  // a million away: still taken
        {"b4", kBack, 4, 41, "L1", "L2", nullptr, nullptr},
        {"f4", kFwd, 4, 45, "L1", "L2", nullptr, ""}, // nothing of its potential after it
    };
    // Builds the same pages and points each time and returns the indices by name.
    auto build = [&](std::map<std::string, uint32_t>& index) {
        std::map<int16_t, uint32_t> pages;
        for (int16_t p = 1; p <= 4; ++p)
            pages[p] = AddPage(p);
        for (const Point& p : points) {
            uint32_t pins = !p.pin1 ? 0 : p.pin2 ? AddPins({p.pin1, p.pin2}) : AddPins({p.pin1});
            index[p.name] = AddRef(p.kind, pages[p.page], p.lage, 0, 0, pins);
        }
        // Wires are set in a second pass, when every point has its index, so a row may name a
        // point from any other row.
        for (const Point& p : points)
            if (p.wire) {
                SymRefSetLink(index[p.name], index[p.wire]);
                SymRefSetLink(index[p.wire], index[p.name]);
            }
    };
    // What a relink can change in a point. Partner and link are raw table indices, so two states
    // compare meaningfully just when both tables were built with the same indices.
    struct State {
        uint32_t main, link;
        std::string label0, label1;
        bool operator==(const State&) const = default;
    };
    auto state = [&](const std::map<std::string, uint32_t>& index) {
        std::map<std::string, State> all;
        for (const auto& [name, i] : index)
            all[name] = {SymRefGetMain(i), SymRefGetLink(i), Label(i, 0), Label(i, 1)};
        return all;
    };

    // The walk: every forward point relinked page by page, lower index first, as the sync orders them.
    std::map<std::string, uint32_t> walked;
    build(walked);
    for (int16_t page = 1; page <= 4; ++page)
        for (const Point& p : points)
            if (p.kind == kFwd && p.page == page) SymRefRelinkForward(walked.at(p.name));
    // Taken now, because the table walked here is gone after the TearDown below.
    std::map<std::string, State> expected = state(walked);

    // The fixture is taken down and set up again by hand to start the second build from an empty
    // project. The points then get the same indices as before, which the ASSERT confirms.
    TearDown();
    SetUp();
    std::map<std::string, uint32_t> synced;
    build(synced);
    ASSERT_EQ(synced, walked) << "both tables are built alike";
    SymRefRelinkAllPages();
    std::map<std::string, State> got = state(synced);
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(got.at(p.name) == expected.at(p.name))
            << "partner " << got.at(p.name).main << " (walk " << expected.at(p.name).main << "), first label "
            << got.at(p.name).label0 << " (walk " << expected.at(p.name).label0 << ")";
        // A null partner marks a backward point, which is compared with the walk alone. An empty
        // name on a forward point means that no partner may be set.
        if (p.partner) {
            EXPECT_EQ(got.at(p.name).main, *p.partner ? synced.at(p.partner) : 0u);
        }
    }
}

TEST_F(XrefLinks, ABackwardReferenceWithoutAnEarlierForwardReferenceKeepsItsPartner) {
    uint32_t p = AddPage(1);
    uint32_t b = AddRef(kBack, p, 15);
    uint32_t old = AddRef(kRefManual, p, 90);
    SymRefSetMain(b, old, 0);
    // Nothing forward lies before position 15, so the relink finds no replacement and must leave
    // the old partner in place instead of clearing it.
    SymRefRelinkBackward(b);
    EXPECT_EQ(SymRefGetMain(b), old);
    // A forward reference at 12 now lies before b, so the same call has something to choose and
    // replaces the old partner.
    AddRef(kFwd, p, 12);
    SymRefRelinkBackward(b);
    EXPECT_NE(SymRefGetMain(b), old);
}

TEST_F(XrefLinks, ChainWalksEndOnAClosedLoop) {
    uint32_t p = AddPage(1);
    uint32_t t = AddTag("K9", 0);
    uint32_t b1 = AddTaggedRef(kSymOwnTag | kBack, t, 10, p);
    uint32_t f1 = AddTaggedRef(kFwd, t, 11, p);
    uint32_t b2 = AddTaggedRef(kSymOwnTag | kBack, t, 12, p);
    uint32_t f2 = AddTaggedRef(kFwd, t, 13, p);
    // b1 -wire- f1 -partner- b2 -wire- f2 -partner- b1: a loop no drawing should make.
    SymRefSetLink(b1, f1);
    SymRefSetLink(f1, b1);
    SymRefSetMain(f1, b2, 0);
    SymRefSetMain(b2, f1, 0);
    SymRefSetLink(b2, f2);
    SymRefSetLink(f2, b2);
    SymRefSetMain(f2, b1, 0);
    SymRefSetMain(b1, f2, 0);
    // The main point of this and the next calls is that they return at all: a walk that follows
    // wire and partner in turn without noticing where it started would go round this loop for
    // ever.
    SymRefPropagateChain(b1);
    SymRefClearChainTags(b1);
    // The clearing started at b1, so the empty tags on f1 and b2 show that it went over the wire
    // and then over the partner link.
    EXPECT_EQ(SymRefGetKen(f1), 0u);
    EXPECT_EQ(SymRefGetKen(b2), 0u);
    // Just f1 gets its tag back, so the tag found on b2 afterwards was pushed there from f1.
    SymRefSetKen(f1, t);
    SymRefPushTagForward(f1);
    EXPECT_EQ(SymRefGetKen(b2), t);
    ExpectUseCountsRight();
}

TEST_F(XrefLinks, UnlinkOperationsClearTheirSideAndMarkThePartner) {
    uint32_t p = AddPage(1);
    uint32_t t = AddTag("K1", 0);
    uint32_t a = AddTaggedRef(kRefManual, t, 10, p);
    uint32_t b = AddRef(kRefManual, p, 20);
    SymRefSetText(S("pump"), b, 0);
    SymRefLinkPair(a, b);
    ShortString text;
    SymRefGetText(text, a, 0);
    EXPECT_EQ(Str(text), "pump") << "linking copies the partner's text 0";
    // Linking sets all twelve low flag bits of the reference.
    EXPECT_EQ(SymRefGetFlags(a) & 0xFFF, 0xFFF);
    // The marks set by linking are wiped first, so that kSymMarkTag on b below can come from the
    // unlinking alone.
    SymRefClearMarks(0);
    // Unlinking a clears the copied text and the partner entry on both sides, and leaves a mark on
    // b. The tag of a is taken off by the separate call further down.
    SymRefUnlinkManual(a);
    SymRefGetText(text, a, 0);
    EXPECT_EQ(text.length, 0);
    EXPECT_EQ(SymRefGetMain(a), 0u);
    EXPECT_EQ(SymRefGetMain(b), 0u);
    EXPECT_EQ(SymRefGetFlags(b) & kSymMarkTag, kSymMarkTag);
    SymRefUnlinkClearTag(a);
    EXPECT_EQ(SymRefGetKen(a), 0u);
    ExpectUseCountsRight();
}

// Page 2 of a potential: the backward point at the left edge is wired through two segments to the forward point.
TEST_F(XrefLinks, GraphicRelinkWiresJoinsTheInterruptionPointsOfAPageThroughTheirWires) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    uint32_t t = AddTag("W1", 0);
    uint32_t f1 = AddTaggedRef(kFwd, t, 19, p1);
    uint32_t b2 = AddRef(kBack, p2, 20);
    uint32_t f2 = AddRef(kFwd, p2, 29);
    // Page 1 is tied to page 2 beforehand; the tag of f1 can reach f2 through b2 and the wires
    // alone.
    SymRefLinkChained(f1, b2);
    GraphicHandle g = NewXrefPage(p2, 2);
    DrawConnectionField(g.get(), 10, 50, b2, 0x100);
    // The ends do not meet exactly: this segment stops at (500, 51) and the next one at (501, 50),
    // and the field of f2 lies one unit off its wire end in both directions. The trace has to
    // accept such small gaps.
    DrawWire(g.get(), 10, 50, 500, 51);
    DrawWire(g.get(), 900, 80, 501, 50); // end to end, the second segment drawn backwards
    DrawConnectionField(g.get(), 901, 79, f2, 0x100);
    GraphicRelinkWires(g.get());
    EXPECT_EQ(SymRefGetLink(f2), b2);
    EXPECT_EQ(SymRefGetLink(b2), f2);
    EXPECT_EQ(SymRefGetKen(f2), t) << "the forward point takes the tag of its wire partner";
    // Entries count from 1. The trace marks the objects it has visited, and marks left behind
    // could mislead the next trace.
    for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i)
        EXPECT_EQ(ObjIndexEntry(g.get(), i)->status & TraceMark, 0u) << "the trace marks are cleared";
    ExpectUseCountsRight();
}

TEST_F(XrefLinks, WireTraceStopsAtPolylinesAndTakesTheTagOfAWiredDevice) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    uint32_t dev = AddTag("Q1", 0);
    uint32_t q = AddTaggedRef(kSymMain | kSymDevice, dev, 12, p1);
    uint32_t f1 = AddRef(kFwd, p1, 19);
    uint32_t b2 = AddRef(kBack, p2, 20);
    // The two are partners already, with no tag on either, so that a tag reaching f1 has a way on
    // to page 2.
    SymRefSetMain(f1, b2, 0);
    SymRefSetMain(b2, f1, 0);
    GraphicHandle g = NewXrefPage(p1, 1);
    DrawConnectionField(g.get(), 200, 40, q, kSymDevice);
    DrawWire(g.get(), 200, 40, 900, 40);
    DrawConnectionField(g.get(), 900, 40, f1, 0x100);
    // The trace leads from the device at x = 200 along the wire to f1 at x = 900.
    GraphicRelinkWires(g.get());
    EXPECT_EQ(SymRefGetKen(f1), dev);
    // Nothing of page 2 was drawn or traced here, so the tag can have come to b2 through its
    // partner f1 alone.
    EXPECT_EQ(SymRefGetKen(b2), dev) << "the device's tag is pushed along the chain to the next page";

    uint32_t b3 = AddRef(kBack, p1, 11);
    uint32_t f3 = AddRef(kFwd, p1, 18);
    // A fresh drawing for the same page, free of the device and its wire, so the polyline is the
    // one thing between the two fields.
    GraphicHandle h = NewXrefPage(p1, 1);
    DrawConnectionField(h.get(), 0, 300, b3, 0x100);
    FloatPoint poly[] = {{0, 300}, {400, 300}, {800, 300}};
    // The polyline starts and ends exactly on the two fields, so a missing link is due to the kind
    // of object and not to a gap.
    ObjNewPoly(h.get(), poly, 3, kKindPoly, 0);
    DrawConnectionField(h.get(), 800, 300, f3, 0x100);
    GraphicRelinkWires(h.get());
    EXPECT_EQ(SymRefGetLink(f3), 0u) << "only straight lines carry the trace";
    ExpectUseCountsRight();
}

TEST_F(XrefLinks, RelinkAllOnlyWhenRequested) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    uint32_t f = AddRef(kFwd, p1, 15);
    uint32_t b = AddRef(kBack, p2, 25);
    // RefreshFlags is shared by the program, so it is set to a known value before the first call
    // and put back to 0 after the second.
    RefreshFlags = 0;
    SymRefRelinkAllIfRequested();
    EXPECT_EQ(SymRefGetMain(f), 0u);
    RefreshFlags = kRefreshRelinkAll;
    // The same pair stays unlinked without the flag and is linked with it, which shows that the
    // flag alone makes the difference.
    SymRefRelinkAllIfRequested();
    RefreshFlags = 0;
    EXPECT_EQ(SymRefGetMain(f), b);
}

} // namespace
