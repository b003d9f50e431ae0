// Old single-file projects: the directory and tables read with their counts checked, the package written beside the
// old file with its index and converted pages, the old files moved into the backup folder, and a package or backup
// folder of that name left untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "fileformats/old_projects.h"
#include "fileformats/project_package.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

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
        WriteFile(project, written);
        WriteFile(temp / "Motor_001.vrp", OldSamplePage(1));
        WriteFile(temp / "Motor_003.vrp", OldSamplePage(3));
    }
    void TearDown() override {
        TestProjectClose();
        prf = savedPrf;
    }
};

} // namespace

TEST_F(OldProjects, TheProjectBecomesAPackageBesideItAndTheOldFilesMoveAside) {
    std::string package;
    ASSERT_EQ(ProConvertOldProject(project, package), kStatusOK);
    EXPECT_EQ(package, temp / "Motor.vrf/");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"*Motor", "Motor.vrf"}));
    EXPECT_EQ(Names(temp / "*Motor"), (std::vector<std::string>{"Motor.vrm", "Motor_001.vrp", "Motor_003.vrp"}));
    EXPECT_EQ(ReadFile(temp / "*Motor/Motor.vrm"), written);
    EXPECT_EQ(Names(temp / "Motor.vrf"), (std::vector<std::string>{"0001.vrd", "0003.vrd", "main.vrm"}));
    std::string index = ReadFile(temp / "Motor.vrf/main.vrm");
    for (const char* line :
         {"\nPAGES 2\n", "\nnum 3\n", "\nanl A1\n", "\nort S1\n", "\ntxt Plant North\n", "\ntx1 Hall 3\n",
          "\ntx2 Client West\n", "\ntx3 Area 12 m\u00B2\n", "\nhide ken\n", "\nKENNZEICHEN 1\n", "\ntxt K1\n",
          "\nSYMBOLS 3\n", "\nmark sel\n", "\npt 250 125\n", "\ntxt Motor pump\n", "\nans 7\nans X12\n",
          "\ncreate 2024-01-01\n", "\nlage 30.0\n",
          // The type's fields and its use count counted again from the references.
          "\nTyp 1\ncnt 1\ntyp DILM12\nbez Contactor\nnum 1234\nher Maker\nEnd\n",
          // The contactor's chain of contact slots; the contact on page 3 takes its texts from the contactor.
          "\nque NC_0\nsym 2\nend\nque NO_0\nend\nEnd\n", "\nsym 1\nken 1\ntxt Motor pump\nEnd\n",
          // A locked terminal whose connections name the terminal's first and second pin.
          "\nKLEMMEN 1\nKle 1\nstate lck\nkle 3 0\next 3 1\nEnd\n",
          "\nCABINET 1\nBox S1\ncnt 3\nsym 1\nsym break\nsym 3\nEnd\nEND\n", "\nEXTENSION 1\nExt 1\ncnt 1\n"})
        EXPECT_NE(index.find(line), std::string::npos) << line;
    EXPECT_EQ(index.find("CONNECT"), std::string::npos);
    EXPECT_EQ(ReadFile(temp / "Motor.vrf/0003.vrd").substr(4, 8), "xDocv100");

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
    EXPECT_EQ(ProOldProjectOfPage(temp / "Motor.vrp"), "");
    EXPECT_EQ(ProOldProjectName(project), "Motor");
    EXPECT_EQ(ProOldProjectName(temp / "Motor"), "Motor");
}

TEST_F(OldProjects, FoldersOfTheUserAreNeverTouched) {
    for (const char* existing : {"Motor.vrf", "*Motor"}) {
        SCOPED_TRACE(existing);
        fs::create_directory(temp / existing);
        WriteFile(temp / existing + "/mine", "kept");
        std::vector<std::string> before = Names(folder);
        std::string package;
        EXPECT_EQ(ProConvertOldProject(project, package), kStatusPackageExists);
        EXPECT_EQ(Names(folder), before);
        EXPECT_EQ(ReadFile(temp / existing + "/mine"), "kept");
        EXPECT_EQ(Names(temp / existing), std::vector<std::string>{"mine"});
        fs::remove_all(temp / existing);
    }
}

TEST_F(OldProjects, AFailedConversionRemovesOnlyWhatItMade) {
    fs::remove(temp / "Motor_003.vrp");
    std::vector<std::string> before = Names(folder);
    std::string package;
    EXPECT_EQ(ProConvertOldProject(project, package), kStatusCreatePageFile);
    EXPECT_EQ(Names(folder), before);
    EXPECT_EQ(ReadFile(project), written);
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
        {"cut short", good.substr(0, 600), kStatusFileDamaged},
    };
    for (const Case& c : cases) {
        OldProjectRecord r{};
        EXPECT_EQ(ProImportImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), r), c.status)
            << c.what;
        ProImportRelease(r);
    }
}
