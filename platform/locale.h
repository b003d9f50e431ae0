// Strings, encodings and the user's locale: UTF-8, UTF-16, Mac OS Roman and Windows Latin 1 conversion, the user's
// preferred languages, and date formatting, parsing and names by the locale's rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text encodings, numbered as the program's records and callers pass them.
using TextEncoding = uint32_t;
constexpr TextEncoding kTextEncodingMacRoman = 0;
constexpr TextEncoding kTextEncodingWindowsLatin1 = 0x0500;
constexpr TextEncoding kTextEncodingUTF8 = 0x08000100;

// ---- Encodings

// The program's Mac OS Roman table: 256 UTF-16 code units, one per byte (0xF8 is U+02C9, the modifier macron).
const uint16_t* LocaleMacRomanTable();

// UTF-8 to UTF-16 and back; false for malformed input (the output is then empty).
bool LocaleUTF8ToUTF16(std::string_view utf8, std::u16string& out);
bool LocaleUTF16ToUTF8(std::u16string_view utf16, std::string& out);

// Bytes in an encoding to UTF-8; false when the bytes are not valid in that encoding or it is unknown.
bool LocaleDecodeToUTF8(std::string_view bytes, TextEncoding encoding, std::string& out);
// UTF-8 to bytes in an encoding; false when the text is malformed or has a character the encoding lacks.
bool LocaleEncodeFromUTF8(std::string_view utf8, TextEncoding encoding, std::string& out);

// ---- Languages and the current locale

// Puts the process in the user's locale (LC_ALL, the LC_* variables and LANG), as the toolkit does when it starts:
// messages of the system libraries and the toolkit's own texts follow it. The program's file readers and writers
// never depend on it. False when the environment names a locale the system does not have (the process then stays
// in the "C" locale).
bool LocaleStartUp();

// The user's preferred languages as two-letter codes, best first, without repeats: the list in LANGUAGE, then the
// language of the first of LC_ALL, LC_MESSAGES and LANG that is set. A "C" or "POSIX" locale names no language.
std::vector<std::string> LocalePreferredLanguages();

// The locale that dates are formatted in, as an ICU id such as "de_CH": from LC_ALL, LC_TIME or LANG, unless a
// test or the program set one with LocaleSetCurrent. The neutral kLocalePosix when none is set or it is "C" or
// "POSIX".
constexpr char kLocalePosix[] = "en_US_POSIX";
std::string LocaleCurrent();
void LocaleSetCurrent(std::string_view id); // an empty id returns to the environment's locale
// The chosen locale's two-letter country code in capitals; empty when it names none or none is chosen.
std::string LocaleCountry();

// The system time zone used for dates; tests may change it with an Olson id such as "America/Los_Angeles".
bool LocaleSetTimeZone(std::string_view olsonId);

// ---- Dates. Times are seconds since 1 January 1970 00:00 UTC.

double LocaleNow();
// From then on LocaleNow answers this moment (a negative one returns to the clock): what a program writes that
// must come out the same byte for byte, whenever it is made, is made at one fixed moment.
void LocaleSetFixedNow(double seconds);
// True while LocaleNow answers a fixed moment.
bool LocaleNowIsFixed();
// The calendar day of a moment in the system time zone; false when it cannot be had.
bool LocaleDateOfTime(double seconds, int& year, int& month, int& day);
// 00:00:00 of a calendar day in the system time zone.
bool LocaleTimeOfDate(int year, int month, int day, double& seconds);

// Formatter styles, as the date and time style arguments number them.
constexpr int kLocaleStyleNone = 0;
constexpr int kLocaleStyleShort = 1;
constexpr int kLocaleStyleMedium = 2;
constexpr int kLocaleStyleLong = 3;
constexpr int kLocaleStyleFull = 4;

// The current locale's date pattern of a style (short to full), in Unicode pattern letters.
bool LocaleDatePattern(int style, std::string& pattern);
// A moment as text by a Unicode date pattern, in the current locale and the system time zone.
bool LocaleFormatPattern(double seconds, std::string_view pattern, std::string& out);
// A moment as text in the locale's date and time styles (kLocaleStyleNone leaves that part out).
bool LocaleFormatStyles(double seconds, int dateStyle, int timeStyle, std::string& out);
// The month names (12, January first) or day names (7, Sunday first) of the current locale as a date formatter
// writes them in running text; abbreviated when asked.
bool LocaleMonthNames(bool abbreviated, std::vector<std::string>& names);
