// Renumbering of devices, terminals, cables and pages.
#include "lists/renumbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/numbering.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "lists/reference_sync.h"
#include "support/project_fixture.h"
#include "support/xref_page.h"

namespace {

// Shared by the tests below: both helpers fill a ShortString through the project's getters and
// hand back a std::string, so expectations compare by content and print readably on failure.
class Renumbering : public ProjectTest {
protected:
    // Reads only pin 0, which is enough because the references labelled here are drawn with a
    // single pin.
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
    // The labels stand in drawing order and the expected values in position order, which is the
    // reverse. In the first case the label "2" lies leftmost and becomes 5, the star in the middle
    // uses up 6, and "1" becomes 7.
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
        // Each case needs an empty project, since a renumbering over all strips would also count
        // the terminals of the case before. The fixture's own teardown then ends the last project.
        TearDown();
        SetUp();
        uint32_t p = AddPage(1);
        uint32_t strip = AddTag("X1", 0);
        KenRecord k;
        KenGetRecord(strip, k);
        // The low five bits of a tag's kind carry its letter and the bits above them its class.
        // The record is read, changed and put back whole so that its other fields survive.
        k.kind = kSymTerminal | 24;
        KenPut(strip, k);
        std::vector<uint32_t> refs;
        // Drawn right to left: the table order is not the position order.
        for (size_t i = 0; i < c.labels.size(); ++i) {
            // The x value falls from 100 to 90 to 80 while the position code stays 10, so x alone
            // decides the order of the terminals.
            uint32_t r = AddRef(kSymTerminal, p, 10, int16_t(100 - 10 * int(i)), 0, AddPins({c.labels[i]}));
            SymRefSetKen(r, strip);
            // Inserting at the front turns the drawing order into ascending x, which lets refs[i]
            // be compared with expected[i].
            refs.insert(refs.begin(), r);
        }
        TerminalsRenumber(0, 5, c.onlyDigits, 0);
        for (size_t i = 0; i < refs.size(); ++i)
            EXPECT_EQ(Label(refs[i]), c.expected[i]) << c.proves << " #" << i;
    }
}

// Three references start with the same label "7", so a label that changes shows exactly which
// strip or class a call has touched.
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
    // A tag as first argument limits the run to that strip: b takes the start value 3, while a on
    // the other strip and the cable keep 7. The cable run further down passes 0 instead and names
    // no single tag.
    TerminalsRenumber(int32_t(x2), 3, false, 0);
    EXPECT_EQ(Label(a), "7");
    EXPECT_EQ(Label(b), "3");
    EXPECT_EQ(Label(c), "7");
    CablesRenumber(0, 1, false, 0);
    EXPECT_EQ(Label(c), "1");
    // Renumbering also leaves the pin mark set on the reference whose label it changed.
    EXPECT_TRUE(SymRefGetFlags(c) & kSymMarkPins);
}

TEST_F(Renumbering, DevicesAreNumberedPerLetterAndPerInstallation) {
    uint32_t p = AddPage(1);
    uint32_t anlA = AnlAppend(S("A")), anlB = AnlAppend(S("B"));
    // The table order differs from the position order. Counted together, positions 10, 20 and 30
    // get 1, 2 and 3. Counted per installation, B has 20 and 30 as 1 and 2, and A starts again
    // with 10 as 1.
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
        // The installation is written straight into the tag's record, so each tag pairs that with
        // its own retain.
        AnlRetain(d.anl);
        AddTaggedRef(kSymMain | kSymOwnTag | kSymContactor, t, d.lage, p);
        tags.push_back(t);
    }
    KenRenumberDevices(kBmkStyleNumbered);
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(KenGetNumber(tags[i]), devs[i].without) << i;
    // The second run starts from tags already numbered 3, 1 and 2. The expected 2, 1 and 1 show
    // that it counts afresh and does not carry those on.
    KenRenumberDevices(kBmkStyleNumbered | kBmkShowAnl);
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(KenGetNumber(tags[i]), devs[i].per) << "each installation starts at 1: " << i;
}

TEST_F(Renumbering, APageRenumberedFrom2To12MovesItsCodesAndWireNumbers) {
    AddPage(1);
    uint32_t p2 = AddPage(2);
    // Must be set before the page is renumbered, as it belongs to the setup under which the label
    // "201" is rewritten to "1201".
    pro.connum = 2;
    uint32_t wire = AddRef(kSymWireNumber, p2, 23, 0, 0, AddPins({"201"}));
    // The alias lies on page 3, which is not renumbered. Its label can therefore change only
    // through the link to its main reference, the wire number on page 2.
    uint32_t alias = AddRef(0x20C, AddPage(3), 31, 0, 0, AddPins({"201"}));
    SymRefSetMain(alias, wire, 0);
    uint32_t plain = AddRef(kSymContact | 1, p2, 25);
    // The result is the shift of the page number, 12 - 2 = 10, and 0 when the number stays. A
    // position code is page times ten plus path, so 23 becomes 123 and 25 becomes 125.
    EXPECT_EQ(PgeSetNumber(p2, 12), 10);
    EXPECT_EQ(PgeGetNumber(p2), 12);
    EXPECT_EQ(PgeMapGet(12), p2);
    // The old number must be released in the map as well, or page 2 would still lead to a page
    // that now calls itself 12.
    EXPECT_EQ(PgeMapGet(2), 0u);
    EXPECT_EQ(SymRefGetLage(wire), 123);
    EXPECT_EQ(SymRefGetLage(plain), 125);
    EXPECT_EQ(Label(wire), "1201");
    EXPECT_EQ(Label(alias), "1201") << "the alias follows its wire number";
    EXPECT_EQ(PgeSetNumber(p2, 12), 0) << "the same number changes nothing";
    EXPECT_EQ(SymRefGetLage(plain), 125);
}

TEST_F(Renumbering, MovingAPageRangeShiftsEveryPageOnce) {
    // Both arrays are indexed by the page's first number. Element 0 is unused, which keeps n equal
    // to that number throughout the test.
    uint32_t pages[6] = {};
    for (int n = 1; n <= 5; ++n)
        pages[n] = AddPage(int16_t(n));
    uint32_t refs[6] = {};
    for (int n = 1; n <= 5; ++n)
        refs[n] = AddRef(kSymContact | 1, pages[n], n * 10 + 1);
    // Source 3 to 5 and target 4 to 6 overlap. Page 3 takes the number 4 that another page still
    // holds, so a careless step-by-step move would shift a page twice or lose its map entry. Code
    // 31 must become 41, not 51.
    PgeMoveRange(3, 5, 4);
    int expected[6] = {0, 1, 2, 4, 5, 6};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(PgeGetNumber(pages[n]), expected[n]) << n;
        EXPECT_EQ(SymRefGetLage(refs[n]), expected[n] * 10 + 1) << n;
        EXPECT_EQ(PgeMapGet(uint32_t(expected[n])), pages[n]) << n;
    }
    // The way back overlaps in the other direction, with targets 3 to 5 below the sources 4 to 6,
    // so both orders of moving are exercised.
    PgeMoveRange(4, 6, 3);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(PgeGetNumber(pages[n]), n) << "moved back " << n;

    PgeSetFlags(pages[2], kPageMarked);
    PgeSetFlags(pages[3], kPageMarked);
    // Only the marked pages move, by an offset and not to a target: 2 becomes 7 and 3 becomes 8,
    // and code 31 on page 3 becomes 81.
    PgeShiftMarked(5);
    EXPECT_EQ(PgeGetNumber(pages[2]), 7);
    EXPECT_EQ(PgeGetNumber(pages[3]), 8);
    EXPECT_EQ(SymRefGetLage(refs[3]), 81);
}

// Every position code of a moved page and every cross-reference text that shows it must equal what a
// recomputation from the page numbers and the symbols' places gives.
TEST_F(Renumbering, CrossReferenceTextsAfterAPageMoveEqualARecomputation) {
    // Element 0 is a filler, so the page numbers in the table below serve directly as indexes.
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
        // The code is computed from x by the same function the checks use later. The x value is
        // also stored in the reference, as it stays fixed when the page number changes.
        refs.push_back(AddRef(p.kind, pages[p.page], GraphicPositionCode(g.get(), p.x), p.x));
    }
    // Both contacts are hung on the contactor, refs[0], by hand. The forward and backward
    // references are left unlinked, because the relinking that follows has to pair them.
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
        // The page is built anew with its present number, so the expected code comes from the
        // symbol's place and not from the code that was stored before the move.
        GraphicHandle g = NewXrefPage(SymRefGetPage(r), PgeGetNumber(SymRefGetPage(r)));
        EXPECT_EQ(SymRefGetLage(r), GraphicPositionCode(g.get(), placed[i].x)) << i;
    }
    for (uint32_t r : refs) {
        uint32_t partner = SymRefGetMain(r);
        // A reference without a main reference shows no cross-reference text, so there is nothing
        // to compare.
        if (!partner) continue;
        GraphicHandle g = NewXrefPage(SymRefGetPage(partner), PgeGetNumber(SymRefGetPage(partner)));
        ShortString shown, expected;
        SymRefGetMainLageText(shown, r, 0);
        // The partner's index in refs is also its index in placed, which supplies its x. This
        // requires each partner to be one of the references drawn here.
        size_t at = size_t(std::find(refs.begin(), refs.end(), partner) - refs.begin());
        LageText(expected, GraphicPositionCode(g.get(), placed[at].x), 0);
        EXPECT_EQ(Str(shown), Str(expected)) << "reference " << r;
    }
    ShortString contactShows, code;
    SymRefGetMainLageText(contactShows, refs[1], 0);
    // A fixed value guards against both sides of the recomputation being wrong alike: page 9 and
    // path 4 give 9 * 10 + 4 = 94.
    LageText(code, 94, 0);
    EXPECT_EQ(Str(contactShows), Str(code)) << "the contact shows its contactor on page 9, path 4";
}

} // namespace

namespace {

// The free index by walking every reference: what KenFreeIndex answers without a batch.
uint8_t FreeIndexByScan(uint32_t exceptTag, int32_t position, uint32_t letter) {
    bool used[16] = {};
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        SymRef r;
        SymRefGetRecord(i, r);
        // A reference takes an index only if it stands at this position, carries both bits of
        // 0x1800 and belongs to another tag. The excepted tag is left out so that a device does
        // not block its own index.
        if (r.lage != position || r.kenRef == exceptTag || (r.kind & 0x1800) != 0x1800) continue;
        KenRecord k;
        if (!KenGetRecord(r.kenRef, k) || (k.kind & 31) != (letter & 31)) continue;
        // Only the low four bits of the index count, which keeps the access inside the sixteen
        // entries.
        used[(k.keys & 0xFF) & 15] = true;
    }
    uint8_t index = 0;
    // The lowest gap wins: with 0, 1 and 3 in use the answer is 2. If all sixteen are taken the
    // result is 16.
    while (index < 16 && used[index])
        ++index;
    return index;
}

} // namespace

// A project whose devices crowd a few positions of two pages: three letters, four device classes, tags held by a
// device and a contact, references that own no tag, a cable strip drawn twice, all in a mixed table order.
class RenumberingCrowded : public Renumbering {
protected:
    void SetUp() override {
        Renumbering::SetUp();
        uint32_t pages[] = {AddPage(1), AddPage(12)};
        const uint32_t letters[] = {11, 17, 6};
        const uint32_t classes[] = {kSymDevice, kSymContactor, kSymCabinetPart, kSymPlcModule};
        // The seed is fixed, so every run builds the same project. The expected names further down
        // depend on the exact sequence of draws: adding, removing or reordering a call of next
        // changes them.
        uint32_t seed = 7;
        auto next = [&](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        for (int d = 0; d < 48; ++d) {
            uint32_t t = AddTag("D" + std::to_string(d), 0);
            KenRecord k;
            KenGetRecord(t, k);
            uint32_t cls = classes[next(4)];
            k.kind = cls | letters[next(3)];
            k.number = int16_t(d + 1);
            k.keys = uint16_t(next(3)); // stale indexes the renaming must replace
            KenPut(t, k);
            uint32_t page = pages[next(2)];
            // Page 1 yields codes 10 to 12 and page 12 yields 120 to 122. With three letters that
            // makes 18 groups for 48 devices, so many must share a position and letter.
            int32_t lage = PgeGetNumber(page) * 10 + int32_t(next(3));
            // One in eight is drawn without a tag of its own: it keeps its name and takes no index.
            uint32_t own = next(8) == 0 ? 0 : kSymOwnTag;
            uint32_t r = AddTaggedRef(cls | kSymMain | own, t, lage, page);
            devices.push_back(r);
            if (next(3) == 0) AddTaggedRef(kSymContact, t, lage, page);
        }
        uint32_t w = AddTag("W", 0);
        KenRecord k;
        KenGetRecord(w, k);
        k.kind = kSymCable | 0x1000 | 23;
        KenPut(w, k);
        // Drawn at 123 before 121, yet the expected name is W121: the lower position decides, not
        // the table order.
        AddTaggedRef(kSymCable, w, 123, pages[1]);
        AddTaggedRef(kSymCable, w, 121, pages[1]);
        cable = w;
    }
    std::string Names() {
        std::string all;
        // The list holds references, so each name is read through the tag its reference carries at
        // that moment.
        for (uint32_t r : devices)
            all += Name(SymRefGetKen(r)) + " ";
        return all + Name(cable);
    }
    std::vector<uint32_t> devices;
    uint32_t cable = 0;
};

// Renaming by path and by page gives each device of one position and letter its own index, the lowest free ones,
// and the cable its compact name by its first position; the names are those the walk over every reference gave.
TEST_F(RenumberingCrowded, AFormatChangeGivesEveryDeviceOfAPositionItsOwnIndex) {
    // By path, a name is letter, position code and index; by page, the page number goes in front
    // of the letter. The second device is F120.1 in one style and 12F0.1 in the other. Index 0 is
    // not written. The first case returns at the end to show that the result does not depend on
    // the names and indexes left by the run before.
    struct Case {
        uint32_t flags;
        const char* names;
    } cases[] = {
        {kBmkStyleByPath, "F12 F120.1 Q10 K122 Q11.3 K10.1 D6 K122.1 F10.1 F10.3 Q11.4 K122.2 F10.4 Q122.2 Q11.1 Q10.3 "
                          "Q121 F10.5 F121 K11.2 F10.2 K10.2 K11 F120.2 Q10.1 K12 Q11.2 K10 F11 Q122.1 Q121.1 F120 F10 "
                          "K11.1 Q12 K120.1 D36 Q120 F122 Q10.2 K12.1 Q122 K120.2 K120 Q121.2 Q11 K121 F121.1 W121"},
        {kBmkStyleByPage, "1F2 12F0.1 1Q0 12K2 1Q1.3 1K0.1 D6 12K2.1 1F0.1 1F0.3 1Q1.4 12K2.2 1F0.4 12Q2.2 1Q1.1 1Q0.3 "
                          "12Q1 1F0.5 12F1 1K1.2 1F0.2 1K0.2 1K1 12F0.2 1Q0.1 1K2 1Q1.2 1K0 1F1 12Q2.1 12Q1.1 12F0 1F0 "
                          "1K1.1 1Q2 12K0.1 D36 12Q0 12F2 1Q0.2 1K2.1 12Q2 12K0.2 12K0 12Q1.2 1Q1 12K1 12F1.1 12W1"},
        {kBmkStyleByPath, "F12 F120.1 Q10 K122 Q11.3 K10.1 D6 K122.1 F10.1 F10.3 Q11.4 K122.2 F10.4 Q122.2 Q11.1 Q10.3 "
                          "Q121 F10.5 F121 K11.2 F10.2 K10.2 K11 F120.2 Q10.1 K12 Q11.2 K10 F11 Q122.1 Q121.1 F120 F10 "
                          "K11.1 Q12 K120.1 D36 Q120 F122 Q10.2 K12.1 Q122 K120.2 K120 Q121.2 Q11 K121 F121.1 W121"},
    };
    for (const Case& c : cases) {
        DocRenameAll(c.flags, 0);
        std::map<std::pair<int32_t, uint32_t>, std::vector<int>> indexes;
        for (uint32_t r : devices) {
            SymRef ref;
            SymRefGetRecord(r, ref);
            // Devices without a tag of their own, such as D6 and D36 in the expected names, keep
            // their old index and would spoil the count.
            if (!(ref.kind & kSymOwnTag)) continue;
            indexes[{ref.lage, KenGetKind(ref.kenRef) & 31}].push_back(KenGetKeys(ref.kenRef) & 0xFF);
        }
        for (auto& [at, list] : indexes) {
            std::sort(list.begin(), list.end());
            // After sorting, entry i must equal i, which rules out gaps and duplicates at once: 0,
            // 1, 2 passes, while 0, 2 and 0, 1, 1 fail. Position 11 with letter Q holds 0 to 4.
            for (size_t i = 0; i < list.size(); ++i)
                EXPECT_EQ(list[i], int(i)) << "position " << at.first << " letter " << at.second;
        }
        EXPECT_EQ(Names(), c.names) << c.flags;
    }
}

// Within a batch the free index is looked up in a table, and equals the walk over every reference for every tag,
// position and letter, also after indexes changed during the batch.
TEST_F(RenumberingCrowded, TheFreeIndexOfABatchEqualsTheWalk) {
    // Goes through every tag as the excepted one, and 0 as well. Position 13 and letter 23 are
    // included to cover combinations that few or no devices use. A failed ASSERT leaves only this
    // lambda, so the later comparisons still run.
    auto compareAll = [&](const char* when) {
        for (uint32_t except = 0; except <= KenCount(); ++except)
            for (int32_t lage : {10, 11, 12, 13, 120, 121, 122, 123})
                for (uint32_t letter : {6u, 11u, 17u, 23u})
                    ASSERT_EQ(KenFreeIndex(except, lage, letter), FreeIndexByScan(except, lage, letter))
                        << when << ": tag " << except << " position " << lage << " letter " << letter;
    };
    compareAll("without a batch");
    // Lives until the end of the test, so everything from here on is answered within the batch.
    KenFreeIndexBatch batch;
    compareAll("stale indexes");
    // Every second tag gets the next higher index while the batch is open. The table has to
    // follow, or it would go on reporting the old indexes as taken.
    for (uint32_t t = 1; t <= KenCount(); t += 2)
        KenSetKeys(t, uint16_t(KenGetKeys(t) + 1));
    compareAll("indexes changed in the batch");
    {
        // The inner batch ends with this block while the outer one is still open. The comparison
        // after it shows that the outer batch goes on giving right answers.
        KenFreeIndexBatch inner;
        compareAll("a nested batch");
    }
    compareAll("after the nested batch");
}

// Without a batch the free index is found among the references of the position alone, which the reference table
// keeps as references are added, moved to another position or page, retagged and freed: it equals the walk over
// every reference after each of those.
TEST_F(RenumberingCrowded, TheFreeIndexWithoutABatchFollowsTheReferencesAsTheyChange) {
    auto compareAll = [&](const char* when) {
        for (uint32_t except = 0; except <= KenCount(); ++except)
            for (int32_t lage : {10, 11, 12, 13, 120, 121, 122, 123})
                for (uint32_t letter : {6u, 11u, 17u, 23u})
                    ASSERT_EQ(KenFreeIndex(except, lage, letter), FreeIndexByScan(except, lage, letter))
                        << when << ": tag " << except << " position " << lage << " letter " << letter;
    };
    compareAll("as made");
    // Every third device goes to 10, or to 13 if it already stands at 10, so each of them really
    // changes position. Position 13 had no device until now.
    for (size_t d = 0; d < devices.size(); d += 3)
        SymRefSetLage(devices[d], SymRefGetLage(devices[d]) == 10 ? 13 : 10);
    compareAll("moved to another position");
    // Steps of five from 1 also hit some devices moved just before, such as number 6, so
    // references are freed from their new position too.
    for (size_t d = 1; d < devices.size(); d += 5)
        SymRefDelete(devices[d]);
    compareAll("freed");
    uint32_t page = PgeMapGet(12);
    for (int k = 0; k < 6; ++k) {
        uint32_t t = AddTag("N" + std::to_string(k), 0);
        KenRecord rec;
        KenGetRecord(t, rec);
        rec.kind = kSymDevice | 11;
        rec.keys = uint16_t(k);
        KenPut(t, rec);
        // The six tags alternate between two positions: 121 receives the indexes 0, 2 and 4, and
        // 122 receives 1, 3 and 5. This leaves gaps for the search to find.
        AddTaggedRef(kSymDevice | kSymMain | kSymOwnTag, t, 121 + k % 2, page);
    }
    compareAll("added, some in freed slots");
    for (size_t d = 2; d < devices.size(); d += 4)
        if (SymRefGetKind(devices[d]) != 0)
            SymRefSetKen(devices[d], devices.size() > d + 1 ? SymRefGetKen(devices[d + 1]) : 0);
    compareAll("retagged");
}
