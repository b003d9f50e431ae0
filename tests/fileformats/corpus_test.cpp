// Corpus round trip: every project package (*.vrf) and page file (*.vrd) of the corpus folder is opened, saved to a
// temporary folder, opened again and compared, then saved a second time: both saves must hold the same bytes.
// ORVANTA_CORPUS names another folder to run through the same check. A file that cannot be read reports its status
// and message; files named "damaged_*" must be refused that way. The date patterns are the ones the program sets up
// at start-up, so that the pages' date formats are read and written as in the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/dates.h"
#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "library/symbol_file.h"
#include "page_dump_testutil.h"
#include "platform/dialog.h"
#include "project_dump_testutil.h"
#include "render/fields.h"
#include "render/pdf_pages.h"
#include "shell/app_services.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"

namespace fs = std::filesystem;

namespace {

fs::path CorpusFolder() {
    const char* env = std::getenv("ORVANTA_CORPUS");
    return env && *env ? fs::path(env) : fs::path(TestSourceDir()) / "tests" / "corpus";
}

void FreshProject() {
    TestProjectOpen();
}

void CloseProject() {
    TestProjectClose();
}

std::string Message(OSStatusCode status, const fs::path& item) {
    ShortString title, text;
    GetMessageText(title, text, 5120 + status);
    ShortString name = ShortStringFrom(item.filename().string());
    PStringSubstitute(text, nullptr, &name);
    return "status " + std::to_string(status) + ": " + ShortStringToStd(text);
}

// The page's dump after it has been drawn once. Drawing a rail object records what each of its rails shows, and a
// save draws the page for its preview; drawing it first, as opening it in a window does, lets the comparison see
// the layout the preview records rather than the one the file happened to keep.
std::string DumpDrawnPage(GraphicRecord* g) {
    ReleaseRef(GraphicPageToPDFData(g, 0));
    return DumpPage(g);
}

// The same for a page of the open project as a save writes it, its computed texts stored (a date field, a label
// field): what the page shows on this system, not the text the file was written with on another. A date field in
// the short date of a system whose short date is "M/d/yy" shows "25.12.26" on one whose short date is "d.M.yy".
std::string DumpSavedPage(GraphicRecord* g, uint32_t page) {
    g->owner = int32_t(page);
    g->createDate = PgeGetCreate(page);
    g->modifyDate = PgeGetModify(page);
    GraphicRefreshFields(g);
    return DumpDrawnPage(g);
}

// Runs a read whose failure shows an alert, answering that alert so that nothing waits; an answer left unused is
// taken back.
template <class F> OSStatusCode Answered(F read) {
    AlertScript(1);
    OSStatusCode status = read();
    if (AlertScriptedLeft() > 0) AlertRun(AlertSpec{});
    return status;
}

// Where two saves (a file, or two package folders) differ; empty when they hold the same files and bytes.
std::string SaveDifference(const fs::path& first, const fs::path& second) {
    if (!fs::is_directory(first)) {
        std::string a = SavedBytes(first), b = SavedBytes(second);
        if (a == b) return {};
        size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
        return first.filename().string() + " differs at byte " + std::to_string(at) + ": \"" + a.substr(at, 40) +
               "\" / \"" + b.substr(at, 40) + "\"";
    }
    std::vector<std::string> names, others;
    for (const auto& e : fs::directory_iterator(first))
        names.push_back(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(second))
        others.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::sort(others.begin(), others.end());
    if (names != others) return "the saves hold different files";
    for (const std::string& name : names)
        if (std::string d = SaveDifference(first / name, second / name); !d.empty()) return d;
    return {};
}

// A symbol file: read, saved, read and saved again; both saves must hold the same bytes.
OSStatusCode CheckSymbol(const fs::path& item, const fs::path& scratch, std::string& problem) {
    SymbolRecord first{};
    OSStatusCode status = SymbolReadPath(item.string(), first, kSymbolReadLibrary);
    fs::path copy = scratch / "copy.vrs", again = scratch / "again.vrs";
    if (status == 0) status = SymbolSaveRecord(copy.string(), first);
    SymbolRecord back{};
    if (status == 0) status = SymbolReadPath(copy.string(), back, kSymbolReadLibrary);
    if (status == 0) status = SymbolSaveRecord(again.string(), back);
    if (status == 0) problem = SaveDifference(copy, again);
    SymbolRecordRelease(first);
    SymbolRecordRelease(back);
    return status;
}

// An article database, older versions included: opened from a copy (an older one leaves its former self beside
// it), saved, opened and saved again; both saves must hold the same bytes.
OSStatusCode CheckArticles(const fs::path& item, const fs::path& scratch, std::string& problem) {
    fs::path source = scratch / item.filename(), copy = scratch / "copy.vra", again = scratch / "again.vra";
    fs::copy_file(item, source);
    ArtFree();
    ArtSetURL(source.string());
    OSStatusCode status = ArtOpenDatabase();
    if (status == 0) {
        ArtSetURL(copy.string());
        status = ArtSaveFile(nullptr);
    }
    if (status == 0) {
        ArtFree();
        status = ArtOpenDatabase();
    }
    if (status == 0) {
        ArtSetURL(again.string());
        status = ArtSaveFile(nullptr);
    }
    if (status == 0) problem = SaveDifference(copy, again);
    ArtFree();
    artDatabase.file.clear();
    return status;
}

// Reads a file or package; the status.
OSStatusCode Check(const fs::path& item, const fs::path& scratch, std::string& problem) {
    bool damaged = item.filename().string().rfind("damaged_", 0) == 0;
    if (item.extension() == ".vrs" || item.extension() == ".vra") {
        OSStatusCode status =
            item.extension() == ".vrs" ? CheckSymbol(item, scratch, problem) : CheckArticles(item, scratch, problem);
        if (damaged && status == 0) problem = "a damaged file was read";
        return status;
    }
    if (item.extension() == ".vrd") {
        GraphicRecord* g = GraphicCreatePage(0, 0);
        OSStatusCode status = DocReadFile(item.string(), g);
        if (status == 0) {
            std::string first = DumpDrawnPage(g);
            fs::path copy = scratch / "copy.vrd";
            status = DocWriteFile(copy.string(), g);
            GraphicRecord* back = GraphicCreatePage(0, 0);
            if (status == 0) status = DocReadFile(copy.string(), back);
            if (status == 0 && DumpPage(back) != first)
                problem = "page differs after a save:\n" + first + "\n" + DumpPage(back);
            fs::path again = scratch / "again.vrd";
            if (status == 0) status = DocWriteFile(again.string(), back);
            if (status == 0 && problem.empty()) problem = SaveDifference(copy, again);
            GraphicDispose(back);
        }
        GraphicDispose(g);
        if (damaged && status == 0) problem = "a damaged file was read";
        return status;
    }
    FreshProject();
    OSStatusCode status = Answered([&] { return ProOpenMain(item.string()); });
    if (status == 0) {
        std::vector<std::string> pages;
        for (uint32_t i = 1; i <= PgeCount() && status == 0; ++i) {
            GraphicRecord* g = GraphicCreatePage(0, 0);
            status = Answered([&] { return DocReadPage(item.string(), g, PgeGetFileNumber(i)); });
            PgeSetView(i, g);
            pages.push_back(DumpSavedPage(g, i));
        }
        std::string project = DumpProject();
        // Every page is new to the copy below, so that the save gives each its file there.
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeSetFileNumber(i, 0);
        fs::path copy = scratch / "copy.vrf";
        fs::create_directories(copy);
        if (status == 0) status = ProSavePackage(copy.string(), 0);
        CloseProject();
        FreshProject();
        if (status == 0) status = Answered([&] { return ProOpenMain(copy.string()); });
        if (status == 0 && DumpProject() != project) problem = "project differs after a save";
        for (uint32_t i = 1; status == 0 && i <= PgeCount(); ++i) {
            GraphicRecord* g = GraphicCreatePage(0, 0);
            status = Answered([&] { return DocReadPage(copy.string(), g, PgeGetFileNumber(i)); });
            if (status == 0 && (i > pages.size() || DumpSavedPage(g, i) != pages[i - 1]))
                problem = "a page differs after a save";
            PgeSetView(i, g);
        }
        fs::path again = scratch / "again.vrf";
        fs::create_directories(again);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeSetFileNumber(i, 0);
        if (status == 0) status = ProSavePackage(again.string(), 0);
        if (status == 0 && problem.empty()) problem = SaveDifference(copy, again);
    }
    CloseProject();
    if (damaged && status == 0) problem = "a damaged package was read";
    return status;
}

// The date patterns of a start-up in the given language, put back afterwards.
class StartUpDates {
public:
    explicit StartUpDates(uint16_t language) {
        for (int i = 0; i < kDateFormatCount; ++i)
            saved_[i] = DateFormatTable[i];
        savedLanguage_ = UILanguages[0];
        UILanguages[0] = language;
        DateFormatTableInit();
    }
    ~StartUpDates() {
        for (int i = 0; i < kDateFormatCount; ++i)
            DateFormatTable[i] = saved_[i];
        UILanguages[0] = savedLanguage_;
    }

private:
    ShortString saved_[kDateFormatCount];
    uint16_t savedLanguage_;
};

} // namespace

TEST(Corpus, EveryFileSurvivesASaveAndAnOpen) {
    StartUpDates dates(kLanguageGerman);
    fs::path corpus = CorpusFolder();
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    TempFolder temp;
    fs::path scratch = temp.FsPath() / "scratch";
    std::vector<fs::path> items;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        std::string ext = entry.path().extension().string();
        if ((ext == ".vrf" && entry.is_directory()) ||
            (ext == ".vrd" && entry.is_regular_file() && entry.path().parent_path().extension() != ".vrf") ||
            ((ext == ".vrs" || ext == ".vra") && entry.is_regular_file()))
            items.push_back(entry.path());
    }
    std::sort(items.begin(), items.end());
    EXPECT_FALSE(items.empty());
    for (const fs::path& item : items) {
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        std::string problem;
        OSStatusCode status = Check(item, scratch, problem);
        bool damaged = item.filename().string().rfind("damaged_", 0) == 0;
        if (status != 0) std::cout << item.filename().string() << ": " << Message(status, item) << "\n";
        EXPECT_TRUE(problem.empty()) << item << ": " << problem;
        if (!damaged) {
            EXPECT_EQ(status, 0) << item << ": " << Message(status, item);
        }
    }
}

// The system's cairo keeps a few of its arrays when a PDF surface into which a PDF picture was drawn is finished (a
// page's preview holding a page picture): the leak check of the sanitizer run would report them against the save.
[[maybe_unused]] constexpr const char* kCairoPdfPictureLeak =
    "cairo keeps memory after finishing a PDF surface that holds a PDF picture; the plain run checks this package";

// A package a user sent, drawn on a system whose short date is "M/d/yy" from German frame templates, survives a
// save and an open under either language's start-up dates.
TEST(Corpus, TheStarDeltaPackageSurvivesASaveAndAnOpenInGermanAndEnglish) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << kCairoPdfPictureLeak;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << kCairoPdfPictureLeak;
#endif
#endif
    for (uint16_t language : {kLanguageGerman, kLanguageEnglish}) {
        SCOPED_TRACE(language);
        StartUpDates dates(language);
        TempFolder temp;
        fs::path scratch = temp.FsPath() / "scratch";
        fs::create_directories(scratch);
        std::string problem;
        EXPECT_EQ(Check(fs::path(TestFixturesDir()) / "star_delta.vrf", scratch, problem), 0);
        EXPECT_TRUE(problem.empty()) << problem;
    }
}

// Writes the small files of the default corpus with the program's own writers. Runs only when
// ORVANTA_WRITE_CORPUS names the folder to fill.
TEST(Corpus, GenerateTheDefaultCorpus) {
    const char* target = std::getenv("ORVANTA_WRITE_CORPUS");
    if (!target || !*target) GTEST_SKIP() << "ORVANTA_WRITE_CORPUS not set";
    fs::path out(target);
    fs::create_directories(out);
    GraphicRecord* page = MakeSamplePage();
    ASSERT_EQ(DocWriteFile((out / "sample_page.vrd").string(), page), 0);
    GraphicDispose(page);

    FreshProject();
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeSetFileNumber(i, 0);
        PgeSetView(i, MakeSamplePage());
    }
    fs::create_directories(out / "sample_project.vrf");
    ASSERT_EQ(ProSavePackage((out / "sample_project.vrf").string(), 0), 0);
    CloseProject();

    FreshProject();
    fs::create_directories(out / "empty_project.vrf");
    ASSERT_EQ(ProSavePackage((out / "empty_project.vrf").string(), 0), 0);
    CloseProject();

    SymbolRecord symbol{};
    BuildTestSymbol(symbol, 0x45544101, 0xD01, "Contactor", "K-1");
    ASSERT_EQ(SymbolSaveRecord((out / "sample_symbol.vrs").string(), symbol), 0);
    SymbolRecordRelease(symbol);

    ArtFree();
    ArtCreateTable();
    ArtIndexRebuild();
    const char* rows[][4] = {{"Contactors", "K-1", "Contactor 3 poles", "4711"},
                             {"Contactors", "K-2", "Contactor 4 poles", "4712"},
                             {"Motors", "M-100", "Motor 1.1 kW", "0815"}};
    for (int i = 0; i < 3; ++i) {
        int32_t r = ArtAppendRecord();
        ArtSetFlagsChar(r, 0);
        for (int f = 0; f < 4; ++f)
            ArtFillField(ShortStringFrom(rows[i][f]), r, f == 0 ? 2 : f + 3);
        ArtSetColorMark(r, uint8_t(i + 1));
    }
    ArtSetURL((out / "sample_articles.vra").string());
    std::vector<ArtColumn> header = {{2, 90, true}, {4 | 0x1000, 120, true}, {5, 200, true}, {11, 200, true}};
    ASSERT_EQ(ArtSaveFile(&header), 0);
    ArtFree();
    artDatabase.file.clear();
}
