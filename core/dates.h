// Dates and times: the packed date the program stores, the clock in seconds since 1904, dates from and to text by
// digit templates and by the ten locale patterns of the date format table, and typed dates read in the locale's
// order of day, month and year.
#pragma once

#include <cstdint>

#include "core/short_string.h"

// year << 16 | month << 8 | day; 0 means no date.
using PackedDate = uint32_t;

// Seconds between 1 January 1904 and 1 January 1970, both 00:00 UTC.
constexpr int64_t kSeconds1904To1970 = 2082844800;

// The ten date patterns (Unicode pattern letters d, M, y, E), each at most 31 bytes, chosen by a date format index.
constexpr int kDateFormatCount = 10;
extern ShortString DateFormatTable[kDateFormatCount];
// The built-in patterns the table starts with.
extern const char* const kDateFormatBuiltIn[kDateFormatCount];

// ---- Clock
uint32_t DateGetNowSeconds(); // seconds since 1 January 1904
uint32_t DateGetNowDays();    // DateGetNowSeconds() / 86400
inline uint32_t DaysSince1904() {
    return DateGetNowDays();
}
PackedDate DatePack(int year, int month, int day);
PackedDate DateGetToday();                        // in the system time zone; 0 when it cannot be had
PackedDate DateFromSeconds(uint32_t seconds1904); // today when the conversion fails or gives 0

// ---- Dates and text
// Year, month and day digit groups as files store them ("2024-05-06"); a month or day of 0 becomes 1.
PackedDate DateParseYMD(const ShortString& text);
PackedDate DateParseYMD(std::string_view text);
// Fills the letters d, m and y of a template from the right with the date's digits ("yyyy-mm-dd").
void DateFillTemplate(ShortString& templ, PackedDate date);
// A typed date, numbers taken in the order of day, month and year of table entry 0, month names recognised.
PackedDate DateParseText(const ShortString& text);
// 1-based month whose name in the current locale starts with the letters (upper case); 0 when none.
int DateMonthFromName(const ShortString& letters);
// A pattern with the same field order and the given counts of E, d, M and y letters; separators kept when asked.
ShortString DatePatternReshape(const ShortString& pattern, int countE, int countD, int countM, int countY,
                               bool keepSeparators);
// Rewrites the ten table entries from the locale's short (0-3) and full (4-9) date patterns.
void DateFormatTableFromLocale();
// Index 1 to 9 of the entry equal to the pattern, searched from 9 down; 0 when none.
int DateGetFormatIndex(const ShortString& pattern);

// ---- Formatting in the current locale; without a locale, or for a text over 255 bytes, out is left unchanged.
// Times are seconds since 1 January 1970 UTC. Index is a date format index, above 9 taken as 9.
void DateFormatAbsolute(ShortString& out, double seconds, int index);
void DateFormatText(ShortString& out, PackedDate date, int index);
// The sample date 4 January 2010 in a date format, for the choice of formats; the date argument is not used.
void DateSampleText(ShortString& out, PackedDate date, int index);
// The locale's date and time styles: 0 none, 1 short, 2 medium, 3 long, 4 full.
void DateTimeFormat(ShortString& out, double seconds, int dateStyle, int timeStyle);
void DateTimeGetNowText(ShortString& out); // now, medium date and medium time
void DateGetNowText(ShortString& out);     // today, medium date

constexpr uint16_t kCountryDefault = 0x4348; // 'CH'
