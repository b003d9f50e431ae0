// Dates and times: packed dates, the 1904 clock, digit templates of files, locale patterns of the date format table
// and the reading of typed dates.
#include "core/dates.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/locale.h"

// Converts between packed dates, seconds and text. A packed date holds the year above bit 16, the
// month in the next byte and the day in the lowest, so packed dates compare in calendar order.
// This table of patterns drives both directions: the formatters look up a pattern by index, and
// DateParseText takes the order of day, month and year from entry 0. It must therefore be filled
// before either is used. When formatting fails, the output string keeps its old content.
ShortString DateFormatTable[kDateFormatCount];

const char* const kDateFormatBuiltIn[kDateFormatCount] = {
    "d.M.yy",    "dd.MM.yy",    "d.M.yyyy",     "dd.MM.yyyy",     "MMM yyyy",
    "MMMM yyyy", "d. MMM yyyy", "d. MMMM yyyy", "EE d. MMM yyyy", "EEEE, d. MMMM yyyy",
};

namespace {

constexpr int kPatternMax = 31;

inline uint8_t ByteAt(const ShortString& s, int i) {
    return uint8_t(s.text[i]);
}

int DateIndexClamp(int index) {
    return std::clamp(index, 0, kDateFormatCount - 1);
}

// Sets out only when the text fits into a short string.
void DateSetOut(ShortString& out, const std::string& text) {
    if (text.size() <= 255) out = ShortStringFrom(text);
}

} // namespace

// Rounds down to whole seconds and moves the origin from 1970 to 1904. The unsigned 32-bit result
// lasts until February 2040.
uint32_t DateGetNowSeconds() {
    return uint32_t(int64_t(std::floor(LocaleNow())) + kSeconds1904To1970);
}

uint32_t DateGetNowDays() {
    return DateGetNowSeconds() / 86400u;
}

// 4 January 2010 gives 0x07DA0104. Nothing is checked here: a day of 300 would carry 1 into the
// month, so callers limit the parts first.
PackedDate DatePack(int year, int month, int day) {
    return (uint32_t(year) << 16) + (uint32_t(month) << 8) + uint32_t(day);
}

PackedDate DateGetToday() {
    int y, m, d;
    if (!LocaleDateOfTime(LocaleNow(), y, m, d)) return 0;
    return DatePack(y, m, d);
}

PackedDate DateFromSeconds(uint32_t seconds1904) {
    int y, m, d;
    PackedDate date = 0;
    // Widened to 64 bits before subtracting, because moments before 1970 become negative.
    if (LocaleDateOfTime(double(int64_t(seconds1904) - kSeconds1904To1970), y, m, d)) date = DatePack(y, m, d);
    // A time the locale cannot split gives today's date instead.
    return date != 0 ? date : DateGetToday();
}

// Reads up to three digit groups as year, month and day, each single non-digit ending a group. Two
// separators in a row therefore leave an empty field: "2010--5" becomes 5 January 2010.
PackedDate DateParseYMD(std::string_view text) {
    uint32_t field[3] = {0, 0, 0};
    int current = 0;
    for (size_t i = 0; i < text.size() && current < 3; ++i) {
        uint8_t c = uint8_t(text[i]);
        if (c >= '0' && c <= '9') {
            // Bounded so that a run of digits in a damaged file cannot overflow.
            if (field[current] < 100000000u) field[current] = field[current] * 10u + (c - '0');
        } else {
            ++current;
        }
    }
    uint32_t year = std::min<uint32_t>(field[0], 0xFFFF);
    // A missing or zero month or day becomes 1 and larger values are held at 12 and 31, so
    // "2010-13-40" gives 31 December 2010. The length of the month is not considered.
    uint32_t month = field[1] == 0 ? 1 : std::min<uint32_t>(field[1], 12);
    uint32_t day = field[2] == 0 ? 1 : std::min<uint32_t>(field[2], 31);
    return DatePack(int(year), int(month), int(day));
}

PackedDate DateParseYMD(const ShortString& text) {
    return DateParseYMD(ShortStringView(text));
}

void DateFillTemplate(ShortString& templ, PackedDate date) {
    // The signed comparison rejects 0 and also packed years from 32768 up, whose top bit is set.
    if (int32_t(date) < 1 || templ.length == 0) return;
    uint32_t year = date >> 16;
    uint32_t month = (date >> 8) & 0xFF;
    uint32_t day = date & 0xFF;
    // Working from the right, each letter takes the lowest digit left in its part. For 2010, "yy"
    // becomes 10 and "yyyy" 2010; surplus letters become 0.
    for (int i = templ.length - 1; i >= 0; --i) {
        uint32_t* part = nullptr;
        switch (ByteAt(templ, i)) {
        case 'd':
            part = &day;
            break;
        case 'm':
            part = &month;
            break;
        case 'y':
            part = &year;
            break;
        default:
            continue;
        }
        templ.text[i] = char('0' + *part % 10);
        *part /= 10;
    }
}

// Rebuilds a pattern with the given number of letters per field, keeping the field order and, if
// asked, the separators. A count of 0 drops the field: "dd.MM.yy" with 0, 1, 1, 4 becomes
// "d.M.yyyy".
ShortString DatePatternReshape(const ShortString& pattern, int countE, int countD, int countM, int countY,
                               bool keepSeparators) {
    std::string result;
    int counts[4] = {countE, countD, countM, countY};
    constexpr char kLetters[4] = {'E', 'd', 'M', 'y'};
    for (int i = 0; i < pattern.length; ++i) {
        char c = pattern.text[i];
        if (c == '\'') {
            // Quoted literal text (a French "'de'" or a quoted quote) is copied whole, never read as fields.
            int end = i + 1;
            while (end < pattern.length && pattern.text[end] != '\'')
                ++end;
            // An unclosed quote runs to the end of the pattern, so the length copied is capped
            // there.
            if (keepSeparators && !result.empty())
                result.append(pattern.text + i, size_t(std::min(end + 1, int(pattern.length)) - i));
            i = end;
            continue;
        }
        const char* letter = std::find(kLetters, kLetters + 4, c);
        if (letter != kLetters + 4) {
            int& count = counts[letter - kLetters];
            result.append(size_t(std::max(count, 0)), c);
            // The first letter of a run writes the whole field; with the count at zero the
            // remaining letters write nothing.
            count = 0;
            continue;
        }
        // Separators before the first written field are dropped, so removing the weekday from
        // "EEEE, d. MMMM y" leaves no leading comma.
        if (keepSeparators && !result.empty()) result += c;
    }
    if (result.size() > size_t(kPatternMax)) result.resize(kPatternMax);
    ShortString s;
    PStringAppend(s, result);
    return s;
}

// Derives entries 0 to 3 from the short pattern and 4 to 9 from the full one, varying only the
// letter counts. If a pattern is unavailable, its entries stay as they were.
void DateFormatTableFromLocale() {
    std::string shortPattern;
    if (LocaleDatePattern(kLocaleStyleShort, shortPattern)) {
        ShortString s = ShortStringFrom(shortPattern);
        DateFormatTable[0] = DatePatternReshape(s, 0, 1, 1, 2, true);
        DateFormatTable[1] = DatePatternReshape(s, 0, 2, 2, 2, true);
        DateFormatTable[2] = DatePatternReshape(s, 0, 1, 1, 4, true);
        DateFormatTable[3] = DatePatternReshape(s, 0, 2, 2, 4, true);
    }
    std::string fullPattern;
    if (LocaleDatePattern(kLocaleStyleFull, fullPattern)) {
        ShortString f = ShortStringFrom(fullPattern);
        DateFormatTable[4] = DatePatternReshape(f, 0, 0, 3, 4, true);
        DateFormatTable[5] = DatePatternReshape(f, 0, 0, 4, 4, true);
        DateFormatTable[6] = DatePatternReshape(f, 0, 1, 3, 4, true);
        DateFormatTable[7] = DatePatternReshape(f, 0, 1, 4, 4, true);
        DateFormatTable[8] = DatePatternReshape(f, 2, 1, 3, 4, true);
        DateFormatTable[9] = DatePatternReshape(f, 4, 1, 4, 4, true);
    }
}

// Searches from the end, so of equal patterns the highest index wins. Index 0 is the answer both
// for entry 0 and for an unknown pattern.
int DateGetFormatIndex(const ShortString& pattern) {
    ShortString cut = PStringLeft(pattern, kPatternMax);
    for (int i = kDateFormatCount - 1; i >= 1; --i) {
        if (PStringEqual(DateFormatTable[i], cut)) return i;
    }
    return 0;
}

int DateMonthFromName(const ShortString& letters) {
    std::vector<std::string> names;
    if (!LocaleMonthNames(false, names)) return 0;
    for (size_t m = 0; m < names.size(); ++m) {
        if (names[m].size() > size_t(kPatternMax)) continue;
        // The name is cut to the typed length and capitalised, so letters must arrive in capitals
        // and any beginning matches. The first month that fits wins: in English, "MAR" gives 3.
        ShortString name = PStringUpperCase(PStringLeft(ShortStringFrom(names[m]), letters.length));
        if (PStringEqual(name, letters)) return int(m) + 1;
    }
    return 0;
}

PackedDate DateParseText(const ShortString& text) {
    // One letter per field and no separators leaves just the order, such as "dMy". If a field is
    // missing from the pattern, the order is unknown and typed numbers are ignored.
    ShortString order = PStringLeft(DatePatternReshape(DateFormatTable[0], 0, 1, 1, 1, false), 15);
    static constexpr const char* kKnownOrders[] = {"dMy", "Mdy", "yMd", "Myd", "dyM", "ydM"};
    bool known = false;
    for (const char* k : kKnownOrders)
        known = known || ShortStringView(order) == k;

    uint32_t day = 0, month = 0, year = 0;
    auto fieldOf = [&](char letter) -> uint32_t& { return letter == 'd' ? day : (letter == 'M' ? month : year); };
    uint32_t number = 0;
    ShortString letters;

    auto endOfGroup = [&]() {
        if (number > 0) {
            if (known) {
                // A number goes to the first field in the order that is still 0, or to the last
                // field when all are filled. With "dMy", "4. Mar 10" sets day 4, then month 3 by
                // name, so 10 skips the month and becomes the year.
                uint32_t* target = &fieldOf(order.text[2]);
                for (int k = 0; k < 3; ++k) {
                    if (fieldOf(order.text[k]) == 0) {
                        target = &fieldOf(order.text[k]);
                        break;
                    }
                }
                *target = number;
            }
        } else if (letters.length >= 3 && month == 0) {
            month = uint32_t(DateMonthFromName(letters));
            letters.length = 0;
        }
        number = 0;
    };

    for (int i = 0; i < text.length; ++i) {
        uint8_t c = ByteAt(text, i);
        if (c >= '0' && c <= '9') {
            if (number < 100000000u) number = number * 10u + (c - '0');
        } else if (c >= 'A') {
            // Bytes from 'A' upward count as letters, accented ones included, but only a to z are
            // capitalised. Lower non-digit bytes end a group.
            if (letters.length < 31) PStringAppendChar(letters, (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c);
        } else {
            endOfGroup();
        }
    }
    // The last group has no separator behind it and must be closed here.
    endOfGroup();

    // Two-digit years belong to this century, so 99 becomes 2099 and a missing year 2000. A
    // missing day or month stays 0, unlike in DateParseYMD.
    if (year < 100) year += 2000;
    // The packed form holds day and month in 8 bits and the year in 16; larger typed numbers are held at the top.
    return DatePack(int(std::min<uint32_t>(year, 0xFFFF)), int(std::min<uint32_t>(month, 0xFF)),
                    int(std::min<uint32_t>(day, 0xFF)));
}

void DateFormatAbsolute(ShortString& out, double seconds, int index) {
    std::string text;
    if (LocaleFormatPattern(seconds, ShortStringView(DateFormatTable[DateIndexClamp(index)]), text))
        DateSetOut(out, text);
}

void DateFormatText(ShortString& out, PackedDate date, int index) {
    double seconds;
    // The month is read from four bits and the day from five, enough for 12 and 31.
    if (LocaleTimeOfDate(int(date >> 16), int((date >> 8) & 0x0F), int(date & 0x1F), seconds))
        DateFormatAbsolute(out, seconds, index);
}

// Ignores the date passed and shows 4 January 2010, whose single digits reveal leading zeros:
// 4.1.10 against 04.01.10 with the first two built-in patterns.
void DateSampleText(ShortString& out, PackedDate, int index) {
    DateFormatText(out, DatePack(2010, 1, 4), index);
}

void DateTimeFormat(ShortString& out, double seconds, int dateStyle, int timeStyle) {
    std::string text;
    if (LocaleFormatStyles(seconds, dateStyle, timeStyle, text)) DateSetOut(out, text);
}

void DateTimeGetNowText(ShortString& out) {
    DateTimeFormat(out, LocaleNow(), kLocaleStyleMedium, kLocaleStyleMedium);
}

void DateGetNowText(ShortString& out) {
    DateTimeFormat(out, LocaleNow(), kLocaleStyleMedium, kLocaleStyleNone);
}
