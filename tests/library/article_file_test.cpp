// Article database file: the written text, reading it back, the older chunked versions and damaged or missing
// files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "fileformats/file_header.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "texts/text_lookup.h"

namespace {

// Checks the article database file from both sides: databases built in memory are saved and their
// text compared, and files made by the saver, by hand or by the older chunked builder are opened
// and read back by row and field. Everything goes through the global artDatabase, so the fixture
// empties it before and after each test. A test fills it with NewData and Add or with Open, and
// sets the path with ArtSetURL before saving. The last two tests cover when ArtEnsureLoaded reads
// a file, keeps what is in memory or reads again.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces a file that is already there. The stream closes on return, so the bytes are on disk
// before the next call opens the path.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Highest byte first whatever the machine's own order: 256 becomes 0, 0, 1, 0.
void PutBE32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

// An older chunked database: header, one 'pStr' chunk with the articles (32 strings each), and 'fEnd' unless left
// out.
std::vector<uint8_t> OldFile(uint32_t version, const std::vector<std::vector<std::pair<int, std::string>>>& articles,
                             bool withEnd = true) {
    // The vector starts as zeros of the header's size, and the header is then built in place. All
    // later parts are appended behind it.
    std::vector<uint8_t> bytes(kFileHeaderSize);
    FileBuildHeader(bytes.data(), kFileTypeArticles, version);
    // The payload opens with the number of strings per article, 32 as a big-endian value, followed
    // by the number of articles.
    std::vector<uint8_t> payload = {0, 0, 0, 32};
    PutBE32(payload, uint32_t(articles.size()));
    for (const auto& fields : articles) {
        // All 32 strings are written, so a field that was not given still takes one byte, its
        // length 0. Field numbers index this list directly and must stay below 32.
        std::vector<std::string> texts(32);
        for (const auto& [field, text] : fields)
            texts[size_t(field)] = text;
        for (const std::string& t : texts) {
            // One length byte, then the characters: "K-1" becomes 3, K, -, 1. A text must not
            // exceed 255 bytes, or the length would wrap.
            payload.push_back(uint8_t(t.size()));
            payload.insert(payload.end(), t.begin(), t.end());
        }
    }
    // A chunk's length counts its own length and tag, hence the 8. One article with the single
    // text "K" has a payload of 8 + 32 + 1 = 41 bytes, so 49 is written.
    PutBE32(bytes, uint32_t(payload.size() + 8));
    PutBE32(bytes, FourCC("pStr"));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (withEnd) {
        // The end chunk has no payload, so its length is just the 8 bytes of length and tag.
        PutBE32(bytes, 8);
        PutBE32(bytes, FourCC("fEnd"));
    }
    return bytes;
}

// Gives each test an empty global database and a folder of its own.
class ArticleFile : public ::testing::Test {
protected:
    TempFolder folder;
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // ArtFree drops the articles but leaves the path and the column settings, so these are cleared
    // here. A width left over from one test would otherwise win over the width in the next test's
    // file.
    static void Reset() {
        ArtFree();
        artDatabase.file.clear();
        std::fill(std::begin(artDatabase.columnWidths), std::end(artDatabase.columnWidths), 0);
        std::fill(std::begin(artDatabase.columnFlags), std::end(artDatabase.columnFlags), 0);
    }
    // Returns the record, not a display row: colour marks are set by record, while At takes a row.
    // The status character is written before the fields, with no colour and no mark.
    static int32_t Add(std::initializer_list<std::pair<int, std::string>> fields) {
        int32_t record = ArtAppendRecord();
        ArtSetFlagsChar(record, 0);
        for (auto& [field, text] : fields)
            ArtFillField(S(text), record, field);
        return record;
    }
    // The index is rebuilt after the table is made, so that it matches the new, empty table.
    static void NewData() {
        ArtCreateTable();
        ArtIndexRebuild();
    }
    // Rows count from 1 in display order, and a field without text gives an empty string.
    static std::string At(int32_t index, int32_t field) {
        ShortString s;
        ArtGetFieldAt(s, index, field);
        return Str(s);
    }
    // Loads the file as the database; the status.
    static OSStatusCode Open(const std::string& path) {
        // Freeing first makes sure that what a test sees afterwards came from the file and not
        // from the data it had just saved.
        ArtFree();
        ArtSetURL(path);
        return ArtOpenDatabase();
    }
};

TEST_F(ArticleFile, WritesSectionsInTheirOrder) {
    NewData();
    int32_t first = Add({{4, "K-1"}, {5, "Contactor"}});
    ArtSetColorMark(first, 3);
    // The fields are given as 4, 7, 2 but expected in the file as gru, typ, her: the writer goes
    // by field number, not by the order of filling.
    Add({{4, "Q-2"}, {7, "Maker"}, {2, "Relays"}});
    // Four columns go in and two lines are expected, typ and bez. The 0x1000 bit does not hinder
    // finding the field's code, and 120.7 is cut to 120.
    std::vector<ArtColumn> header = {{4 | 0x1000, 120.7f, true}, {5, 80, false}, {1, 10, true}, {11, 200, true}};
    std::string path = folder / "two.vra";
    ArtSetURL(path);
    ASSERT_EQ(ArtSaveFile(&header), kStatusOK);
    std::string text = ReadText(path);
    // Stops the test here if the file is too short, because substr throws when it starts behind
    // the end.
    ASSERT_GT(text.size(), size_t(kFileHeaderSize));
    EXPECT_EQ(text.substr(kFileHeaderSize), "COLUMNS 3\n"
                                            "typ 120 5\n"
                                            "bez 80 0\n"
                                            "END\n"
                                            "ARTICLES 2\n"
                                            "Art 1\n"
                                            "tag gn\n"
                                            "typ K-1\n"
                                            "bez Contactor\n"
                                            "End\n"
                                            "Art 2\n"
                                            "gru Relays\n"
                                            "typ Q-2\n"
                                            "her Maker\n"
                                            "End\n"
                                            "END\n"
                                            "EOF\n");
    EXPECT_EQ(FileReadVersion(path), kFileVersionText);
}

// The file of the case above, laid out here byte by byte, read field by field: the reader is checked against the
// format, not against what the writer makes.
TEST_F(ArticleFile, AFileLaidOutByHandIsReadFieldByField) {
    // Length 256 big-endian, type 'eArt', version 'v100', the writing edition, LF, no text lines, LF at byte 255.
    std::string file(256, '\0');
    // The length 16 must be given, since the literal starts with a zero byte and would otherwise
    // end there. The bytes 0, 0, 1, 0 are 256, the size of this header.
    file.replace(0, 16, std::string("\0\0\1\0eArtv100QRBZ", 16));
    file[16] = '\n';
    file[255] = '\n';
    file += "COLUMNS 2\n"
            "typ 120 5\n"
            "bez 80 0\n"
            "END\n"
            "ARTICLES 2\n"
            "Art 1\n"
            "tag gn\n"
            "typ K-1\n"
            "bez Contactor\n"
            "End\n"
            "Art 2\n"
            "gru Relays\n"
            "typ Q-2\n"
            "her Maker\n"
            "End\n"
            "END\n"
            "EOF\n";
    std::string path = folder / "by_hand.vra";
    WriteBytes(path, std::vector<uint8_t>(file.begin(), file.end()));
    ASSERT_EQ(Open(path), kStatusOK);
    ASSERT_EQ(ArtIndexCount(), 2);
    struct Case {
        int32_t row, field;
        const char* text;
    };
    // The rows with an empty text check that a field missing from an article's lines reads as
    // empty and does not take over a neighbour's value.
    const Case cases[] = {
        {1, 4, "K-1"}, {1, 5, "Contactor"}, {1, 2, ""}, {2, 2, "Relays"}, {2, 4, "Q-2"}, {2, 7, "Maker"}, {2, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.row, c.field), c.text) << "row " << c.row << ", field " << c.field;
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(1)), 3) << "gn";
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(2)), 0);
    EXPECT_EQ(artDatabase.columnWidths[4], 120);
    EXPECT_EQ(artDatabase.columnFlags[4], 5);
    EXPECT_EQ(artDatabase.columnWidths[5], 80);
    // Reading a file of the current version is not a change, so nothing would ask to be saved.
    EXPECT_EQ(artDatabase.flags & kArtModified, 0u);
}

TEST_F(ArticleFile, RoundTripKeepsFieldsColoursAndOrder) {
    NewData();
    for (int i = 0; i < 40; ++i) {
        int32_t r = Add({{4, "T" + std::to_string(i)}, {5, "Denotation " + std::to_string(i)}, {27, "4006381333931"}});
        // The marks run from 0 to 4, so articles without a colour are part of the round trip too.
        ArtSetColorMark(r, uint8_t(i % 5));
    }
    // Display order differs from the order of adding: the file follows the rows.
    ArtIndexRemove(1);
    // The first record lies directly behind the array's header, so the header's size is also its
    // record. It leaves row 1 and comes back as row 40, which gives the order T1 to T39, then T0.
    ArtIndexInsert(kRecordArrayHeaderSize, 40);
    std::string path = folder / "many.vra";
    ArtSetURL(path);
    // Without a column list the articles are saved all the same.
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    ASSERT_EQ(Open(path), kStatusOK);
    ASSERT_EQ(ArtIndexCount(), 40);
    EXPECT_EQ(At(1, 4), "T1");
    EXPECT_EQ(At(40, 4), "T0");
    EXPECT_EQ(At(40, 27), "4006381333931");
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(3)), 3); // T3
    EXPECT_EQ(artDatabase.flags & kArtModified, 0u);
}

TEST_F(ArticleFile, LongFieldsAreCutAndEmptyDatabasesStayEmpty) {
    NewData();
    // 255 bytes is the most a short string can hold. After saving and loading, 250 of them are
    // left.
    Add({{5, std::string(255, 'x')}});
    std::string path = folder / "long.vra";
    ArtSetURL(path);
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    ASSERT_EQ(Open(path), kStatusOK);
    EXPECT_EQ(At(1, 5), std::string(250, 'x'));

    // Starts over with an empty table. The path is still set, so the save below replaces the long
    // file.
    NewData();
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    EXPECT_NE(ReadText(path).find("ARTICLES 0\nEND\nEOF\n"), std::string::npos);
    ASSERT_EQ(Open(path), kStatusOK);
    // An empty database still has its table, which sets it apart from a failed load, where the
    // pointer is null.
    EXPECT_NE(artDatabase.articles, nullptr);
    EXPECT_EQ(ArtIndexCount(), 0);
}

TEST_F(ArticleFile, ColumnWidthsAreTakenOnceAndUnknownColoursIgnored) {
    std::vector<uint8_t> bytes(kFileHeaderSize);
    FileBuildHeader(bytes.data(), kFileTypeArticles, kFileVersionText);
    // The column xyz and the colour violet are unknown. Both are passed over, and reading goes on
    // with the lines behind them.
    std::string body = "COLUMNS 2\ntyp 120 5\nxyz 3 4\nEND\nARTICLES 1\nArt 1\ntag violet\ntyp A\nEnd\nEND\nEOF\n";
    bytes.insert(bytes.end(), body.begin(), body.end());
    std::string path = folder / "columns.vra";
    WriteBytes(path, bytes);
    ASSERT_EQ(Open(path), kStatusOK);
    EXPECT_EQ(artDatabase.columnWidths[4], 120);
    EXPECT_EQ(artDatabase.columnFlags[4], 5);
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(1)), 0);
    std::string second = body;
    second.replace(second.find("120"), 3, "333");
    // Cuts back to the bare header so that the second body can follow it, identical except for the
    // width 333 in place of 120.
    bytes.resize(kFileHeaderSize);
    bytes.insert(bytes.end(), second.begin(), second.end());
    WriteBytes(path, bytes);
    ASSERT_EQ(Open(path), kStatusOK);
    // The width survives the ArtFree inside Open, and a width that is already set is not
    // overwritten by a file. Only Reset brings it back to 0.
    EXPECT_EQ(artDatabase.columnWidths[4], 120);
}

TEST_F(ArticleFile, OlderVersionsConvertOnLoading) {
    // The number that the oldest version stores as hex text must lead to a known symbol, or the
    // expected code below would mean nothing.
    uint32_t id = SymbolConvertID(0x2A05);
    ASSERT_NE(id, 0u);
    struct Case {
        const char* name;
        uint32_t version;
        std::string sym;
        bool modified;
    } cases[] = {
        {"v001 hex symbol number", kFileVersionOld1, Str(SymbolGetCode(id)), true},
        {"v002 symbol code kept", kFileVersionOld2, "2A05", false},
    };
    // Both files hold the text 2A05 in field 23. Version 1 turns it into the symbol's code and
    // marks the database as modified, since memory now differs from the file; version 2 keeps it
    // and stays unmodified.
    for (const Case& c : cases) {
        std::string path = folder / (std::string(c.name) + ".vra");
        // The second article has no symbol, which checks that an empty field 23 does not upset the
        // conversion or the articles after it.
        WriteBytes(path, OldFile(c.version, {{{4, "K-1"}, {23, "2A05"}}, {{4, "K-2"}}}));
        ASSERT_EQ(Open(path), kStatusOK) << c.name;
        ASSERT_EQ(ArtIndexCount(), 2) << c.name;
        EXPECT_EQ(At(1, 23), c.sym) << c.name;
        EXPECT_EQ(At(2, 4), "K-2") << c.name;
        EXPECT_EQ((artDatabase.flags & kArtModified) != 0, c.modified) << c.name;
        // Every article has its status character, so that colours can be set.
        ArtSetColorMark(ArtRecordAt(2), 4);
        EXPECT_EQ(ArtGetColorMark(ArtRecordAt(2)), 4) << c.name;
    }
    // The file as it was stays beside it under the articles' name.
    ShortString articles;
    // The copy's name is built from the program's own text, so the test looks it up instead of
    // spelling it out.
    GetFileDialogText(articles, 10, 4);
    EXPECT_TRUE(std::filesystem::exists(folder / ("*" + Str(articles) + ".vra")));
}

TEST_F(ArticleFile, BadFilesAreRefusedAndForgotten) {
    std::string truncated = folder / "truncated.vra";
    {
        std::vector<uint8_t> bytes(kFileHeaderSize);
        FileBuildHeader(bytes.data(), kFileTypeArticles, kFileVersionText);
        // Ends within the article, before its End line and the lines that close the file.
        std::string body = "ARTICLES 1\nArt 1\ntyp A\n";
        bytes.insert(bytes.end(), body.begin(), body.end());
        WriteBytes(truncated, bytes);
    }
    std::string unterminated = folder / "unterminated.vra";
    {
        std::vector<uint8_t> bytes(kFileHeaderSize);
        FileBuildHeader(bytes.data(), kFileTypeArticles, kFileVersionText);
        // The closing EOF line is broken off after two letters, though the article section before
        // it is complete.
        std::string body = "ARTICLES 0\nEND\nEO";
        bytes.insert(bytes.end(), body.begin(), body.end());
        WriteBytes(unterminated, bytes);
    }
    std::string newer = folder / "newer.vra";
    {
        std::vector<uint8_t> bytes(kFileHeaderSize);
        FileBuildHeader(bytes.data(), kFileTypeArticles, FourCC("v200"));
        WriteBytes(newer, bytes);
    }
    std::string noEnd = folder / "noend.vra";
    WriteBytes(noEnd, OldFile(kFileVersionOld2, {{{4, "K"}}}, false));
    std::string shortTable = folder / "shorttable.vra";
    {
        // Offset 8 + 7 behind the header skips the chunk's length and tag and lands on the last
        // byte of the big-endian article count, turning 1 into 100. The file's size and the
        // chunk's length stay true.
        std::vector<uint8_t> bytes = OldFile(kFileVersionOld2, {{{4, "K"}}});
        // The chunk promises a hundred articles but holds one.
        bytes[kFileHeaderSize + 8 + 7] = 100;
        WriteBytes(shortTable, bytes);
    }
    struct Case {
        std::string path;
        OSStatusCode status;
    } cases[] = {
        {truncated, kStatusFileDamaged}, {unterminated, kStatusFileDamaged},          {newer, kStatusBadVersion},
        {noEnd, kStatusFileDamaged},     {folder / "missing.vra", kStatusCannotOpen},
    };
    // A refused file must leave neither articles nor a path behind. Otherwise a later save could
    // write to a file that was never read.
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.path), c.status) << c.path;
        EXPECT_EQ(artDatabase.articles, nullptr) << c.path;
        EXPECT_TRUE(artDatabase.file.empty()) << c.path;
    }
    // Unlike the files above this one is accepted: the one article that is there is kept, and the
    // count follows what was read, not what was promised.
    ASSERT_EQ(Open(shortTable), kStatusOK);
    EXPECT_EQ(ArtIndexCount(), 1);
    EXPECT_EQ(ArtRecordCount(), 1);
    EXPECT_EQ(At(1, 4), "K");
}

TEST_F(ArticleFile, AFailedSaveKeepsTheFormerFileAndTheModifiedMark) {
    NewData();
    Add({{4, "A"}});
    std::string path = folder / "kept.vra";
    ArtSetURL(path);
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    std::string before = ReadText(path);
    Add({{4, "B"}});
    artDatabase.flags |= kArtModified;
    // The folder does not exist, so the file cannot be created, and the modified mark must outlast
    // the attempt.
    ArtSetURL(folder / "no such folder/kept.vra");
    EXPECT_EQ(ArtSaveFile(nullptr), kStatusCannotCreate);
    EXPECT_NE(artDatabase.flags & kArtModified, 0u);
    ArtSetURL(path);
    // A read-only folder forbids new files but not writing into the existing one. The status
    // expected below therefore holds only as long as saving starts by creating a file in the
    // folder.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
    OSStatusCode status = ArtSaveFile(nullptr);
    // The permissions are restored before any check, so that the folder can still be cleaned up
    // when the test skips or fails.
    chmod(folder.Path().c_str(), 0755);
    // File permissions do not stop the super-user, so the save would succeed and the checks below
    // would not apply.
    if (geteuid() == 0) GTEST_SKIP() << "the super-user writes into read-only folders";
    EXPECT_EQ(status, kStatusCannotCreate);
    EXPECT_NE(artDatabase.flags & kArtModified, 0u);
    EXPECT_EQ(ReadText(path), before);
    artDatabase.file.clear();
    // With an empty path there is nowhere to save to, and the save says so even though articles
    // are in memory.
    EXPECT_EQ(ArtSaveFile(nullptr), kStatusNoDatabase);
}

} // namespace

// A run starts without a chosen database: the first user of the article data reads the one the preferences
// remember, a database chosen in the run wins, and at quit the chosen one is remembered while a run that chose none
// (or whose remembered file was missing) keeps the remembered one for the next run.
TEST_F(ArticleFile, TheRememberedDatabaseIsReadOnDemandAndKeptAtQuit) {
    // The remembered file gets one article and the chosen one two, so the row count alone tells
    // later which of them was read.
    NewData();
    Add({{4, "K-1"}});
    std::string remembered = folder / "remembered.vra";
    ArtSetURL(remembered);
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    Add({{4, "Q-2"}});
    std::string chosen = folder / "chosen.vra";
    ArtSetURL(chosen);
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    Reset();
    uint32_t saved = prf.PrfArticleURL;
    prf.PrfArticleURL = 0;
    // The preferences are global as well. The guard runs even when an ASSERT leaves the test
    // early, and it releases the URL the test made before putting the former one back.
    AtScopeEnd restore([&] {
        PrfURLRelease(prf.PrfArticleURL);
        prf.PrfArticleURL = saved;
    });

    EXPECT_EQ(ArtEnsureLoaded(), kStatusNoDatabase) << "nothing chosen, nothing remembered";
    ArtCloseDatabase();
    EXPECT_EQ(prf.PrfArticleURL, 0u);

    prf.PrfArticleURL = PrfURLCreate(remembered);
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(ArtIndexCount(), 1);
    EXPECT_EQ(artDatabase.file, remembered);
    // The table's address serves as its identity: an unchanged pointer shows that the second call
    // did not load again.
    const PStringTable* read = artDatabase.articles;
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(artDatabase.articles, read) << "kept for the next user, not read again";
    ArtCloseDatabase();
    EXPECT_EQ(PrfURLGetPath(prf.PrfArticleURL), remembered);

    // Emptying the database stands for a new run in which nothing was chosen. Closing must then
    // leave the preference alone instead of storing an empty path.
    Reset();
    ArtCloseDatabase();
    EXPECT_EQ(PrfURLGetPath(prf.PrfArticleURL), remembered) << "a run that chose none keeps it";

    Reset();
    ArtSetURL(chosen);
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(ArtIndexCount(), 2) << "the chosen database wins";
    ArtCloseDatabase();
    EXPECT_EQ(PrfURLGetPath(prf.PrfArticleURL), chosen);

    // The preference still points to the chosen file, which is now deleted. The load fails and
    // clears the database, but the preference must outlive that.
    Reset();
    std::filesystem::remove(chosen);
    EXPECT_EQ(ArtEnsureLoaded(), kStatusCannotOpen) << "a remembered file that is gone";
    EXPECT_EQ(artDatabase.articles, nullptr);
    EXPECT_TRUE(artDatabase.file.empty());
    ArtCloseDatabase();
    EXPECT_EQ(PrfURLGetPath(prf.PrfArticleURL), chosen) << "asked for again in the next run";
}

// The master data is read once and kept from one user to the next while its file stays as it was; a file written
// or replaced since (by another run, a copy, an editor) is read again by the next user, unless the data in memory
// holds changes of its own; a file saved from memory counts as read.
TEST_F(ArticleFile, TheMasterDataIsKeptWhileItsFileIsUnchangedOnDisk) {
    NewData();
    Add({{4, "K-1"}});
    std::string path = folder / "master.vra";
    ArtSetURL(path);
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    const PStringTable* saved = artDatabase.articles;
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(artDatabase.articles, saved) << "saved from memory: the file holds what memory holds";
    // Frees the articles and keeps the path, so the next call has to read the file.
    ArtFree();
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    const PStringTable* read = artDatabase.articles;
    EXPECT_EQ(ArtFindRecord(S("K-1"), kArtFieldType) != 0, true);
    for (int use = 0; use < 3; ++use) {
        ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
        EXPECT_EQ(artDatabase.articles, read) << "use " << use;
    }
    // Another run writes two articles into the file; its time of writing moves on.
    std::string one = ReadText(path);
    // Goes into the data in memory, which is then saved under another name. The file at the first
    // path still holds one article.
    Add({{4, "Q-2"}});
    std::string two = folder / "two.vra";
    ArtSetURL(two);
    ASSERT_EQ(ArtSaveFile(nullptr), kStatusOK);
    ArtFree();
    ArtSetURL(path);
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    read = artDatabase.articles;
    std::filesystem::copy_file(two, path, std::filesystem::copy_options::overwrite_existing);
    // Moves the time on by two seconds, because the copy could otherwise carry the same time stamp
    // as the file read a moment ago and pass for unchanged.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(ArtIndexCount(), 2) << "the file changed on disk: read again";
    EXPECT_NE(ArtFindRecord(S("Q-2"), kArtFieldType), 0);
    // Changes made in memory are not dropped for a newer file.
    artDatabase.flags |= kArtModified;
    const PStringTable* edited = artDatabase.articles;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // time is set in the next line.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << one;
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(4));
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(artDatabase.articles, edited) << "the changes in memory stay";
    // The file now holds one article and memory two. With the mark gone nothing protects the data
    // in memory, and the next call takes the file.
    artDatabase.flags &= ~kArtModified;
    ASSERT_EQ(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(ArtIndexCount(), 1) << "without them the file is read again";
    // A file that is gone leaves no data behind it.
    std::filesystem::remove(path);
    EXPECT_NE(ArtEnsureLoaded(), kStatusOK);
    EXPECT_EQ(artDatabase.articles, nullptr);
}
