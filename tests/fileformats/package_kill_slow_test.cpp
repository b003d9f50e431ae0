// Saves killed at random moments: a child process saves a 12-page package with pages removed, renumbered, added
// and edited, and is killed at a random moment of its save; every time, the package opens whole as the version
// before the save or the one after it, and no temporary file is left.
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
#include "project_dump_testutil.h"
#include "support/project_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Small enough that the test stays well inside its time limit when it runs beside others under the sanitizers,
// and large enough for every kind of change a save makes.
constexpr int kPages = 12;
// The plain build kills 200 saves. Under the address sanitizer every fork copies the shadow memory's page tables and
// every save runs several times slower; there the run looks for memory faults of the same saves, and 50 kills do.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKills = 50;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kKills = 50;
#else
constexpr int kKills = 200;
#endif
#else
constexpr int kKills = 200;
#endif
constexpr uint32_t kSeed = 20261213;

// A page that tells itself from every other page by a square at its own place.
GraphicRecord* MakeMarkedPage(int marker) {
    GraphicRecord* g = MakeSamplePage();
    PenReset();
    ObjNewRect(g, float(marker), float(marker), 5, 5, 0);
    return g;
}

void AttachPage(uint32_t i, GraphicRecord* g) {
    g->owner = int32_t(i);
    PgeSetView(i, g);
}

// The package before the save: the sample project with kPages pages, each with its own drawing.
void MakeOldPackage(const fs::path& folder) {
    TestProjectOpen();
    FillSampleProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PgeSetFileNumber(i, 0);
        AttachPage(i, MakeMarkedPage(PgeGetNumber(i)));
    }
    for (int n = int(PgeCount()) + 1; n <= kPages; ++n) {
        PageRecord p{};
        p.state = kPageUsed;
        p.number = int16_t(n);
        p.create = p.modify = DatePack(2025, 1, uint32_t(n));
        p.anlRef = 1;
        p.ortRef = 1;
        AttachPage(PgeAdd(p), MakeMarkedPage(n));
    }
    fs::create_directories(folder);
    ASSERT_EQ(ProSavePackage(folder.string(), 0), 0);
    TestProjectClose();
}

void Renumber(uint32_t i, int16_t number, uint16_t addFlags = 0) {
    PageRecord r;
    PgeGet(i, r);
    r.number = number;
    r.state |= addFlags;
    PgePut(i, r);
}

// In the child: opens the package, changes it, says that the save begins and saves. Never returns.
[[noreturn]] void EditAndSave(const fs::path& folder, int beginFd) {
    TestProjectOpen();
    pro.url = folder.string();
    if (ProOpenMain(folder.string()) != 0) _exit(2);
    uint32_t page[kPages + 1];
    for (int n = 1; n <= kPages; ++n)
        page[n] = PgeMapGet(uint32_t(n));
    // Edited pages, one of them renumbered too.
    for (int n : {1, 8, 12}) {
        GraphicRecord* g = GraphicCreatePage(0, 0);
        if (DocReadPage(folder.string(), g, PgeGetFileNumber(page[n])) != 0) _exit(2);
        AttachPage(page[n], g);
        PenReset();
        ObjNewRect(g, 900.0f + float(n), 10, 20, 20, 0);
        GraphicMarkModified(g);
    }
    // Removed pages; renumbered pages, two of them exchanging numbers and one taking a removed page's number.
    Renumber(page[3], 0, 0x8000);
    Renumber(page[11], 0, 0x8000);
    Renumber(page[5], 6);
    Renumber(page[6], 5);
    Renumber(page[7], 21);
    Renumber(page[12], 3);
    // Added pages.
    for (int n : {22, 23}) {
        PageRecord p{};
        p.state = kPageUsed;
        p.number = int16_t(n);
        p.anlRef = 1;
        p.ortRef = 1;
        AttachPage(PgeAdd(p), MakeMarkedPage(n));
    }
    // The editing clock would fold the seconds this child ran into the index: kept out, so that every run saves
    // the same new version.
    pro.flags &= ~kProModified;
    if (write(beginFd, "s", 1) != 1) _exit(2);
    _exit(ProSavePackage(folder.string(), 0) == 0 ? 0 : 3);
}

// What opening the package shows: the project's tables and every page's objects by page number; empty when the
// package does not open whole.
std::string OpenedVersion(const fs::path& folder) {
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
    return version;
}

std::vector<std::string> TemporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '.' || name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    return found;
}

struct SaveRun {
    bool completed; // the child finished its save and reported success
    double seconds; // from the start of the save until the child ended
};

// Copies the old package to `work`, lets a child save it and kills the child `delay` seconds into its save (never
// when the delay is negative).
SaveRun RunSave(const fs::path& old, const fs::path& work, double delay) {
    fs::remove_all(work);
    fs::copy(old, work, fs::copy_options::recursive);
    int fds[2];
    if (pipe(fds) != 0) return {false, 0};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        EditAndSave(work, fds[1]);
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
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {started && WIFEXITED(status) && WEXITSTATUS(status) == 0, seconds};
}

} // namespace

TEST(PackageSaveKilled, OpensAsTheOldOrTheNewVersionWheneverTheSaveIsKilled) {
    EditionSet(Edition::Zarvo);
    // A kill, unlike a power cut, keeps what the page cache holds: the packages live in memory where the system
    // offers a memory file system, so that flushes to the disk do not make every save long.
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path root = base / ("orvanta_kill_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path old = root / "old.vrf", work = root / "work.vrf";
    MakeOldPackage(old);
    const std::string before = OpenedVersion(old);
    ASSERT_FALSE(before.empty());

    // One save run to its end gives the new version and how long a save takes.
    SaveRun full = RunSave(old, work, -1);
    ASSERT_TRUE(full.completed);
    const std::string after = OpenedVersion(work);
    ASSERT_FALSE(after.empty());
    ASSERT_NE(after, before);
    EXPECT_TRUE(TemporaryFiles(work).empty());

    // Kill moments spread over the save and a little past it. A save's length follows the machine's load, so every
    // 25 kills one more save runs to its end and the longest seen so far sets the spread.
    std::mt19937 random(kSeed);
    double longest = full.seconds;
    int opensOld = 0, opensNew = 0;
    for (int k = 0; k < kKills; ++k) {
        if (k > 0 && k % 25 == 0) {
            SaveRun again = RunSave(old, work, -1);
            ASSERT_TRUE(again.completed);
            longest = std::max(longest, again.seconds);
        }
        double delay = std::uniform_real_distribution<double>(0, longest * 1.2)(random);
        RunSave(old, work, delay);
        std::string opened = OpenedVersion(work);
        if (opened == before)
            ++opensOld;
        else if (opened == after)
            ++opensNew;
        else
            ADD_FAILURE() << "kill " << k << " after " << delay << " s: the package opens as neither version";
        std::vector<std::string> left = TemporaryFiles(work);
        EXPECT_TRUE(left.empty()) << "kill " << k << ": " << left.size() << " temporary files left, first "
                                  << (left.empty() ? "" : left[0]);
        if (HasFailure()) break;
    }
    std::cout << "killed saves: " << opensOld << " opened as the old version, " << opensNew << " as the new one ("
              << longest << " s for the longest save)\n";
    EXPECT_GT(opensOld, 0) << "some kills must land before the save is committed";
    EXPECT_GT(opensNew, 0) << "some kills must land after it";
    fs::remove_all(root);
}
