// Files and folders by UTF-8 path, the user's folders and the program's bundle resources.
// Built on std::filesystem and POSIX, with GIO only for the Trash; no shell is ever started.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Results: 0 on success, otherwise a positive errno value that names the failure (ENOENT, EACCES, ...).
// An empty path gives EINVAL.

// What is at a path. A symbolic link is reported as a link, never as what it points to.
enum class FileKind : uint8_t {
    None = 0, // nothing there (or it cannot be examined)
    File = 1,
    Folder = 2,
    Link = 3,
    Other = 4, // device, pipe, socket
};

FileKind FilesKindOf(std::string_view path);
bool FilesExists(std::string_view path); // anything at the path, a dangling link included

// Whole files.
int FilesReadAll(std::string_view path, std::vector<uint8_t>& data);
// Writes to a temporary name in the same folder, flushes it to disk, then renames it over the path, so the file is
// either the old one or the complete new one. On failure the temporary file is removed and an old file stays as it was.
// The temporary file is made by the writer alone (never an item already there, never through a link); a link at the
// path is replaced, not written through. A new file gets 0666 less the umask; an existing file keeps its permissions.
int FilesWriteAtomic(std::string_view path, const void* bytes, size_t size);
inline int FilesWriteAtomic(std::string_view path, std::string_view text) {
    return FilesWriteAtomic(path, text.data(), text.size());
}
// The same, for a private file: the file always gets exactly the permission bits `mode` (0600), whatever it had.
int FilesWriteAtomicPrivate(std::string_view path, const void* bytes, size_t size, uint32_t mode);
// Whether every byte of the file is in the kernel's page cache now, so that reading it waits for no disk; false when
// it is not or cannot be told (no such file).
bool FilesCached(std::string_view path);
// Asks the kernel to read the file into its page cache in the background (posix_fadvise WILLNEED), so that a read
// of it soon after need not wait for the disk; nothing happens when it cannot be opened.
void FilesAdviseWillNeed(std::string_view path);
// The permission bits a new file asked for with `mode` gets: `mode` less the process's umask.
uint32_t FilesNewFileMode(uint32_t mode);
// Makes a new folder of the form `prefix` followed by six random characters (never one that was there) with the
// permission bits `mode` (0700: the caller's alone), and gives its path; 0 or the failure.
int FilesMakeTemporaryFolder(std::string_view prefix, std::string& path, uint32_t mode = 0700);
// Exchanges the two items atomically: each name then names what the other named. EINVAL or ENOSYS where the file
// system cannot exchange.
int FilesExchange(std::string_view a, std::string_view b);
// Called before every change that the calls of this layer make to the file system (an item created, written,
// flushed, renamed, exchanged or removed), so that a test can stop a process at each step of a save. The hook's
// answer 0 lets the change go on; an error number makes the call fail with that error, as a full disk or a medium
// gone read-only would. None at first.
using FilesStepHook = int (*)();
void FilesSetStepHook(FilesStepHook hook);
// Runs the step hook (the file layer's own writers call it too): 0, or the error the change fails with (errno is
// then set to it).
[[nodiscard]] int FilesStep();

// Items.
int FilesRename(std::string_view from, std::string_view to); // replaces a file at `to` as rename(2) does
int FilesRemove(std::string_view path);                      // a file, a link or an empty folder
// Gives the file at `existing` a second name `newPath` (a hard link); EEXIST when something is at `newPath`, and
// ENOTSUP, EPERM, EXDEV or EMLINK where the file system cannot link.
int FilesLink(std::string_view existing, std::string_view newPath);
// Deletes a folder and everything below it. Symbolic links are removed as links, never followed. Refuses (EPERM) the
// root folder, the home folder and any path that is an ancestor of the current folder; a path that is a file or a
// link is removed by itself. Nothing there gives ENOENT.
int FilesDeleteTree(std::string_view folder);
// Makes the folder and any missing parents (0755); an existing folder is success, an existing file ENOTDIR.
int FilesMakeFolder(std::string_view path);
// Sets the modification date to now, as "touch -m" does; the item must exist.
int FilesTouch(std::string_view path);
// Moves the item to the user's Trash (GIO); ENOTSUP when this file system has no Trash.
int FilesMoveToTrash(std::string_view path);

// One entry of a folder listing.
struct FolderEntry {
    std::string name; // the entry's name in the folder, not a full path
    FileKind kind;    // as FilesKindOf: links are not followed
};
// The order of a folder listing: by the bytes of the names, or as the file system keeps them (for a caller that
// looks at every entry on its own, which then pays for no sort of a large folder).
enum class FolderOrder : uint8_t { ByName, AsStored };
// The entries of a folder without "." and "..", sorted by the bytes of their names (so the order is stable and the
// same on every system) unless `order` says otherwise. Hidden entries (names starting with '.') are included.
int FilesListFolder(std::string_view folder, std::vector<FolderEntry>& entries,
                    FolderOrder order = FolderOrder::ByName);

// The user's folders.
std::string FilesHomeFolder();
std::string FilesDocumentsFolder(); // XDG documents folder, else $HOME/Documents

// The folder that holds the running executable.
std::string FilesExecutableFolder();

// Bundle resources: the "resources" folder beside the executable (installed program), else the one in the source tree
// (a program run from the build folder). Empty when neither exists.
std::string FilesResourceFolder();
// Points resource lookup at another folder (tests); an empty path goes back to the normal search.
void FilesSetResourceFolder(std::string_view folder);
// Full path of a named resource file; empty when there is none. Names are plain file names: a name with '/' or
// one that is "." or ".." is never looked up.
std::string FilesResourcePath(std::string_view name);
// The resource in the sub-folder of a language ("de", "en", "fr"), else the language-neutral one; empty when
// neither exists.
std::string FilesLocalizedResourcePath(std::string_view name, std::string_view language);
