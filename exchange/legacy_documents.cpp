// Legacy documents into project packages. The document file's twelve tables are placed by the sizes of the directory
// and each is checked against the file before it is read; the records are turned into the host layouts of the older
// projects' reading record, so that one index writer serves both generations. The package is made beside the
// document only when no folder of its name exists, and is removed again when anything fails.
#include "exchange/legacy_documents.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/data_buffer.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/preferences_record.h"
#include "core/short_string.h"
#include "exchange/legacy_pages.h"
#include "fileformats/page_file.h"
#include "library/library_symbols.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "ui/progress_window.h"

namespace {

// While this is null, LegacyParseDocument accepts mismatching symbol kinds without asking.
LegacyConfirmFn gConfirm = nullptr;

constexpr int32_t kProgressConvertSchematic = 81; // "Convert Schematic …"

// The directory lies inside the header: twelve entries of 16 bytes from offset 256 end at 448,
// before the first table at 512.
constexpr size_t kHeader = 512, kDirectory = 256, kTables = 12, kMapSize = 10000;

uint16_t BE16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t BE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A table of the reading record: {count, element size} and the records.
DataBuffer* Table(uint32_t count, uint32_t elementSize, const std::vector<uint8_t>& bytes) {
    DataBuffer* t = DataCreate(int32_t(8 + bytes.size()));
    uint8_t head[8];
    StoreU32(head, count);
    StoreU32(head + 4, elementSize);
    DataAppendBytes(t, head, 8);
    if (!bytes.empty()) DataAppendBytes(t, bytes.data(), int32_t(bytes.size()));
    return t;
}

// A null or headless table counts as empty, so loops over a table that was never filled simply do
// not run.
uint32_t Count(const DataBuffer* t) {
    return t && DataLength(t) >= 8 ? LoadU32(DataBytes(t)) : 0;
}

// Record numbers start at 1, as the references between tables do; 0 or a number past the count
// gives null. The pointer leads into the buffer itself, so writing through it changes the table.
uint8_t* Record(DataBuffer* t, uint32_t k) {
    if (!t || k < 1 || k > Count(t)) return nullptr;
    return DataBytes(t) + 8 + size_t(k - 1) * LoadU32(DataBytes(t) + 4);
}

// One directory entry with its table. The data pointer leads into the file image and owns nothing,
// so it is good only while the image is held.
struct Entry {
    uint16_t variant;
    uint32_t count;
    const uint8_t* data;
    size_t size;
};

// A names table ("=" plants or "+" locations): flags, use count and the name field; one default name when empty.
DataBuffer* Names(const Entry& e, size_t recordSize, const char* fallback) {
    std::vector<uint8_t> out;
    uint32_t count = e.count;
    if (count == 0) {
        out.assign(recordSize, 0);
        size_t n = std::strlen(fallback);
        // The name field is a length byte at offset 4 followed by the characters: "ORT" is stored
        // as 3, 'O', 'R', 'T'.
        out[4] = uint8_t(n);
        std::memcpy(out.data() + 5, fallback, n);
        return Table(1, uint32_t(recordSize), out);
    }
    out.resize(count * recordSize);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* p = e.data + k * recordSize;
        uint8_t* q = out.data() + k * recordSize;
        std::memcpy(q, p, recordSize);
        // Only the two leading words need their byte order changed; the name after them is bytes
        // and stays as copied.
        StoreU16(q, BE16(p));
        StoreU16(q + 2, BE16(p + 2));
    }
    return Table(count, uint32_t(recordSize), out);
}

} // namespace

void LegacySetConfirm(LegacyConfirmFn confirm) {
    gConfirm = confirm;
}

// Bits 4 to 6 of v choose the group, and in several groups the low five bits of t are added to the
// group's base. With v 0x90 and t 5 the group is 0x10 and the result 0x1C05. Unlisted values in
// group 0x40 and group 0 give 0.
uint32_t LegacySymbolKind(uint32_t v, uint32_t t) {
    switch (v & 0x70) {
    case 0x10:
        switch (v & 0xFF) {
        case 0x10:
            return (t & 31) + 0xC00;
        case 0x1F:
            return (t & 31) + 0xD00;
        case 0x90:
            return (t & 31) + 0x1C00;
        case 0x9F:
            return (t & 31) + 0x1D00;
        default:
            return t & 31;
        }
    case 0x20:
        // The shift carries bit 7 of v to 0x1000: v 0xA3 and t 2 give 2 + 0x1000 + 0xB00 = 0x1B02,
        // while v 0x23 gives 0xB02.
        return (t & 31) + ((v << 5) & 0x1000) + 0xB00;
    case 0x30:
        return (t & 31) + ((v << 5) & 0x1000) + 0xA00;
    case 0x40:
        switch (v & 0xFF) {
        case 0x41:
            return 0x191;
        case 0x42:
            return 0x192;
        case 0x4E:
            return 0x900;
        case 0x4F:
            return 0x180;
        case 0xC1:
            return 0x1191;
        case 0xC2:
            return 0x1192;
        case 0xCE:
            return 0x1900;
        case 0xCF:
            return 0x1180;
        default:
            return 0;
        }
    case 0x50:
        return (v & 15) ? 0x1500 + (v & 15) : 0x1400;
    case 0x60:
        return 0x1300;
    case 0x70:
        return 0x1200;
    default:
        return 0;
    }
}

// Replaces the legacy kind at offset 2 of each symbol by the converted one and counts those that
// disagree with the library. It must run just once on a record, since a second pass would decode
// kinds that are already converted.
int32_t LegacyCheckSymbolKinds(OldProjectRecord& r) {
    DataBuffer* syms = r.tables[kOldSym];
    DataBuffer* kens = r.tables[kOldKen];
    int32_t mismatches = 0;
    for (uint32_t k = 1; k <= Count(syms); ++k) {
        uint8_t* s = Record(syms, k);
        // The tag number is signed: zero, a negative number or one past the tag table leaves t at
        // 0, so the kind then comes from the symbol's own word alone.
        int16_t ken = int16_t(LoadU16(s + 14));
        const uint8_t* tag = ken > 0 ? Record(kens, uint32_t(ken)) : nullptr;
        uint32_t t = tag ? LoadU16(tag + 6) : 0;
        SymbolRecord symbol{};
        // A symbol that cannot be loaded gets -1, which equals no converted kind and so counts as
        // a mismatch, except for kind 0x180.
        int32_t library = LibraryLoadSymbol(symbol, LoadU16(s + 4)) == kStatusOK ? int32_t(symbol.kind) : -1;
        SymbolRecordRelease(symbol);
        uint32_t kind = LegacySymbolKind(LoadU16(s + 2), t);
        StoreU16(s + 2, uint16_t(kind));
        if (int16_t(kind) == library) continue;
        // Kind 0x180 is never counted. It gives way to the library's kind when that has bit 0x100
        // but not 0x10: 0x1900 is taken over, 0x191 is not. The -1 of a failed load has both bits
        // set, so 0x180 stays.
        if (kind != 0x180)
            ++mismatches;
        else if ((library & 0x100) && !(library & 0x10))
            StoreU16(s + 2, uint16_t(library));
    }
    return mismatches;
}

// Fills r from the whole file image. Damage is reported before any table of r is made, but a
// cancel comes after the tables exist, so the caller has to release r on failure as well.
OSStatusCode LegacyParseDocument(OldProjectRecord& r, const uint8_t* image, size_t size) {
    if (!image || size < kHeader) return kStatusFileDamaged;
    Entry e[kTables];
    size_t at = kHeader;
    static constexpr size_t kRecordSize[kTables] = {32, 0, 20, 32, 16, 24, 6, 6, 10, 0, 0, 0};
    for (size_t i = 0; i < kTables; ++i) {
        const uint8_t* d = image + kDirectory + 16 * i;
        uint32_t tableSize = BE32(d + 8);
        // The tables follow one another without gaps, and at never passes size, so the unsigned
        // subtraction cannot wrap.
        if (tableSize > size - at) return kStatusFileDamaged;
        // The first entry keeps its count at offset 2, the others at offset 6.
        e[i] = {BE16(d), BE16(d + (i == 0 ? 2 : 6)), image + at, tableSize};
        at += tableSize;
        // The last table has 64-byte records in variant 1 and 20-byte ones otherwise. A record
        // size of 0 means that the count is not compared with the table's size here.
        size_t recordSize = i == 11 ? (e[i].variant == 1 ? 64 : 20) : kRecordSize[i];
        if (recordSize && size_t(e[i].count) * recordSize > tableSize) return kStatusFileDamaged;
    }
    r.create = BE32(image + 160);
    r.modify = BE32(image + 164);
    r.option = prf.PrfDocOption;
    r.hide = 65535;
    r.norm = 0;

    // Pages, and the page map from page numbers to page records.
    std::vector<uint16_t> map(kMapSize, 0);
    {
        std::vector<uint8_t> out(size_t(e[0].count) * 32, 0);
        for (uint32_t k = 0; k < e[0].count; ++k) {
            const uint8_t* p = e[0].data + k * 32;
            uint8_t* q = out.data() + k * 32;
            StoreU16(q, uint16_t((BE16(p) & 15) | 0x100));
            StoreU32(q + 4, BE32(p + 8));
            StoreU32(q + 8, BE32(p + 12));
            StoreU16(q + 12, BE16(p + 16));
            StoreU16(q + 14, BE16(p + 18));
            StoreU16(q + 16, BE16(p + 2));
            StoreU16(q + 18, BE16(p + 4));
            // Zero stays zero; any other value is moved on by 12, so 100 becomes 112.
            uint32_t text = BE32(p + 20);
            StoreU32(q + 20, text ? text + 12 : 0);
            // The map holds record numbers from 1, which leaves 0 for a page number without a
            // record. If two pages share a number, the later one wins. The symbols below look
            // their pages up here, so the pages have to come first.
            int16_t number = int16_t(BE16(p + 2));
            if (number > 0 && size_t(number) < kMapSize) map[size_t(number)] = uint16_t(k + 1);
        }
        r.tables[kOldPages] = Table(e[0].count, 32, out);
    }
    // The table's first four bytes are dropped; in any other variant the record's table is left
    // unset.
    if (e[1].variant == 1 && e[1].size >= 4)
        r.tables[kOldTit] = Table(e[1].count, 1, std::vector<uint8_t>(e[1].data + 4, e[1].data + e[1].size));
    r.tables[kOldAnl] = Names(e[2], 20, "ANLAGE");
    r.tables[kOldOrt] = Names(e[3], 32, "ORT");
    {
        std::vector<uint8_t> out(size_t(e[4].count) * 24, 0);
        for (uint32_t k = 0; k < e[4].count; ++k) {
            const uint8_t* p = e[4].data + k * 16;
            uint8_t* q = out.data() + k * 24;
            uint16_t kind = BE16(p), sign = BE16(p + 2), place = BE16(p + 4), point = BE16(p + 6);
            StoreU16(q + 2, kind);
            // The low five bits of sign stay, bits 5 to 11 move up to bits 8 to 14, and 1 is
            // added: 0x0123 gives 0x903 and then 0x904. Low bits of 31 become 32, which does not
            // reach the upper byte.
            StoreU16(q + 4, uint16_t(((sign & 31) | ((sign << 3) & 0x7F00)) + 1));
            StoreU16(q + 6, place);
            // The high byte of point is signed and the low byte is not: 0xFE05 gives -2 here and 5
            // in the next field.
            StoreU16(q + 8, uint16_t(int16_t(int8_t(point >> 8))));
            StoreU16(q + 10, uint16_t(point & 0xFF));
            // The page number is place without its last decimal digit: 123 belongs to page 12.
            // What is stored is that page's record number, or 0 when the document has no such
            // page.
            size_t page = place / 10;
            StoreU16(q + 12, page < kMapSize ? map[page] : 0);
            StoreU16(q + 14, BE16(p + 8));
            StoreU16(q + 16, BE16(p + 10));
            // Symbols of group 0x40 get 0 here instead of the word in the file.
            StoreU16(q + 18, ((kind >> 4) & 7) == 4 ? 0 : BE16(p + 12));
            StoreU16(q + 20, BE16(p + 14));
            StoreU16(q + 22, 0xFFFF);
        }
        r.tables[kOldSym] = Table(e[4].count, 24, out);
    }
    {
        std::vector<uint8_t> out(size_t(e[5].count) * 20, 0);
        for (uint32_t k = 0; k < e[5].count; ++k) {
            const uint8_t* p = e[5].data + k * 24;
            uint8_t* q = out.data() + k * 20;
            uint16_t cls = BE16(p + 2), fun = BE16(p + 4);
            static constexpr uint16_t kClass[8] = {0x100, 0x400, 0x300, 0x200, 0, 0, 0, 0};
            StoreU16(q, BE16(p));
            // Three parts are packed into one word: the low five bits of fun, bits 5 to 7 of cls
            // moved to bits 12 to 14, and a class bit pattern chosen by the low three bits of cls.
            // With cls 0x21 and fun 0x44 that is 4 | 0x1000 | 0x400 = 0x1404.
            StoreU16(q + 2, uint16_t((fun & 31) | ((cls << 7) & 0x7000) | kClass[cls & 7]));
            StoreU16(q + 4, BE16(p + 6));
            // The unpacked word is kept too, because LegacyCheckSymbolKinds reads t from this
            // offset.
            StoreU16(q + 6, fun);
            StoreU16(q + 8, BE16(p + 16));
            StoreU16(q + 10, BE16(p + 18));
            std::memcpy(q + 12, p + 8, 8);
            // A leading '-' is replaced by the character after it, whose place becomes a blank, so
            // the length byte stays right: "-X1" turns into "X 1".
            if (q[12] >= 1 && q[13] == '-') {
                q[13] = q[14];
                q[14] = ' ';
            }
        }
        r.tables[kOldKen] = Table(e[5].count, 20, out);
    }
    {
        // The first two tables keep their record size and only change byte order. The third grows
        // from 10 to 12 bytes: its five words move up by one and the new first word stays 0.
        std::vector<uint8_t> ans(size_t(e[6].count) * 6), que(size_t(e[7].count) * 6), kle(size_t(e[8].count) * 12, 0);
        for (uint32_t k = 0; k < e[6].count; ++k) {
            StoreU16(ans.data() + 6 * k, BE16(e[6].data + 6 * k));
            StoreU32(ans.data() + 6 * k + 2, BE32(e[6].data + 6 * k + 2));
        }
        for (uint32_t k = 0; k < e[7].count; ++k)
            for (int w = 0; w < 3; ++w)
                StoreU16(que.data() + 6 * k + 2 * w, BE16(e[7].data + 6 * k + 2 * w));
        for (uint32_t k = 0; k < e[8].count; ++k)
            for (int w = 0; w < 5; ++w)
                StoreU16(kle.data() + 12 * k + 2 + 2 * w, BE16(e[8].data + 10 * k + 2 * w));
        r.tables[kOldAns] = Table(e[6].count, 6, ans);
        r.tables[kOldQue] = Table(e[7].count, 6, que);
        r.tables[kOldKle] = Table(e[8].count, 12, kle);
    }
    // The count is cut to the whole four-byte elements that the table can hold; the bytes
    // themselves are copied unchanged.
    if (e[9].variant == 2)
        r.tables[kOldBez] = Table(std::min<uint32_t>(e[9].count, uint32_t(e[9].size / 4)), 4,
                                  std::vector<uint8_t>(e[9].data, e[9].data + e[9].size));
    {
        size_t recordSize = e[11].variant == 1 ? 64 : 20;
        // The records are copied first and then changed in place, so bytes outside the listed
        // words and long words keep the file's order.
        std::vector<uint8_t> out(e[11].data, e[11].data + e[11].count * recordSize);
        for (uint32_t k = 0; k < e[11].count; ++k) {
            uint8_t* q = out.data() + k * recordSize;
            for (size_t w : {0, 2})
                StoreU16(q + w, BE16(q + w));
            if (recordSize == 64) {
                for (size_t w : {24, 26, 28, 30})
                    StoreU16(q + w, BE16(q + w));
                for (size_t w : {32, 36, 40, 44})
                    StoreU32(q + w, BE32(q + w));
            }
        }
        r.tables[kOldTyp] = Table(e[11].count, uint32_t(recordSize), out);
    }
    // This needs both the symbol and the tag table, and must come before OldProjectFinish, which
    // works from the converted kinds.
    int32_t mismatches = LegacyCheckSymbolKinds(r);
    if (mismatches && gConfirm && !gConfirm(mismatches, int32_t(Count(r.tables[kOldSym])))) return kStatusCancel;
    // The tags take the kinds of their main references as the symbols now have them, and the article types count
    // their uses, as for every record of an older project.
    OldProjectFinish(r);
    return kStatusOK;
}

// Writes the number from the right into the blanks and zeros of the template, passing over other
// characters: "Plan:  0" with 12 becomes "Plan: 12". Zero or a negative number leaves the template
// as it is.
std::string LegacyPageName(const std::string& templ, int32_t number) {
    std::string name = templ;
    uint32_t digits = uint32_t(std::max(number, 0));
    for (size_t k = name.size(); k-- > 0 && digits;) {
        if (name[k] == ' ' || name[k] == '0') {
            name[k] = char('0' + digits % 10);
            digits /= 10;
        }
    }
    return name;
}

namespace {

// The status is that of the link itself, so a symbolic link whose target is gone still counts as
// existing and blocks the name.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string Folder(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

std::string Name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The path of a name inside a folder.
std::string URLAppendName(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

} // namespace

// Tries the ':' form first, such as "Plan:  7" for page 7 of "Plan", then the '/' form. The first
// that is a regular file is returned, and an empty string if neither is.
std::string LegacyFindPage(const std::string& documentPath, int32_t number) {
    std::string folder = Folder(documentPath), name = Name(documentPath);
    for (char separator : {':', '/'}) {
        std::string page = URLAppendName(folder, LegacyPageName(name + separator + "  0", number));
        std::error_code ec;
        if (std::filesystem::is_regular_file(page, ec)) return page;
    }
    return {};
}

// The name must end in ':' and three characters that are blanks or digits, with at least one
// character before them: "Plan: 12" passes, ": 12" does not.
bool LegacyIsPageName(const std::string& path) {
    std::string name = Name(path);
    if (name.size() < 5 || name[name.size() - 4] != ':') return false;
    for (size_t k = name.size() - 3; k < name.size(); ++k)
        if (name[k] != ' ' && (name[k] < '0' || name[k] > '9')) return false;
    return true;
}

// Recognises a document by arithmetic alone: header and twelve table sizes must add up to exactly
// the file's length. This is stricter than LegacyParseDocument, which accepts bytes after the last
// table.
bool LegacyIsDocument(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    uint64_t size = std::filesystem::file_size(path, ec);
    if (ec || size < kHeader) return false;
    uint8_t header[kHeader];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), kHeader)) return false;
    // The sum has 64 bits, so twelve 32-bit sizes cannot overflow it and match a length by
    // wrapping.
    uint64_t total = kHeader;
    for (size_t i = 0; i < kTables; ++i)
        total += BE32(header + kDirectory + 16 * i + 8);
    return total == size;
}

// Cuts the four characters that LegacyIsPageName has checked, so "Plan: 12" leads to "Plan" in the
// same folder. Whether that document exists is not tested.
std::string LegacyDocumentOfPage(const std::string& pagePath) {
    if (!LegacyIsPageName(pagePath)) return {};
    std::string name = Name(pagePath);
    return URLAppendName(Folder(pagePath), name.substr(0, name.size() - 4));
}

// A page without a file gives kStatusSilent, which is a failure like the others: it ends the loop
// in LegacyConvertPages and with it the whole import.
OSStatusCode LegacyConvertPage(const std::string& documentPath, const std::string& package, int32_t number) {
    std::string page = LegacyFindPage(documentPath, number);
    if (page.empty()) return kStatusSilent;
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
    if (!g) return kStatusSilent;
    // A new page takes its shown label fields from the open project, which is not the one made here: the legacy
    // documents hide none, and the converted index says so too.
    g->flags = 65535;
    OSStatusCode status = LegacyReadPageURL(page, g);
    // Only a page that was read completely is written; the graphic is disposed of in either case.
    if (status == kStatusOK) status = DocWritePage(package, g, number);
    GraphicDispose(g);
    return status;
}

OSStatusCode LegacyConvertPages(const std::string& documentPath, const std::string& package, const DataBuffer* pages) {
    // One step a page record; records without a page number are passed over. Without a display (the probe) no
    // window is made and the pages are converted all the same.
    ProgressOpen(int(Count(pages)), kProgressConvertSchematic);
    OSStatusCode status = kStatusOK;
    for (uint32_t k = 1; status == kStatusOK && k <= Count(pages); ++k) {
        // Skips the table's 8-byte head and reads the word at offset 16 of the 32-byte record,
        // where LegacyParseDocument stored the page number.
        int32_t number = int16_t(LoadU16(DataBytes(pages) + 8 + size_t(k - 1) * 32 + 16));
        if (number < 1) continue;
        status = LegacyConvertPage(documentPath, package, number);
        ProgressIncrement();
    }
    // A failing page ends the loop rather than returning, so the progress window is closed then
    // too.
    ProgressClose();
    return status;
}

OSStatusCode LegacyReadDocument(const std::string& documentPath, OldProjectRecord& r) {
    DataBuffer* data = URLReadData(documentPath);
    if (!data) return kStatusCannotOpen;
    OSStatusCode status = LegacyParseDocument(r, DataBytes(data), DataLength(data));
    // The file data can go at once, since the tables of r hold copies and no pointers into it.
    ReleaseRef(data);
    return status;
}

// The package is made beside the document (not in the folder above it), where the user looks for it; a folder of
// that name is the user's own and is never taken.
std::string LegacyMakePackage(const std::string& folder, const std::string& name) {
    std::string target = folder + "/" + name + ".vrf";
    if (FilesMakeFolder(target) != 0) return {};
    URLSetTypeIdentifier(target, ShortStringFrom("com.brenlow.vrf"));
    return target;
}

// The document is read, and the user asked, before a folder is made, so a damaged file or a cancel
// leaves nothing on disk. The caller's package stays empty unless everything succeeds, and then
// carries a trailing slash.
OSStatusCode LegacyImportToPackage(const std::string& documentPath, std::string& package) {
    package.clear();
    std::string folder = Folder(documentPath), name = Name(documentPath);
    // With ".vrf" a name of 250 bytes reaches 254, within the usual limit of 255 for a file name.
    if (name.empty() || name.size() > 250) return kStatusCannotOpen;
    std::string target = folder + "/" + name + ".vrf";
    // A folder of that name is the user's own: it is neither written into nor removed.
    if (Exists(target)) return kStatusPackageExists;
    OldProjectRecord r{};
    OSStatusCode status = LegacyReadDocument(documentPath, r);
    if (status != kStatusOK) {
        ProImportRelease(r);
        return status;
    }
    if (LegacyMakePackage(folder, name).empty()) {
        ProImportRelease(r);
        return kStatusCreatePageFile;
    }
    PackageMakeQuickLookFolder(target);
    std::string slash = target + "/";
    status = OldProjectWriteIndex(slash, r);
    // The page table in r drives the conversion, so the record may be released only after this
    // step.
    if (status == kStatusOK) status = LegacyConvertPages(documentPath, slash, r.tables[kOldPages]);
    ProImportRelease(r);
    if (status != kStatusOK) {
        // Only the folder made here is removed.
        URLDeleteRecursive(target);
        return status;
    }
    package = slash;
    return kStatusOK;
}
