// Panels: scripted answers pass through the same checks the real panel makes (types, packages), a save panel adds
// the type's extension, and a cancelled panel returns nothing.
#include "platform/panel.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The temporary stream closes at the end of its statement, so the file is already on disk when a
// panel check looks for it.
void Touch(const std::filesystem::path& p) {
    std::ofstream(p) << "x";
}

TEST(Panel, OpenPanelsTakeFilesOfTheAllowedTypesAndPackageFolders) {
    TempFolder tmp;
    std::filesystem::path root = tmp.Path();
    // The last extension decides: txt is allowed, and the package type VRF in the middle of the
    // name must not get the file refused.
    Touch(root / "plan.VRF.txt");
    Touch(root / "page.vrd");
    Touch(root / "notes.txt");
    std::filesystem::create_directory(root / "Works.vrf");
    std::filesystem::create_directory(root / "Symbols.vrl");
    std::filesystem::create_directory(root / "plain");
    PanelOptions opts;
    opts.title = "Open";
    // Types are written without a dot and match in either case: "TXT" has to let notes.txt
    // through.
    opts.allowedTypes = {"vrd", "TXT"};
    opts.packageTypes = {"vrf", "vrl"};
    opts.multiple = true;
    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"page.vrd", true},    {"notes.txt", true}, {"plan.VRF.txt", true}, {"Works.vrf", true},
        {"Symbols.vrl", true}, {"plain", false},    {"missing.vrd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelAccepts(opts, (root / c.name).string()), c.accepted) << c.name;

    // The refused folder stands between two good answers, so the result shows that it alone is
    // dropped and the order of the rest is kept.
    PanelScript({(root / "page.vrd").string(), (root / "plain").string(), (root / "Works.vrf").string()});
    EXPECT_EQ(PanelChooseFiles(opts),
              (std::vector<std::string>{(root / "page.vrd").string(), (root / "Works.vrf").string()}));
    EXPECT_EQ(PanelLastOptions().title, "Open");

    // Both answers are acceptable files here, so only the single-choice option can cut the result
    // to the first.
    opts.multiple = false;
    PanelScript({(root / "notes.txt").string(), (root / "page.vrd").string()});
    EXPECT_EQ(PanelChooseFiles(opts), std::vector<std::string>{(root / "notes.txt").string()});

    PanelScript({}); // cancelled
    EXPECT_TRUE(PanelChooseFiles(opts).empty());
    EXPECT_EQ(PanelScriptedLeft(), 0u);
}

TEST(Panel, SavePanelsAddTheTypesExtensionAndFolderPanelsTakeOnlyFolders) {
    TempFolder tmp;
    std::filesystem::path root = tmp.Path();
    Touch(root / "file.pdf");
    PanelOptions opts;
    opts.allowedTypes = {"vrf"};
    struct Case {
        std::string answer, expected;
    } cases[] = {
        {"Plan", "Plan.vrf"},
        {"Plan.vrf", "Plan.vrf"},
        {"Plan.VRF", "Plan.VRF"},
        {"Plan.v1", "Plan.v1.vrf"},
    };
    // None of these files exists, since a save path may be new. "Plan.v1" already has an
    // extension, but not an allowed one, so ".vrf" is appended instead of replacing it.
    for (const Case& c : cases) {
        PanelScript({(root / c.answer).string()});
        EXPECT_EQ(PanelChooseSavePath(opts), (root / c.expected).string());
    }
    PanelScript({});
    EXPECT_EQ(PanelChooseSavePath(opts), "");

    // The file exists, so the empty result comes from its not being a folder.
    PanelScript({(root / "file.pdf").string()});
    EXPECT_EQ(PanelChooseFolder({}), "");
    PanelScript({root.string()});
    EXPECT_EQ(PanelChooseFolder({}), root.string());
}

} // namespace
