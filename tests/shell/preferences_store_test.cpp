// Preferences loading and saving: the start-up clamps, the Shift start, unchanged values left alone, per-edition
// keys, and texts and URLs that come back byte for byte.
#include "shell/preferences.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/edition.h"
#include "core/pen_state.h"
#include "core/status.h"
#include "core/ui_languages.h"
#include "editing/graphic_styles.h"
#include "lists/label_formats.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/temp_folder.h"
#include "ui/text_field.h"

namespace {

// Checks how preference values travel between a PrfRecord, the key store and a prefs.conf in a
// temporary folder. The cases put keys into the store or save a record, imitate a program start
// with Restart, then compare the loaded record, the stored keys or the file's text. Loading also
// fills globals outside the record (SearchOptions, LabelFormats, StyleList), so a case that tests
// one of them clears or changes it before the restart. Keys set directly need PrefsSynchronize
// before Restart, which throws away what the store holds in memory; PrfSave needs no such call.
// PrfStyleEntriesToFloat is tested on plain byte vectors without the store.
class PreferencesStore : public ::testing::Test {
protected:
    void SetUp() override {
        PrefsSetFilePath(folder_ + "/prefs.conf");
        EditionSet(Edition::Zarvo);
    }
    // The held values are dropped while the path still names this case's file, so none of them can
    // pass to the store used afterwards. The edition is set back here because several cases change
    // it and may stop early on a failed ASSERT.
    void TearDown() override {
        PrefsDiscard();
        PrefsSetFilePath("");
        EditionSet(Edition::Zarvo);
    }
    // Must stay declared above folder_, whose initializer reads temp_.Path(): members are
    // initialized in the order of declaration.
    TempFolder temp_;
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    // Some cases fill the program's own record; the cases after them find it as they left it.
    Override<PrfRecord> record_{prf};
    // A record loaded as the next start would load it.
    PrfRecord Restart(bool shiftHeld = false) {
        // Without the discard the load could be answered from memory and would prove nothing about
        // the file.
        PrefsDiscard();
        PrfRecord r;
        PrfSetDefaults(r);
        // The scripted modifier keys cover the load alone and are withdrawn with -1 right after
        // it, so a simulated Shift does not reach later calls. The defaults are set first because
        // a Shift start leaves them standing.
        WinScriptModifiers(shiftHeld ? WinModShift : 0);
        PrfLoad(r);
        WinScriptModifiers(-1);
        return r;
    }
    // Reads the file itself, past the store, so a case can see which keys were written at all.
    std::string FileText() {
        std::ifstream in(folder_ + "/prefs.conf");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string WaterText(const PrfRecord& r) {
        return ShortStringToStd(PStringFromField(r.PrfWaterText, sizeof r.PrfWaterText));
    }
    std::string folder_ = temp_.Path();
};

// With no file yet, the start-up rules still change some defaults: grid width goes from 10 to 20
// and snap from 6 to 8, as the Shift start below, which skips loading, shows the untouched values.
TEST_F(PreferencesStore, FirstStartAppliesTheStartUpRules) {
    PrfRecord r = Restart();
    EXPECT_EQ(r.PrfGridWidth, 20.0f) << "a missing grid width reads as 0 and becomes 20";
    EXPECT_EQ(r.PrfSnap, 8.0f);
    EXPECT_EQ(WaterText(r), "") << "a missing watermark text leaves the field empty";
    // 10211 is 0x27E3 and already contains 0x2000; the OR only makes visible the bit that loading
    // is expected to set.
    EXPECT_EQ(r.PrfGraOption, 10211u | 0x2000u);
    EXPECT_EQ(r.PrfMaxPages, 999);
    EXPECT_EQ(r.PrfWaterSize, 48.0f);
}

// The stored values differ from both the defaults and the first-start values, so a key read by
// mistake shows up: a grid width of 33 would appear instead of 10.
TEST_F(PreferencesStore, ShiftStartKeepsTheDefaults) {
    PrefsSetFloat("PrfGridWidth", 33.0f);
    PrefsSetInt("PrfAppOption", 0x01101A00);
    PrefsSetInt("PrfSearch", 0x9);
    PrefsSynchronize();
    // Restores the global at the end of the case; 0x10000 is the starting value that the stored
    // 0x9 must not alter.
    Override<uint32_t> search(SearchOptions, 0x10000);
    PrfRecord r = Restart(true);
    EXPECT_EQ(SearchOptions, 0x10000u) << "the find bar's options are not loaded either";
    EXPECT_EQ(r.PrfGridWidth, 10.0f);
    EXPECT_EQ(r.PrfSnap, 6.0f);
    EXPECT_EQ(WaterText(r), "Watermark");
    EXPECT_EQ(r.PrfAppOption, 0x01000400u) << "the never-kept bits go also when loading is skipped";
}

TEST_F(PreferencesStore, StoredValuesAreClampedOnLoading) {
    struct Case {
        const char* key;
        int32_t stored;
    } ints[] = {{"PrfMaxPages", 500}, {"PrfGridSpace", 10}, {"PrfLineCount", 0}, {"PrfAppOption", 0x01101A00}};
    for (const Case& c : ints)
        PrefsSetInt(c.key, c.stored);
    PrefsSetFloat("PrfWaterSize", 6.0f);
    PrefsSetFloat("PrfGridWidth", 0.5f);
    PrefsSetFloat("PrfSnap", 3.0f);
    PrefsSetString("PrfUnit", "inch");
    PrefsSynchronize();
    PrfRecord r = Restart();
    EXPECT_EQ(r.PrfMaxPages, 999);
    EXPECT_EQ(r.PrfGridSpace, 40);
    EXPECT_EQ(r.PrfLineCount, 1);
    // 0x01101A00 loses the bits 0x00101800, which are never kept, and leaves 0x01000200.
    EXPECT_EQ(r.PrfAppOption, 0x01000200u);
    EXPECT_EQ(r.PrfWaterSize, 48.0f);
    EXPECT_EQ(r.PrfGridWidth, 20.0f);
    EXPECT_EQ(r.PrfSnap, 8.0f);
    EXPECT_EQ(r.PrfUnit, 0) << "an unknown unit name loads as pt";
}

// A round trip through the file with values unlike the defaults, so that a key which is not saved
// or not loaded cannot pass unnoticed.
TEST_F(PreferencesStore, SavedRecordComesBackNextRun) {
    PrfSetDefaults(prf);
    PrfRecord r = prf;
    r.PrfCabPrint = 0x55;
    r.PrfUnit = 3;
    r.PrfConNumber = 9;
    r.PrfLineDelta = {12.5f, -4.0f};
    r.PrfGridWidth = 7.5f;
    r.PrfKenFmtIdx = 0x0C07;
    // The language code fills two bytes with no terminator, so it is copied and later compared
    // with an explicit length of 2.
    std::memcpy(r.PrfLanguage, "fr", 2);
    const char water[] = "Entwurf \xC3\xA4\xE2\x82\xAC"; // UTF-8 bytes come back unchanged
    PStringCopyToField(r.PrfWaterText, sizeof r.PrfWaterText, ShortStringFrom(water));
    r.PrfLibraryURL = PrfURLCreate("/home/a/Symbole Ä/");
    Override<uint32_t> search(SearchOptions, 0x10009);
    ASSERT_EQ(PrfSave(r), 0);
    // The record owns the URL made above; saving does not take it over. The loaded record gets
    // URLs of its own, which are released separately below.
    PrfReleaseURLs(r);
    // Moved away from the saved 0x10009, so that finding this value again after the restart can
    // only come from the load.
    SearchOptions = 0x10000;

    PrfRecord back = Restart();
    EXPECT_EQ(back.PrfCabPrint, 0x55u);
    EXPECT_EQ(back.PrfUnit, 3);
    // 9 is binary 1001; masked with 7 (0111) it leaves 1.
    EXPECT_EQ(back.PrfConNumber, 1u) << "9 is stored masked with 7";
    EXPECT_EQ(back.PrfLineDelta.x, 12.5f);
    EXPECT_EQ(back.PrfLineDelta.y, -4.0f);
    EXPECT_EQ(back.PrfGridWidth, 7.5f);
    EXPECT_EQ(back.PrfKenFmtIdx, 0x0C07u);
    EXPECT_EQ(std::string(back.PrfLanguage, 2), "fr");
    EXPECT_EQ(WaterText(back), water);
    EXPECT_EQ(PrfURLGetPath(back.PrfLibraryURL), "/home/a/Symbole Ä/");
    EXPECT_EQ(back.PrfArticleURL, 0u);
    EXPECT_EQ(SearchOptions, 0x10009u) << "the find bar's options come back";
    PrfReleaseURLs(back);
    EXPECT_EQ(FileText().find("PrfFldProject"), std::string::npos) << "never written";
}

// Tests both sides of the limit: 30 bytes load whole, while 31 give an empty field instead of a
// text cut short.
TEST_F(PreferencesStore, LongWatermarkTextLoadsEmpty) {
    PrefsSetString("PrfWaterText", std::string(31, 'w'));
    PrefsSynchronize();
    EXPECT_EQ(WaterText(Restart()), "");
    PrefsSetString("PrfWaterText", std::string(30, 'w'));
    PrefsSynchronize();
    EXPECT_EQ(WaterText(Restart()), std::string(30, 'w'));
}

// The store is discarded between the two saves, so the second one has to compare against values
// read back from the file. The write time is checked besides the text because rewriting identical
// text would leave the text equal.
TEST_F(PreferencesStore, UnchangedValuesAreNotRewritten) {
    PrfSetDefaults(prf);
    ASSERT_EQ(PrfSave(prf), 0);
    auto before = std::filesystem::last_write_time(folder_ + "/prefs.conf");
    std::string text = FileText();
    PrefsDiscard();
    ASSERT_EQ(PrfSave(prf), 0);
    EXPECT_EQ(FileText(), text);
    EXPECT_EQ(std::filesystem::last_write_time(folder_ + "/prefs.conf"), before) << "nothing changed, nothing written";
}

// The three editions read one and the same file, which holds values meant for the fullest. A key
// that an edition does not use must neither show in its record nor be overwritten by its save.
TEST_F(PreferencesStore, SmallerEditionsKeepTheirOwnKeysOnly) {
    PrefsSetInt("PrfMaxPages", 4999);
    PrefsSetInt("PrfCatPrint", 7);
    PrefsSetInt("PrfGerPrint", 5);
    PrefsSetInt("PrfGraOption", 0x80);
    PrefsSynchronize();
    struct Case {
        Edition edition;
        int32_t maxPages;
        uint32_t catPrint, gerPrint, graOption;
    } cases[] = {
        {Edition::Zarvo, 4999, 7, 5, 0x2080},
        {Edition::Dornel, 999, 0, 5, 0x2000},
        {Edition::Fennik, 999, 0, 0, 0x2000},
    };
    // For PrfGraOption the fullest edition yields 0x80 | 0x2000 = 0x2080; in the other two the
    // stored 0x80 does not show and 0x2000 alone is left.
    for (const Case& c : cases) {
        EditionSet(c.edition);
        PrfRecord r = Restart();
        EXPECT_EQ(r.PrfMaxPages, c.maxPages) << int(c.edition);
        EXPECT_EQ(r.PrfCatPrint, c.catPrint) << int(c.edition);
        EXPECT_EQ(r.PrfGerPrint, c.gerPrint) << int(c.edition);
        EXPECT_EQ(r.PrfGraOption, c.graOption) << int(c.edition);
    }
    EditionSet(Edition::Dornel);
    PrfRecord r = Restart();
    // 1999 differs from the stored 4999, so the rule that unchanged values are not rewritten
    // cannot explain why the key survives this save.
    r.PrfMaxPages = 1999;
    r.PrfCatPrint = 1;
    ASSERT_EQ(PrfSave(r), 0);
    PrefsDiscard();
    int32_t stored = 0;
    ASSERT_TRUE(PrefsGetInt("PrfMaxPages", stored));
    EXPECT_EQ(stored, 4999) << "the middle edition leaves the fullest edition's page limit alone";
}

// The marker-label formats: the middle edition reads and writes them as the fullest; the smallest edition, which
// has no marker labels, neither reads a stored blob nor writes one.
TEST_F(PreferencesStore, TheSmallestEditionLeavesTheMarkerLabelsAlone) {
    // Frees the global list also when an ASSERT ends the case early.
    AtScopeEnd labels([] { LabelFormatsDispose(); });
    LabelFormatsCreate();
    ASSERT_NE(LabelFormats, nullptr);
    PrfRecord r;
    PrfSetDefaults(r);
    ASSERT_EQ(PrfSave(r), 0);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(PrefsGetData("PrfLabels1", stored)) << "the fullest edition writes its formats";
    struct Case {
        Edition edition;
        bool keeps;
    } cases[] = {{Edition::Dornel, true}, {Edition::Fennik, false}};
    for (const Case& c : cases) {
        EditionSet(c.edition);
        // The list is emptied before loading, so a list that exists afterwards must have come from
        // the stored blob.
        LabelFormatsDispose();
        PrefsDiscard();
        PrfLoad(r);
        EXPECT_EQ(LabelFormats != nullptr, c.keeps) << "read at start-up, edition " << int(c.edition);
        // Gives the save a list to write even where loading left none; otherwise the smallest
        // edition would write nothing merely for lack of data. The key is then removed, so its
        // presence after the save shows that this edition wrote it.
        LabelFormatsCreate();
        PrefsRemove("PrfLabels1");
        ASSERT_EQ(PrfSave(r), 0);
        PrefsDiscard();
        std::vector<uint8_t> again;
        EXPECT_EQ(PrefsGetData("PrfLabels1", again), c.keeps) << "written at quit, edition " << int(c.edition);
        // The blob is put back for the next edition to read.
        ASSERT_TRUE(PrefsSetData("PrfLabels1", stored.data(), stored.size()));
        PrefsSynchronize();
    }
}

// These calls work on the store directly. Reads that fail return false and leave the caller's
// variable alone, which is why code and v start with recognizable values.
TEST_F(PreferencesStore, TypedAccessors) {
    PrfSetUnit("U", 2);
    EXPECT_EQ(PrfGetUnit("U"), 2);
    // 9 is no known unit and reads back as 0, as the unknown name "inch" does on loading.
    PrfSetUnit("U", 9);
    EXPECT_EQ(PrfGetUnit("U"), 0);
    ShortString text;
    PrfSetText("T", ShortStringFrom("abc"));
    // The size given counts the length byte too: "abc" takes 1 + 3 = 4 bytes, and with room for 3
    // the result is empty, not shortened.
    PrfGetText("T", text, 3);
    EXPECT_EQ(text.length, 0) << "three bytes need a buffer of four";
    PrfGetText("T", text, 4);
    EXPECT_EQ(ShortStringToStd(text), "abc");
    char code[2] = {'*', '*'};
    EXPECT_FALSE(PrfGetCode("missing", code, 2));
    EXPECT_EQ(std::string(code, 2), "**");
    std::vector<uint8_t> none;
    PrfSetData("D", {1, 2});
    PrfSetData("D", none);
    std::vector<uint8_t> back;
    ASSERT_TRUE(PrfGetData("D", back));
    EXPECT_EQ(back.size(), 2u) << "empty data leaves the stored value";
    int32_t v = 77;
    EXPECT_FALSE(PrfGetInt("T", v));
    EXPECT_EQ(v, 77) << "a text is no number";
    EXPECT_EQ(PrfGetFloatOrZero("missing"), 0.0f);
}

// The label-sheet list: kept as PrfLabels1 at quit, taken back at the next start; the older PrfLabels is read only
// while PrfLabels1 is missing and is removed by the next save.
TEST_F(PreferencesStore, LabelSheetListSurvivesARestartAndReplacesTheOlderKey) {
    AtScopeEnd dispose([] { LabelFormatsDispose(); });
    LabelFormatsCreate();
    // Copies the last of the four built-in formats under a new name; appended, it becomes the
    // fifth, and indexes count from 1.
    LabelFormat added = *LabelFormatGet(4);
    PStringCopyToField(added.name, sizeof added.name, ShortStringFrom("Added"));
    RecordArrayAppend(LabelFormats, &added);
    LabelFormatGet(2)->start = 12;
    // An old-style blob with a 16-byte header and one record of 100 bytes. The header holds the
    // tag at 4, the record size at 10 and the count at 14; the record starts with its name, a
    // length byte of 3 followed by "Old".
    std::vector<uint8_t> old(16 + 100, 0);
    StoreU32(old.data() + 4, kLabelFormatsOldTag);
    StoreU16(old.data() + 10, 100);
    StoreU16(old.data() + 14, 1);
    old[16] = 3, old[17] = 'O', old[18] = 'l', old[19] = 'd';
    PrefsSetData("PrfLabels", old.data(), old.size());
    PrfRecord r;
    PrfSetDefaults(r);
    ASSERT_EQ(PrfSave(r), 0);
    // The older key was set just before the save, so its absence shows that the save removed it.
    EXPECT_FALSE(PrefsHasKey("PrfLabels"));

    LabelFormatsDispose();
    Restart();
    ASSERT_EQ(RecordArrayCount(LabelFormats), 5);
    EXPECT_EQ(LabelFormatCurrent, 1);
    EXPECT_EQ(LabelFormatGet(2)->start, 12);
    EXPECT_EQ(ShortStringToStd(PStringFromField(LabelFormatGet(5)->name, 32)), "Added");

    // Only the older key: its list is taken.
    PrefsRemove("PrfLabels1");
    PrefsSetData("PrfLabels", old.data(), old.size());
    PrefsSynchronize();
    LabelFormatsDispose();
    Restart();
    ASSERT_EQ(RecordArrayCount(LabelFormats), 1);
    EXPECT_EQ(ShortStringToStd(PStringFromField(LabelFormatGet(1)->name, 32)), "Old");

    // A Shift start reads nothing: no list until start-up makes the built-in one.
    LabelFormatsDispose();
    Restart(true);
    EXPECT_EQ(LabelFormats, nullptr);
}

// The named style list: kept as PrfStyles1 at quit and taken back at the next start, fixed-point sizes turned into
// floats; the older PrfStyleData is converted only while PrfStyles1 is missing.
TEST_F(PreferencesStore, NamedStylesSurviveARestartAndTheOlderKeyIsConverted) {
    // The program's own style list is set aside so that the case can create and dispose lists
    // freely; the guard frees the last of them and puts the original back, also after a failed
    // ASSERT.
    DataBuffer* saved = StyleList;
    StyleList = nullptr;
    AtScopeEnd restore([saved] {
        StyleListDispose();
        StyleList = saved;
    });
    StyleListCreate();
    FillAttributes grey{1, 8, 0x808080};
    StyleAppend(StyleList, StyleMake(kStyleFill, ShortStringFrom("Grey"), &grey, sizeof grey));
    // Copied out before the list is disposed, so the reloaded list can be compared byte for byte.
    std::vector<uint8_t> before(DataBytes(StyleList), DataBytes(StyleList) + DataLength(StyleList));
    PrfRecord r;
    PrfSetDefaults(r);
    ASSERT_EQ(PrfSave(r), 0);
    StyleListDispose();
    Restart();
    ASSERT_NE(StyleList, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(DataBytes(StyleList), DataBytes(StyleList) + DataLength(StyleList)), before);

    // Only the older key, one line style of width 2.5 in 16.16.
    std::vector<uint8_t> old(16 + 64, 0);
    // The older blob has a 16-byte header with the tag at 4 and the count at 14, then one 64-byte
    // entry: its size at 16, its kind at 20, its name at 32 and the line width at 16 + 52 = 68.
    // The width 0x00028000 is 163840, and 163840 / 65536 = 2.5.
    StoreU32(old.data() + 4, FourCC("styl"));
    StoreU16(old.data() + 14, 1);
    StoreU32(old.data() + 16, 64);
    StoreU32(old.data() + 20, kStyleLine);
    old[32] = 4, old[33] = 'T', old[34] = 'h', old[35] = 'i', old[36] = 'n';
    StoreU32(old.data() + 16 + 52, 0x00028000);
    PrefsRemove("PrfStyles1");
    PrefsSetData("PrfStyleData", old.data(), old.size());
    PrefsSynchronize();
    StyleListDispose();
    Restart();
    ASSERT_EQ(StyleCount(StyleList), 1);
    StyleEntry e;
    ASSERT_TRUE(StyleEntryAt(StyleList, 1, e));
    LineAttributes line;
    std::memcpy(&line, e.values, sizeof line);
    EXPECT_EQ(ShortStringToStd(StyleNames(StyleList, kStyleLine)[0]), "Thin");
    EXPECT_FLOAT_EQ(line.width, 2.5f);
}

// A damaged PrfStyles1 (sizes that do not add up, entries of no known kind): the walk never leaves the stored
// bytes, whole entries are kept and counted anew, bad ones dropped; with nothing whole left the built-in styles
// come at start-up and are what the next quit stores.
TEST_F(PreferencesStore, DamagedStoredStylesKeepTheirWholeEntriesOrGiveTheBuiltInOnes) {
    DataBuffer* saved = StyleList;
    StyleList = nullptr;
    AtScopeEnd restore([saved] {
        StyleListDispose();
        StyleList = saved;
    });
    // Appends one zero-filled entry: size at 0, kind at 4, length byte at 8, name from 9. The
    // guards let a case ask for an entry too small for a kind or a name without writing past its
    // end.
    auto entry = [](std::vector<uint8_t>& d, uint32_t size, uint32_t tag, const char* name) {
        size_t at = d.size();
        d.resize(at + size, 0);
        StoreU32(d.data() + at, size);
        if (size >= 8) StoreU32(d.data() + at + 4, tag);
        if (size > 8 + std::strlen(name)) {
            d[at + 8] = uint8_t(std::strlen(name));
            std::memcpy(d.data() + at + 9, name, std::strlen(name));
        }
    };
    // The list header is 8 bytes with the count in the first four; the entries follow at offset 8,
    // and the count may deliberately disagree with them.
    auto list = [](uint32_t count) {
        std::vector<uint8_t> d(8, 0);
        StoreU32(d.data(), count);
        return d;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> lines, fills; // the names kept; empty for the built-in list
    };
    std::vector<Case> cases;
    {
        auto d = list(3); // claims three, holds two
        entry(d, 56, kStyleLine, "Thin");
        entry(d, 52, kStyleFill, "Grey");
        cases.push_back({"count beyond the entries", d, {"Thin"}, {"Grey"}});
    }
    {
        auto d = list(2);
        entry(d, 56, kStyleLine, "Thin");
        entry(d, 52, kStyleFill, "Grey");
        // The second entry starts at 8 + 56 = 64 of 116 bytes, so a size of 4000 points far
        // outside and only "Thin" is kept.
        StoreU32(d.data() + 8 + 56, 4000); // the second entry's size leaves the bytes
        cases.push_back({"a size past the end", d, {"Thin"}, {}});
    }
    {
        auto d = list(3);
        entry(d, 56, FourCC("junk"), "Odd");
        // The walk has to step over both bad entries by their own sizes, 56 and 40, to reach
        // "Dash" at offset 104.
        entry(d, 40, kStyleText, "Short");
        entry(d, 56, kStyleLine, "Dash");
        cases.push_back({"unknown kind and a short entry dropped", d, {"Dash"}, {}});
    }
    {
        auto d = list(0x7FFFFFFF);
        // Four bytes hold a size but no kind, so nothing can be kept, and the huge count must not
        // drive the walk beyond the 12 bytes present.
        entry(d, 4, kStyleLine, "");
        cases.push_back({"nothing whole", d, {}, {}});
    }
    for (const Case& c : cases) {
        PrefsSetData("PrfStyles1", c.bytes.data(), c.bytes.size());
        PrefsSynchronize();
        StyleListDispose();
        Restart();
        // A list that loading has already produced stays as it is; the built-in styles are made
        // only when there is none.
        StyleListCreate(); // as start-up does after loading the preferences
        ASSERT_NE(StyleList, nullptr) << c.what;
        std::vector<std::string> lines, fills;
        for (const ShortString& n : StyleNames(StyleList, kStyleLine))
            lines.push_back(ShortStringToStd(n));
        for (const ShortString& n : StyleNames(StyleList, kStyleFill))
            fills.push_back(ShortStringToStd(n));
        if (c.lines.empty() && c.fills.empty()) {
            EXPECT_EQ(StyleCount(StyleList), 10) << c.what << ": the built-in line and text styles";
            // The next quit stores the built-in list, and the start after it reads it back whole.
            PrfRecord r;
            PrfSetDefaults(r);
            ASSERT_EQ(PrfSave(r), 0);
            StyleListDispose();
            Restart();
            EXPECT_EQ(StyleCount(StyleList), 10) << c.what << " after a restart";
            continue;
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(fills, c.fills) << c.what;
        // Compares against the entries kept, not the stored claim: the first case claims three and
        // must count two. It also exposes a kept entry that is neither line nor fill, which the
        // two name lists would miss.
        EXPECT_EQ(StyleCount(StyleList), int32_t(c.lines.size() + c.fills.size())) << c.what;
        for (int32_t i = 1; i <= StyleCount(StyleList); ++i) {
            StyleEntry e;
            EXPECT_TRUE(StyleEntryAt(StyleList, i, e)) << c.what << " entry " << i;
        }
    }
}

// Builds a list by hand with entries at offsets 8, 56 and 104; the size field lies 44 bytes into
// an entry.
TEST(PrfStyleEntriesToFloat, ConvertsFixedPointSizesOnly) {
    auto word = [](std::vector<uint8_t>& d, size_t at, uint32_t w) { std::memcpy(d.data() + at, &w, 4); };
    std::vector<uint8_t> data(8 + 48 + 48 + 12, 0);
    word(data, 0, 4); // claims four entries, holds three: the walk stops at the end of the data
    word(data, 8, 48);
    word(data, 12, FourCC('t', 'e', 'x', 't'));
    word(data, 8 + 44, 12 << 16); // 12.0 in 16.16
    word(data, 56, 48);
    word(data, 60, FourCC('l', 'i', 'n', 'e'));
    // As bits, 1.5f is 0x3FC00000, which taken for 16.16 would be 16320; the conversion must
    // recognize it as a float and leave it.
    float already = 1.5f;
    std::memcpy(data.data() + 56 + 44, &already, 4);
    // At 12 bytes this fill entry ends long before offset 44, so looking for a size in it would
    // read outside the data.
    word(data, 104, 12);
    word(data, 108, FourCC('f', 'i', 'l', 'l'));
    PrfStyleEntriesToFloat(data);
    float size;
    std::memcpy(&size, data.data() + 8 + 44, 4);
    EXPECT_EQ(size, 12.0f);
    std::memcpy(&size, data.data() + 56 + 44, 4);
    EXPECT_EQ(size, 1.5f);

    // The size bytes are little-endian for 0x7FFFFFFF in a vector of 16 bytes. Like the two-byte
    // vector below, which cannot even hold the count, it only has to be handled without reading
    // outside the data.
    std::vector<uint8_t> damaged = {2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 't', 'x', 'e', 't'};
    PrfStyleEntriesToFloat(damaged); // an entry longer than the data is not read
    std::vector<uint8_t> tiny = {1, 0};
    PrfStyleEntriesToFloat(tiny);
}

} // namespace
