// Old resource libraries into library folders: sector entries and prefixes, group indexes listing the symbols that
// were converted, symbol files the current reader takes, damaged entries reported without an unreadable file, a
// sector folder that exists already left alone, and progress over every group.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "core/pstring_table.h"
#include "core/record_array.h"
#include "core/status.h"
#include "core/symbol_id.h"
#include "library/library_folder.h"
#include "library/old_library.h"
#include "library/symbol_file.h"
#include "platform/rsrc.h"
#include "render/drawing_stream.h"
#include "support/overrides.h"
#include "support/rsrc_fork.h"
#include "support/temp_folder.h"
#include "texts/text_lookup.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixture = std::string(TestFixturesDir()) + "/old_symbol_contactor_v001.vrs";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A group resource: 272 big-endian bytes with the count in bytes 14-15 and the identifiers from byte 16.
std::vector<uint8_t> Group(const std::vector<int16_t>& ids) {
    std::vector<uint8_t> b;
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, uint16_t(ids.size()));
    for (int k = 0; k < 128; ++k)
        Put16(b, k < int(ids.size()) ? uint16_t(ids[size_t(k)]) : 0);
    return b;
}

// The fixture's symbol as resources of sector slot 0 under that id, from the chunks of the binary file: the stream
// without its chunk head, the definition and type tables behind eight unused bytes.
std::vector<Resource> SymbolResources(int16_t id, const std::string& name) {
    std::ifstream in(kFixture, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    auto slice = [&](size_t from, size_t to) { return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + to); };
    std::vector<uint8_t> ext(8, 0), typ(8, 0), objects = slice(0x12C, 0x1E0), types = slice(0x108, 0x118);
    ext.insert(ext.end(), objects.begin(), objects.end());
    typ.insert(typ.end(), types.begin(), types.end());
    return {{Tag("Sym1"), id, name, slice(0x1E8, 0x220)}, {Tag("Ext1"), id, "", ext}, {Tag("Typ1"), id, "", typ}};
}

class OldLibrary : public ::testing::Test {
protected:
    TempFolder folder;
    std::string library;
    RsrcFile* file = nullptr;
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    Override<int32_t> sector{prf.PrfLibSector, 0};
    Override<int32_t> group{prf.PrfLibGroup, 0};
    void SetUp() override {
        library = folder / "Symbols.vrl";
        fs::create_directory(library);
        LibrarySetURL(library);
        library += "/";
    }
    void TearDown() override {
        PrfURLRelease(prf.PrfLibraryURL);
        RsrcClose(file);
        SymbolInitSectorPrefixes(); // the conversion rewrote the prefixes
    }
    void Open(std::vector<Resource> resources) {
        file = RsrcOpenBytes(Fork(resources));
        ASSERT_NE(file, nullptr);
    }
};

} // namespace

TEST_F(OldLibrary, SectorsGroupsAndSymbolsBecomeALibraryFolder) {
    std::vector<Resource> r = {{Tag("SBER"), 0, "Schaltschrank", {}},
                               {Tag("SBER"), 2, "Pl\x8Ane", {}}, // Mac OS Roman "Pläne"
                               {Tag("Gru1"), 0, "A Sch\x9Ftze", Group({1, 2, 3, 4})},
                               {Tag("Gru1"), 1, "B Leer", Group({})}};
    for (int16_t id : {int16_t(1), int16_t(2), int16_t(4)})
        for (Resource& s : SymbolResources(id, "Sch\x9Ftz"))
            r.push_back(s);
    // Symbol 3 is listed but has no resources; symbol 4's definition blocks run past their resource.
    for (Resource& s : r)
        if (s.type == Tag("Ext1") && s.id == 4) s.data.resize(s.data.size() - 20);
    Open(r);
    // A sector folder that exists already keeps what it holds.
    fs::create_directory(library + "S2");
    std::ofstream(library + "S2/keep") << "x";

    LibraryConversion c;
    std::vector<int32_t> steps;
    c.progress = [&](int32_t done, int32_t total) {
        EXPECT_EQ(total, 128);
        steps.push_back(done);
    };
    ASSERT_EQ(LibraryConvertFolders(library, file, c), kStatusOK);

    ShortString section; // the list text for a new section in the interface language ("Section" in English)
    GetListText(section, 1, 10, 1);
    std::string s = ShortStringToStd(section);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(ReadText(library + "_index.txt"), "SECTORS 4\nname ES Schaltschrank\nname S2 " + s +
                                                    " 2\nname S3 Pl\xC3\xA4ne 3\nname S4 " + s + " 4\nEND\nEOF\n");
    EXPECT_EQ(SectorPrefixes[0], 0x45530000u) << "ES";
    EXPECT_EQ(SectorPrefixes[2], 0x53330000u) << "S3";
    EXPECT_EQ(ShortStringToStd(SymbolGetCode(SymbolConvertID(0x0105))), "ESB005")
        << "later conversions of old identifiers take the new prefixes";

    std::string groups = ReadText(library + "ES/_index.txt");
    EXPECT_EQ(groups.rfind("GROUPS 32\nname A Sch\xC3\xBCtze\nname B Leer\nname C\n", 0), 0u) << groups;
    EXPECT_EQ(ReadText(library + "ES/A/_index.txt"), "SYMBOLS 2\nitem 001\nitem 002\nEND\nEOF\n")
        << "only the symbols that were converted are listed";
    EXPECT_FALSE(fs::exists(library + "ES/A/003.vrs")) << "no unreadable file for a damaged entry";
    EXPECT_EQ(ReadText(library + "ES/B/_index.txt"), "SYMBOLS 0\nEND\nEOF\n");
    EXPECT_EQ(c.symbols, 2);
    EXPECT_EQ(c.damaged, (std::vector<int16_t>{3, 4}));
    EXPECT_FALSE(fs::exists(library + "ES/A/004.vrs"));

    SymbolRecord record{};
    ASSERT_EQ(SymbolReadPath(library + "ES/A/002.vrs", record, kSymbolReadLibrary), kStatusOK);
    EXPECT_EQ(record.kind, 0x1D01u);
    ASSERT_NE(record.stream, nullptr);
    EXPECT_EQ(ShortStringToStd(StreamGetName(record.stream)), "Sch\xC3\xBCtz");
    SymbolRecordRelease(record);

    EXPECT_EQ(ReadText(library + "S2/keep"), "x");
    EXPECT_FALSE(fs::exists(library + "S2/_index.txt"));
    EXPECT_TRUE(fs::exists(library + "S3/F/_index.txt"));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), 128);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    // The library made opens with its sectors, groups and symbols.
    LibraryState state{};
    LibraryStateInit(state);
    ASSERT_EQ(LibraryLoadSectors(state, library), kStatusOK);
    EXPECT_EQ(state.sectorCount, 4);
    ASSERT_EQ(LibrarySelectSector(state, 0), kStatusOK);
    ASSERT_EQ(LibrarySelectGroup(state, 0), kStatusOK);
    EXPECT_EQ(state.symbolCount, 2);
    LibraryStateInit(state);
}

TEST_F(OldLibrary, WithoutFoldersToMakeOrAnIndexToWriteTheConversionFails) {
    Open({{Tag("SBER"), 0, "Elektrotechnik", {}}});
    for (const char* prefix : {"ET", "S2", "S3", "S4"})
        fs::create_directory(library + prefix);
    LibraryConversion c;
    EXPECT_EQ(LibraryConvertFolders(library, file, c), kStatusSilent) << "every sector folder is there already";
    EXPECT_EQ(LibraryConvertFolders(std::string(folder / "missing") + "/", file, c), kStatusSilent)
        << "no index can be written";
}
