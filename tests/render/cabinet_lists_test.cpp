#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "render/cabinet_lists.h"
#include "support/project_fixture.h"

namespace {

struct CabinetListTest : ProjectTest {
    // Raw entries of list i.
    std::vector<uint32_t> Entries(uint32_t list) {
        std::vector<uint32_t> out;
        uint32_t offset = CabGetListOffset(list);
        for (uint32_t j = 1; offset && j <= CabGetWord(offset); ++j)
            out.push_back(*CabGetEntryPtr(offset, int32_t(j)));
        return out;
    }
};

TEST_F(CabinetListTest, BuildMakesOneListPerLocationDevicesSortedThenTerminals) {
    uint32_t a = AddOrt("A1"), b = AddOrt("B2");
    AddOrt("C3"); // no equipment: its list stays empty
    uint32_t k1 = AddTag("K1", a), k2 = AddTag("K2", a), x1 = AddTag("X1", a), q1 = AddTag("Q1", b);
    uint32_t term1 = AddTaggedRef(kSymTerminal | kSymMain, x1, 30);
    uint32_t late = AddTaggedRef(kSymDevice | kSymMain, k1, 52);
    uint32_t early = AddTaggedRef(kSymDevice | kSymMain, k2, 21);
    uint32_t contactor = AddTaggedRef(kSymContactor | kSymMain, k2, 11);
    uint32_t contact = AddTaggedRef(kSymContact, k1, 12); // a dependent contact is no cabinet equipment
    uint32_t other = AddTaggedRef(kSymDevice | kSymMain, q1, 40);
    uint32_t term2 = AddTaggedRef(kSymTerminal | kSymMain, x1, 10);
    KleAdd(term1);
    KleAdd(term2);
    (void)contact;

    CabRebuild();
    ASSERT_EQ(CabGetListCount(), 3u);
    EXPECT_EQ(Entries(1), (std::vector<uint32_t>{early, late, contactor, term1, term2}));
    EXPECT_EQ(Entries(2), (std::vector<uint32_t>{other}));
    EXPECT_TRUE(Entries(3).empty());
    EXPECT_EQ(CabGetListCount(1u), 5u);
    EXPECT_EQ(CabGetListCount(9u), 0u);
}

TEST_F(CabinetListTest, DevicesOfOneKindGoInPositionOrderWhateverTheCreationOrder) {
    // {position of each device in creation order} -> expected list as indexes into that order.
    struct Case {
        std::vector<int32_t> lage;
        std::vector<size_t> expected;
    };
    const Case cases[] = {
        {{21, 52}, {0, 1}},        // created in position order
        {{52, 21}, {1, 0}},        // created in reverse
        {{10, 30, 50}, {0, 1, 2}}, // three in position order
        {{30, 10, 50}, {1, 0, 2}}, // the middle one first
        {{10, 50, 30}, {0, 2, 1}}, // the last one in between
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lage));
        TearDown(); // a fresh project for each case
        SetUp();
        uint32_t a = AddOrt("A1");
        std::vector<uint32_t> refs;
        for (size_t i = 0; i < c.lage.size(); ++i)
            refs.push_back(AddTaggedRef(kSymDevice | kSymMain, AddTag("K" + std::to_string(i + 1), a), c.lage[i]));
        // A device of a later kind stays behind them all.
        uint32_t contactor = AddTaggedRef(kSymContactor | kSymMain, AddTag("Q1", a), 1);
        CabRebuild();
        std::vector<uint32_t> expected;
        for (size_t k : c.expected)
            expected.push_back(refs[k]);
        expected.push_back(contactor);
        EXPECT_EQ(Entries(1), expected);
    }
}

TEST_F(CabinetListTest, RebuildDropsSpacesAndBreaksResetKeepsStoreAlive) {
    uint32_t a = AddOrt("A1");
    uint32_t d = AddTaggedRef(kSymDevice | kSymMain, AddTag("K1", a), 10);
    CabRebuild();
    uint32_t offset = CabGetListOffset(1);
    CabInsertValue(offset, 1, 0, 0);
    CabInsertValue(offset, 1, kCabRowBreak, 0);
    ASSERT_EQ(Entries(1).size(), 3u);
    CabRebuild();
    EXPECT_EQ(Entries(1), (std::vector<uint32_t>{d}));
    CabResetAndBuild();
    EXPECT_EQ(CabGetListCount(), 1u);
    EXPECT_EQ(Entries(1), (std::vector<uint32_t>{d}));
}

TEST_F(CabinetListTest, AddAndMoveReferences) {
    uint32_t a = AddOrt("A1"), b = AddOrt("B2");
    uint32_t k1 = AddTag("K1", a);
    uint32_t d1 = AddTaggedRef(kSymDevice | kSymMain, k1, 10);
    // Without cabinet lists nothing happens.
    BoxDispose();
    CabAddReference(d1);
    CabMoveDevice(d1, a, b);
    EXPECT_EQ(pro.boxData, nullptr);

    CabRebuild();
    uint32_t t = AddTaggedRef(kSymTerminal | kSymMain, AddTag("X1", a), 5);
    uint32_t d2 = AddTaggedRef(kSymDevice | kSymMain, AddTag("K2", a), 1);
    uint32_t cable = AddTaggedRef(kSymCable | kSymMain, AddTag("W1", a), 1);
    CabAddReference(t);
    CabAddReference(d2);
    CabAddReference(cable); // cables are not cabinet equipment
    CabAddReference(999);   // a missing reference
    EXPECT_EQ(Entries(1), (std::vector<uint32_t>{d1, t, d2}));
    // A reference registered again (its symbol placed anew after an edit) keeps its one place.
    CabAddReference(t);
    EXPECT_EQ(Entries(1), (std::vector<uint32_t>{d1, t, d2}));

    CabMoveDevice(d1, a, b);
    EXPECT_EQ(Entries(1), (std::vector<uint32_t>{t, d2}));
    EXPECT_EQ(Entries(2), (std::vector<uint32_t>{d1}));
    CabMoveDevice(d2, b, b); // same location: no change
    EXPECT_EQ(Entries(1), (std::vector<uint32_t>{t, d2}));
    // Moving into a list that already has entries appends at its end.
    CabMoveDevice(t, a, b);
    EXPECT_EQ(Entries(2), (std::vector<uint32_t>{d1, t}));
}

// Locations made after the lists were built (a new project has none) get their lists when their first device comes,
// each list staying the list of its location; a reference that goes leaves every list it stood in.
TEST_F(CabinetListTest, ALocationWithoutAListGetsOneAndAGoneReferenceLeavesItsList) {
    BoxReset(); // the lists of a new project: none yet
    uint32_t a = AddOrt("A1"), b = AddOrt("B2"), c = AddOrt("C3");
    uint32_t onC = AddTaggedRef(kSymDevice | kSymMain, AddTag("K1", c), 10);
    CabAddReference(onC);
    ASSERT_EQ(CabGetListCount(), c) << "the lists of A1 and B2 come before C3's, empty";
    EXPECT_TRUE(Entries(a).empty());
    EXPECT_TRUE(Entries(b).empty());
    EXPECT_EQ(Entries(c), std::vector<uint32_t>{onC});
    uint32_t onA = AddTaggedRef(kSymContactor | kSymMain, AddTag("Q1", a), 20);
    uint32_t strip = AddTaggedRef(kSymTerminal | kSymMain, AddTag("X1", a), 30);
    CabAddReference(onA);
    CabAddReference(strip);
    EXPECT_EQ(Entries(a), (std::vector<uint32_t>{onA, strip}));
    // A device moved to a location without a list yet.
    uint32_t d = AddOrt("D4");
    CabMoveDevice(onA, a, d);
    EXPECT_EQ(Entries(a), std::vector<uint32_t>{strip});
    EXPECT_EQ(Entries(d), std::vector<uint32_t>{onA});

    // Gone: from its list, and from any other that holds it (an accessory entry too); spaces stay.
    uint32_t offsetB = CabGetListOffset(b);
    CabAppendEntry(offsetB, 0);
    CabAppendEntry(offsetB, onC | kCabAccessory);
    CabRemoveReference(onC);
    EXPECT_TRUE(Entries(c).empty());
    EXPECT_EQ(Entries(b), std::vector<uint32_t>{0});
    CabRemoveReference(strip);
    EXPECT_TRUE(Entries(a).empty());
    EXPECT_EQ(Entries(d), std::vector<uint32_t>{onA});
    BoxDispose();
    CabRemoveReference(onA); // without cabinet lists nothing happens
    EXPECT_EQ(pro.boxData, nullptr);
}

TEST_F(CabinetListTest, DeleteSpacesInRanges) {
    uint32_t a = AddOrt("A1");
    uint32_t d = AddTaggedRef(kSymDevice | kSymMain, AddTag("K1", a), 10);
    struct Case {
        const char* name;
        std::vector<uint32_t> list;
        CabRange range;
        int32_t removed;
        std::vector<uint32_t> after;
        int32_t start, count;
    };
    const uint32_t D = d, S = 0, B = kCabRowBreak;
    const Case cases[] = {
        {"three spaces in a row", {D, S, S, B, D}, {2, 3}, 3, {D, D}, 2, 0},
        {"backward range", {D, S, D, S, D}, {5, -4}, 2, {D, D, D}, 1, 2},
        {"range beyond the end", {D, S}, {2, 9}, 1, {D}, 2, 8},
        {"nothing to remove", {D, D}, {1, 2}, 0, {D, D}, 1, 2},
        {"marked space counts as empty", {D, kCabMarked, D}, {1, 3}, 1, {D, D}, 1, 2},
    };
    for (const Case& c : cases) {
        CabRebuild();
        uint32_t offset = CabGetListOffset(1);
        CabDeleteAt(offset, 1);
        for (uint32_t e : c.list)
            CabAppendEntry(offset, e);
        CabRange r = c.range;
        EXPECT_EQ(CabDeleteSpaces(offset, r), c.removed) << c.name;
        EXPECT_EQ(Entries(1), c.after) << c.name;
        EXPECT_EQ(r.start, c.start) << c.name;
        EXPECT_EQ(r.count, c.count) << c.name;
    }
}

TEST_F(CabinetListTest, IndexOutsideRange) {
    struct Case {
        int32_t index, start, count, result;
    } const cases[] = {{3, 3, 0, 0}, {5, 3, 2, 0}, {6, 3, 2, 6}, {2, 3, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(CabIndexOutsideRange(c.index, c.start, c.count), c.result) << c.index;
}

} // namespace
