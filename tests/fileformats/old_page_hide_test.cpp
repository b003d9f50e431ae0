// The label fields a converted old page shows: its own old project's hidden-fields word, turned once from the old bit
// layout into today's, or every field when the page comes alone; never the word of whatever project is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/project.h"
#include "core/short_string.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_projects.h"
#include "fileformats/page_file.h"
#include "support/graphic_handle.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Today's hidden-fields word (a set bit shows the field) of an old word: each old bit moves to the bit of the same
// field today; bit 0x8000 names no field and is always set.
uint32_t TodaysWord(uint32_t old) {
    static constexpr struct {
        uint32_t oldBit, newBit;
    } kFields[] = {{0x100, 0x1},   {0x200, 0x2},   {0x400, 0x4},     {0x800, 0x8},   {0x1000, 0x10},
                   {0x2000, 0x20}, {0x4000, 0x40}, {0x8000, 0x1000}, {0x1, 0x80},    {0x2, 0x100},
                   {0x4, 0x200},   {0x8, 0x400},   {0x10, 0x800},    {0x80, 0x4000}, {0x40, 0x2000}};
    uint32_t word = 0x8000;
    for (const auto& f : kFields)
        if (old & f.oldBit) word |= f.newBit;
    return word;
}

// What is open while an old page is converted.
enum class Open { ProjectHidingEveryField, Nothing };

void SetOpen(Open open) {
    TestProjectClose();
    if (open == Open::ProjectHidingEveryField) {
        TestProjectOpen();
        pro.hide = 0;
    }
}

const char* Name(Open open) {
    return open == Open::ProjectHidingEveryField ? "a project hiding every field open" : "nothing open";
}

class OldPageHide : public ::testing::Test {
protected:
    TempFolder temp;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
    }
    void TearDown() override { TestProjectClose(); }
};

} // namespace

TEST_F(OldPageHide, AnOldProjectsPagesShowTheFieldsOfTheirOwnProject) {
    struct Case {
        const char* what;
        uint32_t old;
    } cases[] = {
        {"every field shown", 0xFFFF},
        {"every field hidden", 0x0000},
        {"the designation hidden", 0xFEFF},
        {"only the texts shown", 0x00FF},
        {"only the fields of the high byte shown", 0xFF00},
        {"a mixed word", 0xA55A},
    };
    int round = 0;
    for (Open open : {Open::ProjectHidingEveryField, Open::Nothing}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + Name(open));
            std::string folder = temp / ("p" + std::to_string(round++));
            std::filesystem::create_directory(folder);
            std::string project = folder + "/Motor.vrm";
            // The last "flag" sub-chunk of the settings is the one that counts.
            WriteFile(project, OldSampleProject({OldSettingsSubChunk("flag", BigBytes{}.U32(c.old))}));
            WriteFile(folder + "/Motor_001.vrp", OldSamplePage(1));
            WriteFile(folder + "/Motor_003.vrp", OldSamplePage(3));
            SetOpen(open);
            std::string package;
            ASSERT_EQ(ProConvertFile(project, package), kStatusOK);
            for (int number : {1, 3}) {
                TestProjectClose();
                TestProjectOpen();
                GraphicHandle g = NewTestPage();
                ASSERT_EQ(DocReadFile(package + ShortStringToStd(PageFileName(number)), g.get()), kStatusOK);
                EXPECT_EQ(g->flags, TodaysWord(c.old)) << "page " << number;
            }
        }
    }
}

TEST_F(OldPageHide, AnOldPageAloneShowsEveryField) {
    std::string old = temp / "Alone.vrp";
    WriteFile(old, OldSamplePage(2));
    for (Open open : {Open::ProjectHidingEveryField, Open::Nothing}) {
        SCOPED_TRACE(Name(open));
        SetOpen(open);
        GraphicHandle g = NewTestPage();
        ASSERT_EQ(DocOpenOldPage(old, g.get(), 2), kStatusOK);
        EXPECT_EQ(g->flags, 0xFFFFu);
    }
}
