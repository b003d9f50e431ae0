// Batched table operations (many texts set, many tags released) against the single operations they replace, and
// the first-free hints of the reference and tag tables against a plain search.
#include <gtest/gtest.h>

#include <vector>

#include "core/device_tags.h"
#include "core/names.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "support/project_fixture.h"

namespace {

// Every table of the project, byte for byte.
std::vector<std::vector<uint8_t>> Tables() {
    std::vector<std::vector<uint8_t>> out;
    for (DataBuffer* t : {pro.pgeData, pro.anlData, pro.anlNames, pro.ortData, pro.ortNames, pro.symData, pro.symTexts,
                          pro.kenData, pro.kenNames})
        out.push_back(t ? t->bytes : std::vector<uint8_t>{});
    return out;
}

class TableBatches : public ProjectTest {
protected:
    // References with texts of several lengths, and tags: two held by several references, one whose "=" name has
    // no other holder, and free slots in the middle and at the end of the tag table.
    void Build() {
        uint32_t page = AddPage(1);
        anlOwn = AnlAppend(S("=Only"));
        anlKept = AnlAppend(S("=Kept"));
        auto tag = [&](const char* name, uint32_t anl, int16_t used) {
            KenRecord k{};
            k.kind = 0x1D03;
            k.used = used;
            k.anlRef = anl;
            return KenAdd(k, S(name));
        };
        AnlRetain(anlKept);
        tags = {tag("K1", anlKept, 2), tag("LongerPartnerName", anlOwn, 1),
                tag("free", 0, 0),     tag("K4", anlKept, 1),
                tag("Z5", 0, 1),       tag("gap", 0, 0)};
        for (size_t free : {2, 5}) {
            KenRecord r;
            KenGetRecord(tags[free], r);
            r.kind = 0;
            KenPut(tags[free], r);
        }
        for (int k = 0; k < 8; ++k) {
            uint32_t r = AddRef(0x1100, page, 10 + k);
            refs.push_back(r);
            SymRefSetText(S(std::string(size_t(k), 'x')), r, k % 3);
        }
        SymRefSetKenRaw(refs[0], tags[0], 0);
        SymRefSetKenRaw(refs[1], tags[0], 0);
        SymRefSetKenRaw(refs[2], tags[1], 0);
        SymRefSetKenRaw(refs[3], tags[3], 0);
        SymRefSetKenRaw(refs[4], tags[4], 0);
    }
    std::vector<uint32_t> tags, refs;
    uint32_t anlOwn = 0, anlKept = 0;
};

TEST_F(TableBatches, ManyTextsEqualTheTextsSetOneByOne) {
    Build();
    std::vector<SymRefText> texts = {{refs[5], 0, S("a much longer text than before")},
                                     {refs[1], 2, S("")},
                                     {refs[5], 0, S("set twice: the second counts")},
                                     {refs[0], 5, S("last field")},
                                     {999, 0, S("no such reference")},
                                     {refs[2], 6, S("no such field")}};
    for (const SymRefText& t : texts)
        SymRefSetText(t.text, t.ref, t.n);
    auto oneByOne = Tables();
    TearDown();
    SetUp();
    Build();
    SymRefSetTextMany(texts);
    EXPECT_EQ(Tables(), oneByOne);
    ShortString t;
    SymRefGetText(t, refs[5], 0);
    EXPECT_EQ(Str(t), "set twice: the second counts");
    SymRefGetText(t, refs[7], 1);
    EXPECT_EQ(Str(t), "xxxxxxx");
}

TEST_F(TableBatches, ManyReleasesEqualTheReleasesOneByOne) {
    struct Case {
        const char* what;
        std::vector<int> releases; // indexes into tags
    } cases[] = {
        {"a tag with two holders released twice, a tag whose = name goes, the last tag", {0, 1, 0, 4}},
        {"a tag with a holder left", {0, 3}},
        {"nothing freed", {0}},
        {"a tag released again after it was freed", {1, 1, 4}},
        {"a free slot released", {2, 4}},
    };
    for (const Case& c : cases) {
        Build();
        std::vector<uint32_t> list;
        for (int k : c.releases)
            list.push_back(tags[size_t(k)]);
        for (uint32_t i : list)
            KenDeleteIfUnused(i);
        auto oneByOne = Tables();
        uint32_t oneByOneTags = KenCount();
        TearDown();
        SetUp();
        Build();
        KenDeleteIfUnusedMany(list);
        EXPECT_EQ(Tables(), oneByOne) << c.what;
        EXPECT_EQ(KenCount(), oneByOneTags) << c.what;
        TearDown();
        SetUp();
        tags.clear();
        refs.clear();
    }
}

TEST_F(TableBatches, FreeingTheLastTagsTrimsTheTableAndRenumbersTheNames) {
    Build();
    uint32_t names = AnlCount();
    std::vector<uint32_t> list = {tags[1], tags[4]};
    KenDeleteIfUnusedMany(list);
    EXPECT_EQ(KenCount(), 4u); // "Z5" freed, then it and the free slot behind it trimmed
    EXPECT_EQ(KenGetKind(tags[1]), 0u);
    EXPECT_EQ(SymRefGetKen(refs[2]), 0u);
    EXPECT_EQ(AnlCount(), names - 1); // "=Only" lost its only holder, and the later "=Kept" moved down
    EXPECT_EQ(KenGetAnl(tags[0]), anlKept - 1);
    ShortString name;
    KenGetName(name, tags[3], 0);
    EXPECT_EQ(Str(name), "K4");
}

// Adds, frees and grows the tables in a mixed order; after every step the hinted search must find what a plain
// search from the first record finds.
TEST_F(TableBatches, FirstFreeSearchesFindTheLowestFreeSlotAfterEveryChange) {
    auto plainRef = [] {
        for (uint32_t i = 1; i <= SymRefCount(); ++i)
            if (SymRefGetKind(i) == 0) return i;
        return 0u;
    };
    auto plainTag = [] {
        for (uint32_t i = 1; i <= KenCount(); ++i)
            if (KenGetKind(i) == 0) return i;
        return 0u;
    };
    uint32_t page = AddPage(1);
    std::vector<uint32_t> r, k;
    auto addTag = [&] {
        KenRecord rec{};
        rec.kind = 0x1D03;
        rec.used = 1;
        k.push_back(KenAdd(rec, S("T")));
    };
    auto check = [&](const char* step) {
        EXPECT_EQ(SymRefFindFree(), plainRef()) << step;
        EXPECT_EQ(KenFindFree(), plainTag()) << step;
    };
    for (int n = 0; n < 10; ++n) {
        r.push_back(AddRef(0x1D03, page, n));
        addTag();
        check("added");
    }
    SymRefFree(r[6]);
    KenDeleteIfUnused(k[6]);
    check("freed in the middle");
    SymRefFree(r[2]);
    KenDeleteIfUnused(k[2]);
    check("freed lower");
    r.push_back(AddRef(0x1D03, page, 20));
    addTag();
    EXPECT_EQ(r.back(), r[2]);
    EXPECT_EQ(k.back(), k[2]);
    check("a lower slot reused");
    SymRef cleared{};
    SymRefPut(r[1], cleared);
    KenRecord empty{};
    KenPut(k[1], empty);
    check("cleared by a put");
    AddRef(0x1D03, page, 21);
    addTag();
    AddRef(0x1D03, page, 22);
    addTag();
    check("refilled");
    SymRefGrow(3);
    KenGrow(3);
    check("grown");
    SymRefSetKind(r[0], 0);
    check("kind cleared");
    ProDisposeTables();
    ProCreateTables();
    check("new tables");
    EXPECT_EQ(AddRef(0x1D03, 0, 1), 1u);
}

} // namespace
