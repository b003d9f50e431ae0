// Symbols read from the open library by identifier, the project's logo slot, and the article kinds and keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_id.h"
#include "library/library_sectors.h"
#include "library/library_symbols.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// An open library of one sector ET with the symbols ETA001 (a contactor with article types) and ETA002, loaded at
// the start as the program loads it.
class OpenLibrary : public ProjectTest {
protected:
    TempFolder folder;
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    Override<int32_t> sector{prf.PrfLibSector, 0};
    Override<int32_t> group{prf.PrfLibGroup, 0};
    Override<bool> keepOpen{libraryOpen};

    void SetUp() override {
        ProjectTest::SetUp();
        std::string library = folder / "Open.vrl";
        fs::create_directory(library);
        LibrarySetURL(library);
        ASSERT_EQ(LibraryCreateSector(LibraryGetPath(), S("ET")), kStatusOK);
        LibraryStateInit(libraryState);
        libraryState.sectors = RecordArrayCreate(1, 0);
        libraryState.sectorCount = 0;
        ASSERT_EQ(LibraryAddSector(libraryState, S("ET Elektrotechnik")), kStatusOK);
        ASSERT_EQ(LibrarySelectSector(libraryState, 0), kStatusOK);
        ASSERT_EQ(LibrarySelectGroup(libraryState, 0), kStatusOK);
        for (uint32_t kind : {0xD01u, 0x501u}) {
            uint32_t id = LibraryNewSymbolId(libraryState);
            SymbolRecord r{};
            BuildTestSymbol(r, id, kind, "Symbol", "K-" + std::to_string(kind));
            ASSERT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, id), r), kStatusOK);
            SymbolRecordRelease(r);
            LibraryAddSymbolId(libraryState, id);
        }
        ASSERT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
        ASSERT_EQ(LibraryOpenAtStart(), kStatusOK);
    }
    void TearDown() override {
        LibraryStateInit(libraryState);
        PrfURLRelease(prf.PrfLibraryURL);
        ProjectTest::TearDown();
    }
};

TEST_F(OpenLibrary, SymbolsAreReadByTheirIdentifiers) {
    uint32_t id = SymbolGetSign(S("ETA001"));
    SymbolRecord r{};
    ASSERT_EQ(LibraryGetSymbol(r, id), kStatusOK);
    EXPECT_EQ(r.kind, 0xD01u);
    EXPECT_NE(r.stream, nullptr);
    EXPECT_NE(r.preview, nullptr);
    EXPECT_EQ(Str(SymbolArticleKey(r.types)), "K-3329");
    SymbolRecordRelease(r);

    SymbolRecord types{};
    ASSERT_EQ(LibraryGetSymbolTypes(types, id), kStatusOK);
    ASSERT_NE(types.types, nullptr);
    EXPECT_EQ(RecordArrayCount(types.types), 2);
    EXPECT_EQ(types.stream, nullptr);
    SymbolRecordRelease(types);

    struct Case {
        const char* code;
        OSStatusCode status;
    } cases[] = {{"ETA003", kStatusCannotOpen}, {"KTA001", kStatusCannotOpen}};
    for (const Case& c : cases) {
        SymbolRecord none{};
        EXPECT_EQ(LibraryGetSymbol(none, SymbolGetSign(S(c.code))), c.status) << c.code;
        SymbolRecordRelease(none);
    }
    SymbolRecord escape{};
    EXPECT_EQ(LibraryGetSymbol(escape, 0x2E2E4101u), kStatusCannotOpen);
    SymbolRecordRelease(escape);

    libraryOpen = false;
    SymbolRecord closed{};
    EXPECT_EQ(LibraryGetSymbol(closed, id), kStatusSilent);
    EXPECT_EQ(LibraryGetSymbolTypes(closed, id), kStatusSilent);
    EXPECT_EQ(closed.stream, nullptr);
}

// The picture of an article on a cabinet's rails: the preview the symbol's file stores, else the symbol drawn from
// its drawing (the shipped library's files store none); nothing for a symbol the library lacks or a closed library.
TEST_F(OpenLibrary, AnArticlesPictureIsTheSymbolsPreviewOrItsDrawing) {
    auto isPdf = [](DataBuffer* data) {
        bool pdf = data && DataLength(data) > 4 && std::memcmp(DataBytes(data), "%PDF", 4) == 0;
        ReleaseRef(data);
        return pdf;
    };
    uint32_t id = SymbolGetSign(S("ETA001"));
    EXPECT_TRUE(isPdf(LibraryGetSymbolPreview(id))) << "the stored preview";
    // The same symbol written again without a preview.
    SymbolRecord r{};
    ASSERT_EQ(LibraryGetSymbol(r, id), kStatusOK);
    r.preview = ReleaseRef(r.preview);
    std::string path = LibrarySymbolFilePath(id);
    int32_t fd = FileIOCreateAtomic(path, 0644);
    ASSERT_GE(fd, 0);
    KeyWriter w{};
    KeyWriterInit(w, fd, 0, 0x08000100); // UTF-8, as symbol files are written
    ASSERT_EQ(SymbolWriteFile(w, r), kStatusOK);
    ASSERT_EQ(FileIOClose(fd), 0);
    SymbolRecordRelease(r);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(FilesReadAll(path, bytes), 0);
    ASSERT_EQ(std::string(bytes.begin(), bytes.end()).find("%PDF"), std::string::npos) << "no preview stored";
    EXPECT_TRUE(isPdf(LibraryGetSymbolPreview(id))) << "drawn from the symbol's drawing";
    EXPECT_EQ(LibraryGetSymbolPreview(SymbolGetSign(S("ETA003"))), nullptr);
    libraryOpen = false;
    EXPECT_EQ(LibraryGetSymbolPreview(id), nullptr);
}

// The version a picture is kept by: the same while the symbol's file stays as it is, another once the file is
// written again, none for a symbol the library lacks or a closed library.
TEST_F(OpenLibrary, ASymbolsVersionChangesWithItsFile) {
    uint32_t id = SymbolGetSign(S("ETA001"));
    uint64_t version = LibraryGetSymbolVersion(id);
    EXPECT_NE(version, 0u);
    EXPECT_EQ(LibraryGetSymbolVersion(id), version) << "the file unchanged";
    EXPECT_NE(LibraryGetSymbolVersion(SymbolGetSign(S("ETA002"))), version) << "another symbol";
    std::string path = LibrarySymbolFilePath(id);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(3));
    uint64_t touched = LibraryGetSymbolVersion(id);
    EXPECT_NE(touched, version) << "written again";
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + 1);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(3));
    EXPECT_NE(LibraryGetSymbolVersion(id), touched) << "another size, whatever its time";
    EXPECT_EQ(LibraryGetSymbolVersion(SymbolGetSign(S("ETA003"))), 0u);
    libraryOpen = false;
    EXPECT_EQ(LibraryGetSymbolVersion(id), 0u);
}

TEST_F(OpenLibrary, TheChosenSymbolIsTheLibrarysCurrentOne) {
    LibrarySelectSymbolId(libraryState, SymbolGetSign(S("ETA002")));
    SymbolRecord r{};
    ASSERT_EQ(LibraryGetChosenSymbol(r), 1);
    EXPECT_EQ(r.kind, 0x501u);
    SymbolRecordRelease(r);
    // Old identifiers name sector slot and group of the library shown: 0x0002 is ET, group A, symbol 2.
    SymbolRecord old{};
    ASSERT_EQ(LibraryLoadSymbol(old, 0x0002), kStatusOK);
    EXPECT_EQ(old.kind, 0x501u);
    SymbolRecordRelease(old);
    EXPECT_EQ(LibraryLoadSymbol(old, 0x6002), kStatusSilent); // sector slot 3 is not in this library
}

TEST_F(OpenLibrary, ANewProjectTakesItsLogoFromTheLibrary) {
    pro.logo = SymbolGetSign(S("ETA001"));
    ProjectExtFree();
    ProjectExtCreate();
    ASSERT_EQ(ProjectExtResetLogo(), 0);
    ASSERT_EQ(uint32_t(GraphicExtCount(pro.extensions)), 1u);
    EXPECT_EQ(GraphicExtStreamId(pro.extensions, 1), pro.logo);

    // A symbol that cannot be read leaves the slot as it was; no logo clears it.
    ProjectExtLoadSymbol(SymbolGetSign(S("ETA009")), 1);
    EXPECT_EQ(GraphicExtStreamId(pro.extensions, 1), pro.logo);
    ProjectExtLoadSymbol(0, 1);
    EXPECT_EQ(GraphicExtStreamId(pro.extensions, 1), 0u);

    pro.logo = 0;
    ProjectExtFree();
    ProjectExtCreate();
    ASSERT_EQ(ProjectExtResetLogo(), 0);
    EXPECT_EQ(uint32_t(GraphicExtCount(pro.extensions)), 1u);
    EXPECT_EQ(GraphicExtStreamId(pro.extensions, 1), 0u);
}

TEST(SymbolKinds, MainKindsButInterruptionPointsCarryArticles) {
    struct Case {
        uint32_t kind;
        bool articles;
    } cases[] = {{0xD01, true}, {0x801, true}, {0x1D01, true}, {0x901, false}, {0x501, false}, {0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(SymKindHasArticles(c.kind), c.articles) << std::hex << c.kind;
}

TEST(SymbolKinds, TheArticleKeyIsTheFirstTypeCut) {
    EXPECT_EQ(SymbolArticleKey(nullptr).length, 0);
    PStringTable* types = RecordArrayCreate(1, 0);
    EXPECT_EQ(SymbolArticleKey(types).length, 0);
    PStringTableAppendString(types, S(std::string(70, 'k')));
    PStringTableAppendString(types, S("second"));
    EXPECT_EQ(Str(SymbolArticleKey(types)), std::string(63, 'k'));
    ReleaseRef(types);
}

} // namespace
