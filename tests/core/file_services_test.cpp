// File and URL services: paths and names, descriptors, whole files written into place, package folders made and
// deleted without a shell, and names that cannot reach outside their folder.
#include "core/file_services.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_io.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the file services on real files in a temporary folder that each test gets for itself, and
// checks most results through the standard library rather than through the services. Write and
// Read prepare and inspect files, while Data makes a buffer that the test has to give back with
// ReleaseRef. Entries and OpenDescriptors count what is on disk and what is open, so a leftover
// file or a descriptor not closed shows as a changed count. Failures come back as values, such as
// -1, null or an empty URL, and differ by function.
ShortString S(const std::string& s) {
    return ShortStringFrom(s);
}
std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}

class FileServices : public ::testing::Test {
protected:
    // Must stay above root: members are initialised in the order they are declared, and root asks
    // temp for its path.
    TempFolder temp;
    std::string root = temp.Path();
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and a service called next sees all of it.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const std::string& path) {
        // A file that cannot be opened reads as an empty string, so Read alone does not tell a
        // missing file from an empty one.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    DataBuffer* Data(const std::string& text) {
        DataBuffer* d = DataCreate();
        DataAppendBytes(d, text.data(), int32_t(text.size()));
        return d;
    }
    size_t Entries(const std::string& folder) {
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
    }
    // Iterating the folder opens a descriptor that is counted too. It adds the same to each call,
    // so compare two counts and do not rely on one.
    size_t OpenDescriptors() { return Entries("/proc/self/fd"); }
};

TEST_F(FileServices, PathsAndNames) {
    ShortString out;
    // The result leaves out the closing slash even though the slash is in the path: "/pkg.vrf" is
    // 8 bytes, and the call without a slash returns the same number.
    EXPECT_EQ(URLGetPath(root + "/pkg.vrf/", out, true), int(root.size() + 8));
    EXPECT_EQ(Str(out), root + "/pkg.vrf/");
    EXPECT_EQ(URLGetPath(root + "/pkg.vrf", out, false), int(root.size() + 8));
    EXPECT_EQ(Str(out), root + "/pkg.vrf");
    EXPECT_EQ(URLGetPath("", out, false), 0);
    std::string longPath = "/" + std::string(253, 'a');
    EXPECT_EQ(URLGetPath(longPath, out, false), 254);
    EXPECT_EQ(URLGetPath(longPath, out, true), 0); // no room for the slash
    // The failed call also clears its output, which still held the 254 bytes of the call before.
    EXPECT_EQ(out.length, 0);

    ShortString backup = S("/a/b/page.vrp");
    EXPECT_TRUE(PathMakeBackupName(backup));
    EXPECT_EQ(Str(backup), "/a/b/*page.vrp");
    ShortString noSlash = S("page");
    // The star goes after the last slash, so a bare name without one is refused.
    EXPECT_FALSE(PathMakeBackupName(noSlash));

    URLGetFileNameFromPath("/a/b/c.txt", out);
    EXPECT_EQ(Str(out), "c.txt");
    URLGetFileNameFromPath("/a/b/", out);
    // A path that ends in a slash has an empty file name; the folder's own name is not used
    // instead.
    EXPECT_EQ(Str(out), "");
    EXPECT_EQ(URLSiblingWithName("/a/b/c.txt", S("d.txt")), "/a/b/d.txt");
    // The new name may not carry a path of its own, so the answer is an empty URL and not a file
    // one folder up.
    EXPECT_EQ(URLSiblingWithName("/a/b/c.txt", S("../d.txt")), "");
    // The literal is split because the e would otherwise be read as one more hex digit of the
    // escape. The name is 11 bytes in UTF-8 and 9 in Mac OS Roman, where u-umlaut and sharp s take
    // one byte each.
    EXPECT_EQ(URLGetLastComponent("/a/Gr\xC3\xBC\xC3\x9F"
                                  "e.vrs",
                                  out, 31, 0),
              9); // Mac OS Roman bytes
    EXPECT_EQ(uint8_t(out.text[2]), 0x9F);
}

TEST_F(FileServices, WholeFilesAreWrittenIntoPlace) {
    std::string file = root + "/data.bin";
    DataBuffer* data = Data("hello");
    EXPECT_EQ(URLWriteData(file, data), 0);
    EXPECT_EQ(Read(file), "hello");
    DataBuffer* empty = DataCreate();
    // An empty buffer reports -1, yet the file is still replaced: the earlier "hello" is gone and
    // a file of no bytes stands in its place.
    EXPECT_EQ(URLWriteData(file, empty), -1);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // Null here does not mean that the file is missing, since a file without bytes gives null as
    // well.
    EXPECT_EQ(URLReadData(file), nullptr);
    EXPECT_EQ(FolderWriteFile(root, S("named.txt"), data), 0);
    DataBuffer* back = URLReadData(root + "/named.txt");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(DataBytes(back)), DataLength(back)), "hello");
    URLCopyToSibling(root + "/named.txt", S("copy.txt"));
    EXPECT_EQ(Read(root + "/copy.txt"), "hello");
    EXPECT_EQ(Entries(root), 3u); // no temporary file is left behind
    // The finished file has to be readable by group and others, not by its owner alone as
    // temporary files often are.
    EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms(0644));
    ReleaseRef(data);
    ReleaseRef(empty);
    ReleaseRef(back);
}

TEST_F(FileServices, NamesCannotReachOutsideTheirFolder) {
    // One level below root, so that a "../escape.txt" that got through would land in root, where
    // the check after the loop finds it.
    std::string inner = root + "/inner";
    fs::create_directories(inner);
    DataBuffer* data = Data("x");
    for (const char* bad : {"../escape.txt", "..", ".", "", "a/b"}) {
        EXPECT_EQ(FolderWriteFile(inner, S(bad), data), -1) << bad;
        EXPECT_LT(FolderCreateFile(inner, S(bad)), 1) << bad;
        EXPECT_EQ(FolderRemoveFile(inner, S(bad)), -1) << bad;
    }
    EXPECT_FALSE(fs::exists(root + "/escape.txt"));
    EXPECT_EQ(URLMakeSubfolder(inner, S("../up")), "");
    ReleaseRef(data);
}

// The check that a name has a path in its folder agrees with the path made, at the length limit and around it too.
TEST_F(FileServices, ANamesPathIsToldWithoutMakingIt) {
    // Eight bytes, so longest has 1 + (kPathMax - 10) bytes, and a slash and this name bring it to
    // exactly kPathMax.
    const std::string name = "0007.vrd";
    // A folder whose path with the slash and the name is exactly as long as a path may be.
    const std::string longest = "/" + std::string(size_t(kPathMax) - 2 - name.size(), 'f');
    const std::string folders[] = {
        "",         "/",     "//",          "/tmp",         "/tmp/",       "/tmp///",
        "relative", longest, longest + "/", longest + "//", longest + "g", "/" + std::string(300, 'h')};
    // The length of 3 keeps the zero byte inside the name; without it the string would end after
    // the a. Three dots are an ordinary name, unlike one or two.
    const std::string names[] = {name, "", ".", "..", "a/b", std::string("a\0b", 3), "...", std::string(40, 'n')};
    for (const std::string& folder : folders)
        for (const std::string& n : names)
            EXPECT_EQ(FolderFileHasPath(folder, n), !FolderFilePath(folder, S(n)).empty())
                << "folder of " << folder.size() << " bytes, name \"" << n << "\"";
    // The loop shows only that the two functions agree, so these checks fix the answer itself on
    // both sides of the limit.
    EXPECT_TRUE(FolderFileHasPath(longest, name));
    EXPECT_FALSE(FolderFileHasPath(longest + "g", name));
    // The root folder already ends in its slash and no second one is counted: 1 + (kPathMax - 1)
    // is just within the limit.
    EXPECT_TRUE(FolderFileHasPath("/", std::string(size_t(kPathMax) - 1, 'r')));
}

TEST_F(FileServices, DescriptorsAndTheirLimits) {
    std::string file = root + "/page.vrd";
    Write(file, "old contents");
    // Taken before the first open, so that the count after both closes can be held against it.
    size_t before = OpenDescriptors();
    int32_t fd = URLCreateFile(file);
    ASSERT_GE(fd, 0);
    DataBuffer* data = Data("new");
    EXPECT_EQ(FileWriteData(fd, data), 3);
    EXPECT_EQ(Read(file), "old contents"); // the old file stays whole until the new one is complete
    // Closing is what puts the new contents under the file's name, so a caller has to check this
    // result as well as that of the write.
    EXPECT_EQ(FileClose(fd), 0);
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Entries(root), 1u);

    fd = URLOpenFile(file, kFileReadOnly);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileGetSize(fd), 3);
    DataBuffer* all = FileReadAll(fd);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(DataLength(all), 3u);
    FileClose(fd);
    EXPECT_EQ(OpenDescriptors(), before);

    // The fill makes up for the length of root, so the path comes to 261 bytes wherever the
    // temporary folder lies.
    std::string longPath = root + "/" + std::string(260 - root.size(), 'x');
    // -1 is the one failure value: 0 is a descriptor like any other.
    EXPECT_EQ(URLOpenFile(longPath, kFileReadOnly), -1);
    EXPECT_EQ(URLOpenFile("", kFileReadOnly), -1);
    EXPECT_EQ(URLCreateFile(longPath), -1);
    EXPECT_EQ(FolderOpenFile("", S("page.vrd"), kFileReadOnly), -1);
    EXPECT_EQ(FolderCreateFile("", S("page.vrd")), -1);
    EXPECT_EQ(FolderOpenFile(longPath, S("page.vrd"), kFileReadOnly), -1);
    EXPECT_EQ(URLWriteData(longPath, data), -1);
    EXPECT_EQ(URLOpenFile(root + "/missing", kFileReadOnly), -1);
    DataBuffer* none = DataCreate();
    // Descriptor 1 is standard output and normally open, so the -1 is put down to the empty buffer
    // and not to the descriptor.
    EXPECT_EQ(FileWriteData(1, none), -1);
    ReleaseRef(none);
    ReleaseRef(data);
    ReleaseRef(all);
}

TEST_F(FileServices, FileExistsAsksTheFileSystemAndLeavesDescriptorsAlone) {
    Write(root + "/page.vrd", "p");
    fs::create_directories(root + "/QuickLook");
    fs::create_symlink(root + "/page.vrd", root + "/linked.vrd");
    size_t before = OpenDescriptors();
    // The last case names a file that does exist, since "../page.vrd" seen from QuickLook is
    // root's page. The 0 therefore comes from refusing the name and not from a failed search.
    struct Case {
        const char* what;
        std::string folder, name;
        int expected;
    } cases[] = {
        {"a file", root, "page.vrd", 1},
        {"a link to a file", root, "linked.vrd", 1},
        {"a missing file", root, "missing.vrd", 0},
        {"a folder is no file", root, "QuickLook", 0},
        {"a folder URL without a path", "", "page.vrd", 0},
        {"a name reaching outside", root + "/QuickLook", "../page.vrd", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderFileExists(c.folder, S(c.name)), c.expected) << c.what;
    // Standard input is still open: nothing was closed that the call did not open.
    EXPECT_NE(::fcntl(0, F_GETFD), -1);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileServices, OlderTableChunksGetTheRecordArrayHeader) {
    std::string file = root + "/old.vra";
    // Big-endian {element size 4, count 2} and two elements; then a chunk that claims five elements.
    std::string chunk("\x00\x00\x00\x04\x00\x00\x00\x02"
                      "AAAABBBB",
                      16);
    Write(file, chunk + std::string("\x00\x00\x00\x04\x00\x00\x00\x05"
                                    "CCCC",
                                    12));
    int32_t fd = URLOpenFile(file, kFileReadOnly);
    ASSERT_GE(fd, 0);
    // The first word is the length of the chunk with 8 bytes for this header, so 24 asks for the
    // 16 bytes of the first chunk.
    uint32_t header[2] = {24, 0};
    DataBuffer* table = FileReadTableChunk(fd, header);
    ASSERT_NE(table, nullptr);
    // The file holds element size and then count, the buffer count and then element size. Both
    // keep 8 bytes in front of the elements, so the length stays 8 + 2 * 4 = 16.
    EXPECT_EQ(LoadU32(DataBytes(table)), 2u);
    EXPECT_EQ(LoadU32(DataBytes(table) + 4), 4u);
    EXPECT_EQ(DataLength(table), 16u);
    header[0] = 1000; // longer than the file: only what is there is read, and the count is cut to it
    DataBuffer* cut = FileReadTableChunk(fd, header);
    ASSERT_NE(cut, nullptr);
    // Reading goes on at byte 16, where 12 bytes are left: 8 of header and 4 of data. That is one
    // whole element of size 4, so the claimed five become one.
    EXPECT_EQ(LoadU32(DataBytes(cut)), 1u);
    // A length of 8 covers the chunk header alone and leaves no table to read.
    header[0] = 8;
    EXPECT_EQ(FileReadTableChunk(fd, header), nullptr);
    FileClose(fd);
    ReleaseRef(table);
    ReleaseRef(cut);
}

TEST_F(FileServices, CopyToFolderKeepsThePathBelowThePrefix) {
    Write(root + "/lib/ET/A/001.vrs", "symbol");
    // The test makes the target's subfolders itself, so this does not show whether the copy would
    // make missing ones.
    fs::create_directories(root + "/new/ET/A");
    ShortString source = S(root + "/lib/ET/A/001.vrs");
    // The prefix is root and "/lib/", which is 5 bytes more than root. What follows it,
    // "ET/A/001.vrs", is added to the target folder.
    EXPECT_EQ(FileCopyToFolder(source, S(root + "/new/"), int(root.size() + 5)), 0);
    EXPECT_EQ(Read(root + "/new/ET/A/001.vrs"), "symbol");
    EXPECT_EQ(FileCopyToFolder(S(root + "/lib/missing"), S(root + "/new/"), int(root.size() + 5)), -1);
    // 300 lies beyond the end of the source path, so no part of the path would be left to add.
    EXPECT_EQ(FileCopyToFolder(source, S(root + "/new/"), 300), -1);
}

TEST_F(FileServices, PackagesAreMadeAndDeletedWithoutAShell) {
    // The space would split this path in a shell command; here it has to stay one path.
    std::string pkg = root + "/My Project.vrf";
    EXPECT_EQ(PackageMakeFolder(pkg), 0);
    PackageMakeQuickLookFolder(pkg);
    EXPECT_TRUE(fs::is_directory(pkg + "/QuickLook"));
    Write(pkg + "/main.vrm", "index");
    Write(pkg + "/0001.vrd", "p1");
    Write(pkg + "/0002.vrd", "p2");
    Write(pkg + "/QuickLook/Preview.pdf", "%PDF");
    // A link inside the package that points outside it is removed as a link.
    Write(root + "/outside/keep.txt", "keep");
    fs::create_directory_symlink(root + "/outside", pkg + "/link");
    // A sibling whose name starts like the package stays.
    Write(root + "/My Project.vrf.bak/x", "x");
    URLTouch(pkg);

    std::string lib = root + "/A Library.vrl";
    // Nested folders with a file at the bottom, as a folder can be removed only once it is empty.
    Write(lib + "/ET/A/001.vrs", "s");
    EXPECT_EQ(URLDeleteRecursive(lib), 0);
    EXPECT_FALSE(fs::exists(lib));
    EXPECT_TRUE(fs::exists(root + "/outside"));
    // Any error will do for the root of the file system; for the empty URL the value is fixed at
    // -1.
    EXPECT_NE(URLDeleteRecursive("/"), 0);
    EXPECT_EQ(URLDeleteRecursive(""), -1);
}

TEST_F(FileServices, PackageFoldersAndFlags) {
    std::string lib = root + "/Symbols.vrl";
    // Starts as neither success nor a system error number, so the 0 below must have been written
    // by the call.
    int error = -1;
    EXPECT_EQ(URLCreatePackageFolder(lib, &error), lib + "/");
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(fs::is_directory(lib));
    EXPECT_TRUE(URLIsPackage(lib));
    // A failure gives back the URL as it was given, which for a URL ending in a slash is what success gives too:
    // the reason tells the caller.
    EXPECT_EQ(URLCreatePackageFolder(lib + "/", &error), lib + "/");
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(URLCreatePackageFolder(root + "/missing/parent/x.vrl", &error), root + "/missing/parent/x.vrl");
    EXPECT_EQ(error, ENOENT);
    fs::create_directories(root + "/locked");
    // Without write permission the folder can still be listed and entered, so what fails is making
    // the new folder, with EACCES.
    fs::permissions(root + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((root + "/locked").c_str(), W_OK) != 0) { // root may write anywhere
        EXPECT_EQ(URLCreatePackageFolder(root + "/locked/Symbols.vrl/", &error), root + "/locked/Symbols.vrl/");
        EXPECT_EQ(error, EACCES);
        EXPECT_FALSE(fs::exists(root + "/locked/Symbols.vrl"));
    }
    fs::permissions(root + "/locked", fs::perms::owner_all);
    fs::create_directories(root + "/plain");
    EXPECT_FALSE(URLIsPackage(root + "/plain"));
    if (URLSetNumberProperty(root + "/plain", "package", 1)) { // only where the file system keeps attributes
        EXPECT_TRUE(URLIsPackage(root + "/plain"));
    }
    EXPECT_EQ(PathMakeSubfolder(S(root + "/"), S("M\x8A"
                                                 "rz")),
              0); // Mac OS Roman a-umlaut
    EXPECT_TRUE(fs::is_directory(root + "/M\xC3\xA4rz"));
    // The folder exists by now, and making it again is an error and not a quiet success.
    EXPECT_NE(PathMakeSubfolder(S(root + "/"), S("M\x8A"
                                                 "rz")),
              0);
    EXPECT_EQ(PathMakeSubfolder(S(root + "/nothing/"), S("x")), -1);
    Write(root + "/old.txt", "o");
    // The new name is given in Mac OS Roman and reaches the disk in UTF-8: byte 8A becomes C3 A4.
    EXPECT_EQ(FSRefRename(root + "/old.txt", S("neu\x8A.txt")), 0);
    EXPECT_TRUE(fs::exists(root + "/neu\xC3\xA4.txt"));
    ShortString name;
    EXPECT_GT(FSRefGetName(root + "/neu\xC3\xA4.txt", name, 0x08000100), 0);
    // This name comes back as UTF-8, unlike that of URLGetLastComponent above, so the encoding of
    // a ShortString depends on the call that filled it.
    EXPECT_EQ(Str(name), "neu\xC3\xA4.txt");
    EXPECT_EQ(URLAppendToName(root + "/neu\xC3\xA4.txt", S(".vrs")), root + "/neu\xC3\xA4.txt.vrs");
    // The file itself was renamed; the call does more than build a longer URL.
    EXPECT_TRUE(fs::exists(root + "/neu\xC3\xA4.txt.vrs"));
    EXPECT_EQ(FolderRenameFile(root, S("neu\xC3\xA4.txt.vrs"), S("b.vrs")), 0);
}

TEST_F(FileServices, SpecialFolders) {
    std::string docs = SpecialFolderURL(kFolderDocuments);
    ASSERT_FALSE(docs.empty());
    // With the slash at the end a caller can append a name directly.
    EXPECT_EQ(docs.back(), '/');
    // A folder code that is not known gives an empty URL, which callers have to check for.
    EXPECT_EQ(SpecialFolderURL(0x12345678), "");
}

} // namespace

TEST_F(FileServices, OldFilesMoveToTheirBackupNameInTheirFolder) {
    std::string file = root + "/clip.vrc";
    Write(file, "old clipping");
    EXPECT_EQ(FileRenameToBackup(file), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Read(root + "/*clip.vrc"), "old clipping");
    // A second old file of the same name replaces the earlier backup.
    Write(file, "newer");
    EXPECT_EQ(FileRenameToBackup(file), 0);
    EXPECT_EQ(Read(root + "/*clip.vrc"), "newer");
    EXPECT_EQ(FileRenameToBackup(""), -1);
    EXPECT_NE(FileRenameToBackup(root + "/missing.vrc"), 0);
    // A failed rename must not leave an empty backup behind.
    EXPECT_FALSE(fs::exists(root + "/*missing.vrc"));
    // Just "*clip.vrc" is left: the second backup took the place of the first, and the failed
    // calls added nothing.
    EXPECT_EQ(Entries(root), 1u);
}
