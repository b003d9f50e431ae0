// Page files read from disk: the bytes of a page file read whole (a small file with its open) or in pieces, its
// preview block left out and every run of bytes without a line end checked on the way, then given to the page
// reader; the preview block read alone.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/edition.h"
#include "core/file_services.h"
#include "core/project.h"
#include "fileformats/file_header.h"
#include "fileformats/key_lines.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_document_files.h"
#include "fileformats/page_file.h"
#include "fileformats/page_read_ahead.h"
#include "platform/file_io.h"
#include "ui/alerts.h"

namespace {

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}
std::string_view SV(KeyLineText s) {
    return ShortStringView(s);
}

int32_t ValueInt(const KeyReader& r) {
    return KeyReaderValueInt(r);
}

} // namespace

namespace {

// The largest page file the reader takes: its positions are 32-bit.
constexpr int64_t kPageImageMax = INT32_MAX;
// The start of a page file that is looked through for its preview block.
constexpr uint32_t kPreviewLookWindow = 4096;
// Page files up to this size are read with one call, a preview among their bytes read with them.
constexpr int64_t kWholeReadMax = 256 * 1024;
// The buffer kept for small page files: one byte more than the largest, so that a read of a file of unknown size
// that gives fewer bytes than the buffer holds has read a small file whole.
constexpr int64_t kKeptBytes = kWholeReadMax + 1;

// Follows the bytes of a page file as they are read, so that a file holding a run of bytes without a line end
// longer than any line of the format (kKeyLineRunMax) is refused as soon as the run is seen, not after a file of
// a gibibyte was read whole. Data blocks ("data", "text", "Pict" and "Text" lines with their byte count) are stepped
// over as the reader steps over them; the file header before the key lines is not looked at.
class LineRunCheck {
public:
    // False once a run past the limit was seen. The bytes fed must follow each other in memory (as they do in the
    // buffer a page file is read into); the first look only asks whether every stretch of the limit's length holds
    // a line end, probing half a limit ahead of the last line end seen. That holds for any page file the writer
    // writes, and whatever it passes the exact check passes too. Where it fails (a long data block, or a run), the
    // bytes so far are followed again line by line and the rest of the file with them.
    bool Feed(const uint8_t* bytes, size_t n) {
        if (exact_) return FeedLines(bytes, n);
        if (!base_) base_ = bytes;
        if (bytes != base_ + fed_) return Exact(bytes, n);
        fed_ += n;
        constexpr size_t kHalf = kKeyLineRunMax / 2;
        while (fed_ - lineEnd_ > kKeyLineRunMax) {
            const uint8_t* from = base_ + lineEnd_ + kHalf;
            const void* end = std::memchr(from, '\n', kHalf);
            if (!end) end = std::memchr(from, '\r', kHalf);
            if (!end) return Exact(nullptr, 0);
            lineEnd_ = size_t(static_cast<const uint8_t*>(end) - base_);
        }
        return true;
    }

private:
    // The bytes fed so far followed again line by line, then `n` more at `bytes`; exact from now on.
    bool Exact(const uint8_t* bytes, size_t n) {
        exact_ = true;
        if (base_ && !FeedLines(base_, fed_)) return false;
        return n == 0 || FeedLines(bytes, n);
    }

    // The line by line check: a line is found with memchr and only its first bytes are kept; a piece without a
    // carriage return looks for line feeds alone.
    bool FeedLines(const uint8_t* bytes, size_t n) {
        bool returns = std::memchr(bytes, '\r', n) != nullptr;
        size_t i = 0;
        while (i < n) {
            if (skip_ > 0) {
                size_t k = size_t(std::min<uint64_t>(skip_, n - i));
                skip_ -= k;
                i += k;
                continue;
            }
            const uint8_t* from = bytes + i;
            size_t left = n - i;
            const void* feed = std::memchr(from, '\n', left);
            size_t length = feed ? size_t(static_cast<const uint8_t*>(feed) - from) : left;
            if (returns) {
                const void* cr = std::memchr(from, '\r', length);
                if (cr) length = size_t(static_cast<const uint8_t*>(cr) - from);
            }
            if (length > kKeyLineRunMax - run_) return false;
            run_ += uint32_t(length);
            size_t keep = std::min(length, kLineKept - kept_);
            std::memcpy(line_ + kept_, from, keep);
            kept_ += keep;
            i += length;
            if (i < n) {
                if (bytes[i++] == '\n') skip_ = BlockLength();
                kept_ = 0;
                run_ = 0;
            }
        }
        return true;
    }

private:
    // Key bytes, separator and the value of the longest line of the format.
    static constexpr size_t kLineKept = 300;
    // The byte count of a data block that the line just ended introduces; 0 for any other line.
    uint64_t BlockLength() const {
        // Only "data", "text", "Pict" and "Text" lines introduce one.
        if (kept_ < 5 || (line_[0] != 'd' && line_[0] != 't' && line_[0] != 'P' && line_[0] != 'T')) return 0;
        std::string_view line(line_, kept_);
        size_t keyEnd = 0;
        while (keyEnd < line.size() && uint8_t(line[keyEnd]) >= '0')
            ++keyEnd;
        std::string_view key = line.substr(0, keyEnd);
        if (key != "data" && key != "text" && key != "Pict" && key != "Text") return 0;
        if (keyEnd >= line.size() || uint8_t(line[keyEnd]) < 0x20) return 0;
        int32_t n = KeyNumberClamp<int32_t>(KeyNumberFromText(line.substr(keyEnd + 1)));
        return n > 0 ? uint64_t(n) : 0;
    }
    // The first look: where the bytes start, how many came, the last line end it found (counted from the start).
    const uint8_t* base_ = nullptr;
    size_t fed_ = 0;
    size_t lineEnd_ = 0;
    bool exact_ = false;
    // The line by line check.
    uint64_t skip_ = kFileHeaderSize;
    uint32_t run_ = 0;
    size_t kept_ = 0;
    char line_[kLineKept];
};

// A page file's bytes for the reader. A small file's go into the buffer kept from one file to the next, so that a
// loop over many pages reads each file into the same memory; a file read while another page's bytes still hold
// that buffer (or a large one) gets room of its own.
class PageBytes {
public:
    PageBytes() = default;
    explicit PageBytes(std::unique_ptr<uint8_t[]> own) : own_(std::move(own)), bytes_(own_.get()) {}
    PageBytes(PageBytes&& other) noexcept { *this = std::move(other); }
    PageBytes& operator=(PageBytes&& other) noexcept {
        if (this != &other) {
            reset();
            own_ = std::move(other.own_);
            bytes_ = std::exchange(other.bytes_, nullptr);
            shared_ = std::exchange(other.shared_, false);
        }
        return *this;
    }
    PageBytes(const PageBytes&) = delete;
    PageBytes& operator=(const PageBytes&) = delete;
    ~PageBytes() { reset(); }

    // Room for n bytes (at most kWholeReadMax take the kept buffer); false when memory cannot hold them.
    bool Allocate(size_t n) {
        if (n <= size_t(kWholeReadMax) && TakeKept()) return true;
        own_.reset(new (std::nothrow) uint8_t[n]);
        bytes_ = own_.get();
        return bytes_ != nullptr;
    }
    // The kept buffer (kKeptBytes); false while another PageBytes holds it or when memory cannot hold it.
    bool TakeKept() {
        reset();
        Shared& kept = Kept();
        if (kept.busy) return false;
        if (!kept.bytes) kept.bytes.reset(new (std::nothrow) uint8_t[size_t(kKeptBytes)]);
        if (!kept.bytes) return false;
        kept.busy = shared_ = true;
        bytes_ = kept.bytes.get();
        return true;
    }
    uint8_t* get() const { return bytes_; }
    explicit operator bool() const { return bytes_ != nullptr; }
    void reset() {
        if (shared_) Kept().busy = false;
        shared_ = false;
        own_.reset();
        bytes_ = nullptr;
    }

private:
    struct Shared {
        std::unique_ptr<uint8_t[]> bytes; // kKeptBytes bytes once a small file was read
        bool busy = false;                // a PageBytes holds them
    };
    static Shared& Kept() {
        static Shared kept;
        return kept;
    }
    std::unique_ptr<uint8_t[]> own_;
    uint8_t* bytes_ = nullptr;
    bool shared_ = false;
};

// Reads n bytes at the descriptor's position into `to` in pieces, each shown to the check; false when fewer came
// or the check refused them.
bool ReadFully(int32_t fd, uint8_t* to, int64_t n, LineRunCheck& check) {
    constexpr int64_t kPiece = 1 << 20;
    while (n > 0) {
        int64_t got = FileIORead(fd, to, std::min(n, kPiece));
        if (got <= 0 || !check.Feed(to, size_t(got))) return false;
        to += got;
        n -= got;
    }
    return true;
}

// Where the preview block lies in the first bytes of a page file: from its PREVIEW line up to the end of its data
// block, which the END line follows. False when the file has none there.
bool FindPreviewBlock(const uint8_t* bytes, uint32_t size, uint32_t& start, uint64_t& dataEnd) {
    // Bytes that do not hold the key anywhere hold no PREVIEW line: most page files, whose lines are not read here.
    if (std::string_view(reinterpret_cast<const char*>(bytes), size).find("PREVIEW") == std::string_view::npos)
        return false;
    KeyReader r;
    KeyReaderInit(r, -1, bytes, int32_t(size));
    for (;;) {
        uint32_t line = r.position;
        if (ReadKeyLine(r) <= 0 || r.position >= size) return false;
        std::string_view key = SV(r.key);
        if (key == "HEADER" || key == "LAYERS" || key == "EXTENSION" || key == "OBJECTS" || key == "EOF") return false;
        if (key != "PREVIEW") continue;
        if (ReadKeyLine(r) <= 0 || !KeyIs(r, "data")) return false;
        int32_t n = ValueInt(r);
        if (n < 0) return false;
        start = line;
        dataEnd = uint64_t(r.position) + (n > 0 ? uint64_t(n) + 1 : 0);
        return true;
    }
}

// A large page file's bytes for the reader, read once into a buffer of their own (nothing zeroed, nothing copied). The
// preview near the file's start is there for other programs' viewers and the page never reads it back: its block is
// stepped over on disk and left out of the bytes. None when the file cannot be read whole, is larger than a page file
// can be, does not fit into memory, or holds a run of bytes no line of the format is as long as.
PageBytes ReadLargePageImage(int32_t fd, int64_t length, uint32_t& size) {
    if (FileSeek(fd, 0, kFileSeekSet) != 0) return {};
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(length)]);
    if (!bytes) return {};
    uint32_t window = uint32_t(std::min<int64_t>(length, kPreviewLookWindow));
    // The first bytes are looked at before the check sees them: the preview block among them is left out.
    LineRunCheck unchecked;
    if (!ReadFully(fd, bytes.get(), window, unchecked)) return {};
    uint32_t start = 0;
    uint64_t dataEnd = 0;
    constexpr std::string_view kEnd = "END\n";
    if (FindPreviewBlock(bytes.get(), window, start, dataEnd) && start >= kEnd.size() &&
        dataEnd + kEnd.size() <= uint64_t(length) && FileSeek(fd, int64_t(dataEnd), kFileSeekSet) == int64_t(dataEnd)) {
        // The rest of the file goes right behind the bytes before the preview, its END line over their last four
        // bytes, which are put back once the line is seen.
        LineRunCheck check;
        check.Feed(bytes.get(), start);
        uint8_t* to = bytes.get() + start - kEnd.size();
        uint8_t kept[kEnd.size()];
        std::memcpy(kept, to, kEnd.size());
        int64_t rest = length - int64_t(dataEnd);
        int64_t head = std::min<int64_t>(rest, int64_t(kEnd.size()));
        LineRunCheck endLine;
        if (!ReadFully(fd, to, head, endLine)) return {};
        if (std::memcmp(to, kEnd.data(), kEnd.size()) == 0) {
            std::memcpy(to, kept, kEnd.size());
            if (!ReadFully(fd, to + head, rest - head, check)) return {};
            size = uint32_t(int64_t(start) + rest - int64_t(kEnd.size()));
            return PageBytes(std::move(bytes));
        }
        // A preview block that does not end as written: the whole file, for the reader to judge.
        if (FileSeek(fd, 0, kFileSeekSet) != 0) return {};
        window = 0;
    }
    LineRunCheck check;
    if (!check.Feed(bytes.get(), window)) return {};
    if (!ReadFully(fd, bytes.get() + window, length - int64_t(window), check)) return {};
    size = uint32_t(length);
    return PageBytes(std::move(bytes));
}

// The `length` bytes of a small page file read whole at `bytes` with its preview block left out (`size` the bytes that
// remain), and the rest checked; false when the check refuses them.
bool SmallPageImage(uint8_t* bytes, int64_t length, uint32_t& size) {
    uint32_t window = uint32_t(std::min<int64_t>(length, kPreviewLookWindow));
    uint32_t start = 0;
    uint64_t dataEnd = 0;
    constexpr std::string_view kEnd = "END\n";
    LineRunCheck check;
    if (FindPreviewBlock(bytes, window, start, dataEnd) && start >= kEnd.size() &&
        dataEnd + kEnd.size() <= uint64_t(length) &&
        std::memcmp(bytes + dataEnd, kEnd.data(), kEnd.size()) == 0) {
        int64_t rest = length - int64_t(dataEnd + kEnd.size());
        std::memmove(bytes + start, bytes + dataEnd + kEnd.size(), size_t(rest));
        length = int64_t(start) + rest;
        check.Feed(bytes, start);
        if (!check.Feed(bytes + start, size_t(rest))) return false;
    } else if (!check.Feed(bytes, size_t(length))) {
        return false;
    }
    size = uint32_t(length);
    return true;
}

// The bytes of a page file of at most kWholeReadMax bytes, read whole with one call (repeated only where a call
// gives fewer); its preview block, when it has one as written, is left out as the large file's is, and the bytes
// that remain are checked as they are. None when fewer bytes come than the file's size.
PageBytes ReadSmallPageImage(int32_t fd, int64_t length, uint32_t& size) {
    PageBytes bytes;
    if (!bytes.Allocate(size_t(length))) return {};
    for (int64_t got = 0; got < length;) {
        int64_t n = FileIOReadAt(fd, bytes.get() + got, length - got, got);
        if (n <= 0) return {};
        got += n;
    }
    if (!SmallPageImage(bytes.get(), length, size)) return {};
    return bytes;
}

// A page file's bytes for the reader without its preview block: a small file read whole, a large one in pieces with
// its preview stepped over on disk. The descriptor's position does not count.
PageBytes DocReadData(int32_t fd, uint32_t& size) {
    size = 0;
    int64_t length = FileIOSize(fd);
    if (length <= 0 || length > kPageImageMax) return {};
    if (length <= kWholeReadMax) return ReadSmallPageImage(fd, length, size);
    return ReadLargePageImage(fd, length, size);
}

} // namespace

namespace {

// The bytes of a page file read by the page reader; a file too large for the format, or whose content memory cannot
// hold, is a damaged file: never the end of the program.
OSStatusCode DocReadBytes(const uint8_t* image, uint32_t size, GraphicRecord* g) {
    try {
        return DocReadImage(image, int32_t(size), g);
    } catch (const std::bad_alloc&) {
        return kStatusFileDamaged;
    }
}

// A just opened file's header, and for a small page file of today also its bytes for the reader: the file is read
// whole at once and its header taken from those bytes, with no read of its own. Any other file (larger, of another
// version or kind, or one the small read refuses) has its header read alone, as before, and no bytes. `length` is the
// file's size as the open saw it.
uint32_t DocReadHeaderAndImage(int32_t fd, int64_t length, FileHeader header, PageBytes& image, uint32_t& size) {
    size = 0;
    if (length > 0 && length <= kWholeReadMax) {
        image = ReadSmallPageImage(fd, length, size);
        if (image) {
            uint32_t version = FileHeaderFromBytes(image.get(), size, header);
            if (version == kFileVersionText) return version;
            image.reset();
        }
    }
    if (FileSeek(fd, 0, kFileSeekSet) != 0) return 0;
    return FileReadHeader(fd, header);
}

// The page file of an open descriptor whose header says it is one: the bytes read with the header, else read now.
OSStatusCode DocReadOpened(int32_t fd, const PageBytes& image, uint32_t size, GraphicRecord* g) {
    return image ? DocReadBytes(image.get(), size, g) : DocRead(fd, g);
}

} // namespace

OSStatusCode DocRead(int32_t fd, GraphicRecord* g) {
    uint32_t size = 0;
    PageBytes image = DocReadData(fd, size);
    if (!image) return kStatusFileDamaged;
    return DocReadBytes(image.get(), size, g);
}

// The status of a page file that could not be opened: "not found" only when there is no such file; a file that is
// there but cannot be read (no permission, a link to a folder or FIFO) is a read error.
static OSStatusCode DocOpenFailure() {
    return FileIOOpenFailedAsMissing() ? kStatusCannotOpen : kStatusFileDamaged;
}

OSStatusCode DocReadURL(const std::string& url, GraphicRecord* g) {
    int64_t length = -1;
    int32_t fd = URLOpenFile(url, kFileReadOnly, &length);
    if (fd < 0) return DocOpenFailure();
    FileHeader header;
    PageBytes image;
    uint32_t size = 0;
    OSStatusCode status = kStatusCannotOpen;
    if (DocReadHeaderAndImage(fd, length, header, image, size) == kFileVersionText) {
        status = DocReadOpened(fd, image, size, g);
        if (status == kStatusOK) DocReadFinish(g);
    }
    FileClose(fd);
    return status;
}

OSStatusCode DocReadFile(const std::string& url, GraphicRecord* g) {
    int64_t length = -1;
    int32_t fd = URLOpenFile(url, kFileReadOnly, &length);
    if (fd < 0) return DocOpenFailure();
    FileHeader header;
    OSStatusCode status = kStatusCannotOpen;
    PageBytes image;
    uint32_t size = 0;
    uint32_t version = DocReadHeaderAndImage(fd, length, header, image, size);
    if (version == kFileVersionOld1 && EditionCurrent() != Edition::Zarvo) {
        // A page document of the older generation becomes a page file of today in its place, then reads as one.
        FileClose(fd);
        status = DocConvertFileInPlace(url);
        return status != kStatusOK ? status : DocReadURL(url, g);
    }
    if (version == kFileVersionText) {
        status = DocReadOpened(fd, image, size, g);
        if (status == kStatusOK) DocReadFinish(g);
    } else if (version != 0 && EditionCurrent() != Edition::Zarvo) {
        // Only a page file of another version is too new; any other file under the extension (a picture renamed)
        // cannot be opened.
        uint32_t type = 0;
        std::memcpy(&type, header + 4, 4);
        if (type == kFileTypePage || type == FourCC('e', 'D', 'o', 'c')) status = kStatusBadVersion;
    }
    FileClose(fd);
    return status;
}

namespace {

// The page file just opened on descriptor `fd` read into `g`: `whole` bytes of it already read into `image` with the
// open (when `whole` > 0), else none and `length` the size the open saw. The bytes read with the open are taken as
// they stand when they are a page file of today that reads; anything else is read as any opened file is, and a
// descriptor that turns out to be no regular file is refused as its open would have refused it.
OSStatusCode DocReadPageOpened(int32_t fd, int64_t length, PageBytes& image, int64_t whole, GraphicRecord* g) {
    FileHeader header;
    uint32_t size = 0;
    if (whole > 0) {
        if (SmallPageImage(image.get(), whole, size) && FileHeaderFromBytes(image.get(), size, header) == kFileVersionText) {
            OSStatusCode status = DocReadBytes(image.get(), size, g);
            if (status == kStatusOK) {
                DocReadFinish(g);
                return kStatusOK;
            }
            return FileIOSize(fd) < 0 ? kStatusFileDamaged : status;
        }
        length = FileIOSize(fd);
        if (length < 0) return kStatusFileDamaged;
    }
    image.reset();
    if (DocReadHeaderAndImage(fd, length, header, image, size) != kFileVersionText) return kStatusCannotOpen;
    OSStatusCode status = DocReadOpened(fd, image, size, g);
    if (status == kStatusOK) DocReadFinish(g);
    return status;
}

} // namespace

OSStatusCode DocReadPage(const std::string& folder, GraphicRecord* g, int32_t n) {
    ShortString name = PageFileName(n);
    // A loop over many pages asks the kernel for the files of the next pages while this one is read, and opens them
    // through the package folder it holds open.
    int32_t folderFd = PageReadAheadReached(folder, n);
    int64_t length = -1, whole = -1;
    ShortString committed = ShortStringFrom(PackageCommittedName(folder, ShortStringView(name)));
    // A page file is read whole into the buffer kept for page files with its open, which asks for no status where
    // the file fits. While that buffer holds another page's bytes the file is opened alone.
    PageBytes image;
    int32_t fd = -1;
    if (!image.TakeKept()) {
        fd = folderFd >= 0 ? FileIOOpenReadIn(folderFd, ShortStringView(committed), &length)
                           : FolderOpenFile(folder, committed, kFileReadOnly, &length);
    } else if (folderFd >= 0) {
        fd = FileIOOpenReadWhole(folderFd, ShortStringView(committed), image.get(), kKeptBytes, &whole, &length);
    } else if (std::string path = FolderFilePath(folder, committed); !path.empty()) {
        fd = FileIOOpenReadWhole(-1, path, image.get(), kKeptBytes, &whole, &length);
    }
    OSStatusCode status = fd >= 0 ? DocReadPageOpened(fd, length, image, whole, g) : DocOpenFailure();
    if (fd >= 0) FileClose(fd);
    if (status != kStatusOK) AlertFileErrorText(folder, 5120, status, name);
    return status;
}

OSStatusCode DocReadProjectPage(GraphicRecord* g, int32_t n) {
    if (pro.url.empty()) return kStatusSilent;
    return DocReadPage(pro.url, g, n);
}

namespace {

// The preview block's lines after its PREVIEW line, up to "END": the bytes of its first "data" block with a count.
DataBuffer* DocReadPreviewData(int32_t fd, KeyLineFile& lines, int64_t fileSize) {
    ShortString key, value;
    for (int count = 0; count < 16; ++count) {
        if (KeyLineFileRead(lines, key, value) <= 0 || SV(key) == "END") return nullptr;
        if (SV(key) != "data") continue;
        int64_t n = KeyNumberClamp<int64_t>(KeyNumberFromText(SV(value)));
        int64_t at = KeyLineFileSync(lines);                      // the data follows the line just read
        if (n < 1 || at < 0 || n > fileSize - at) return nullptr; // the count must lie inside the file
        return FileReadDataProvider(fd, n);
    }
    return nullptr;
}

} // namespace

DataBuffer* DocReadPreview(int32_t fd) {
    FileSeek(fd, 0, kFileSeekSet);
    FileHeader header;
    if (FileReadHeader(fd, header) != kFileVersionText) return nullptr;
    int64_t fileSize = FileGetSize(fd);
    FileSeek(fd, kFileHeaderSize, kFileSeekSet);
    ShortString key, value;
    KeyLineFile lines;
    KeyLineFileInit(lines, fd);
    if (KeyLineFileRead(lines, key, value) <= 0 || SV(key) != "PREVIEW") return nullptr;
    return DocReadPreviewData(fd, lines, fileSize);
}

DataBuffer* DocReadPagePreview(const std::string& folder, int32_t fileNumber) {
    if (fileNumber < 1) return nullptr;
    ShortString name = PageFileName(fileNumber);
    int32_t fd =
        FolderOpenFile(folder, ShortStringFrom(PackageCommittedName(folder, ShortStringView(name))), kFileReadOnly);
    if (fd < 0) return nullptr;
    DataBuffer* data = DocReadPreview(fd);
    FileClose(fd);
    return data;
}
