// File descriptors and extended attributes by UTF-8 path: open, create, read, write, seek and close with POSIX
// calls, plus small named attributes kept with a file or folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Open flags, as the program's callers pass them.
constexpr int32_t kFileReadOnly = 0x0;
constexpr int32_t kFileWriteOnly = 0x1;
constexpr int32_t kFileReadWrite = 0x2;
constexpr int32_t kFileCreate = 0x200;
constexpr int32_t kFileTruncate = 0x400;

// Seek origins.
constexpr int32_t kFileSeekSet = 0;
constexpr int32_t kFileSeekCurrent = 1;
constexpr int32_t kFileSeekEnd = 2;

// A descriptor of the file opened with the flags (a file that is created gets the permission bits `mode`), or -1.
// Only regular files are opened: a FIFO, device, socket or folder gives -1 at once, without waiting for a writer.
// Where `size` is given, it gets the file's size from the status the open looks at anyway.
int32_t FileIOOpen(std::string_view path, int32_t flags, uint32_t mode, int64_t* size = nullptr);
// A descriptor of the folder at `path` that files in it are opened through (FileIOOpenReadIn), or -1; it reads
// nothing itself. Files opened through it are looked up in that folder even when it is renamed meanwhile. Closed with
// FileIOClose.
int32_t FileIOOpenFolder(std::string_view path);
// The file `name` (no '/' or NUL) of the folder open as `folder`, opened to read as FileIOOpen opens it, without the
// walk of the folder's path: the same descriptor or -1, the same errno after a failure, `size` as there.
int32_t FileIOOpenReadIn(int32_t folder, std::string_view name, int64_t* size = nullptr);
// The file `name` opened to read, of the folder open as `folder` as FileIOOpenReadIn opens it, or with a `folder`
// below 0 at the path `name` as FileIOOpen opens it, and read from its start into `bytes` (room for `capacity`) with
// no call to ask for its status where it fits: when the read gave at least one byte and fewer than `capacity`, they
// are the whole file and `whole` gets their count. Otherwise `whole` gets -1, what was read does not count, and the
// descriptor is checked as FileIOOpenReadIn checks it: -1 and the same errno for anything but a regular file,
// `size` its size. A device that can be read at an offset and gives fewer bytes is read as a file; FileIOSize tells
// it from one.
int32_t FileIOOpenReadWhole(int32_t folder, std::string_view name, void* bytes, int64_t capacity, int64_t* whole,
                            int64_t* size = nullptr);
// Right after FileIOOpen, FileIOOpenReadIn or FileIOOpenReadWhole gave -1: whether the file does not exist (or a folder
// on its path does not), as opposed to existing and not being readable (no permission, not a regular file, or any other
// error).
bool FileIOOpenFailedAsMissing();
// Creates a file under a temporary name in the folder of `path` for writing; FileIOClose puts it in place of
// `path` once it was written completely, so that an old file stays whole until then. -1 when it cannot be made.
int32_t FileIOCreateAtomic(std::string_view path, uint32_t mode);
// Creates a new file at `path` for writing. An item already at the path is removed first and never written
// through, since it may share its data with another name. The file takes the permission bits of the file at
// `like` when there is one (an empty `like` or nothing there gives `mode`). -1 when it cannot be made.
int32_t FileIOCreateFresh(std::string_view path, std::string_view like, uint32_t mode);
// Flushes the file's data to the disk; 0, or -1 on an error.
int32_t FileIOSync(int32_t fd);
// Flushes a folder's entries (names made, renamed or removed in it) to the disk; 0, or -1 on an error.
int32_t FileIOSyncFolder(std::string_view folder);
// Closes a descriptor; one made by FileIOCreateAtomic is flushed and renamed into place (0), or removed when any
// write to it failed (-1).
int32_t FileIOClose(int32_t fd);
int64_t FileIOSeek(int32_t fd, int64_t offset, int32_t whence);
// Cuts or extends the open file to `length` bytes; 0, or -1 on an error.
int32_t FileIOTruncate(int32_t fd, int64_t length);
// Marks a descriptor made by FileIOCreateAtomic as failed, so that FileIOClose removes it and leaves the old file;
// nothing for other descriptors. Writers call it when they know the content is incomplete.
void FileIOAbandon(int32_t fd);
// Reads up to n bytes; the number read, 0 at the end, -1 on an error.
int64_t FileIORead(int32_t fd, void* bytes, int64_t n);
// Up to n bytes from the given offset of the file, its position left where it was; the bytes read, 0 at the end, -1
// on failure.
int64_t FileIOReadAt(int32_t fd, void* bytes, int64_t n, int64_t offset);
// The size of an open regular file without moving its position; -1 for anything else or on failure.
int64_t FileIOSize(int32_t fd);
// Writes all n bytes (repeating short writes); n, or -1 on an error.
int64_t FileIOWrite(int32_t fd, const void* bytes, int64_t n);

// Small named attributes of an item ("user." names on Linux). Set returns true on success; get returns false when
// the item has no such attribute or the file system keeps none.
bool FileIOSetAttribute(std::string_view path, std::string_view name, std::string_view value);
bool FileIOGetAttribute(std::string_view path, std::string_view name, std::string& value);
