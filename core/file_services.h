// File and URL services: every file of the program is read and written through these, by UTF-8 paths of at most
// 254 bytes. A URL here is the absolute path of a file or folder as a UTF-8 string; an empty string is a URL
// without a path (none). Folders are made, touched and deleted with library calls, never through a shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/data_buffer.h"
#include "core/short_string.h"

// The longest path handed to the system, in bytes.
constexpr int kPathMax = 254;
// Permission bits every file made here asks for; the umask takes its bits away (0644 under the usual 022).
constexpr uint32_t kFileMode = 0666;

// Paths and names.
int URLGetPath(const std::string& url, ShortString& out, bool addSlash);
int URLGetLastComponent(const std::string& url, ShortString& out, int maxLength, uint32_t encoding);
void URLGetFileNameFromPath(const std::string& url, ShortString& out);
std::string URLSiblingWithName(const std::string& url, const ShortString& name);
std::string URLAppendToName(const std::string& url, const ShortString& suffix);
bool PathMakeBackupName(ShortString& path);
// Moves the file to its backup name in the same folder (x.vrc becomes *x.vrc). 0; -1 when the URL gives no path;
// else the rename's failure status.
[[nodiscard]] int FileRenameToBackup(const std::string& url);
inline constexpr auto& DocRenameToBackup = FileRenameToBackup;
// The item's name in the file system, converted to the encoding; its length.
int FSRefGetName(const std::string& item, ShortString& out, uint32_t encoding);
inline constexpr auto& FileRefGetName = FSRefGetName;
// Renames the item within its folder; the name's bytes are Mac OS Roman. 0 or an error number.
int FSRefRename(const std::string& item, const ShortString& macRomanName);
inline constexpr auto& FileRefRename = FSRefRename;

// File descriptors: -1 is the only failure value (also for a URL without a path or one that is too long), so
// callers test `fd < 0`; 0 is a valid descriptor. Where `size` is given, an opened file's size goes there.
int32_t URLOpenFile(const std::string& url, int32_t flags, int64_t* size = nullptr);
int32_t URLCreateFile(const std::string& url);
int32_t FolderOpenFile(const std::string& folder, const ShortString& name, int32_t flags, int64_t* size = nullptr);
// The path FolderOpenFile opens for that name in the folder; empty when it opens none (a name that leaves the folder,
// a path too long).
std::string FolderFilePath(const std::string& folder, const ShortString& name);
// Whether FolderFilePath gives a path for that name in the folder, told without making the path.
bool FolderFileHasPath(const std::string& folder, std::string_view name);
int32_t FolderCreateFile(const std::string& folder, const ShortString& name);
// A new or emptied file of that name in the folder with mode 0644 (the library's symbol files), and the file of
// that name removed (FolderRemoveFile).
int32_t FileCreateIn(const std::string& folder, const ShortString& name);
int FileRemoveIn(const std::string& folder, const ShortString& name);
int32_t PathOpenFile(const ShortString& folderPath, const ShortString& name, int32_t flags);
inline constexpr auto& FileOpenIn = PathOpenFile;
int32_t FileClose(int32_t fd);
int64_t FileSeek(int32_t fd, int64_t offset, int32_t whence);
int64_t FileGetSize(int32_t fd);
int64_t FileWriteData(int32_t fd, const DataBuffer* data);
// The whole file from its start; none when it is empty, cannot be read, is larger than kFileReadAllMax or does not
// fit into memory.
DataBuffer* FileReadAll(int32_t fd);
constexpr int64_t kFileReadAllMax = INT32_MAX;
DataBuffer* FileReadTableChunk(int32_t fd, const void* chunkHeader);
// The same for the table chunk of an older article file.
DataBuffer* FileReadOldTable(int32_t fd, const void* chunkHeader);
int FileCopyToFolder(const ShortString& source, const ShortString& targetFolder, int prefixLength);
inline constexpr auto& FileCopyRelative = FileCopyToFolder;

// Whole files and items.
int URLWriteData(const std::string& url, const DataBuffer* data);
DataBuffer* URLReadData(const std::string& url);
int FolderWriteFile(const std::string& folder, const ShortString& name, const DataBuffer* data);
void URLCopyToSibling(const std::string& url, const ShortString& name);
void URLCopyBeside(const std::string& url, const ShortString& name);
int URLRemove(const std::string& url);
int FolderRemoveFile(const std::string& folder, const ShortString& name);
int FolderRenameFile(const std::string& folder, const ShortString& oldName, const ShortString& newName);
int FileRenamePath(const ShortString& oldPath, const ShortString& newPath);
// 1 when folder/name is a file or a link to one (asked of the file system; nothing is opened), 0 otherwise.
int FolderFileExists(const std::string& folder, const ShortString& name);
bool URLSetTypeIdentifier(const std::string& url, const ShortString& type);
bool URLGetBoolProperty(const std::string& url, const char* key);
bool URLSetNumberProperty(const std::string& url, const char* key, uint8_t value);
bool URLIsPackage(const std::string& url);
// Makes the folder and marks it as a package; its URL with a trailing slash. On failure the URL given comes back,
// which a caller cannot tell from success when the URL already ends in a slash: `error` (when given) receives 0
// or the reason (ENOENT the parent or name is unusable, EEXIST something is there, else the system's error).
std::string URLCreatePackageFolder(const std::string& url, int* error = nullptr);
int PathMakeSubfolder(const ShortString& parentPath, const ShortString& macRomanName);
inline constexpr auto& FolderCreateIn = PathMakeSubfolder;

// Folders.
int PathTouch(const ShortString& path);
void URLTouch(const std::string& url);
int URLMakeFolder(const std::string& url);
std::string URLMakeSubfolder(const std::string& url, const ShortString& name);
int PackageMakeFolder(const std::string& url);
int URLDeleteRecursive(const std::string& url);
inline constexpr auto& PathRemoveAll = URLDeleteRecursive;
constexpr uint32_t kFolderDocuments = 0x646F6373; // 'docs'
constexpr uint32_t kFolderTrash = 0x74727368;     // 'trsh'
std::string SpecialFolderURL(uint32_t code);

// Document packages.
void PackageMakeQuickLookFolder(const std::string& url);
