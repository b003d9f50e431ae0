// Each of the three programs started as its own process shows the menu bar of its edition, titled in the user's
// language, and quits when asked.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process_testutil.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// A file that cannot be opened reads as an empty string, so a program that wrote no log fails in
// the comparisons below.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "tag title" of every menu of the bar, as the program logged them.
std::vector<std::string> MenuHeads(const std::string& log) {
    std::vector<std::string> heads;
    std::istringstream lines(log);
    std::string line;
    // Keeps what stands before the first tab. A line without one is kept whole, because find then
    // returns npos. The order of the log is preserved.
    while (std::getline(lines, line))
        heads.push_back(line.substr(0, line.find('\t')));
    return heads;
}

} // namespace

TEST(ProgramMenus, EachProgramShowsTheMenusOfItsEditionAndQuits) {
    // A menu keeps its tag in every edition, so a menu left out shows as a gap: 261 is missing for
    // Dornel, 261 and 262 for Fennik.
    struct Case {
        const char* program;
        const char* lang;
        std::vector<std::string> menus;
    } cases[] = {
        {"orvanta-zarvo",
         "de_DE.UTF-8",
         {"256 Orvanta Zarvo", "257 Ablage", "258 Bearbeiten", "259 Objekt", "260 Layout", "261 Blatt", "262 Spezial",
          "263 Fenster", "264 Hilfe"}},
        {"orvanta-dornel",
         "en_GB.UTF-8",
         {"256 Orvanta Dornel", "257 File", "258 Edit", "259 Object", "260 Layout", "262 Special", "263 Window",
          "264 Help"}},
        {"orvanta-fennik",
         "fr_FR.UTF-8",
         {"256 Orvanta Fennik", "257 Fichier", "258 Édition", "259 Objet", "260 Présentation", "263 Fenêtre",
          "264 Aide"}},
    };
    // Shared by the three runs; the log names carry the program's name, so one run's output is
    // never read as another's.
    TempFolder tmp;
    for (const Case& c : cases) {
        std::string menus = tmp / (std::string(c.program) + ".menus");
        std::string events = tmp / (std::string(c.program) + ".events");
        ChildOptions options;
        // The XDG folders and the memory backend keep the user's own settings out of the run.
        // LANGUAGE gets the first two letters of the locale, "de" from "de_DE.UTF-8", because an
        // inherited value would outrank LANG when translations are chosen.
        options.env = {
            {"ORVANTA_EVENT_LOG", events},
            {"ORVANTA_MENU_LOG", menus},
            {"ORVANTA_QUIT_AFTER_EVENTS", "1"},
            {"ORVANTA_NON_UNIQUE", "1"},
            {"XDG_CONFIG_HOME", tmp / "config"},
            {"XDG_DATA_HOME", tmp / "data"},
            {"XDG_CACHE_HOME", tmp / "cache"},
            {"NO_AT_BRIDGE", "1"},
            {"GSETTINGS_BACKEND", "memory"},
            {"LANG", c.lang},
            {"LANGUAGE", std::string(c.lang).substr(0, 2)},
        };
        // Both take precedence over LANG for messages, so a value inherited from the caller's
        // shell would change the menu titles.
        options.unsetEnv = {"LC_ALL", "LC_MESSAGES"};
        options.workingFolder = tmp.Path();
        ChildProcess child({std::string(TestBinaryDir()) + "/" + c.program}, options);
        // Without a child there is nothing to wait for; this ends the whole test, the remaining
        // programs included.
        ASSERT_TRUE(child.Started()) << c.program;
        ChildResult r = child.Wait(std::chrono::seconds(60));
        // Checked separately, so that a failure tells a hang, an abnormal end and a nonzero status
        // apart.
        EXPECT_FALSE(r.timedOut) << c.program;
        EXPECT_TRUE(r.exited) << c.program;
        EXPECT_EQ(r.exitStatus, 0) << c.program;
        // The logs are read only after Wait has returned, when the child has finished writing
        // them.
        EXPECT_EQ(MenuHeads(ReadText(menus)), c.menus) << c.program;
        EXPECT_EQ(ReadText(events), "open-application\nquit\n") << c.program;
    }
}
