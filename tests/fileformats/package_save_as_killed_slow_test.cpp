// Saves under a new name killed part-way: a child process opens a five-page package, edits it and saves it over
// another, larger package, or into a folder that does not exist yet; it is stopped before each change it makes to
// the file system in turn, and killed at random moments. Every time the target opens as the package that was
// there (or is not there) or as the complete new package with exactly its own files, and nothing that the save
// wrote under a temporary name outlives the next open of a package in that folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/files.h"
#include "project_dump_testutil.h"
#include "support/project_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSourcePages = 5;
constexpr int kTargetPages = 8;
constexpr int kRandomKills = 40;
constexpr uint32_t kSeed = 20261215;

void AttachPage(uint32_t i, GraphicRecord* g) {
    g->owner = int32_t(i);
    PgeSetView(i, g);
}

// A package of `pages` pages, each telling itself from every other page (and from the pages of the other
// package) by a square at a place of its own.
void MakePackage(const fs::path& folder, int pages, int marker) {
    TestProjectOpen();
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeSetFileNumber(i, 0);
    for (int n = int(PgeCount()) + 1; n <= pages; ++n) {
        PageRecord p{};
        p.state = kPageUsed;
        p.number = int16_t(n);
        p.create = p.modify = DatePack(2025, 1, uint32_t(n));
        p.anlRef = 1;
        p.ortRef = 1;
        PgeAdd(p);
    }
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        GraphicRecord* g = MakeSamplePage();
        PenReset();
        ObjNewRect(g, float(marker + PgeGetNumber(i)), float(marker), 5, 5, 0);
        AttachPage(i, g);
    }
    fs::create_directories(folder);
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    TestProjectClose();
}

int gStepsLeft = -1;

// Ends the process before the file-system change that is due, once the given number of changes was made.
int StopAtStep() {
    if (gStepsLeft == 0) _exit(9);
    if (gStepsLeft > 0) --gStepsLeft;
    return 0;
}

// In the child: opens the source, edits a page, says that the save begins and saves under the target's name.
// With a step given, the process ends before that change of the file system. Never returns.
[[noreturn]] void EditAndSaveAs(const fs::path& source, const fs::path& target, int beginFd, int step) {
    TestProjectOpen();
    pro.url = source.string();
    if (ProOpenMain(source.string()) != 0) _exit(2);
    uint32_t i = PgeMapGet(2);
    GraphicRecord* g = GraphicCreatePage(0, 0);
    if (i == 0 || DocReadPage(source.string(), g, PgeGetFileNumber(i)) != 0) _exit(2);
    AttachPage(i, g);
    PenReset();
    ObjNewRect(g, 700, 10, 20, 20, 0);
    GraphicMarkModified(g);
    pro.flags &= ~kProModified;
    if (write(beginFd, "s", 1) != 1) _exit(2);
    gStepsLeft = step;
    FilesSetStepHook(StopAtStep);
    _exit(ProSaveAs(target.string()) == 0 ? 0 : 3);
}

// What opening the package shows: its tables and every page's objects by page number, and the names of its
// files; "none" when nothing is there, empty when it does not open whole.
std::string OpenedVersion(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return "none";
    TestProjectOpen();
    pro.url = folder.string();
    std::string version;
    if (ProOpenMain(folder.string()) == 0) {
        version = DumpProject();
        for (uint32_t n = 1; n < uint32_t(kPageMapSlots) && !version.empty(); ++n) {
            uint32_t i = PgeMapGet(n);
            if (i == 0) continue;
            GraphicRecord* g = GraphicCreatePage(0, 0);
            if (DocReadPage(folder.string(), g, PgeGetFileNumber(i)) == 0) {
                std::string dump = DumpPage(g);
                version += "page " + std::to_string(n) + dump.substr(dump.find("\nlayer"));
            } else {
                version.clear();
            }
            GraphicDispose(g);
        }
    }
    TestProjectClose();
    if (version.empty()) return version;
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        version += "file " + name + "\n";
    return version;
}

// Hidden entries of the work folder and its packages: what a save left under a temporary name.
std::vector<std::string> Leftovers(const fs::path& work) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '.' || name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    return found;
}

struct SaveRun {
    bool completed;
    double seconds;
};

// Copies the packages of `old` to `work` and lets a child save the source under the target's name; the child is
// killed `delay` seconds into the save (never when the delay is negative) or ends itself before `step`.
SaveRun RunSaveAs(const fs::path& old, const fs::path& work, const std::string& target, double delay, int step) {
    fs::remove_all(work);
    fs::copy(old, work, fs::copy_options::recursive);
    int fds[2];
    if (pipe(fds) != 0) return {false, 0};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        EditAndSaveAs(work / "Source.vrf", work / target, fds[1], step);
    }
    close(fds[1]);
    char begun = 0;
    bool started = pid > 0 && read(fds[0], &begun, 1) == 1;
    Clock::time_point start = Clock::now();
    if (started && delay >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        kill(pid, SIGKILL);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    close(fds[0]);
    return {started && WIFEXITED(status) && WEXITSTATUS(status) == 0,
            std::chrono::duration<double>(Clock::now() - start).count()};
}

class PackageSaveAsKilled : public ::testing::TestWithParam<const char*> {
protected:
    fs::path root, old, work;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("orvanta_save_as_kill_" + std::to_string(getpid()));
        fs::remove_all(root);
        old = root / "old";
        work = root / "work";
        MakePackage(old / "Source.vrf", kSourcePages, 0);
        MakePackage(old / "Target.vrf", kTargetPages, 400);
    }
    void TearDown() override { fs::remove_all(root); }

    // After a save that ended early: the target opens as it was or as the finished save made it, and once a
    // package of the folder was opened no temporary folder or file is left.
    void Check(const std::string& what, const std::string& before, const std::string& after, int& opensOld,
               int& opensNew) {
        std::string opened = OpenedVersion(work / GetParam());
        if (opened == before)
            ++opensOld;
        else if (opened == after)
            ++opensNew;
        else
            ADD_FAILURE() << what << ": the target is neither the package that was there nor the new one"
                          << (opened.empty() ? " (it does not open)" : "");
        OpenedVersion(work / "Source.vrf");
        std::vector<std::string> left = Leftovers(work);
        EXPECT_TRUE(left.empty()) << what << ": " << left.size() << " left under temporary names, first "
                                  << (left.empty() ? "" : left[0]);
    }
};

} // namespace

TEST_P(PackageSaveAsKilled, TheTargetIsTheOldOrTheWholeNewPackageWheneverTheSaveEnds) {
    const std::string target = GetParam();
    fs::remove_all(work);
    fs::copy(old, work, fs::copy_options::recursive);
    const std::string before = OpenedVersion(work / target);
    ASSERT_FALSE(before.empty());

    SaveRun full = RunSaveAs(old, work, target, -1, -1);
    ASSERT_TRUE(full.completed);
    const std::string after = OpenedVersion(work / target);
    ASSERT_FALSE(after.empty());
    ASSERT_NE(after, before);
    EXPECT_EQ(after.find("file 0006.vrd"), std::string::npos) << "the pages of the package that was there go";
    EXPECT_TRUE(Leftovers(work).empty());

    // Stopped before each change of the file system in turn, until a save runs to its end.
    int opensOld = 0, opensNew = 0, steps = 0;
    for (int step = 0; !HasFailure(); ++step) {
        SaveRun run = RunSaveAs(old, work, target, -1, step);
        if (run.completed) break;
        ASSERT_LT(step, 2000) << "the save never ends";
        Check("stopped before step " + std::to_string(step), before, after, opensOld, opensNew);
        ++steps;
    }
    EXPECT_GT(opensOld, 0);
    EXPECT_GT(opensNew, 0);

    // Killed at random moments spread over the save and a little past it.
    std::mt19937 random(kSeed);
    for (int k = 0; k < kRandomKills && !HasFailure(); ++k) {
        double delay = std::uniform_real_distribution<double>(0, full.seconds * 1.2)(random);
        RunSaveAs(old, work, target, delay, -1);
        Check("killed after " + std::to_string(delay) + " s", before, after, opensOld, opensNew);
    }
    std::cout << target << ": " << steps << " steps; " << opensOld << " stops left the old state, " << opensNew
              << " the new package\n";
}

INSTANTIATE_TEST_SUITE_P(Targets, PackageSaveAsKilled, ::testing::Values("Target.vrf", "New.vrf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "Target.vrf" ? "OverAnotherPackage" : "IntoANewFolder";
                         });
