// A small project built through the public table operations: three pages, a contactor with contacts on two pages,
// terminals with connections and an article type; every table is checked, then a page is deleted.
#include <gtest/gtest.h>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/numbering.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "support/project_fixture.h"

namespace {

constexpr uint32_t kFlags = 0x402; // numbered, capitals

class ProjectScenario : public ProjectTest {
protected:
    uint32_t page1 = 0, page2 = 0, page3 = 0;
    uint32_t contactor = 0, contact2 = 0, contact3 = 0, slotA = 0, slotB = 0;
    uint32_t term1 = 0, term2 = 0, kle1 = 0, kle2 = 0, con = 0, typ = 0;

    void Build() {
        page1 = AddPage(1);
        page2 = AddPage(2);
        page3 = AddPage(3);
        ASSERT_EQ(PgeSetOrtText(S("S2"), page3), 0u);

        // The contactor -K1 on page 1, its contacts on pages 2 and 3.
        contactor = AddRef(kSymContactor | kSymMain | 11, page1, 13, 100, 40, AddPins({"A1", "A2"}));
        Designation d;
        ASSERT_TRUE(KenParseDesignation(d, S("-K1"), kFlags));
        KenCreateForRef(d, contactor, kFlags);
        ASSERT_NE(SymRefGetKen(contactor), 0u);
        slotA = QueAdd(contactor, int16_t(kSymContact | 1));
        slotB = QueAdd(contactor, int16_t(kSymContact | 2));
        contact2 = AddRef(kSymContact | 1, page2, 24, 50, 20, AddPins({"13", "14"}));
        contact3 = AddRef(kSymContact | 2, page3, 35, 60, 20, AddPins({"21", "22"}));
        SymRefLinkMain(contact2, contactor);
        SymRefLinkMain(contact3, contactor);
        QueSetContact(slotA, contact2, kQueChanged);
        QueSetContact(slotB, contact3, kQueChanged);
        QueSetText(S("NO"), slotA, 1);

        // Two terminals of strip -X1 on page 3, wired to the contacts.
        term1 = AddRef(kSymTerminal | kSymMain | 24, page3, 31, 10, 80, AddPins({"1"}));
        term2 = AddRef(kSymTerminal | kSymMain | 24, page3, 32, 20, 80, AddPins({"2"}));
        for (uint32_t t : {term1, term2}) {
            Designation x;
            ASSERT_TRUE(KenParseDesignation(x, S("-X1"), kFlags));
            KenCreateForTerminal(x, t, kFlags);
        }
        kle1 = KleAdd(term1);
        kle2 = KleAdd(term2);
        KleRelink();
        KleSetConnection(kle1, 7, ConnectionWord(contact2, 0));
        KleSetConnection(kle2, 7, ConnectionWord(contact3, 1));
        ConRecord c{0, 0, term1, ConnectionWord(term1, 0), ConnectionWord(contact3, 0)};
        con = ConAppend(c);

        // An article type on the contactor.
        ASSERT_EQ(SymRefSetArticleKey(S("3RT2015"), contactor), 1);
        typ = SymRefGetTyp(contactor);
        TypSetField(S("Contactor 7 kW"), typ, 1);
        SymRefSetText(S("Pump"), contactor, 1);
        PgeSetText(S("Main circuit"), page3, 4);
    }
};

TEST_F(ProjectScenario, EveryTableHoldsWhatWasBuilt) {
    Build();
    EXPECT_EQ(PgeCount(), 3u);
    EXPECT_EQ(PgeCountNumbered(), 3u);
    EXPECT_EQ(PgeMapGet(3), page3);
    EXPECT_EQ(AnlCount(), 1u); // the first page made the project's "=" name, the others took it
    EXPECT_EQ(OrtCount(), 2u); // the default name and S2
    ShortString t;
    PgeGetOrtText(t, page3, kBmkShowSigns);
    EXPECT_EQ(Str(t), "+S2");
    PgeGetText(t, page1, 1);
    EXPECT_EQ(Str(t), "-");
    PgeGetText(t, page3, 4);
    EXPECT_EQ(Str(t), "Main circuit");

    EXPECT_EQ(SymRefCount(), 5u);
    uint32_t k1 = SymRefGetKen(contactor), x1 = SymRefGetKen(term1);
    EXPECT_EQ(KenCount(), 2u);
    EXPECT_EQ(SymRefGetKen(contact2), k1);
    EXPECT_EQ(SymRefGetKen(contact3), k1);
    EXPECT_EQ(KenGetUsed(k1), 3);
    EXPECT_EQ(SymRefGetKen(term2), x1);
    EXPECT_EQ(KenGetUsed(x1), 2);
    KenGetName(t, k1, kBmkShowSigns);
    EXPECT_EQ(Str(t), "-K1");
    KenGetName(t, x1, 0);
    EXPECT_EQ(Str(t), "X1");
    EXPECT_EQ(KenGetOrt(x1), OrtFind(S("S2"), 0)); // the strip sits at the location of its page

    EXPECT_EQ(QueCount(), 2u);
    EXPECT_EQ(QueGetContact(slotA), contact2);
    QueGetLageText(t, slotB, 0);
    EXPECT_EQ(Str(t), "3.5");
    QueGetText(t, slotA, 1);
    EXPECT_EQ(Str(t), "NO");

    SymRefGetPinLabel(t, contact3, 1);
    EXPECT_EQ(Str(t), "22");
    EXPECT_EQ(PinCount(), 5u);

    EXPECT_EQ(KleCount(), 2u);
    EXPECT_EQ(SymRefGetLink(term2), kle2);
    KleGetConnectionText(t, kle2, 7, kFlags);
    EXPECT_EQ(Str(t), "K1:22");
    EXPECT_EQ(ConGetEnd(con, 5), ConnectionWord(contact3, 0));

    EXPECT_EQ(TypCount(), 1u);
    TypGetField(t, typ, 1);
    EXPECT_EQ(Str(t), "Contactor 7 kW");
    SymRefGetText(t, contactor, 1);
    EXPECT_EQ(Str(t), "Pump");
    ExpectUseCountsRight();
}

TEST_F(ProjectScenario, DeletingAPageFixesEveryIndexAndUseCount) {
    Build();
    // The program frees the page's symbols before the page goes.
    SymRefUnlink(contact2);
    SymRefFree(contact2);
    EXPECT_EQ(QueGetContact(slotA), 0u);
    ShortString t;
    QueGetText(t, slotA, 1);
    EXPECT_EQ(Str(t), "");
    EXPECT_EQ(KenGetUsed(SymRefGetKen(contactor)), 2);

    PgeRemoveRecord(page2);
    PgeMapRebuild();
    EXPECT_EQ(PgeCount(), 2u);
    EXPECT_EQ(PgeGetNumber(2), 3);
    EXPECT_EQ(PgeMapGet(3), 2u);
    for (uint32_t r : {contact3, term1, term2})
        EXPECT_EQ(SymRefGetPage(r), 2u) << r;
    EXPECT_EQ(SymRefGetPage(contactor), 1u);
    PgeGetText(t, 2, 4);
    EXPECT_EQ(Str(t), "Main circuit");
    PgeGetOrtText(t, 2, 0);
    EXPECT_EQ(Str(t), "S2");
    KleGetConnectionText(t, kle2, 7, kFlags);
    EXPECT_EQ(Str(t), "K1:22");
    SymRefGetText(t, contactor, 1);
    EXPECT_EQ(Str(t), "Pump");
    ExpectUseCountsRight();

    // Removing the last page of the "+" name S2 deletes the name once its tags have gone as well.
    for (uint32_t r : {term1, term2}) {
        uint32_t tag = SymRefGetKen(r);
        SymRefSetKenRaw(r, 0, kSymMarkTag);
        KenDeleteIfUnused(tag);
    }
    EXPECT_EQ(KenCount(), 1u);
    PgeRemoveRecord(2);
    EXPECT_EQ(OrtCount(), 1u);
    ExpectUseCountsRight();
}

TEST_F(ProjectScenario, ClosingReleasesEveryTable) {
    Build();
    ProDisposeTables();
    EXPECT_EQ(pro.pgeData, nullptr);
    EXPECT_EQ(pro.symData, nullptr);
    EXPECT_EQ(pro.conData, nullptr);
    EXPECT_EQ(PgeCount(), 0u);
    ShortString t;
    SymRefGetText(t, 1, 1);
    EXPECT_EQ(t.length, 0);
    EXPECT_EQ(PgeGetAnl(1), 1u); // no project: name 1
    EXPECT_EQ(KenAdd(KenRecord{}, S("K1")), 0u);
}

} // namespace
