// File descriptors and extended attributes by UTF-8 path.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "platform/files.h"

namespace {

struct PendingFile {
    std::string temporary; // the name written to
    std::string target;    // the name it takes when closed
    bool failed = false;   // a write to it failed
};

// The files made under a temporary name that their close renames into place. Kept behind a lock: a descriptor
// opened for reading may be closed on another thread (page files read ahead) while a save makes one.
std::map<int32_t, PendingFile>& Pending() {
    static std::map<int32_t, PendingFile> pending;
    return pending;
}
std::mutex gPendingLock;

// The pending file of the descriptor taken out of the table; none for a descriptor without one.
std::optional<PendingFile> TakePending(int32_t fd) {
    std::lock_guard<std::mutex> hold(gPendingLock);
    auto it = Pending().find(fd);
    if (it == Pending().end()) return std::nullopt;
    PendingFile file = std::move(it->second);
    Pending().erase(it);
    return file;
}

// A failed write marks the descriptor's pending file, when it has one, so that its close leaves the target alone.
void MarkPendingFailed(int32_t fd) {
    std::lock_guard<std::mutex> hold(gPendingLock);
    if (auto it = Pending().find(fd); it != Pending().end()) it->second.failed = true;
}

int PosixFlags(int32_t flags) {
    int f = 0;
    switch (flags & 3) {
    case kFileWriteOnly:
        f = O_WRONLY;
        break;
    case kFileReadWrite:
        f = O_RDWR;
        break;
    default:
        f = O_RDONLY;
        break;
    }
    if (flags & kFileCreate) f |= O_CREAT;
    if (flags & kFileTruncate) f |= O_TRUNC;
    return f | O_CLOEXEC;
}

std::string UserName(std::string_view name) {
    return "user." + std::string(name);
}

} // namespace

namespace {

// `path` opened relative to the folder descriptor `folder` (AT_FDCWD: as it stands). Without O_NONBLOCK, opening a
// FIFO waits for a writer for ever. Anything but a regular file (FIFO, device, socket, folder) is refused once open.
// A regular file opened to write then goes back to blocking writes; one opened only to read keeps the flag, which
// reads of a regular file never heed, and saves the call that would take it off.
// The descriptor when it is a regular file (`st` its status), else closed and -1 with EINVAL.
int32_t KeepRegular(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int32_t OpenRegular(int folder, const std::string& path, int32_t flags, uint32_t mode, int64_t* size) {
    int fd = ::openat(folder, path.c_str(), PosixFlags(flags) | O_NONBLOCK, mode_t(mode));
    if (fd < 0) return -1;
    struct stat st;
    if (KeepRegular(fd, st) < 0) return -1;
    // The descriptor's status flags are the ones it was opened with; setting them without O_NONBLOCK takes that one
    // off and keeps the rest, with no call to ask for them first.
    if ((flags & 3) != kFileReadOnly && ::fcntl(fd, F_SETFL, PosixFlags(flags)) == -1) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (size) *size = int64_t(st.st_size);
    return fd;
}

} // namespace

int32_t FileIOOpen(std::string_view path, int32_t flags, uint32_t mode, int64_t* size) {
    if (path.empty()) return -1;
    if ((flags & (kFileCreate | kFileTruncate | kFileWriteOnly | kFileReadWrite)) && FilesStep() != 0) return -1;
    return OpenRegular(AT_FDCWD, std::string(path), flags, mode, size);
}

int32_t FileIOOpenFolder(std::string_view path) {
    if (path.empty()) return -1;
    return ::open(std::string(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int32_t FileIOOpenReadIn(int32_t folder, std::string_view name, int64_t* size) {
    if (folder < 0 || name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        errno = EINVAL;
        return -1;
    }
    return OpenRegular(folder, std::string(name), kFileReadOnly, 0, size);
}

int32_t FileIOOpenReadWhole(int32_t folder, std::string_view name, void* bytes, int64_t capacity, int64_t* whole,
                            int64_t* size) {
    *whole = -1;
    if (name.empty() || (folder >= 0 && name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::openat(folder >= 0 ? folder : AT_FDCWD, std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    // A FIFO, terminal or socket takes no read at an offset and a folder none at all; a device that does gives
    // nothing or fills the buffer. A regular file gives fewer bytes than asked for only at its end.
    if (capacity > 1) {
        ssize_t got;
        do
            got = ::pread(fd, bytes, size_t(capacity), 0);
        while (got < 0 && errno == EINTR);
        if (got > 0 && got < capacity) {
            *whole = int64_t(got);
            return fd;
        }
    }
    struct stat st;
    if (KeepRegular(fd, st) < 0) return -1;
    if (size) *size = int64_t(st.st_size);
    return fd;
}

bool FileIOOpenFailedAsMissing() {
    return errno == ENOENT || errno == ENOTDIR;
}

int32_t FileIOCreateAtomic(std::string_view path, uint32_t mode) {
    if (path.empty() || path.back() == '/') return -1;
    std::string target(path);
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temporary = folder + "." + base + ".tmp" + std::to_string(random() % 1000000);
        if (FilesStep() != 0) return -1;
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // An existing file keeps its permissions; a new one gets the mode asked for less the umask. A link at
            // the target is replaced by the file, so what it points to does not count.
            struct stat st;
            mode_t m = ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                                : mode_t(FilesNewFileMode(mode));
            ::fchmod(fd, m);
            std::lock_guard<std::mutex> hold(gPendingLock);
            Pending()[fd] = {temporary, target, false};
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int32_t FileIOClose(int32_t fd) {
    if (fd < 0) return -1;
    std::optional<PendingFile> pending = TakePending(fd);
    if (!pending) return ::close(fd) == 0 ? 0 : -1;
    const PendingFile& file = *pending;
    bool ok = !file.failed && FilesStep() == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && FilesStep() == 0;
    if (ok && ::rename(file.temporary.c_str(), file.target.c_str()) == 0) return 0;
    ::unlink(file.temporary.c_str());
    return -1;
}

int32_t FileIOCreateFresh(std::string_view path, std::string_view like, uint32_t mode) {
    if (path.empty() || path.back() == '/') return -1;
    std::string p(path);
    if (FilesStep() != 0) return -1;
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) return -1;
    struct stat st;
    std::string l(like);
    mode_t m = !l.empty() && ::stat(l.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(FilesNewFileMode(mode));
    if (FilesStep() != 0) return -1;
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m);
    if (fd >= 0) ::fchmod(fd, m);
    return fd;
}

int32_t FileIOSync(int32_t fd) {
    if (fd < 0) return -1;
    if (FilesStep() != 0) return -1;
    for (;;) {
        if (::fsync(fd) == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

int32_t FileIOSyncFolder(std::string_view folder) {
    if (folder.empty()) return -1;
    std::string p(folder);
    int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int32_t result = FileIOSync(fd);
    ::close(fd);
    return result;
}

int64_t FileIOSeek(int32_t fd, int64_t offset, int32_t whence) {
    int w = whence == kFileSeekEnd ? SEEK_END : whence == kFileSeekCurrent ? SEEK_CUR : SEEK_SET;
    return int64_t(::lseek(fd, off_t(offset), w));
}

int32_t FileIOTruncate(int32_t fd, int64_t length) {
    if (fd < 0 || length < 0) return -1;
    return ::ftruncate(fd, off_t(length)) == 0 ? 0 : -1;
}

void FileIOAbandon(int32_t fd) {
    MarkPendingFailed(fd);
}

int64_t FileIORead(int32_t fd, void* bytes, int64_t n) {
    if (n <= 0) return 0;
    for (;;) {
        ssize_t r = ::read(fd, bytes, size_t(n));
        if (r < 0 && errno == EINTR) continue;
        return int64_t(r);
    }
}

int64_t FileIOReadAt(int32_t fd, void* bytes, int64_t n, int64_t offset) {
    if (n <= 0) return 0;
    for (;;) {
        ssize_t r = ::pread(fd, bytes, size_t(n), off_t(offset));
        if (r < 0 && errno == EINTR) continue;
        return int64_t(r);
    }
}

int64_t FileIOSize(int32_t fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    return S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

int64_t FileIOWrite(int32_t fd, const void* bytes, int64_t n) {
    const char* p = static_cast<const char*>(bytes);
    int64_t left = n;
    if (n > 0 && FilesStep() != 0) {
        MarkPendingFailed(fd);
        return -1;
    }
    while (left > 0) {
        ssize_t w = ::write(fd, p, size_t(left));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            MarkPendingFailed(fd);
            return -1;
        }
        p += w;
        left -= w;
    }
    return n;
}

bool FileIOSetAttribute(std::string_view path, std::string_view name, std::string_view value) {
    if (path.empty() || name.empty()) return false;
    std::string p(path);
    return ::setxattr(p.c_str(), UserName(name).c_str(), value.data(), value.size(), 0) == 0;
}

bool FileIOGetAttribute(std::string_view path, std::string_view name, std::string& value) {
    value.clear();
    if (path.empty() || name.empty()) return false;
    std::string p(path), n = UserName(name);
    ssize_t size = ::getxattr(p.c_str(), n.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(size_t(size));
    ssize_t got = ::getxattr(p.c_str(), n.c_str(), value.data(), value.size());
    if (got < 0) return false;
    value.resize(size_t(got));
    return true;
}
