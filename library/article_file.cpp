// Article database file: writer and readers of the text format, the older chunked formats and their conversion.
#include "library/article_file.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "core/debug.h"
#include "core/file_services.h"
#include "core/number_text.h"
#include "core/preferences_record.h"
#include "core/symbol_id.h"
#include "fileformats/file_header.h"
#include "fileformats/key_lines.h"
#include "library/articles.h"
#include "library/library_folder.h"
#include "platform/file_io.h"
#include "texts/text_lookup.h"

namespace {

// Loads the article database into the shared artDatabase and writes it back as lines of a key and
// a value. ArtOpenDatabase settles the path and ArtLoadFile lets the file's version choose the
// reader: the text format is held in memory and parsed by section up to its EOF line, while the
// two older versions are walked chunk by chunk and then brought up to the current field contents.
// One tag table serves reading and writing, so both directions agree on the field codes.
// ArtSaveFile writes the text format only. After a load or save a stamp of the file is kept, which
// ArtChangedOnDisk compares with the disk.
struct FieldTag {
    const char* tag;
    int32_t field;
};

// In the order an article's lines are written: down the left pair of columns, then down the right pair.
constexpr std::array<FieldTag, 23> kFieldTags{
    {{"gru", 2},  {"typ", 4},  {"bez", 5},  {"num", 6},  {"eno", 10}, {"pow", 12}, {"amp", 13}, {"vol", 14},
     {"qmm", 15}, {"ver", 16}, {"pre", 9},  {"her", 7},  {"lie", 8},  {"mon", 19}, {"wid", 20}, {"hig", 21},
     {"dep", 22}, {"wei", 24}, {"sym", 23}, {"bem", 11}, {"pck", 25}, {"inf", 26}, {"ean", 27}}};

// The colour mark is the position here plus one: "rt" is 1 and "bl" is 4. Reordering the entries
// would change the colours of existing files.
constexpr const char* kColorTags[] = {"rt", "gr", "gn", "bl"};

// Column lines are written for these field codes only.
bool ColumnWritten(int32_t code) {
    // Fields 25 to 27 (pck, inf, ean) have tags and are written with each article, yet get no
    // column line. Every code let through here has an entry in kFieldTags, so ArtTagOfField finds
    // a tag for it.
    return code == 2 || (code >= 4 && code <= 16) || (code >= 19 && code <= 24);
}

// The next key line of the memory image; false at its end.
bool DataReadKeyLine(KeyReader& r) {
    return ReadKeyLine(r) > 0;
}

std::string_view Key(const KeyReader& r) {
    return ShortStringView(r.key);
}

// Takes a value such as "120 6": the last character gives the flags (6) and the text before the
// separating blank gives the width (120), clamped to 16 bits. A width that is already set is kept,
// so the first line for a field wins over later ones. Unknown tags arrive as -1 and are dropped.
void ArtReadColumnLine(const ShortString& value, int32_t code) {
    if (code < 0 || code >= kArtFields || artDatabase.columnWidths[code] != 0 || value.length < 2) return;
    artDatabase.columnFlags[code] = uint8_t(value.text[value.length - 1] & 15);
    std::string_view number = ShortStringView(value).substr(0, size_t(value.length - 2));
    artDatabase.columnWidths[code] = KeyNumberClamp<uint16_t>(KeyNumberFromText(number));
}

// Lines up to "END"; false when the data end first.
bool ArtReadColumns(KeyReader& r) {
    while (DataReadKeyLine(r)) {
        if (Key(r) == "END") return true;
        ArtReadColumnLine(KeyLineShort(r.value), ArtFieldFromTag(std::string(Key(r))));
    }
    return false;
}

// Appends the record first and then fills it line by line until "End". Lines with an unknown tag
// are skipped. If the data run out before "End" the result is false, which stops the whole read.
bool ArtReadArticle(KeyReader& r) {
    int32_t record = ArtAppendRecord();
    if (!record) return false;
    ArtSetFlagsChar(record, 0);
    while (DataReadKeyLine(r)) {
        std::string_view key = Key(r);
        if (key == "End") return true;
        if (key == "tag") {
            // A colour name that is not in the list leaves the mark as it was.
            for (uint8_t c = 0; c < 4; ++c)
                if (ShortStringView(r.value) == kColorTags[c]) ArtSetColorMark(record, uint8_t(c + 1));
            continue;
        }
        int32_t field = ArtFieldFromTag(std::string(key));
        if (field >= 0) ArtFillField(KeyLineShort(r.value), record, field);
    }
    return false;
}

// Starts from a new table and an index of four zero bytes, then adds one record per "Art" line.
// The keys differ by case: "End" closes one article, "END" closes the section. The count on the
// ARTICLES line is not used, so only "END" marks a complete section.
bool ArtReadArticles(KeyReader& r) {
    ArtCreateTable();
    artDatabase.index = ReleaseRef(artDatabase.index);
    artDatabase.index = DataCreate(4);
    if (!artDatabase.articles || !artDatabase.index) return false;
    DataSetLength(artDatabase.index, 4);
    StoreU32(DataBytes(artDatabase.index), 0);
    while (DataReadKeyLine(r)) {
        if (Key(r) == "END") return true;
        if (Key(r) == "Art" && !ArtReadArticle(r)) return false;
    }
    return false;
}

// The whole file in memory; none when it cannot be read whole.
DataBuffer* ArtReadWholeFile(int32_t fd) {
    DataBuffer* data = FileReadAll(fd);
    int64_t size = FileGetSize(fd);
    // A shorter read than the file's size counts as a failure, so a partly read file is never
    // parsed.
    if (!data || int64_t(DataLength(data)) != size) {
        ReleaseRef(data);
        return nullptr;
    }
    return data;
}

void AppendLine(DataBuffer* buffer, std::string_view key, std::string_view value) {
    std::string line(key);
    line += ' ';
    line += value;
    DataWriteLine(buffer, line);
}

// Chunk heads store the high byte first: the bytes 0, 0, 1, 4 give 260.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// 'v001' files keep the symbol field as the old four-digit hexadecimal number.
void ConvertOldSymbolFields() {
    int32_t n = ArtRecordCount();
    int32_t record = kRecordArrayHeaderSize;
    for (int32_t i = 0; i < n && record; ++i) {
        ShortString sym;
        if (ArtGetField(sym, record, kArtFieldSymbol) == 4) {
            // Only a field of exactly four characters is taken as an old number, for example
            // "00A3" as 163. Where the conversion yields 0 the field keeps its text.
            uint32_t id = SymbolConvertID(int32_t(PStringHexToInt(sym)));
            if (id) {
                PStringTableReplace(artDatabase.articles, record, kArtFieldSymbol, SymbolGetCode(id));
                artDatabase.flags |= kArtModified;
            }
        }
        // The next record is located after the replacement, because the new code can differ in
        // length from the old four digits and move what follows.
        record = PStringTableRecordEnd(artDatabase.articles, record);
    }
}

void EnsureAllFlagsChars() {
    int32_t n = ArtRecordCount();
    int32_t record = kRecordArrayHeaderSize;
    for (int32_t i = 0; i < n && record; ++i) {
        ArtEnsureFlagsChar(record);
        record = PStringTableRecordEnd(artDatabase.articles, record);
    }
}

} // namespace

// Returns -1 for an unknown tag; both the column and the article reader rely on that to skip the
// line.
int32_t ArtFieldFromTag(const std::string& tag) {
    for (const FieldTag& t : kFieldTags)
        if (tag == t.tag) return t.field;
    return -1;
}

const char* ArtTagOfField(int32_t field) {
    for (const FieldTag& t : kFieldTags)
        if (t.field == field) return t.tag;
    return "";
}

void ArtSetURL(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // The path is made absolute so that it still holds if the working directory changes.
    // Normalising works on the text alone: "/a/x/../b.vra" becomes "/a/b.vra". If no absolute path
    // can be formed, the path is kept as given.
    artDatabase.file = ec ? path : absolute.lexically_normal().string();
}

OSStatusCode ArtOpenDatabase() {
    // Nothing chosen in this run yet: the database remembered from the last one, whichever user asks first.
    if (artDatabase.file.empty() && prf.PrfArticleURL) {
        std::string remembered = PrfURLGetPath(prf.PrfArticleURL);
        if (!remembered.empty()) ArtSetURL(remembered);
    }
    // None chosen ever: the article master that comes with the open library, whose articles carry what a cabinet
    // needs of them (their size and picture).
    if (artDatabase.file.empty()) {
        std::string library = LibraryGetPath();
        std::error_code ec;
        if (!library.empty() && std::filesystem::is_regular_file(library + kLibraryArticles, ec))
            ArtSetURL(library + kLibraryArticles);
    }
    if (artDatabase.file.empty()) return kStatusNoDatabase;
    OSStatusCode status = ArtLoadFile();
    // A failed load can leave part of the data in memory, so it is freed. Clearing the path makes
    // the next call go through the choice of database again.
    if (status != kStatusOK) {
        ArtFree();
        artDatabase.file.clear();
    }
    return status;
}

namespace {

// The file the data in memory was read from, as it was then: its path, size and time of writing, and the table
// read.
struct DiskStamp {
    // The table's address ties the stamp to the data it was taken for; a stamp belonging to
    // another table says nothing about the present one.
    std::string path;
    const PStringTable* table = nullptr;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const DiskStamp&) const = default;
};
DiskStamp gReadFrom;

DiskStamp StampOf(const std::string& path) {
    std::error_code ec;
    DiskStamp stamp;
    stamp.path = path;
    stamp.table = artDatabase.articles;
    stamp.size = std::filesystem::file_size(path, ec);
    // Any failure gives the blank stamp, never one that is half filled.
    if (ec) return DiskStamp{};
    stamp.written = std::filesystem::last_write_time(path, ec);
    return ec ? DiskStamp{} : stamp;
}

OSStatusCode LoadFile() {
    uint32_t version = FileReadVersion(artDatabase.file);
    if (version == 0) return kStatusCannotOpen;
    if (version == kFileVersionText) return ArtReadTextFile(artDatabase.file);
    if (version != kFileVersionOld1 && version != kFileVersionOld2) return kStatusBadVersion;
    OSStatusCode status = ArtReadOldFile(artDatabase.file);
    if (status != kStatusOK) return status;
    // Cleared before the conversion, which sets kArtModified again when it replaces a symbol;
    // converted data thus count as unsaved.
    artDatabase.flags = 0;
    if (!artDatabase.articles) ArtCreateTable();
    // The index first drops records that run past the table's bytes, so that the walks below see whole ones.
    ArtIndexRebuild();
    if (version == kFileVersionOld1) ConvertOldSymbolFields();
    EnsureAllFlagsChars();
    // Indexed a second time because the two walks above may have changed the records.
    ArtIndexRebuild();
    return kStatusOK;
}

} // namespace

OSStatusCode ArtLoadFile() {
    // Dropped before reading, so that a failed load leaves no stamp from the former file.
    gReadFrom = DiskStamp{};
    OSStatusCode status = LoadFile();
    if (status == kStatusOK && artDatabase.articles) gReadFrom = StampOf(artDatabase.file);
    return status;
}

void ArtForgetFileStamp() {
    gReadFrom = DiskStamp{};
}

bool ArtChangedOnDisk() {
    if (!artDatabase.articles || gReadFrom.table != artDatabase.articles || artDatabase.file.empty()) return false;
    // A file that has since been deleted yields the blank stamp, which differs from the kept one
    // and so counts as changed.
    return StampOf(artDatabase.file) != gReadFrom;
}

OSStatusCode ArtReadTextFile(const std::string& path) {
    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    if (fd < 0) return kStatusCannotOpen;
    DataBuffer* data = ArtReadWholeFile(fd);
    FileIOClose(fd);
    if (!data) {
        DebugMessage(ShortStringFrom("ProductReadData Error"));
        return kStatusCannotOpen;
    }
    KeyReader r{};
    KeyReaderInit(r, -1, DataBytes(data), int32_t(DataLength(data)));
    bool complete = false;
    bool ok = true;
    // Lines outside the two sections with other keys are passed over. Success depends on reaching
    // "EOF": a section that fails ends the loop with complete still false, so a truncated file is
    // reported as damaged.
    while (ok && DataReadKeyLine(r)) {
        if (Key(r) == "EOF") {
            complete = true;
            break;
        }
        if (Key(r) == "COLUMNS")
            ok = ArtReadColumns(r);
        else if (Key(r) == "ARTICLES")
            ok = ArtReadArticles(r);
    }
    ReleaseRef(data);
    return complete ? kStatusOK : kStatusFileDamaged;
}

OSStatusCode ArtReadOldFile(const std::string& path) {
    ShortString name = ShortStringFrom("*");
    ShortString articles;
    GetFileDialogText(articles, 10, 4);
    PStringAppend(name, ShortStringView(articles));
    PStringAppend(name, ".vra");
    URLCopyBeside(path, name);

    int32_t fd = FileIOOpen(path, kFileReadOnly, 0);
    if (fd < 0) return kStatusCannotOpen;
    uint8_t header[kFileHeaderSize];
    if (FileIORead(fd, header, kFileHeaderSize) != kFileHeaderSize) {
        FileIOClose(fd);
        return kStatusFileDamaged;
    }
    // Stays at damaged until the "fEnd" chunk is met; every other way out of the loop keeps it.
    OSStatusCode status = kStatusFileDamaged;
    for (;;) {
        uint8_t head[8];
        if (FileIORead(fd, head, 8) != 8) break;
        uint32_t length = BigEndian32(head);
        uint32_t tag = BigEndian32(head + 4);
        if (tag == FourCC("fEnd")) {
            status = kStatusOK;
            break;
        }
        // The length includes the eight bytes of the head, so a chunk of 20 is skipped by seeking
        // 12 onward. Anything below 8 would seek backwards and could repeat for ever.
        if (length < 8) break;
        if (tag == FourCC("pStr") && length >= 9) {
            uint8_t hostHead[8];
            StoreU32(hostHead, length);
            StoreU32(hostHead + 4, tag);
            DataBuffer* table = FileReadOldTable(fd, hostHead);
            if (!table) break;
            // The field count must match, since the rest of the code addresses fields by fixed
            // codes. The former table is released only once the new one has passed this test.
            if (RecordArrayGetElementSize(table) != kArtFields) {
                ReleaseRef(table);
                break;
            }
            artDatabase.articles = ReleaseRef(artDatabase.articles);
            artDatabase.articles = table;
        } else if (FileIOSeek(fd, int64_t(length) - 8, kFileSeekCurrent) < 0) {
            break;
        }
    }
    FileIOClose(fd);
    return status;
}

// A column's line: its field tag, its width and a digit of its shown state and alignment; none for the fields
// whose columns are not kept.
void ArtWriteColumnLine(DataBuffer* buffer, const ArtColumn& c) {
    int32_t code = c.id & 31;
    if (!ColumnWritten(code)) return;
    // With the column shown (4) and bit 0x2000 set (2), a width of 120.7 is written as "120 6",
    // the form ArtReadColumnLine takes apart.
    int digit = (c.shown ? 4 : 0) + ((c.id & 0x1000) ? 1 : 0) + ((c.id & 0x2000) ? 2 : 0);
    std::string value = KeyDecimalText(int64_t(std::trunc(double(c.width)))) + " " + char('0' + digit);
    AppendLine(buffer, ArtTagOfField(code), value);
}

void ArtWriteColumns(DataBuffer* buffer, const std::vector<ArtColumn>& header) {
    if (header.empty()) return;
    // The last header entry is left out. The count may exceed the lines that follow, as
    // ArtWriteColumnLine skips some fields; the reader goes by "END" instead.
    size_t n = header.size() - 1;
    DataWriteInt(buffer, "COLUMNS", int32_t(n));
    for (size_t i = 0; i < n; ++i)
        ArtWriteColumnLine(buffer, header[i]);
    DataWriteLine(buffer, "END");
}

void ArtWriteArticles(DataBuffer* buffer) {
    int32_t k = ArtRecordCount();
    AppendLine(buffer, "ARTICLES", KeyDecimalText(k));
    for (int32_t i = 1; i <= k; ++i) {
        AppendLine(buffer, "Art", KeyDecimalText(i));
        int32_t record = ArtRecordAt(i);
        if (record) {
            uint8_t color = ArtGetColorMark(record);
            if (color >= 1 && color <= 4) AppendLine(buffer, "tag", kColorTags[color - 1]);
            for (const FieldTag& t : kFieldTags) {
                ShortString value;
                // Empty fields get no line.
                if (ArtGetField(value, record, t.field) == 0) continue;
                std::string_view text = ShortStringView(value);
                if (text.size() > size_t(kValueMax)) text = text.substr(0, size_t(kValueMax));
                AppendLine(buffer, t.tag, text);
            }
        }
        DataWriteLine(buffer, "End");
    }
    DataWriteLine(buffer, "END");
    DataWriteLine(buffer, "EOF");
}

OSStatusCode ArtWriteFile(const std::vector<ArtColumn>* header, int32_t fd) {
    int32_t written = FileWriteHeader(fd, kFileTypeArticles, kFileVersionText);
    // A negative result is passed on as the status itself, while zero becomes kStatusSilent.
    if (written < 1) return written < 0 ? written : kStatusSilent;
    DataBuffer* buffer = DataCreate(4096);
    if (!buffer) return kStatusWriteError;
    if (header) ArtWriteColumns(buffer, *header);
    ArtWriteArticles(buffer);
    int64_t r = FileWriteData(fd, buffer);
    bool ok = r == int64_t(DataLength(buffer));
    ReleaseRef(buffer);
    return ok ? kStatusOK : kStatusWriteError;
}

OSStatusCode ArtSaveFile(const std::vector<ArtColumn>* header) {
    if (artDatabase.file.empty()) return kStatusNoDatabase;
    int32_t fd = FileIOCreateAtomic(artDatabase.file, kFileMode);
    if (fd < 0) return kStatusCannotCreate;
    OSStatusCode status = ArtWriteFile(header, fd);
    // Must come before the close, which would otherwise put the incomplete file in place of the
    // former one.
    if (status != kStatusOK) FileIOAbandon(fd);
    // Closing puts the new file in place; a failure there leaves the former file and counts as not written.
    if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusWriteError;
    if (status == kStatusOK) {
        URLSetTypeIdentifier(artDatabase.file, ShortStringFrom("com.brenlow.vra"));
        artDatabase.flags &= ~kArtModified;
        // The data in memory is what the file holds now.
        gReadFrom = StampOf(artDatabase.file);
    }
    return status;
}

void ArtCloseDatabase() {
    // A run that never chose a database keeps the remembered one for the next.
    if (!artDatabase.file.empty()) {
        PrfURLRelease(prf.PrfArticleURL);
        prf.PrfArticleURL = PrfURLCreate(artDatabase.file);
    }
    ArtFree();
}
