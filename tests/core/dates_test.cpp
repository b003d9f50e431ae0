// Dates: packing, the file form, digit templates, the ten locale patterns and typed dates read in the locale's
// order, in German, English and French.
#include "core/dates.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/locale.h"

namespace {

ShortString S(std::string_view s) {
    return ShortStringFrom(s);
}
std::string T(const ShortString& s) {
    return ShortStringToStd(s);
}

// Sets a locale and time zone for one test and puts the built-in table back afterwards.
class DatesInLocale : public ::testing::Test {
protected:
    void Use(const char* locale) {
        LocaleSetCurrent(locale);
        for (int i = 0; i < kDateFormatCount; ++i)
            DateFormatTable[i] = S(kDateFormatBuiltIn[i]);
    }
    void SetUp() override { LocaleSetTimeZone("Europe/Berlin"); }
    void TearDown() override {
        LocaleSetCurrent("");
        LocaleSetTimeZone("UTC");
        for (int i = 0; i < kDateFormatCount; ++i)
            DateFormatTable[i] = S(kDateFormatBuiltIn[i]);
    }
};

TEST(DatePack, FieldsInTheirBytes) {
    EXPECT_EQ(DatePack(2024, 5, 6), 0x07E80506u);
    EXPECT_EQ(DatePack(0, 1, 1), 0x0101u);
}

TEST(DateParseYMD, ReadsTheFileForm) {
    struct Case {
        const char* text;
        PackedDate date;
    } cases[] = {
        {"2024-05-06", DatePack(2024, 5, 6)},
        {"2024-13-00", DatePack(2024, 12, 1)},
        {"2024", DatePack(2024, 1, 1)},
        {"", DatePack(0, 1, 1)},
        {"2024--06", DatePack(2024, 1, 6)}, // two separators skip the month
        {"2024-05-06-99", DatePack(2024, 5, 6)},
        {"2024-5-77", DatePack(2024, 5, 31)},
        {"99999999999-1-1", DatePack(0xFFFF, 1, 1)}, // a damaged year cannot spill into month and day
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateParseYMD(S(c.text)), c.date) << c.text;
}

TEST(DateFillTemplate, FillsLettersFromTheRight) {
    struct Case {
        const char* templ;
        PackedDate date;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd", DatePack(2024, 5, 6), "2024-05-06"},
        {"dd.mm.yy", DatePack(2024, 5, 6), "06.05.24"},
        {"yyyy-mm-dd", 0, "yyyy-mm-dd"},
        {"", DatePack(2024, 5, 6), ""},
        {"d/m", DatePack(2024, 12, 31), "1/2"},
    };
    for (const Case& c : cases) {
        ShortString t = S(c.templ);
        DateFillTemplate(t, c.date);
        EXPECT_EQ(T(t), c.expected) << c.templ;
    }
}

TEST(DatePatternReshape, KeepsTheOrderWithNewCounts) {
    struct Case {
        const char* pattern;
        int e, d, m, y;
        bool separators;
        const char* expected;
    } cases[] = {
        {"EEEE, d. MMMM y", 0, 0, 3, 4, true, "MMM yyyy"},
        {"EEEE, d. MMMM y", 2, 1, 3, 4, true, "EE, d. MMM yyyy"},
        {"d.M.yy", 0, 1, 1, 1, false, "dMy"},
        {"M/d/yy", 0, 1, 1, 1, false, "Mdy"},
        {"y-MM-dd", 0, 2, 2, 4, true, "yyyy-MM-dd"},
        {"EEEE, d. MMMM y", 0, 0, 0, 0, true, ""},
        {"EEEE d 'de' MMMM 'de' y", 0, 1, 4, 4, true, "d 'de' MMMM 'de' yyyy"},
        {"EEEE, d. MMMM y", 20, 1, 10, 4, true, "EEEEEEEEEEEEEEEEEEEE, d. MMMMMM"}, // cut at 31 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(T(DatePatternReshape(S(c.pattern), c.e, c.d, c.m, c.y, c.separators)), c.expected) << c.pattern;
}

TEST_F(DatesInLocale, ParseTextFollowsTheOrderOfEntryZero) {
    Use("de_DE");
    struct Case {
        const char* entry0;
        const char* text;
        PackedDate date;
    } cases[] = {
        {"d.M.yy", "5.6.24", DatePack(2024, 6, 5)},
        {"d.M.yy", "5 Mai 2024", DatePack(2024, 5, 5)},
        {"d.M.yy", "Mai 5 2024", DatePack(2024, 5, 5)}, // a month taken from its name is skipped
        {"d.M.yy", "6.5.", DatePack(2000, 5, 6)},
        {"d.M.yy", "", DatePack(2000, 0, 0)},
        {"d.M.yy", "5Mai", DatePack(2000, 0, 5)},    // letters do not end the number
        {"d.M.yy", "Ma 5", DatePack(2000, 0, 5)},    // fewer than three letters name no month
        {"d.M.yy", "1.2.3.4", DatePack(2004, 2, 1)}, // further numbers replace the last field
        {"M/d/yy", "12/31/99", DatePack(2099, 12, 31)},
        {"yy-MM-dd", "24-05-06", DatePack(2024, 5, 6)},
        {"M/y/d", "5/2024/6", DatePack(2024, 5, 6)},
        {"d/y/M", "6/2024/5", DatePack(2024, 5, 6)},
        {"y/d/M", "2024/6/5", DatePack(2024, 5, 6)},
        {"d.M", "5.6.24", DatePack(2000, 0, 0)},     // an order without year reads no numbers
        {"d.M.yy", "0.6.24", DatePack(2000, 24, 6)}, // a zero is no number, so the later ones move up a field
        {"d.M.yy", "300.400.24", DatePack(2024, 255, 255)},
    };
    for (const Case& c : cases) {
        DateFormatTable[0] = S(c.entry0);
        EXPECT_EQ(DateParseText(S(c.text)), c.date) << c.entry0 << ": " << c.text;
    }
}

TEST_F(DatesInLocale, MonthNamesOfEachLanguage) {
    struct Case {
        const char* locale;
        const char* letters;
        int month;
    } cases[] = {
        {"de_DE", "MÄRZ", 0}, // only ASCII letters are upper-cased
        {"de_DE", "MÄR", 0},        {"de_DE", "DEZ", 12}, {"en_US", "MAY", 5}, {"en_US", "SEPTEMBER", 9},
        {"en_US", "SEPTEMBERX", 0}, {"fr_FR", "JUIL", 7}, {"fr_FR", "JUI", 6}, // the first month whose name begins so
        {"fr_FR", "XYZ", 0},
    };
    for (const Case& c : cases) {
        Use(c.locale);
        EXPECT_EQ(DateMonthFromName(S(c.letters)), c.month) << c.locale << " " << c.letters;
    }
}

TEST_F(DatesInLocale, TableFromLocaleGivesEachLanguageItsOrder) {
    struct Case {
        const char* locale;
        const char* entry0;
        const char* entry3;
        const char* entry5;
        const char* entry9;
    } cases[] = {
        {"de_DE", "d.M.yy", "dd.MM.yyyy", "MMMM yyyy", "EEEE, d. MMMM yyyy"},
        {"en_US", "M/d/yy", "MM/dd/yyyy", "MMMM , yyyy", "EEEE, MMMM d, yyyy"}, // separators of a dropped day stay
        {"fr_FR", "d/M/yy", "dd/MM/yyyy", "MMMM yyyy", "EEEE d MMMM yyyy"},
    };
    for (const Case& c : cases) {
        Use(c.locale);
        DateFormatTableFromLocale();
        EXPECT_EQ(T(DateFormatTable[0]), c.entry0) << c.locale;
        EXPECT_EQ(T(DateFormatTable[3]), c.entry3) << c.locale;
        EXPECT_EQ(T(DateFormatTable[5]), c.entry5) << c.locale;
        EXPECT_EQ(T(DateFormatTable[9]), c.entry9) << c.locale;
        EXPECT_EQ(DateGetFormatIndex(DateFormatTable[9]), 9);
        EXPECT_EQ(DateGetFormatIndex(DateFormatTable[0]), 0) << "entry 0 is never reported";
        EXPECT_EQ(DateGetFormatIndex(S("no such pattern")), 0);
    }
}

// Every pattern of the table writes 6 May 2024 with its year, and the program's own reader gets the day back from
// the numeric patterns and from the patterns with full month names.
TEST_F(DatesInLocale, EveryPatternFormatsAndParsesTheSameDay) {
    const PackedDate day = DatePack(2024, 5, 6);
    for (const char* locale : {"de_DE", "en_US", "fr_FR"}) {
        Use(locale);
        DateFormatTableFromLocale();
        for (int index = 0; index < kDateFormatCount; ++index) {
            ShortString text = S("unchanged");
            DateFormatText(text, day, index);
            ASSERT_NE(T(text), "unchanged") << locale << " " << index;
            EXPECT_NE(T(text).find("24"), std::string::npos) << locale << " " << index << ": " << T(text);
            // The program's reader needs a day and a month; German two-letter weekdays ("Mo.") stay in its letter
            // buffer and spoil the month name that follows.
            bool german = std::string_view(locale) == "de_DE";
            if (index <= 3 || index == 6 || index == 7 || index == 9 || (index == 8 && !german)) {
                EXPECT_EQ(DateParseText(text), day) << locale << " " << index << ": " << T(text);
            }
        }
    }
}

TEST_F(DatesInLocale, FormattedDayIsTheSameInEveryTimeZone) {
    Use("en_US");
    DateFormatTable[3] = S("yyyy-MM-dd");
    for (const char* zone : {"Pacific/Honolulu", "America/Los_Angeles", "UTC", "Asia/Tokyo", "Pacific/Kiritimati"}) {
        ASSERT_TRUE(LocaleSetTimeZone(zone));
        ShortString text;
        DateFormatText(text, DatePack(2024, 5, 6), 3);
        EXPECT_EQ(T(text), "2024-05-06") << zone;
        ShortString sample;
        DateSampleText(sample, 0, 3);
        EXPECT_EQ(T(sample), "2010-01-04") << zone;
    }
}

TEST_F(DatesInLocale, PlainCLocaleStillFormats) {
    Use("");
    setenv("LC_ALL", "C", 1);
    ShortString text = S("keep");
    DateFormatTable[3] = S("dd.MM.yyyy");
    DateFormatText(text, DatePack(2024, 5, 6), 3);
    EXPECT_EQ(T(text), "06.05.2024");
    unsetenv("LC_ALL");
}

TEST_F(DatesInLocale, TextsTooLongForAShortStringLeaveTheOutput) {
    Use("en_US");
    std::string months; // 250 bytes of pattern that write 500 bytes of text
    for (int i = 0; i < 50; ++i)
        months += "MMMM ";
    DateFormatTable[3] = S(months);
    ShortString text = S("keep");
    DateFormatText(text, DatePack(2024, 9, 6), 3);
    EXPECT_EQ(T(text), "keep");
}

TEST_F(DatesInLocale, IndexAboveNineUsesTheLastPattern) {
    Use("de_DE");
    ShortString nine, big;
    DateFormatText(nine, DatePack(2024, 5, 6), 9);
    DateFormatText(big, DatePack(2024, 5, 6), 77);
    EXPECT_EQ(T(nine), "Montag, 6. Mai 2024");
    EXPECT_EQ(T(big), T(nine));
}

TEST_F(DatesInLocale, ClockFollowsTheTimeZone) {
    Use("de");

    // 1 January 2001 00:00 UTC is 3061152000 seconds after 1904 began; in Berlin it is already that day.
    EXPECT_EQ(DateFromSeconds(3061152000u), DatePack(2001, 1, 1));
    LocaleSetTimeZone("America/New_York");
    EXPECT_EQ(DateFromSeconds(3061152000u), DatePack(2000, 12, 31));
    EXPECT_EQ(DateGetNowDays(), DateGetNowSeconds() / 86400u);
    EXPECT_NE(DateGetToday(), 0u);
    EXPECT_EQ(DateFromSeconds(0) >> 16, 1903u) << "midnight 1904 UTC is still 1903 in New York";

    ShortString now = S("keep");
    Use("en_US");
    DateTimeGetNowText(now);
    EXPECT_NE(T(now), "keep");
    EXPECT_NE(T(now).find(':'), std::string::npos) << "medium time style shows the time";
}

} // namespace
