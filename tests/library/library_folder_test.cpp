// Library folders: a library made by the program opens again as it was made; index edge cases; paths that stay
// inside the library; sectors created, imported and refused; failed index writes that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "library/library_folder.h"
#include "library/library_sectors.h"
#include "library/symbol_file.h"
#include "platform/files.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every item below a folder by its path inside it: a file with its bytes (a long one as its size and a hash of
// them, so that a failure stays readable), a folder as "/".
std::map<std::string, std::string> TreeOf(const fs::path& top) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top, ec)) {
        std::string bytes = e.is_directory() ? "/" : ReadText(e.path());
        if (bytes.size() > 80)
            bytes = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
        tree[fs::relative(e.path(), top).string()] = bytes;
    }
    return tree;
}

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A step hook for the file layer's changes: counts them, fails the one numbered `failAt` (from 1), and at the one
// numbered `otherAt` lets another start make the user's copy of `shipped` (its own steps are not counted).
struct CopySteps {
    int made = 0;
    int failAt = 0;
    int otherAt = 0;
    bool inOther = false;
    std::string shipped;
    std::string otherGot = "(not run)";
};
CopySteps gCopySteps;

int CopyStep() {
    CopySteps& s = gCopySteps;
    if (s.inOther) return 0;
    ++s.made;
    if (s.made == s.otherAt) {
        s.inOther = true;
        s.otherGot = LibraryUserCopy(s.shipped);
        s.inOther = false;
    }
    return s.made == s.failAt ? EIO : 0;
}

// Sets an environment variable for the life of the object (unset with null), and puts the former value back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : name_(name) {
        const char* was = std::getenv(name);
        had_ = was != nullptr;
        if (had_) former_ = was;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentValue() {
        if (had_)
            setenv(name_, former_.c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string former_;
};

// A temporary library folder remembered as the library, with the remembered choices put back afterwards.
class Library : public ::testing::Test {
protected:
    TempFolder folder;
    std::string library;
    LibraryState state{};
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    Override<int32_t> sector{prf.PrfLibSector, 0};
    Override<int32_t> group{prf.PrfLibGroup, 0};
    Override<bool> keepOpen{libraryOpen};

    void SetUp() override {
        library = folder / "Test.vrl";
        fs::create_directory(library);
        LibrarySetURL(library);
        LibraryStateInit(state);
        state.sectors = RecordArrayCreate(1, 0);
        state.sectorCount = 0;
    }
    void TearDown() override {
        LibraryStateInit(state);
        LibraryStateInit(libraryState);
        PrfURLRelease(prf.PrfLibraryURL);
    }
    // A sector made the way the library window makes one.
    void AddSector(const std::string& prefix, const std::string& name) {
        ASSERT_EQ(LibraryCreateSector(LibraryGetPath(), S(prefix)), kStatusOK) << prefix;
        ASSERT_EQ(LibraryAddSector(state, S(prefix + " " + name)), kStatusOK) << prefix;
    }
    // Symbols added to a group as the library window adds them: id, file, index.
    std::vector<uint32_t> AddSymbols(int32_t sectorIndex, int32_t groupIndex, int n) {
        std::vector<uint32_t> ids;
        EXPECT_EQ(LibrarySelectSector(state, sectorIndex), kStatusOK);
        EXPECT_EQ(LibrarySelectGroup(state, groupIndex), kStatusOK);
        for (int k = 0; k < n; ++k) {
            uint32_t id = LibraryNewSymbolId(state);
            SymbolRecord r{};
            BuildTestSymbol(r, id, k % 2 ? 0xD01 : 0x501, "Symbol " + std::to_string(id & 0xFF),
                            "K-" + std::to_string(k));
            EXPECT_EQ(SymbolSaveRecord(LibrarySymbolPath(state, id), r), kStatusOK);
            SymbolRecordRelease(r);
            LibraryAddSymbolId(state, id);
            ids.push_back(id);
        }
        EXPECT_EQ(LibraryWriteSymbols(state), kStatusOK);
        return ids;
    }
};

TEST_F(Library, AMadeLibraryOpensAgainAsItWasMade) {
    AddSector("ET", "Elektrotechnik");
    AddSector("ES", "Schaltschrank");
    std::vector<uint32_t> motors = AddSymbols(0, 12, 7);
    std::vector<uint32_t> cabinet = AddSymbols(1, 27, 5);
    std::vector<std::string> files;
    for (uint32_t id : motors)
        files.push_back(ReadText(LibrarySymbolFilePath(id)));

    prf.PrfLibSector = 0;
    prf.PrfLibGroup = 12;
    LibraryState reopened{};
    LibraryStateInit(reopened);
    ASSERT_EQ(LibraryLoadFile(reopened, library), kStatusOK);
    EXPECT_EQ(reopened.sectorCount, 2);
    EXPECT_EQ(reopened.groupCount, 32);
    ASSERT_EQ(reopened.symbolCount, 7);
    for (size_t k = 0; k < motors.size(); ++k)
        EXPECT_EQ(reopened.symbols[k], motors[k]) << k;
    EXPECT_EQ(Str(SymbolGetCode(motors[0])), "ETM001");
    EXPECT_EQ(LibraryCountSectorSymbols(reopened), 7);
    // Every symbol reads back and writes the same file again.
    for (size_t k = 0; k < motors.size(); ++k) {
        SymbolRecord r{};
        ASSERT_EQ(SymbolReadPath(LibrarySymbolPath(reopened, motors[k]), r, kSymbolReadLibrary), kStatusOK);
        r.name = ShortStringFrom("Symbol " + std::to_string(motors[k] & 0xFF));
        std::string again = folder / "again.vrs";
        ASSERT_EQ(SymbolSaveRecord(again, r), kStatusOK);
        std::string text = ReadText(again);
        EXPECT_EQ(text.substr(text.find("GRAPHIC")), files[k].substr(files[k].find("GRAPHIC"))) << k;
        SymbolRecordRelease(r);
    }
    ASSERT_EQ(LibrarySelectSector(reopened, 1), kStatusOK);
    ASSERT_EQ(LibrarySelectGroup(reopened, 27), kStatusOK);
    ASSERT_EQ(reopened.symbolCount, 5);
    EXPECT_EQ(reopened.symbols[4], cabinet[4]);
    EXPECT_EQ(SymbolGroupLetter(27), '2');
    EXPECT_EQ(Str(SymbolGetCode(cabinet[0])), "ES2001");
    LibraryStateInit(reopened);
}

TEST_F(Library, TheStartOpensTheRememberedLibraryOrForgetsIt) {
    AddSector("ET", "Elektrotechnik");
    AddSymbols(0, 0, 2);
    ASSERT_EQ(LibraryOpenAtStart(), kStatusOK);
    EXPECT_TRUE(libraryOpen);
    EXPECT_EQ(libraryState.symbolCount, 2);
    EXPECT_EQ(PrfURLGetPath(prf.PrfLibraryURL), library);
    // A remembered sector and group the library no longer has give way to the first ones.
    prf.PrfLibSector = 3;
    prf.PrfLibGroup = 40;
    ASSERT_EQ(LibraryOpenAtStart(), kStatusOK);
    EXPECT_EQ(libraryState.currentSector, 0);
    EXPECT_EQ(libraryState.symbolCount, 2);
    EXPECT_EQ(PrfURLGetPath(prf.PrfLibraryURL), library);

    // A remembered library that is gone is forgotten; the default one is tried instead.
    EnvironmentValue data("XDG_DATA_HOME", (folder / "data").c_str()); // no copy of the user's own
    fs::remove_all(library);
    OSStatusCode status = LibraryOpenAtStart();
    if (fs::exists(LibraryDefaultURL())) GTEST_SKIP() << "a default library is installed";
    EXPECT_NE(status, kStatusOK);
    EXPECT_FALSE(libraryOpen);
    EXPECT_EQ(prf.PrfLibraryURL, 0u);
}

TEST_F(Library, TheUsersCopyOfTheDefaultLibraryIsMadeOnceAndThenKept) {
    AddSector("ET", "Elektrotechnik");
    AddSymbols(0, 0, 2);
    // The shipped library as an installation leaves it: nothing in it may be written (until the end, for the
    // temporary folder's removal).
    struct Writable {
        std::string path;
        ~Writable() {
            std::error_code ec;
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(path, ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    } writableAtEnd{library};
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(library))
        fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(library, fs::perms::owner_write, fs::perm_options::remove);

    {
        EnvironmentValue home("HOME", (folder / "home").c_str());
        EnvironmentValue none("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(LibraryUserFolder(), folder / "home/.local/share/orvanta");
        EnvironmentValue relative("XDG_DATA_HOME", "data");
        EXPECT_EQ(LibraryUserFolder(), folder / "home/.local/share/orvanta") << "a relative path is not taken";
    }
    EnvironmentValue data("XDG_DATA_HOME", (folder / "data").c_str());
    EXPECT_EQ(LibraryUserFolder(), folder / "data/orvanta");
    std::string own = folder / "data/orvanta/Symbols.vrl";
    EXPECT_EQ(LibraryUserCopy(folder / "nowhere.vrl"), "") << "nothing to copy from";
    EXPECT_FALSE(fs::exists(own));

    ASSERT_EQ(LibraryUserCopy(library), own);
    EXPECT_EQ(ReadText(own + "/_index.txt"), ReadText(library + "/_index.txt"));
    EXPECT_EQ(ReadText(own + "/ET/A/_index.txt"), ReadText(library + "/ET/A/_index.txt"));
    EXPECT_EQ(ReadText(own + "/ET/A/002.vrs"), ReadText(library + "/ET/A/002.vrs"));
    EXPECT_FALSE(fs::exists(own + ".part")) << "the copy is renamed into place";
    // The copy is the user's to change, down to the symbol files.
    for (const std::string& path : {own, own + "/ET/A", own + "/ET/A/001.vrs"})
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none) << path;
    LibraryState copied{};
    LibraryStateInit(copied);
    ASSERT_EQ(LibraryLoadFile(copied, own), kStatusOK);
    EXPECT_EQ(copied.symbolCount, 2);
    LibraryStateInit(copied);

    // A later start keeps what the user did to it, whatever the shipped library holds now.
    WriteText(own + "/ET/A/_index.txt", "SYMBOLS 1\nitem 001\nEND\nEOF\n");
    fs::permissions(library, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(library + "/_index.txt", fs::perms::owner_write, fs::perm_options::add);
    WriteText(library + "/_index.txt", "SECTORS 0\nEND\nEOF\n");
    EXPECT_EQ(LibraryUserCopy(library), own);
    EXPECT_EQ(ReadText(own + "/ET/A/_index.txt"), "SYMBOLS 1\nitem 001\nEND\nEOF\n");
    EXPECT_NE(ReadText(own + "/_index.txt"), ReadText(library + "/_index.txt"));
    // A file where the copy belongs is not the user's library, and is not replaced either.
    fs::remove_all(own);
    WriteText(own, "not a library");
    EXPECT_EQ(LibraryUserCopy(library), "");
    EXPECT_EQ(ReadText(own), "not a library");
}

// A small library as one is shipped: its index, one sector with one group and two symbol files; the steps of
// copying it are few enough to try every one.
std::string SmallShippedLibrary(const fs::path& at) {
    fs::create_directories(at / "ET/A");
    WriteText(at / "_index.txt", "SECTORS 1\nname ET Elektrotechnik\nEND\nEOF\n");
    WriteText(at / "ET/A/_index.txt", "SYMBOLS 2\nitem 001\nitem 002\nEND\nEOF\n");
    for (char k : {'1', '2'})
        WriteText(at / "ET/A" / ("00" + std::string(1, k) + ".vrs"), std::string(24 * 1024, k));
    return at.string();
}

// The copy is made under a temporary name of its own: a temporary folder of that name another start left or is still
// writing is neither taken into the copy nor disturbed by it.
TEST_F(Library, TheUsersCopyIsMadeApartFromAnotherStartsTemporaryCopy) {
    const std::string shipped = SmallShippedLibrary(folder / "Shipped.vrl");
    EnvironmentValue data("XDG_DATA_HOME", (folder / "data").c_str());
    const std::string own = folder / "data/orvanta/Symbols.vrl";
    const std::string other = own + ".part";
    fs::create_directories(other + "/ET/A");
    WriteText(other + "/_index.txt", "SECTORS 1\nname ET Elek");
    WriteText(other + "/ET/A/001.vrs", "half");
    const std::map<std::string, std::string> theirs = TreeOf(other);

    ASSERT_EQ(LibraryUserCopy(shipped), own);
    EXPECT_EQ(TreeOf(own), TreeOf(shipped));
    EXPECT_EQ(TreeOf(other), theirs) << "the other start's copy is its own";
    EXPECT_EQ(NamesIn(folder / "data/orvanta"), (std::vector<std::string>{"Symbols.vrl", "Symbols.vrl.part"}));
}

// A copy that fails at any change it makes to the disk leaves nothing behind and gives no library, so that the
// start opens the shipped one; the flush after the rename is the one step whose failure keeps the finished copy.
TEST_F(Library, AUsersCopyThatFailsAtAnyStepLeavesNothingBehind) {
    const std::string shipped = SmallShippedLibrary(folder / "Shipped.vrl");
    AtScopeEnd unhook([] { FilesSetStepHook(nullptr); });
    gCopySteps = CopySteps{};
    FilesSetStepHook(CopyStep);
    {
        EnvironmentValue data("XDG_DATA_HOME", (folder / "count").c_str());
        ASSERT_EQ(LibraryUserCopy(shipped), folder / "count/orvanta/Symbols.vrl");
    }
    const int steps = gCopySteps.made;
    ASSERT_GT(steps, 5) << "every file and folder of the copy is flushed";
    int kept = 0;
    for (int at = 1; at <= steps; ++at) {
        SCOPED_TRACE("failing at step " + std::to_string(at));
        const fs::path data = folder / ("data" + std::to_string(at));
        EnvironmentValue xdg("XDG_DATA_HOME", data.c_str());
        gCopySteps = CopySteps{};
        gCopySteps.failAt = at;
        std::string got = LibraryUserCopy(shipped);
        if (got.empty()) {
            EXPECT_EQ(NamesIn(data / "orvanta"), std::vector<std::string>{});
        } else {
            ++kept;
            EXPECT_EQ(got, data / "orvanta/Symbols.vrl");
            EXPECT_EQ(TreeOf(got), TreeOf(shipped));
            EXPECT_EQ(NamesIn(data / "orvanta"), std::vector<std::string>{"Symbols.vrl"});
        }
    }
    EXPECT_EQ(kept, 1);
}

// Two starts copying at once (two editions, or test runs side by side) each end with the one whole library in
// place: whichever renames its copy first wins, and the other takes that copy and removes its own.
TEST_F(Library, TwoStartsCopyingAtOnceBothGetTheWholeLibrary) {
    const std::string library = SmallShippedLibrary(folder / "Shipped.vrl");
    const std::map<std::string, std::string> shipped = TreeOf(library);
    AtScopeEnd unhook([] { FilesSetStepHook(nullptr); });
    // The other start runs whole between any two steps of this one.
    gCopySteps = CopySteps{};
    FilesSetStepHook(CopyStep);
    {
        EnvironmentValue data("XDG_DATA_HOME", (folder / "count").c_str());
        ASSERT_FALSE(LibraryUserCopy(library).empty());
    }
    const int steps = gCopySteps.made;
    for (int at = 1; at <= steps; ++at) {
        SCOPED_TRACE("the other start at step " + std::to_string(at));
        const fs::path data = folder / ("step" + std::to_string(at));
        const std::string own = data / "orvanta/Symbols.vrl";
        EnvironmentValue xdg("XDG_DATA_HOME", data.c_str());
        gCopySteps = CopySteps{};
        gCopySteps.otherAt = at;
        gCopySteps.shipped = library;
        EXPECT_EQ(LibraryUserCopy(library), own);
        EXPECT_EQ(gCopySteps.otherGot, own);
        EXPECT_EQ(TreeOf(own), shipped);
        EXPECT_EQ(NamesIn(data / "orvanta"), std::vector<std::string>{"Symbols.vrl"});
    }
    FilesSetStepHook(nullptr);

    // The same with two threads let go together, as two processes would run.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path data = folder / ("round" + std::to_string(round));
        const std::string own = data / "orvanta/Symbols.vrl";
        EnvironmentValue xdg("XDG_DATA_HOME", data.c_str());
        std::string got[2];
        std::latch go(2);
        std::thread first([&] {
            go.arrive_and_wait();
            got[0] = LibraryUserCopy(library);
        });
        go.arrive_and_wait();
        got[1] = LibraryUserCopy(library);
        first.join();
        EXPECT_EQ(got[0], own);
        EXPECT_EQ(got[1], own);
        EXPECT_EQ(TreeOf(own), shipped);
        EXPECT_EQ(NamesIn(data / "orvanta"), std::vector<std::string>{"Symbols.vrl"});
    }
}

TEST_F(Library, IndexFilesAreReadAsFarAsTheyGo) {
    struct Case {
        const char* name;
        std::string text;
        int32_t count;
        int32_t entries;
    } cases[] = {
        {"count above the names", "SECTORS 3\nname ET A\nname ES B\nEND\nEOF\n", 3, 2},
        {"no END", "SECTORS 2\nname ET A\nname ES B", 2, 2},
        {"names after END are not taken", "SECTORS 1\nname ET A\nEND\nname ES B\nEOF\n", 1, 1},
        {"another section", "GROUPS 32\nname A\nEND\nEOF\n", 0, 0},
        {"negative count", "SECTORS -4\nEND\nEOF\n", 0, 0},
    };
    for (const Case& c : cases) {
        WriteText(library + "/_index.txt", c.text);
        PStringTable* table = RecordArrayCreate(1, 0);
        EXPECT_EQ(LibraryReadIndex(library + "/", table, "SECTORS"), c.count) << c.name;
        EXPECT_EQ(RecordArrayCount(table), c.entries) << c.name;
        ReleaseRef(table);
    }
    fs::remove(library + "/_index.txt");
    EXPECT_EQ(LibraryReadIndex(library + "/", nullptr, "SECTORS"), 0);
    EXPECT_EQ(LibraryLoadSectors(state, library), kStatusSilent);
}

TEST_F(Library, SymbolListNumbersAndSelection) {
    AddSector("ET", "Elektrotechnik");
    ASSERT_EQ(LibrarySelectSector(state, 0), kStatusOK);
    WriteText(library + "/ET/A/_index.txt", "SYMBOLS 3\nitem 001\nitem 002\nitem 004\nEND\nEOF\n");
    ASSERT_EQ(LibrarySelectGroup(state, 0), kStatusOK);
    EXPECT_EQ(LibraryNewSymbolId(state), 0x45544103u);
    std::string full = "SYMBOLS 255\n";
    for (int n = 1; n <= 255; ++n)
        full += "item " + std::to_string(n) + "\n";
    WriteText(library + "/ET/A/_index.txt", full + "END\nEOF\n");
    ASSERT_EQ(LibrarySelectGroup(state, 0), kStatusOK);
    EXPECT_EQ(LibraryNewSymbolId(state), 0u);
    // A group index at or past the count selects the first group.
    ASSERT_EQ(LibrarySelectGroup(state, state.groupCount), kStatusOK);
    EXPECT_EQ(state.currentGroup, 0);
    EXPECT_EQ(LibraryFindSector(state, SymbolGetSign(S("KTA001"))), state.sectorCount);
    EXPECT_EQ(LibraryFindSector(state, SymbolGetSign(S("ETA001"))), 0);
    state.currentSymbol = 1;
    LibraryRemoveCurrentSymbol(state);
    EXPECT_EQ(state.symbolCount, 254);
    EXPECT_EQ(state.symbols[1] & 0xFF, 3u);
    LibrarySelectSymbolId(state, state.symbols[9]);
    EXPECT_EQ(state.currentSymbol, 9);
}

TEST_F(Library, NamesAndPaths) {
    PrfURLRelease(prf.PrfLibraryURL);
    prf.PrfLibraryURL = PrfURLCreate("/L/Symbols.vrl");
    EXPECT_EQ(LibrarySymbolFilePath(0x45544107), "/L/Symbols.vrl/ET/A/007.vrs");
    PStringTable* table = RecordArrayCreate(1, 0);
    PStringTableAppendString(table, S("ET"));
    PStringTableAppendString(table, S("ET Elektrotechnik"));
    ShortString name;
    EXPECT_EQ(LibrarySectorName(table, 0, name, true), 0);
    LibrarySectorName(table, 1, name, true);
    EXPECT_EQ(Str(name), "Elektrotechnik");
    LibrarySectorName(table, 1, name, false);
    EXPECT_EQ(Str(name), "ET Elektrotechnik");
    ReleaseRef(table);
}

TEST_F(Library, PathsNeverLeaveTheLibrary) {
    // A decoy index beside the library that a path leaving it would reach.
    WriteText(folder / "_index.txt", "GROUPS 32\nname A\nEND\nEOF\n");
    fs::create_directory(folder / "A");
    WriteText(folder / "A/_index.txt", "SYMBOLS 1\nitem 001\nEND\nEOF\n");
    struct Case {
        const char* entry;
    } sectors[] = {{".. Parent"}, {"./ Here"}, {"E/ Slash"}, {"/E Root"}};
    for (const Case& c : sectors) {
        WriteText(library + "/_index.txt", std::string("SECTORS 1\nname ") + c.entry + "\nEND\nEOF\n");
        ASSERT_EQ(LibraryLoadSectors(state, library), kStatusOK) << c.entry;
        EXPECT_EQ(LibrarySectorPath(state, 0), "") << c.entry;
        EXPECT_EQ(LibrarySelectSector(state, 0), kStatusSilent) << c.entry;
    }
    // A group entry is one path step too.
    AddSector("ET", "Elektrotechnik");
    for (const char* letter : {".", "/"}) {
        WriteText(library + "/ET/_index.txt", std::string("GROUPS 1\nname ") + letter + "\nEND\nEOF\n");
        ASSERT_EQ(LibraryLoadSectors(state, library), kStatusOK);
        ASSERT_EQ(LibrarySelectSector(state, state.sectorCount - 1), kStatusOK) << letter;
        EXPECT_EQ(LibraryGroupPath(state), "") << letter;
        EXPECT_EQ(LibrarySelectGroup(state, 0), kStatusSilent) << letter;
    }
    // Identifiers read from pages make symbol paths: their letters must be names inside the library.
    for (uint32_t id : {0x2E2E4101u, 0x452F4101u, 0x45542E01u, 0x45542F01u, 0x00544101u})
        EXPECT_EQ(LibrarySymbolFilePath(id), "") << std::hex << id;
    EXPECT_EQ(LibraryCreateSector(library, S("..")), kStatusSilent);
    EXPECT_EQ(LibraryCreateSector(library, S("a/b")), kStatusSilent);
    EXPECT_FALSE(LibraryNameIsSafe(std::string_view("A\0", 2)));
}

TEST_F(Library, FailedIndexWritesChangeNothing) {
    AddSector("ET", "Elektrotechnik");
    std::string index = library + "/_index.txt";
    std::string before = ReadText(index);
    // The index cannot be replaced while a folder stands in its place.
    fs::rename(index, library + "/saved");
    fs::create_directory(index);
    EXPECT_EQ(LibraryAddSector(state, S("ES Schaltschrank")), kStatusSilent);
    EXPECT_EQ(state.sectorCount, 1);
    EXPECT_EQ(RecordArrayCount(state.sectors), 1);
    state.currentSector = 0;
    EXPECT_EQ(LibraryRemoveSector(state), kStatusSilent);
    EXPECT_EQ(state.sectorCount, 1);
    ShortString entry = LibraryGetEntryPrefix(state.sectors, 0, 255);
    EXPECT_EQ(Str(entry), "ET Elektrotechnik");
    fs::remove(index);
    fs::rename(library + "/saved", index);
    EXPECT_EQ(ReadText(index), before);
    EXPECT_EQ(LibraryRemoveSector(state), kStatusOK);
    EXPECT_EQ(state.sectorCount, 0);
}

TEST_F(Library, NewSectorsGetFreePrefixesAndTheirGroups) {
    AddSector("ET", "Elektrotechnik");
    EXPECT_EQ(ReadText(library + "/ET/1/_index.txt"), "SYMBOLS 0\nEND\nEOF\n");
    EXPECT_NE(ReadText(library + "/ET/_index.txt").find("name 6\nEND"), std::string::npos);
    EXPECT_EQ(LibraryCreateSector(library, S("ET")), kStatusSilent); // exists
    AddSector("E1", "Zwei");
    ShortString prefix = S("ET");
    EXPECT_EQ(LibraryFreePrefix(library, prefix), 2);
    EXPECT_EQ(Str(prefix), "E2");
    std::string all = "SECTORS 10\nname ET A\nname E1 B\n";
    for (char c = '2'; c <= '9'; ++c)
        all += std::string("name E") + c + " More\n";
    WriteText(library + "/_index.txt", all + "END\nEOF\n");
    prefix = S("ET");
    EXPECT_EQ(LibraryFreePrefix(library, prefix), 0);
    prefix = S("KT");
    EXPECT_EQ(LibraryFreePrefix(library, prefix), 10);
    EXPECT_EQ(Str(prefix), "KT");
}

TEST_F(Library, ASectorOfAnotherLibraryIsCopiedUnderAFreePrefix) {
    AddSector("ET", "Elektrotechnik");
    // The source library, made the same way in another folder.
    std::string source = folder / "Other.vrl";
    fs::create_directory(source);
    ASSERT_EQ(LibraryCreateSector(source, S("ET")), kStatusOK);
    WriteText(source + "/_index.txt", "SECTORS 1\nname ET Other\nEND\nEOF\n");
    WriteText(source + "/ET/C/_index.txt", "SYMBOLS 1\nitem 009\nEND\nEOF\n");
    WriteText(source + "/ET/C/009.vrs", "symbol");
    WriteText(source + "/ET/C/.hidden", "x");
    ASSERT_EQ(LibraryImportSectorFrom(state, source, nullptr), kStatusOK);
    EXPECT_EQ(ReadText(library + "/E1/C/009.vrs"), "symbol");
    EXPECT_FALSE(fs::exists(library + "/E1/C/.hidden"));
    EXPECT_EQ(state.sectorCount, 2);
    EXPECT_NE(ReadText(library + "/_index.txt").find("name E1 Other\n"), std::string::npos);
    // Two sectors and nobody to choose: nothing is imported.
    WriteText(source + "/_index.txt", "SECTORS 2\nname ET Other\nname ES Else\nEND\nEOF\n");
    EXPECT_EQ(LibraryImportSectorFrom(state, source, [](const PStringTable*, int32_t) { return int32_t(-1); }),
              kStatusSilent);
    EXPECT_FALSE(fs::exists(library + "/E2"));
}

} // namespace
