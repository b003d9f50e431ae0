// Legacy documents: the tables read from the sizes of the directory into the older projects' reading record, the
// symbol kinds converted and checked against the library (with the question when they differ), the page file names,
// and the conversion into a package beside the document that never touches a folder of the user and leaves nothing
// behind when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "exchange/legacy_documents.h"
#include "fileformats/old_projects.h"
#include "fileformats/project_package.h"
#include "support/file_bytes.h"
#include "support/legacy_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Turns legacy document bytes into the older projects' reading record and into a package on disk,
// and checks both results. The tests either pass bytes through Parse and look into the tables with
// Count and Rec, or run LegacyImportToPackage on files the fixture writes into a temporary folder
// and compare the sorted folder listing. The question about differing symbol kinds goes to Ask,
// which notes its numbers in the shared gAsked and returns the answer set there. SetUp resets
// gAsked, so a test that wants a refusal must set the answer after it.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Callers pass the record to ProImportRelease when they are done with it, after a refused parse
// too.
OSStatusCode Parse(OldProjectRecord& r, const std::string& bytes) {
    return LegacyParseDocument(r, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A table begins with two 32-bit words, the number of records and the size of one record. A table
// that was not made counts as 0.
uint32_t Count(const OldProjectRecord& r, OldProjectTable t) {
    return r.tables[t] ? LoadU32(DataBytes(r.tables[t])) : 0;
}
// Records are numbered from 1 and start behind the 8 bytes of count and size: with records of 24
// bytes, record 3 begins at 8 + 24 * 2 = 56. The table must exist and k must lie within its count,
// as neither is checked here.
const uint8_t* Rec(const OldProjectRecord& r, OldProjectTable t, uint32_t k) {
    uint32_t size = LoadU32(DataBytes(r.tables[t]) + 4);
    return DataBytes(r.tables[t]) + 8 + size * (k - 1);
}

// The -1 in both counts stands for a question that was never asked, which a count of 0 could not
// show.
struct Asked {
    int32_t mismatches = -1, checked = -1;
    bool answer = true;
};
Asked gAsked;
bool Ask(int32_t mismatches, int32_t checked) {
    gAsked.mismatches = mismatches;
    gAsked.checked = checked;
    return gAsked.answer;
}

// The temporary folder is declared first because the paths below it are built from it, and members
// are initialised in the order of their declaration.
class LegacyDocuments : public ::testing::Test {
protected:
    TempFolder temp;
    std::string folder = temp.Path();
    std::string document = temp / "Motor";
    // Kept in memory so that tests can cut or change a copy of it, and can check that an import
    // left the file on disk as it was.
    std::string written = LegacyDocumentBytes(LegacySampleDocument());
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        gAsked = {};
        LegacySetConfirm(Ask);
        WriteBytes(document, written);
        // The page number fills three places behind the colon, padded with blanks, the same form
        // LegacyPageName gives.
        WriteBytes(temp / "Motor:  1", LegacyPageBytes(LegacySamplePage(1)));
        WriteBytes(temp / "Motor:  3", LegacyPageBytes(LegacySamplePage(3)));
    }
    void TearDown() override {
        // The callback is taken away again so that Ask does not stay installed for tests that run
        // later in the same program.
        LegacySetConfirm(nullptr);
        TestProjectClose();
    }
};

} // namespace

TEST(LegacyDocumentCodings, SymbolKinds) {
    // Each row holds the legacy kind, the tag's index and the expected kind. Only the low five
    // bits of the index count: 0x23 & 31 is 3, so 0x20 gives 0xB03. The legacy bit 0x80 adds
    // 0x1000 to the result, as 0x10 and 0x90 show with 0xC05 and 0x1C05. Kinds such as 0x41 ignore
    // the index.
    uint32_t cases[][3] = {
        {0x00, 5, 0},      {0x10, 5, 0xC05},    {0x1F, 5, 0xD05},  {0x90, 5, 0x1C05}, {0x9F, 5, 0x1D05},
        {0x15, 5, 5},      {0x20, 0x23, 0xB03}, {0xA0, 3, 0x1B03}, {0x30, 3, 0xA03},  {0xB0, 3, 0x1A03},
        {0x41, 9, 0x191},  {0x42, 9, 0x192},    {0x4E, 9, 0x900},  {0x4F, 9, 0x180},  {0xC1, 9, 0x1191},
        {0xC2, 9, 0x1192}, {0xCE, 9, 0x1900},   {0xCF, 9, 0x1180}, {0x45, 9, 0},      {0x53, 9, 0x1503},
        {0x50, 9, 0x1400}, {0x60, 9, 0x1300},   {0x70, 9, 0x1200},
    };
    for (auto& c : cases)
        EXPECT_EQ(LegacySymbolKind(c[0], c[1]), c[2]) << std::hex << c[0] << " " << c[1];
}

TEST(LegacyDocumentCodings, PageNamesFromTheTemplate) {
    // The number is set right-aligned into the last three places, so 42 gives "P/ 42". Of 1234
    // only 234 fits there; the thousands digit shows only when the template has a place for it
    // before the slash, as in "P0/  0".
    struct Case {
        const char* templ;
        int32_t number;
        const char* name;
    } cases[] = {
        {"P/  0", 7, "P/  7"},      {"P/  0", 42, "P/ 42"},        {"P/  0", 123, "P/123"}, {"P/  0", 1234, "P/234"},
        {"P0/  0", 1234, "P1/234"}, {"Motor:  0", 3, "Motor:  3"}, {"P/  0", 0, "P/  0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegacyPageName(c.templ, c.number), c.name) << c.templ << " " << c.number;
    // The way back cuts the name at the colon. Without a colon, or with nothing before it, there
    // is no document and the result is empty.
    EXPECT_EQ(LegacyDocumentOfPage("/x/Motor:  3"), "/x/Motor");
    EXPECT_EQ(LegacyDocumentOfPage("/x/Motor:123"), "/x/Motor");
    EXPECT_EQ(LegacyDocumentOfPage("/x/Motor_003"), "");
    EXPECT_EQ(LegacyDocumentOfPage("/x/:  3"), "");
}

TEST_F(LegacyDocuments, TheTablesAreReadIntoTheReadingRecord) {
    OldProjectRecord r{};
    ASSERT_EQ(Parse(r, written), kStatusOK);
    // A value above 2^31 - 1 would turn negative if it were read as signed, and 65535 on the next
    // line would do so as a signed 16-bit word.
    EXPECT_EQ(r.create, 3'000'000'000u);
    EXPECT_EQ(r.hide, 65535u);
    ASSERT_EQ(Count(r, kOldPages), 3u);
    const uint8_t* page = Rec(r, kOldPages, 1);
    EXPECT_EQ(LoadU16(page), 0x103);
    EXPECT_EQ(LoadU16(page + 16), 1);
    EXPECT_EQ(LoadU32(page + 20), 18u + 12);
    ASSERT_EQ(Count(r, kOldSym), 2u);
    const uint8_t* coil = Rec(r, kOldSym, 1);
    // Without a library every kind differs but is converted: the coil with its tag's index 1, 0xC00 + ('1' & 31).
    EXPECT_EQ(LoadU16(coil + 2), 0xC00 + ('1' & 31));
    EXPECT_EQ(LoadU16(coil + 4), 1);           // library word 0 names symbol 1
    EXPECT_EQ(int16_t(LoadU16(coil + 8)), -3); // the point's high byte, sign-extended
    EXPECT_EQ(LoadU16(coil + 10), 7);
    EXPECT_EQ(LoadU16(coil + 12), 1);               // page 1 is page record 1
    EXPECT_EQ(LoadU16(Rec(r, kOldSym, 2) + 12), 3); // page 3 is page record 3
    const uint8_t* tag = Rec(r, kOldKen, 1);
    // '1' is 0x31 and its low five bits are 0x11, so the tag's kind is 0x111 here. With a main
    // reference it takes that reference's kind instead, as TheRecordIsCompletedAfterTheKindCheck
    // shows.
    EXPECT_EQ(LoadU16(tag + 2), ('1' & 31) | 0x100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tag + 13), 3), "K 1"); // the "-" is taken out
    EXPECT_EQ(Count(r, kOldKle), 1u);
    EXPECT_EQ(LoadU16(Rec(r, kOldKle, 1)), 0);
    EXPECT_EQ(LoadU16(Rec(r, kOldKle, 1) + 2), 1);
    EXPECT_EQ(LoadU16(Rec(r, kOldTyp, 1)), 1);
    EXPECT_EQ(LoadU32(Rec(r, kOldTyp, 1) + 32), 5u);
    // Both symbols were compared and both differ, yet the parse goes on because Ask answers yes
    // unless a test changes it.
    EXPECT_EQ(gAsked.mismatches, 2);
    EXPECT_EQ(gAsked.checked, 2);
    ProImportRelease(r);
}

TEST_F(LegacyDocuments, EmptyNameTablesGetTheirDefaultsAndALaterPageRecordWins) {
    LegacyDocument d = LegacySampleDocument();
    d.tables[2] = {};
    d.tables[3] = {};
    LegacyAppend(d.tables[0], LegacyPageEntry(3, 3, 0, 0, 0, 0, 0)); // page 3 again, record 4
    OldProjectRecord r{};
    ASSERT_EQ(Parse(r, LegacyDocumentBytes(d)), kStatusOK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Rec(r, kOldAnl, 1) + 5), 6), "ANLAGE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Rec(r, kOldOrt, 1) + 5), 3), "ORT");
    // The second symbol lies on page 3, which the unchanged sample resolves to record 3; the
    // appended duplicate moves it to record 4.
    EXPECT_EQ(LoadU16(Rec(r, kOldSym, 2) + 12), 4);
    ProImportRelease(r);
}

TEST_F(LegacyDocuments, TheRecordIsCompletedAfterTheKindCheck) {
    LegacyDocument d = LegacySampleDocument();
    d.tables[4] = {};
    // Two heads of switchgear (legacy 0x90) of tag 1 with article type 1, and one whose tag index lies past the table
    // range the record can hold.
    LegacyAppend(d.tables[4], LegacySymbolEntry(0x90, 0, 12, 0, 7, 1, 0, 0, 1));
    LegacyAppend(d.tables[4], LegacySymbolEntry(0x90, 0, 14, 0, 9, 1, 0, 0, 1));
    LegacyAppend(d.tables[4], LegacySymbolEntry(0x90, 0, 16, 0, 9, 4000, 0, 0, 1));
    d.tables[11] = {};
    d.tables[11].variant = 1;
    LegacyAppend(d.tables[11], LegacyTypeEntry64(7, "3RT1015")); // a stored use count that is wrong
    OldProjectRecord r{};
    ASSERT_EQ(Parse(r, LegacyDocumentBytes(d)), kStatusOK);
    // The head's kind is 0x1C00 + 0x11 = 0x1C11. The mask on the tag's check removes the 0x1000,
    // which leaves 0xC11.
    uint16_t head = LoadU16(Rec(r, kOldSym, 1) + 2);
    EXPECT_EQ(head, 0x1C00 + ('1' & 31)) << "the kind converted from the tag's index character";
    EXPECT_EQ(LoadU16(Rec(r, kOldKen, 1) + 2), head & 0x0FFF) << "the tag takes its main reference's kind";
    // The 2 replaces the stored 7, and the reference cleared below is not part of it.
    EXPECT_EQ(LoadU16(Rec(r, kOldTyp, 1)), 2) << "the type counts the references that carry it";
    const uint8_t* cleared = Rec(r, kOldSym, 3);
    EXPECT_TRUE(std::all_of(cleared, cleared + 24, [](uint8_t b) { return b == 0; }))
        << "a tag index of 4000 clears the reference";
    ProImportRelease(r);
}

TEST_F(LegacyDocuments, DamagedDirectoriesAreRefused) {
    // Gives a copy of the sample with bytes overwritten from that offset on; the length stays the
    // same, so only the changed field can make it fail.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::string b = written;
        for (size_t k = 0; k < bytes.size(); ++k)
            b[at + k] = char(bytes[k]);
        return b;
    };
    // The directory starts at byte 256 with 16 bytes for an entry. The entry of table 4 thus
    // begins at 256 + 64 = 320, and the bytes changed at its offset 8 lie at 328. A table the
    // reader ignores must still fit into the file.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the header", written.substr(0, 400)},
        {"a table past the file", with(256 + 16 * 4 + 8, {0x00, 0x01, 0x00, 0x00})},
        {"the ignored table past the file", with(256 + 16 * 10 + 8, {0x7F, 0, 0, 0})},
        {"more pages than the table holds", with(256 + 2, {0x00, 0x09})},
        {"more symbols than the table holds", with(256 + 16 * 4 + 6, {0x00, 0x09})},
        {"more types than the table holds", with(256 + 16 * 11 + 6, {0x00, 0x02})},
        {"cut in the last table", written.substr(0, written.size() - 1)},
    };
    for (const Case& c : cases) {
        OldProjectRecord r{};
        EXPECT_EQ(Parse(r, c.bytes), kStatusFileDamaged) << c.what;
        ProImportRelease(r);
    }
}

TEST_F(LegacyDocuments, TheDocumentBecomesAPackageThatOpens) {
    std::string package;
    ASSERT_EQ(LegacyImportToPackage(document, package), kStatusOK);
    EXPECT_EQ(package, temp / "Motor.vrf/");
    // The sorting is by byte, so "QuickLook" comes before "main.vrm". The index lists three page
    // records, but only pages 1 and 3 have a file, so there is no 0002.vrd.
    EXPECT_EQ(Names(temp / "Motor.vrf"), (std::vector<std::string>{"0001.vrd", "0003.vrd", "QuickLook", "main.vrm"}));
    EXPECT_EQ(ReadBytes(document), written); // the legacy files stay as they were
    std::string index = ReadBytes(temp / "Motor.vrf/main.vrm");
    // The line breaks on both sides make a whole line match, so that "num 3" is not found in "num
    // 31".
    for (const char* line :
         {"\nPAGES 3\n", "\nnum 3\n", "\nidx a\n", "\nanl NORD\n", "\nort SCHRANK1\n", "\ntxt Seite1\n", "\ntx1 T2\n",
          "\nKENNZEICHEN 1\n", "\ntxt K1\n", "\nSYMBOLS 2\n", "\nans 1A\n", "\ntyp 3RT1015\n", "\ntxt Plant A\n"})
        EXPECT_NE(index.find(line), std::string::npos) << line;
    // Opening the result with the project's own reader proves more than the text search above: the
    // pages must be mapped and the symbols loaded.
    ASSERT_EQ(ProOpenMain(package), kStatusOK);
    EXPECT_NE(PgeMapGet(1), 0u);
    EXPECT_NE(PgeMapGet(3), 0u);
    EXPECT_EQ(SymRefCount(), 2u);
}

TEST_F(LegacyDocuments, PagesAreFoundInAFolderNamedLikeTheDocument) {
    // A document whose pages lie in a folder of its name: the document is found by that folder's page.
    fs::create_directory(temp / "docs");
    std::string doc = temp / "docs/Motor";
    fs::create_directory(temp / "docs/Motor");
    // In this layout the three-place number is the whole file name. The content does not matter,
    // as only the path is looked up.
    WriteBytes(temp / "docs/Motor/  1", "x");
    EXPECT_EQ(LegacyFindPage(doc, 1), temp / "docs/Motor/  1");
    EXPECT_EQ(LegacyFindPage(document, 3), temp / "Motor:  3");
}

TEST_F(LegacyDocuments, FailuresLeaveNoPackageAndTheUsersFolderUntouched) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        OSStatusCode status;
    } cases[] = {
        {"a missing page file", [&] { fs::remove(temp / "Motor:  3"); }, kStatusSilent},
        {"a page with a picture",
         [&] {
             LegacyPage p = LegacySamplePage(3);
             p.records.push_back(LegacyWithBlock(LegacyRec(13, 0, 0, 9, 9), {1}));
             WriteBytes(temp / "Motor:  3", LegacyPageBytes(p));
         },
         17},
        {"a damaged page", [&] { WriteBytes(temp / "Motor:  3", "short"); }, kStatusFileDamaged},
        {"a damaged document", [&] { WriteBytes(document, written.substr(0, 600)); }, kStatusFileDamaged},
        {"the user declines", [&] { gAsked.answer = false; }, kStatusCancel},
        {"no document", [&] { fs::remove(document); }, kStatusCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already run SetUp once, so the project is closed before it is
        // opened again. The new SetUp also restores files that the previous case removed or
        // damaged, and the answer it changed.
        TearDown();
        SetUp();
        c.arrange();
        // Listed after the case's own changes, so that a file the case removed does not count as a
        // difference.
        std::vector<std::string> before = Names(folder);
        // Filled beforehand to show that a failed import empties the path and does not merely
        // leave it alone.
        std::string package = "x";
        EXPECT_EQ(LegacyImportToPackage(document, package), c.status);
        EXPECT_EQ(package, "");
        EXPECT_EQ(Names(folder), before);
    }
    // A folder of the package's name is the user's: nothing is written into it or removed.
    fs::create_directory(temp / "Motor.vrf");
    WriteBytes(temp / "Motor.vrf/mine", "kept");
    std::string package;
    // The last case above removed the document, yet the status is not kStatusCannotOpen: the
    // package folder is checked before the document is opened.
    EXPECT_EQ(LegacyImportToPackage(document, package), kStatusPackageExists);
    EXPECT_EQ(Names(temp / "Motor.vrf"), std::vector<std::string>{"mine"});
    EXPECT_EQ(gAsked.mismatches, -1); // refused before anything was read
}
