// An open, empty project for tests, and its record builders.
#include "support/project_fixture.h"

#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"

// Opens and closes the global project around a test and fills its tables with small records. The
// builders return table indexes that later builders take as links, so a location is made before
// its tag and a tag before its reference. Indexes count from 1, and 0 stands for no link. The
// closing check recounts the holders of names, tags and types and compares them with the stored
// use counts.
void TestProjectOpen() {
    ProZeroRecord();
    PgeMapClear();
    pro.hide = 65535;
    ProCreateTables();
    ProjectExtCreate();
}

// Ends with the record zeroed and the page map cleared, the same blank state that opening starts
// from, so that nothing carries over into the next test.
void TestProjectClose() {
    BoxDispose();
    ProDisposeTables();
    ProjectExtFree();
    ProZeroRecord();
    PgeMapClear();
}

void ProjectTest::SetUp() {
    TestProjectOpen();
    pro.pages = 999;
    pro.deviceSort = 4;
}

void ProjectTest::TearDown() {
    TestProjectClose();
}

uint32_t ProjectTest::AddPage(int16_t number) {
    PageRecord r{};
    r.state = kPageUsed;
    r.number = number;
    r.file = number;
    // Both names are looked up by number before the record is added, so the new page itself cannot
    // be the one they come from.
    r.anlRef = PgeAnlForNumber(uint32_t(number));
    r.ortRef = PgeOrtForNumber(uint32_t(number));
    uint32_t i = PgeAdd(r);
    // The map is rebuilt after the record is in the table, so that it takes in the new page.
    PgeMapRebuild();
    return i;
}

uint32_t ProjectTest::AddOrt(const std::string& name) {
    return OrtAppend(S(name));
}

uint32_t ProjectTest::AddTag(const std::string& name, uint32_t ort) {
    KenRecord r{};
    r.kind = kSymDevice | 11;
    r.ortRef = ort;
    // The record's field is filled directly, so the name's use is counted by hand; without a
    // location there is nothing to count.
    if (ort) OrtRetain(ort);
    return KenAdd(r, S(name));
}

uint32_t ProjectTest::AddRef(uint32_t kind, uint32_t page, int32_t lage, int16_t h, int16_t v, uint32_t pins) {
    SymRef r{};
    r.kind = kind;
    r.pgeRef = page;
    r.lage = lage;
    r.ptH = h;
    r.ptV = v;
    r.ansRef = pins;
    return SymRefAdd(r);
}

uint32_t ProjectTest::AddTaggedRef(uint32_t kind, uint32_t tag, int32_t lage, uint32_t page, int16_t h) {
    uint32_t i = AddRef(kind, page, lage, h);
    // The link is made through the setter once the reference is in the table; tag 0 leaves the
    // reference unlinked.
    if (tag) SymRefSetKen(i, tag);
    return i;
}

uint32_t ProjectTest::AddPins(std::initializer_list<const char*> labels) {
    uint32_t p = 0;
    for (const char* l : labels)
        p = PinAppendLabel(p, S(l));
    return p;
}

uint32_t ProjectTest::AddType(const std::string& key, std::initializer_list<std::pair<int, const char*>> fields) {
    uint32_t t = TypAdd(S(key));
    for (auto& [n, text] : fields)
        TypSetField(S(text), t, n);
    return t;
}

void ProjectTest::ExpectUseCountsRight() {
    // Pages and tags both hold names: a location used by two pages and one tag must read 3. Tags
    // of kind 0 do not count as holders.
    auto countName = [](bool anl, uint32_t index) {
        int uses = 0;
        for (uint32_t p = 1; p <= PgeCount(); ++p)
            if ((anl ? PgeGetAnl(p) : PgeGetOrt(p)) == index) ++uses;
        for (uint32_t k = 1; k <= KenCount(); ++k)
            if (KenGetKind(k) != 0 && (anl ? KenGetAnl(k) : KenGetOrt(k)) == index) ++uses;
        return uses;
    };
    for (uint32_t i = 1; i <= AnlCount(); ++i)
        EXPECT_EQ(AnlGetUsed(i), countName(true, i)) << "= name " << i;
    for (uint32_t i = 1; i <= OrtCount(); ++i)
        EXPECT_EQ(OrtGetUsed(i), countName(false, i)) << "+ name " << i;
    for (uint32_t k = 1; k <= KenCount(); ++k) {
        if (KenGetKind(k) != 0) {
            uint32_t refs = 0;
            for (uint32_t r = 1; r <= SymRefCount(); ++r)
                refs += SymRefGetKen(r) == k;
            EXPECT_EQ(uint32_t(KenGetUsed(k)), refs) << "tag " << k;
        }
    }
    for (uint32_t t = 1; t <= TypCount(); ++t) {
        int uses = 0;
        // Only references with the main bit count as holders of a type.
        for (uint32_t r = 1; r <= SymRefCount(); ++r)
            if ((SymRefGetKind(r) & kSymMain) && SymRefGetTyp(r) == t) ++uses;
        EXPECT_EQ(TypGetUsed(t), uses) << "type " << t;
    }
}
