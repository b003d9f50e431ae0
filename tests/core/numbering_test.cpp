// Automatic numbering: generated device names, next numbers and free indexes, renumbering and wire numbers.
#include "core/numbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "support/project_fixture.h"

namespace {

// Checks how device tags and wire labels get their names and numbers. The first test formats bare
// designations, and the rest work on a project from the fixture: a symbol reference is added at a
// position on page 12, a designation is parsed and attached to it as a tag, and the name is read
// back through the reference. Expected numbers come from worked cases or from a walk over all
// tags, which the quicker look-ups must agree with. The settings in pro are shared and steer the
// numbering, so tests set the ones they rely on.
TEST(KenFormatName, TemplatesOfEveryStyleAndNorm) {
    // Flags choose the style: 2 by number, 4 by path, 5 by page. By page, the last digit of the
    // position is the column and the rest the page, so 123 gives 12K3 and 40 gives 4K0. A letter
    // given as a small number counts through the alphabet, 11 being K.
    struct Case {
        const char* what;
        uint32_t norm, flags;
        uint8_t letter1, letter2, char3;
        int32_t number, position;
        const char* name;
    } cases[] = {
        {"DIN numbered", 0, 2, 'K', 0, 0, 12, 0, "K12"},
        {"DIN numbered, letter code of a tag", 0, 2, 11, 0, 0, 7, 0, "K7"},
        {"DIN by path", 0, 4, 'K', 0, 0, 0, 123, "K123"},
        {"DIN by page", 0, 5, 'K', 0, 0, 0, 123, "12K3"},
        {"DIN by page, column 0", 0, 5, 'K', 0, 0, 0, 40, "4K0"},
        {"DIN by page, index 1", 0, 5, 'K', 0, 1, 0, 123, "12K3.1"},
        {"DIN by page, index 0 has no tail", 0, 5, 'K', 0, 0, 0, 123, "12K3"},
        {"DIN by path, second letter and third character", 0, 4, 'K', 'A', '2', 0, 123, "K123A2"},
        {"DIN numbered with dot and index", 0, 2, 'K', '.', '2', 1, 0, "K1.2"},
        {"DIN numbered, value 0 still shows a digit", 0, 2, 'K', 0, 0, 0, 0, "K0"},
        {"DIN numbered, digits beyond the places are lost", 0, 2, 'K', 0, 0, 123456, 0, "K3456"},
        {"EN by page with second letter", 1, 5, 'K', 'F', 0, 0, 123, "12KF3"},
        {"EN by path with second letter", 1, 4, 'K', 'F', 0, 0, 123, "KF123"},
        {"EN by page, index 1", 2, 5, 'K', 'F', 1, 0, 123, "12KF3.1"},
        {"EN numbered", 1, 2, 'Q', 'A', 0, 3, 0, "QA3"},
        {"EN numbered, second letter not a letter", 1, 2, 'Q', '3', 0, 3, 0, "Q3"},
        {"manual style leaves the name", 0, 0, 'K', 0, 0, 1, 0, "keep"},
        {"style 3 leaves the name", 0, 3, 'K', 0, 0, 1, 0, "keep"},
        {"no letter leaves the name", 0, 2, 0, 0, 0, 1, 0, "keep"},
    };
    for (const auto& c : cases) {
        pro.norm = c.norm;
        Designation d{};
        d.letter1 = c.letter1;
        d.letter2 = c.letter2;
        d.char3 = c.char3;
        d.number = c.number;
        d.position = c.position;
        // Filled beforehand, so that cases which must not write a name can be told from those that
        // do.
        d.name = S("keep");
        KenFormatName(d, c.flags);
        EXPECT_EQ(Str(d.name), c.name) << c.what;
    }
    // pro outlives the test, so the norm goes back to 0 for whatever runs next.
    pro.norm = 0;
}

class ProjectNumbering : public ProjectTest {
protected:
    uint32_t page12 = 0;
    void SetUp() override {
        ProjectTest::SetUp();
        AddPage(1);
        page12 = AddPage(12);
    }
    // Returns the reference, not the tag; the tag is reached through SymRefGetKen. The default
    // text has a letter but no number, which leaves the number to be generated.
    uint32_t NewDevice(int32_t lage, uint32_t flags, const char* text = "-K") {
        uint32_t ref = AddRef(kSymDevice | kSymMain | 11, page12, lage);
        Designation d;
        KenParseDesignation(d, S(text), flags);
        KenCreateForRef(d, ref, flags);
        return ref;
    }
    std::string Name(uint32_t ref) {
        ShortString t;
        SymRefGetKenName(t, ref, 0);
        return Str(t);
    }
};

TEST_F(ProjectNumbering, NextNumberFollowsTheHighestOfTheLetter) {
    for (const char* n : {"-K1", "-K2", "-K7"})
        NewDevice(121, 2, n);
    // The low bits carry the letter code, 17 for Q as 11 is for K.
    uint32_t q = AddRef(kSymDevice | kSymMain | 17, page12, 122);
    Designation d;
    KenParseDesignation(d, S("-Q30"), 2);
    KenCreateForRef(d, q, 2);
    // The gap after 2 is not filled: the next number is one above the highest, 7. A letter without
    // any tag starts at 1.
    EXPECT_EQ(KenNextNumber(11), 8);
    EXPECT_EQ(KenNextNumber(17), 31);
    EXPECT_EQ(KenNextNumber(1), 1);
    EXPECT_EQ(Name(NewDevice(125, 2)), "K8");
}

// The next number of a letter is kept with the tags instead of being searched for: whatever changes a tag (a new one
// in a freed slot or at the end, its number or letter changed, its last use released one by one or many at once, a
// project closed and another opened) leaves it where a walk over every tag finds it.
TEST_F(ProjectNumbering, NextNumberStaysRightWhateverChangesTheTags) {
    // The reference answer, found the slow way: kind 0 marks a free slot, and the low five bits of
    // kind are the letter.
    auto walked = [](uint32_t letter) {
        int32_t highest = 0;
        bool any = false;
        for (uint32_t i = 1; i <= KenCount(); ++i) {
            KenRecord k;
            if (!KenGetRecord(i, k) || k.kind == 0 || (k.kind & 31) != letter) continue;
            any = true;
            highest = std::max<int32_t>(highest, k.number);
        }
        return any ? highest + 1 : 1;
    };
    auto tagOf = [](uint32_t ref) { return SymRefGetKen(ref); };
    std::vector<uint32_t> k, q;
    // The steps build on each other and refer to earlier devices by their place in k and q, so
    // their order matters.
    const struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"three numbered devices",
         [&] {
             for (const char* n : {"-K1", "-K2", "-K7"})
                 k.push_back(NewDevice(121, 2, n));
         }},
        {"one of another letter", [&] { q.push_back(NewDevice(122, 2, "-Q30")); }},
        {"the highest renumbered down", [&] { KenSetNumber(tagOf(k[2]), 3); }},
        {"the lowest renumbered above all", [&] { KenSetNumber(tagOf(k[0]), 40); }},
        {"the highest released", [&] { KenDeleteIfUnused(tagOf(k[0])); }},
        {"a new one in the freed slot", [&] { k.push_back(NewDevice(123, 2, "-K12")); }},
        {"a tag's letter changed",
         [&] {
             uint32_t t = tagOf(k[3]);
             KenRecord r;
             KenGetRecord(t, r);
             // Only the letter bits change. The tag numbered 12 leaves K, whose highest falls back
             // to 3, and joins Q, whose highest stays 30.
             r.kind = (r.kind & ~31u) | 17;
             KenPut(t, r);
         }},
        {"several released at once",
         [&] {
             // This takes the last tags of K, so its next number returns to 1, and the highest of
             // Q, which leaves 12 and makes 13 next.
             std::vector<uint32_t> tags{tagOf(k[1]), tagOf(k[2]), tagOf(q[0])};
             KenDeleteIfUnusedMany(tags);
         }},
        {"every device numbered anew",
         [&] {
             k.push_back(NewDevice(124, 2));
             KenRenumberAll();
         }},
        {"another project",
         [&] {
             // Closing and reopening by hand swaps the project within one test. The old references
             // mean nothing afterwards, so k is started over.
             TearDown();
             SetUp();
             k.assign(1, NewDevice(121, 2, "-K5"));
         }},
    };
    for (const Step& step : steps) {
        step.change();
        for (uint32_t letter : {11u, 17u, 1u})
            EXPECT_EQ(KenNextNumber(letter), walked(letter)) << step.what << ", letter " << letter;
    }
    EXPECT_EQ(KenNextNumber(11), 6);
}

TEST_F(ProjectNumbering, DevicesAtOnePositionGetIndexes) {
    uint32_t a = NewDevice(123, 5);
    // The position is already taken for this letter, so the second device gets index 1, shown as a
    // tail; index 0 shows none.
    uint32_t b = NewDevice(123, 5);
    uint32_t c = NewDevice(124, 5);
    EXPECT_EQ(Name(a), "12K3");
    EXPECT_EQ(Name(b), "12K3.1");
    EXPECT_EQ(Name(c), "12K4");
    // Renumbering with a fresh index keeps the index of a device that has it alone.
    SymRefSetLage(b, 125);
    SymRefRenumberFresh(b, 5);
    EXPECT_EQ(Name(b), "12K5");
    // A plain renumbering follows the position.
    SymRefSetLage(c, 127);
    KenRenumberAll();
    // KenRenumberAll takes no style argument, so the by-page style is set in the project before
    // the second pass, which turns position 127 into 12K7.
    pro.bmk = 5;
    KenRenumberAll();
    EXPECT_EQ(Name(c), "12K7");
    ExpectUseCountsRight();
}

// At a position whose sixteen indexes are all taken the search for a free one can stop early, but only once it has
// seen every one of them taken: an index freed and taken again by a device noted last still counts.
TEST_F(ProjectNumbering, ACrowdedPositionFindsAFreedIndexAndCountsItTakenAgain) {
    std::vector<uint32_t> refs;
    // One more than the sixteen indexes 0 to 15, so the last device is made when none is free.
    for (int k = 0; k < 17; ++k)
        refs.push_back(NewDevice(123, 5));
    // The low byte of the keys is the index, so the sixteenth device has 15.
    EXPECT_EQ(KenGetKeys(SymRefGetKen(refs[15])) & 0xFF, 15);
    // The answer 16 is one past the last index and means that none is free.
    EXPECT_EQ(KenFreeIndex(0, 123, 11), 16) << "every index taken";
    KenDeleteIfUnused(SymRefGetKen(refs[3]));
    EXPECT_EQ(KenFreeIndex(0, 123, 11), 3);
    EXPECT_EQ(Name(NewDevice(123, 5)), "12K3.3");
    EXPECT_EQ(KenFreeIndex(0, 123, 11), 16) << "the index taken again by the device noted last";
    EXPECT_EQ(KenFreeIndex(0, 124, 11), 0) << "another position";
}

TEST_F(ProjectNumbering, TerminalsOfOneStripShareATag) {
    // The strip counter belongs to the project and is reset so that the first strip is number 1.
    // The second terminal then joins that strip instead of opening strip 2, and the tag they share
    // counts two uses.
    pro.lastTerminalStrip = 0;
    uint32_t t1 = AddRef(kSymTerminal | kSymMain | 24, page12, 121);
    uint32_t t2 = AddRef(kSymTerminal | kSymMain | 24, page12, 122);
    for (uint32_t t : {t1, t2}) {
        Designation d;
        KenParseDesignation(d, S("-X"), 2);
        KenCreateForTerminal(d, t, 2);
    }
    EXPECT_EQ(pro.lastTerminalStrip, 1);
    EXPECT_EQ(SymRefGetKen(t1), SymRefGetKen(t2));
    EXPECT_EQ(Name(t1), "X1");
    EXPECT_EQ(KenGetUsed(SymRefGetKen(t1)), 2);
    ExpectUseCountsRight();
}

class ProjectWireNumbers : public ProjectNumbering {
protected:
    // The position also serves as the horizontal coordinate, so a higher one lies further right,
    // while v sets the row. The label is the reference's only pin.
    uint32_t Wire(int32_t lage, const char* label, int16_t v = 10) {
        return AddRef(kSymWireNumber, page12, lage, int16_t(lage), v, AddPins({label}));
    }
    std::string Label(uint32_t ref) {
        ShortString t;
        SymRefGetPinLabel(t, ref, 0);
        return Str(t);
    }
};

TEST_F(ProjectWireNumbers, AssignKeepsLettersAndNumbersByPathOrPage) {
    pro.connum = 1;
    uint32_t named = Wire(123, "L1");
    WireAssign(named, SymRefGetPins(named));
    EXPECT_EQ(Label(named), "L1");
    uint32_t w = Wire(123, "17");
    WireAssign(w, SymRefGetPins(w));
    // The old 17 is replaced because it has no letter: path 123 and the first free index, 0, give
    // 1230.
    EXPECT_EQ(Label(w), "1230");
    uint32_t w2 = Wire(123, "");
    WireAssign(w2, SymRefGetPins(w2));
    // Indexes 0 (1230) and 1 (the last character of L1) are taken.
    EXPECT_EQ(Label(w2), "1232");

    pro.connum = 2;
    uint32_t w3 = Wire(125, "");
    WireAssign(w3, SymRefGetPins(w3));
    // In this mode the label starts with the page, 12, and no longer with the path, 125.
    EXPECT_EQ(Label(w3), "1200");

    // With connum 0 nothing is assigned and the typed label stays.
    pro.connum = 0;
    uint32_t w4 = Wire(126, "5");
    WireAssign(w4, SymRefGetPins(w4));
    EXPECT_EQ(Label(w4), "5");
}

TEST_F(ProjectWireNumbers, PerPathIndexStopsAtNine) {
    pro.connum = 1;
    // Takes 1230 to 1239, every label with a one-digit index. The next wire then stays at 9, so a
    // label on a full path need not be unique.
    for (int k = 0; k <= 9; ++k)
        Wire(123, (std::string("123") + char('0' + k)).c_str());
    uint32_t w = Wire(123, "");
    WireAssign(w, SymRefGetPins(w));
    EXPECT_EQ(Label(w), "1239");
}

TEST_F(ProjectWireNumbers, CopyFromLeftAndFindByLabel) {
    uint32_t left = Wire(121, "7", 30);
    // This wire is nearer to the right one than the first, so a copy that ignored the row would
    // bring 8 instead of 7.
    Wire(122, "8", 40); // another row
    uint32_t right = Wire(124, "", 30);
    WireCopyFromLeft(right, SymRefGetPins(right));
    EXPECT_EQ(Label(right), "7");
    // The reference passed in is left out of the search, so each of the two equal labels finds the
    // other.
    EXPECT_EQ(WireFindByLabel(S("7"), right), left);
    EXPECT_EQ(WireFindByLabel(S("7"), left), right);
    WireRenumberLabel(left, SymRefGetPins(left), 3);
    EXPECT_EQ(Label(left), "37");
}

} // namespace
