#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/pen_state.h"
#include "platform/locale.h"
#include "render/render_state.h"
#include "render/translation.h"
#include "support/temp_folder.h"

namespace {

std::u16string U(const std::string& s) {
    std::u16string out;
    LocaleUTF8ToUTF16(s, out);
    return out;
}
std::string U8(const std::u16string& s) {
    std::string out;
    LocaleUTF16ToUTF8(s, out);
    return out;
}

// UTF-16 bytes of a UTF-8 text, in either byte order, with or without a byte-order mark.
std::vector<uint8_t> Utf16Bytes(const std::string& text, bool bigEndian, bool mark) {
    std::u16string u = U(text);
    if (mark) u.insert(u.begin(), char16_t(0xFEFF));
    std::vector<uint8_t> out;
    for (char16_t c : u) {
        uint8_t hi = uint8_t(uint16_t(c) >> 8), lo = uint8_t(uint16_t(c) & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

std::string Std(const ShortString& s) {
    return ShortStringToStd(s);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct TranslationTest : ::testing::Test {
    TempFolder folder;
    std::string path = folder / "dict.txt";

    void SetUp() override {
        TranslationClose();
        PenReset();
        Pen.textColor = 0;
    }
    void TearDown() override { TranslationClose(); }

    // Opens a dictionary of that text (LF lines) and switches translation on.
    void Open(const std::string& text, bool bigEndian = false, bool mark = true) {
        WriteFile(path, Utf16Bytes(text, bigEndian, mark));
        Translation.url = path;
        ASSERT_EQ(TranslationLoadTitle(), 1);
        Translation.state |= kTranslationAvailable | kTranslationOn;
        TranslationSync();
        ASSERT_TRUE(Translation.loaded);
    }
    std::string Translate(const std::string& s, uint32_t limit = 256) {
        Translation.limit = limit;
        std::u16string t = U(s);
        int32_t n = TranslateText(t);
        EXPECT_EQ(size_t(n), t.size());
        return U8(t);
    }
};

const char* kDict = "Français\n"
                    "*Motor\n>Moteur\n"
                    "*K# Motor\n>K# moteur\n"
                    "*(Reserve\n>(Réserve\n"
                    "*Empty\n>\n"
                    "*Two lines\n>Ligne un\nLigne deux  \n"
                    "*Alias\n*Brake\n>Frein\n";

TEST_F(TranslationTest, LookupTable) {
    Open(kDict);
    EXPECT_EQ(Std(Translation.title), "Français");
    struct Case {
        const char* text;
        const char* drawn;
    } const cases[] = {
        {"Motor 12", "Moteur 12"},             // suffix set aside and put back
        {"K7 Motor", "K7 moteur"},             // digit masked, then put into the translation's '#'
        {"(Reserve)", "(Réserve)"},            // '(' may begin a text
        {"230V supply", "230V supply"},        // a leading digit is never looked up
        {"Empty", "Empty"},                    // an empty translation keeps the text
        {"Two lines", "Ligne un\rLigne deux"}, // line feed becomes CR, trailing blanks go
        {"Alias", "Frein"},                    // a key without its own translation takes the next one
        {"motor", "motor"},                    // case-sensitive: not found (and added)
        {"Moto", "Moto"},                      // a shorter text is another key
        {"M", "M"},                            // too short
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.text), c.drawn) << c.text;
}

TEST_F(TranslationTest, UnknownTextsAreAppendedOnceAndWrittenBack) {
    Open(kDict, /*bigEndian=*/true);
    EXPECT_EQ(Translate("Pump 3"), "Pump 3");
    EXPECT_EQ(Translate("Pump 7"), "Pump 7"); // the same key: not added again
    EXPECT_EQ(Translate("K1"), "K1");         // no run of three letters
    EXPECT_EQ(Translate("Empty"), "Empty");   // known, though untranslated
    EXPECT_EQ(Translate("Valve K2 open"), "Valve K2 open");
    Pen.textColor = 0xFF0101; // placeholders stay as they are and are never added
    EXPECT_EQ(Translate("Placeholder"), "Placeholder");
    Pen.textColor = 0;
    EXPECT_EQ(Translation.state & kTranslationAddedMask, 2u);
    EXPECT_TRUE(Translation.state & kTranslationModified);

    TranslationUnload();
    EXPECT_FALSE(Translation.loaded);
    EXPECT_EQ(Translation.state & (kTranslationAddedMask | kTranslationModified), 0u);
    // The big-endian file comes back little-endian with the mark first, every old entry kept, the new ones last.
    std::string expected = std::string(kDict);
    while (expected.back() == '\n')
        expected.pop_back();
    expected += "\n\n*Pump\n>\n\n*Valve K# open\n>";
    EXPECT_EQ(ReadFile(path), Utf16Bytes(expected, false, true));
    // Loading it again finds the new entries.
    TranslationSync();
    EXPECT_EQ(Translate("Pump 9"), "Pump 9");
    EXPECT_EQ(Translation.state & kTranslationAddedMask, 0u);
}

TEST_F(TranslationTest, LongTranslationsAreCutOnlyBeyond256) {
    std::string t300(300, 'x'), t250(250, 'y');
    Open("T\n*Long\n>" + t300 + "\n*Medium\n>" + t250 + "\n");
    EXPECT_EQ(Translate("Long", 256), std::string(256, 'x'));
    EXPECT_EQ(Translate("Long", 400), t300);
    EXPECT_EQ(Translate("Medium", 100), t250);
}

TEST_F(TranslationTest, NormaliseByteOrdersAndLineEnds) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        std::u16string text;
    };
    const Case cases[] = {
        {"little-endian with mark", {0xFF, 0xFE, 'A', 0, '\r', 0, '\n', 0}, true, u"\uFEFFA\n"},
        {"big-endian with mark", {0xFE, 0xFF, 0, 'A', 0, '\r', 0, '\n'}, true, u"\uFEFFA\n"},
        {"big-endian without mark", {0, 'A', 0, 'B'}, true, u"AB"},
        {"lone CR stays", {'A', 0, '\r', 0, 'B', 0}, true, u"A\rB"},
        {"empty", {}, false, u""},
        {"odd byte count", {'A', 0, 'B'}, false, u""},
    };
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_EQ(TranslationNormalise(c.bytes, out), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(out, c.text) << c.name;
        }
    }
}

TEST_F(TranslationTest, MalformedDictionariesNeverCrashNorLoseEntries) {
    const std::string cases[] = {
        "Title only",
        "T\n*",
        "T\n>orphan translation\n*Key",
        "T\n*Key\n>",
        "*NoTitle\n>Sans titre",
        "T\n\n\n*A\n>\n>\n*\n>x",
    };
    for (const std::string& text : cases) {
        TranslationClose();
        Open(text);
        for (const char* s : {"Key", "Key 1", "NoTitle", "Something new", "(x)", "A"})
            Translate(s);
        TranslationUnload();
        std::u16string after;
        ASSERT_TRUE(TranslationNormalise(ReadFile(path), after)) << text;
        // Everything that was there is still there, in front.
        EXPECT_EQ(U8(after).rfind("\xEF\xBB\xBF" + text.substr(0, text.find_last_not_of('\n') + 1), 0), 0u) << text;
    }

    // A file that is no UTF-16 text (odd length) is not loaded, and so never rewritten.
    WriteFile(path, {'*', 0, 'A'});
    TranslationClose();
    Translation.url = path;
    EXPECT_EQ(TranslationLoadTitle(), 0);
    Translation.state |= kTranslationOn;
    TranslationSync();
    EXPECT_EQ(Translate("Something"), "Something");
    TranslationUnload();
    EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'*', 0, 'A'}));
}

TEST_F(TranslationTest, FailedWriteBackKeepsTheStateForTheNextTry) {
    Open(kDict);
    Translate("Heater");
    Translation.url = folder / "missing-folder/dict.txt";
    EXPECT_FALSE(TranslationWriteBack());
    EXPECT_EQ(Translation.state & kTranslationAddedMask, 1u);
    Translation.url = path;
    EXPECT_TRUE(TranslationWriteBack());
    EXPECT_EQ(Translation.state & kTranslationAddedMask, 0u);
}

TEST_F(TranslationTest, TitleReadingAndRendererHook) {
    Open(std::string(40, 'T') + "\n*Motor\n>Moteur\n");
    EXPECT_EQ(Std(Translation.title).size(), 31u);
    std::string text = "Motor 3";
    TranslateUTF8(text, 256);
    EXPECT_EQ(text, "Moteur 3");
    // Switched off, the renderer's release drops the text and nothing is translated any more.
    Translation.state &= ~kTranslationOn;
    TranslationSync();
    text = "Motor 3";
    TranslateUTF8(text, 256);
    EXPECT_EQ(text, "Motor 3");
}

TEST(TranslationLetters, LongestRun) {
    struct Case {
        const char16_t* text;
        int32_t run;
    } const cases[] = {{u"K1", 1}, {u"ab1cde", 3}, {u"Ärger", 5}, {u"12 34", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TextLongestLetterRun(c.text, int32_t(std::char_traits<char16_t>::length(c.text))), c.run);
}

} // namespace
