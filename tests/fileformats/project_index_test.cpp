// Project index main.vrm: sections in order, a full project saved and opened again with every table equal, the
// same bytes on a second save, and damaged indexes refused with a status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/names.h"
#include "core/page_table.h"
#include "core/pending_texts.h"
#include "core/project.h"
#include "core/project_tables.h"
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

// The open project is global, so each test starts with a fresh one and a folder of its own. Tests
// that need several projects pair Close() and Fresh() themselves. Some end with the project
// already closed, so TestProjectClose has to accept a second call from TearDown.
class ProjectIndex : public ::testing::Test {
protected:
    TempFolder temp;
    // Built from temp, which must therefore stay declared above it: members are initialised in the
    // order of declaration.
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
    // Stops the test here if the file is short, since substr(256) throws when the text has fewer
    // bytes than that.
    ASSERT_GT(bytes.size(), 256u);
    // The version "v100" lies at bytes 8 to 11; the handmade headers in the tests below fill in
    // just those four bytes.
    EXPECT_EQ(bytes.substr(4, 8), "xProv100");
    std::string body = bytes.substr(256);
    size_t at = 0;
    for (const char* section :
         {"HEADER\n", "PAGES 0\nEND\n", "TYPES 0\nEND\n", "KENNZEICHEN 0\nEND\n", "SYMBOLS 0\nEND\n",
          "KLEMMEN 0\nEND\n", "CONNECT 0\nEND\n", "CABINET 0\nEND\n", "EXTENSION 0\nEND\n", "EOF\n"}) {
        size_t found = body.find(section, at);
        ASSERT_NE(found, std::string::npos) << section;
        // The next search starts behind this match, so a section written too early is not found
        // and the order is checked along with the presence.
        at = found + 1;
    }
    EXPECT_EQ(body.substr(body.size() - 4), "EOF\n");
}

TEST_F(ProjectIndex, AFullProjectComesBackFieldByFieldAndSavesToTheSameBytes) {
    FillSampleProject();
    // Opening a project also repairs use counts and drops empty records. Doing that to the sample
    // before the first dump puts both dumps in the same state; otherwise the repairs themselves
    // would show as differences.
    ProReadFinish();
    std::string before = DumpProject();
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string first = Index();
    // Closing and starting afresh removes every record of the sample, so whatever the second dump
    // shows was read from the file.
    Close();
    Fresh();
    ASSERT_EQ(ProOpenMain(folder.string()), 0);
    EXPECT_EQ(DumpProject(), before);
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string second = Index();
    // Only the header's text (its date line) may differ.
    EXPECT_EQ(first.substr(0, 16), second.substr(0, 16));
    // Compares everything after the 256-byte header, byte for byte.
    EXPECT_EQ(first.substr(256), second.substr(256));
}

TEST_F(ProjectIndex, KeysOfTheSampleAreWrittenAsNames) {
    FillSampleProject();
    ASSERT_EQ(ProWriteMain(folder.string()), 0);
    std::string body = Index().substr(256);
    // Each entry ends in LF, so a longer value with the same start does not match. The values come
    // from FillSampleProject: the point 120, -40 is written "pt 120-40", with the minus sign as
    // the only separator, and the 'a' in the tag's keys gives "idx a".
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
    // Most cases keep the good header of 256 bytes and change what follows. Cutting 4 bytes
    // removes exactly "EOF\n". The PNG text is given its length of 16 because it contains zero
    // bytes, at which a plain literal would end. The last two cases expect 0: unknown lines and a
    // record index beyond the count do not make an index damaged.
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
        // One answer is prepared for the alert that a failed opening shows. If none is left
        // afterwards, the alert really appeared; a status returned in silence would leave it
        // unused.
        if (c.status) AlertScript(1);
        EXPECT_EQ(ProOpenMain(folder.string()), c.status) << c.what;
        if (c.status) {
            EXPECT_EQ(AlertScriptedLeft(), 0u) << "the failure is shown";
            EXPECT_NE(AlertLastShown().informative.find("main.vrm"), std::string::npos);
        }
        Close();
    }
    Fresh();
    // A missing file gives kStatusCannotOpen, whereas the empty file above counts as a read error.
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
    // The loop below opens a project on each turn, so the one used for the fixture has to be
    // closed first.
    Close();
    // Both ends of the range and their nearest neighbours outside it are tried. "1e9" must be
    // refused as well, not taken for the 1 in front of the e.
    struct Case {
        const char* number;
        OSStatusCode status;
    } cases[] = {{"1", 0},      {"9999", 0}, {"10000", 32}, {"10001", 32},
                 {"32767", 32}, {"0", 32},   {"-3", 32},    {"1e9", 32}};
    for (const Case& c : cases) {
        Fresh();
        // A header of zeros with only the version filled in is enough for the reader, so the page
        // number alone decides the status.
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
    // Type 1 claims 9 uses but no symbol names it, while type 2 claims none and is named by symbol
    // 1. Real use decides: type 1 goes, and "used" moves from index 2 to 1. Symbol 2 names tag 3
    // although there is only one tag, and symbol 3 names itself as its main symbol.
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
    // Page 1 had no keys, so the page with number 4 moves from index 2 to 1.
    EXPECT_EQ(PgeGetNumber(1), 4);
    // No file key was given, so the file number is taken from the page number.
    EXPECT_EQ(PgeGetFileNumber(1), 4);
    EXPECT_EQ(SymRefGetKen(2), 0u) << "a tag that does not exist is dropped";
    EXPECT_EQ(SymRefGetMain(3), 0u) << "a link to itself is cut";
    EXPECT_EQ(SymRefGetTyp(1), 1u) << "references follow their type when an unused one goes";
    // The text above names no anl or ort, yet both tables must hold at least one entry after
    // opening.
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
        // The bytes behind the cut are still in memory. A reader that ignored the length would
        // find a whole index there and return 0, which fails this check.
        EXPECT_EQ(ProReadImage(reinterpret_cast<const uint8_t*>(good.data()), int32_t(cut)), kStatusFileDamaged) << cut;
        Close();
    }
    for (size_t at = 256; at < good.size(); at += 3) {
        std::string bad = good;
        // XOR with a value other than zero changes the byte in every case. An LF (0x0A) becomes
        // 'P' (0x50), which joins two lines into one.
        bad[at] = char(bad[at] ^ 0x5A);
        Fresh();
        // No status is expected, since a changed byte may spoil a count or merely alter a letter
        // in a text. When the image is accepted, the repairs have to cope with whatever references
        // it now holds; the test passes if all of this runs to the end.
        if (ProReadImage(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size())) == 0) ProReadFinish();
        Close();
    }
}

namespace {

// Writes two digits per byte and breaks the line after every 32 bytes, so a difference in a
// recorded listing can be found by its row.
std::string HexOf(const DataBuffer* b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t k = 0; k < DataLength(b); ++k) {
        uint8_t v = b->bytes[k];
        out += digits[v >> 4];
        out += digits[v & 15];
        if (k % 32 == 31) out += '\n';
    }
    return out + "\n";
}

// Bytes outside printable ASCII as \xNN.
std::string Printable(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        // char may be signed, and shifting a negative value would give a negative index into
        // digits. As uint8_t, 0xC3 gives 12 and 3, hence "c3".
        auto v = uint8_t(c);
        // The backslash is escaped too, so a "\x" in the listing always stands for an escaped byte
        // and not for text.
        if (v >= 0x20 && v < 0x7F && v != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += digits[v >> 4];
            out += digits[v & 15];
        }
    }
    return out;
}

// What reading a PAGES section leaves: the status, every page record's fields and texts, and the bytes of the page
// table, its texts and both name tables with their use counts.
std::string ListPageTables(OSStatusCode status) {
    std::ostringstream o;
    o << "status " << status << " pages " << PgeCount() << "\n";
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PageRecord p{};
        PgeGet(i, p);
        o << "Pge " << i << " state " << p.state << " format " << p.format << " number " << p.number << " file "
          << p.file << " create " << p.create << " modify " << p.modify << " anl " << p.anlRef << " ort " << p.ortRef
          << "\n";
        for (int k = 0; k < kPageTexts; ++k) {
            ShortString t;
            PgeGetTextAt(p.offset, k, t);
            // Empty texts are left out to keep the listing short; the number k still tells which
            // text a line holds.
            if (t.length) o << "  text " << k << " [" << Printable(ShortStringView(t)) << "]\n";
        }
    }
    for (auto [name, table] : {std::pair{"anl", pro.anlData}, std::pair{"ort", pro.ortData}}) {
        uint32_t n = TableCount(table);
        o << name << " " << n << ":";
        for (uint32_t i = 1; i <= n; ++i)
            o << " " << (name[0] == 'a' ? AnlGetUsed(i) : OrtGetUsed(i));
        o << "\n";
    }
    // Unlike DumpProject, this prints the raw tables. The order and layout of the stored texts
    // count here, and two projects with equal fields can still differ.
    o << "pgeData\n" << HexOf(pro.pgeData) << "pgeTexts\n" << HexOf(pro.pgeTexts);
    o << "anlNames\n" << HexOf(pro.anlNames) << "ortNames\n" << HexOf(pro.ortNames);
    return o.str();
}

// Counts pieces, not bytes: 90 times the three-byte euro sign gives 270 bytes.
std::string Repeat(std::string_view piece, size_t n) {
    std::string out;
    for (size_t k = 0; k < n; ++k)
        out += piece;
    return out;
}

} // namespace

// Page records of every shape read into the page table, its texts and the name tables exactly as recorded beside the
// fixtures: neighbours with the same values and with others, names that differ only in case or beyond what a name
// keeps, names first added on a later page, keys repeated, missing, unknown or of other lengths, texts at the length
// a text keeps and cut inside a character, damaged dates and formats, records dropped, out of range or cut short.
TEST_F(ProjectIndex, PageRecordsReadIntoTheTablesAsRecorded) {
    // A name keeps 30 bytes and a text 250. After 28 letters the two-byte character fills bytes 29
    // and 30 and just fits; after 29 it fills 30 and 31, so the limit falls inside it. In long250
    // the three-byte character covers bytes 249 to 251, with the same effect.
    const std::string name30 = Repeat("n", 28) + "\xc3\xa4" + "x";       // a character across the 30th byte
    const std::string name31 = Repeat("n", 29) + "\xc3\xa4" + "tail";    // cut inside the character
    const std::string long250 = Repeat("t", 248) + "\xe2\x82\xac" + "z"; // a character across the 250th byte
    const std::string long260 = Repeat("u", 255) + "v" + Repeat("w", 4);
    // With empty keys this gives a record of only "Pge" and "End", the form that counts as empty.
    auto page = [](int i, const std::string& keys) { return "Pge " + std::to_string(i) + "\n" + keys + "End\n"; };
    const std::string full = "num 1\nidx -\nfmt A4_hoch\ncre 2026-12-25\nmod 2026-12-25\nanl Anlage\nort Ort\n";
    // The order of pages within a case matters, since names are added as they are met and the
    // listing shows each one's place and use count. Pages 0 and 9 in a section of 3 are out of
    // range, and page 2 there comes twice. "cut inside a record" has neither End nor END, but EOF
    // still follows it.
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"neighbours alike", "PAGES 3\n" + page(1, full) + page(2, full) + page(3, full) + "END\n"},
        {"names alternating and in other cases",
         "PAGES 6\n" + page(1, "num 1\nanl A\nort X\n") + page(2, "num 2\nanl B\nort X\n") +
             page(3, "num 3\nanl A\nort Y\n") + page(4, "num 4\nanl a\nort y\n") + page(5, "num 5\nanl \xc1\nort x\n") +
             page(6, "num 6\nanl B\nort X\n") + "END\n"},
        {"names missing, empty and first seen later",
         "PAGES 6\n" + page(1, "num 1\n") + page(2, "num 2\nanl \nort \n") + page(3, "num 3\nanl Neu\n") +
             page(4, "num 4\nanl Neu\nort Neu\n") + page(5, "num 5\nanl Neu\nort Neu\n") + page(6, "num 6\nort \n") +
             "END\n"},
        {"names at and beyond what a name keeps",
         "PAGES 5\n" + page(1, "num 1\nanl " + name30 + "\nort " + name31 + "\n") +
             page(2, "num 2\nanl " + name30 + "\nort " + name31 + "\n") +
             page(3, "num 3\nanl " + name30 + "more\nort " + name31 + "other\n") +
             page(4, "num 4\nanl " + Repeat("\x80", 40) + "\nort " + Repeat("\xbf", 31) + "\n") +
             page(5, "num 5\nanl " + Repeat("\x80", 40) + "\n") + "END\n"},
        {"names that differ only in their last byte kept",
         "PAGES 4\n" + page(1, "num 1\nanl " + Repeat("m", 29) + "a\n") +
             page(2, "num 2\nanl " + Repeat("m", 29) + "b\n") + page(3, "num 3\nanl " + Repeat("m", 29) + "b\n") +
             page(4, "num 4\nanl " + Repeat("m", 29) + "a\n") + "END\n"},
        {"keys repeated",
         "PAGES 2\n" + page(1, "num 1\nnum 7\nidx a\nidx \nvis v\nvis w\nfmt A3\nfmt A1_quer\nanl P\nanl Q\n") +
             page(2, "num 2\ncre 2020-01-02\ncre 2021-03-04\nmod 2026-12-25\nmod x\ntxt t\ntxt \nort O\nort \n") +
             "END\n"},
        {"keys unknown and of other lengths",
         "PAGES 3\n" + page(1, "nu 3\nnumx 4\nNUM 5\nEnd2\nen\nfmtx A3\ntx4 four\n") +
             page(2, "num 2\ntx1 one\ntx2 two\ntx3 three\ntxt zero\nvis seen\nidx a\nx\n") + page(3, "zz top\n") +
             "END\n"},
        {"texts at and beyond what a text keeps",
         "PAGES 3\n" + page(1, "num 1\nidx " + long250 + "\ntxt " + long260 + "\n") +
             page(2, "num 2\ntx1 " + long250 + "x\ntx3 " + Repeat("\xe2\x82\xac", 90) + "\n") +
             page(3, "num 3\nvis " + Repeat("\x80", 260) + "\n") + "END\n"},
        {"dates and formats damaged and alike",
         "PAGES 5\n" + page(1, "num 1\ncre 2026-13-45\nmod 99999999999-1-1\nfmt A5\n") +
             page(2, "num 2\ncre 2026-13-45\nmod \nfmt quer A2 quer\n") +
             page(3, "num 3\ncre x\nmod 2026-12-25x\nfmt A-\n") + page(4, "num 4\ncre 0-0-0\nmod 7\nfmt A-\n") +
             page(5, "num 5\ncre 2026-12-25\nmod 2026-12-25\nfmt B5\n") + "END\n"},
        {"records dropped and out of range", "PAGES 3\n" + page(1, "") + page(0, "num 5\nanl Z\n") +
                                                 page(9, "num 6\nanl Z\n") + page(2, "num 2\nanl Z\n") +
                                                 page(3, "anl Z\n") + page(2, "num 4\nanl Y\n") + "END\n"},
        {"a number out of range", "PAGES 2\n" + page(1, "num 1\nanl A\n") + page(2, "anl A\nnum 10000\n") + "END\n"},
        {"cut inside a record", "PAGES 2\n" + page(1, "num 1\nanl A\n") + "Pge 2\nnum 2\nanl A\n"},
        {"two sections", "PAGES 1\n" + page(1, "num 1\nanl A\n") + "END\n" + "PAGES 2\n" + page(1, "num 3\nanl B\n") +
                             page(2, "num 2\nanl A\n") + "END\n"},
    };
    std::string got;
    for (const Case& c : cases) {
        Close();
        Fresh();
        std::string image = std::string(256, '\0').replace(8, 4, "v100") + "HEADER\nEND\n" + c.body + "EOF\n";
        // ProReadFinish is not called, so the listing shows the tables as reading leaves them,
        // before the repairs.
        OSStatusCode status = ProReadImage(reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()));
        got += std::string("== ") + c.name + "\n" + ListPageTables(status);
    }
    const std::filesystem::path recorded = std::filesystem::path(TestFixturesDir()) / "index_page_records.txt";
    const std::filesystem::path differing = std::filesystem::path(TestBinaryDir()) / "index_page_records.txt";
    // Without a recorded file the wanted text is empty, so the test fails and still writes its
    // listing.
    std::string want = std::filesystem::exists(recorded) ? ReadBytes(recorded) : std::string();
    // The listing goes to the build folder under the same name and never replaces the recorded one
    // by itself.
    if (got != want) WriteBytes(differing, got);
    // Comparing inside EXPECT_TRUE keeps the long listings out of the test output, which EXPECT_EQ
    // would fill with both.
    EXPECT_TRUE(got == want) << "listing written to " << differing.string();
}

// A page's text record appended in one step holds what appending an empty record and setting its texts one by one
// gives, also while changes of earlier records wait for the table's rebuild and for texts longer than a record keeps
// (which the record cuts).
TEST_F(ProjectIndex, APageTextRecordMadeInOneStepEqualsOneMadeTextByText) {
    // The two-byte character fills bytes 250 and 251, so a cut at 250 bytes falls inside it.
    const std::string longText = Repeat("l", 249) + "\xc3\xa4" + "r";
    // Each case lists eight texts, one for every index below kPageTexts; a shorter list would be
    // read beyond its end.
    struct Case {
        const char* name;
        bool waiting; // a change of the first page's texts waits for the rebuild
        std::vector<std::string> texts;
    } cases[] = {
        {"no texts", false, {"", "", "", "", "", "", "", ""}},
        {"some texts", false, {"", "-", "", "", "four", "", "", "seven"}},
        {"every text", false, {"0", "1", "2", "3", "4", "5", "6", Repeat("x", 250)}},
        {"while a change waits", true, {"", "i", "v", "", "t", "", "", ""}},
        {"a text beyond what a text keeps", false, {longText, "", "", "", "", "", "", Repeat("y", 251)}},
        {"a text beyond while a change waits", true, {"", longText, "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tables[2];
        std::vector<std::string> read[2];
        // Turn 0 sets the texts one by one, turn 1 appends them together. Both start from a fresh
        // project with the same earlier records, so the finished tables can be compared byte for
        // byte.
        for (int road = 0; road < 2; ++road) {
            Close();
            Fresh();
            uint32_t first = PgeAppendTextRecord();
            PgeSetTextAt(first, 4, ShortStringFrom("first"));
            PageRecord p{};
            p.number = 1;
            // Ties the first text record to page 1, because PgeSetText below finds its record
            // through the page and not through an offset.
            p.offset = first;
            PgeGrow(1);
            PgePut(1, p);
            PgeSetTextAt(PgeAppendTextRecord(), 1, ShortStringFrom("second"));
            if (c.waiting) PgeSetText(ShortStringFrom("changed"), 1, 5);
            // Makes sure that the setup leaves a change waiting exactly when the case asks for it;
            // otherwise the waiting cases would repeat the plain ones unnoticed.
            ASSERT_EQ(TextHasPending(pro.pgeTexts), c.waiting);
            std::vector<std::string_view> views(c.texts.begin(), c.texts.end());
            uint32_t offset = 0;
            if (road == 0) {
                offset = PgeAppendTextRecord();
                for (int k = 0; k < kPageTexts; ++k)
                    if (!views[size_t(k)].empty())
                        PgeSetTextAt(offset, k, ShortStringFrom(views[size_t(k)], size_t(kPageTextMax)));
            } else {
                offset = PgeAppendTextRecord(views);
            }
            ASSERT_GT(offset, 0u);
            // The texts are read before the flush, so the waiting cases also check reading while
            // the rebuild is still due.
            for (int k = 0; k < kPageTexts; ++k) {
                ShortString t;
                PgeGetTextAt(offset, k, t);
                read[road].emplace_back(ShortStringView(t));
            }
            // Carries out the waiting changes first, so that the bytes compared are those of the
            // finished table.
            TextFlush(pro.pgeTexts);
            tables[road] = std::string(pro.pgeTexts->bytes.begin(), pro.pgeTexts->bytes.end());
        }
        EXPECT_EQ(read[1], read[0]);
        EXPECT_EQ(tables[1], tables[0]);
    }
}
