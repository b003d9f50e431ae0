// Preferences: every value type survives the file, a broken file gives defaults, writing is atomic and lazy.
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <thread>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

// Round trips through a preferences file in a temporary folder check that values, refusals and
// errors come out as expected. Most tests set values, call Reopen, which writes them and drops the
// copy in memory, and then read them back, so the comparison is with what the file holds. The
// preferences are state shared by the whole program, so the PrefsTest fixture gives each of its
// tests a path and clears it afterwards. WriteText bypasses the preferences to plant content they
// would not write themselves.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Points the preferences at a file in a fresh folder and forgets them again at the end.
class PrefsTest : public ::testing::Test {
protected:
    // Only the path is set here; its folders do not exist yet. A test that plants its own file
    // there has to make them first.
    void SetUp() override { PrefsSetFilePath(PrefsPath()); }
    void TearDown() override { PrefsSetFilePath(""); }
    std::string PrefsPath() const { return tmp_ / "config/orvanta/test.conf"; }
    // Writes what is in memory, drops it and reads the file again, as the next run of the program would.
    void Reopen() {
        // A failed ASSERT leaves only this helper, not the test that called it. PrefsDiscard is
        // then skipped and the test goes on with the values still in memory.
        ASSERT_EQ(PrefsSynchronize(), 0);
        PrefsDiscard();
    }
    TempFolder tmp_;
};

} // namespace

TEST_F(PrefsTest, NumbersAndFlagsSurviveTheFile) {
    // The values reach both ends of the 32-bit range. 0xB7000000 has its top bit set, so as an
    // int32_t it is -1224736768 and must come back with its sign.
    struct IntCase {
        const char* key;
        int32_t value;
    } ints[] = {
        {"PrfAppOption", 0x01000400},
        {"PrfWaterColor", int32_t(0xB7000000)},
        {"Min", INT32_MIN},
        {"Max", INT32_MAX},
        {"Zero", 0},
        {"PrfLineDelta.x", -20},
    };
    struct FloatCase {
        const char* key;
        float value;
    } floats[] = {{"PrfGridDark", 0.5625f}, {"Tenth", 0.1f}, {"Negative", -1.0e-30f}, {"Large", 3.4e38f}};
    // 0.1 and 1.0 / 3.0 have no exact binary form, so they return unchanged only if enough digits
    // are written. 4.9e-324 is the smallest double above zero and must not become 0.
    struct DoubleCase {
        const char* key;
        double value;
    } doubles[] = {{"DoubleTenth", 0.1}, {"Third", 1.0 / 3.0}, {"Tiny", 4.9e-324}};
    for (const IntCase& c : ints)
        ASSERT_TRUE(PrefsSetInt(c.key, c.value)) << c.key;
    for (const FloatCase& c : floats)
        ASSERT_TRUE(PrefsSetFloat(c.key, c.value)) << c.key;
    for (const DoubleCase& c : doubles)
        ASSERT_TRUE(PrefsSetDouble(c.key, c.value)) << c.key;
    Reopen();
    for (const IntCase& c : ints) {
        // 12345 is in none of the tables, so a getter that reports success without storing a value
        // is noticed.
        int32_t got = 12345;
        EXPECT_TRUE(PrefsGetInt(c.key, got)) << c.key;
        EXPECT_EQ(got, c.value) << c.key;
    }
    for (const FloatCase& c : floats) {
        float got = 12345;
        EXPECT_TRUE(PrefsGetFloat(c.key, got)) << c.key;
        EXPECT_EQ(got, c.value) << c.key; // exactly the same float
    }
    for (const DoubleCase& c : doubles) {
        double got = 12345;
        EXPECT_TRUE(PrefsGetDouble(c.key, got)) << c.key;
        EXPECT_EQ(got, c.value) << c.key;
    }
}

TEST_F(PrefsTest, TextsAndDataSurviveTheFile) {
    // Line breaks, outer blanks, backslashes and the file's own signs (=, ;, [, #) would change
    // the meaning of a line if they were written as they are.
    const std::string texts[] = {
        "",
        "Wasserzeichen",
        "  leading and trailing blanks  ",
        "line 1\nline 2\r\ttab",
        "key=value; [group] # not a comment \\ backslash",
        "\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac",
        "/home/user/Dokumente/Projekt 1.vrf",
    };
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(char(i));
    // The lengths 0, 1, 256, 2 and 3 leave every remainder on division by 3, so each Base64
    // padding occurs. The single zero byte needs the counted constructor, as a plain literal would
    // end before it.
    const std::string blobs[] = {"", std::string(1, '\0'), allBytes, "ab", "abc"};
    for (size_t i = 0; i < std::size(texts); ++i)
        ASSERT_TRUE(PrefsSetString("Text" + std::to_string(i), texts[i])) << i;
    for (size_t i = 0; i < std::size(blobs); ++i)
        ASSERT_TRUE(PrefsSetData("Data" + std::to_string(i), blobs[i].data(), blobs[i].size())) << i;
    Reopen();
    for (size_t i = 0; i < std::size(texts); ++i) {
        std::string got = "unchanged";
        EXPECT_TRUE(PrefsGetString("Text" + std::to_string(i), got)) << i;
        EXPECT_EQ(got, texts[i]) << i;
    }
    for (size_t i = 0; i < std::size(blobs); ++i) {
        // Starting with one byte shows that reading empty data clears the vector and does not just
        // leave it alone.
        std::vector<uint8_t> got = {9};
        EXPECT_TRUE(PrefsGetData("Data" + std::to_string(i), got)) << i;
        EXPECT_EQ(std::string(got.begin(), got.end()), blobs[i]) << i;
    }
}

TEST_F(PrefsTest, MissingKeysAndOtherTypesLeaveTheDefault) {
    ASSERT_TRUE(PrefsSetString("PrfUnit", "mm"));
    ASSERT_TRUE(PrefsSetString("NotBase64", "this is not base64!"));
    ASSERT_TRUE(PrefsSetInt("Number", 7));
    Reopen();
    int32_t i = 42;
    double d = 2.5;
    std::string s = "default";
    std::vector<uint8_t> data = {1};
    EXPECT_FALSE(PrefsGetInt("Missing", i));
    EXPECT_FALSE(PrefsGetInt("PrfUnit", i));
    EXPECT_FALSE(PrefsGetDouble("PrfUnit", d));
    EXPECT_FALSE(PrefsGetString("Missing", s));
    // The key exists and holds text, but the text does not decode, so the getter fails and leaves
    // the vector as it was.
    EXPECT_FALSE(PrefsGetData("NotBase64", data));
    EXPECT_EQ(i, 42);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, "default");
    EXPECT_EQ(data, std::vector<uint8_t>{1});
    // An integer reads as a double too.
    EXPECT_TRUE(PrefsGetDouble("Number", d));
    EXPECT_EQ(d, 7.0);

    // The key must be gone at once in memory and also after Reopen, which shows that a removal
    // counts as a change to be written.
    PrefsRemove("Number");
    EXPECT_FALSE(PrefsHasKey("Number"));
    Reopen();
    EXPECT_FALSE(PrefsHasKey("Number"));
    EXPECT_TRUE(PrefsHasKey("PrfUnit"));
}

TEST_F(PrefsTest, KeysThatCannotBeStoredAreRefused) {
    // Each key would be misread in the file or falls outside the allowed characters: "a=b" would
    // split at the wrong place, and the last one has letters beyond ASCII. The setters must return
    // false and store nothing.
    const char* bad[] = {"", "two words", "a=b", "[group]", "line\nbreak", "#comment", "Gr\xc3\xb6\xc3\x9f"};
    for (const char* key : bad) {
        EXPECT_FALSE(PrefsSetInt(key, 1)) << key;
        EXPECT_FALSE(PrefsSetString(key, "x")) << key;
        EXPECT_FALSE(PrefsHasKey(key)) << key;
    }
    EXPECT_FALSE(PrefsSetString("Text", std::string("\xff\xfe", 2))) << "text must be UTF-8";
    EXPECT_FALSE(PrefsHasKey("Text"));
}

TEST_F(PrefsTest, ABrokenFileGivesDefaultsAndIsReplacedOnTheNextWrite) {
    // The first text needs its explicit length because it begins with a zero byte, which would
    // otherwise end it at once.
    const std::string broken[] = {
        std::string("\0\x01\x02\xff\xfe binary", 13),
        "[Preferences\nPrfSnap=6\n",
        "PrfSnap=6 without a group\n",
        "[Preferences]\nPrfSnap=\xff\xfe\n",
        "[Preferences]\nno equals sign here\n",
    };
    for (const std::string& text : broken) {
        // From the second round on the folder is already there, and the call must still return 0.
        ASSERT_EQ(FilesMakeFolder(tmp_ / "config/orvanta"), 0);
        WriteText(PrefsPath(), text);
        // Forgets the values of the round before, so that the next getter has to read the broken
        // file.
        PrefsDiscard();
        int32_t snap = 8;
        std::string s = "default";
        EXPECT_FALSE(PrefsGetInt("PrfSnap", snap));
        EXPECT_FALSE(PrefsGetString("PrfSnap", s));
        EXPECT_EQ(snap, 8);
        // A file that could not be read must not block later writes: the new value goes out and
        // comes back through Reopen.
        ASSERT_TRUE(PrefsSetInt("PrfGridSpace", 40));
        Reopen();
        int32_t space = 0;
        EXPECT_TRUE(PrefsGetInt("PrfGridSpace", space));
        EXPECT_EQ(space, 40);
    }
}

TEST_F(PrefsTest, SynchronizeWritesOnlyChangesAndMakesTheFolder) {
    int32_t v = 0;
    // Looking up a missing key is not a change, so the PrefsSynchronize that follows succeeds
    // without creating the file.
    EXPECT_FALSE(PrefsGetInt("Anything", v));
    EXPECT_EQ(PrefsSynchronize(), 0);
    EXPECT_FALSE(FilesExists(PrefsPath())) << "nothing changed, nothing written";

    ASSERT_TRUE(PrefsSetInt("PrfCheckDay", 44000));
    EXPECT_EQ(PrefsSynchronize(), 0);
    EXPECT_EQ(FilesKindOf(PrefsPath()), FileKind::File);
    std::vector<FolderEntry> entries;
    ASSERT_EQ(FilesListFolder(tmp_ / "config/orvanta", entries), 0);
    // Stops the test here if the count is wrong, since entries[0] below needs an entry.
    ASSERT_EQ(entries.size(), 1u) << "no temporary file stays behind";
    EXPECT_EQ(entries[0].name, "test.conf");
}

TEST_F(PrefsTest, AFailedWriteIsReportedAndKeepsTheValues) {
    // A file where the folder should be: the preferences cannot be written.
    WriteText(tmp_ / "config", "in the way");
    // Setting works in memory and succeeds even though the path is blocked; the error shows up
    // only in PrefsSynchronize.
    ASSERT_TRUE(PrefsSetInt("PrfLayer", 3));
    EXPECT_NE(PrefsSynchronize(), 0);
    int32_t layer = 0;
    EXPECT_TRUE(PrefsGetInt("PrfLayer", layer));
    EXPECT_EQ(layer, 3);
}

TEST(Prefs, EachDomainHasItsOwnFileInTheConfigurationFolder) {
    PrefsSetDomain("zarvo");
    std::string zarvo = PrefsFilePath();
    PrefsSetDomain("fennik");
    std::string fennik = PrefsFilePath();
    // Clears the domain so that no path is left for later tests. This test has no fixture to do
    // it, and it only asks for paths without writing anything.
    PrefsSetDomain("");
    EXPECT_TRUE(zarvo.ends_with("/orvanta/zarvo.conf")) << zarvo;
    EXPECT_TRUE(fennik.ends_with("/orvanta/fennik.conf")) << fennik;
    EXPECT_TRUE(PrefsFilePath().empty());
}

// GLib's key file is not safe from two threads: another thread finds nothing, stores nothing and writes nothing, and
// the values stay as the program's own thread left them.
TEST_F(PrefsTest, AnotherThreadNeitherReadsNorChangesThem) {
    ASSERT_TRUE(PrefsSetString("PrfUpdateServer", "https://example.org"));
    ASSERT_TRUE(PrefsSetInt("Count", 3));
    std::string text = "unchanged";
    int32_t number = -1;
    // The results start as the opposite of what is expected, so a thread that did nothing would
    // fail the test.
    bool found = true, stored = true;
    int written = 0;
    std::thread([&] {
        // Each call must return false for the next one to run; a single true ends the chain and
        // fails the check.
        found = PrefsGetString("PrfUpdateServer", text) || PrefsGetInt("Count", number) || PrefsHasKey("Count");
        stored = PrefsSetInt("Count", 4) || PrefsSetString("Other", "x");
        PrefsRemove("PrfUpdateServer");
        written = PrefsSynchronize();
        // The values were never written to the file, so if this discard took effect, the reads
        // after the join would find nothing.
        PrefsDiscard();
    }).join();
    EXPECT_FALSE(found);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(stored);
    EXPECT_EQ(written, EPERM);
    ASSERT_TRUE(PrefsGetString("PrfUpdateServer", text));
    EXPECT_EQ(text, "https://example.org");
    ASSERT_TRUE(PrefsGetInt("Count", number));
    EXPECT_EQ(number, 3);
    EXPECT_FALSE(PrefsHasKey("Other"));
}
