// Old single-file projects: the directory and tables read with their counts checked, the package written beside the
// old file with its index and converted pages, the old files moved into the backup folder, and a package or backup
// folder of that name left untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/page_table.h"
#include "core/project.h"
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
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        WriteFile(project, written);
        WriteFile(temp / "Motor_001.vrp", OldSamplePage(1));
        WriteFile(temp / "Motor_003.vrp", OldSamplePage(3));
    }
    void TearDown() override { TestProjectClose(); }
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
    for (const char* line : {"\nPAGES 2\n", "\nnum 3\n", "\nanl A1\n", "\nort S1\n", "\ntxt Plant North\n",
                             "\ntx1 Hall 3\n", "\nKENNZEICHEN 1\n", "\ntxt K1\n", "\nSYMBOLS 1\n", "\nmark sel\n",
                             "\npt 250 125\n", "\ntxt Motor pump\n", "\nans 7\nans X12\n", "\ncreate 2024-01-01\n"})
        EXPECT_NE(index.find(line), std::string::npos) << line;
    EXPECT_EQ(ReadFile(temp / "Motor.vrf/0003.vrd").substr(4, 8), "xDocv100");

    // The package opens with its pages and references.
    ASSERT_EQ(ProOpenMain(package), kStatusOK);
    EXPECT_NE(PgeMapGet(1), 0u);
    EXPECT_NE(PgeMapGet(3), 0u);
    EXPECT_GE(SymRefCount(), 1u);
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
        {"a text table count past its chunk", with(good.size() - 57, {0x00, 0x00, 0xFF, 0xFF}), kStatusFileDamaged},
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
