// Bundle resources, launching, the support mail and text reports.
#include "core/bundle_services.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/file_services.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/locale.h"
#include "platform/net.h"
#include "texts/text_lookup.h"

std::string SupportMailAddress = "support@orvanta.example";
ShortString LastErrorText;

namespace {

// Only one report exists at a time. A null data means that none is open, and TextReportAddLine and
// TextReportWrite test for it.
struct TextReport {
    std::string folder; // absolute folder of the report; empty while none is open
    DataBuffer* data = nullptr;
};

TextReport report;

// The view borrows the string's bytes, so it must not outlive s or be used after s changes.
std::string_view View(const ShortString& s) {
    return {s.text, s.length};
}

bool PlainResourceName(const ShortString& name) {
    return name.length > 0 && name.length <= 31;
}

// Percent-encodes every byte outside the unreserved set, so that blanks and non-ASCII names survive in a URL.
void AppendEncoded(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 128 up. A blank, 0x20, becomes
    // "%20". A slash is encoded too, which is why TextReportOpen handles slashes itself.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// TextReportWrite and TextReportOpen both form the name here, so the file opened is the one
// written. The 31-byte cap includes the suffix; names of up to 27 bytes keep it whole.
std::string ReportFileName(const ShortString& name) {
    std::string file = std::string(View(name)) + ".txt";
    return ShortStringToStd(ShortStringFrom(file.substr(0, 31)));
}

} // namespace

std::string BundleFolderURL() {
    return FilesExecutableFolder();
}

std::string BundleResourceURL(const ShortString& name) {
    if (!PlainResourceName(name)) return {};
    return FilesResourcePath(View(name));
}

DataBuffer* BundleReadResource(const ShortString& name) {
    std::string url = BundleResourceURL(name);
    // A refused name arrives as an empty URL and gives null without any read.
    return url.empty() ? nullptr : URLReadData(url);
}

int TextTableLookup(const DataBuffer* data, uint8_t* keyBuffer, int keyLength, int column, int capacity) {
    const uint8_t* bytes = DataBytes(data);
    size_t length = DataLength(data);
    if (!bytes || !keyBuffer || keyLength < 0 || column < 0 || capacity < 1) return 0;
    size_t line = 0;
    while (line < length) {
        size_t end = line;
        while (end < length && bytes[end] != 10)
            ++end;
        // A line matches when it begins with the key's bytes. The length test comes first so that
        // memcmp stays within the line.
        bool matches = size_t(keyLength) <= end - line && std::memcmp(bytes + line, keyBuffer, size_t(keyLength)) == 0;
        if (matches) {
            // Skip `column` fields: each byte below 32 ends one field.
            size_t at = line;
            int skipped = 0;
            while (skipped < column && at < end) {
                if (bytes[at] < 32) ++skipped;
                ++at;
            }
            // The first matching line decides: if its column is missing or empty the result is 0,
            // later lines are not tried and the key buffer still holds the key. In "K1<tab>red",
            // column 1 starts at "red" and column 2 does not exist.
            if (skipped < column || at >= end || bytes[at] < 32) return 0;
            int n = 0;
            // The key is overwritten only now that it is no longer needed. The field is cut at
            // capacity and gets no terminator, so the returned length is its only end mark. A CR
            // before the LF also ends the field.
            while (at < end && bytes[at] >= 32 && n < capacity)
                keyBuffer[n++] = bytes[at++];
            return n;
        }
        // Steps over the LF; after a last line without one, this lies past length and ends the
        // loop.
        line = end + 1;
    }
    return 0;
}

bool BundleOpenResource(const ShortString& name, const char* localization) {
    if (!PlainResourceName(name)) return false;
    std::string path = FilesLocalizedResourcePath(View(name), localization ? localization : "");
    return !path.empty() && LaunchFile(path) == kLaunchOK;
}

bool BundleOpenResourceForUILanguage(const ShortString& name) {
    uint16_t language = UILanguage();
    // The language is two letters packed into 16 bits, 'f' in the high byte and 'r' in the low
    // one. Anything but French or English opens the German resource.
    const char* localization = language == (('f' << 8) | 'r') ? "fr" : language == (('e' << 8) | 'n') ? "en" : "de";
    return BundleOpenResource(name, localization);
}

void TextReportBegin(const std::string& folder) {
    // Releases the lines of a report that is still open before the new one takes its place.
    TextReportEnd();
    report.folder = folder;
    report.data = DataCreate(1024);
}

void TextReportAddLine(const ShortString& text) {
    if (!report.data) return;
    // The text and its CR share the 255-byte limit of a line.
    DataAppendBytes(report.data, text.text, text.length);
    if (text.length < 255) {
        uint8_t cr = 13;
        DataAppendBytes(report.data, &cr, 1);
    }
}

int TextReportWrite(const ShortString& name) {
    if (!report.data || report.folder.empty()) return -1;
    // Writing does not close the report: the lines stay in memory, more can be added and a later
    // write contains them all.
    return FolderWriteFile(report.folder, ShortStringFrom(ReportFileName(name)), report.data);
}

int TextReportOpen(const ShortString& name) {
    ShortString folder;
    // The folder is needed here, so this has to be called before TextReportEnd clears it.
    if (URLGetPath(report.folder, folder, false) == 0) return -1;
    std::string url = "file://";
    std::string path = ShortStringToStd(folder) + "/" + ReportFileName(name);
    for (unsigned char c : path) {
        // Slashes stay literal because they separate the folders; encoded as "%2F" they would
        // become part of a name.
        if (c == '/')
            url += '/';
        else
            AppendEncoded(url, std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
    return LaunchURL(url);
}

void TextReportEnd() {
    report.folder.clear();
    report.data = ReleaseRef(report.data);
}
