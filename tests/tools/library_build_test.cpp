// orvanta-library-build, run as the build runs it: the default library and the page templates it makes come out
// the same byte for byte whatever the locale, time zone and user of the build, and the templates' date fields name
// the program's own first date pattern, so that every user reads them back as their own short date form.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/child_process_testutil.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(TestBinaryDir()) + "/tools/orvanta-library-build";

// Every file below the folder by its path inside it, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& top) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file()) files[fs::relative(e.path(), top).string()] = ReadBytes(e.path());
    return files;
}

struct Made {
    std::map<std::string, std::string> library, templates;
};

// The library and templates made from the source tree's symbols in an environment of its own.
Made Build(const TempFolder& folder, const std::string& name, const std::map<std::string, std::string>& env) {
    std::string library = folder / (name + ".vrl"), templates = folder / (name + "-templates");
    ChildResult r =
        RunChild({kTool, std::string(TestSourceDir()) + "/symbols", library, templates}, env, std::chrono::seconds(60));
    EXPECT_TRUE(r.started && r.exited && r.exitStatus == 0) << name;
    if (!fs::is_directory(library) || !fs::is_directory(templates)) return {};
    return Made{Tree(library), Tree(templates)};
}

} // namespace

TEST(LibraryBuild, TwoBuildsInOtherLocalesZonesAndAccountsMakeTheSameBytes) {
    TempFolder folder;
    // An American build late in the day and a German one on the other side of the date line; SOURCE_DATE_EPOCH
    // left out of both, as a plain build leaves it.
    Made c = Build(folder, "c",
                   {{"LC_ALL", "C"},
                    {"LANG", "C"},
                    {"TZ", "America/Los_Angeles"},
                    {"SOURCE_DATE_EPOCH", ""},
                    {"USER", "builder"},
                    {"LOGNAME", "builder"},
                    {"HOME", folder / "c-home"}});
    Made de = Build(folder, "de",
                    {{"LC_ALL", "de_DE.UTF-8"},
                     {"LANG", "de_DE.UTF-8"},
                     {"TZ", "Pacific/Auckland"},
                     {"SOURCE_DATE_EPOCH", ""},
                     {"USER", "bauer"},
                     {"LOGNAME", "bauer"},
                     {"HOME", folder / "de-home"}});
    ASSERT_FALSE(c.library.empty());
    ASSERT_FALSE(c.templates.empty());
    using Files = std::map<std::string, std::string>;
    for (Files Made::*tree : {&Made::library, &Made::templates}) {
        const Files& a = c.*tree;
        const Files& b = de.*tree;
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [path, bytes] : a) {
            auto other = b.find(path);
            ASSERT_NE(other, b.end()) << path << " is made by one build only";
            EXPECT_TRUE(bytes == other->second) << path << " differs between the two builds";
        }
    }

    // One template per language and frame; their date fields name the first pattern of the program's own table.
    for (const char* language : {"de", "en", "fr"})
        EXPECT_TRUE(fs::is_directory(folder / ("c-templates/" + std::string(language)))) << language;
    for (const auto& [path, bytes] : c.templates) {
        EXPECT_NE(bytes.find("kind Pge_cre_d.M.yy\n"), std::string::npos) << path;
        EXPECT_NE(bytes.find("kind Pge_mod_d.M.yy\n"), std::string::npos) << path;
        EXPECT_EQ(bytes.find("M/d/yy"), std::string::npos) << path;
    }
}
