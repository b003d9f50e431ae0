// Article import from separated text: layout and encoding recognition, titles, rows, value rules and the merge.
#include "library/article_import.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/data_buffer.h"
#include "core/number_text.h"
#include "core/pstring_table.h"
#include "library/articles.h"
#include "platform/files.h"
#include "platform/win.h"
#include "ui/alerts.h"

namespace {

constexpr size_t kFieldBytes = 255;
// Raw bytes kept of one field: enough for 255 bytes of UTF-8 made from any 8-bit encoding.
constexpr size_t kFieldRawBytes = 4 * kFieldBytes;

ArtImportAssignHook assignHook = nullptr;

bool ValidUTF8(std::string_view bytes) {
    std::string unused;
    return LocaleDecodeToUTF8(bytes, kTextEncodingUTF8, unused);
}

// The length of the longest prefix of at most max bytes that ends at a UTF-8 character boundary.
size_t UTF8CutLength(std::string_view s, size_t max) {
    if (s.size() <= max) return s.size();
    size_t n = max;
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The fields updated on an existing article and filled on a new one, in the order they are written.
constexpr int32_t kUpdateFields[] = {5, 6, 10, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19, 24, 20, 21, 22};
constexpr int32_t kAddFields[] = {2, 5, 6, 10, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19, 24, 20, 21, 22, 23};

struct TitleKeywords {
    const char* words[6];
    int32_t field;
};
constexpr TitleKeywords kTitleKeywords[] = {
    {{"gru", "gro"}, 2},
    {{"typ"}, 4},
    {{"bez", "den"}, 5},
    {{"num"}, 6},
    {{"e-n"}, 10},
    {{"lei", "pow", "pui"}, 12},
    {{"str", "cur", "cou"}, 13},
    {{"spa", "vol"}, 14},
    {{"que", "cro", "dia"}, 15},
    {{"ver", "dis"}, 16},
    {{"pre", "pri"}, 9},
    {{"her", "pro", "fab"}, 7},
    {{"lie", "sup", "fou"}, 8},
    {{"bem", "rem"}, 11},
    {{"mon", "mou"}, 19},
    {{"b", "bre", "w", "wid", "l", "lar"}, 20},
    {{"h", "h\xC3\xB6", "hei", "hau", "hoe", "hoh"}, 21},
    {{"t", "tie", "d", "dep", "p"}, 22},
    {{"m", "gew", "wei", "mas"}, 24},
    {{"sym"}, 23},
    {{"pck"}, 25},
    {{"inf"}, 26},
    {{"ean"}, 27},
};

// The comma nearest the end, from the last byte down to the second, becomes a point.
void DecimalPoint(ShortString& text) {
    for (int32_t i = text.length - 1; i >= 1; --i) {
        if (text.text[i] == ',') {
            text.text[i] = '.';
            return;
        }
    }
}

bool StartsWithLetter(const ShortString& text) {
    return text.length > 0 && uint8_t(text.text[0]) > 0x3F;
}

int32_t ReadAll(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (FilesReadAll(path, bytes) != 0) return 34;
    return 0;
}

} // namespace

ArtImportAssignHook ArtImportSetAssignHook(ArtImportAssignHook hook) {
    ArtImportAssignHook before = assignHook;
    assignHook = hook;
    return before;
}

void ArtImportBegin(ArtImport& context, const std::string& path) {
    context = ArtImport{};
    context.encoding = kTextEncodingWindowsLatin1;
    std::error_code error;
    std::filesystem::path absolute = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, error);
    context.url = error ? path : absolute.string();
}

void ArtImportEnd(ArtImport& context) {
    context.url.clear();
    context.bytes.clear();
    context.bytes.shrink_to_fit();
    for (ShortString& s : context.record)
        s.length = 0;
}

int32_t ArtImportSniff(ArtImport& context) {
    if (ReadAll(context.url, context.bytes) != 0) return 34;
    ArtImportRecognise(context);
    return 0;
}

void ArtImportRecognise(ArtImport& context) {
    const std::vector<uint8_t>& b = context.bytes;
    // A byte-order mark says UTF-8 and is no part of the first title.
    bool bom = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    context.start = bom ? 3 : 0;
    context.position = context.start;

    int32_t tabs = 0, commas = 0, colons = 0, semicolons = 0, bars = 0, lfs = 0, crs = 0;
    std::string firstLine;
    bool inFirstLine = true;
    size_t i = context.start;
    while (i < b.size()) {
        uint8_t c = b[i++];
        if (c == '"') {
            // A quoted section counts for nothing, up to its closing quote or the next control byte.
            while (i < b.size()) {
                uint8_t q = b[i++];
                if (q == '"' || q < 0x20) break;
            }
            continue;
        }
        switch (c) {
        case 9: ++tabs; break;
        case ',': ++commas; break;
        case ':': ++colons; break;
        case ';': ++semicolons; break;
        case '|': ++bars; break;
        case 10: ++lfs; inFirstLine = false; break;
        case 13: ++crs; break;
        default:
            if (inFirstLine && c >= 0x20 && firstLine.size() < kFieldBytes) firstLine.push_back(char(c));
            break;
        }
        if (lfs >= 10 || crs >= 10) break;
    }
    size_t layoutEnd = i;

    if (firstLine == "10      1") {
        context.kind = kArtImportKindTagged;
        context.lineEnd = 10;
        context.encoding = kTextEncodingWindowsLatin1;
        return;
    }
    context.lineEnd = lfs > crs ? 10 : 13;
    int32_t lines = std::max(lfs, crs);
    if (lines > 0 && tabs >= lines && tabs % lines == 0) {
        context.kind = kArtImportKindTxt;
        context.separator = 9;
        context.quote = 0;
    } else if (lines == 0 && tabs > 0) {
        // One line without a line end: tabs divide it as they would divide any line.
        context.kind = kArtImportKindTxt;
        context.separator = 9;
        context.quote = 0;
    } else {
        context.kind = kArtImportKindCsv;
        context.quote = '"';
        context.separator = 0;
        int32_t most = lines;
        const std::pair<uint32_t, int32_t> counts[] = {{',', commas}, {':', colons}, {';', semicolons}, {'|', bars}};
        for (auto [separator, count] : counts) {
            if (count > most) {
                most = count;
                context.separator = separator;
            }
        }
    }

    // Encoding. UTF-8 is recognised by the whole text being valid UTF-8 with at least one byte beyond ASCII, so a
    // file of any length is read as what it is; a byte-order mark decides at once.
    std::string_view text(reinterpret_cast<const char*>(b.data()) + context.start, b.size() - context.start);
    bool ascii = true;
    for (char c : text)
        if (uint8_t(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (bom || (!ascii && ValidUTF8(text))) {
        context.encoding = kTextEncodingUTF8;
        return;
    }
    // Otherwise Windows Latin 1 unless bytes that Latin 1 leaves unused in text (0x80 to 0x9F) come first.
    context.encoding = kTextEncodingWindowsLatin1;
    size_t at = layoutEnd;
    for (int step = 0; step < 2048 && at < b.size(); ++step) {
        uint8_t c = b[at++];
        if (c >= 0xC0 && c <= 0xDF) {
            if (at < b.size()) ++at;
        } else if (c >= 0x80 && c <= 0x9F) {
            context.encoding = kTextEncodingMacRoman;
            return;
        }
    }
}

uint32_t ArtImportReadField(ArtImport& context, std::string& out) {
    out.clear();
    const std::vector<uint8_t>& b = context.bytes;
    auto take = [&](uint8_t c) {
        if (out.size() < kFieldRawBytes) out.push_back(char(c));
    };
    while (context.position < b.size()) {
        uint8_t c = b[context.position++];
        if (c == 0) return 0;
        if (context.quote && c == context.quote) {
            while (context.position < b.size()) {
                uint8_t q = b[context.position++];
                if (q == context.quote) break;
                take(q);
            }
            continue;
        }
        if (context.separator && c == context.separator) return c;
        if (c < 0x20) {
            if (c == context.lineEnd) return c;
            continue;
        }
        take(c);
    }
    // The end of the bytes ends the last line as a line end would: a file whose last line has no line end still
    // gives that line. Control characters after the last line end (the LF of a CR LF file) open no further line.
    size_t i = b.size();
    while (i > 0 && b[i - 1] < 0x20 && b[i - 1] != context.separator && b[i - 1] != context.lineEnd)
        --i;
    bool lineOpen = i > 0 && b[i - 1] != context.lineEnd && b[i - 1] != 0;
    return lineOpen ? context.lineEnd : 0;
}

int32_t ArtImportClassifyTitle(std::string_view title) {
    std::string key;
    for (size_t i = 0; i < title.size() && key.size() < 3; ++i) {
        uint8_t c = uint8_t(title[i]);
        if (c < 0x21) break;
        key.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : char(c));
    }
    if (key.empty()) return 0;
    for (const TitleKeywords& k : kTitleKeywords)
        for (const char* word : k.words)
            if (word && key == word) return k.field;
    return 0;
}

int32_t ArtImportReadTitles(ArtImport& context) {
    std::memset(context.columnMap, 0, sizeof context.columnMap);
    context.position = context.start;
    int32_t unknown = 0, column = 0;
    std::string title;
    for (;;) {
        uint32_t end = ArtImportReadField(context, title);
        if (end == 0) break;
        if (column < 32) {
            int32_t field = ArtImportClassifyTitle(title);
            context.columnMap[column] = uint8_t(field);
            if (field == 0) ++unknown;
        }
        ++column;
        if (end == context.lineEnd) break;
    }
    context.columns = column;
    return unknown;
}

ShortString ArtImportTextUTF8(std::string_view bytes, TextEncoding encoding) {
    std::string utf8;
    if (encoding == kTextEncodingUTF8 && ValidUTF8(bytes)) {
        utf8 = bytes;
    } else if (!LocaleDecodeToUTF8(bytes, encoding == kTextEncodingUTF8 ? kTextEncodingWindowsLatin1 : encoding,
                                   utf8)) {
        // Bytes the encoding cannot read at all: each byte as Latin 1, which reads every byte.
        utf8.clear();
        for (char c : bytes) {
            auto u = uint8_t(c);
            if (u < 0x80) {
                utf8.push_back(c);
            } else {
                utf8.push_back(char(0xC0 | (u >> 6)));
                utf8.push_back(char(0x80 | (u & 0x3F)));
            }
        }
    }
    return ShortStringFrom(std::string_view(utf8).substr(0, UTF8CutLength(utf8, kFieldBytes)));
}

void ArtImportDecimal(ShortString& text) {
    if (text.length == 0 || StartsWithLetter(text)) return;
    DecimalPoint(text);
    if (TextLeadingNumber(ShortStringView(text)) == 0) text.length = 0;
}

void ArtImportScaled(ShortString& text, const char* templ, double factor) {
    if (text.length == 0 || StartsWithLetter(text)) return;
    DecimalPoint(text);
    double value = TextLeadingNumber(ShortStringView(text)) * factor;
    // Halves to even, whatever rounding mode the process runs in.
    int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(value);
    std::fesetround(previous);
    if (!(rounded > 0) || rounded > 9.0e15) {
        text.length = 0;
        return;
    }
    ShortString out = ShortStringFrom(templ);
    FillNumberTemplate(out, int64_t(rounded));
    text = out;
}

void ArtImportStoreValue(ArtImport& context, std::string_view value, int32_t field) {
    if (field < 2 || field > 31) return;
    // Every value becomes UTF-8, also the ones stored as read: numbers and keys are ASCII and keep their form.
    ShortString text = ArtImportTextUTF8(value, context.encoding);
    if (!(context.options & kArtImportAsRead)) {
        switch (field) {
        case 9:
            ArtImportScaled(text, "####0.##", 100);
            if (text.length == 0) return;
            break;
        case 12:
        case 13:
        case 14:
        case 15:
            ArtImportDecimal(text);
            break;
        case 16:
        case 24:
            ArtImportScaled(text, "####0.###", 1000);
            if (text.length == 0) return;
            break;
        case 20:
        case 21:
        case 22:
            ArtImportScaled(text, "####0.#", 10);
            if (text.length == 0) return;
            break;
        default:
            break;
        }
    }
    context.record[size_t(field)] = text;
}

uint32_t ArtImportReadRow(ArtImport& context) {
    for (ShortString& s : context.record)
        s.length = 0;
    context.record[0].length = 1;
    context.record[0].text[0] = 0;
    std::string value;
    for (int32_t column = 0;; ++column) {
        uint32_t end = ArtImportReadField(context, value);
        if (end == 0) return 0;
        if (column < kArtImportColumns) ArtImportStoreValue(context, value, context.columnMap[column]);
        if (end == context.lineEnd) return end;
    }
}

void ArtImportReadRows(ArtImport& context) {
    context.deferring = true;
    context.position = context.start;
    const std::vector<uint8_t>& b = context.bytes;
    if (context.options & kArtImportSkipFirstLine) {
        while (context.position < b.size()) {
            uint8_t c = b[context.position++];
            if (c == 0 || c == context.lineEnd) break;
        }
    }
    while (context.position < b.size()) {
        if (ArtImportReadRow(context) == 0) break;
        ArtImportMerge(context);
    }
    ArtImportFlush(context);
}

namespace {

// The key as the lookup compares it: bits 0x20 and 0x80 of every byte ignored, so letter case does not count.
std::string FoldedKey(const ShortString& key) {
    std::string folded(key.text, key.length);
    for (char& c : folded)
        c = char(uint8_t(c) & 0x5F);
    return folded;
}

// The first article in the order they were added whose key equals the text, as ArtFindRecord finds it, through the
// context's key table while the master data has its display index.
int32_t FindArticle(ArtImport& context, const ShortString& key) {
    if (!artDatabase.index) return ArtFindRecord(key, 4);
    if (!context.keysBuilt) {
        context.keys.clear();
        std::unordered_map<std::string, int32_t> offsets;
        for (int32_t i = 1; i <= ArtIndexCount(); ++i) {
            int32_t record = ArtRecordAt(i);
            ShortString k;
            if (!record || ArtGetField(k, record, 4) == 0) continue;
            std::string folded = FoldedKey(k);
            auto [at, added] = offsets.try_emplace(folded, record);
            // Of equal keys the one added first (the lowest offset) is the one found.
            if (added || record < at->second) {
                at->second = record;
                context.keys[folded] = i;
            }
        }
        context.keysBuilt = true;
    }
    auto found = context.keys.find(FoldedKey(key));
    return found == context.keys.end() ? 0 : ArtRecordAt(found->second);
}

} // namespace

void ArtImportMerge(ArtImport& context) {
    const ShortString& key = context.record[4];
    if (key.length == 0 || !artDatabase.articles) return;
    int32_t record = FindArticle(context, key);
    if (record) {
        if (context.deferring) {
            // The dash mark replaces both marks and keeps the colour.
            ShortString status;
            status.length = 1;
            bool has = PStringTableFieldLength(artDatabase.articles, record, kArtFieldStatus) == 1;
            status.text[0] = char((has ? ArtGetFlags(record) & kArtColorMask : 0) | kArtImportMark);
            context.pending.push_back({record, kArtFieldStatus, false, status});
            for (int32_t field : kUpdateFields)
                if (context.record[size_t(field)].length > 0)
                    context.pending.push_back({record, field, false, context.record[size_t(field)]});
        } else {
            ArtEnsureFlagsChar(record);
            ArtSetMarks(record, kArtImportMark);
            for (int32_t field : kUpdateFields) {
                // Offsets of this record do not move when its own fields change size.
                if (context.record[size_t(field)].length > 0)
                    ArtReplaceField(context.record[size_t(field)], record, field);
            }
        }
        ++context.updated;
        return;
    }
    if (context.updateOnly && context.updateOnly()) return;
    record = ArtAppendRecord();
    if (!record) return;
    ArtFillField(key, record, 4);
    ArtSetFlagsChar(record, kArtImportMark);
    if (context.keysBuilt && artDatabase.index) context.keys.try_emplace(FoldedKey(key), ArtIndexCount());
    for (int32_t field : kAddFields)
        if (context.record[size_t(field)].length > 0) ArtFillField(context.record[size_t(field)], record, field);
    ++context.added;
}

void ArtImportFlush(ArtImport& context) {
    context.deferring = false;
    if (context.pending.empty() || !artDatabase.articles) {
        context.pending.clear();
        return;
    }
    std::vector<PStringEdit> edits = std::move(context.pending);
    context.pending.clear();
    PStringShift shift;
    if (PStringTableApplyEdits(artDatabase.articles, edits, shift)) {
        if (artDatabase.index) {
            uint8_t* bytes = DataBytes(artDatabase.index);
            for (int32_t i = 1; i <= ArtIndexCount(); ++i) {
                uint32_t offset = shift.Map(uint32_t(ArtRecordAt(i)));
                std::memcpy(bytes + 4 * i, &offset, 4);
            }
        }
    } else {
        // Records that overlap cannot be rebuilt in one pass: the same changes one by one, the last record first so
        // that no change moves a record still to be changed.
        std::stable_sort(edits.begin(), edits.end(),
                         [](const PStringEdit& a, const PStringEdit& b) { return a.offset > b.offset; });
        for (const PStringEdit& edit : edits) {
            if (edit.field == kArtFieldStatus) {
                ArtEnsureFlagsChar(edit.offset);
                ArtSetMarks(edit.offset, kArtImportMark);
            } else {
                ArtReplaceField(edit.text, edit.offset, edit.field);
            }
        }
    }
    // The keys' display places stay; their offsets were just moved with the index.
}

void ArtImportReport(const ArtImport& context) {
    if (context.updated <= 0 && context.added <= 0) return;
    ShortString updated = ShortStringFrom(" " + std::to_string(context.updated));
    ShortString added = ShortStringFrom(" " + std::to_string(context.added));
    AlertMessageStrings(kMessageArticlesImported, &updated, &added);
}

int32_t ArtImportTextBytes(ArtImport& context) {
    if (context.kind != kArtImportKindCsv && context.kind != kArtImportKindTxt) return -1;
    if (!artDatabase.articles) return -1;
    int32_t unknown = ArtImportReadTitles(context);
    // Titles that are not all known, or the Shift key held, leave the columns to the user.
    if (unknown != 0 || (WinGetModifiers() & WinModShift)) {
        if (!assignHook || !assignHook(context)) return -1;
    } else {
        context.options = kArtImportSkipFirstLine | kArtImportAsRead;
    }
    // Afterwards exactly the articles this import touched carry the dash mark.
    ArtImportClearMarks();
    ArtImportReadRows(context);
    return 0;
}

bool ArtImportOptionKeyHeld() {
    return (WinGetModifiers() & WinModOption) != 0;
}

void ArtImportClearMarks() {
    PStringTable* t = artDatabase.articles;
    if (!t) return;
    // Record by record through the table, each from the end of the one before: a walk, not a search per record.
    int32_t n = ArtRecordCount();
    int32_t record = n > 0 ? PStringTableRecordOffset(t, 1) : 0;
    for (int32_t i = 1; i <= n && record > 0 && size_t(record) < DataLength(t); ++i) {
        if (ArtGetFlags(record) & (kArtCheckMark | kArtImportMark)) ArtSetMarks(record, 0);
        record = PStringTableRecordEnd(t, record);
    }
}

int32_t ArtImportTaggedFile(ArtImport& context) {
    if (context.bytes.empty() && ReadAll(context.url, context.bytes) != 0) return 34;
    return ArtImportReadTagged(context);
}

// The tagged records of the file into the loaded master data, every article's marks cleared first.
int32_t ArtImportTagged(ArtImport& context) {
    ArtImportClearMarks();
    return ArtImportTaggedFile(context);
}

int32_t ArtImportTextFile(const std::string& path) {
    ArtImport context;
    ArtImportBegin(context, path);
    context.updateOnly = ArtImportOptionKeyHeld;
    int32_t status = ArtImportSniff(context);
    if (status != 0) {
        AlertFileError(path, kMessageOpenError, status);
        ArtImportEnd(context);
        return -1;
    }
    int32_t result = -1;
    if (context.kind == kArtImportKindTagged) {
        if (artDatabase.articles) result = ArtImportTagged(context);
        ArtImportReport(context);
    } else {
        result = ArtImportTextBytes(context);
        ArtImportReport(context);
    }
    ArtImportEnd(context);
    return result;
}

int32_t ArtImportFile(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (extension == "txt" || extension == "csv") return ArtImportTextFile(path);
    if (extension == "xml") return ArtImportXML(path);
    int32_t message = extension.empty()                         ? kMessageNoExtension
                      : extension == "exe"                      ? kMessageWindowsProgram
                      : extension == "xls" || extension == "xlsx" ? kMessageSpreadsheet
                                                                : kMessageCannotImport;
    AlertFileMessage(path, message);
    return -1;
}
