// Page files as documents of the smaller editions: the reader by file version, an old page converted in place with
// its backup beside it (and what a failed conversion leaves), the document-wide words a page file carries into the
// shared project record, and the old pages' designation format.
#include "fileformats/page_document_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/project.h"
#include "fileformats/file_header.h"
#include "fileformats/old_pages.h"
#include "fileformats/page_file.h"
#include "platform/dialog.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

// The fullest edition writes the test's files; each test reads them as the edition it names.
class PageDocumentFiles : public ::testing::Test {
protected:
    TempFolder temp;
    // The preview maker given here returns null, so the pages these tests write carry no preview.
    // The edition is chosen before the project is opened.
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        DocSetPreviewMaker([](GraphicRecord*) -> DataBuffer* { return nullptr; });
    }
    // The fault hook, the preview maker and the edition are process-wide and would outlive the
    // test. A failed ASSERT returns from a test body before its own resets run, so they are undone
    // here, where GoogleTest still comes.
    void TearDown() override {
        OldConvertSetFault(nullptr);
        DocSetPreviewMaker(nullptr);
        TestProjectClose();
        EditionSet(Edition::Zarvo);
    }
    // A page file with two rectangles, page number and format as given.
    std::string WritePage(const std::string& name, int16_t number, uint16_t format = kPaperA3 | kPaperLandscape) {
        // Readers in these tests start from page 0 with format 0xFFFF, so a number or format found
        // there after a read can only have come from the file.
        GraphicHandle g = NewTestPage(uint16_t(number), format);
        ObjNewRect(g.get(), 10, 20, 100, 50, 0);
        ObjNewRect(g.get(), 200, 20, 100, 50, 0);
        std::string path = temp / name;
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the path. A failed write is therefore reported here, and the caller
        // still goes on with the path.
        EXPECT_EQ(DocWriteFile(path, g.get()), kStatusOK);
        return path;
    }
    std::string WriteOld(const std::string& name, const OldPageContent& content) {
        std::string path = temp / name;
        WriteBytes(path, OldPageFile(content));
        return path;
    }
    std::string WriteOld(const std::string& name) {
        std::string path = temp / name;
        WriteBytes(path, OldSamplePage(4));
        return path;
    }
    // Builds the name under which the conversion keeps the old file: "Motor_004" has its backup at
    // "*Motor_004" in the same folder.
    std::string Backup(const std::string& name) const { return temp / ("*" + name); }
    // Counts the live objects. Index entries are numbered from 1, and a deleted object keeps its
    // entry with the Deleted flag set, so the index count alone could be too high.
    static int32_t Objects(GraphicRecord* g) {
        int32_t n = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            if (!(ObjIndexEntry(g, i)->status & kStatusDeleted)) ++n;
        return n;
    }
};

TEST_F(PageDocumentFiles, ReadingTakesTodaysPagesConvertsOldOnesAndRefusesOtherVersions) {
    std::string page = WritePage("seven.vrd", 7);
    std::string other = temp / "other.vrd";
    {
        std::string bytes = ReadBytes(page);
        // Bytes 8 to 11 of the header hold the version. Four characters replace four, so every
        // later offset stays as written and the version is the sole difference from the good page.
        bytes.replace(8, 4, "v002");
        WriteBytes(other, bytes);
    }
    std::string empty = temp / "empty.vrd";
    WriteBytes(empty, "");
    // A picture renamed to the page file's extension is no page file of any version.
    std::string picture = temp / "picture.vrd";
    // The explicit length 16 is needed because the literal holds zero bytes, at which a plain C
    // string would end. With the 300 filler bytes the file is 316 bytes long, more than a page
    // file's 256-byte header, so it is not merely too short.
    WriteBytes(picture, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300, 'x'));
    // An empty path asks the loop to write a fresh old page for that case. Old pages cannot be
    // shared between cases, since a successful read converts the file in place and the next case
    // would find a current one.
    struct Case {
        const char* name;
        Edition edition;
        std::string path;
        OSStatusCode status;
        bool hasObjects;
    };
    // Old and unknown versions: the fullest edition keeps its one answer for every file it cannot read.
    const Case cases[] = {
        {"today's page", Edition::Dornel, page, kStatusOK, true},
        {"today's page, smallest edition", Edition::Fennik, page, kStatusOK, true},
        {"an old page", Edition::Dornel, "", kStatusOK, true},
        {"an old page, smallest edition", Edition::Fennik, "", kStatusOK, true},
        {"another version", Edition::Dornel, other, kStatusBadVersion, false},
        {"another version, smallest edition", Edition::Fennik, other, kStatusBadVersion, false},
        {"no such file", Edition::Dornel, temp / "missing.vrd", kStatusCannotOpen, false},
        {"an empty file", Edition::Dornel, empty, kStatusCannotOpen, false},
        {"a picture", Edition::Dornel, picture, kStatusCannotOpen, false},
        {"a picture, smallest edition", Edition::Fennik, picture, kStatusCannotOpen, false},
        {"a picture, fullest edition", Edition::Zarvo, picture, kStatusCannotOpen, false},
        {"an old page, fullest edition", Edition::Zarvo, "", kStatusCannotOpen, false},
        {"another version, fullest edition", Edition::Zarvo, other, kStatusCannotOpen, false},
    };
    // Numbers just the old pages, which gives old1, old2 and old3 for the three cases with an
    // empty path.
    int k = 0;
    for (const Case& c : cases) {
        std::string path = c.path.empty() ? WriteOld("old" + std::to_string(++k)) : c.path;
        EditionSet(c.edition);
        // Each case reads into its own empty page, so objects counted afterwards come from this
        // file alone, and a refused file must leave none.
        GraphicHandle g = NewTestPage(0, 0xFFFF);
        EXPECT_EQ(DocReadFile(path, g.get()), c.status) << c.name;
        EXPECT_EQ(Objects(g.get()) > 0, c.hasObjects) << c.name;
        EditionSet(Edition::Zarvo);
    }
}

TEST_F(PageDocumentFiles, ANewPageTakesNumberAndFormatFromItsFileAndAFailureIsToldAndGivesNone) {
    std::string page = WritePage("seven.vrd", 7, kPaperA3 | kPaperLandscape);
    EditionSet(Edition::Dornel);
    GraphicRecord* g = DocReadNewPage(page);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pageNumber, 7);
    EXPECT_EQ(g->pageFormat, kPaperA3 | kPaperLandscape);
    EXPECT_EQ(Objects(g), 2);
    // The record comes back as a plain pointer that the caller owns, so it is disposed by hand
    // here where other tests use GraphicHandle.
    GraphicDispose(g);

    std::string other = temp / "other.vrd";
    std::string bytes = ReadBytes(page);
    bytes.replace(8, 4, "v002");
    WriteBytes(other, bytes);
    // One file exists with a wrong version and the other does not exist, so both ways of failing
    // must return null and show an alert.
    for (const char* bad : {"other.vrd", "missing.vrd"}) {
        // Leaves one scripted reply waiting. The count falling to 0 afterwards proves that an
        // alert was run and took it.
        AlertScript(1);
        EXPECT_EQ(DocReadNewPage(temp / bad), nullptr) << bad;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << "the failure is told: " << bad;
        AlertSpec shown = AlertLastShown();
        EXPECT_NE((shown.message + shown.informative).find(bad), std::string::npos)
            << "the alert names the file: " << shown.message << " / " << shown.informative;
    }
}

TEST_F(PageDocumentFiles, AnOldPageIsConvertedInPlaceAndItsBackupKeptBesideIt) {
    std::string path = WriteOld("Motor_004");
    // Taken before the read, because the conversion puts a new file at this path and the backup
    // has to be compared with the original bytes.
    std::string old = ReadBytes(path);
    EditionSet(Edition::Dornel);
    GraphicHandle g = NewTestPage(0, 0xFFFF);
    ASSERT_EQ(DocReadFile(path, g.get()), kStatusOK);
    EXPECT_EQ(g->pageNumber, 4);
    EXPECT_EQ(Objects(g.get()), 4);
    EXPECT_EQ(ReadBytes(Backup("Motor_004")), old) << "the old file, untouched, under its backup name";
    EXPECT_EQ(FileReadVersion(path), kFileVersionText);
    std::string now = ReadBytes(path);
    // Stops the test if the file is shorter than a header, as substr throws when its start lies
    // beyond the end.
    ASSERT_GE(now.size(), size_t(kFileHeaderSize));
    EXPECT_EQ(now.substr(12, 4), "QRBD") << "written by the edition that converted it";

    // Opened again, the converted file is read as it is: no second backup, the first one unchanged.
    GraphicHandle again = NewTestPage(0, 0xFFFF);
    ASSERT_EQ(DocReadFile(path, again.get()), kStatusOK);
    EXPECT_EQ(Objects(again.get()), 4);
    EXPECT_EQ(ReadBytes(path), now);
    EXPECT_FALSE(std::filesystem::exists(temp / "**Motor_004"));
    EXPECT_EQ(ReadBytes(Backup("Motor_004")), old);
}

// Limits the size of every file this process writes, for the scope; a write past it fails instead of ending the
// process.
class FileSizeLimit {
public:
    // SIGXFSZ ends the process by default, so it is ignored before the limit is lowered; a write
    // past the limit then fails with an error the caller can handle.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Lowers the soft limit alone. An unprivileged process may raise that again up to the hard
        // limit, but could not restore a lowered hard limit.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit is lifted first, so that no write can meet it
    // once the old signal handling is back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly while another scope
    // still relies on its own.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(PageDocumentFiles, AConversionThatFailsLeavesTheOldFileWhereItWas) {
    struct Case {
        const char* name;
        bool limitWrites;
        // Stands in for a step of the conversion and returns its failure; null injects nothing.
        OldConvertFault fault;
    };
    const Case cases[] = {
        {"the new file cannot be written whole", true, nullptr},
        {"the new file cannot take the old one's name", false,
         [](const std::string&) -> OSStatusCode { return kStatusCannotRename; }},
    };
    int k = 0;
    for (const Case& c : cases) {
        std::string name = "Pump_00" + std::to_string(++k);
        std::string path = WriteOld(name);
        std::string old = ReadBytes(path);
        ASSERT_GT(old.size(), 400u);
        EditionSet(Edition::Dornel);
        OldConvertSetFault(c.fault);
        AlertScript(1);
        // Declared outside the inner block because the limit holds for the whole process. The
        // block ends it before the checks run, so their own output is not cut off.
        OSStatusCode status;
        {
            // Room for the header and the start of the page, not for all of it.
            FileSizeLimit limit(c.limitWrites ? 300 : RLIM_INFINITY);
            status = DocConvertFileInPlace(path);
        }
        OldConvertSetFault(nullptr);
        EditionSet(Edition::Zarvo);
        EXPECT_NE(status, kStatusOK) << c.name;
        EXPECT_EQ(AlertScriptedLeft(), 0u) << "the failure is told: " << c.name;
        EXPECT_EQ(ReadBytes(path), old) << c.name;
        EXPECT_FALSE(std::filesystem::exists(Backup(name))) << c.name;
        // Counts every entry whose name contains the page's name, which takes in the backup
        // "*Pump_001" and temporary files named after the page. The one allowed is the old file
        // itself.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temp.FsPath()))
            if (entry.path().filename().string().find(name) != std::string::npos) ++files;
        EXPECT_EQ(files, 1u) << "no temporary file is left: " << c.name;
    }
}

TEST_F(PageDocumentFiles, APageFileSetsTheDocumentWideWordsTheLastOneReadDecides) {
    struct Words {
        uint32_t option, connum, norm, bmk;
    };
    const Words first{0x2019, 1, 0, 0x4415}, second{0x918, 2, 1, 0x4012};
    // The writer takes these words from the shared project record, so they are set there before
    // the page is written. The record still holds them afterwards.
    auto write = [&](const std::string& name, const Words& w) {
        pro.option = w.option;
        pro.connum = w.connum;
        pro.norm = w.norm;
        ProSetBmkFlags(w.bmk);
        return WritePage(name, 1);
    };
    std::string a = write("a.vrd", first), b = write("b.vrd", second);
    auto expectWords = [&](const Words& w, const char* when) {
        EXPECT_EQ(pro.option, w.option) << when;
        EXPECT_EQ(pro.connum, w.connum) << when;
        EXPECT_EQ(pro.norm, w.norm) << when;
        EXPECT_EQ(pro.bmk, w.bmk) << when;
    };
    const Words zero{0, 0, 0, 0};
    // Written for its side effect: it zeroes the project's words, which otherwise still hold those
    // of b.vrd.
    write("reset.vrd", zero);

    // The fullest edition takes these words from its project only.
    GraphicHandle g0 = NewTestPage(0, 0xFFFF);
    ASSERT_EQ(DocReadFile(a, g0.get()), kStatusOK);
    expectWords(zero, "read by the fullest edition");

    for (Edition e : {Edition::Dornel, Edition::Fennik}) {
        EditionSet(e);
        GraphicHandle g1 = NewTestPage(0, 0xFFFF), g2 = NewTestPage(0, 0xFFFF);
        ASSERT_EQ(DocReadFile(a, g1.get()), kStatusOK);
        expectWords(first, "after the first page");
        ASSERT_EQ(DocReadFile(b, g2.get()), kStatusOK);
        expectWords(second, "after the second page");
        // Returns to the writing edition and zeroes the words again, so the second edition starts
        // from the same state as the first.
        EditionSet(Edition::Zarvo);
        write("reset.vrd", zero);
    }
}

TEST_F(PageDocumentFiles, AnOldPageBringsItsDesignationFormatIntoTheSharedRecord) {
    struct Case {
        int32_t code; // -1: the page has no format setting
        uint32_t before, after;
    };
    // In every row "before" differs from "after", so an import that left the flags alone would
    // fail each one. Code 0x414 gives 0x415 while 0x410 stays 0x410, and a page without the
    // setting turns 0x4415 into 0 instead of keeping it.
    const Case cases[] = {
        {1, 0x5, 0x4012}, {0x410, 0x5, 0x410},     {0x414, 0x5, 0x415}, {2, 0x4415, 0x4},
        {3, 0, 0x5},      {0x807, 0x4012, 0x4812}, {-1, 0x4415, 0},
    };
    int k = 0;
    for (const Case& c : cases) {
        OldPageContent content;
        content.kenFormat = c.code;
        std::string path = WriteOld("fmt" + std::to_string(++k), content);
        ProSetBmkFlags(c.before);
        EditionSet(Edition::Dornel);
        GraphicHandle g = NewTestPage(0, 0xFFFF);
        EXPECT_EQ(DocReadFile(path, g.get()), kStatusOK) << c.code;
        EditionSet(Edition::Zarvo);
        EXPECT_EQ(pro.bmk, c.after) << std::hex << c.code;
    }
    // The fullest edition leaves its project's flags alone.
    OldPageContent content;
    content.kenFormat = 1;
    std::string path = WriteOld("fmt-fullest", content);
    // Code 1 would turn 0x5 into 0x4012, as in the first row above, so 0x5 still standing after
    // the import shows that the flags were not touched.
    ProSetBmkFlags(0x5);
    OldPageImport page{};
    ASSERT_EQ(DocImportFile(path, page), kStatusOK);
    DocImportRelease(page);
    EXPECT_EQ(pro.bmk, 0x5u);
}

} // namespace
