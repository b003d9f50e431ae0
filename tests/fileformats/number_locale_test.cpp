// Numbers in files do not depend on the user's locale: under German and French locales, set up the way the
// program sets its locale at start-up, a page and a project are written to the same bytes as under the "C" locale
// and read back equal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/key_lines.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/locale.h"
#include "project_dump_testutil.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"

namespace {

namespace fs = std::filesystem;

// A file's body after its 256-byte header (whose date line is written in the user's locale on purpose); a page
// file from its HEADER on, after the preview.
std::string Body(const fs::path& p) {
    std::string bytes = ReadBytes(p);
    size_t at = bytes.find("\nHEADER\n");
    return at == std::string::npos ? bytes.substr(bytes.size() < 256 ? bytes.size() : 256) : bytes.substr(at);
}

struct Written {
    std::string pageBytes, pageRead, indexBytes, projectRead;
};

// Writes the sample page and the sample project into `folder` and reads both back.
Written WriteAndRead(const fs::path& folder) {
    Written out;
    fs::remove_all(folder);
    fs::create_directories(folder / "project.vrf");
    GraphicRecord* g = MakeSamplePage();
    EXPECT_EQ(DocWriteFile((folder / "page.vrd").string(), g), 0);
    GraphicDispose(g);
    out.pageBytes = Body(folder / "page.vrd");
    g = GraphicCreatePage(0, 0);
    EXPECT_EQ(DocReadFile((folder / "page.vrd").string(), g), 0);
    out.pageRead = DumpPage(g);
    GraphicDispose(g);

    std::string package = (folder / "project.vrf").string();
    TestProjectOpen();
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeSetFileNumber(i, 0);
        PgeSetView(i, MakeSamplePage());
    }
    EXPECT_EQ(ProSavePackage(package, 0), 0);
    TestProjectClose();
    out.indexBytes = Body(folder / "project.vrf" / "main.vrm");
    TestProjectOpen();
    EXPECT_EQ(ProOpenMain(package), 0);
    out.projectRead = DumpProject();
    TestProjectClose();
    return out;
}

// Puts the process back into the "C" locale of a test run however the test ends.
struct CLocaleAfterwards {
    ~CLocaleAfterwards() {
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
    }
};

} // namespace

TEST(NumbersInFiles, PagesAndProjectsAreWrittenAndReadAlikeUnderEveryLocale) {
    EditionSet(Edition::Zarvo);
    CLocaleAfterwards restore;
    fs::path root = fs::temp_directory_path() / ("orvanta_locale_" + std::to_string(getpid()));
    const Written reference = WriteAndRead(root);
    ASSERT_NE(reference.pageBytes.find(".5"), std::string::npos) << "the sample holds numbers with fractions";

    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        ASSERT_TRUE(LocaleStartUp()) << "scripts/install-deps generates this locale";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale writes decimal commas";
        EXPECT_EQ(KeyNumberFromText("20.5"), 20.5);
        EXPECT_EQ(KeyNumberFromText("-0.25e1"), -2.5);
        EXPECT_EQ(ShortStringView(DataFormatFloat(1.5f)), " 1.5");
        Written under = WriteAndRead(root);
        EXPECT_EQ(under.pageBytes, reference.pageBytes);
        EXPECT_EQ(under.pageRead, reference.pageRead);
        EXPECT_EQ(under.indexBytes, reference.indexBytes);
        EXPECT_EQ(under.projectRead, reference.projectRead);
    }
    fs::remove_all(root);
}
