// Save journal of project packages: the journal a save writes reads back step for step, and a journal that is cut
// short or names anything but the package's page files and main.vrm is refused, so that a file found in a package
// can never make the recovery rename or remove anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/status.h"
#include "fileformats/package_journal.h"
#include "support/temp_folder.h"

TEST(PackageJournal, AWrittenJournalReadsBackStepForStep) {
    const std::vector<PackageSaveStep> steps = {
        {false, "0003.vrd"}, {false, "0002.vrd"}, {true, "0007.vrd"}, {false, "main.vrm"}};
    std::vector<PackageSaveStep> read;
    ASSERT_TRUE(PackageJournalParse(PackageJournalText(steps), read));
    ASSERT_EQ(read.size(), steps.size());
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(read[k].remove, steps[k].remove) << k;
        EXPECT_EQ(read[k].name, steps[k].name) << k;
    }
    EXPECT_EQ(PackageStagedName("0003.vrd"), ".0003.vrd.new");
}

TEST(PackageJournal, JournalsThatAreDamagedOrNameOtherFilesAreRefused) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut before its end line", "rename 0001.vrd\n"},
        {"end line without its line feed", "rename 0001.vrd\nend"},
        {"lines after the end", "end\nremove 0001.vrd\n"},
        {"main.vrm removed", "remove main.vrm\nend\n"},
        {"a path out of the package", "rename ../0001.vrd\nend\n"},
        {"a path into a sub-folder", "remove QuickLook/Preview.pdf\nend\n"},
        {"a page number of five digits", "remove 10001.vrd\nend\n"},
        {"a page name that is not a number", "remove 00a1.vrd\nend\n"},
        {"another file of the package", "remove .save-journal\nend\n"},
        {"an unknown step", "delete 0001.vrd\nend\n"},
        {"a carriage return in a name", "remove 0001.vrd\r\nend\n"},
    };
    for (const Case& c : cases) {
        std::vector<PackageSaveStep> steps;
        EXPECT_FALSE(PackageJournalParse(c.text, steps)) << c.name;
    }
}

// A save interrupted after its journal's steps were carried out, up to and including a page file's removal, but
// before the journal itself went: the next open finds the removed page gone and the renamed files in place, takes
// those steps as done, and the package is whole; the next save then journals and applies as ever.
TEST(PackageJournal, RecoveryAfterTheRemoveStepLeavesThePackageWholeAndSavesGoOn) {
    TempFolder package;
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(package / name) << text; };
    auto read = [&](const std::string& name) {
        std::ifstream in(package / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write("main.vrm", "new index");
    write("0001.vrd", "new page 1");
    write(".save-journal", "rename 0001.vrd\nremove 0002.vrd\nrename main.vrm\nend\n");

    EXPECT_EQ(PackageRecover(package.Path()), 0);
    EXPECT_FALSE(std::filesystem::exists(package / ".save-journal"));
    EXPECT_FALSE(std::filesystem::exists(package / "0002.vrd"));
    EXPECT_EQ(read("0001.vrd"), "new page 1");
    EXPECT_EQ(read("main.vrm"), "new index");

    write(PackageStagedName("0003.vrd"), "page 3");
    const std::vector<PackageSaveStep> steps = {{false, "0003.vrd"}, {true, "0001.vrd"}};
    ASSERT_EQ(PackageJournalCommit(package.Path(), steps), 0);
    EXPECT_EQ(PackageJournalApply(package.Path(), steps, nullptr), kStatusOK);
    EXPECT_EQ(read("0003.vrd"), "page 3");
    EXPECT_FALSE(std::filesystem::exists(package / "0001.vrd"));
    EXPECT_FALSE(std::filesystem::exists(package / ".save-journal"));
    EXPECT_EQ(PackageRecover(package.Path()), 0);
}

namespace {

enum class Made { File, Folder, Link, Pipe };

// An entry of the given kind under the path; a link points to `target`.
void MakeEntry(const std::filesystem::path& path, Made kind, const std::filesystem::path& target = {}) {
    switch (kind) {
    case Made::File:
        std::ofstream(path) << "x";
        break;
    case Made::Folder:
        std::filesystem::create_directory(path);
        std::ofstream(path / "inside") << "x";
        break;
    case Made::Link:
        std::filesystem::create_symlink(target, path);
        break;
    case Made::Pipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    }
}

bool Exists(const std::filesystem::path& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

} // namespace

// What a failed save left in a package is removed whatever kind of entry it is, except a folder: a staged name
// that is a link or a pipe goes too (the link alone, never what it points to), a folder of that name stays.
TEST(PackageJournal, DiscardingRemovesStagedEntriesOfEveryKindButFolders) {
    TempFolder package, elsewhere;
    std::ofstream(elsewhere.FsPath() / "page") << "kept";
    struct Case {
        const char* name;
        Made kind;
        bool removed;
    } cases[] = {
        {".0001.vrd.new", Made::File, true}, {".0002.vrd.new", Made::Link, true},
        {".0003.vrd.new", Made::Pipe, true}, {".0004.vrd.new", Made::Folder, false},
        {".main.vrm.new", Made::File, true}, {".0005.vrd.tmp42", Made::Link, true},
        {"0006.vrd", Made::File, false},     {"0007.vrd", Made::Link, false},
    };
    for (const Case& c : cases)
        MakeEntry(package / c.name, c.kind, elsewhere.FsPath() / "page");
    PackageDiscardStaged(package.Path());
    for (const Case& c : cases)
        EXPECT_EQ(Exists(package / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(elsewhere.FsPath() / "page")) << "a link's target is not removed";
}

// Only folders are what a save under a new name leaves in the folder it saves into: an entry of another kind with
// the name of a staging folder or of a package set aside, of a process that no longer runs, is not the program's and
// stays, a link above all (whatever it points to is never deleted through it).
TEST(PackageJournal, TheSweepOfInterruptedSavesTakesOnlyFolders) {
    TempFolder parent, elsewhere;
    const std::filesystem::path other = elsewhere.FsPath() / "Other.vrf";
    std::filesystem::create_directory(other);
    std::ofstream(other / "main.vrm") << "kept";
    // A process number beyond any the system gives.
    const std::string dead = "999999999-";
    struct Case {
        std::string name;
        Made kind;
        bool removed;
    } cases[] = {
        {".A.vrf.saving-" + dead + "a1b2c3", Made::Folder, true},
        {".B.vrf.saving-" + dead + "a1b2c3", Made::Link, false},
        {".C.vrf.saving-" + dead + "a1b2c3", Made::File, false},
        {".D.vrf.replaced-" + dead + "a1b2c3", Made::Pipe, false},
        {".E.vrf.replaced-" + dead + "a1b2c3", Made::Link, false},
    };
    for (const Case& c : cases)
        MakeEntry(parent / c.name, c.kind, other);
    PackageSweepSaveLeftovers(parent.Path());
    for (const Case& c : cases)
        EXPECT_EQ(Exists(parent / c.name), !c.removed) << c.name;
    EXPECT_FALSE(Exists(parent / "E.vrf")) << "a link is not put back as a package";
    EXPECT_TRUE(std::filesystem::exists(other / "main.vrm"));
}

// A page file is read from its staged name only while a journal that renames it lies in that very package: not in
// another package that has a staged file of the same name, not once the journal was carried out (the next save's
// staged file is not yet the package's content), and not once the journal went by other hands and the package was
// opened again.
TEST(PackageJournal, APageIsReadFromItsStagedNameOnlyWhileItsOwnPackageJournalsIt) {
    TempFolder a, b;
    const std::string page = "0001.vrd", staged = PackageStagedName(page);
    for (const TempFolder* p : {&a, &b}) {
        std::ofstream(*p / page) << "saved";
        std::ofstream(*p / staged) << "staged";
    }
    const std::vector<PackageSaveStep> steps = {{false, page}};
    ASSERT_EQ(PackageJournalCommit(a.Path(), steps), 0);
    EXPECT_EQ(PackageCommittedName(a.Path(), page), staged) << "committed, not yet renamed";
    EXPECT_EQ(PackageCommittedName(b.Path(), page), page) << "another package with no journal";

    ASSERT_EQ(PackageJournalApply(a.Path(), steps, nullptr), kStatusOK);
    std::ofstream(a / staged) << "the next save, not committed";
    EXPECT_EQ(PackageCommittedName(a.Path(), page), page) << "after the journal was carried out";

    // Committed again; then the journal is carried out by another process, and the package opened again.
    ASSERT_EQ(PackageJournalCommit(a.Path(), steps), 0);
    std::filesystem::rename(a / staged, a / page);
    std::filesystem::remove(a / ".save-journal");
    ASSERT_EQ(PackageRecover(a.Path()), 0);
    std::ofstream(a / staged) << "the next save, not committed";
    EXPECT_EQ(PackageCommittedName(a.Path(), page), page) << "after an open that found no journal";
}
