// Locale layer: the user's languages from the environment, the current locale and its country, the date order,
// names and styles, and UTF-8/UTF-16 conversion at its edges.
#include "platform/locale.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the locale functions by changing what they depend on, namely environment variables, the
// override of LocaleSetCurrent and the zone of LocaleSetTimeZone, and comparing their answers.
// This state belongs to the whole process, so a test sets what it needs first and resets what
// later tests could trip over. The order of the date cases matters: a row follows one with another
// locale, style, zone or second, so an answer kept too long shows as a wrong one.
struct EnvCase {
    const char* name;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::vector<std::string> languages;
};

// Null means that the variable must be absent, which is not the same as an empty value. The last
// argument of setenv lets a new value replace that of the case before.
void SetOrUnset(const char* name, const char* value) {
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(LocalePreferredLanguages, FromTheEnvironmentInOrder) {
    // The expected entries are bare language codes in order of preference. With LANGUAGE
    // "en:en_GB" and LANG "en_US.UTF-8", the three sources all come down to "en", which is listed
    // once.
    const EnvCase cases[] = {
        {"LANGUAGE list first", "fr_CH:de:en", nullptr, nullptr, "en_US.UTF-8", {"fr", "de", "en"}},
        {"LC_ALL wins over LANG", nullptr, "de_AT.UTF-8", nullptr, "fr_FR.UTF-8", {"de"}},
        {"LC_MESSAGES before LANG", nullptr, nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", {"fr"}},
        {"repeats dropped", "en:en_GB", nullptr, nullptr, "en_US.UTF-8", {"en"}},
        {"C locale: LANGUAGE still counts", "fr", "C", nullptr, nullptr, {"fr"}},
        {"C.UTF-8 locale: LANGUAGE still counts", "fr:de", nullptr, nullptr, "C.UTF-8", {"fr", "de"}},
        {"C locale alone: no language", nullptr, nullptr, nullptr, "C.UTF-8", {}},
        {"C entries in LANGUAGE skipped", "C:de", nullptr, nullptr, "fr_FR.UTF-8", {"de", "fr"}},
        {"POSIX", nullptr, nullptr, nullptr, "POSIX", {}},
        {"modifier and codeset cut", nullptr, nullptr, nullptr, "de_DE.ISO-8859-15@euro", {"de"}},
        {"nothing set", nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const EnvCase& c : cases) {
        // The four variables are written or cleared together, because a leftover LC_ALL from an
        // earlier case would outrank the LANG under test.
        SetOrUnset("LANGUAGE", c.language);
        SetOrUnset("LC_ALL", c.lcAll);
        SetOrUnset("LC_MESSAGES", c.lcMessages);
        SetOrUnset("LANG", c.lang);
        EXPECT_EQ(LocalePreferredLanguages(), c.languages) << c.name;
    }
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        unsetenv(name);
}

TEST(LocaleCurrent, OverrideEnvironmentAndCountry) {
    setenv("LC_TIME", "fr_BE.UTF-8", 1);
    // LC_ALL outranks LC_TIME, so a value inherited from the shell would hide the fr_BE set above.
    unsetenv("LC_ALL");
    EXPECT_EQ(LocaleCurrent(), "fr_BE");
    EXPECT_EQ(LocaleCountry(), "BE");
    // LC_TIME still says fr_BE here, so the checks show that the override wins over the
    // environment.
    LocaleSetCurrent("de_CH");
    EXPECT_EQ(LocaleCurrent(), "de_CH");
    EXPECT_EQ(LocaleCountry(), "CH");
    LocaleSetCurrent("en");
    // A locale without a territory gives an empty country; it must not fall back to the BE of the
    // environment.
    EXPECT_EQ(LocaleCountry(), "");
    LocaleSetCurrent("");
    unsetenv("LC_TIME");
}

TEST(LocaleDates, MonthNamesAndStylesPerLanguage) {
    struct Case {
        const char* locale;
        const char* may;
        const char* medium;
    } cases[] = {
        {"de_DE", "Mai", "06.05.2024"},
        {"en_US", "May", "May 6, 2024"},
        {"fr_FR", "mai", "6 mai 2024"},
        {"ja_JP", "5月", "2024/05/06"},
    };
    // The moment checked below is midnight in UTC, so the zone has to be set before the date is
    // converted.
    ASSERT_TRUE(LocaleSetTimeZone("UTC"));
    double seconds = 0;
    // The sixth of May keeps day and month apart: a swapped order would read 05.06.2024.
    ASSERT_TRUE(LocaleTimeOfDate(2024, 5, 6, seconds));
    // 19849 days of 86400 seconds since the start of 1970.
    EXPECT_EQ(seconds, 1714953600.0);
    for (const Case& c : cases) {
        LocaleSetCurrent(c.locale);
        std::vector<std::string> months;
        ASSERT_TRUE(LocaleMonthNames(false, months));
        ASSERT_EQ(months.size(), 12u);
        // The list counts months from 0 while LocaleTimeOfDate counts them from 1, so May is 4
        // here and 5 above.
        EXPECT_EQ(months[4], c.may) << c.locale;
        std::string text;
        ASSERT_TRUE(LocaleFormatStyles(seconds, kLocaleStyleMedium, kLocaleStyleNone, text));
        EXPECT_EQ(text, c.medium) << c.locale;
    }
    LocaleSetCurrent("en_US");
    std::string text;
    // With neither a date nor a time asked for, the call must report failure and not succeed with
    // an empty text.
    EXPECT_FALSE(LocaleFormatStyles(seconds, kLocaleStyleNone, kLocaleStyleNone, text));
    LocaleSetCurrent("");
}

TEST(LocaleDates, FormatsFollowEachChangeOfLocaleStyleAndTimeZone) {
    // The same moment formatted again after each change: nothing of an earlier call's set-up may carry over.
    ASSERT_TRUE(LocaleSetTimeZone("UTC"));
    double seconds = 0;
    ASSERT_TRUE(LocaleTimeOfDate(2024, 5, 6, seconds));
    // Tokyo is nine hours ahead, so there it is 08:30 on 7 May.
    seconds += 23.5 * 3600; // 23:30 UTC, already the next day in Tokyo
    struct Case {
        const char* locale;
        const char* zone;
        int dateStyle, timeStyle;
        const char* expected;
    } cases[] = {
        {"en_US", "UTC", kLocaleStyleMedium, kLocaleStyleNone, "May 6, 2024"},
        {"en_US", "Asia/Tokyo", kLocaleStyleMedium, kLocaleStyleNone, "May 7, 2024"},
        {"en_US", "Asia/Tokyo", kLocaleStyleShort, kLocaleStyleNone, "5/7/24"},
        {"en_US", "UTC", kLocaleStyleShort, kLocaleStyleNone, "5/6/24"},
        {"de_DE", "UTC", kLocaleStyleNone, kLocaleStyleShort, "23:30"},
        {"de_DE", "Asia/Tokyo", kLocaleStyleNone, kLocaleStyleShort, "08:30"},
        {"de_DE", "Asia/Tokyo", kLocaleStyleMedium, kLocaleStyleNone, "07.05.2024"},
    };
    for (const Case& c : cases) {
        LocaleSetCurrent(c.locale);
        ASSERT_TRUE(LocaleSetTimeZone(c.zone));
        std::string text;
        ASSERT_TRUE(LocaleFormatStyles(seconds, c.dateStyle, c.timeStyle, text)) << c.zone;
        EXPECT_EQ(text, c.expected) << c.locale << " " << c.zone << " " << c.dateStyle << " " << c.timeStyle;
    }
    ASSERT_TRUE(LocaleSetTimeZone("UTC"));
    LocaleSetCurrent("");
}

TEST(LocaleDates, TheDateOfAMomentFollowsTheSecondAndEachChangeOfTimeZone) {
    // Asked again and again within one second (as every page read asks for today), across midnight and after the
    // zone changed: no earlier answer may be given for another second or zone.
    ASSERT_TRUE(LocaleSetTimeZone("UTC"));
    double midnight = 0;
    ASSERT_TRUE(LocaleTimeOfDate(2024, 5, 7, midnight));
    struct Case {
        const char* zone;
        double seconds;
        int day;
    } cases[] = {
        {"UTC", midnight - 0.9, 6},        {"UTC", midnight - 0.1, 6}, {"UTC", midnight, 7},
        {"UTC", midnight + 0.5, 7},        {"UTC", midnight - 0.5, 6}, {"America/New_York", midnight - 0.5, 6},
        {"Asia/Tokyo", midnight - 0.5, 7}, {"UTC", midnight - 0.5, 6}, {"UTC", midnight - 12 * 3600.0, 6},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LocaleSetTimeZone(c.zone));
        int year = 0, month = 0, day = 0;
        // A fraction must be cut downwards: midnight - 0.1 still belongs to the 6th, and rounding
        // to the nearest second would give the 7th.
        ASSERT_TRUE(LocaleDateOfTime(c.seconds, year, month, day));
        // The date is packed into one number, 2024-05-06 as 20240506, so year and month are
        // compared as well. Half a second before midnight UTC it is 19:59 on the 6th in New York
        // and 08:59 on the 7th in Tokyo.
        EXPECT_EQ(year * 10000 + month * 100 + day, 20240500 + c.day) << c.zone << " " << c.seconds - midnight;
    }
    ASSERT_TRUE(LocaleSetTimeZone("UTC"));
}

TEST(LocaleUTF, ConversionsRejectBrokenInput) {
    struct Case {
        const char* name;
        std::string utf8;
        bool valid;
        // Counts 16-bit units, not characters or bytes: the euro sign's three bytes become one
        // unit, and the four bytes of a character outside the BMP become a surrogate pair.
        size_t units;
    } cases[] = {
        {"ASCII", "abc", true, 3},
        {"euro", "\xE2\x82\xAC", true, 1},
        {"outside the BMP", "\xF0\x9F\x94\x8C", true, 2},
        {"cut sequence", "a\xE2\x82", false, 0},
        {"lone continuation", "\x80", false, 0},
        {"surrogate encoded", "\xED\xA0\x80", false, 0},
        {"overlong", "\xE0\x80\xAF", false, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, 0},
    };
    for (const Case& c : cases) {
        std::u16string units;
        EXPECT_EQ(LocaleUTF8ToUTF16(c.utf8, units), c.valid) << c.name;
        // A failed conversion must leave nothing behind, not even the valid "a" that comes before
        // the cut sequence.
        EXPECT_EQ(units.size(), c.units) << c.name;
        if (c.valid) {
            std::string back;
            ASSERT_TRUE(LocaleUTF16ToUTF8(units, back));
            EXPECT_EQ(back, c.utf8) << c.name;
        }
    }
    std::string out;
    EXPECT_FALSE(LocaleUTF16ToUTF8(std::u16string(1, char16_t(0xD800)), out)) << "lone high surrogate";
    EXPECT_FALSE(LocaleUTF16ToUTF8(std::u16string(1, char16_t(0xDC00)), out)) << "lone low surrogate";
}

} // namespace
