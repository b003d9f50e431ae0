// Strings, encodings and locale on ICU and iconv: the program's own Mac OS Roman table, Windows Latin 1 through
// iconv, and dates through ICU's date formatter and calendar.
#include "platform/locale.h"

#include <atomic>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include <iconv.h>
#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace {

constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x02C9, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

struct MacRomanTable {
    uint16_t unit[256];
    constexpr MacRomanTable() : unit() {
        for (int i = 0; i < 128; ++i)
            unit[i] = uint16_t(i);
        for (int i = 0; i < 128; ++i)
            unit[128 + i] = kMacRomanHigh[i];
    }
};
constexpr MacRomanTable kMacRoman;

// Byte of a code unit in Mac OS Roman, -1 when it has none. U+00AF, the common form of the macron at 0xF8, is
// accepted too so that text from elsewhere keeps its macron.
int MacRomanByteOf(uint32_t cp) {
    if (cp < 128) return int(cp);
    if (cp == 0x00AF) return 0xF8;
    for (int b = 128; b < 256; ++b) {
        if (kMacRoman.unit[b] == cp) return b;
    }
    return -1;
}

// Decodes one UTF-8 sequence at i; false for a malformed one.
bool UTF8Next(std::string_view s, size_t& i, uint32_t& cp) {
    uint8_t c = uint8_t(s[i]);
    int extra;
    if (c < 0x80) {
        cp = c;
        extra = 0;
    } else if (c >= 0xC2 && c < 0xE0) {
        cp = c & 0x1F;
        extra = 1;
    } else if (c >= 0xE0 && c < 0xF0) {
        cp = c & 0x0F;
        extra = 2;
    } else if (c >= 0xF0 && c < 0xF5) {
        cp = c & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The continuation bytes must lie inside the text.
    if (i + size_t(extra) >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
        uint8_t cc = uint8_t(s[i + k]);
        if ((cc & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return false;
    i += size_t(extra) + 1;
    return true;
}

void UTF8Append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool UTF8IsValid(std::string_view s) {
    size_t i = 0;
    uint32_t cp;
    while (i < s.size()) {
        if (!UTF8Next(s, i, cp)) return false;
    }
    return true;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts through iconv; false on any character the target lacks or any malformed input.
bool IconvConvert(const char* to, const char* from, std::string_view in, std::string& out) {
    out.clear();
    iconv_t raw = iconv_open(to, from);
    if (raw == iconv_t(-1)) return false;
    std::unique_ptr<void, IconvCloser> cd(raw);
    std::string input(in);
    char* src = input.data();
    size_t srcLeft = input.size();
    std::string buffer(input.size() * 4 + 16, '\0');
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    if (iconv(raw, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) return false;
    if (iconv(raw, nullptr, nullptr, &dst, &dstLeft) == size_t(-1)) return false;
    out.assign(buffer.data(), buffer.size() - dstLeft);
    return true;
}

std::string gLocaleOverride;

// "de_CH.UTF-8@euro" -> "de_CH"; "C" and "POSIX" -> "".
std::string LocaleIdFromPosix(const char* value) {
    if (value == nullptr) return {};
    std::string id(value);
    size_t cut = id.find_first_of(".@");
    if (cut != std::string::npos) id.resize(cut);
    if (id == "C" || id == "POSIX") return {};
    return id;
}

const char* EnvNonEmpty(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? v : nullptr;
}

std::string LanguageOf(const std::string& id) {
    size_t cut = id.find_first_of("_-");
    std::string lang = id.substr(0, cut);
    for (char& c : lang)
        c = char(std::tolower(uint8_t(c)));
    return lang;
}

struct DateFormatCloser {
    void operator()(UDateFormat* f) const { udat_close(f); }
};
using DateFormatPtr = std::unique_ptr<UDateFormat, DateFormatCloser>;

struct CalendarCloser {
    void operator()(UCalendar* c) const { ucal_close(c); }
};
using CalendarPtr = std::unique_ptr<UCalendar, CalendarCloser>;

// A formatter by pattern in the current locale; none without a locale or for a pattern ICU rejects.
DateFormatPtr OpenPatternFormatter(std::string_view pattern) {
    std::string locale = LocaleCurrent();
    if (locale.empty()) return nullptr;
    std::u16string upattern;
    if (!LocaleUTF8ToUTF16(pattern, upattern)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* f = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), nullptr, 0,
                               reinterpret_cast<const UChar*>(upattern.data()), int32_t(upattern.size()), &status);
    if (U_FAILURE(status)) {
        if (f != nullptr) udat_close(f);
        return nullptr;
    }
    return DateFormatPtr(f);
}

DateFormatPtr OpenStyleFormatter(int dateStyle, int timeStyle) {
    std::string locale = LocaleCurrent();
    if (locale.empty()) return nullptr;
    auto toICU = [](int style) {
        switch (style) {
        case kLocaleStyleShort:
            return UDAT_SHORT;
        case kLocaleStyleMedium:
            return UDAT_MEDIUM;
        case kLocaleStyleLong:
            return UDAT_LONG;
        case kLocaleStyleFull:
            return UDAT_FULL;
        default:
            return UDAT_NONE;
        }
    };
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* f = udat_open(toICU(timeStyle), toICU(dateStyle), locale.c_str(), nullptr, 0, nullptr, 0, &status);
    if (U_FAILURE(status)) {
        if (f != nullptr) udat_close(f);
        return nullptr;
    }
    return DateFormatPtr(f);
}

// Set whenever the default time zone changes: a formatter takes the zone in force when it is opened.
std::atomic<uint32_t> gTimeZoneChanges{0};

// Opening a style formatter loads the locale's symbols and builds its number formats, which costs far more than a
// format; every file header formats the time with the same styles, so the last formatter a thread opened is kept
// for its next call with the same locale, styles and time zone.
UDateFormat* KeptStyleFormatter(int dateStyle, int timeStyle) {
    struct Kept {
        std::string locale;
        int dateStyle = 0, timeStyle = 0;
        uint32_t zoneChanges = 0;
        DateFormatPtr formatter;
    };
    thread_local Kept kept;
    std::string locale = LocaleCurrent();
    if (!kept.formatter || kept.locale != locale || kept.dateStyle != dateStyle || kept.timeStyle != timeStyle ||
        kept.zoneChanges != gTimeZoneChanges) {
        kept.formatter = OpenStyleFormatter(dateStyle, timeStyle);
        kept.locale = locale;
        kept.dateStyle = dateStyle;
        kept.timeStyle = timeStyle;
        kept.zoneChanges = gTimeZoneChanges;
    }
    return kept.formatter.get();
}

CalendarPtr OpenCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* c = ucal_open(nullptr, 0, "en_US_POSIX", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status)) {
        if (c != nullptr) ucal_close(c);
        return nullptr;
    }
    return CalendarPtr(c);
}

// Opening a calendar looks up the locale's data and the default time zone, which costs far more than turning a time
// into a date; every new page stamps its dates, so the calendar a thread opened is kept for its next call while the
// time zone stays the same.
UCalendar* KeptCalendar() {
    struct Kept {
        uint32_t zoneChanges = 0;
        CalendarPtr calendar;
    };
    thread_local Kept kept;
    if (!kept.calendar || kept.zoneChanges != gTimeZoneChanges) {
        kept.calendar = OpenCalendar();
        kept.zoneChanges = gTimeZoneChanges;
    }
    return kept.calendar.get();
}

bool UCharsToUTF8(const UChar* s, int32_t n, std::string& out) {
    return LocaleUTF16ToUTF8(std::u16string_view(reinterpret_cast<const char16_t*>(s), size_t(n)), out);
}

bool FormatWith(UDateFormat* f, double seconds, std::string& out) {
    UChar buffer[512];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = udat_format(f, seconds * 1000.0, buffer, 512, nullptr, &status);
    if (U_FAILURE(status) || n > 512) return false;
    return UCharsToUTF8(buffer, n, out);
}

bool Symbols(UDateFormatSymbolType type, int first, int count, std::vector<std::string>& names) {
    names.clear();
    DateFormatPtr f = OpenStyleFormatter(kLocaleStyleFull, kLocaleStyleNone);
    if (!f) return false;
    for (int i = first; i < first + count; ++i) {
        UChar buffer[128];
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = udat_getSymbols(f.get(), type, i, buffer, 128, &status);
        std::string name;
        if (U_FAILURE(status) || n > 128 || !UCharsToUTF8(buffer, n, name)) {
            names.clear();
            return false;
        }
        names.push_back(name);
    }
    return true;
}

} // namespace

const uint16_t* LocaleMacRomanTable() {
    return kMacRoman.unit;
}

bool LocaleUTF8ToUTF16(std::string_view utf8, std::u16string& out) {
    out.clear();
    size_t i = 0;
    uint32_t cp;
    while (i < utf8.size()) {
        if (!UTF8Next(utf8, i, cp)) {
            out.clear();
            return false;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return true;
}

bool LocaleUTF16ToUTF8(std::u16string_view utf16, std::string& out) {
    out.clear();
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t cp = utf16[i];
        if (cp >= 0xD800 && cp < 0xDC00) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] >= 0xE000) {
                out.clear();
                return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp < 0xE000) {
            out.clear();
            return false;
        }
        UTF8Append(out, cp);
    }
    return true;
}

bool LocaleDecodeToUTF8(std::string_view bytes, TextEncoding encoding, std::string& out) {
    out.clear();
    switch (encoding) {
    case kTextEncodingUTF8:
        if (!UTF8IsValid(bytes)) return false;
        out.assign(bytes);
        return true;
    case kTextEncodingMacRoman:
        for (char c : bytes)
            UTF8Append(out, kMacRoman.unit[uint8_t(c)]);
        return true;
    case kTextEncodingWindowsLatin1:
        return IconvConvert("UTF-8", "WINDOWS-1252", bytes, out);
    default:
        return false;
    }
}

bool LocaleEncodeFromUTF8(std::string_view utf8, TextEncoding encoding, std::string& out) {
    out.clear();
    switch (encoding) {
    case kTextEncodingUTF8:
        if (!UTF8IsValid(utf8)) return false;
        out.assign(utf8);
        return true;
    case kTextEncodingMacRoman: {
        size_t i = 0;
        uint32_t cp;
        while (i < utf8.size()) {
            int b = UTF8Next(utf8, i, cp) ? MacRomanByteOf(cp) : -1;
            if (b < 0) {
                out.clear();
                return false;
            }
            out += char(b);
        }
        return true;
    }
    case kTextEncodingWindowsLatin1:
        if (!UTF8IsValid(utf8)) return false;
        return IconvConvert("WINDOWS-1252", "UTF-8", utf8, out);
    default:
        return false;
    }
}

std::vector<std::string> LocalePreferredLanguages() {
    std::vector<std::string> result;
    auto add = [&](const std::string& lang) {
        if (lang.size() < 2) return;
        for (const std::string& known : result) {
            if (known == lang) return;
        }
        result.push_back(lang);
    };
    const char* main = EnvNonEmpty("LC_ALL");
    if (main == nullptr) main = EnvNonEmpty("LC_MESSAGES");
    if (main == nullptr) main = EnvNonEmpty("LANG");
    std::string mainId = LocaleIdFromPosix(main);
    // The LANGUAGE list comes first whatever the main locale, even the plain "C" one, as GTK reads it for its
    // own texts: otherwise the program's texts and the toolkit's would follow different languages.
    const char* list = EnvNonEmpty("LANGUAGE");
    if (list != nullptr) {
        std::string_view rest(list);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string entry(rest.substr(0, colon));
            add(LanguageOf(LocaleIdFromPosix(entry.c_str())));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (!mainId.empty()) add(LanguageOf(mainId));
    return result;
}

namespace {
// The locale the user chose: the program's own choice, else LC_ALL, LC_TIME or LANG; empty for "C" or none.
std::string LocaleChosen() {
    if (!gLocaleOverride.empty()) return gLocaleOverride;
    const char* v = EnvNonEmpty("LC_ALL");
    if (v == nullptr) v = EnvNonEmpty("LC_TIME");
    if (v == nullptr) v = EnvNonEmpty("LANG");
    return LocaleIdFromPosix(v);
}
} // namespace

std::string LocaleCurrent() {
    std::string id = LocaleChosen();
    // A machine without a locale (the plain "C" locale) still formats dates, in the neutral POSIX form.
    return id.empty() ? std::string(kLocalePosix) : id;
}

bool LocaleStartUp() {
    return std::setlocale(LC_ALL, "") != nullptr;
}

void LocaleSetCurrent(std::string_view id) {
    gLocaleOverride = std::string(id);
}

std::string LocaleCountry() {
    std::string id = LocaleChosen();
    if (id.empty()) return {};
    char country[ULOC_COUNTRY_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = uloc_getCountry(id.c_str(), country, ULOC_COUNTRY_CAPACITY, &status);
    if (U_FAILURE(status) || n != 2) return {};
    return std::string(country, 2);
}

bool LocaleSetTimeZone(std::string_view olsonId) {
    std::u16string id;
    if (!LocaleUTF8ToUTF16(olsonId, id)) return false;
    UErrorCode status = U_ZERO_ERROR;
    ucal_setDefaultTimeZone(reinterpret_cast<const UChar*>(id.c_str()), &status);
    ++gTimeZoneChanges;
    return U_SUCCESS(status);
}

namespace {
double gFixedNow = -1;
} // namespace

void LocaleSetFixedNow(double seconds) {
    gFixedNow = seconds;
}

bool LocaleNowIsFixed() {
    return gFixedNow >= 0;
}

double LocaleNow() {
    if (gFixedNow >= 0) return gFixedNow;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool LocaleDateOfTime(double seconds, int& year, int& month, int& day) {
    // A day begins on a whole second, so every time within one second has the same date: the date of the last second
    // asked for is kept while the time zone stays the same (every page read or made asks for today's).
    struct Last {
        bool known = false;
        double second = 0;
        uint32_t zoneChanges = 0;
        int year = 0, month = 0, day = 0;
    };
    thread_local Last last;
    double second = std::floor(seconds);
    if (last.known && last.second == second && last.zoneChanges == gTimeZoneChanges) {
        year = last.year;
        month = last.month;
        day = last.day;
        return true;
    }
    UCalendar* cal = KeptCalendar();
    if (!cal) return false;
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(cal, seconds * 1000.0, &status);
    year = ucal_get(cal, UCAL_EXTENDED_YEAR, &status);
    month = ucal_get(cal, UCAL_MONTH, &status) + 1;
    day = ucal_get(cal, UCAL_DATE, &status);
    if (!U_SUCCESS(status)) return false;
    last = {true, second, gTimeZoneChanges, year, month, day};
    return true;
}

bool LocaleTimeOfDate(int year, int month, int day, double& seconds) {
    UCalendar* cal = KeptCalendar();
    if (!cal) return false;
    UErrorCode status = U_ZERO_ERROR;
    ucal_clear(cal);
    ucal_set(cal, UCAL_EXTENDED_YEAR, year);
    ucal_set(cal, UCAL_MONTH, month - 1);
    ucal_set(cal, UCAL_DATE, day);
    UDate ms = ucal_getMillis(cal, &status);
    if (U_FAILURE(status)) return false;
    seconds = ms / 1000.0;
    return true;
}

bool LocaleDatePattern(int style, std::string& pattern) {
    DateFormatPtr f = OpenStyleFormatter(style, kLocaleStyleNone);
    if (!f || style == kLocaleStyleNone) return false;
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = udat_toPattern(f.get(), false, buffer, 256, &status);
    if (U_FAILURE(status) || n > 256) return false;
    return UCharsToUTF8(buffer, n, pattern);
}

bool LocaleFormatPattern(double seconds, std::string_view pattern, std::string& out) {
    DateFormatPtr f = OpenPatternFormatter(pattern);
    return f && FormatWith(f.get(), seconds, out);
}

bool LocaleFormatStyles(double seconds, int dateStyle, int timeStyle, std::string& out) {
    if (dateStyle == kLocaleStyleNone && timeStyle == kLocaleStyleNone) return false;
    UDateFormat* f = KeptStyleFormatter(dateStyle, timeStyle);
    return f && FormatWith(f, seconds, out);
}

bool LocaleMonthNames(bool abbreviated, std::vector<std::string>& names) {
    return Symbols(abbreviated ? UDAT_SHORT_MONTHS : UDAT_MONTHS, 0, 12, names);
}
