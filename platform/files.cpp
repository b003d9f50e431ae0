// Files and folders by UTF-8 path, the user's folders and the program's bundle resources.
#include "platform/files.h"
#include "orvanta_build_paths.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string FilesPathString(std::string_view path) {
    return std::string(path);
}

FileKind FilesKindFromMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::File;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISLNK(mode)) return FileKind::Link;
    return FileKind::Other;
}

// The kind of a folder entry from the type its listing gives (links not followed, as FilesKindFromMode).
FileKind FolderEntryKind(unsigned char type) {
    switch (type) {
    case DT_REG:
        return FileKind::File;
    case DT_DIR:
        return FileKind::Folder;
    case DT_LNK:
        return FileKind::Link;
    case DT_UNKNOWN:
        return FileKind::None;
    default:
        return FileKind::Other;
    }
}

// Closes a descriptor when it goes out of scope.
struct FilesDescriptor {
    int fd = -1;
    explicit FilesDescriptor(int f) : fd(f) {}
    ~FilesDescriptor() {
        if (fd >= 0) close(fd);
    }
    FilesDescriptor(const FilesDescriptor&) = delete;
    FilesDescriptor& operator=(const FilesDescriptor&) = delete;
};

int FilesWriteFully(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += n;
        size -= size_t(n);
    }
    return 0;
}

// Splits a path into its folder ("." when it has none) and last component.
void FilesSplitPath(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Deletes everything inside the open folder `dirFd`, then nothing else. Entries are examined with lstat semantics
// and sub-folders opened with O_NOFOLLOW, so a link that is swapped in for a folder is never followed.
int FilesDeleteContents(int dirFd) {
    int dupFd = dup(dirFd);
    if (dupFd < 0) return errno;
    DIR* dir = fdopendir(dupFd);
    if (!dir) {
        int err = errno;
        close(dupFd);
        return err;
    }
    int result = 0;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && result == 0) result = errno;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                if (result == 0) result = errno;
                continue;
            }
            int err = FilesDeleteContents(sub);
            close(sub);
            if (err != 0 && result == 0) result = err;
            if (int stop = FilesStep(); stop != 0) {
                if (result == 0) result = stop;
                continue;
            }
            if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && result == 0) result = errno;
            continue;
        }
        if (int stop = FilesStep(); stop != 0) {
            if (result == 0) result = stop;
            continue;
        }
        if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT && result == 0) {
            result = errno;
        }
    }
    return result;
}

// True when `ancestor` is `path` itself or one of its parent folders (both absolute and normal).
bool FilesIsSameOrAncestor(const fs::path& ancestor, const fs::path& path) {
    auto a = ancestor.begin(), p = path.begin();
    for (; a != ancestor.end(); ++a, ++p) {
        if (a->empty()) continue; // a trailing separator
        if (p == path.end() || *a != *p) return false;
    }
    return true;
}

// Folders whose deletion would take the user's data or the program's own ground with it.
bool FilesIsProtectedFolder(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return true;
    fs::path lexical = absolute.lexically_normal();
    if (!lexical.empty() && lexical.filename().empty()) lexical = lexical.parent_path();
    if (lexical == lexical.root_path()) return true;
    // Resolve links in the parent part only; the last component is what gets deleted (a link there is removed as a
    // link).
    fs::path resolved = fs::weakly_canonical(lexical.parent_path(), ec);
    if (ec) resolved = lexical.parent_path();
    resolved /= lexical.filename();
    std::vector<fs::path> guarded = {fs::current_path(ec)};
    std::string home = FilesHomeFolder();
    if (!home.empty()) guarded.emplace_back(home);
    for (fs::path g : guarded) {
        if (g.empty()) continue;
        fs::path canonical = fs::weakly_canonical(g, ec);
        if (!ec) g = canonical;
        if (FilesIsSameOrAncestor(lexical, g) || FilesIsSameOrAncestor(resolved, g)) return true;
    }
    return false;
}

std::string gResourceFolderOverride;

bool FilesIsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace

FileKind FilesKindOf(std::string_view path) {
    struct stat st;
    if (path.empty() || lstat(FilesPathString(path).c_str(), &st) != 0) return FileKind::None;
    return FilesKindFromMode(st.st_mode);
}

bool FilesExists(std::string_view path) {
    return FilesKindOf(path) != FileKind::None;
}

int FilesReadAll(std::string_view path, std::vector<uint8_t>& data) {
    data.clear();
    if (path.empty()) return EINVAL;
    FilesDescriptor file(open(FilesPathString(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return errno;
    struct stat st;
    if (fstat(file.fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(size_t(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = read(file.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            data.clear();
            return err;
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    return 0;
}

namespace {

FilesStepHook gStepHook = nullptr;

// Writes the bytes to a new file made beside `target` by this call alone (mkostemp: O_CREAT | O_EXCL, never through
// a link), flushes it and renames it over `target`; `mode` < 0 keeps the permissions of a file already at `target`
// and gives a new one 0666 less the umask.
int FilesWriteAtomicMode(std::string_view path, const void* bytes, size_t size, int64_t mode) {
    if (path.empty() || path.back() == '/') return EINVAL;
    std::string target = FilesPathString(path);
    std::string folder, name;
    FilesSplitPath(target, folder, name);
    if (name.empty() || name == "." || name == "..") return EINVAL;
    struct stat old;
    if (lstat(target.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) return EISDIR;
    if (mode < 0) {
        // A link at the path is replaced by the file, so the permissions of what it points to do not matter.
        bool keep = lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
        mode = keep ? int64_t(old.st_mode & 07777) : int64_t(FilesNewFileMode(0666));
    }
    // The temporary file lives in the same folder so that the rename stays on one file system.
    std::string temp = (folder == "/" ? "/" : folder + "/") + "." + name + ".XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    if (int stop = FilesStep(); stop != 0) return stop;
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    temp.assign(pattern.data());
    int err = FilesStep();
    if (err == 0) err = FilesWriteFully(fd, static_cast<const uint8_t*>(bytes), size);
    if (err == 0 && fchmod(fd, mode_t(mode)) != 0) err = errno;
    if (err == 0) err = FilesStep();
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0) err = FilesStep();
    if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        return err;
    }
    // Make the rename itself durable.
    FilesDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) fsync(dir.fd);
    return 0;
}

} // namespace

void FilesSetStepHook(FilesStepHook hook) {
    gStepHook = hook;
}

int FilesStep() {
    int err = gStepHook ? gStepHook() : 0;
    if (err != 0) errno = err;
    return err;
}

uint32_t FilesNewFileMode(uint32_t mode) {
    // The umask can only be read by setting it; the kernel also reports it in the process status, which leaves it
    // alone for other threads.
    mode_t mask = 022;
    bool known = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = mode_t(std::strtoul(line + 6, nullptr, 8));
                known = true;
                break;
            }
        std::fclose(status);
    }
    if (!known) {
        mask = umask(022);
        umask(mask);
    }
    return mode & ~uint32_t(mask) & 07777;
}

int FilesWriteAtomic(std::string_view path, const void* bytes, size_t size) {
    return FilesWriteAtomicMode(path, bytes, size, -1);
}

int FilesWriteAtomicPrivate(std::string_view path, const void* bytes, size_t size, uint32_t mode) {
    return FilesWriteAtomicMode(path, bytes, size, int64_t(mode & 07777));
}

void FilesAdviseWillNeed(std::string_view path) {
    if (path.empty()) return;
    int fd = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    close(fd);
}

namespace {

// The kernel's count of a file's pages in its page cache (cachestat, Linux 6.5): one call with no mapping. The call's
// number is the same on every architecture of the unified table; the structures are those of <linux/mman.h>, which
// older headers lack.
constexpr long kSysCacheStat = 451;
struct CacheStatRange {
    uint64_t offset, length;
};
struct CacheStat {
    uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
};

// 1 when every page of the file's first `length` bytes is in the page cache, 0 when one is not, -1 when the kernel
// cannot tell this way.
int CachedByCount(int fd, size_t length, size_t page) {
    CacheStatRange range{0, uint64_t(length)};
    CacheStat stat{};
    if (syscall(kSysCacheStat, fd, &range, &stat, 0) != 0) return -1;
    return stat.cached >= (length + page - 1) / page ? 1 : 0;
}

// The same through a mapping of the file: mapping it reads nothing; the kernel then tells which of the mapping's pages
// it holds.
bool CachedByMapping(int fd, size_t length, size_t page) {
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return false;
    std::vector<unsigned char> resident((length + page - 1) / page);
    bool cached = mincore(map, length, resident.data()) == 0 &&
                  std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
    munmap(map, length);
    return cached;
}

} // namespace

bool FilesCached(std::string_view path) {
    if (path.empty()) return false;
    int fd = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool cached = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size_t length = size_t(st.st_size), page = size_t(sysconf(_SC_PAGESIZE));
        // A kernel without the count (or one that refuses it) is asked through the mapping.
        int counted = length == 0 ? 1 : CachedByCount(fd, length, page);
        cached = counted >= 0 ? counted == 1 : CachedByMapping(fd, length, page);
    }
    close(fd);
    return cached;
}

int FilesMakeTemporaryFolder(std::string_view prefix, std::string& path, uint32_t mode) {
    path.clear();
    if (prefix.empty()) return EINVAL;
    std::string pattern = FilesPathString(prefix) + "XXXXXX";
    std::vector<char> bytes(pattern.begin(), pattern.end());
    bytes.push_back('\0');
    if (int stop = FilesStep(); stop != 0) return stop;
    if (!mkdtemp(bytes.data())) return errno;
    if (chmod(bytes.data(), mode_t(mode & 07777)) != 0) {
        int err = errno;
        rmdir(bytes.data());
        return err;
    }
    path.assign(bytes.data());
    return 0;
}

int FilesExchange(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return EINVAL;
    if (int stop = FilesStep(); stop != 0) return stop;
    return renameat2(AT_FDCWD, FilesPathString(a).c_str(), AT_FDCWD, FilesPathString(b).c_str(), RENAME_EXCHANGE) == 0
               ? 0
               : errno;
}

int FilesRename(std::string_view from, std::string_view to) {
    if (from.empty() || to.empty()) return EINVAL;
    if (int stop = FilesStep(); stop != 0) return stop;
    return rename(FilesPathString(from).c_str(), FilesPathString(to).c_str()) == 0 ? 0 : errno;
}

int FilesRemove(std::string_view path) {
    if (path.empty()) return EINVAL;
    if (int stop = FilesStep(); stop != 0) return stop;
    return remove(FilesPathString(path).c_str()) == 0 ? 0 : errno;
}

int FilesLink(std::string_view existing, std::string_view newPath) {
    if (existing.empty() || newPath.empty()) return EINVAL;
    if (int stop = FilesStep(); stop != 0) return stop;
    return link(FilesPathString(existing).c_str(), FilesPathString(newPath).c_str()) == 0 ? 0 : errno;
}

int FilesDeleteTree(std::string_view folder) {
    if (folder.empty()) return EINVAL;
    fs::path given(FilesPathString(folder));
    // A path that climbs with ".." is refused outright: it is never clear what it ends up naming.
    for (const fs::path& part : given)
        if (part == "..") return EPERM;
    std::error_code ec;
    fs::path absolute = fs::absolute(given, ec);
    if (ec) return EINVAL;
    std::string path = absolute.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (FilesIsProtectedFolder(path)) return EPERM;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno;
    if (int stop = FilesStep(); stop != 0) return stop;
    if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0 ? 0 : errno;
    int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return errno;
    int err = FilesDeleteContents(dirFd);
    close(dirFd);
    if (err != 0) return err;
    if (int stop = FilesStep(); stop != 0) return stop;
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

int FilesMakeFolder(std::string_view path) {
    if (path.empty()) return EINVAL;
    fs::path folder(FilesPathString(path));
    std::error_code ec;
    if (int stop = FilesStep(); stop != 0) return stop;
    fs::create_directories(folder, ec);
    std::error_code kindError;
    if (fs::is_directory(folder, kindError)) return 0;
    if (ec && ec.value() != EEXIST) return ec.value();
    return ENOTDIR;
}

int FilesTouch(std::string_view path) {
    if (path.empty()) return EINVAL;
    // Access time left alone (UTIME_OMIT), modification time now.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    return utimensat(AT_FDCWD, FilesPathString(path).c_str(), times, 0) == 0 ? 0 : errno;
}

int FilesMoveToTrash(std::string_view path) {
    if (path.empty()) return EINVAL;
    if (!FilesExists(path)) return ENOENT;
    GFile* file = g_file_new_for_path(FilesPathString(path).c_str());
    GError* error = nullptr;
    gboolean ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok) return 0;
    int err = EIO;
    if (error && error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_SUPPORTED:
            err = ENOTSUP;
            break;
        case G_IO_ERROR_NOT_FOUND:
            err = ENOENT;
            break;
        case G_IO_ERROR_PERMISSION_DENIED:
            err = EACCES;
            break;
        default:
            break;
        }
    }
    g_clear_error(&error);
    return err;
}

int FilesListFolder(std::string_view folder, std::vector<FolderEntry>& entries, FolderOrder order) {
    entries.clear();
    if (folder.empty()) return EINVAL;
    FilesDescriptor dirFd(open(FilesPathString(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd < 0) return errno;
    int dupFd = dup(dirFd.fd);
    if (dupFd < 0) return errno;
    DIR* dir = fdopendir(dupFd);
    if (!dir) {
        int err = errno;
        close(dupFd);
        return err;
    }
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // The entry's kind as the folder's listing gives it, which spares a status call per entry in large folders
        // (a package of a thousand pages, the folder it lies in); only a file system that does not give kinds in
        // its listings is asked entry by entry.
        FileKind kind = FolderEntryKind(entry->d_type);
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            kind = fstatat(dirFd.fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? FilesKindFromMode(st.st_mode)
                                                                                   : FileKind::None;
        }
        entries.push_back({entry->d_name, kind});
    }
    closedir(dir);
    if (order == FolderOrder::ByName)
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return 0;
}

std::string FilesHomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string FilesDocumentsFolder() {
    if (const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); docs && *docs) return docs;
    std::string home = FilesHomeFolder();
    return home.empty() ? std::string() : home + "/Documents";
}

std::string FilesExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string FilesResourceFolder() {
    if (!gResourceFolderOverride.empty()) return gResourceFolderOverride;
    std::vector<std::string> candidates;
    std::string exeFolder = FilesExecutableFolder();
    if (!exeFolder.empty()) {
        candidates.push_back(exeFolder + "/resources");
        candidates.push_back(exeFolder + "/../share/orvanta/resources");
    }
    // A build run from its build folder finds the resources of the source tree it was built from.
    candidates.push_back(std::string(ORVANTA_BUILD_SOURCE_DIR) + "/resources");
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (fs::is_directory(c, ec)) {
            fs::path canonical = fs::canonical(c, ec);
            return ec ? c : canonical.string();
        }
    }
    return {};
}

void FilesSetResourceFolder(std::string_view folder) {
    gResourceFolderOverride = FilesPathString(folder);
}

std::string FilesResourcePath(std::string_view name) {
    if (!FilesIsPlainName(name)) return {};
    std::string folder = FilesResourceFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/" + std::string(name);
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? path : std::string();
}

std::string FilesLocalizedResourcePath(std::string_view name, std::string_view language) {
    if (!FilesIsPlainName(name)) return {};
    if (FilesIsPlainName(language)) {
        std::string folder = FilesResourceFolder();
        if (!folder.empty()) {
            std::string path = folder + "/" + std::string(language) + "/" + std::string(name);
            std::error_code ec;
            if (fs::is_regular_file(path, ec)) return path;
        }
    }
    return FilesResourcePath(name);
}
