// Edge cases of the project tables: page queries, names, symbol references, tags and pins, article types,
// terminals, cabinet lists, the editing clock, title strings and the extension store.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/pending_texts.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "core/symbol_refs.h"
#include "platform/sys.h"
#include "support/project_fixture.h"

namespace {

class ProjectPages : public ProjectTest {};

TEST_F(ProjectPages, QueriesByNumberOnEmptyAndFilledProjects) {
    EXPECT_EQ(PgeLowestNumber(), 1000u);
    EXPECT_EQ(PgeHighestNumber(), 0u);

    uint32_t p3 = AddPage(3), p1 = AddPage(1), p7 = AddPage(7);
    EXPECT_EQ(PgeFindFirst(), p1);
    EXPECT_EQ(PgeFindLast(), p7);
    EXPECT_EQ(PgeFindPrev(p1), p1);
    EXPECT_EQ(PgeFindNext(p7), p7);
    EXPECT_EQ(PgeFindNext(p1), p3);
    EXPECT_EQ(PgeNextNumber(p7), 1000u);
}

TEST_F(ProjectPages, FlagsFormatsAndMarks) {
    uint32_t p = AddPage(1);
    PageRecord blank{};
    uint32_t unnumbered = PgeAdd(blank);
    PgeSetFlags(unnumbered, kPageMarked);
    PgeSetFlags(p, kPageMarked);
    EXPECT_EQ(PgeCountMarked(), 2u);
    PgeClearMarks();
    EXPECT_EQ(PgeCountMarked(), 0u);

    const char* names[] = {"A4", "A3", "A2", "A1", "A0", "A-", "A-", "A-"};
    for (int16_t code = 0; code < 8; ++code) {
        PageRecord r;
        PgeGet(p, r);
        r.format = int16_t(0x8 | code);
        PgePut(p, r);
        ShortString t;
        PgeGetFormatText(t, p);
        EXPECT_EQ(Str(t), names[code]) << code;
    }
    PgeDropUnnumbered();
    EXPECT_EQ(PgeCount(), 1u);
}

TEST_F(ProjectPages, NewPageTakesTheNamesOfThePageBefore) {
    uint32_t p1 = AddPage(1);
    uint32_t p3 = AddPage(3);
    PgeSetAnlText(S("A9"), p3);
    PgeSetOrtText(S("S9"), p3);
    uint32_t anl = PgeGetAnl(p3), ort = PgeGetOrt(p3);
    int16_t anlUses = AnlGetUsed(anl), ortUses = OrtGetUsed(ort);
    uint32_t p5 = AddPage(5);
    EXPECT_EQ(PgeGetAnl(p5), anl);
    EXPECT_EQ(PgeGetOrt(p5), ort);
    EXPECT_EQ(AnlGetUsed(anl), anlUses + 1);
    EXPECT_EQ(OrtGetUsed(ort), ortUses + 1);
    EXPECT_EQ(PgeGetAnl(p1), 1u);
    ExpectUseCountsRight();
}

TEST_F(ProjectPages, TextsKeepTheirOffsetsAcrossChanges) {
    uint32_t a = AddPage(1), b = AddPage(2), c = AddPage(3);
    PgeSetText(S("second"), b, 5);
    PgeSetText(S(std::string(300 % 256, 'x')), a, 4);
    PgeSetText(S("third"), c, 7);
    PgeSetText(S(""), a, 4);
    ShortString t;
    PgeGetText(t, b, 5);
    EXPECT_EQ(Str(t), "second");
    PgeGetText(t, c, 7);
    EXPECT_EQ(Str(t), "third");
    PgeGetText(t, c, 8);
    EXPECT_EQ(t.length, 0);
    PgeSetText(S(std::string(255, 'y')), b, 2);
    PgeGetText(t, b, 2);
    EXPECT_EQ(t.length, 250);
    PgeRemoveRecord(a);
    PgeGetText(t, 1, 5);
    EXPECT_EQ(Str(t), "second");
}

TEST_F(ProjectPages, DeletingAPageMovesTheLaterDrawingRecords) {
    GraphicRecord* drawings[3];
    for (int k = 0; k < 3; ++k) {
        drawings[k] = GraphicCreatePage(uint16_t(k + 1), 0);
        ASSERT_EQ(PgeAddForView(drawings[k], kPageMarked), uint32_t(k + 1));
        PgeMapRebuild();
    }
    EXPECT_EQ(PgeCountMarked(), 1u); // only the newest page is marked
    uint32_t ref = AddRef(kSymDevice, 3, 31);
    uint32_t first = AddRef(kSymDevice, 1, 11);
    PgeRemoveRecord(2);
    EXPECT_EQ(drawings[2]->owner, 2);
    EXPECT_EQ(drawings[0]->owner, 1);
    EXPECT_EQ(PgeGetView(2), drawings[2]);
    EXPECT_EQ(SymRefGetPage(ref), 2u);
    EXPECT_EQ(SymRefGetPage(first), 1u);
    ExpectUseCountsRight();
}

class ProjectNames : public ProjectTest {};

// The ordinary release keeps name 1 at no uses; a page that leaves name 1 for another name takes it away.
TEST_F(ProjectNames, ReleaseKeepsNameOneWhileAPageLeavingItDeletesIt) {
    AnlAppend(S("A1"));
    AnlRelease(1);
    EXPECT_EQ(AnlCount(), 1u);
    EXPECT_EQ(AnlGetUsed(1), 0);
    EXPECT_EQ(AnlFind(S(""), 0), 1u);
    uint32_t p = AddPage(1);
    ASSERT_EQ(PgeGetAnl(p), 1u);
    ASSERT_EQ(AnlGetUsed(1), 1);
    EXPECT_EQ(PgeSetAnlText(S("B2"), p), 0u);
    EXPECT_EQ(AnlCount(), 1u) << "name 1 lost its last use and went";
    EXPECT_EQ(PgeGetAnl(p), 1u) << "the new name moved down into its place";
    ShortString t;
    AnlGetText(t, 1, 0);
    EXPECT_EQ(Str(t), "B2");
}

TEST_F(ProjectNames, DeletingANameShiftsPagesAndTags) {
    uint32_t p = AddPage(1);
    uint32_t two = AnlAppend(S("two")), three = AnlAppend(S("three"));
    PgeSetAnl(p, three);
    AnlRelease(1);
    KenRecord k{};
    k.used = 1;
    k.kind = 11;
    k.anlRef = three;
    k.ortRef = 1;
    uint32_t tag = KenAdd(k, S("K1"));
    EXPECT_EQ(AnlGetUsed(two), 1);
    AnlRelease(two);
    EXPECT_EQ(AnlCount(), 2u);
    EXPECT_EQ(PgeGetAnl(p), 2u);
    EXPECT_EQ(KenGetAnl(tag), 2u);
    ShortString t;
    AnlGetText(t, 2, kBmkShowSigns);
    EXPECT_EQ(Str(t), "=three");
}

TEST_F(ProjectNames, ReplaceSetTextAndRanges) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2), p3 = AddPage(3);
    // The name a page already has changes no use count.
    int16_t uses = AnlGetUsed(1);
    EXPECT_EQ(PgeSetAnlText(S(""), p1), 0u);
    ShortString name;
    AnlGetText(name, 1, 0);
    EXPECT_EQ(PgeSetAnlText(name, p1), 0u);
    EXPECT_EQ(AnlGetUsed(1), uses);
    // A range that moves every page to a new name leaves it with one use per page.
    EXPECT_EQ(PgeSetAnlRange(S("plant 7"), 1, 3), 0u);
    uint32_t n = AnlFind(S("PLANT7"), 0);
    ASSERT_NE(n, 0u);
    EXPECT_EQ(AnlGetUsed(n), 3);
    EXPECT_EQ(AnlCount(), 1u); // the old name lost its last page and went
    for (uint32_t p : {p1, p2, p3})
        EXPECT_EQ(PgeGetAnl(p), n);
    // A range whose pages all have the name already changes nothing.
    EXPECT_EQ(PgeSetAnlRange(S("PLANT7"), 1, 3), 0u);
    EXPECT_EQ(AnlGetUsed(n), 3);
    ExpectUseCountsRight();
    // Replacing with a text that exists adds a second record.
    uint32_t again = AnlReplace(S("PLANT7"), 0, n);
    EXPECT_EQ(AnlCount(), 2u);
    EXPECT_NE(again, n);
}

TEST_F(ProjectNames, ReplacingFollowsTheNewNameWhenTheOldOneGoes) {
    AnlAppend(S("one"));
    uint32_t old = AnlAppend(S("old"));
    uint32_t target = AnlAppend(S("target"));
    EXPECT_EQ(AnlReplace(S(""), target, old), 2u);
    ShortString t;
    AnlGetText(t, 2, 0);
    EXPECT_EQ(Str(t), "target");
    EXPECT_EQ(AnlGetUsed(2), 2);
}

TEST_F(ProjectNames, MovingTagsSkipsConflicts) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    PgeSetAnlText(S("B"), p2);
    uint32_t b = PgeGetAnl(p2);
    // Two devices -K1: one on page 1 (name 1), one on page 2 (name B).
    uint32_t r1 = AddRef(kSymDevice | kSymMain | kSymOwnTag | 11, p1, 11);
    uint32_t r2 = AddRef(kSymDevice | kSymMain | kSymOwnTag | 11, p2, 21);
    for (auto [r, anl] : {std::pair{r1, 1u}, std::pair{r2, b}}) {
        Designation d{};
        d.letter1 = 'K';
        d.number = 1;
        d.name = S("K1");
        d.anl = anl;
        d.ort = 1;
        SymRefSetKenRaw(r, KenCreate(d, SymRefGetKind(r)), 0);
    }
    AnlRetain(1); // a second holder, so that the tags of page 1 are moved
    EXPECT_TRUE(AnlConflict(KenGetNameOffset(SymRefGetKen(r1)), b, 1));
    EXPECT_FALSE(OrtConflict(KenGetNameOffset(SymRefGetKen(r1)), b, 1));
    EXPECT_EQ(PgeSetAnlText(S("B"), p1), 1u);
    EXPECT_EQ(KenGetAnl(SymRefGetKen(r1)), 1u);
    AnlRelease(1);
    ExpectUseCountsRight();
}

class ProjectSymbolRefs : public ProjectTest {};

TEST_F(ProjectSymbolRefs, FreedSlotsAreReusedAndTrailingOnesRemoved) {
    uint32_t p = AddPage(1);
    uint32_t a = AddRef(kSymDevice, p, 11), b = AddRef(kSymDevice, p, 12), c = AddRef(kSymDevice, p, 13);
    SymRefSetText(S("middle"), b, 0);
    SymRefFree(b);
    EXPECT_EQ(SymRefCount(), 3u);
    EXPECT_EQ(SymRefGetKind(b), 0u);
    uint32_t d = AddRef(kSymContact, p, 14);
    EXPECT_EQ(d, b);
    ShortString t;
    SymRefGetText(t, d, 0);
    EXPECT_EQ(t.length, 0);
    SymRefFree(d);
    SymRefFree(c);
    EXPECT_EQ(SymRefCount(), 1u);
    SymRefSetText(S("kept"), a, 5);
    SymRefGetText(t, a, 5);
    EXPECT_EQ(Str(t), "kept");
}

// A freed slot keeps its text record: the record put over it uses that record, so its texts land there and the
// texts of the other references stay where they were.
TEST_F(ProjectSymbolRefs, AReusedSlotKeepsItsTextRecord) {
    uint32_t p = AddPage(1);
    uint32_t a = AddRef(kSymDevice, p, 11), b = AddRef(kSymDevice, p, 12), c = AddRef(kSymDevice, p, 13);
    SymRefSetText(S("first"), a, 0);
    SymRefSetText(S("middle"), b, 0);
    SymRefSetText(S("last"), c, 0);
    SymRefSetText(S("c5"), c, 5);
    SymRefFree(b);
    uint32_t d = AddRef(kSymContact, p, 14);
    ASSERT_EQ(d, b);
    ShortString t;
    SymRefGetText(t, d, 0);
    EXPECT_EQ(Str(t), "") << "the freed slot's texts were emptied";
    SymRefSetText(S("reused"), d, 0);
    SymRefSetText(S("d3"), d, 3);
    const struct {
        uint32_t ref;
        int n;
        const char* text;
    } expected[] = {{a, 0, "first"}, {d, 0, "reused"}, {d, 3, "d3"}, {c, 0, "last"}, {c, 5, "c5"}, {a, 3, ""}};
    for (const auto& e : expected) {
        SymRefGetText(t, e.ref, e.n);
        EXPECT_EQ(Str(t), e.text) << "reference " << e.ref << " text " << e.n;
    }
}

TEST_F(ProjectSymbolRefs, PositionTexts) {
    struct Case {
        int32_t lage;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {123, 0, "12.3"}, {5, 0, ".5"},    {0, 0, "."},          {5, 0x10, "/.5"},
        {10, 0, "1.0"},   {123, 4, "123"}, {99999, 0, "9999.9"}, {-3, 0, "."},
    };
    for (const Case& c : cases) {
        ShortString t;
        LageText(t, c.lage, c.flags);
        EXPECT_EQ(Str(t), c.text) << c.lage;
    }
}

TEST_F(ProjectSymbolRefs, ComparePositionNeverGivesZero) {
    uint32_t p = AddPage(1);
    uint32_t a = AddRef(kSymDevice, p, 12, 5, 5), b = AddRef(kSymDevice, p, 12, 5, 5);
    EXPECT_EQ(SymRefComparePosition(a, b), 1);
    EXPECT_EQ(SymRefComparePosition(b, a), 1);
    uint32_t c = AddRef(kSymDevice, p, 12, 4, 9);
    EXPECT_EQ(SymRefComparePosition(c, a), -1);
    SymRefMarkText(a, 5);
    EXPECT_EQ(SymRefGetFlags(a), 0);
    SymRefMarkText(a, 2);
    EXPECT_EQ(SymRefGetFlags(a), 0x200);
}

TEST_F(ProjectSymbolRefs, SortedListsByPosition) {
    uint32_t p = AddPage(1);
    uint32_t a = AddRef(kSymDevice | kSymMain, p, 15);
    uint32_t b = AddRef(kSymDevice | kSymMain, p, 12, 7);
    uint32_t c = AddRef(kSymContact, p, 11);
    uint32_t d = AddRef(kSymDevice | kSymMain, p, 12, 3);
    DataBuffer* list = SymRefListSorted(kSymClassMask, kSymDevice, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(DataLength(list), 16u);
    EXPECT_EQ(WordListGet(list, 0), 0);
    EXPECT_EQ(uint32_t(WordListGet(list, 4)), d);
    EXPECT_EQ(uint32_t(WordListGet(list, 8)), b);
    EXPECT_EQ(uint32_t(WordListGet(list, 12)), a);
    ReleaseRef(list);
    (void)c;
}

TEST_F(ProjectSymbolRefs, SettingTheSameTagChangesNoUseCount) {
    uint32_t p = AddPage(1);
    uint32_t r = AddRef(kSymDevice | kSymMain | 11, p, 11);
    KenRecord k{};
    k.used = 1;
    k.kind = 11;
    uint32_t tag = KenAdd(k, S("K1"));
    SymRefSetKenRaw(r, tag, 0);
    EXPECT_EQ(SymRefSetKen(r, tag), 0u);
    EXPECT_EQ(KenGetUsed(tag), 1);
    EXPECT_TRUE(SymRefGetFlags(r) & kSymMarkTag);
    // A linked reference moves only while the old tag has two uses.
    uint32_t other = KenAdd(k, S("K2"));
    SymRefMoveLinkedKen(r, tag, other);
    EXPECT_EQ(KenGetUsed(tag), 1);
}

class ProjectTagsAndPins : public ProjectTest {};

TEST_F(ProjectTagsAndPins, NamesFindingAndDeletion) {
    KenRecord k{};
    k.used = 2;
    k.kind = 0;
    k.anlRef = 1;
    k.ortRef = 1;
    AnlAppend(S("A1"));
    OrtAppend(S("B2"));
    uint32_t empty = KenAdd(KenRecord{1, 1, 0x100, 0, 0, 1, 1, 0}, S(""));
    EXPECT_EQ(KenFindExact(1, 1, S("")), 0u);
    KenRecord t = k;
    t.kind = 11;
    uint32_t tag = KenAdd(t, S(std::string(40, 'K')));
    ShortString s;
    KenGetName(s, tag, 0);
    EXPECT_EQ(s.length, 30);
    KenGetLetterText(s, empty);
    EXPECT_EQ(Str(s), "-");
    KenSetName(S("K1"), tag);
    KenGetDesignation(s, tag, 0, 0x4000, false);
    EXPECT_EQ(Str(s), "=A1-K1");
    KenGetDesignation(s, tag, 0, 0x4000, true);
    EXPECT_EQ(Str(s), "=A1\r-K1");
    Designation d{};
    d.name = S("k1");
    d.anl = 9;
    EXPECT_FALSE(KenMatches(tag, d, 0x4000));
    EXPECT_TRUE(KenMatches(tag, d, 0x10000 | 0x4000 | 0x2000));
    EXPECT_EQ(KenFindExact(1, 1, S("K1")), tag);
    KenDeleteIfUnused(tag);
    EXPECT_EQ(KenGetUsed(tag), 1);
    EXPECT_EQ(KenCount(), 2u);
    KenDeleteIfUnused(tag);
    EXPECT_EQ(KenCount(), 1u); // the cleared last tag is trimmed away
}

TEST_F(ProjectTagsAndPins, LabelNumberingAndOrdinals) {
    uint32_t p = AddPins({"a", "b", "c"});
    PinNumberLabels(p, 98, 1);
    ShortString t;
    const char* expect[] = {"98", "99", "00"};
    for (int n = 0; n < 3; ++n) {
        PinGetLabel(t, p, n);
        EXPECT_EQ(Str(t), expect[n]);
    }
    PinNumberLabels(p, 0, 5);
    PinGetLabel(t, p, 0);
    EXPECT_EQ(Str(t), "");
    PinGetLabel(t, p, 2);
    EXPECT_EQ(Str(t), "10");
    uint32_t q = AddPins({"13", "14"});
    PinSetOrdinal(q, 3);
    PinGetLabel(t, q, 0);
    EXPECT_EQ(Str(t), "33");
    PinGetLabel(t, q, 1);
    EXPECT_EQ(Str(t), "34");
    PinPrefixOrdinal(q, 12);
    PinGetLabel(t, q, 1);
    EXPECT_EQ(Str(t), "1234");
    PinGetLabel(t, q, 2);
    EXPECT_EQ(t.length, 0);
}

TEST_F(ProjectTagsAndPins, GrowingAnEarlierListKeepsTheOthersIntact) {
    uint32_t a = AddPins({"1", "2"});
    uint32_t b = AddPins({"x", "y"});
    EXPECT_EQ(PinAppendLabel(a, S("3")), a);
    ShortString t;
    PinGetLabel(t, a, 2);
    EXPECT_EQ(Str(t), "3");
    PinGetLabel(t, b, 0);
    EXPECT_EQ(Str(t), "x");
    PinGetLabel(t, b, 1);
    EXPECT_EQ(Str(t), "y");
    PinSetLabel(S("longer label"), a, 0);
    PinGetLabel(t, b, 1);
    EXPECT_EQ(Str(t), "y");
    uint32_t page = AddPage(1);
    uint32_t r = AddRef(kSymContact, page, 11, 0, 0, b);
    PinDelete(a);
    EXPECT_EQ(SymRefGetPins(r), 1u);
    PinGetLabel(t, 1, 1);
    EXPECT_EQ(Str(t), "y");
}

// The references holding a tag are searched from the highest index down, down to and including reference 1.
TEST_F(ProjectTagsAndPins, APotentialRunsBothWaysAlongTheChainAndEndsAtAPointMetAgain) {
    // Links as (from, "sym" link, second link), by position in the list of references below; 0 none.
    struct Link {
        int from, sym, second;
    };
    struct Case {
        const char* what;
        std::vector<uint32_t> kinds; // reference 1 is where the change starts
        std::vector<Link> links;
        std::vector<bool> changed;
    };
    const uint32_t in = kSymInterruptIn | 1, out = kSymInterruptIn | 2, device = kSymDevice | kSymMain | 1;
    const Case cases[] = {
        {"a pair of partners", {in, out}, {{1, 2, 0}, {2, 1, 0}}, {true, true}},
        {"both sides: sym first, then the second link first",
         {in, out, in, out},
         {{1, 2, 3}, {2, 0, 4}, {3, 4, 0}},
         {true, true, true, true}},
        {"the walk alternates: a sym link after a second link is not taken twice in a row",
         {in, out, in, in},
         {{1, 0, 2}, {2, 3, 4}},
         {true, true, true, false}},
        {"a device ends the walk", {in, device, out}, {{1, 2, 0}, {2, 3, 0}}, {true, false, false}},
        {"a ring ends at the point met again", {in, out, in}, {{1, 2, 0}, {2, 0, 3}, {3, 1, 0}}, {true, true, true}},
        {"a ring through the start from both sides", {in, out}, {{1, 2, 2}, {2, 1, 1}}, {true, true}},
    };
    uint32_t page = AddPage(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> refs;
        for (uint32_t kind : c.kinds)
            refs.push_back(AddRef(kind, page, 11, 0, 0, AddPins({"L1", "N"})));
        for (const Link& l : c.links) {
            uint32_t from = refs[size_t(l.from - 1)];
            SymRefSetMain(from, l.sym ? refs[size_t(l.sym - 1)] : 0, 0);
            SymRefSetLink(from, l.second ? refs[size_t(l.second - 1)] : 0);
        }
        SymRefClearMarks(0);
        SymRefSetPotential(refs[0], 1, S("24V"));
        for (size_t i = 0; i < refs.size(); ++i) {
            ShortString t;
            SymRefGetPinLabel(t, refs[i], 1);
            EXPECT_EQ(Str(t), c.changed[i] ? "24V" : "N") << "reference " << i + 1;
            EXPECT_EQ((SymRefGetFlags(refs[i]) & kSymMarkPins) != 0, c.changed[i]) << "mark of reference " << i + 1;
            SymRefGetPinLabel(t, refs[i], 0);
            EXPECT_EQ(Str(t), "L1") << "the other pin of reference " << i + 1;
        }
    }
}

class ProjectContactSlots : public ProjectTest {};

TEST_F(ProjectContactSlots, FindingFreeingAndTexts) {
    uint32_t page = AddPage(1);
    uint32_t k1 = AddRef(kSymContactor | kSymMain, page, 11), k2 = AddRef(kSymContactor | kSymMain, page, 12);
    uint32_t a = QueAdd(k1, int16_t(kSymContact | 1));
    uint32_t other = QueAdd(k2, int16_t(kSymContact | 1));
    uint32_t b = QueAdd(k1, int16_t(kSymContact | 2));
    EXPECT_EQ(QueFindByOwner(0, k1), a);
    EXPECT_EQ(QueFindByOwner(a, k1), b);
    EXPECT_EQ(QueFindByOwner(b, k1), 0u);
    uint32_t contact = AddRef(kSymContact | 1, page, 15);
    QueSetContact(a, contact, 0);
    QueSetContact(other, contact, 0);
    QueSetText(S("NO"), a, 1);
    QueSetText(S("13"), a, 0);
    QueSetText(S("kept"), b, 2);
    ShortString t;
    QueGetText(t, a, 4);
    EXPECT_EQ(t.length, 0);
    QueFreeContact(contact, 0); // every owner's slot lets the contact go
    EXPECT_EQ(QueGetContact(a), 0u);
    EXPECT_EQ(QueGetContact(other), 0u);
    EXPECT_EQ(QueGetFlags(a) & kQueChanged, kQueChanged);
    QueGetText(t, a, 1);
    EXPECT_EQ(t.length, 0);
    QueGetText(t, a, 0);
    EXPECT_EQ(Str(t), "13"); // the slot keeps its own number
    QueGetText(t, b, 2);
    EXPECT_EQ(Str(t), "kept");
    SymRefClearMarks(0);
    EXPECT_EQ(QueGetFlags(a), 0);
    QueFreeOwner(k1);
    EXPECT_EQ(QueGetOwner(a), 0u);
    EXPECT_EQ(QueCount(), 3u); // cleared slots stay until the project is read again
    QueGetText(t, b, 2);
    EXPECT_EQ(t.length, 0);
    EXPECT_EQ(QueGetOwner(other), k2);
}

// The marks of the slots are cleared and listed without walking every slot: each way a slot gains a mark (its flags
// set, a contact given with marks, its contact let go, a slot read with its flags) puts it where the clear and the
// list find it; the pin mark outlasts the clear, and a project opened afterwards starts from its own slots.
TEST_F(ProjectContactSlots, MarksAreClearedAndListedWhereverTheyCameFrom) {
    uint32_t page = AddPage(1);
    uint32_t owner = AddRef(kSymContactor | kSymMain, page, 11);
    uint32_t contact = AddRef(kSymContact | 1, page, 15);
    std::vector<uint32_t> slots;
    for (int i = 0; i < 8; ++i)
        slots.push_back(QueAdd(owner, int16_t(kSymContact | 1)));
    EXPECT_TRUE(QueMarked().empty());
    QueSetFlags(slots[1], kQueChanged);
    QueSetContact(slots[3], contact, kQueChanged);
    QueSetContact(slots[5], contact, 0);
    QueFreeContact(contact, 0); // slots 3 and 5 let the contact go, marked
    QueSetFlags(slots[6], kQuePinsChanged);
    QueRecord read{kQueChanged, int16_t(kSymContact | 2), owner, 0, 0, QueAppendTextRecord()};
    uint32_t appended = QueAppend(read);
    EXPECT_EQ(QueMarked(), (std::vector<uint32_t>{slots[1], slots[3], slots[5], slots[6], appended}));
    SymRefClearMarks(0);
    for (uint32_t q = 1; q <= QueCount(); ++q)
        EXPECT_EQ(QueGetFlags(q) & kQueChanged, 0) << "slot " << q;
    EXPECT_EQ(QueGetFlags(slots[6]), kQuePinsChanged);
    EXPECT_EQ(QueMarked(), std::vector<uint32_t>{slots[6]});
    QueClearFlags(slots[6], kQuePinsChanged);
    QueSetFlags(slots[2], kQueChanged);
    EXPECT_EQ(QueMarked(), std::vector<uint32_t>{slots[2]});

    TearDown();
    SetUp();
    owner = AddRef(kSymContactor | kSymMain, AddPage(1), 11);
    uint32_t fresh = QueAdd(owner, int16_t(kSymContact | 1));
    EXPECT_TRUE(QueMarked().empty()) << "the slots of the project closed are gone with it";
    QueSetFlags(fresh, kQueChanged);
    EXPECT_EQ(QueMarked(), std::vector<uint32_t>{fresh});
    QueClearMarks();
    EXPECT_EQ(QueGetFlags(fresh), 0);
}

class ProjectArticleTypes : public ProjectTest {};

TEST_F(ProjectArticleTypes, KeysFieldsAndUses) {
    uint32_t page = AddPage(1);
    uint32_t r = AddRef(kSymDevice | kSymMain, page, 11);
    EXPECT_EQ(SymRefSetArticleKey(S(std::string(70, 'T')), r), 1);
    uint32_t typ = SymRefGetTyp(r);
    ShortString t;
    TypGetField(t, typ, 0);
    EXPECT_EQ(t.length, 63);
    TypSetField(S("12,5"), typ, 8);
    TypGetField(t, typ, 24);
    EXPECT_EQ(t.length, 0);
    // The same key again keeps the type and its fields.
    TypSetField(S("Relay"), typ, 1);
    EXPECT_EQ(SymRefSetArticleKey(S(std::string(70, 'T')), r), 0);
    TypGetField(t, SymRefGetTyp(r), 1);
    EXPECT_EQ(Str(t), "Relay");
    TypGetUsedText(t, typ);
    EXPECT_EQ(Str(t), "1");
    // A key beginning with '<' releases the type.
    EXPECT_EQ(TypRetainByKey(S("<none>"), typ), 0u);
    EXPECT_EQ(TypCount(), 0u);
    TypGetUsedText(t, 1);
    EXPECT_EQ(Str(t), "0");
}

TEST_F(ProjectArticleTypes, RecountAfterReadingDropsUnusedTypes) {
    uint32_t page = AddPage(1);
    uint32_t a = TypAdd(S("A")), b = TypAdd(S("B"));
    uint32_t r = AddRef(kSymDevice | kSymMain, page, 11);
    SymRefSetTyp(r, b);
    uint32_t contact = AddRef(kSymContact, page, 12);
    SymRefSetTyp(contact, b);
    TypRecount();
    EXPECT_EQ(TypCount(), 1u);
    EXPECT_EQ(SymRefGetTyp(r), 1u);
    EXPECT_EQ(TypGetUsed(1), 1);
    (void)a;
}

// Dropping the unused types of a table as read from a file: types used and unused in turn, with texts of different
// lengths, references to kept and to dropped types, and the ways a damaged file can arrange the text records.
class ProjectTypeDrop : public ProjectTest {
protected:
    // Everything dropping types may touch.
    struct State {
        std::vector<uint8_t> types, fields, refs;
        uint32_t freeHint = 0;
        bool operator==(const State&) const = default;
    };
    static State Take() {
        TextFlush(pro.typFields); // text changes waiting for the table's rebuild come in before its bytes are read
        return {pro.typData->bytes, pro.typFields->bytes, pro.symData->bytes, pro.symFreeHint};
    }
    static void Give(const State& s) {
        pro.typData->bytes = s.types;
        pro.typFields->bytes = s.fields;
        pro.symData->bytes = s.refs;
        pro.symFreeHint = s.freeHint;
    }
    // Deleting them one at a time from the highest down, what the drop must come to.
    static void DropOneByOne() {
        for (uint32_t i = TypCount(); i >= 1; --i)
            if (TypGetUsed(i) < 1) TypDelete(i);
    }
    static void SetTyp(uint32_t ref, uint32_t typ) {
        SymRef r;
        SymRefGetRecord(ref, r);
        r.typRef = typ;
        SymRefPut(ref, r);
    }
    // Sets the use count (and, to see them kept, the other small fields) of a type, optionally moving its texts.
    static void SetType(uint32_t i, int16_t used, uint32_t offset = 0) {
        TypRecord r{uint16_t(0x100 + i), used, int16_t(20 + i), int16_t(40 + i), offset ? offset : TypGetOffset(i)};
        TypPut(i, r);
    }

    // Types 1, 3 and 6 are used, 2, 4, 5 and 7 are not; references name every kind of type number.
    void Build() {
        uint32_t page = AddPage(1);
        AddType("K1", {{1, "Relay"}, {8, "12,5"}});
        AddType("D2", {{1, "A rather long description of a dropped type"}, {3, "x"}});
        AddType("K3");
        AddType("D4", {{5, "y"}});
        AddType("D5");
        AddType("K6", {{2, "z"}, {23, "last field"}});
        AddType("D7", {{1, "end"}});
        // A field filled in after the later types were added moves their texts.
        TypSetField(S("late"), 1, 20);
        for (uint32_t i = 1; i <= 7; ++i)
            SetType(i, i == 1 || i == 3 || i == 6 ? 1 : 0);
        const uint32_t typs[] = {1, 3, 6, 2, 5, 7, 0, 9, 4};
        for (uint32_t k = 0; k < std::size(typs); ++k)
            refs.push_back(AddRef(k < 3 ? kSymDevice | kSymMain : kSymContact, page, int32_t(11 + k)));
        for (uint32_t k = 0; k < std::size(typs); ++k)
            SetTyp(refs[k], typs[k]);
        // A freed slot still holding a type number.
        SymRef freed{};
        freed.typRef = 6;
        SymRefPut(refs[8], freed);
        pro.symFreeHint = 0;
    }
    std::vector<uint32_t> refs;
};

TEST_F(ProjectTypeDrop, KeepsTheUsedTypesTheirTextsAndTheirReferences) {
    Build();
    TypDropUnused();
    ASSERT_EQ(TypCount(), 3u);
    const uint32_t kept[] = {1, 3, 6};
    for (uint32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(TypGetFieldCF(i, 0), "K" + std::to_string(kept[i - 1]));
        EXPECT_EQ(TypGetFlags(i), 0x100 + kept[i - 1]);
    }
    EXPECT_EQ(TypGetFieldCF(1, 1), "Relay");
    EXPECT_EQ(TypGetFieldCF(1, 8), "12,5");
    EXPECT_EQ(TypGetFieldCF(1, 20), "late");
    EXPECT_EQ(TypGetFieldCF(3, 2), "z");
    EXPECT_EQ(TypGetFieldCF(3, 23), "last field");
    EXPECT_EQ(TypGetPieces(3), 46);
    // The text table holds nothing but the three kept records.
    EXPECT_EQ(RecordArrayCount(pro.typFields), 3);
    EXPECT_EQ(TypGetOffset(1), uint32_t(kRecordArrayHeaderSize));
    // Kept references follow their types; one to a dropped type moves only by the dropped types below it, so it
    // lands on whatever took that place, as deleting the types one at a time leaves it.
    const uint32_t expected[] = {1, 2, 3, 2, 3, 4, 0, 5};
    for (size_t k = 0; k < std::size(expected); ++k)
        EXPECT_EQ(SymRefGetTyp(refs[k]), expected[k]) << "reference " << k;
    SymRef freed;
    SymRefGetRecord(refs[8], freed);
    EXPECT_EQ(freed.typRef, 3u);
    EXPECT_EQ(pro.symFreeHint, refs[8]);
}

TEST_F(ProjectTypeDrop, ComesToWhatDeletingOneAtATimeLeaves) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"as written", [] {}},
        {"texts in another order than the types",
         [] {
             uint32_t o1 = TypGetOffset(1), o3 = TypGetOffset(3), o4 = TypGetOffset(4), o6 = TypGetOffset(6);
             SetType(1, 1, o6), SetType(6, 1, o1), SetType(3, 1, o4), SetType(4, 0, o3);
         }},
        {"no type unused", [] { SetType(2, 2), SetType(4, 1), SetType(5, 3), SetType(7, 1); }},
        {"every type unused", [] { SetType(1, 0), SetType(3, -1), SetType(6, 0); }},
        {"two dropped types share one text record", [] { SetType(5, 0, TypGetOffset(2)); }},
        {"a dropped type's texts start inside another's", [] { SetType(5, 0, TypGetOffset(2) + 3); }},
        {"a kept type's texts start inside a dropped record", [] { SetType(3, 1, TypGetOffset(2) + 3); }},
        {"a kept type's texts start inside a dropped record that goes before a dropped neighbour",
         [] {
             TypSetField(S("longer than the texts of type 4"), 5, 1);
             SetType(3, 1, TypGetOffset(5) + 1);
         }},
        {"a kept type shares a dropped type's record", [] { SetType(3, 1, TypGetOffset(4)); }},
        {"offsets outside the texts",
         [] {
             SetType(5, 0, 0), SetType(4, 0, 3);
             SetType(7, 0, uint32_t(DataLength(pro.typFields) + 10));
         }},
        {"texts that run past the end", [] { SetType(5, 0, uint32_t(DataLength(pro.typFields) - 2)); }},
        // Type 5 starts at the second field of type 7, too near the end for a whole record; once type 7 has gone, it
        // starts inside the zeros of type 6 and is a whole record of empty texts.
        {"texts that can be walked only after another record went",
         [] {
             TypSetField(S(std::string(40, '\0')), 6, 23);
             SetType(5, 0, TypGetOffset(7) + 3);
         }},
        {"a type table shorter than its count",
         [] { RecordArraySetCount(pro.typData, RecordArrayCount(pro.typData) + 2); }},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        refs.clear();
        Build();
        c.arrange();
        State before = Take();
        DropOneByOne();
        State oneByOne = Take();
        Give(before);
        TypDropUnused();
        State dropped = Take();
        EXPECT_TRUE(dropped.types == oneByOne.types) << c.what;
        EXPECT_TRUE(dropped.fields == oneByOne.fields) << c.what;
        EXPECT_TRUE(dropped.refs == oneByOne.refs) << c.what;
        EXPECT_EQ(dropped.freeHint, oneByOne.freeHint) << c.what;
    }
}

class ProjectTerminals : public ProjectTest {};

TEST_F(ProjectTerminals, BridgesAreRenumberedByGroup) {
    EXPECT_EQ(KleNextBridge(4), 1);
    uint32_t page = AddPage(1);
    const int16_t old[] = {7, 7, 0, 3, 7};
    const int16_t renumbered[] = {1, 1, 0, 2, 3};
    for (int16_t b : old) {
        uint32_t k = KleAdd(AddRef(kSymTerminal | kSymMain, page, 11));
        KleSetBridge(k, 4, b);
    }
    EXPECT_EQ(KleNextBridge(4), 8);
    KleRenumberBridges(4);
    for (uint32_t k = 1; k <= 5; ++k)
        EXPECT_EQ(KleGetBridge(k, 4), renumbered[k - 1]) << k;
    EXPECT_EQ(KleBridgeBefore(3, 4), 1);
    EXPECT_EQ(KleBridgeAfter(3, 4), 2);
    EXPECT_EQ(KleFindLastBridge(4, 1), 2u);
    KleClearBridge(1, 4);
    EXPECT_EQ(KleFindFirstBridge(4, 1), 0u);
    KleRecord blank{};
    KleInsert(1, blank);
    EXPECT_EQ(KleSetBridge(1, 4, 9), 0);
    KleDeleteAndRelink(1);
    EXPECT_EQ(SymRefGetLink(KleGetSym(2)), 2u);
}

class ProjectCabinet : public ProjectTest {};

TEST_F(ProjectCabinet, ListsEntriesAndMoves) {
    uint32_t first = CabAddList();
    for (uint32_t e = 1; e <= 5; ++e)
        CabAppendEntry(first, e);
    uint32_t second = CabAddList();
    CabAppendEntry(second, 77);
    // Appending to the first list after the second exists keeps both intact.
    CabAppendEntry(first, 6);
    second = CabGetListOffset(2);
    EXPECT_EQ(CabGetWord(second), 1u);
    EXPECT_EQ(CabGetEntry(second, 1), 77u);
    CabDeleteEntry(first, 6);

    EXPECT_EQ(CabMoveEntries(first, 2, 1, 5), 4);
    const uint32_t moved[] = {1, 3, 4, 2, 5};
    for (uint32_t j = 1; j <= 5; ++j)
        EXPECT_EQ(CabGetEntry(first, j), moved[j - 1]) << j;
    EXPECT_EQ(CabMoveEntries(first, 4, 1, 2), 2);
    for (uint32_t j = 1; j <= 5; ++j)
        EXPECT_EQ(CabGetEntry(first, j), j) << j;
    EXPECT_EQ(CabMoveEntries(first, 3, 1, 4), 3); // its new start would not be beyond its start
    EXPECT_EQ(CabInsertEntry(first, 6, 9), 0u);
    EXPECT_EQ(CabInsertEntry(first, 1, 9 | kCabRowBreak), 1u);
    EXPECT_EQ(CabFindEntry(first, 9), 1u);
    EXPECT_EQ(CabGetEntry(first, 1), 9u);
    EXPECT_EQ(CabGetListOffset(3), 0u);
    EXPECT_EQ(CabGetEntry(12345, 1), 0u);
    BoxReset();
    EXPECT_EQ(CabGetListCount(), 0u);
}

TEST_F(ProjectCabinet, InsertingBeforeTheLastEntryKeepsTheNextList) {
    uint32_t first = CabAddList();
    for (uint32_t e = 1; e <= 3; ++e)
        CabAppendEntry(first, e);
    uint32_t second = CabAddList();
    CabAppendEntry(second, 77);
    EXPECT_EQ(CabInsertEntry(first, 3, 9), 3u);
    ASSERT_EQ(CabGetWord(first), 4u);
    const uint32_t entries[] = {1, 2, 9, 3};
    for (uint32_t j = 1; j <= 4; ++j)
        EXPECT_EQ(CabGetEntry(first, j), entries[j - 1]) << j;
    second = CabGetListOffset(2);
    EXPECT_EQ(CabGetWord(second), 1u);
    EXPECT_EQ(CabGetEntry(second, 1), 77u);
    EXPECT_EQ(CabInsertEntry(first, 5, 10), 0u) << "after the last entry is no position to insert at";
    EXPECT_EQ(CabInsertEntry(first, 0, 10), 0u);
    EXPECT_EQ(CabGetWord(first), 4u);
}

class ProjectRecordTest : public ProjectTest {};

TEST_F(ProjectRecordTest, TitleStringsAreCut) {
    ProSetString(S("Project title"), 3, 7);
    ShortString t;
    ProGetString(t, 3, 255);
    EXPECT_EQ(Str(t), "Project");
    ProGetString(t, 3, 3);
    EXPECT_EQ(Str(t), "Pro");
    EXPECT_EQ(ProGetCFString(3), "Project");
    ProSetString(S("x"), 10, 5);
    EXPECT_EQ(ProGetCFString(10), "");
}

TEST_F(ProjectRecordTest, EditingClockCountsShortPausesOnly) {
    uint32_t now = SysTicks() / 60;
    pro.flags = kProWindowOpen;
    pro.docTime = 1000;
    pro.timeDelay = now - 100;
    ProTimeCheckIdle();
    EXPECT_EQ(pro.docTime, 1000u);
    pro.timeDelay = now - 500;
    ProTimeCheckIdle();
    EXPECT_GE(pro.docTime, 1000u - 502);
    EXPECT_LE(pro.docTime, 1000u - 500);

    pro.flags = 0;
    pro.timeStart = 5;
    pro.docTime = 10;
    ProTimeFold();
    EXPECT_EQ(pro.timeStart, 5u);
    EXPECT_EQ(pro.docTime, 10u);
    pro.flags = kProModified;
    pro.timeStart = now - 60;
    ProTimeFold();
    EXPECT_GE(pro.docTime, 70u);
    EXPECT_LE(pro.docTime, 72u);
    // Folding again at once adds nothing: the first fold moved the start of the span to now.
    uint32_t folded = pro.docTime;
    ProTimeFold();
    EXPECT_LE(pro.docTime, folded + 1);
    EXPECT_GE(pro.timeStart, now);
    // A negative total is clamped to 0.
    pro.docTime = uint32_t(-1000);
    pro.timeStart = SysTicks() / 60;
    ProTimeFold();
    EXPECT_EQ(pro.docTime, 0u);
}

// What the project's extension store holds, read through the store itself.
uint32_t ExtCount() {
    return pro.extensions ? uint32_t(GraphicExtCount(pro.extensions)) : 0;
}
uint32_t ExtStreamId(int32_t i) {
    return pro.extensions && i >= 1 && i <= GraphicExtCount(pro.extensions) ? GraphicExtStreamId(pro.extensions, i) : 0;
}

TEST_F(ProjectRecordTest, ExtensionSlotsCountUses) {
    ProjectExtCreate();
    DataBuffer* stream = DataCreate();
    uint32_t words[4] = {16, 0xABCD, 0, 7};
    DataAppendBytes(stream, words, sizeof words);
    ProjectExtPutStream(stream, 1);
    EXPECT_EQ(ExtCount(), 1u);
    EXPECT_EQ(ExtStreamId(1), 0xABCDu);
    GraphicExtRetain(pro.extensions, 1);
    ProjectExtClearSlot(1);
    EXPECT_EQ(ExtStreamId(1), 0xABCDu); // two uses: only counted down
    words[1] = 0x1234;
    DataBuffer* other = DataCreate();
    DataAppendBytes(other, words, sizeof words);
    ProjectExtPutStream(other, 1);
    EXPECT_EQ(ExtStreamId(1), 0x1234u);
    ProjectExtClearSlot(1);
    EXPECT_EQ(ExtCount(), 0u); // the last record goes with its last use
    ReleaseRef(stream);
    ReleaseRef(other);
}

TEST_F(ProjectRecordTest, CreatingTablesKeepsExistingConnections) {
    ConRecord c{0, 0, 4, 0x401, 0x502};
    ConAppend(c);
    CabAddList();
    ProCreateTables();
    EXPECT_EQ(ConCount(), 1u);
    EXPECT_EQ(CabGetListCount(), 0u);
}

} // namespace
