// The location a rail object and its rails name in a page file. The fullest edition keeps it as an entry of the
// project's location table, so a name the project does not know is dropped, as before. The editions without
// projects keep the name the file gave, known or not, and write it back when the page is saved again.
#include "fileformats/rail_locations.h"

#include <gtest/gtest.h>

#include <string>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/page_file.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

class RailLocations : public ProjectTest {
protected:
    void TearDown() override {
        EditionSet(Edition::Zarvo);
        ProjectTest::TearDown();
    }
    // A page holding a rail object with one rail, both naming location `ort`, written by the fullest edition.
    std::string WritePage(const std::string& name, uint32_t ort) {
        GraphicHandle g = NewTestPage(3);
        WorkItem w{};
        w.code = kKindWork;
        w.size = sizeof w;
        w.frame = {100, 100, 300, 200};
        w.kind = kSymMain | kSymDevice;
        w.ort = ort;
        w.scale = 1;
        ObjNewWork(g.get(), reinterpret_cast<uint8_t*>(&w), {100, 100});
        RailItem r{};
        r.code = 0xD1;
        r.size = sizeof r;
        r.rect = {10, 20, 232, 35};
        r.ort = ort;
        r.type = 35;
        r.module = 18;
        r.height = 35;
        ObjAddItem(g.get(), reinterpret_cast<uint8_t*>(&r));
        std::string path = temp / name;
        EXPECT_EQ(DocWriteFile(path, g.get()), kStatusOK);
        return path;
    }
    // How many lines of the file name the location.
    static int Lines(const std::string& path, const std::string& ort) {
        const std::string bytes = ReadBytes(path), line = "\nort " + ort + "\n";
        int n = 0;
        for (size_t at = bytes.find(line); at != std::string::npos; at = bytes.find(line, at + 1))
            ++n;
        return n;
    }
    TempFolder temp;
};

TEST_F(RailLocations, ASavedPageKeepsTheNameItsFileGaveWhereTheEditionHasNoCabinetLists) {
    const std::string path = WritePage("Schrank.vrd", AddOrt("S7"));
    ASSERT_EQ(Lines(path, "S7"), 2) << "the rail object and its rail";
    struct Case {
        const char* name;
        Edition edition;
        bool knowsS7; // the location table holds S7 when the page is read
        int kept;     // lines naming S7 after the page was read and saved again
    } const cases[] = {
        {"fullest edition, location in the project", Edition::Zarvo, true, 2},
        {"fullest edition, location unknown to the project", Edition::Zarvo, false, 0},
        {"middle edition", Edition::Dornel, false, 2},
        {"smallest edition", Edition::Fennik, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProjectClose();
        EditionSet(c.edition);
        TestProjectOpen();
        if (c.knowsS7) AddOrt("S7");
        GraphicHandle read = NewTestPage(0, 0xFFFF);
        ASSERT_EQ(DocReadFile(path, read.get()), kStatusOK);
        const std::string saved = temp / "saved.vrd";
        ASSERT_EQ(DocWriteFile(saved, read.get()), kStatusOK);
        EXPECT_EQ(Lines(saved, "S7"), c.kept);
        EditionSet(Edition::Zarvo);
    }
}

TEST_F(RailLocations, EachNameIsKeptUnderItsOwnWordAndAnEmptyNameUnderNone) {
    EditionSet(Edition::Dornel); // put back by the fixture
    const uint32_t a = PageLocationFromName("S1"), b = PageLocationFromName("S2");
    EXPECT_NE(a, b);
    EXPECT_EQ(PageLocationFromName("S1"), a) << "one word per name";
    EXPECT_EQ(Str(PageLocationName(a)), "S1");
    EXPECT_EQ(Str(PageLocationName(b)), "S2");
    EXPECT_EQ(PageLocationFromName(""), 0u);
    EXPECT_EQ(Str(PageLocationName(0)), "");
    EXPECT_EQ(Str(PageLocationName(0x80000000u | 0x7FFFFFu)), "") << "a word no name was kept under";
}

} // namespace
