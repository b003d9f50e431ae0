// File and URL services over the platform's file layer. Paths are UTF-8 and at most kPathMax bytes; names joined to
// a folder must be plain names, so that no name can reach outside its folder.
#include "core/file_services.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string_view>
#include <vector>

#include "core/debug.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/locale.h"

namespace {

std::string_view View(const ShortString& s) {
    // The view borrows the string's bytes, so it must not outlive s; the length field sets its
    // end, not a terminator.
    return {s.text, s.length};
}

// The path without trailing slashes (the root stays "/").
std::string StripSlashes(const std::string& url) {
    std::string p = url;
    // Stopping at one character keeps the root: "/a//" becomes "/a" and "//" becomes "/". An empty
    // string passes through.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

bool Fits(const std::string& path) {
    // Counts bytes, not characters: 254 bytes fit, 255 do not. An empty path fails too, so callers
    // need no separate test for it.
    return !path.empty() && path.size() <= size_t(kPathMax);
}

// A name that stays inside its folder: not empty, no '/', not "." or "..".
bool PlainName(std::string_view name) {
    // A NUL is refused because system calls read a path only up to its first NUL and would act on
    // another name than the one given.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name != "." && name != "..";
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string p = StripSlashes(folder);
    // The root already ends in its slash, so "/" and "a" give "/a". An empty folder would also
    // give "/a", so a caller has to rule it out first.
    if (p != "/") p += '/';
    p += name;
    return p;
}

std::string LastComponent(const std::string& url) {
    std::string p = StripSlashes(url);
    size_t slash = p.rfind('/');
    // "/a/b/" gives "b" and a string without a slash gives itself. The root gives an empty name,
    // as nothing follows its slash.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string FolderOf(const std::string& url) {
    std::string p = StripSlashes(url);
    size_t slash = p.rfind('/');
    // Without a slash there is no folder to name, and the result is empty. "/a" gives "/", since
    // cutting at position 0 would leave nothing.
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : p.substr(0, slash);
}

DataBuffer* BufferOf(const std::vector<uint8_t>& bytes) {
    // No bytes give no buffer, so a caller of URLReadData sees an empty file and an unreadable one
    // alike.
    if (bytes.empty()) return nullptr;
    DataBuffer* d = DataCreate(bytes.size());
    if (d) DataAppendBytes(d, bytes.data(), int32_t(bytes.size()));
    return d;
}

int StatusOf(int platformResult) {
    return platformResult == 0 ? 0 : -1;
}

void ReportFailure(const std::string& path) {
    DebugMessage(ShortStringFrom("ERROR: " + path));
}

bool MacRomanToUtf8(std::string_view bytes, std::string& out) {
    return LocaleDecodeToUTF8(bytes, kTextEncodingMacRoman, out);
}

std::string AttributeName(const char* key) {
    // One prefix for setting and getting, so the "package" mark that URLCreatePackageFolder sets
    // is found again by URLIsPackage.
    return std::string("orvanta.") + key;
}

} // namespace

// ---- Paths and names ----

int URLGetPath(const std::string& url, ShortString& out, bool addSlash) {
    out.length = 0;
    if (url.empty()) return 0;
    std::string p = StripSlashes(url);
    // The length returned is taken before the slash is added: "/a/b" with addSlash fills out with
    // 5 bytes and returns 4.
    int length = int(p.size());
    if (addSlash && p != "/") p += '/';
    // Tested with the slash in place: a path of 254 bytes passes without addSlash and gives 0 with
    // it.
    if (!Fits(p)) return 0;
    out = ShortStringFrom(p);
    return length;
}

int URLGetLastComponent(const std::string& url, ShortString& out, int maxLength, uint32_t encoding) {
    out.length = 0;
    std::string name = LastComponent(url);
    if (name.empty() || name == "/") return 0;
    std::string encoded = name;
    if (encoding != kTextEncodingUTF8 && !LocaleEncodeFromUTF8(name, encoding, encoded)) return 0;
    // The limit holds for the converted name, whose size can differ: "é" is two bytes in UTF-8 and
    // one in Mac OS Roman. A name that is too long is refused, not cut.
    if (int(encoded.size()) > std::min(maxLength, 255)) return 0;
    out = ShortStringFrom(encoded);
    return out.length;
}

void URLGetFileNameFromPath(const std::string& url, ShortString& out) {
    // An empty URL leaves out as the caller had it, while URLGetLastComponent empties it first.
    if (url.empty()) return;
    // Trailing slashes are not stripped here, so "/a/b/" gives an empty name where
    // URLGetLastComponent gives "b".
    size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    out = ShortStringFrom(name);
}

std::string URLSiblingWithName(const std::string& url, const ShortString& name) {
    if (url.empty() || !PlainName(View(name))) return {};
    std::string folder = FolderOf(url);
    // A URL without a slash has no known folder; Join would put the name at the root.
    if (folder.empty()) return {};
    return Join(folder, View(name));
}

std::string URLAppendToName(const std::string& url, const ShortString& suffix) {
    if (url.empty()) return url;
    // Only the first 15 bytes of the suffix count, and the slash test below looks at those alone.
    std::string_view s = View(suffix).substr(0, 15);
    if (s.find('/') != std::string_view::npos) return url;
    // The slashes go first so that the suffix lands on the name: "/a/b/" with "~" becomes "/a/b~",
    // not "/a/b/~".
    std::string renamed = StripSlashes(url) + std::string(s);
    FilesRename(url, renamed);
    return renamed;
}

bool PathMakeBackupName(ShortString& path) {
    // The star adds one byte, so 253 is the longest path that still ends within kPathMax.
    if (path.length > 253) return false;
    std::string p(View(path));
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return false;
    // The star goes in after the last slash, which keeps the backup in the same folder and changes
    // only the name.
    p.insert(slash + 1, 1, '*');
    path = ShortStringFrom(p);
    return true;
}

int FileRenameToBackup(const std::string& url) {
    ShortString path;
    // Asked for without a trailing slash; with one, the star would follow it and not stand before
    // the file's name.
    if (URLGetPath(url, path, false) == 0) return -1;
    ShortString backup = path;
    if (!PathMakeBackupName(backup)) return -1;
    return FileRenamePath(path, backup);
}

int FSRefGetName(const std::string& item, ShortString& out, uint32_t encoding) {
    return URLGetLastComponent(item, out, 255, encoding);
}

int FSRefRename(const std::string& item, const ShortString& macRomanName) {
    std::string name;
    // The name is checked after its conversion, because the converted bytes are the ones that go
    // into the path.
    if (item.empty() || !MacRomanToUtf8(View(macRomanName), name) || !PlainName(name)) return EINVAL;
    std::string target = Join(FolderOf(item), name);
    if (!Fits(target)) return ENAMETOOLONG;
    // Looked for before the rename, so that an item already there gives EEXIST and stays. Renaming
    // an item to its present name gives EEXIST too.
    if (FilesExists(target)) return EEXIST;
    return FilesRename(item, target);
}

// ---- Descriptors ----

int32_t URLOpenFile(const std::string& url, int32_t flags, int64_t* size) {
    if (!Fits(url)) return -1;
    return FileIOOpen(url, flags, kFileMode, size);
}

int32_t URLCreateFile(const std::string& url) {
    if (!Fits(url)) return -1;
    return FileIOCreateAtomic(url, kFileMode);
}

std::string FolderFilePath(const std::string& folder, const ShortString& name) {
    if (folder.empty() || !PlainName(View(name))) return {};
    std::string path = Join(folder, View(name));
    return Fits(path) ? path : std::string();
}

bool FolderFileHasPath(const std::string& folder, std::string_view name) {
    if (folder.empty() || !PlainName(name)) return false;
    // The folder's length without trailing slashes, as Join takes it, and the slash Join puts between.
    size_t length = folder.size();
    while (length > 1 && folder[length - 1] == '/')
        --length;
    bool root = length == 1 && folder[0] == '/';
    // This sum has to stay in step with Join and Fits, or the answer would differ from
    // FolderFilePath. "/lib/" and "a.txt" count 4 + 1 + 5 = 10 bytes; "/" and "a" count 1 + 0 + 1
    // = 2.
    return length + (root ? 0 : 1) + name.size() <= size_t(kPathMax);
}

int32_t FolderOpenFile(const std::string& folder, const ShortString& name, int32_t flags, int64_t* size) {
    std::string path = FolderFilePath(folder, name);
    return path.empty() ? -1 : FileIOOpen(path, flags, kFileMode, size);
}

int32_t FileCreateIn(const std::string& folder, const ShortString& name) {
    if (folder.empty() || !PlainName(View(name))) return -1;
    std::string path = Join(folder, View(name));
    // Unlike kFileMode, 0644 gives the group no write permission under any umask: under 002 the
    // file stays 0644, where 0666 would become 0664.
    return Fits(path) ? FileIOCreateAtomic(path, 0644) : -1;
}

int FileRemoveIn(const std::string& folder, const ShortString& name) {
    return FolderRemoveFile(folder, name);
}

int32_t FolderCreateFile(const std::string& folder, const ShortString& name) {
    if (folder.empty() || !PlainName(View(name))) return -1;
    std::string path = Join(folder, View(name));
    return Fits(path) ? FileIOCreateAtomic(path, kFileMode) : -1;
}

int32_t PathOpenFile(const ShortString& folderPath, const ShortString& name, int32_t flags) {
    if (name.length > 31 || !PlainName(View(name))) return -1;
    // No slash is put between, so folderPath has to end in one: "/a/" and "b" give "/a/b", but
    // "/a" and "b" give "/ab".
    std::string path = std::string(View(folderPath)) + std::string(View(name));
    return Fits(path) ? FileIOOpen(path, flags, kFileMode) : -1;
}

int32_t FileClose(int32_t fd) {
    return FileIOClose(fd);
}
int64_t FileSeek(int32_t fd, int64_t offset, int32_t whence) {
    return FileIOSeek(fd, offset, whence);
}

int64_t FileGetSize(int32_t fd) {
    int64_t size = FileIOSeek(fd, 0, kFileSeekEnd);
    // The position ends at the start of the file, not where it was before. FileReadAll relies on
    // this and reads on without a seek of its own.
    FileIOSeek(fd, 0, kFileSeekSet);
    return size;
}

int64_t FileWriteData(int32_t fd, const DataBuffer* data) {
    // Nothing to write counts as a failure, so a caller can treat a negative result as "no data
    // stored".
    if (DataLength(data) == 0) return -1;
    return FileIOWrite(fd, DataBytes(data), int64_t(DataLength(data)));
}

DataBuffer* FileReadAll(int32_t fd) {
    int64_t size = FileGetSize(fd);
    // The readers address the bytes with 32-bit offsets: a file of 2 GiB or more is none of the program's, and is
    // refused before anything is allocated, as is a file that memory cannot hold.
    if (size <= 0 || size > kFileReadAllMax) return nullptr;
    // Declared outside the try so that the handler can release a buffer that was made but could
    // not grow to the file's size.
    DataBuffer* data = nullptr;
    try {
        data = DataCreate(0);
        DataSetLength(data, size_t(size));
    } catch (const std::bad_alloc&) {
        ReleaseRef(data);
        return nullptr;
    }
    int64_t got = 0;
    // A read may deliver less than asked, so it is repeated until the size is reached. The end of
    // the file or an error stops it, and what came before is kept.
    while (got < size) {
        int64_t r = FileIORead(fd, DataBytes(data) + got, size - got);
        if (r <= 0) break;
        got += r;
    }
    if (got == 0) return ReleaseRef(data);
    // Cuts off the part that was not filled: of 100 bytes expected and 60 read, the buffer keeps
    // 60.
    DataSetLength(data, size_t(got));
    return data;
}

DataBuffer* FileReadOldTable(int32_t fd, const void* chunkHeader) {
    return FileReadTableChunk(fd, chunkHeader);
}

DataBuffer* FileReadTableChunk(int32_t fd, const void* chunkHeader) {
    if (!chunkHeader) return nullptr;
    // Signed 64-bit arithmetic lets a chunk length below 8 turn negative, 3 giving -5, which the
    // test below refuses. In unsigned 32 bits it would wrap to almost 4 GiB.
    int64_t length = int64_t(LoadU32(chunkHeader)) - 8;
    // A chunk cannot be longer than what is left of the file; the table needs at least its 8-byte header.
    int64_t here = FileIOSeek(fd, 0, kFileSeekCurrent);
    // The size is found by going to the end, so the position has to be put back before the read.
    // The caller leaves the file just where the table begins.
    int64_t end = FileIOSeek(fd, 0, kFileSeekEnd);
    FileIOSeek(fd, here, kFileSeekSet);
    if (length < 8 || here < 0 || end < here) return nullptr;
    length = std::min(length, end - here);
    if (length > kFileReadAllMax) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    int64_t got = FileIORead(fd, bytes.data(), length);
    if (got < 8) return nullptr;
    // Shortened to what was read, since the room for elements is worked out from this size.
    bytes.resize(size_t(got));
    // The file's numbers are big-endian; putting them together byte by byte gives the same value
    // on any processor.
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    // The element size is the low half of the first word; the upper half is ignored. The count is
    // the second word.
    uint32_t elementSize = be32(0) & 0xFFFF, count = be32(4);
    // The count never promises more elements than the chunk holds.
    uint64_t room = elementSize ? (bytes.size() - 8) / elementSize : 0;
    // With 100 bytes after the header and elements of 12, there is room for 8, so a count of 10
    // becomes 8. An element size of 0 gives room 0 and so a count of 0, without a division by
    // zero.
    if (count > room) count = uint32_t(room);
    // The header is rewritten in place with the count first and the element size second, the
    // reverse of the file's order. The elements behind it keep the file's bytes.
    StoreU32(bytes.data(), count);
    StoreU32(bytes.data() + 4, elementSize);
    return BufferOf(bytes);
}

int FileCopyToFolder(const ShortString& source, const ShortString& targetFolder, int prefixLength) {
    // substr throws when its start lies past the end, and a negative number would turn into a huge
    // one.
    if (prefixLength < 0 || prefixLength > source.length) return -1;
    std::string from(View(source));
    // The prefix is what the target folder replaces: "/a/b/c.txt" with prefix length 3 and target
    // "/z/" gives "/z/b/c.txt". No slash is added between the two.
    std::string to = std::string(View(targetFolder)) + from.substr(size_t(prefixLength));
    if (!Fits(from) || !Fits(to) || to.find("/../") != std::string::npos) return -1;
    int32_t in = FileIOOpen(from, kFileReadOnly, kFileMode);
    if (in < 0) return -1;
    int32_t out = FileIOCreateAtomic(to, kFileMode);
    if (out < 0) {
        FileIOClose(in);
        return -1;
    }
    uint8_t chunk[4096];
    int result = 0;
    for (;;) {
        int64_t r = FileIORead(in, chunk, sizeof chunk);
        if (r < 0) result = -1;
        if (r <= 0) break;
        // r is above 0 here, so a write result of 0 means nothing was stored and counts as a
        // failure.
        if (FileIOWrite(out, chunk, r) <= 0) {
            result = -1;
            break;
        }
    }
    FileIOClose(in);
    // A failed write may show only when the target is closed, so this status counts. The source
    // was only read, and its status is not needed.
    if (FileIOClose(out) != 0) result = -1;
    return result;
}

// ---- Whole files and items ----

int URLWriteData(const std::string& url, const DataBuffer* data) {
    // Fits comes first because back() needs a string that is not empty.
    if (!Fits(url) || url.back() == '/') return -1;
    size_t n = DataLength(data);
    if (FilesWriteAtomic(url, n ? DataBytes(data) : nullptr, n) != 0) return -1;
    // Empty data still goes through the write above and leaves an empty file, but the result is
    // -1.
    return n ? 0 : -1;
}

DataBuffer* URLReadData(const std::string& url) {
    if (!Fits(url)) return nullptr;
    std::vector<uint8_t> bytes;
    if (FilesReadAll(url, bytes) != 0) return nullptr;
    return BufferOf(bytes);
}

int FolderWriteFile(const std::string& folder, const ShortString& name, const DataBuffer* data) {
    if (folder.empty() || name.length > 31 || !PlainName(View(name))) return -1;
    return URLWriteData(Join(folder, View(name)), data);
}

void URLCopyBeside(const std::string& url, const ShortString& name) {
    URLCopyToSibling(url, name);
}

void URLCopyToSibling(const std::string& url, const ShortString& name) {
    DataBuffer* data = URLReadData(url);
    // An empty source ends here as well, since URLReadData gives no buffer for it; no sibling is
    // written.
    if (!data) return;
    if (name.length <= 31) {
        std::string sibling = URLSiblingWithName(url, name);
        if (!sibling.empty()) URLWriteData(sibling, data);
    }
    ReleaseRef(data);
}

int URLRemove(const std::string& url) {
    if (!Fits(url)) return -1;
    return StatusOf(FilesRemove(url));
}

int FolderRemoveFile(const std::string& folder, const ShortString& name) {
    if (folder.empty() || !PlainName(View(name))) return -1;
    return URLRemove(Join(folder, View(name)));
}

int FolderRenameFile(const std::string& folder, const ShortString& oldName, const ShortString& newName) {
    if (folder.empty() || !PlainName(View(oldName)) || !PlainName(View(newName))) return -1;
    std::string from = Join(folder, View(oldName)), to = Join(folder, View(newName));
    if (!Fits(from) || !Fits(to)) return -1;
    return StatusOf(FilesRename(from, to));
}

int FileRenamePath(const ShortString& oldPath, const ShortString& newPath) {
    std::string from(View(oldPath)), to(View(newPath));
    if (!Fits(from) || !Fits(to)) return -1;
    return StatusOf(FilesRename(from, to));
}

int FolderFileExists(const std::string& folder, const ShortString& name) {
    // Asked of the file system, without opening anything: no descriptor can be left open or closed by mistake.
    if (folder.empty() || !PlainName(View(name))) return 0;
    std::string path = Join(folder, View(name));
    // With an error code the query does not throw; a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    return Fits(path) && std::filesystem::is_regular_file(path, ec) ? 1 : 0;
}

bool URLSetTypeIdentifier(const std::string& url, const ShortString& type) {
    if (!Fits(url) || type.length == 0 || type.length > 31) return false;
    // Only printable ASCII passes. An "é" in UTF-8 is refused, as both its bytes lie above 126.
    for (int k = 0; k < type.length; ++k)
        if (uint8_t(type.text[k]) < 32 || uint8_t(type.text[k]) > 126) return false;
    return FileIOSetAttribute(StripSlashes(url), AttributeName("type"), View(type));
}

bool URLGetBoolProperty(const std::string& url, const char* key) {
    std::string value;
    if (!Fits(url) || !FileIOGetAttribute(StripSlashes(url), AttributeName(key), value)) return false;
    // Anything but an empty value or exactly "0" counts as true, so "1" does, and so would "00".
    return !value.empty() && value != "0";
}

bool URLSetNumberProperty(const std::string& url, const char* key, uint8_t value) {
    if (!Fits(url)) return false;
    // to_string writes the number in decimal digits, so 1 is stored as the text "1", which
    // URLGetBoolProperty reads as true.
    return FileIOSetAttribute(StripSlashes(url), AttributeName(key), std::to_string(value));
}

bool URLIsPackage(const std::string& url) {
    std::string p = StripSlashes(url);
    if (url.empty() || FilesKindOf(p) != FileKind::Folder) return false;
    if (URLGetBoolProperty(p, "package")) return true;
    // File systems without attributes: the program's package folders are known by their extensions.
    auto endsWith = [&](std::string_view ext) {
        // Asking for a longer path than the extension keeps the subtraction from wrapping. The
        // comparison is by case, so ".VRF" does not match.
        return p.size() > ext.size() && std::string_view(p).substr(p.size() - ext.size()) == ext;
    };
    return endsWith(".vrf") || endsWith(".vrl");
}

std::string URLCreatePackageFolder(const std::string& url, int* error) {
    int ignored = 0;
    // Lets the code below set a result without asking each time whether the caller wants one.
    int& result = error ? *error : ignored;
    std::string p = StripSlashes(url);
    std::string parent = FolderOf(p);
    std::u16string name16;
    // The UTF-16 form serves only as a test: a name that does not convert, or takes more than 255
    // units, is refused.
    if (!Fits(p) || parent.empty() || FilesKindOf(parent) != FileKind::Folder ||
        !LocaleUTF8ToUTF16(LastComponent(p), name16) || name16.size() > 255) {
        result = ENOENT;
        return url;
    }
    if (FilesExists(p)) {
        result = EEXIST;
        return url;
    }
    result = FilesMakeFolder(p);
    if (result != 0) return url;
    // A mark that cannot be set is not an error: the folder exists, and URLIsPackage can still
    // know it by its extension.
    URLSetNumberProperty(p, "package", 1);
    return p + "/";
}

int PathMakeSubfolder(const ShortString& parentPath, const ShortString& macRomanName) {
    std::string parent = StripSlashes(std::string(View(parentPath))), name;
    if (parent.empty() || FilesKindOf(parent) != FileKind::Folder) return -1;
    // The limit of 31 counts Mac OS Roman bytes before conversion; 31 times "é" makes 62 bytes in
    // UTF-8. An unusable name gives EINVAL, an unusable parent -1.
    if (macRomanName.length > 31 || !MacRomanToUtf8(View(macRomanName), name) || !PlainName(name)) return EINVAL;
    std::string path = Join(parent, name);
    if (!Fits(path)) return ENAMETOOLONG;
    if (FilesExists(path)) return EEXIST;
    return FilesMakeFolder(path);
}

// ---- Folders ----

int PathTouch(const ShortString& path) {
    std::string p(View(path));
    if (!Fits(p)) return -1;
    return FilesTouch(p);
}

void URLTouch(const std::string& url) {
    if (url.empty()) return;
    std::string p = StripSlashes(url);
    // There is no status to return, so a failure leaves only the path in the debug output.
    if (!Fits(p) || FilesTouch(p) != 0) DebugMessage(ShortStringFrom(p));
}

int URLMakeFolder(const std::string& url) {
    if (url.empty()) return -1;
    std::string p = StripSlashes(url);
    // Measured with a trailing slash although the folder is made without one, so 253 bytes is the
    // longest path accepted and its form with a slash still fits.
    if (!Fits(p + "/")) return -1;
    return FilesMakeFolder(p);
}

std::string URLMakeSubfolder(const std::string& url, const ShortString& name) {
    if (url.empty() || !PlainName(View(name))) return {};
    std::string path = Join(url, View(name));
    // A failure is only reported, and the path is returned all the same. An empty result means an
    // empty URL or a name that is not plain; URLMakeFolder is the one that returns a status.
    if (!Fits(path + "/") || FilesMakeFolder(path) != 0) ReportFailure(path + "/");
    return path + "/";
}

int PackageMakeFolder(const std::string& url) {
    if (url.empty()) return -1;
    std::string p = StripSlashes(url);
    int status = Fits(p + "/") ? FilesMakeFolder(p) : ENAMETOOLONG;
    if (status != 0) ReportFailure(p + "/");
    return status;
}

int URLDeleteRecursive(const std::string& url) {
    if (url.empty()) return -1;
    std::string p = StripSlashes(url);
    // A path that is too long is not handed on for deletion; it gets an error number of its own
    // and is reported like a failed deletion.
    int status = Fits(p) ? FilesDeleteTree(p) : ENAMETOOLONG;
    if (status != 0) ReportFailure(p);
    return status;
}

std::string SpecialFolderURL(uint32_t code) {
    std::string folder;
    if (code == kFolderDocuments) {
        folder = FilesDocumentsFolder();
    } else if (code == kFolderTrash) {
        // The XDG rules accept only absolute paths here, so an unset, empty or relative value
        // falls back to the folder under the home folder.
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data && *data == '/')
            folder = std::string(data) + "/Trash";
        else if (std::string home = FilesHomeFolder(); !home.empty())
            folder = home + "/.local/share/Trash";
    }
    // An unknown code ends here too, as does a folder that could not be found; without this test
    // the result would be "/".
    if (folder.empty()) return {};
    return StripSlashes(folder) + "/";
}

// ---- Document packages ----

void PackageMakeQuickLookFolder(const std::string& url) {
    // The returned path is not needed; if the folder cannot be made, URLMakeSubfolder reports it
    // and the caller is not told.
    URLMakeSubfolder(url, ShortStringFrom("QuickLook"));
}
