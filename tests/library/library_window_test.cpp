// The library window's geometry and texts, translated names, and the library commands that change files: what
// they write, what stays when a write fails, and how failures are told with the file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/data_buffer.h"
#include "core/symbol_id.h"
#include "core/ui_languages.h"
#include "library/library_commands.h"
#include "library/library_names.h"
#include "library/library_window.h"
#include "library/symbol_file.h"
#include "platform/dialog.h"
#include "platform/file_io.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/test_library.h"
#include "texts/text_lookup.h"

namespace {

namespace fs = std::filesystem;

// The option's low byte asks for a number of columns, and 0x100 puts the window at the right edge
// instead of the left. A request of 0 still gives one column.
TEST(LibraryWindowGeometry, PreferredBoundsTakeTheColumnsThatFit) {
    struct Case {
        uint32_t option;
        GfxRect screen;
        // Cells are 128 units, with 18 more in width and 72 in height. On the 1024 by 700 screen
        // 0x10F asks for 15 columns, but 8 would need 8 * 128 + 18 = 1042, so 7 remain with a
        // width of 914; 5 rows would need 712, so 4 remain.
        int32_t columns, rows;
        double x, width, height;
    } cases[] = {
        // Default: two columns at the right edge, as many rows as fit.
        {258, {0, 0, 1440, 900}, 2, 6, 1440 - 6 - 274, 274, 6 * 128 + 72},
        {2, {0, 0, 1440, 900}, 2, 6, 6, 274, 6 * 128 + 72},
        {0x100, {0, 0, 1440, 900}, 1, 6, 1440 - 6 - 146, 146, 6 * 128 + 72},
        {0x10F, {0, 0, 1024, 700}, 7, 4, 1024 - 6 - 914, 914, 4 * 128 + 72},
    };
    for (const Case& c : cases) {
        int32_t columns = 0, rows = 0;
        GfxRect r = LibraryWindowPreferredBounds(c.screen, c.option, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.option;
        EXPECT_EQ(rows, c.rows) << c.option;
        EXPECT_DOUBLE_EQ(r.x, c.x) << c.option;
        EXPECT_DOUBLE_EQ(r.w, c.width) << c.option;
        EXPECT_DOUBLE_EQ(r.h, c.height) << c.option;
        EXPECT_DOUBLE_EQ(r.y, 22) << c.option;
    }
}

// Sizes are rounded down to whole cells, with at least one each way. For 300 by 300, (300 - 18) /
// 128 gives 2 columns and (300 - 72) / 128 gives 1 row, hence 274 by 200. A width of 530 is
// exactly 4 columns and stays as it is.
TEST(LibraryWindowGeometry, ResizingSnapsToWholeCells) {
    struct Case {
        GfxSize size;
        int32_t columns, rows;
        double width, height;
    } cases[] = {
        {{300, 300}, 2, 1, 274, 200},
        {{100, 100}, 1, 1, 146, 200},
        {{530, 600}, 4, 4, 530, 584},
    };
    for (const Case& c : cases) {
        int32_t columns = 0, rows = 0;
        GfxSize s = LibraryWindowSnapSize(c.size, columns, rows);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_DOUBLE_EQ(s.width, c.width);
        EXPECT_DOUBLE_EQ(s.height, c.height);
    }
}

// A scale of 0 stands for a preview that was not scaled, so the code appears without a percentage.
TEST(LibraryWindowTexts, TheCodeCarriesTheScale) {
    uint32_t id = SymbolGetSign(S("ETA001"));
    EXPECT_EQ(LibraryCellCode(id, 0), "ETA001");
    EXPECT_EQ(LibraryCellCode(id, 90), "ETA001 (90%)");
    EXPECT_EQ(LibraryCellCode(id, 7), "ETA001 (7%)");
}

// Down to 10 % by whole tenths; a symbol larger than 1200 units, such as a page frame, by whole percents, so that
// it fits the cell instead of being drawn at full size outside it.
TEST(LibraryWindowTexts, PreviewsAreScaledDownToFitTheCell) {
    struct Case {
        float width;
        // The scale is rounded down, never up, so the drawing stays inside the 120 units: 120 /
        // 130 is 92 %, cut to 90; 120 / 1300 is 9.2 %, cut to 9. For 20000 the quotient is 0.6 %,
        // which is raised to 1 because 0 means unscaled.
        int32_t scale;
    } cases[] = {{100, 0}, {120, 0}, {130, 90}, {250, 40}, {1200, 10}, {1300, 9}, {1700, 7}, {20000, 1}};
    for (const Case& c : cases) {
        SymbolRecord r{};
        BuildShapeSymbol(r, 1, {"S", "", c.width, 3});
        GfxContext* ctx = GfxViewBitmapContextCreate(140, 140);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(LibraryDrawPreview(ctx, DataBytes(r.stream), DataLength(r.stream), GfxRect{4, 4, 120, 120}), c.scale)
            << c.width;
        GfxContextRelease(ctx);
        SymbolRecordRelease(r);
    }
}

// The first n bytes of a name are left out of the search and kept in the result: "ETSchütz" with n
// = 2 looks up "Schütz" and becomes "ETContactor". Column 0 is the key itself, so translations
// start at 1. A name without a usable translation stays as it was.
TEST(LibraryNames, TheFirstLineThatBeginsWithTheKeyGivesTheColumn) {
    const std::string text = "Motorschutz\tMotor protection\tProtection moteur\n"
                             "Motor\tMotor EN\tMoteur\n"
                             "Schütz\tContactor\t\n"
                             "Kurz\n";
    struct Case {
        const char* name;
        int n, column;
        const char* expected;
    } cases[] = {
        // The key is compared over its own length, so a longer name that begins with it matches first.
        {"Motor", 0, 1, "Motor protection"},
        {"Motor", 0, 2, "Protection moteur"},
        {"ETSchütz", 2, 1, "ETContactor"},
        {"Schütz", 0, 2, "Schütz"}, // empty field: unchanged
        {"Kurz", 0, 1, "Kurz"},     // fewer fields than the column
        {"Lampe", 0, 1, "Lampe"},   // no line
    };
    DataBuffer* data = DataCreate();
    data->bytes.assign(text.begin(), text.end());
    for (const Case& c : cases) {
        ShortString name = S(c.name);
        LibraryTranslateFrom(data, name, c.n, c.column);
        EXPECT_EQ(Str(name), c.expected) << c.name << " column " << c.column;
    }
    ReleaseRef(data);
}

TEST(LibraryNames, TheShippedFileTranslatesForEnglishOnly) {
    LibraryNamesForget();
    // UILanguages is global, so the value is put back at the end. The checks between are EXPECTs,
    // which do not leave the test, so that line is reached even when one fails.
    uint16_t saved = UILanguages[0];
    ShortString name = S("A Motoren");
    UILanguages[0] = kLanguageEnglish;
    // The 2 skips the group code and its space, so "Motoren" is looked up and "A " stays in front.
    LibraryTranslateWithBundle(name, 2);
    EXPECT_EQ(Str(name), "A Motors");
    name = S("A Motoren");
    UILanguages[0] = kLanguageGerman;
    LibraryTranslateWithBundle(name, 2);
    EXPECT_EQ(Str(name), "A Motoren");
    UILanguages[0] = saved;
}

// A slash becomes a hyphen, so a name cannot lead into another folder, and a leading dot becomes
// an underscore. In "../../etc" just the first dot is replaced, which gives "_.-..-etc". An empty
// name falls back to "Symbol".
TEST(LibraryFileNames, SymbolNamesBecomePlainFileNames) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {{"Motor", "Motor"},     {"L1/L2/L3", "L1-L2-L3"}, {"../../etc", "_.-..-etc"},
                 {".hidden", "_hidden"}, {"", "Symbol"},           {"Schütz", "Schütz"}};
    for (const Case& c : cases)
        EXPECT_EQ(LibraryPlainFileName(c.name), c.file) << c.name;
    std::string longName(70, 'x');
    // The character takes bytes 63 and 64. A cut at 63 bytes would split it and leave invalid
    // UTF-8, so the name has to end before it, at 62 bytes.
    longName.replace(62, 2, "\xC3\xBC"); // a two-byte character across the 63rd byte
    std::string plain = LibraryPlainFileName(longName);
    EXPECT_EQ(plain.size(), 62u);
}

// Each test works on files of its own: a library whose current group holds the eight symbols
// listed in ids, in index order, and an empty folder for exports and imports.
class LibraryCommands : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        library = std::make_unique<TestLibrary>();
        ids = library->Add(TestLibrary::Mixed());
    }
    void TearDown() override {
        library.reset();
        ProjectTest::TearDown();
    }
    // The path follows the sector and group currently selected in libraryState, so it is valid for
    // ids while the selection is unchanged.
    std::string FileOf(uint32_t id) { return LibrarySymbolPath(libraryState, id); }
    std::unique_ptr<TestLibrary> library;
    std::vector<uint32_t> ids;
    TempFolder out;
};

// Collects the alerts the commands show instead of showing them.
struct Told {
    // Count is the number of alerts the test expects. The scripted answers point to this object,
    // so it must outlive them; the destructor runs off the unused ones while texts still exists.
    Told(int count) {
        for (int i = 0; i < count; ++i)
            AlertScriptWith([this](const AlertSpec& a) {
                // Both parts of the alert are joined, so a test can search for a file name without
                // knowing which part carries it.
                texts.push_back(a.message + " | " + a.informative);
                return 1;
            });
    }
    ~Told() {
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
    }
    std::vector<std::string> texts;
};

// The second index is the place the symbol has after the move: from 0 to 3, the three symbols
// between move up by one. Reloading before each comparison makes the order come from the index
// file and not from memory.
TEST_F(LibraryCommands, MovingASymbolRewritesTheGroupIndexInTheNewOrder) {
    LibraryMoveSymbol(0, 3);
    EXPECT_EQ(libraryState.currentSymbol, 3);
    library->Reload();
    std::vector<uint32_t> order(libraryState.symbols, libraryState.symbols + libraryState.symbolCount);
    std::vector<uint32_t> expected = {ids[1], ids[2], ids[3], ids[0], ids[4], ids[5], ids[6], ids[7]};
    EXPECT_EQ(order, expected);
    LibraryMoveSymbol(7, 0);
    library->Reload();
    EXPECT_EQ(libraryState.symbols[0], ids[7]);
    EXPECT_EQ(libraryState.symbols[1], ids[1]);
}

TEST_F(LibraryCommands, AGroupIndexThatCannotBeWrittenIsToldByName) {
    // A folder where the index file should be: the index cannot be replaced.
    std::string index = LibraryGroupPath(libraryState) + "_index.txt";
    fs::remove(index);
    fs::create_directory(index);
    Told told(1);
    LibraryMoveSymbol(0, 1);
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts[0].find("_index.txt"), std::string::npos) << told.texts[0];
}

TEST_F(LibraryCommands, ExportedSymbolsOfOneNameAllReachTheFolder) {
    // Three more symbols make eleven. "Motor" is already in the group, so its file needs a number,
    // while the other two need their names made plain.
    library->Add({{"Motor", "M2", 60, 0}, {"L1/L2", "", 60, 1}, {".profile", "", 40, 3}});
    int32_t written = LibraryExportGroupFiles(out.Path());
    EXPECT_EQ(written, 11);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_TRUE(names.count("Motor.vrs"));
    EXPECT_TRUE(names.count("Motor 2.vrs"));
    EXPECT_TRUE(names.count("L1-L2.vrs"));
    EXPECT_TRUE(names.count("_profile.vrs"));
    // The set would hold fewer names than were written if one export had replaced another.
    EXPECT_EQ(names.size(), 11u);
    SymbolRecord back{};
    ASSERT_EQ(SymbolReadPath(out / "Motor 2.vrs", back, kSymbolReadLibrary), kStatusOK);
    // The number belongs to the file name alone; the symbol inside is still called "Motor".
    EXPECT_EQ(SymbolRecordName(back), "Motor");
    SymbolRecordRelease(back);
}

TEST_F(LibraryCommands, ASymbolThatCannotBeReadForExportIsToldAndTheRestExported) {
    // Emptying the file and writing other text leaves its index entry in place, so the export
    // still comes to this symbol, tells of it once and goes on with the other seven.
    std::ofstream(FileOf(ids[2]), std::ios::trunc) << "garbage";
    Told told(1);
    EXPECT_EQ(LibraryExportGroupFiles(out.Path()), 7);
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts[0].find(std::string(ShortStringView(SymbolFileName(ids[2])))), std::string::npos)
        << told.texts[0];
}

OSStatusCode FailingWriter(int32_t fd, SymbolRecord&) {
    // Half a file, then the failure a full disk gives.
    FileIOWrite(fd, "xSym", 4);
    return kStatusSectionNotWritten;
}

// The new contents must not reach the former file until they are complete. The failing writer
// leaves four bytes behind before it reports its error, so a replacement written in place would
// show up in the byte comparison.
TEST_F(LibraryCommands, AReplaceWhoseWriteFailsKeepsTheFormerFile) {
    std::string path = FileOf(ids[1]);
    std::string before = ReadBytes(path);
    ASSERT_FALSE(before.empty());
    SymbolRecord r{};
    BuildShapeSymbol(r, ids[1], {"Neu", "", 50, 0});
    LibrarySymbolWriter saved = LibrarySymbolWriterInstall(FailingWriter);
    {
        // The block ends the alert script before the second attempt, which is expected to show no
        // alert.
        Told told(1);
        EXPECT_NE(LibraryReplaceSymbol(r, ids[1]), kStatusOK);
        ASSERT_EQ(told.texts.size(), 1u);
        EXPECT_NE(told.texts[0].find(std::string(ShortStringView(SymbolFileName(ids[1])))), std::string::npos);
    }
    LibrarySymbolWriterInstall(saved);
    EXPECT_EQ(ReadBytes(path), before);
    // With a writer that works the file is replaced.
    EXPECT_EQ(LibraryReplaceSymbol(r, ids[1]), kStatusOK);
    SymbolRecord back{};
    ASSERT_EQ(SymbolReadPath(path, back, kSymbolReadLibrary), kStatusOK);
    EXPECT_EQ(SymbolRecordName(back), "Neu");
    EXPECT_EQ(back.preview, nullptr) << "library files carry no preview";
    SymbolRecordRelease(back);
    SymbolRecordRelease(r);
}

// An import returns the new symbol's identifier, and 0 when nothing was added; the group must then
// still have its eight symbols.
TEST_F(LibraryCommands, ImportsAreToldByFileNameWhenTheyCannotBeRead) {
    std::string bad = out / "Kaputt.vrs";
    std::ofstream(bad) << "not a symbol";
    Told told(1);
    EXPECT_EQ(LibraryImportSymbolFile(bad), 0u);
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts[0].find("Kaputt.vrs"), std::string::npos) << told.texts[0];
    EXPECT_EQ(libraryState.symbolCount, 8);
}

// The same file is imported twice: first into a group with room, where it becomes the current
// symbol, then into a full one, where the alert has to name both the file and the reason.
TEST_F(LibraryCommands, AnImportLandsInTheGroupOrIsToldWhenTheGroupIsFull) {
    SymbolRecord r{};
    BuildShapeSymbol(r, 0, {"Fremd", "T-1", 70, 1});
    std::string file = out / "Fremd.vrs";
    ASSERT_EQ(SymbolSaveRecord(file, r), kStatusOK);
    SymbolRecordRelease(r);
    uint32_t id = LibraryImportSymbolFile(file);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(LibraryCurrentSymbol(libraryState), id);
    library->Reload();
    EXPECT_EQ(libraryState.symbolCount, 9);

    // Fill the group's list to 255 entries.
    for (uint32_t n = 1; n <= 255; ++n) {
        // Numbers run from 1 to 255 within a group. Those already listed are skipped, since a
        // duplicate would use up a place without using up a number. Once the loop is done no
        // number is free, and LibraryNewSymbolId answers 0.
        uint32_t candidate = LibraryMakeSymbolId(libraryState, n);
        bool listed = false;
        for (int32_t i = 0; i < libraryState.symbolCount; ++i)
            listed = listed || libraryState.symbols[i] == candidate;
        if (!listed) LibraryAddSymbolId(libraryState, candidate);
    }
    ASSERT_EQ(LibraryNewSymbolId(libraryState), 0u);
    Told told(1);
    EXPECT_EQ(LibraryImportSymbolFile(file), 0u);
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts[0].find("Fremd.vrs"), std::string::npos) << told.texts[0];
    ShortString title, full;
    // The expected sentence is fetched from the program's texts, so the check holds in whichever
    // language is set.
    GetMessageText(title, full, kMessageGroupFull);
    EXPECT_NE(told.texts[0].find(Str(full)), std::string::npos) << told.texts[0];
}

int NoTrash(std::string_view) {
    return ENOTSUP;
}

// The sector must survive a failed move in three places: its folder on disk, the open state, and
// the index as read again after a reload.
TEST_F(LibraryCommands, ASectorIsNotDeletedWhereThereIsNoTrash) {
    std::string sector = LibrarySectorPath(libraryState, 0);
    LibraryTrashMover saved = LibraryTrashMoverInstall(NoTrash);
    {
        Told told(1);
        EXPECT_NE(LibraryAskDeleteSector(false), kStatusOK);
        ASSERT_EQ(told.texts.size(), 1u);
    }
    LibraryTrashMoverInstall(saved);
    EXPECT_TRUE(fs::is_directory(sector));
    EXPECT_EQ(libraryState.sectorCount, 2);
    library->Reload();
    EXPECT_EQ(libraryState.sectorCount, 2);
    EXPECT_EQ(libraryState.symbolCount, 8);
}

TEST_F(LibraryCommands, DeletingASymbolRemovesItsFileAndItsEntry) {
    // The command deletes the current symbol, so the one to delete is selected first. Afterwards
    // both the file and the reloaded index are checked, because an entry without a file would be a
    // symbol that cannot be read.
    LibrarySelectSymbolId(libraryState, ids[3]);
    EXPECT_EQ(LibraryDeleteSymbol(false), kStatusOK);
    EXPECT_FALSE(fs::exists(FileOf(ids[3])));
    library->Reload();
    EXPECT_EQ(libraryState.symbolCount, 7);
    for (int32_t i = 0; i < libraryState.symbolCount; ++i)
        EXPECT_NE(libraryState.symbols[i], ids[3]);
}

} // namespace
