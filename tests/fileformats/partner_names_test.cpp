// Interruption points of older packages that still hold a device tag: opening turns the tag's name into the point's
// text and releases the tag, in one batch that must leave the tables exactly as releasing them one by one did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/pending_texts.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/project_package.h"
#include "support/project_fixture.h"

namespace {

std::vector<std::vector<uint8_t>> Tables() {
    for (DataBuffer* texts : {pro.pgeTexts, pro.symTexts, pro.kenNames}) // waiting text changes come in first
        TextFlush(texts);
    std::vector<std::vector<uint8_t>> out;
    for (DataBuffer* t : {pro.pgeData, pro.pgeTexts, pro.anlData, pro.anlNames, pro.ortData, pro.ortNames, pro.symData,
                          pro.symTexts, pro.kenData, pro.kenNames, pro.queData, pro.typData})
        out.push_back(t ? t->bytes : std::vector<uint8_t>{});
    return out;
}

// The conversion as it was written first: each point's text set and its tag released one after the other.
void KeepPartnerNamesReference() {
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        SymRef s;
        if (!SymRefGetRecord(i, s) || (s.kind & 0xF7F) != 0x100) continue;
        SymRefSetKind(i, 0x100);
        if (s.kenRef) {
            ShortString name;
            KenGetNameAt(KenGetNameOffset(s.kenRef), name);
            SymRefSetText(name, i, 0);
            KenDeleteIfUnused(s.kenRef);
            SymRefGetRecord(i, s);
            s.kenRef = 0;
            SymRefPut(i, s);
        }
    }
}

class PartnerNames : public ::testing::Test {
protected:
    void SetUp() override { TestProjectOpen(); }
    void TearDown() override {
        FieldCodeConversionSet(true);
        TestProjectClose();
    }

    // Pages with devices and interruption points as an older package leaves them: pairs of points sharing a tag
    // named after their partner, a point whose tag also names a device, a tag whose "=" name nobody else holds,
    // and the last tag of the table held by a point only. With `freeSlot`, one point holds a tag slot that is free.
    static void BuildOldPackage(bool freeSlot) {
        uint32_t anl = AnlAppend(S("=A1"));
        uint32_t anlOnly = AnlAppend(S("=Only the pair"));
        uint32_t ort = OrtAppend(S("+S1"));
        for (int16_t n = 1; n <= 3; ++n) {
            PageRecord p{};
            p.state = kPageUsed;
            p.number = n;
            p.file = n;
            p.anlRef = anl;
            p.ortRef = ort;
            PgeAdd(p);
            AnlRetain(anl);
            OrtRetain(ort);
        }
        auto tag = [](const char* name, uint32_t kind, uint32_t anlRef, uint32_t ortRef) {
            KenRecord k{};
            k.kind = kind;
            k.anlRef = anlRef;
            k.ortRef = ortRef;
            if (anlRef) AnlRetain(anlRef);
            if (ortRef) OrtRetain(ortRef);
            return KenAdd(k, S(name));
        };
        uint32_t device = tag("K1", 0x1D03, anl, ort);
        uint32_t pair = tag("Partner on page 3", 0x1003, anlOnly, ort);
        uint32_t shared = tag("K2", 0x1D03, anl, 0);
        uint32_t spare = tag("unused", 0x1003, 0, 0);
        uint32_t last = tag("L", 0x1003, anl, ort);
        AnlRelease(anlOnly); // the use that came with the append: the pair's tag is its only holder
        auto ref = [](uint32_t kind, uint32_t page, uint32_t tagRef, const char* text0) {
            SymRef s{};
            s.kind = kind;
            s.pgeRef = page;
            s.kenRef = tagRef;
            uint32_t i = SymRefAdd(s);
            SymRefSetText(S(text0), i, 0);
            SymRefSetText(S("text 1"), i, 1);
            return i;
        };
        ref(0x1D03, 1, device, "motor");
        ref(0x1100, 1, pair, "");
        ref(0x1D03, 2, shared, "valve");
        ref(0x1180, 2, shared, "an old text that the name replaces");
        ref(0x1100, 3, pair, "x");
        ref(0x1101, 3, device, "not an old point");
        ref(0x100, 3, last, "");
        if (freeSlot) {
            KenRecord r;
            KenGetRecord(spare, r);
            r.kind = 0;
            KenPut(spare, r);
            ref(0x1100, 1, spare, "");
        }
    }
};

TEST_F(PartnerNames, OpeningGivesTheSameTablesAsReleasingEachTagInTurn) {
    for (bool freeSlot : {false, true}) {
        BuildOldPackage(freeSlot);
        FieldCodeConversionSet(false);
        ProReadFinish();
        KeepPartnerNamesReference();
        auto reference = Tables();
        TestProjectClose();
        TestProjectOpen();
        BuildOldPackage(freeSlot);
        FieldCodeConversionSet(true);
        ProReadFinish();
        EXPECT_EQ(Tables(), reference) << (freeSlot ? "with a free tag slot" : "ordinary package");
        TestProjectClose();
        TestProjectOpen();
    }
}

TEST_F(PartnerNames, PointsTakeTheirTagsNameAndTagsWithoutOtherHoldersGo) {
    BuildOldPackage(false);
    uint32_t tagsBefore = KenCount();
    uint32_t namesBefore = AnlCount();
    ProReadFinish();
    ShortString text;
    std::vector<std::string> texts;
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        SymRefGetText(text, i, 0);
        texts.push_back(ShortStringToStd(text));
        if ((SymRefGetKind(i) & 0xF7F) == 0x100) {
            EXPECT_EQ(SymRefGetKind(i), 0x100u) << i;
            EXPECT_EQ(SymRefGetKen(i), 0u) << i;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"motor", "Partner on page 3", "valve", "K2", "Partner on page 3",
                                               "not an old point", "L"}));
    // The pair's tag and the last tag went; K2 keeps the valve.
    EXPECT_EQ(KenCount(), tagsBefore - 1);
    EXPECT_EQ(KenGetKind(2), 0u);
    ShortString name;
    KenGetName(name, 3, 0);
    EXPECT_EQ(ShortStringToStd(name), "K2");
    EXPECT_EQ(KenGetUsed(3), 1);
    EXPECT_EQ(AnlCount(), namesBefore - 1);
}

} // namespace
