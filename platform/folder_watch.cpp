// Changes in a folder through inotify.
#include "platform/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

struct FolderWatch {
    int fd = -1;
    bool changed = false;
};

FolderWatch* FolderWatchStart(std::string_view folder) {
    if (folder.empty()) return nullptr;
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(fd, std::string(folder).c_str(), kChanges) < 0) {
        close(fd);
        return nullptr;
    }
    return new FolderWatch{fd, false};
}

bool FolderWatchChanged(FolderWatch* watch) {
    if (!watch) return true;
    if (watch->changed) return true;
    // Every event the watch asks for is a change (an overflow or the watch's end as well); one is enough.
    alignas(struct inotify_event) char events[4096];
    for (;;) {
        ssize_t n = read(watch->fd, events, sizeof events);
        if (n > 0) {
            watch->changed = true;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: no event queued. Any other failure leaves nothing certain.
        if (n < 0 && errno != EAGAIN) watch->changed = true;
        return watch->changed;
    }
}

void FolderWatchStop(FolderWatch* watch) {
    if (!watch) return;
    close(watch->fd);
    delete watch;
}
