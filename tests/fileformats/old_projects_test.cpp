// Old single-file projects: the directory and tables read with their counts checked, the package written beside the
// old file with its index and converted pages, the old files moved into the backup folder, and a package or backup
// folder of that name left untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/dates.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/numbering.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/short_string.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "fileformats/old_projects.h"
#include "fileformats/project_package.h"
#include "support/file_bytes.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OldProjects : public ::testing::Test {
protected:
    TempFolder temp;
    std::string folder = temp.Path();
    std::string project = temp / "Motor.vrm";
    std::string written = OldSampleProject(); // its header carries the time it was made
    PrfRecord savedPrf = prf;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        prf.PrfFldProject = 2;
        prf.PrfFldClient = 3;
        WriteBytes(project, written);
        WriteBytes(temp / "Motor_001.vrp", OldSamplePage(1));
        WriteBytes(temp / "Motor_003.vrp", OldSamplePage(3));
    }
    void TearDown() override {
        TestProjectClose();
        prf = savedPrf;
    }
};

} // namespace

TEST_F(OldProjects, TheProjectBecomesAPackageBesideItAndTheOldFilesMoveAside) {
    std::string package;
    ASSERT_EQ(ProConvertFile(project, package), kStatusOK);
    EXPECT_EQ(package, temp / "Motor.vrf/");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"*Motor", "Motor.vrf"}));
    EXPECT_EQ(Names(temp / "*Motor"), (std::vector<std::string>{"Motor.vrm", "Motor_001.vrp", "Motor_003.vrp"}));
    EXPECT_EQ(ReadBytes(temp / "*Motor/Motor.vrm"), written);
    EXPECT_EQ(Names(temp / "Motor.vrf"), (std::vector<std::string>{"0001.vrd", "0003.vrd", "main.vrm"}));
    std::string index = ReadBytes(temp / "Motor.vrf/main.vrm");
    for (const char* line :
         {"\nPAGES 2\n", "\nnum 3\n", "\nanl A1\n", "\nort S1\n", "\ntxt Plant North\n", "\ntx1 Hall 3\n",
          "\ntx2 Client West\n", "\ntx3 Area 12 m\u00B2\n", "\nhide ken\n", "\nKENNZEICHEN 1\n", "\ntxt K1\n",
          "\nSYMBOLS 3\n", "\nmark sel\n", "\npt 250 125\n", "\ntxt Motor pump\n", "\nans 7\nans X12\n",
          "\ncreate 2024-01-01\n", "\nlage 3.0\n",
          // The type's fields and its use count counted again from the references.
          "\nTyp 1\ncnt 1\ntyp DILM12\nbez Contactor\nnum 1234\nher Maker\nEnd\n",
          // The contactor's chain of contact slots; the contact on page 3 takes its texts from the contactor.
          "\nque NC_0\nsym 2\nend\nque NO_0\nend\nEnd\n", "\nsym 1\nken 1\ntxt Motor pump\nEnd\n",
          // A locked terminal whose connections name the terminal's first and second pin.
          "\nKLEMMEN 1\nKle 1\nstate lck\nkle 3 0\next 3 1\nEnd\n",
          "\nCABINET 1\nBox S1\ncnt 3\nsym 1\nsym break\nsym 3\nEnd\nEND\n", "\nEXTENSION 1\nExt 1\ncnt 1\n"})
        EXPECT_NE(index.find(line), std::string::npos) << line;
    EXPECT_EQ(index.find("CONNECT"), std::string::npos);
    EXPECT_EQ(ReadBytes(temp / "Motor.vrf/0003.vrd").substr(4, 8), "xDocv100");

    // The package opens with its pages and references.
    ASSERT_EQ(ProOpenMain(package), kStatusOK);
    EXPECT_NE(PgeMapGet(1), 0u);
    EXPECT_NE(PgeMapGet(3), 0u);
    EXPECT_EQ(SymRefCount(), 3u);
    EXPECT_EQ(pro.logo, SymbolConvertID(0x0102));
    EXPECT_EQ(pro.bmk & 0x4012u, 0x4012u) << "format code 1";
    EXPECT_EQ(pro.bmk & 0x10u, 0x10u);
    EXPECT_EQ(TypGetUsed(1), 1);
    ASSERT_EQ(QueCount(), 2u);
    QueRecord slot{};
    ASSERT_TRUE(QueGetRecord(1, slot));
    EXPECT_EQ(slot.symRef, 1u);
    EXPECT_EQ(slot.symVer, 2u);
    ASSERT_EQ(KleCount(), 1u);
    KleRecord terminal{};
    ASSERT_TRUE(KleGetRecord(1, terminal));
    EXPECT_EQ(terminal.state, 0x4000);
    EXPECT_EQ(terminal.symRef, 3u);
    ASSERT_EQ(CabGetListCount(), 1u);
    uint32_t list = CabGetListOffset(1);
    ASSERT_EQ(CabGetWord(list), 3u);
    ASSERT_NE(CabGetEntryPtr(list, 2), nullptr);
    EXPECT_EQ(*CabGetEntryPtr(list, 2), kCabRowBreak);
    EXPECT_EQ(GraphicExtCount(pro.extensions), 1);
}

TEST_F(OldProjects, APageFileNamesItsProject) {
    EXPECT_EQ(ProOldProjectOfPage(temp / "Motor_003.vrp"), project);
    EXPECT_EQ(ProOldProjectOfPage(temp / "Motor_003"), project);
    EXPECT_EQ(ProOldProjectOfPage(temp / "Motor.vrp"), project) << "no page suffix: the project of the plain name";
    EXPECT_EQ(ProOldProjectOfPage(temp / "_003.vrp"), "") << "no name before the suffix";
    EXPECT_EQ(ProOldProjectName(project), "Motor");
    EXPECT_EQ(ProOldProjectName(temp / "Motor"), "Motor");
}

TEST_F(OldProjects, FoldersOfTheUserAreNeverTouched) {
    for (const char* existing : {"Motor.vrf", "*Motor"}) {
        SCOPED_TRACE(existing);
        fs::create_directory(temp / existing);
        WriteBytes(temp / existing + "/mine", "kept");
        std::vector<std::string> before = Names(folder);
        std::string package;
        EXPECT_EQ(ProConvertFile(project, package), kStatusPackageExists);
        EXPECT_EQ(Names(folder), before);
        EXPECT_EQ(ReadBytes(temp / existing + "/mine"), "kept");
        EXPECT_EQ(Names(temp / existing), std::vector<std::string>{"mine"});
        fs::remove_all(temp / existing);
    }
}

TEST_F(OldProjects, AFailedConversionRemovesOnlyWhatItMade) {
    fs::remove(temp / "Motor_003.vrp");
    std::vector<std::string> before = Names(folder);
    std::string package;
    EXPECT_EQ(ProConvertFile(project, package), kStatusCreatePageFile);
    EXPECT_EQ(Names(folder), before);
    EXPECT_EQ(ReadBytes(project), written);
}

TEST_F(OldProjects, DamagedDirectoriesAndTablesAreRefused) {
    std::string good = OldSampleProject();
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::string b = good;
        for (size_t k = 0; k < bytes.size(); ++k)
            b[at + k] = char(bytes[k]);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        OSStatusCode status;
    } cases[] = {
        {"entries past the directory block", with(256 + 14, {0, 99}), kStatusFileDamaged},
        {"a chunk past the file", with(256 + 16 + 16, {0x7F, 0, 0, 0}), kStatusFileDamaged},
        // The text table's count: the word before its one 4-byte record, which its texts follow.
        {"a text table count past its chunk", with(good.rfind("Motor pump") - 1 - 4 - 4, {0x00, 0x00, 0xFF, 0xFF}),
         kStatusFileDamaged},
        {"not an old file", with(8, {'v', '1', '0', '0'}), kStatusBadVersion},
        {"article types of no size", OldProjectFile({{"hTyp", OldTextTable(0, 65535, "", "")}}), kStatusFileDamaged},
        {"text records of two bytes", OldProjectFile({{"hBez", OldTextTable(2, 4, "abcdefgh", "")}}),
         kStatusFileDamaged},
        {"cut short", good.substr(0, 600), kStatusFileDamaged},
    };
    for (const Case& c : cases) {
        OldProjectRecord r{};
        EXPECT_EQ(ProImportChunks(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), r), c.status)
            << c.what;
        ProImportRelease(r);
    }
}

namespace {

// One old symbol record: marks, kind, library symbol, position, y, x, page, tag, link, second link, type, text.
std::string SymRecord(uint16_t kind, uint16_t tag, uint16_t link, uint16_t link2 = 0, uint16_t type = 0,
                      int16_t text = 0, uint16_t symbol = 0) {
    return ToString(BigBytes{}
                        .U16(0)
                        .U16(kind)
                        .U16(symbol)
                        .U16(0)
                        .U16(0)
                        .U16(0)
                        .U16(1)
                        .U16(tag)
                        .U16(link)
                        .U16(link2)
                        .U16(type)
                        .I16(text)
                        .b);
}

// The project index converted from an old project's bytes, from its HEADER on.
std::string IndexOf(const std::string& bytes, const TempFolder& temp) {
    OldProjectRecord r{};
    OSStatusCode status = ProImportChunks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), r);
    EXPECT_EQ(status, kStatusOK);
    std::string path = temp / "index.vrm";
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ProConvertWriteIndex(fd, r), kStatusOK);
    ::close(fd);
    ProImportRelease(r);
    std::string index = ReadBytes(path);
    size_t header = index.find("HEADER\n");
    return header == std::string::npos ? index : index.substr(header);
}

// The lines of record `tag` (as "Sym 2") up to its "End".
std::string RecordOf(const std::string& index, const std::string& tag) {
    size_t at = index.find("\n" + tag + "\n");
    if (at == std::string::npos) return {};
    size_t end = index.find("\nEnd\n", at);
    return end == std::string::npos ? index.substr(at + 1) : index.substr(at + 1, end + 4 - at);
}

// Texts of hBez records 1 and 2, each a run of four fields.
std::string BezTable() {
    std::string records = ToString(BigBytes{}.U32(8 + 8 + 8).U32(8 + 8 + 8 + 8).b);
    std::string texts = ToString(BigBytes{}.PStr("Main").PStr("").PStr("").PStr("").b) +
                        ToString(BigBytes{}.PStr("Dev A").PStr("Dev B").PStr("").PStr("").b);
    return OldTextTable(4, 2, records, texts);
}

} // namespace

// Whose texts a reference takes: tagged references, devices, contacts through a contactor, and references without a
// link. Each case is a small symbol table; the reference asked for is the last record.
TEST(OldProjectReading, TheMainReferenceOfEachKindOfReference) {
    struct Case {
        const char* what;
        std::vector<std::string> records;
        uint32_t expected;
    } cases[] = {
        {"tagged main reference", {SymRecord(0x0100, 1, 0), SymRecord(0x1D01, 1, 1)}, 2},
        {"device of a tagged reference", {SymRecord(0x1D01, 1, 0), SymRecord(0x0D01, 1, 1)}, 1},
        {"no link", {SymRecord(0x0101, 1, 0)}, 1},
        {"class 0x100 follows its link", {SymRecord(0x0101, 1, 0), SymRecord(0x0101, 1, 1)}, 1},
        {"class 0x600 follows its link", {SymRecord(0x0101, 1, 0), SymRecord(0x0601, 1, 1)}, 1},
        {"contact on a plain reference", {SymRecord(0x0101, 1, 0), SymRecord(0x0501, 1, 1)}, 1},
        {"contact through a contactor to its main reference",
         {SymRecord(0x1D01, 1, 0), SymRecord(0x0D01, 1, 1), SymRecord(0x0501, 1, 2)},
         1},
        {"contact on a contactor without a link", {SymRecord(0x0D01, 1, 0), SymRecord(0x0501, 1, 1)}, 1},
        {"other classes keep themselves", {SymRecord(0x0101, 1, 0), SymRecord(0x0701, 1, 1)}, 2},
        {"a link past the table", {SymRecord(0x0101, 1, 9)}, 1},
    };
    for (const Case& c : cases) {
        std::string records;
        for (const std::string& r : c.records)
            records += r;
        std::string bytes = OldProjectFile({{"aSym", records}});
        OldProjectRecord r{};
        ASSERT_EQ(ProImportChunks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), r), kStatusOK);
        EXPECT_EQ(ProConvertMainRef(r, uint32_t(c.records.size())), c.expected) << c.what;
        ProImportRelease(r);
    }
}

TEST(OldProjectReading, DesignationFlagsFromTheOldFormatCode) {
    struct Case {
        uint16_t code;
        uint32_t current, expected;
    } cases[] = {
        {0, 0x7, 0},   {1, 0, 0x4012},    {2, 0, 4},          {3, 0, 5},          {4, 0x123, 0x123},
        {7, 0x5, 0x5}, {0x11, 0, 0x4012}, {0x0C02, 0, 0xC04}, {0x0410, 0, 0x410}, {0x0803, 0x40, 0x805},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProOldBmkFlags(c.code, c.current), c.expected) << std::hex << c.code;
}

// The repairs after reading: a tagged main reference names its designation's kind, one with a tag index of 4000 or
// more disappears, and the types' use counts are counted from the references.
TEST(OldProjectReading, RepairsAfterReading) {
    std::string typRecords = ToString(BigBytes{}.U16(50).U16(0).U16(0).U16(0).U32(0).U32(0).b) +
                             ToString(BigBytes{}.U16(50).U16(0).U16(0).U16(0).U32(0).U32(0).b);
    std::string ken = ToString(BigBytes{}.I16(1).I16(0x0101).I16(1).U16(0).U16(0).U16(0).PStr("K1", 8).b);
    std::string bytes = OldProjectFile({{"aKen", ken},
                                        {"aSym", SymRecord(0x1D05, 1, 0, 0, 2) + SymRecord(0x1901, 4000, 0, 0, 2) +
                                                     SymRecord(0x0D02, 1, 1, 0, 2) + SymRecord(0x0101, 1, 0, 0, 1)},
                                        {"hTyp", OldTextTable(16, 2, typRecords, "")}});
    std::string index = IndexOf(bytes, TempFolder{});
    EXPECT_NE(RecordOf(index, "Ken 1").find("kind " + std::string("mKon_E")), std::string::npos)
        << RecordOf(index, "Ken 1");
    EXPECT_EQ(RecordOf(index, "Sym 2"), "Sym 2\nEnd\n") << "cleared";
    EXPECT_NE(RecordOf(index, "Typ 1").find("cnt 0\n"), std::string::npos) << "only kinds with 0x800 count";
    EXPECT_NE(RecordOf(index, "Typ 2").find("cnt 2\n"), std::string::npos) << RecordOf(index, "Typ 2");
}

TEST(OldProjectReading, SettingsSubChunks) {
    auto settings = [](const std::vector<std::string>& subs) {
        BigBytes p;
        for (int k = 0; k < 14; ++k)
            p.U8(0);
        p.I16(int16_t(subs.size()));
        std::string s = ToString(p.b);
        for (const std::string& sub : subs)
            s += sub;
        return s;
    };
    std::string date8 = ToString(BigBytes{}.U32(8).Tag("date").b);
    std::string kfmt = ToString(BigBytes{}.U32(12).Tag("kfmt").U16(2).U16(1).b);
    std::string shortHead = ToString(BigBytes{}.U32(4).Tag("flag").b);
    std::string flag = ToString(BigBytes{}.U32(12).Tag("flag").U32(0).b);
    uint32_t before = DateGetNowSeconds();
    struct Case {
        const char* what;
        std::vector<std::string> subs;
        uint16_t format;
        uint32_t hide;
    } cases[] = {
        {"a date without payload keeps today", {date8, kfmt}, 2, 65535},
        {"a sub-chunk shorter than its head ends the settings", {kfmt, shortHead, flag}, 2, 65535},
        {"all read", {kfmt, flag}, 2, 0},
    };
    for (const Case& c : cases) {
        std::string bytes = OldProjectFile({{"Proj", settings(c.subs)}});
        OldProjectRecord r{};
        ASSERT_EQ(ProImportChunks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), r), kStatusOK);
        EXPECT_GE(r.create, before) << c.what;
        EXPECT_EQ(r.kenFormat, c.format) << c.what;
        EXPECT_EQ(r.hide, c.hide) << c.what;
        ProImportRelease(r);
    }
}

// Article types of 64-byte records carry their key and eight numbers in tenths; other sizes their key alone.
TEST(OldProjectReading, ArticleTypesOfEachRecordSize) {
    BigBytes wide;
    wide.I16(3).U16(0).PStr("PKZM0-10", 22).I16(450).I16(900).I16(755);
    wide.I32(40).I32(100).I32(4000).I32(15);
    while (wide.size() < 64)
        wide.U8(0);
    std::string index = IndexOf(OldProjectFile({{"hTyp", OldTextTable(64, 1, ToString(wide.b), "")}}), TempFolder{});
    EXPECT_EQ(RecordOf(index, "Typ 1"), "Typ 1\ncnt 3\ntyp PKZM0-10\npow 4\namp 10\nvol 400\nqmm 1.5\nwid 45\nhig 90\n"
                                        "dep 75.5\nEnd\n");
    BigBytes small;
    small.I16(2).U16(0).PStr("S201", 12);
    index = IndexOf(OldProjectFile({{"hTyp", OldTextTable(16 + 2, 1, ToString(small.b) + std::string(2, '\0'), "")}}),
                    TempFolder{});
    EXPECT_EQ(RecordOf(index, "Typ 1"), "Typ 1\ncnt 2\ntyp S201\nEnd\n");
}

// Texts of references: from the main reference when the index is 0, after the partner name when the field-code
// option is on, and for a device from the text record its negative index names, with the library symbol's name.
TEST(OldProjectReading, ReferenceTextsAndLibraryKinds) {
    static ShortString libraryName;
    ProConvertSetSymbolLookup([](uint32_t, uint32_t& kind, ShortString& name) {
        kind = 0x0102;
        name = libraryName;
        return true;
    });
    libraryName = ShortStringFrom("Lamp");
    std::string typRecords = ToString(BigBytes{}.U16(0).U16(0).PStr("TYPE-A", 12).b);
    // An interruption point (0x100) with its own text, a contact that takes it, a reference that takes its library
    // symbol's kind, a device, and a reference of that library kind.
    std::string bytes =
        OldProjectFile({{"aSym", SymRecord(0x0100, 1, 0, 0, 0, 1) + SymRecord(0x0501, 1, 1) +
                                     SymRecord(0x0180, 1, 0, 0, 0, 0, 0x0102) +
                                     SymRecord(0x0101, 1, 0, 0, 1, -2, 0x0102) + SymRecord(0x0102, 1, 0)},
                        {"hTyp", OldTextTable(16, 1, typRecords, "")},
                        {"hBez", BezTable()}});
    bool option = FieldCodeConversion();
    FieldCodeConversionSet(false);
    std::string off = IndexOf(bytes, TempFolder{});
    FieldCodeConversionSet(true);
    std::string on = IndexOf(bytes, TempFolder{});
    FieldCodeConversionSet(option);
    ProConvertSetSymbolLookup(nullptr);
    EXPECT_NE(RecordOf(off, "Sym 1").find("\ntxt Main\n"), std::string::npos) << RecordOf(off, "Sym 1");
    EXPECT_NE(RecordOf(off, "Sym 2").find("\ntxt Main\n"), std::string::npos) << "from its main reference";
    EXPECT_NE(RecordOf(on, "Sym 1").find("\ntx1 Main\n"), std::string::npos) << "text 0 stays free";
    EXPECT_EQ(RecordOf(on, "Sym 1").find("\ntxt "), std::string::npos);
    std::string library = RecordOf(off, "Sym 3");
    auto kindLine = [](const std::string& record) {
        size_t at = record.find("\nkind ");
        return at == std::string::npos ? std::string() : record.substr(at, record.find('\n', at + 1) - at);
    };
    EXPECT_EQ(kindLine(library), kindLine(RecordOf(off, "Sym 5"))) << "the library symbol's kind";
    EXPECT_FALSE(kindLine(library).empty());
    std::string device = RecordOf(off, "Sym 4");
    for (const char* line : {"\ntyp TYPE-A\n", "\ntxt Dev A\n", "\ntx1 Dev B\n", "\nname Lamp\n"})
        EXPECT_NE(device.find(line), std::string::npos) << line << device;
}

// Damaged links and lists end where the data ends: a contact chain that loops, connections and lists past their
// tables, and extension records that do not fit their chunk.
TEST(OldProjectReading, DamagedChainsListsAndExtensions) {
    std::string que = ToString(BigBytes{}.U16(1).U16(2).U16(0).U16(2).U16(1).U16(0).b); // 1 -> 2 -> 1
    std::string kle = ToString(BigBytes{}.U16(0).U16(0).U16(9).U16(0).U16(0).U16(0).b);
    std::string dev = ToString(BigBytes{}.U32(99).U32(1).b);
    BigBytes ext;
    ext.U32(400).Tag("xPng").U16(1).U16(0).U32(0);
    std::string ort = ToString(BigBytes{}.U16(0).U16(0).PStr("S1", 28).U16(0).U16(0).PStr("", 28).b);
    std::string bytes = OldProjectFile({{"aSym", SymRecord(0x0D01, 1, 0, 1)},
                                        {"aQue", que},
                                        {"aKle", kle},
                                        {"aOrt", ort},
                                        {"hDev", OldTextTable(4, 2, dev, "")},
                                        {"hExt", OldTextTable(0, 1, ToString(ext.b), "")}});
    std::string index = IndexOf(bytes, TempFolder{});
    std::string sym = RecordOf(index, "Sym 1");
    size_t slots = 0;
    for (size_t at = sym.find("\nque "); at != std::string::npos; at = sym.find("\nque ", at + 1))
        ++slots;
    EXPECT_EQ(slots, 2u) << sym;
    EXPECT_EQ(RecordOf(index, "Kle 1"), "Kle 1\nEnd\n") << "a pin record past the table names nothing";
    EXPECT_NE(index.find("\nCABINET 2\nBox S1\ncnt 1\nsym 1\nEnd\nBox \ncnt 0\nEnd\nEND\n"), std::string::npos)
        << index;
    EXPECT_EQ(index.find("EXTENSION"), std::string::npos);
}

// A converted project saves and reopens unchanged: its index written after the first open is the one written after
// reading that back.
TEST_F(OldProjects, AConvertedProjectSavesAndReopensUnchanged) {
    std::string package;
    ASSERT_EQ(ProConvertFile(project, package), kStatusOK);
    std::string saved[2];
    for (std::string& text : saved) {
        TestProjectClose();
        TestProjectOpen();
        ASSERT_EQ(ProOpenMain(package), kStatusOK);
        pro.docTime = 0;
        ASSERT_EQ(ProSavePackage(package, 0), kStatusOK);
        text = ReadBytes(package + "main.vrm");
    }
    auto body = [](const std::string& index) { return index.substr(std::min(index.find("HEADER\n"), index.size())); };
    EXPECT_EQ(body(saved[0]), body(saved[1]));
    for (const char* line : {"\nSYMBOLS 3\n", "\nKLEMMEN 1\n", "\nCABINET 1\n", "\nque ", "\nEXTENSION "})
        EXPECT_NE(saved[1].find(line), std::string::npos) << line;
}

// The old terminal and cable numbering sub-chunks: four words each (reserve sign, numbering mode, number last typed,
// first number of a renumbering) become the project's three (the reserve word holds the sign in its low byte and the
// mode in its high byte), and a terminal placed after the conversion takes the strip number the old project last
// used.
TEST_F(OldProjects, NumberingSettingsAreCarriedOver) {
    using Words = std::vector<uint16_t>;
    auto sub = [](const char* tag, const Words& words) {
        BigBytes payload;
        for (uint16_t w : words)
            payload.U16(w);
        return OldSettingsSubChunk(tag, payload);
    };
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        OldNumbering terminals, cables;
        const char* terminal; // the name a new terminal "-X" gets
    } cases[] = {
        {"both",
         {sub("nkle", {'+', 1, 7, 10}), sub("nkab", {'#', 0, 12, 100})},
         {0x012B, 7, 10},
         {0x0023, 12, 100},
         "X7"},
        {"any mode renumbers only plain numbers", {sub("nkle", {'-', 2, 3, 1})}, {0x012D, 3, 1}, {0, 0, 0}, "X3"},
        {"a sign the dialog cannot show is left out",
         {sub("nkle", {0xA5, 0, 4, 1}), sub("nkab", {9, 1, 2, 5})},
         {0, 4, 1},
         {0x0100, 2, 5},
         "X4"},
        {"no payload keeps the defaults", {sub("nkle", {}), sub("nkab", {})}, {0, 0, 0}, {0, 0, 0}, "X1"},
        {"a short payload gives the words it holds", {sub("nkle", {'*', 1, 9})}, {0x012A, 9, 0}, {0, 0, 0}, "X9"},
        {"a longer payload is cut to four words",
         {sub("nkab", {'+', 0, 6, 20, 0xFFFF, 0xFFFF}), sub("nkle", {'+', 0, 2, 3})},
         {0x002B, 2, 3},
         {0x002B, 6, 20},
         "X2"},
        {"absent", {}, {0, 0, 0}, {0, 0, 0}, "X1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(temp / "Motor.vrf");
        std::filesystem::remove_all(temp / "*Motor");
        WriteBytes(project, OldSampleProject(c.settings));
        WriteBytes(temp / "Motor_001.vrp", OldSamplePage(1));
        WriteBytes(temp / "Motor_003.vrp", OldSamplePage(3));
        std::string package;
        OldProjectNumbering numbering{{1, 1, 1}, {1, 1, 1}};
        ASSERT_EQ(ProConvertFile(project, package, &numbering), kStatusOK);
        EXPECT_EQ(numbering.terminals, c.terminals);
        EXPECT_EQ(numbering.cables, c.cables);

        // The converted project opened with them, as the program opens it.
        TestProjectClose();
        TestProjectOpen();
        ASSERT_EQ(ProOpenMain(package), kStatusOK);
        ProSetNumbering(numbering);
        EXPECT_EQ(pro.terminalRenumberOption, c.terminals.option);
        EXPECT_EQ(pro.terminalRenumberStart, c.terminals.start);
        EXPECT_EQ(pro.cableRenumberOption, c.cables.option);
        EXPECT_EQ(pro.lastCable, c.cables.last);
        EXPECT_EQ(pro.cableRenumberStart, c.cables.start);
        // Record 3 of the sample is a terminal without a tag.
        ASSERT_EQ(SymRefGetKen(3), 0u);
        Designation d{};
        KenParseDesignation(d, ShortStringFrom("-X"), 2);
        KenCreateForTerminal(d, 3, 2);
        ShortString name;
        SymRefGetKenName(name, 3, 0);
        EXPECT_EQ(ShortStringToStd(name), c.terminal);
    }
}
