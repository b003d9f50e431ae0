// A symbol library made for the library-window tests.
#include "support/test_library.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/pen_state.h"
#include "library/library_sectors.h"
#include "library/symbol_file.h"
#include "render/drawing_stream.h"
#include "support/project_fixture.h"

namespace fs = std::filesystem;

// Draws symbols from short drafts and keeps a library of them on disk and in the global library
// state. The constructor creates the folder, sectors and a named group and leaves the first group
// selected, which is where added symbols go. Adding saves each symbol to its own file, enters its
// identifier in the state and writes the list at the end. Reloading then rebuilds the state from
// those files.
void BuildShapeSymbol(SymbolRecord& record, uint32_t id, const TestSymbolDraft& draft) {
    record.name = ShortStringFrom(draft.name, 63);
    record.id = id;
    record.kind = 0xC00 | 13;
    // A width of 100 gives a height of 75, while a terminal strip 130 wide is 32.5 high.
    float w = draft.width, h = draft.shape == 2 ? draft.width / 4 : draft.width * 0.75f;
    DataBuffer* s = StreamCreate(0, 0, w, h, id, 0, record.kind);
    StreamAddName(s, record.name);
    StreamAddOrigin(s, 0, 0);
    StreamSetLineSize(s, 1.0f);
    StreamSetLineColor(s, 0x000000);
    switch (draft.shape) {
    case 0: // motor: a circle with its three leads
        StreamAddOval(s, w * 0.2f, h * 0.2f, w * 0.6f, h * 0.6f);
        for (float x : {0.35f, 0.5f, 0.65f})
            StreamAddLine(s, {w * x, 0}, {w * x, h * 0.25f});
        break;
    case 1: // contactor: coil box and a switching contact
        StreamAddRect(s, 0, h * 0.3f, w * 0.4f, h * 0.4f);
        StreamAddLine(s, {w * 0.6f, 0}, {w * 0.6f, h * 0.3f});
        StreamAddLine(s, {w * 0.6f, h * 0.3f}, {w * 0.9f, h * 0.7f});
        StreamAddLine(s, {w * 0.6f, h * 0.75f}, {w * 0.6f, h});
        break;
    case 2: // terminal strip: a row of small circles
        StreamAddRect(s, 0, 0, w, h);
        // The height is a quarter of the width, so four circles fit; the 0.1 allowance keeps
        // rounding from dropping the last one.
        for (float x = 0; x + h <= w + 0.1f; x += h)
            StreamAddOval(s, x + h * 0.2f, h * 0.2f, h * 0.6f, h * 0.6f);
        break;
    default: // lamp: a circle with a cross
        StreamAddOval(s, 0, 0, w, h);
        StreamAddLine(s, {w * 0.15f, h * 0.15f}, {w * 0.85f, h * 0.85f});
        StreamAddLine(s, {w * 0.85f, h * 0.15f}, {w * 0.15f, h * 0.85f});
        break;
    }
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    record.stream = s;
    record.definition = SymbolDefinitionCreate(record.kind);
    record.types = RecordArrayCreate(1, 0);
    // A draft without an article leaves the types table empty, not with a blank entry.
    if (!draft.article.empty()) PStringTableAppendString(record.types, ShortStringFrom(draft.article));
}

TestLibrary::TestLibrary() {
    path = folder_ / "Test.vrl";
    fs::create_directory(path);
    // The library is set as the current one first, as the path used for the sectors is read back
    // from it.
    LibrarySetURL(path);
    std::string library = LibraryGetPath();
    EXPECT_EQ(LibraryCreateSector(library, S("ET")), kStatusOK);
    EXPECT_EQ(LibraryCreateSector(library, S("FL")), kStatusOK);
    LibraryStateInit(libraryState);
    // The sector table must exist before sectors are added to the state; the calls above only
    // created them in the library's folder.
    libraryState.sectors = RecordArrayCreate(1, 0);
    libraryState.sectorCount = 0;
    EXPECT_EQ(LibraryAddSector(libraryState, S("ET Elektrotechnik")), kStatusOK);
    EXPECT_EQ(LibraryAddSector(libraryState, S("FL Fluidtechnik")), kStatusOK);
    EXPECT_EQ(LibrarySelectSector(libraryState, 0), kStatusOK);
    // The group is named in the state first and then written, so that the name is also there after
    // a reload.
    PStringTableReplace(libraryState.groups, PStringTableRecordOffset(libraryState.groups, 1), 0,
                          S("A Motoren"));
    EXPECT_EQ(LibraryWriteGroups(libraryState), kStatusOK);
    EXPECT_EQ(LibrarySelectGroup(libraryState, 0), kStatusOK);
    libraryOpen = true;
}

// The body runs before the members are destroyed, so the URL is released while the preference
// still holds it, and the folder is removed only after the state is reset.
TestLibrary::~TestLibrary() {
    LibraryStateInit(libraryState);
    libraryOpen = false;
    PrfURLRelease(prf.PrfLibraryURL);
}

std::vector<uint32_t> TestLibrary::Add(const std::vector<TestSymbolDraft>& drafts) {
    std::vector<uint32_t> ids;
    for (const TestSymbolDraft& draft : drafts) {
        // The identifier comes from the state and is entered there in the same pass, before the
        // next one is asked for.
        uint32_t id = LibraryNewSymbolId(libraryState);
        SymbolRecord r{};
        BuildShapeSymbol(r, id, draft);
        EXPECT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, id), r), kStatusOK);
        // The file now holds the symbol, so the record's stream, definition and types can go.
        SymbolRecordRelease(r);
        LibraryAddSymbolId(libraryState, id);
        ids.push_back(id);
    }
    // Written once after the loop, so the list on disk takes in the whole batch.
    EXPECT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
    return ids;
}

std::vector<TestSymbolDraft> TestLibrary::Mixed() {
    // Each shape comes twice, widths run from 30 to 250 and two symbols have no article.
    return {{"Drehstrommotor", "M3-0,75kW", 100, 0}, {"Schütz", "DIL-M7", 60, 1},
            {"Klemme", "", 130, 2},                 {"Leuchtmelder", "L-24V", 40, 3},
            {"Motor", "M1", 250, 0},                {"Hilfsschütz", "", 30, 1},
            {"Unbekannt", "X-1", 80, 3},            {"Sicherung", "F-10A", 120, 2}};
}

void TestLibrary::Reload() {
    // The state is reset before loading, so what a test sees afterwards comes from the files and
    // not from memory.
    LibraryStateInit(libraryState);
    EXPECT_EQ(LibraryLoadFile(libraryState, LibraryGetPath()), kStatusOK);
    libraryOpen = true;
}
