// Project index main.vrm: sections in order, a full project saved and opened again with every table equal, the
// same bytes on a second save, and damaged indexes refused with a status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/project_index.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "project_dump_testutil.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

class ProjectIndex : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath() / "Project.vrf";
    void SetUp() override {
        std::filesystem::create_directories(folder);
        Fresh();
    }
    void TearDown() override { Close(); }
    static void Fresh() { TestProjectOpen(); }
    static void Close() { TestProjectClose(); }
    std::string Index() const { return ReadBytes(folder / "main.vrm"); }
};

} // namespace

TEST_F(ProjectIndex, AnEmptyProjectWritesEverySectionFrameInOrder) {
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string bytes = Index();
    ASSERT_GT(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(4, 8), "xProv100");
    std::string body = bytes.substr(256);
    size_t at = 0;
    for (const char* section :
         {"HEADER\n", "PAGES 0\nEND\n", "TYPES 0\nEND\n", "KENNZEICHEN 0\nEND\n", "SYMBOLS 0\nEND\n",
          "KLEMMEN 0\nEND\n", "CONNECT 0\nEND\n", "CABINET 0\nEND\n", "EXTENSION 0\nEND\n", "EOF\n"}) {
        size_t found = body.find(section, at);
        ASSERT_NE(found, std::string::npos) << section;
        at = found + 1;
    }
    EXPECT_EQ(body.substr(body.size() - 4), "EOF\n");
}

TEST_F(ProjectIndex, AFullProjectComesBackFieldByFieldAndSavesToTheSameBytes) {
    FillSampleProject();
    ProReadFinish();
    std::string before = DumpProject();
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string first = Index();
    Close();
    Fresh();
    ASSERT_EQ(ProOpenMain(folder.string()), 0);
    EXPECT_EQ(DumpProject(), before);
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string second = Index();
    // Only the header's text (its date line) may differ.
    EXPECT_EQ(first.substr(0, 16), second.substr(0, 16));
    EXPECT_EQ(first.substr(256), second.substr(256));
}

TEST_F(ProjectIndex, KeysOfTheSampleAreWrittenAsNames) {
    FillSampleProject();
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string body = Index().substr(256);
    for (const char* line : {"norm EN 81346-2\n", "bmk bks_pre_anl_upr\n", "connum page\n", "logo ETA001\n",
                             "fmt A3_quer\n", "kind MKon_C\n", "lage 12.3\n", "pt 120-40\n", "que NO_13_1\n", "ans \n",
                             "state lck\n", "kle 5 1\n", "idx a\n", "sym break\n", "sym -1\n", "mark sel\n"})
        EXPECT_NE(body.find(line), std::string::npos) << line;
}

TEST_F(ProjectIndex, DamagedIndexesGiveAStatusAndNeverReadPastTheData) {
    FillSampleProject();
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string good = Index();
    Close();
    struct Case {
        const char* what;
        std::string bytes;
        OSStatusCode status;
    } cases[] = {
        {"cut before EOF", good.substr(0, good.size() - 4), 32},
        {"cut in the middle", good.substr(0, good.size() / 2), 32},
        {"header only", good.substr(0, 256), 32},
        // A file that is no index is unreadable (32, "read error"), not missing (34, "not found").
        {"empty file", "", 32},
        {"a PNG image", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300, 'x'), 32},
        {"older version", good.substr(0, 8) + "v001" + good.substr(12), 34},
        {"absurd count", good.substr(0, 256) + "HEADER\nEND\nPAGES 2000000000\nPge 1\nEnd\nEND\nEOF\n", 32},
        {"negative count", good.substr(0, 256) + "SYMBOLS -5\nEND\nEOF\n", 32},
        {"data block past the end", good.substr(0, 256) + "EXTENSION 1\nExt 1\nimage png\ndata 99999\nxx", 32},
        {"garbage lines", good.substr(0, 256) + "\x01\x02 zz\n&&&\nPAGES x\nEND\nEOF\n", 0},
        {"record index out of range", good.substr(0, 256) + "PAGES 1\nPge 7\nnum 3\nEnd\nEND\nEOF\n", 0},
    };
    for (const Case& c : cases) {
        Fresh();
        WriteBytes(folder / "main.vrm", c.bytes);
        if (c.status) AlertScript(1);
        EXPECT_EQ(ProOpenMain(folder.string()), c.status) << c.what;
        if (c.status) {
            EXPECT_EQ(AlertScriptedLeft(), 0u) << "the failure is shown";
            EXPECT_NE(AlertLastShown().informative.find("main.vrm"), std::string::npos);
        }
        Close();
    }
    Fresh();
    std::filesystem::remove(folder / "main.vrm");
    AlertScript(1);
    EXPECT_EQ(ProOpenMain(folder.string()), kStatusCannotOpen);
}

// A page file name holds four digits: page 10001 would open and overwrite 0001.vrd, so such an index is damaged.
TEST_F(ProjectIndex, PageNumbersOutsideOneTo9999AreDamage) {
    std::filesystem::copy_file(std::filesystem::path(TestFixturesDir()) / "page_number_10001.vrm", folder / "main.vrm");
    AlertScript(1);
    EXPECT_EQ(ProOpenMain(folder.string()), 32);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the damage is shown";
    Close();
    struct Case {
        const char* number;
        OSStatusCode status;
    } cases[] = {{"1", 0},      {"9999", 0}, {"10000", 32}, {"10001", 32},
                 {"32767", 32}, {"0", 32},   {"-3", 32},    {"1e9", 32}};
    for (const Case& c : cases) {
        Fresh();
        WriteBytes(folder / "main.vrm", std::string(256, '\0').replace(8, 4, "v100") +
                                            "HEADER\nEND\nPAGES 1\nPge 1\nnum " + c.number + "\nEnd\nEND\nEOF\n");
        if (c.status) AlertScript(1);
        EXPECT_EQ(ProOpenMain(folder.string()), c.status) << c.number;
        if (c.status == 0) {
            EXPECT_EQ(PgeGetNumber(1), std::stoi(c.number));
        }
        Close();
    }
}

TEST_F(ProjectIndex, OpeningRepairsUseCountsAndDropsEmptyRecords) {
    std::string body =
        "HEADER\nrelease 1\npages 500\nEND\n"
        "PAGES 2\nPge 1\nEnd\nPge 2\nnum 4\nEnd\nEND\n"
        "TYPES 2\nTyp 1\ncnt 9\ntyp unused\nEnd\nTyp 2\ncnt 0\ntyp used\nEnd\nEND\n"
        "KENNZEICHEN 1\nKen 1\nused 7\nkind MGer_A\ntxt K1\nEnd\nEND\n"
        "SYMBOLS 3\nSym 1\nsign 0\nkind MGer_A\nken 1\ntyp used\nEnd\nSym 2\nsign 0\nkind LGer\nken 3\nEnd\n"
        "Sym 3\nsign 0\nkind lGer\nsym 3\nEnd\nEND\n"
        "EOF\n";
    WriteBytes(folder / "main.vrm", std::string(256, '\0').replace(8, 4, "v100") + body);
    ASSERT_EQ(ProOpenMain(folder.string()), 0);
    EXPECT_EQ(pro.pages, 999u);
    EXPECT_EQ(PgeCount(), 1u) << "the record without keys is dropped";
    EXPECT_EQ(PgeGetNumber(1), 4);
    EXPECT_EQ(PgeGetFileNumber(1), 4);
    EXPECT_EQ(SymRefGetKen(2), 0u) << "a tag that does not exist is dropped";
    EXPECT_EQ(SymRefGetMain(3), 0u) << "a link to itself is cut";
    EXPECT_EQ(SymRefGetTyp(1), 1u) << "references follow their type when an unused one goes";
    EXPECT_GE(AnlCount(), 1u);
    EXPECT_GE(OrtCount(), 1u);
}

TEST_F(ProjectIndex, EveryTruncationAndFlippedByteIsReadWithoutHarm) {
    FillSampleProject();
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string good = Index();
    Close();
    // Every cut before the last line's LF (a cut there leaves the "EOF" line whole).
    for (size_t cut = 256; cut + 1 < good.size(); cut += 5) {
        Fresh();
        EXPECT_EQ(ProReadImage(reinterpret_cast<const uint8_t*>(good.data()), int32_t(cut)), kStatusFileDamaged) << cut;
        Close();
    }
    for (size_t at = 256; at < good.size(); at += 3) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        Fresh();
        if (ProReadImage(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size())) == 0) ProReadFinish();
        Close();
    }
}
