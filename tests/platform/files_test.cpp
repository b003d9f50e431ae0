// Files and folders: kinds, whole-file reads and atomic writes, deletion that stays inside its folder, listings,
// dates, type codes, the Trash and bundle resources.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/child_process_testutil.h"
#include "platform/file_io.h"
#include "support/temp_folder.h"

namespace {

// Stream errors go unreported here, so the parent folder has to exist already; a failed write
// shows only when a later check reads the file back.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Reads through FilesReadAll, so the tests check the library's writer with its own reader. A
// failed read is recorded without stopping the test, and whatever bytes were filled in are
// returned.
std::string ReadText(const std::string& path) {
    std::vector<uint8_t> data;
    EXPECT_EQ(FilesReadAll(path, data), 0) << path;
    return std::string(data.begin(), data.end());
}

// Keeps the order FilesListFolder gives by default. Hidden names are listed too, so comparing with
// a single expected name also proves that no dotted temporary file was left in the folder.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<FolderEntry> entries;
    EXPECT_EQ(FilesListFolder(folder, entries), 0);
    std::vector<std::string> names;
    for (const FolderEntry& e : entries)
        names.push_back(e.name);
    return names;
}

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the environment changes.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again instead of being left as an empty
    // string, which getenv would report as set.
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Restores the current folder when the test ends.
class ScopedCurrentFolder {
public:
    // The old folder is read in the initializer, before the body changes it. If the change throws,
    // the destructor never runs, and none is needed, as the process has not moved.
    explicit ScopedCurrentFolder(const std::string& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Declared after a TempFolder, this object is destroyed first, so the process has left the
    // temporary folder by the time that one is destroyed.
    ~ScopedCurrentFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

} // namespace

TEST(Files, KindOfNamesWhatIsThereWithoutFollowingLinks) {
    TempFolder tmp;
    WriteText(tmp / "file", "x");
    ASSERT_EQ(mkdir((tmp / "folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink((tmp / "folder").c_str(), (tmp / "link-to-folder").c_str()), 0);
    // The target is never created, so looking through this link would find nothing; the link
    // itself must still be reported.
    ASSERT_EQ(symlink((tmp / "missing").c_str(), (tmp / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0644), 0);
    struct Case {
        const char* name;
        FileKind kind;
    } cases[] = {
        {"file", FileKind::File},     {"folder", FileKind::Folder}, {"link-to-folder", FileKind::Link},
        {"dangling", FileKind::Link}, {"pipe", FileKind::Other},    {"missing", FileKind::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilesKindOf(tmp / c.name), c.kind) << c.name;
        // Existence has to agree with the kind in each case, so a dangling link counts as existing
        // although opening it would fail.
        EXPECT_EQ(FilesExists(tmp / c.name), c.kind != FileKind::None) << c.name;
    }
    EXPECT_EQ(FilesKindOf(""), FileKind::None);
}

// A file opened and read with one step is whole only when the read gave fewer bytes than the room holds; any other
// file, and anything but a regular file, is looked at as the plain open looks at it: a FIFO at once, without a
// writer, a folder or a device refused with the plain open's error, a larger or empty file given with its size.
// Through a folder descriptor and by path alike.
TEST(Files, AFileReadWithItsOpenIsWholeOnlyWhenTheReadSaysSo) {
    TempFolder tmp;
    // The files made below lie around this limit. 63 bytes leave room over, so the read proves the
    // file whole; 64 fill the room exactly, which looks the same as the start of a 65-byte file,
    // so both of those are given by size instead.
    constexpr int64_t kRoom = 64;
    WriteText(tmp / "short", std::string(kRoom - 1, 's'));
    WriteText(tmp / "one", "1");
    WriteText(tmp / "full", std::string(kRoom, 'f'));
    WriteText(tmp / "longer", std::string(kRoom + 1, 'l'));
    WriteText(tmp / "empty", "");
    // Nobody opens this FIFO for writing, so an ordinary blocking open for reading would hang the
    // test here.
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((tmp / "folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink((tmp / "short").c_str(), (tmp / "link-to-short").c_str()), 0);
    // The two devices would mislead a check by byte count: reading /dev/null gives no bytes, like
    // an empty file, and /dev/zero fills any room, like a long one. Both must be refused for what
    // they are. The links make them reachable by a name inside the folder.
    ASSERT_EQ(symlink("/dev/null", (tmp / "null").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (tmp / "zero").c_str()), 0);
    struct Case {
        const char* name;
        bool opens;
        int64_t whole; // the bytes read with the open, -1 when they do not count
        int64_t size;  // the size given when they do not
    } cases[] = {
        {"short", true, kRoom - 1, -1},
        {"one", true, 1, -1},
        {"link-to-short", true, kRoom - 1, -1},
        {"full", true, -1, kRoom},
        {"longer", true, -1, kRoom + 1},
        {"empty", true, -1, 0},
        {"pipe", false, -1, -1},
        {"folder", false, -1, -1},
        {"null", false, -1, -1},
        {"zero", false, -1, -1},
        {"missing", false, -1, -1},
    };
    int32_t folder = FileIOOpenFolder(tmp.Path());
    ASSERT_GE(folder, 0);
    for (bool byPath : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byPath ? " by path" : " in the folder"));
            char bytes[kRoom];
            // The 7 is a value no case expects, so the check on it below also proves that the call
            // sets the result when the open fails.
            int64_t whole = 7, size = -1;
            int32_t fd = byPath ? FileIOOpenReadWhole(-1, tmp / c.name, bytes, kRoom, &whole, &size)
                                : FileIOOpenReadWhole(folder, c.name, bytes, kRoom, &whole, &size);
            EXPECT_EQ(fd >= 0, c.opens);
            EXPECT_EQ(whole, c.whole);
            // The buffer has no terminating zero, so the string is built from the reported count.
            // The -1 of an uncounted read must not get here, as it would turn into a huge size.
            if (whole > 0) {
                EXPECT_EQ(std::string(bytes, size_t(whole)), ReadText(tmp / c.name));
            }
            // The size is compared only for a file that opened without being read whole: 64, 65
            // and 0 in the table. For the other cases the table's -1 is just a filler.
            if (fd >= 0 && whole < 0) {
                EXPECT_EQ(size, c.size);
            }
            if (fd < 0) {
                // This call takes no path or descriptor, so it has to follow the failed open
                // directly, before another open. It must separate a missing name from one that
                // exists but was refused, such as the FIFO or the folder.
                EXPECT_EQ(FileIOOpenFailedAsMissing(), std::string(c.name) == "missing");
            } else {
                FileIOClose(fd);
            }
        }
    }
    int64_t whole = 0;
    char bytes[kRoom];
    // The path would lead back to an existing file in the same folder, yet the name is refused for
    // its form: a part that climbs is enough for EINVAL, wherever it ends.
    EXPECT_EQ(FileIOOpenReadWhole(folder, "folder/../short", bytes, kRoom, &whole), -1) << "a name leaving the folder";
    EXPECT_EQ(errno, EINVAL);
    FileIOClose(folder);
}

TEST(Files, WholeFileRoundTripKeepsEveryByte) {
    TempFolder tmp;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text with line ends", "line 1\r\nline 2\n"},
        {"binary with zero bytes", std::string("\0\x01\xff\0abc", 7)},
        {"larger than one read chunk", std::string(200000, 'q') + "end"},
        {"UTF-8 name and text", "Schaltplan \xc3\xa4\xc3\xb6\xc3\xbc"},
    };
    // Each case writes to the same path, so from the second on the write replaces an existing
    // file, and a shorter text after a longer one would show leftover bytes. The binary case gives
    // its length of 7, since a plain literal would end at its first zero byte.
    for (const Case& c : cases) {
        std::string path = tmp / "f\xc3\xa4hrt.vrd";
        ASSERT_EQ(FilesWriteAtomic(path, c.bytes), 0) << c.what;
        EXPECT_EQ(ReadText(path), c.bytes) << c.what;
    }
    // Only the file itself is left: no temporary names stay behind.
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"f\xc3\xa4hrt.vrd"});
}

TEST(Files, AtomicWriteOfANewFileUses0644AndAReplacementKeepsThePermissions) {
    TempFolder tmp;
    // The umask belongs to the whole process and is fixed here to make the result predictable:
    // 0666 without the bits of 022 is 0644.
    mode_t oldMask = umask(022);
    std::string path = tmp / "new.txt";
    ASSERT_EQ(FilesWriteAtomic(path, "a"), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // 0600 differs from the 0644 a new file gets under this umask, so finding it after the second
    // write shows that the mode was carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(FilesWriteAtomic(path, "b"), 0);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    umask(oldMask);
}

TEST(Files, FailedAtomicWriteLeavesTheOldFileIntact) {
    TempFolder tmp;
    std::string path = tmp / "page.vrd";
    WriteText(path, "old contents");

    // A file-size limit below what is written makes the write itself fail half-way, as a full disk would.
    struct sigaction ignore = {}, oldAction = {};
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the code under test can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldAction);
    rlimit oldLimit;
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    rlimit small = oldLimit;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string big(100000, 'n');
    int err = FilesWriteAtomic(path, big);
    // Limit and signal are put back before the checks, so that nothing written later, test output
    // included, runs into the limit. The limit goes first: with the signal restored earlier, a
    // write past 4096 bytes could end the process.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    sigaction(SIGXFSZ, &oldAction, nullptr);

    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(ReadText(path), "old contents");
    // A single name left also shows that the failed write cleaned up after itself.
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"page.vrd"}) << "the temporary file must be removed";
}

TEST(Files, AtomicWriteReportsWhatCannotBeWritten) {
    TempFolder tmp;
    ASSERT_EQ(mkdir((tmp / "folder").c_str(), 0755), 0);
    WriteText(tmp / "folder/inside", "keep");
    struct Case {
        const char* what;
        std::string path;
        int err;
    } cases[] = {
        {"missing folder", tmp / "no/such/file", ENOENT},
        {"a folder in the way", tmp / "folder", EISDIR},
        {"a path ending in a slash", tmp / "folder/", EINVAL},
        {"an empty path", "", EINVAL},
    };
    // A folder at the target gives EISDIR, while the same path with a slash at its end names no
    // file to write and gives EINVAL. The error comes back as the return value, not through errno.
    for (const Case& c : cases)
        EXPECT_EQ(FilesWriteAtomic(c.path, "new"), c.err) << c.what;
    EXPECT_EQ(ReadText(tmp / "folder/inside"), "keep");
}

TEST(Files, AtomicWriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold back the superuser";
    TempFolder tmp;
    ASSERT_EQ(mkdir((tmp / "ro").c_str(), 0755), 0);
    // The file must be made before the folder loses its write permission, as nothing can be
    // created there afterwards.
    WriteText(tmp / "ro/page.vrd", "old");
    // Only the folder is closed; the file inside stays writable, so writing over it in place would
    // succeed. EACCES therefore shows that the atomic write needs to create a new entry in the
    // folder.
    ASSERT_EQ(chmod((tmp / "ro").c_str(), 0555), 0);
    EXPECT_EQ(FilesWriteAtomic(tmp / "ro/page.vrd", "new"), EACCES);
    // The permission is given back before the test ends, because entries of a read-only folder
    // cannot be removed by an ordinary user.
    chmod((tmp / "ro").c_str(), 0755);
    EXPECT_EQ(ReadText(tmp / "ro/page.vrd"), "old");
    EXPECT_EQ(Names(tmp / "ro"), std::vector<std::string>{"page.vrd"});
}

TEST(Files, ReadAllReportsMissingFilesAndFolders) {
    TempFolder tmp;
    // Filled beforehand to show that a failed read empties the vector and leaves no old bytes that
    // could be taken for contents.
    std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_EQ(FilesReadAll(tmp / "missing", data), ENOENT);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(FilesReadAll(tmp.Path(), data), EISDIR);
}

// A file just read is in the page cache; once the system is told to drop it, it is not; what is not there is not.
TEST(Files, CachedTellsWhetherTheSystemHoldsEveryPageOfAFile) {
    TempFolder tmp;
    std::string path = tmp / "pages";
    // Four MiB is far more than the system reads ahead, which the last check needs: a file small
    // enough to be read ahead in full would be cached again after one byte.
    WriteText(path, std::string(4 << 20, 'x'));
    EXPECT_EQ(ReadText(path).size(), 4u << 20);
    EXPECT_TRUE(FilesCached(path));
    WriteText(tmp / "empty", "");
    // An empty file has no pages that could be missing from memory, so it counts as cached.
    EXPECT_TRUE(FilesCached(tmp / "empty"));
    EXPECT_FALSE(FilesCached(tmp / "missing"));
    EXPECT_FALSE(FilesCached(tmp.Path())) << "a folder";
    // Written out, then dropped: a file system that keeps files in memory only (tmpfs) cannot drop them.
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Pages not yet written to disk cannot be dropped, so without the fsync the advice below could
    // leave part of the file in memory.
    ASSERT_EQ(fsync(fd), 0);
    // An offset and length of 0 mean the whole file. The call returns its error number directly
    // and does not set errno.
    ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    close(fd);
    if (FilesCached(path)) GTEST_SKIP() << "this file system keeps its files in memory";
    // The first bytes read back (with what the system reads ahead of them, far less than the file).
    std::ifstream in(path, std::ios::binary);
    char first = 0;
    in.read(&first, 1);
    EXPECT_EQ(first, 'x');
    EXPECT_FALSE(FilesCached(path)) << "the start read back again is not the whole file";
}

TEST(Files, RenameAndRemove) {
    TempFolder tmp;
    WriteText(tmp / "a", "a");
    WriteText(tmp / "b", "b");
    EXPECT_EQ(FilesRename(tmp / "b", tmp / "a"), 0) << "a rename replaces a file at the new name";
    EXPECT_EQ(ReadText(tmp / "a"), "b");
    EXPECT_FALSE(FilesExists(tmp / "b"));
    // The first rename took the file away from this name, so the source is now missing.
    EXPECT_EQ(FilesRename(tmp / "b", tmp / "c"), ENOENT);

    ASSERT_EQ(FilesMakeFolder(tmp / "full"), 0);
    WriteText(tmp / "full/x", "x");
    // FilesRemove takes away a single entry and does not descend; a folder with contents needs
    // FilesDeleteTree.
    EXPECT_EQ(FilesRemove(tmp / "full"), ENOTEMPTY);
    EXPECT_EQ(FilesRemove(tmp / "a"), 0);
    EXPECT_EQ(FilesRemove(tmp / "a"), ENOENT);
}

TEST(Files, MakeFolderMakesParentsAndAcceptsAnExistingFolder) {
    TempFolder tmp;
    EXPECT_EQ(FilesMakeFolder(tmp / "a/b/c"), 0);
    EXPECT_EQ(FilesKindOf(tmp / "a/b/c"), FileKind::Folder);
    EXPECT_EQ(FilesMakeFolder(tmp / "a/b/c"), 0);
    WriteText(tmp / "plain", "");
    // A plain mkdir would say EEXIST here. ENOTDIR tells the caller that what stands at the name
    // cannot serve as a folder, the same answer as for a file among the parents.
    EXPECT_EQ(FilesMakeFolder(tmp / "plain"), ENOTDIR);
    EXPECT_EQ(FilesMakeFolder(tmp / "plain/sub"), ENOTDIR);
}

TEST(Files, DeleteTreeRemovesEverythingBelowButNeverFollowsLinks) {
    TempFolder tmp;
    // Outside the tree: a folder and a file that links inside the tree point at.
    ASSERT_EQ(FilesMakeFolder(tmp / "outside/deep"), 0);
    WriteText(tmp / "outside/deep/precious", "keep");
    WriteText(tmp / "outside-file", "keep");

    ASSERT_EQ(FilesMakeFolder(tmp / "tree with blank/QuickLook"), 0);
    ASSERT_EQ(FilesMakeFolder(tmp / "tree with blank/a/b/c"), 0);
    WriteText(tmp / "tree with blank/main.vrm", "m");
    WriteText(tmp / "tree with blank/QuickLook/Preview.pdf", "p");
    WriteText(tmp / "tree with blank/a/b/c/.hidden", "h");
    // This link lies below the top level, so the check covers the descent as well as the start.
    // Following it would delete the file in outside/deep.
    ASSERT_EQ(symlink((tmp / "outside").c_str(), (tmp / "tree with blank/a/to-outside").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "outside-file").c_str(), (tmp / "tree with blank/to-file").c_str()), 0);

    EXPECT_EQ(FilesDeleteTree(tmp / "tree with blank"), 0);
    EXPECT_FALSE(FilesExists(tmp / "tree with blank"));
    EXPECT_EQ(ReadText(tmp / "outside/deep/precious"), "keep");
    EXPECT_EQ(ReadText(tmp / "outside-file"), "keep");
    EXPECT_EQ(FilesDeleteTree(tmp / "tree with blank"), ENOENT);
}

TEST(Files, DeleteTreeOfALinkToAFolderRemovesOnlyTheLink) {
    TempFolder tmp;
    ASSERT_EQ(FilesMakeFolder(tmp / "target"), 0);
    WriteText(tmp / "target/file", "keep");
    ASSERT_EQ(symlink((tmp / "target").c_str(), (tmp / "link").c_str()), 0);
    EXPECT_EQ(FilesDeleteTree(tmp / "link"), 0);
    EXPECT_FALSE(FilesExists(tmp / "link"));
    EXPECT_EQ(ReadText(tmp / "target/file"), "keep");
    // With a trailing slash the link is still what is deleted, never the folder behind it.
    ASSERT_EQ(symlink((tmp / "target").c_str(), (tmp / "link").c_str()), 0);
    // The system resolves a link followed by a slash to the folder behind it, which is the trap
    // here. The result is not checked; the test only demands that the target's file survives.
    FilesDeleteTree(tmp / "link/");
    EXPECT_EQ(ReadText(tmp / "target/file"), "keep");
}

TEST(Files, DeleteTreeRefusesTheRootAndFoldersThatHoldTheUsersGround) {
    TempFolder tmp;
    ASSERT_EQ(FilesMakeFolder(tmp / "home/user"), 0);
    ASSERT_EQ(FilesMakeFolder(tmp / "work/project/sub"), 0);
    WriteText(tmp / "home/user/notes", "keep");
    WriteText(tmp / "work/project/sub/page.vrd", "keep");
    // Home and current folder are moved into the temporary folder, so the cases can name both and
    // their parents. The objects are destroyed in reverse order: the current folder is restored
    // first, then HOME, then the temporary folder goes.
    ScopedEnv home("HOME", tmp / "home/user");
    ScopedCurrentFolder cwd(tmp / "work/project");
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"the root", "/"},
        {"the root spelt with extra slashes", "//"},
        {"a path that climbs back out", tmp / "work/project/sub/.."},
        {"a relative climb", ".."},
        {"the current folder", "."},
        {"the current folder by its path", tmp / "work/project"},
        {"a parent of the current folder", tmp / "work"},
        {"the home folder", tmp / "home/user"},
        {"a parent of the home folder", tmp / "home"},
        {"a parent of everything here", tmp.Path()},
    };
    // The paths are refused by where they lead, not by their spelling: from work/project, both
    // \"sub/..\" and \".\" mean the current folder, and \"..\" means its parent work.
    for (const Case& c : cases)
        EXPECT_EQ(FilesDeleteTree(c.path), EPERM) << c.what;
    EXPECT_EQ(ReadText(tmp / "home/user/notes"), "keep");
    EXPECT_EQ(ReadText(tmp / "work/project/sub/page.vrd"), "keep");
    // A folder below the current one is fair game.
    EXPECT_EQ(FilesDeleteTree("sub"), 0);
    EXPECT_FALSE(FilesExists(tmp / "work/project/sub"));
}

TEST(Files, ListFolderGivesSortedNamesWithKinds) {
    TempFolder tmp;
    WriteText(tmp / "b.vrd", "");
    WriteText(tmp / "A.vrd", "");
    WriteText(tmp / ".hidden", "");
    ASSERT_EQ(FilesMakeFolder(tmp / "QuickLook"), 0);
    ASSERT_EQ(symlink("b.vrd", (tmp / "c-link").c_str()), 0);
    ASSERT_EQ(mkfifo((tmp / "d-pipe").c_str(), 0600), 0);
    std::vector<FolderEntry> entries;
    ASSERT_EQ(FilesListFolder(tmp.Path(), entries), 0);
    // The order is by byte value, not by alphabet: the dot comes before capitals, and capitals
    // before small letters, so QuickLook stands ahead of b.vrd.
    struct Expected {
        const char* name;
        FileKind kind;
    } expected[] = {
        {".hidden", FileKind::File}, {"A.vrd", FileKind::File},  {"QuickLook", FileKind::Folder},
        {"b.vrd", FileKind::File},   {"c-link", FileKind::Link}, {"d-pipe", FileKind::Other},
    };
    // This has to stop the test on a mismatch, since the loop uses the same index for both lists
    // and could otherwise run past the end of the expected one.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].kind, expected[i].kind) << expected[i].name;
    }
    // In the order the file system keeps them: the same entries with the same kinds.
    std::vector<FolderEntry> stored;
    ASSERT_EQ(FilesListFolder(tmp.Path(), stored, FolderOrder::AsStored), 0);
    // The stored order can be anything, so the entries are sorted here by comparing strings byte
    // by byte, which is the order of the default listing, and can then be matched index by index.
    std::sort(stored.begin(), stored.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(stored.size(), entries.size());
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_TRUE(stored[i].name == entries[i].name && stored[i].kind == entries[i].kind) << stored[i].name;
    // The vector still holds the six entries from before, so finding it empty shows that a failed
    // listing clears it.
    EXPECT_EQ(FilesListFolder(tmp / "missing", entries), ENOENT);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(FilesListFolder(tmp / "b.vrd", entries), ENOTDIR);
}

TEST(Files, TouchSetsTheModificationDateToNow) {
    TempFolder tmp;
    std::string path = tmp / "package.vrf";
    ASSERT_EQ(FilesMakeFolder(path), 0);
    struct timespec old[2] = {{978307200, 0}, {978307200, 0}}; // 2001-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    auto modified = [&] {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
    };
    // Exact comparison works because a whole number of seconds of this size fits a double without
    // rounding.
    EXPECT_EQ(modified(), 978307200.0);

    double before = double(time(nullptr));
    ASSERT_EQ(FilesTouch(path), 0);
    // time() gives whole seconds while the file's date has a fraction, so a second of slack is
    // allowed on both sides. A touch at 100.7 s may be compared with a clock reading of 100, which
    // passes only as 100.7 <= 101.
    EXPECT_GE(modified(), before - 1);
    EXPECT_LE(modified(), double(time(nullptr)) + 1);

    EXPECT_EQ(FilesTouch(tmp / "missing"), ENOENT);
}

// The Trash test runs in a child process of this test binary, so that GLib there reads a home and data folder
// inside the test's temporary folder (GLib reads them once per process) and the user's own Trash is never touched.
namespace {
// The constructor of the global object runs before main. When the variable is set, the process
// moves the named item to the Trash and leaves at once with the error number as its exit status,
// so no test runs in the child. Without the variable it does nothing.
struct TrashChild {
    TrashChild() {
        if (const char* path = std::getenv("ORVANTA_TEST_TRASH_ITEM")) _exit(FilesMoveToTrash(path));
    }
} gTrashChild;
} // namespace

TEST(Files, MoveToTrashMovesTheItemIntoTheUsersTrash) {
    TempFolder tmp;
    ASSERT_EQ(FilesMakeFolder(tmp / "home/data"), 0);
    ASSERT_EQ(FilesMakeFolder(tmp / "home/Library.vrl"), 0);
    WriteText(tmp / "home/Library.vrl/_index.txt", "i");
    // The link is resolved here in the parent, which gives the real path of this test binary, the
    // program to be started again as the child.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ChildResult r = RunChild({self},
                             {{"ORVANTA_TEST_TRASH_ITEM", tmp / "home/Library.vrl"},
                              {"HOME", tmp / "home"},
                              {"XDG_DATA_HOME", tmp / "home/data"}},
                             std::chrono::seconds(30));
    ASSERT_TRUE(r.exited);
    // The child's exit status is the error number from FilesMoveToTrash, so it can be compared
    // with errno values directly.
    if (r.exitStatus == ENOTSUP) GTEST_SKIP() << "no Trash on this file system";
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_FALSE(FilesExists(tmp / "home/Library.vrl"));
    // The Trash lies in the data folder named by XDG_DATA_HOME, with the items themselves under
    // Trash/files. Reading the inner file shows that the folder was moved with its contents.
    EXPECT_EQ(ReadText(tmp / "home/data/Trash/files/Library.vrl/_index.txt"), "i");

    r = RunChild({self}, {{"ORVANTA_TEST_TRASH_ITEM", tmp / "home/missing"}, {"HOME", tmp / "home"}},
                 std::chrono::seconds(30));
    EXPECT_EQ(r.exitStatus, ENOENT);
}

TEST(Files, UserFoldersAreKnown) {
    EXPECT_FALSE(FilesHomeFolder().empty());
    EXPECT_FALSE(FilesDocumentsFolder().empty());
    EXPECT_EQ(FilesKindOf(FilesExecutableFolder()), FileKind::Folder);
}

TEST(Files, ResourcesAreFoundByNameWithALanguageVariantFirst) {
    TempFolder tmp;
    ASSERT_EQ(FilesMakeFolder(tmp / "resources/de"), 0);
    ASSERT_EQ(FilesMakeFolder(tmp / "resources/fr"), 0);
    WriteText(tmp / "resources/Fonts.txt", "fonts");
    WriteText(tmp / "resources/Manual.pdf", "neutral");
    WriteText(tmp / "resources/de/Manual.pdf", "deutsch");
    // Placed just outside the resource folder, where \"../secret\" or the language \"..\" would
    // lead if the parts were simply joined. Since the file exists, an empty result means the name
    // was refused, not that nothing was there.
    WriteText(tmp / "secret", "outside");
    // The resource folder is a setting for the whole process, so it is set again at the end of the
    // test and does not stay pointed at a deleted temporary folder.
    FilesSetResourceFolder(tmp / "resources");
    struct Case {
        const char* name;
        const char* language;
        std::string found; // empty: not found
    } cases[] = {
        {"Fonts.txt", "", tmp / "resources/Fonts.txt"},
        {"Manual.pdf", "de", tmp / "resources/de/Manual.pdf"},
        {"Manual.pdf", "fr", tmp / "resources/Manual.pdf"}, // no French variant: the neutral one
        {"Manual.pdf", "en", tmp / "resources/Manual.pdf"}, // no such language folder
        {"Fonts.txt", "de", tmp / "resources/Fonts.txt"},
        {"Missing.txt", "de", ""},
        {"de", "", ""}, // a folder is no resource
        {"../secret", "", ""},
        {"secret", "..", ""},
        {"..", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Cases without a language go through the plain lookup, the others through the localized
        // one, so a single table covers both, including the fall back from a language to the
        // neutral file.
        std::string got = *c.language ? FilesLocalizedResourcePath(c.name, c.language) : FilesResourcePath(c.name);
        EXPECT_EQ(got, c.found) << c.name << " / " << c.language;
    }
    FilesSetResourceFolder("");
}
