// Page files of the open package asked of the kernel ahead of the loop that reads them: a loop that loads many pages
// one after the other (exports, printing, the wiring tables) names them first, and before each page file is read the
// files of the next pages, up to 16 ahead, are handed to the kernel's read-ahead (FilesAdviseWillNeed), so that the
// disk reads them while the loop makes drawings. The loop still reads every file itself: what it reads is what the
// package holds at that moment, whatever changed in it meanwhile. Nothing is asked for when the system holds the
// files in memory already (a few of them spread over the loop are looked at). While the loop runs, the package folder
// is held open and its page files are opened through it by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PageReadAhead {
public:
    // The pages (indexes of the page table) in the order the loop loads them; pages whose drawing is in memory
    // already and pages without a page file are left out. Does nothing while another read-ahead is active, without
    // an open package or for fewer than two files; asks for nothing when the system holds the page files in memory
    // already.
    explicit PageReadAhead(const std::vector<uint32_t>& pages);
    ~PageReadAhead();
    PageReadAhead(const PageReadAhead&) = delete;
    PageReadAhead& operator=(const PageReadAhead&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Called by the page reader before it reads the page file with that file number in `folder`: the files of the pages
// that follow it in the active read-ahead are asked for, each once. Gives the descriptor of the loop's package folder
// when the active read-ahead is one of `folder` (its page files are opened through it by name, without the walk of
// the folder's path), else -1; the descriptor stays open while the read-ahead lives.
int32_t PageReadAheadReached(const std::string& folder, int32_t fileNumber);

// What tells a read-ahead whether a page file is in the system's page cache: `FilesCached` unless another is set (none
// restores it). Benchmarks and tests set one to read ahead, or not, whatever the cache holds.
using PageReadAheadCacheProbe = bool (*)(std::string_view path);
void PageReadAheadSetCacheProbe(PageReadAheadCacheProbe probe);
// What asks the kernel for a file: `FilesAdviseWillNeed` unless another is set (none restores it). Tests note the files
// asked for.
using PageReadAheadAdvisor = void (*)(std::string_view path);
void PageReadAheadSetAdvisor(PageReadAheadAdvisor advisor);

// Every page of the page map from first to last page number, in that order: the pages a loop over page numbers loads.
std::vector<uint32_t> PageReadAheadNumbered(int32_t first, int32_t last);
