// Page files of the open package asked of the kernel ahead of the loop that reads them.
#include "fileformats/page_read_ahead.h"

#include <algorithm>
#include <new>

#include "core/file_services.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "platform/file_io.h"
#include "platform/files.h"

namespace {

// Files asked for ahead of the one the loop reads: enough for the disk to stay busy while the loop makes drawings,
// few enough that a loop that stops early has not made the kernel read much for nothing.
constexpr size_t kFilesAhead = 16;

// Page files looked at before a loop whether the system holds them already, spread over the loop's files.
constexpr size_t kFilesProbed = 8;

PageReadAheadCacheProbe gCacheProbe = FilesCached;
PageReadAheadAdvisor gAdvisor = FilesAdviseWillNeed;

} // namespace

struct PageReadAhead::State {
    std::string folder;
    int32_t folderFd = -1;          // the package folder, whose page files the loop opens by name
    std::vector<int32_t> numbers;   // the page files in the loop's order
    std::vector<std::string> names; // their names, taken where the package's save journal is known
    bool advise = false;            // the files are asked of the kernel: the system does not hold them all
    size_t next = 0;                // the first file the loop has not reached
    size_t asked = 0;               // the files asked for so far: the first `asked`

    ~State() {
        if (folderFd >= 0) FileIOClose(folderFd);
    }
    std::string PathOf(size_t k) const { return FolderFilePath(folder, ShortStringFrom(names[k])); }
    // Asks for the files up to `end` (exclusive) that were not asked for yet.
    void AskUpTo(size_t end) {
        if (!advise) return;
        for (end = std::min(end, names.size()); asked < end; ++asked)
            if (std::string path = PathOf(asked); !path.empty()) gAdvisor(path);
    }
};

namespace {

// The read-ahead of the loop running now.
PageReadAhead::State* gActive = nullptr;

// Whether the files the loop reads are all in the page cache, as far as a few of them tell: a project whose pages
// were read or written in this session, or shortly before. Asking the kernel for them would cost a call per file and
// save nothing.
bool FilesAllCached(const PageReadAhead::State& s) {
    size_t count = s.names.size(), probes = std::min(count, kFilesProbed);
    for (size_t k = 0; k < probes; ++k)
        if (!gCacheProbe(s.PathOf(k * count / probes))) return false;
    return true;
}

} // namespace

PageReadAhead::PageReadAhead(const std::vector<uint32_t>& pages) {
    if (gActive || pro.url.empty()) return;
    try {
        auto state = std::make_unique<State>();
        state->folder = pro.url;
        state->numbers.reserve(pages.size());
        state->names.reserve(pages.size());
        for (uint32_t page : pages) {
            PageRecord r;
            if (!PgeGet(page, r) || r.number < 1 || r.file < 1 || PgeGetView(page)) continue;
            std::string name = PackageCommittedName(state->folder, ShortStringView(PageFileName(r.file)));
            if (!FolderFileHasPath(state->folder, ShortStringView(ShortStringFrom(name)))) continue;
            state->numbers.push_back(r.file);
            state->names.push_back(std::move(name));
        }
        // One file is read as fast by the loop opening it by its path.
        if (state->numbers.size() < 2) return;
        state->folderFd = FileIOOpenFolder(state->folder);
        // Files the system holds in memory already are read as fast without asking for them.
        state->advise = !FilesAllCached(*state);
        state->AskUpTo(kFilesAhead);
        state_ = std::move(state);
        gActive = state_.get();
    } catch (const std::bad_alloc&) {
        // Without the memory for the list the loop reads every file by its path without asking ahead.
    }
}

PageReadAhead::~PageReadAhead() {
    if (state_ && gActive == state_.get()) gActive = nullptr;
}

int32_t PageReadAheadReached(const std::string& folder, int32_t fileNumber) {
    PageReadAhead::State* s = gActive;
    if (!s || folder != s->folder) return -1;
    // Only the files the loop has not reached are looked for: a page loaded twice asks for nothing more.
    size_t at = s->next;
    while (at < s->numbers.size() && s->numbers[at] != fileNumber)
        ++at;
    if (at < s->numbers.size()) {
        s->next = at + 1;
        s->AskUpTo(s->next + kFilesAhead);
    }
    return s->folderFd;
}

void PageReadAheadSetCacheProbe(PageReadAheadCacheProbe probe) {
    gCacheProbe = probe ? probe : FilesCached;
}

void PageReadAheadSetAdvisor(PageReadAheadAdvisor advisor) {
    gAdvisor = advisor ? advisor : FilesAdviseWillNeed;
}

std::vector<uint32_t> PageReadAheadNumbered(int32_t first, int32_t last) {
    std::vector<uint32_t> pages;
    for (int32_t n = std::max(first, 1); n <= last && n < kPageMapSlots; ++n)
        if (uint32_t page = PgeMapGet(uint32_t(n))) pages.push_back(page);
    return pages;
}
