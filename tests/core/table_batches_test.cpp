// Batched table operations (many texts set, many tags released) against the single operations they replace, and
// the first-free hints of the reference and tag tables against a plain search.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/pending_texts.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "support/project_fixture.h"

namespace {

// Every table of the project, byte for byte.
std::vector<std::vector<uint8_t>> Tables() {
    TextFlush(pro.symTexts);
    TextFlush(pro.kenNames);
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

namespace {

// One text table with its owner: how a record is added, how its texts are set and read, and where the owner keeps
// the offset of the record's texts.
struct TextOwner {
    const char* name;
    int fields;
    DataBuffer* ProjectRecord::*texts;
    uint32_t (*add)(int k);
    void (*set)(const ShortString& text, uint32_t i, int n);
    void (*get)(ShortString& out, uint32_t i, int n);
    uint32_t (*offset)(uint32_t i);
};

template <class T> uint32_t OffsetIn(DataBuffer* table, uint32_t i) {
    T r;
    return TableGet(table, i, r) ? r.offset : 0;
}

const TextOwner kTextOwners[] = {
    {"references", kSymRefTexts, &ProjectRecord::symTexts,
     [](int k) {
         SymRef r{};
         r.kind = 0x1100;
         r.lage = 10 + k;
         return SymRefAdd(r);
     },
     SymRefSetText, SymRefGetText, [](uint32_t i) { return OffsetIn<SymRef>(pro.symData, i); }},
    {"tags", kKenTexts, &ProjectRecord::kenNames,
     [](int k) {
         KenRecord r{};
         r.kind = 0x1D03;
         r.used = 1;
         return KenAdd(r, S("T" + std::to_string(k)));
     },
     [](const ShortString& text, uint32_t i, int) { KenSetName(text, i); },
     [](ShortString& out, uint32_t i, int) { KenGetName(out, i, 0); },
     [](uint32_t i) { return OffsetIn<KenRecord>(pro.kenData, i); }},
    {"contact slots", kQueTexts, &ProjectRecord::queTexts, [](int) { return QueAdd(1, 1); }, QueSetText, QueGetText,
     [](uint32_t i) { return OffsetIn<QueRecord>(pro.queData, i); }},
    {"pages", kPageTexts, &ProjectRecord::pgeTexts,
     [](int) {
         PageRecord r{};
         return PgeAdd(r);
     },
     PgeSetText, PgeGetText, [](uint32_t i) { return OffsetIn<PageRecord>(pro.pgeData, i); }},
    {"article types", kTypTexts, &ProjectRecord::typFields, [](int k) { return TypAdd(S("key" + std::to_string(k))); },
     TypSetField, TypGetField, [](uint32_t i) { return OffsetIn<TypRecord>(pro.typData, i); }},
};

} // namespace

// Texts changed in the middle of a text table, in any order, read back at once as set; when the table is next taken
// whole, its records lie packed in the order they were made and every offset the owner keeps points at its own.
TEST_F(TableBatches, TextsChangedAnywhereKeepEveryRecordAndOffsetRight) {
    for (const TextOwner& o : kTextOwners) {
        SCOPED_TRACE(o.name);
        std::vector<uint32_t> records;
        std::map<std::pair<uint32_t, int>, std::string> want;
        for (int k = 0; k < 24; ++k) {
            uint32_t i = o.add(k);
            ASSERT_NE(i, 0u);
            records.push_back(i);
            for (int n = 0; n < o.fields; ++n) {
                ShortString s;
                o.get(s, i, n);
                want[{i, n}] = Str(s);
            }
        }
        // Every field changed twice, the records visited in a scattered order and lengths growing and shrinking.
        for (int round = 0; round < 2; ++round) {
            for (int step = 0; step < 24; ++step) {
                uint32_t i = records[size_t((step * 7 + round * 5) % 24)];
                for (int n = 0; n < o.fields; ++n) {
                    std::string text =
                        std::string(size_t((step + n + round * 3) % 13), char('a' + n)) + "#" + std::to_string(step);
                    o.set(S(text), i, n);
                    want[{i, n}] = text;
                    ShortString back;
                    o.get(back, i, n);
                    ASSERT_EQ(Str(back), text) << "record " << i << " field " << n;
                }
            }
            // Every waiting text is still found once many more changes have come in behind it.
            for (uint32_t i : records)
                for (int n = 0; n < o.fields; ++n) {
                    ShortString back;
                    o.get(back, i, n);
                    EXPECT_EQ(Str(back), (want[{i, n}])) << "round " << round << " record " << i << " field " << n;
                }
        }
        DataBuffer* texts = pro.*o.texts;
        TextFlush(texts);
        EXPECT_FALSE(TextHasPending(texts));
        uint32_t at = kRecordArrayHeaderSize;
        for (uint32_t i : records) {
            EXPECT_EQ(o.offset(i), at) << "record " << i;
            for (int n = 0; n < o.fields; ++n) {
                ShortString raw;
                PStringTableGet(texts, int32_t(o.offset(i)), n, raw);
                EXPECT_EQ(Str(raw), (want[{i, n}])) << "record " << i << " field " << n;
                at += uint32_t(raw.length) + 1;
            }
        }
        EXPECT_EQ(DataLength(texts), at);
    }
}

// Waiting text changes come in before the table changes shape: a reference freed in the middle, trailing ones trimmed
// and new ones added keep every other reference's texts.
TEST_F(TableBatches, WaitingTextsSurviveFreeingTrimmingAndAdding) {
    std::vector<uint32_t> refs;
    for (int k = 0; k < 10; ++k)
        refs.push_back(AddRef(0x1100, 0, 10 + k));
    for (int k = 0; k < 10; ++k)
        SymRefSetText(S("text of " + std::to_string(k)), refs[size_t(k)], k % kSymRefTexts);
    for (int k = 0; k < 9; ++k) // every record but the last one waits
        SymRefSetText(S(std::string(size_t(k + 1), 'w')), refs[size_t(k)], k % kSymRefTexts);
    ASSERT_TRUE(TextHasPending(pro.symTexts));
    SymRefFree(refs[3]);
    SymRefFree(refs[9]);
    SymRefFree(refs[8]);
    uint32_t added = AddRef(0x1100, 0, 99);
    SymRefSetText(S("new"), added, 2);
    SymRefSetText(S("changed again"), refs[1], 1);
    TextFlush(pro.symTexts);
    for (int k = 0; k < 8; ++k) {
        if (k == 3) continue;
        ShortString s;
        SymRefGetText(s, refs[size_t(k)], k % kSymRefTexts);
        EXPECT_EQ(Str(s), k == 1 ? "changed again" : std::string(size_t(k + 1), 'w')) << k;
    }
    ShortString s;
    SymRefGetText(s, added, 2);
    EXPECT_EQ(Str(s), "new");
    SymRefGetText(s, refs[3], 3);
    EXPECT_EQ(Str(s), "");
}

// A waiting text keeps all of its bytes, up to the full 255, while a later change of the same field is longer or
// shorter than the one it replaces, both when read back at once and once the table is rebuilt.
TEST_F(TableBatches, WaitingTextsKeepEveryByteWhenChangedAgain) {
    std::vector<uint32_t> refs;
    for (int k = 0; k < 3; ++k)
        refs.push_back(AddRef(0x1100, 0, 10 + k));
    const std::string longest(255, 'x');
    const std::string steps[] = {longest, "short", std::string(255, 'y'), "", std::string(200, 'z') + "end"};
    for (const std::string& text : steps) {
        SymRefSetText(S(text), refs[0], 1);
        SymRefSetText(S(text + "!"), refs[1], 4); // cut to 255 bytes, as a direct change cuts it
        ASSERT_TRUE(TextHasPending(pro.symTexts)) << text.size();
        ShortString back;
        TextGet(pro.symTexts, OffsetIn<SymRef>(pro.symData, refs[0]), 1, back, 255);
        EXPECT_EQ(Str(back), text);
        TextGet(pro.symTexts, OffsetIn<SymRef>(pro.symData, refs[1]), 4, back, 255);
        EXPECT_EQ(Str(back), (text + "!").substr(0, 255));
    }
    TextFlush(pro.symTexts);
    ShortString raw;
    PStringTableGet(pro.symTexts, int32_t(OffsetIn<SymRef>(pro.symData, refs[0])), 1, raw);
    EXPECT_EQ(Str(raw), steps[4]);
    PStringTableGet(pro.symTexts, int32_t(OffsetIn<SymRef>(pro.symData, refs[1])), 4, raw);
    EXPECT_EQ(Str(raw), steps[4] + "!");
    PStringTableGet(pro.symTexts, int32_t(OffsetIn<SymRef>(pro.symData, refs[2])), 4, raw);
    EXPECT_EQ(Str(raw), "");
}
