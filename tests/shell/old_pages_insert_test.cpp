// Old binary pages opened as pages of the project: converted through a private temporary folder, shown under the
// page number asked for, and failures told with the conversion's message and the file's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "shell/page_actions.h"
#include "support/old_file_writer.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

// The low byte of each index kind equals the opcode of its item: 0xA2 is 162, 0xA4 is 164, 0xAE is
// 174. The insertion test reads these bytes back after the conversion.
OldPageContent ThreeObjects() {
    OldPageContent s;
    s.objects = {
        {0xA2, "line", OldItem(162, BigBytes{}.Fixed(8).Fixed(8).Fixed(108).Fixed(8)), {}},
        {0xA4, "rect", OldRectItem(164, 100, 100, 40, 20), {}},
        {0xAE, "text", OldRectItem(174, 200, 300, 80, 20, BigBytes{}.U16(0).U16(0).PStr("Old text")), {}},
    };
    return s;
}

// The old files are written to one folder and TMPDIR points at the other, so an empty second
// folder after an insertion shows that the conversion removed its own files.
class OldPagesInsert : public ProjectTest {
protected:
    TempFolder folder;
    TempFolder tmp;
    // Empty stands for a variable that was not set; TearDown then removes TMPDIR instead of
    // restoring it.
    std::string savedTmp;
    // The failure test looks for English words in the alert.
    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
    void SetUp() override {
        ProjectTest::SetUp();
        // The conversion's own temporary folder goes where the system's temporary files go.
        if (const char* t = std::getenv("TMPDIR")) savedTmp = t;
        setenv("TMPDIR", tmp.Path().c_str(), 1);
    }
    void TearDown() override {
        if (savedTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", savedTmp.c_str(), 1);
        ProjectTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

} // namespace

TEST_F(OldPagesInsert, AnOldPageBecomesThePageAskedFor) {
    std::string old = OldPageFile(ThreeObjects());
    std::string path = Write("Old page.vrd", old);
    ASSERT_EQ(PageInsertFile(path, 3), kStatusOK);
    // The map gives 0 for a number without a page, so this has to be checked before the view is
    // fetched.
    uint32_t page = PgeMapGet(3);
    ASSERT_NE(page, 0u);
    GraphicRecord* g = PgeGetView(page);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pageNumber, 3);
    ASSERT_EQ(ObjIndexCount(g), 3);
    // Only the low byte holds the kind; the mask drops the other status bits.
    EXPECT_EQ(ObjIndexEntry(g, 1)->status & 0xFF, 0xA2u);
    EXPECT_EQ(ObjIndexEntry(g, 3)->status & 0xFF, 0xAEu);
    EXPECT_EQ(g->res, 90) << "old pages keep their 90 units per inch";
    // The old file stays as it was, and the conversion left nothing behind.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    EXPECT_FALSE(std::filesystem::exists(folder / "TempFile.vrd"));
}

TEST_F(OldPagesInsert, FailuresAreToldWithTheConversionMessageAndTheName) {
    std::string good = OldPageFile(ThreeObjects());
    // The tag stands four bytes into its chunk, so this is the chunk's start. The byte changed
    // below is number 15 from there, the last and lowest of a big-endian field at offset 12.
    size_t index = good.find("gObj") - 4;
    std::string damaged = good;
    damaged[index + 12 + 3] = 99; // more entries than the chunk holds
    OldPageContent pictures = ThreeObjects();
    // This page is still made and returns kStatusOK, but the user gets an alert as well.
    pictures.extensions.push_back({"xPic", 1, {1, 2, 3}});
    struct Case {
        std::string file;
        OSStatusCode status;
        bool paged; // the page is made
    } cases[] = {
        {Write("Damaged.vrd", damaged), kStatusSilent, false},
        {Write("Pictures.vrd", OldPageFile(pictures)), kStatusOK, true},
    };
    // Each case has its own page number, 5 and then 6, so a page from one case cannot pass for the
    // result of another.
    int32_t number = 5;
    for (const Case& c : cases) {
        std::string name = c.file.substr(c.file.rfind('/') + 1);
        // One scripted answer is laid out per case; none left afterwards means that the alert came
        // up.
        AlertScript(1);
        EXPECT_EQ(PageInsertFile(c.file, number), c.status) << name;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << name << ": the user is told";
        AlertSpec shown = AlertLastShown();
        EXPECT_NE(shown.message.find("Convert document"), std::string::npos) << shown.message;
        EXPECT_NE(shown.message.find(name), std::string::npos) << shown.message;
        EXPECT_EQ(PgeMapGet(uint32_t(number)) != 0, c.paged) << name;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << name;
        ++number;
    }
}
