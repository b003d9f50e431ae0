// Page files of the open package read ahead on a thread of their own.
#include "fileformats/page_read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "core/file_services.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/sys.h"

namespace {

// Files read ahead of the one the loop takes next, at most, and the bytes they may hold at most: the thread waits
// for the loop beyond either, until the loop has taken half of them, so that the two threads seldom wake each other.
constexpr size_t kFilesAhead = 16;
constexpr uint64_t kBytesAhead = 8 * 1024 * 1024;

// One page file to read: its number and path (taken on the loop's thread, where the package's save journal is
// known), then its bytes.
struct AheadFile {
    int32_t number = 0;
    std::string path;
    std::unique_ptr<uint8_t[]> image;
    uint32_t size = 0;
    bool done = false;
};

} // namespace

struct PageReadAhead::State {
    std::string folder;
    std::vector<AheadFile> files;
    std::mutex lock;
    std::condition_variable changed;
    size_t next = 0;   // the first file the loop has neither taken nor passed over
    int32_t taken = 0; // files the loop took from memory
    uint64_t held = 0; // bytes of files read and not yet taken
    bool stop = false;
    bool threadWaits = false; // the thread waits for room to read file `waitsAt`
    size_t waitsAt = 0;
    bool loopWaits = false; // the loop waits for a file the thread is reading
    std::thread worker;
    // Changes in the package folder, watched from before the first file is read.
    FolderWatch* watch = nullptr;

    // Whether the thread may read file i: the loop passed over it (then it is only marked), or it lies in the window
    // and the bytes held leave room; after a wait, half the window and half the bytes must be free.
    bool MayRead(size_t i, bool afterWait) const {
        if (stop || i < next) return true;
        if (afterWait) return i + kFilesAhead / 2 < next + kFilesAhead && held <= kBytesAhead / 2;
        return i < next + kFilesAhead && held < kBytesAhead;
    }

    // The thread: the files in order, each once the loop is near enough; a file the loop has passed over meanwhile
    // is not read, or let go when it was being read.
    void Run() {
        for (size_t i = 0; i < files.size(); ++i) {
            std::string path;
            {
                std::unique_lock<std::mutex> hold(lock);
                if (!MayRead(i, false)) {
                    threadWaits = true;
                    waitsAt = i;
                    changed.wait(hold, [&] { return MayRead(i, true); });
                    threadWaits = false;
                }
                if (stop) return;
                if (i < next) {
                    files[i].done = true;
                    continue;
                }
                path = files[i].path;
            }
            uint32_t size = 0;
            std::unique_ptr<uint8_t[]> image;
            try {
                image = DocReadPageBytes(path, size);
            } catch (const std::bad_alloc&) {
                // The loop reads the file itself, and meets the shortage there.
            }
            bool wake = false;
            {
                std::lock_guard<std::mutex> hold(lock);
                AheadFile& file = files[i];
                if (i >= next && image) {
                    file.image = std::move(image);
                    file.size = size;
                    held += size;
                }
                file.done = true;
                wake = loopWaits;
            }
            if (wake) changed.notify_all();
        }
    }

    // Wakes the thread when it waits and may go on now (under the lock).
    void WakeThread() {
        if (threadWaits && MayRead(waitsAt, true)) changed.notify_all();
    }

    // The bytes of the file at `at` (the loop's thread); the files before it are let go.
    std::unique_ptr<uint8_t[]> Take(size_t at, uint32_t& size) {
        std::unique_lock<std::mutex> hold(lock);
        for (size_t k = next; k < at; ++k)
            Release(files[k]);
        next = at;
        if (!files[at].done) {
            WakeThread();
            loopWaits = true;
            changed.wait(hold, [&] { return files[at].done; });
            loopWaits = false;
        }
        AheadFile& file = files[at];
        size = file.size;
        std::unique_ptr<uint8_t[]> image = std::move(file.image);
        Release(file);
        next = at + 1;
        WakeThread();
        return image;
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
    }

    // Whether the bytes taken are still what the package's files hold: nothing in the package folder changed since
    // the watch began, before the first file was read, by this process or another. The kernel queues a change while
    // the writer's call runs, so every change completed before this look is seen; a change after it is no different
    // from one just after a plain read. Once a change is seen the read-ahead stops and the loop's files are read as
    // always.
    bool StillCurrent() { return !FolderWatchChanged(watch); }

    void Release(AheadFile& file) {
        held -= file.size;
        file.size = 0;
        file.image.reset();
    }
};

namespace {

// The read-ahead of the loop running now; only the loop's (the program's) thread sets and reads it.
PageReadAhead::State* gActive = nullptr;

// Tells whether a file is in the page cache.
PageReadAheadCacheProbe gCacheProbe = FilesCached;

// Page files looked at before a loop whether the system holds them already, spread over the loop's files.
constexpr size_t kFilesProbed = 8;

// Whether the files the loop reads are all in the page cache, as far as a few of them tell: a project whose pages were
// read or written in this session, or shortly before. Reading such a file costs a small part of making its drawing,
// and a second thread reading it only adds the work of handing it over: the overlap pays only when the loop would
// wait for the disk.
bool PageReadAheadFilesCached(const std::vector<AheadFile>& files) {
    size_t probes = std::min(files.size(), kFilesProbed);
    for (size_t k = 0; k < probes; ++k)
        if (!gCacheProbe(files[k * files.size() / probes].path)) return false;
    return true;
}

} // namespace

PageReadAhead::PageReadAhead(const std::vector<uint32_t>& pages) {
    // On one processor the thread would only take turns with the loop.
    if (gActive || pro.url.empty() || SysProcessorsAvailable() < 2) return;
    try {
        Start(pages);
    } catch (const std::bad_alloc&) {
        // Without the memory for the list the loop reads every file itself.
    }
}

void PageReadAhead::Start(const std::vector<uint32_t>& pages) {
    auto state = std::make_unique<State>();
    state->folder = pro.url;
    for (uint32_t page : pages) {
        PageRecord r;
        if (!PgeGet(page, r) || r.number < 1 || PgeGetView(page)) continue;
        std::string name = PackageCommittedName(state->folder, ShortStringView(PageFileName(r.file)));
        std::string path = FolderFilePath(state->folder, ShortStringFrom(name));
        if (!path.empty()) state->files.push_back({r.file, std::move(path)});
    }
    // One file is read as fast by the loop itself, and so are files the system holds in memory already.
    if (state->files.size() < 2 || PageReadAheadFilesCached(state->files)) return;
    // Without a watch on the folder (the notification's limits reached) nothing is read ahead.
    state->watch = FolderWatchStart(state->folder);
    if (!state->watch) return;
    try {
        state->worker = std::thread([s = state.get()] { s->Run(); });
    } catch (const std::exception&) {
        // No thread to be had (system_error) or no memory for it.
        FolderWatchStop(state->watch);
        return;
    }
    state_ = std::move(state);
    gActive = state_.get();
}

PageReadAhead::~PageReadAhead() {
    if (!state_) return;
    if (gActive == state_.get()) gActive = nullptr;
    state_->Stop();
    FolderWatchStop(state_->watch);
}

bool PageReadAheadTake(const std::string& folder, int32_t fileNumber, std::unique_ptr<uint8_t[]>& image,
                       uint32_t& size) {
    PageReadAhead::State* s = gActive;
    if (!s || folder != s->folder) return false;
    // Only the files the loop has not reached are looked for: a page loaded twice is read again.
    size_t at = s->next;
    while (at < s->files.size() && s->files[at].number != fileNumber)
        ++at;
    if (at >= s->files.size()) return false;
    image = s->Take(at, size);
    if (image && !s->StillCurrent()) {
        // The package changed under the loop: what was read ahead is let go and nothing more is read.
        image.reset();
        s->Stop();
        gActive = nullptr;
    }
    if (!image) size = 0;
    if (image) ++s->taken;
    return image != nullptr;
}

void PageReadAheadSetCacheProbe(PageReadAheadCacheProbe probe) {
    gCacheProbe = probe ? probe : FilesCached;
}

std::vector<uint32_t> PageReadAheadNumbered(int32_t first, int32_t last) {
    std::vector<uint32_t> pages;
    for (int32_t n = std::max(first, 1); n <= last && n < kPageMapSlots; ++n)
        if (uint32_t page = PgeMapGet(uint32_t(n))) pages.push_back(page);
    return pages;
}

int32_t PageReadAhead::Taken() const {
    return state_ ? state_->taken : 0;
}
