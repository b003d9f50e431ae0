/*
 * Builds the global project tables for a test and fills them one record at a time. SetUp zeroes
 * the project record and page map before creating the tables, and TearDown clears both again after
 * freeing them. The Add helpers return indices that feed the next call: a location goes into a
 * tag, a tag into a symbol reference.
 */
#include "project_fixture_testutil.h"

#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"

void ProjectFixture::SetUp() {
    ProZeroRecord();
    PgeMapClear();
    pro.pages = 999;
    pro.deviceSort = 4;
    pro.hide = 65535;
    ProCreateTables();
}

void ProjectFixture::TearDown() {
    BoxDispose();
    ProDisposeTables();
    ProjectExtFree();
    ProZeroRecord();
    PgeMapClear();
}

uint32_t ProjectFixture::AddPage(int16_t number) {
    PageRecord r{};
    r.state = kPageUsed;
    r.number = number;
    r.file = number;
    uint32_t i = PgeAdd(r);
    PgeMapRebuild();
    return i;
}

uint32_t ProjectFixture::AddOrt(const std::string& name) {
    return OrtAppend(PS(name));
}

uint32_t ProjectFixture::AddTag(const std::string& name, uint32_t ort) {
    KenRecord r{};
    r.kind = kSymDevice | 11;
    r.ortRef = ort;
    // The tag record stores the location's index, so it retains it; 0 means no location.
    if (ort) OrtRetain(ort);
    return KenAdd(r, PS(name));
}

uint32_t ProjectFixture::AddRef(uint32_t kind, uint32_t tag, int32_t lage, uint32_t page, int16_t h) {
    SymRef r{};
    r.kind = kind;
    r.lage = lage;
    r.pgeRef = page;
    r.ptH = h;
    uint32_t i = SymRefAdd(r);
    if (tag) SymRefSetKen(i, tag);
    return i;
}

uint32_t ProjectFixture::AddType(const std::string& key, std::initializer_list<std::pair<int, const char*>> fields) {
    uint32_t t = TypAdd(PS(key));
    for (auto& [n, text] : fields)
        TypSetField(PS(text), t, n);
    return t;
}
