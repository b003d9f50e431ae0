// Collecting the texts of every page of the project into the translation dictionary, and the note that tells how
// many were added.
#include "fileformats/pdf_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/page_table.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "render/translation.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Runs the collecting of page texts on copies of a sample package and a dictionary, so the source
// files stay unchanged. SetUp opens the project, points the global Translation at the copied
// dictionary and creates the window that the collecting call takes. The tests then call
// TranslateCollectAllPages, directly or through Collect, and judge it by the note's wording and by
// the dictionary file on disk. TearDown clears the global state again.
class CollectTexts : public ::testing::Test {
protected:
    TempFolder temp;
    std::string package = temp / "Sample.vrf";
    std::string dictionary = temp / "dictionary.txt";
    Win* window = nullptr;
    // The tests compare English sentences of the note, so the first interface language is fixed
    // before SetUp runs.
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    void SetUp() override {
        std::filesystem::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", package);
        std::filesystem::copy_file(std::string(TestFixturesDir()) + "/translation_dictionary_fr.txt", dictionary);
        TestProjectOpen();
        pro.url = package;
        ASSERT_EQ(ProOpenMain(package), 0);
        Translation = TranslationDict{};
        Translation.url = dictionary;
        window = WinCreate(WinOptions{});
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        WinDispose(window);
        Translation = TranslationDict{};
        // The views go while the page table is still open, because the loop needs its count and
        // indexes.
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
    // Collects, answering the note; its informative text.
    std::string Collect() {
        // This start value remains when no note appears, so the callers' searches for a sentence
        // then fail with a readable text.
        std::string told = "<no note>";
        AlertScriptWith([&](const AlertSpec& a) {
            told = a.message + " | " + a.informative;
            return 1;
        });
        EXPECT_EQ(TranslateCollectAllPages(window), 0);
        return told;
    }
};

TEST_F(CollectTexts, NewTextsAreAppendedOnceAndCounted) {
    std::string before = ReadBytes(dictionary);
    std::string first = Collect();
    EXPECT_NE(first.find("dictionary.txt"), std::string::npos) << first;
    EXPECT_NE(first.find("3 texts were added."), std::string::npos) << first;
    std::string grown = ReadBytes(dictionary);
    EXPECT_GT(grown.size(), before.size());
    // The page text "Hello World" in UTF-16 begins a key line.
    std::string key;
    // Each character is followed by a zero byte, the little-endian UTF-16 form: the six characters
    // become twelve bytes, beginning '*', 0, 'H', 0.
    for (char c : std::string("*Hello"))
        key += c, key += '\0';
    EXPECT_NE(grown.find(key), std::string::npos);

    // Nothing new the second time: the file stays as it is.
    std::string second = Collect();
    EXPECT_NE(second.find("No text was added."), std::string::npos) << second;
    EXPECT_EQ(ReadBytes(dictionary), grown);
}

TEST_F(CollectTexts, NoWindowOrNoDictionaryDoesNothing) {
    size_t scripted = AlertScriptedLeft();
    EXPECT_EQ(TranslateCollectAllPages(nullptr), 0);
    Translation.url = temp / "missing.txt";
    EXPECT_EQ(TranslateCollectAllPages(window), 0);
    EXPECT_EQ(AlertScriptedLeft(), scripted);
    EXPECT_FALSE(std::filesystem::exists(temp / "missing.txt"));
}

} // namespace
