// Page files of the open package read ahead: while the page reader makes one page file into a drawing, a thread of
// its own reads the files of the pages that come next, so that reading the bytes and making the drawings overlap. A
// loop that loads many pages one after the other names them first. This pays only when reading waits for the disk:
// files the system holds in memory already are left to the loop. A page file asked for that was read ahead comes
// from memory only while nothing in the package folder has changed since the read-ahead began: a file written, cut,
// replaced or removed by this process or another before the loop asks for it is seen (the folder is watched through
// the kernel's change notification), and from then on every file is read as always.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PageReadAhead {
public:
    // The pages (indexes of the page table) in the order the loop loads them; pages whose drawing is in memory
    // already and pages without a page file are left out. Reads nothing while another read-ahead is active, without
    // an open package, on a single processor, when the system holds the page files in memory already (a few of them
    // spread over the loop are looked at: then the loop reads them as fast itself), when the package folder cannot be
    // watched or no thread can be started.
    explicit PageReadAhead(const std::vector<uint32_t>& pages);
    ~PageReadAhead();
    PageReadAhead(const PageReadAhead&) = delete;
    PageReadAhead& operator=(const PageReadAhead&) = delete;
    // The page files the loop took from what was read ahead.
    int32_t Taken() const;

    struct State;

private:
    void Start(const std::vector<uint32_t>& pages);
    std::unique_ptr<State> state_;
};

// The bytes of the page file with that file number in `folder` from the active read-ahead, waiting for them when they
// are being read now: true with the bytes, when the file was read ahead and nothing in the package folder changed
// since the read-ahead began. False when no read-ahead holds that file, it could not be read whole, or anything in
// the folder changed; the caller then reads it itself. Files named
// before it that the loop passed over are let go.
bool PageReadAheadTake(const std::string& folder, int32_t fileNumber, std::unique_ptr<uint8_t[]>& image,
                       uint32_t& size);

// What tells a read-ahead whether a page file is in the system's page cache: `FilesCached` unless another is set (none
// restores it). Benchmarks and tests set one to read ahead, or not, whatever the cache holds.
using PageReadAheadCacheProbe = bool (*)(std::string_view path);
void PageReadAheadSetCacheProbe(PageReadAheadCacheProbe probe);

// Every page of the page map from first to last page number, in that order: the pages a loop over page numbers loads.
std::vector<uint32_t> PageReadAheadNumbered(int32_t first, int32_t last);
