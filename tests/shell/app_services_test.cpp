// Start-up services: the language list from the environment, the country, the date table's choice between the
// built-in and the locale's patterns, and the system version.
#include "shell/app_services.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/ui_languages.h"
#include "platform/locale.h"
#include "platform/prefs.h"
#include "support/temp_folder.h"

namespace {

// Sets the locale variables for one case and clears them all afterwards.
class Environment {
public:
    // A null argument leaves that variable unset. LC_MESSAGES and LC_TIME are cleared in every
    // case, so values from the shell that runs the tests cannot decide a result.
    Environment(const char* language, const char* lcAll, const char* lang) {
        Set("LANGUAGE", language);
        Set("LC_ALL", lcAll);
        Set("LC_MESSAGES", nullptr);
        Set("LC_TIME", nullptr);
        Set("LANG", lang);
    }
    ~Environment() {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_TIME", "LANG"})
            unsetenv(name);
        LocaleSetCurrent("");
    }

private:
    // The final 1 makes setenv replace a value that is already there; without it an inherited LANG
    // would win over the case's.
    static void Set(const char* name, const char* value) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

// Each code holds two letters, the first in the high byte: 0x6465 gives "de". A space follows
// every code, the last included, so the expected strings end in one too.
std::string Codes() {
    std::string s;
    for (uint16_t code : UILanguages) {
        s += char(code >> 8);
        s += char(code & 0xFF);
        s += ' ';
    }
    return s;
}

// The interface languages, the country and the date table as a case found them, put back when it ends, so that a
// case running later in the same process reads its texts in the language it was started with.
class StartUpState {
public:
    StartUpState() : count_(UILanguageCount), country_(CountryCode) {
        std::copy(std::begin(UILanguages), std::end(UILanguages), languages_);
        std::copy(std::begin(DateFormatTable), std::end(DateFormatTable), dates_);
    }
    ~StartUpState() {
        std::copy(std::begin(languages_), std::end(languages_), UILanguages);
        std::copy(std::begin(dates_), std::end(dates_), DateFormatTable);
        UILanguageCount = count_;
        CountryCode = country_;
    }
    // A copy would write the saved values back a second time, when its own life ends.
    StartUpState(const StartUpState&) = delete;
    StartUpState& operator=(const StartUpState&) = delete;

private:
    // std::copy checks no bounds, so this array must be at least as long as UILanguages.
    uint16_t languages_[3];
    ShortString dates_[kDateFormatCount];
    int32_t count_;
    uint16_t country_;
};

// The stored preferences of these tests live in a file of their own, removed afterwards.
class LanguageListInitTest : public ::testing::Test {
protected:
    void SetUp() override { PrefsSetFilePath(temp_ / "prefs.conf"); }
    // The stored values are discarded while the path still names the temporary file; the folder
    // itself goes later, with the fixture's members.
    void TearDown() override {
        PrefsDiscard();
        PrefsSetFilePath("");
    }
    TempFolder temp_;
    // Built with the fixture, before SetUp and the test body, so it holds the values from before
    // LanguageListInit runs.
    StartUpState startUp_;
};

// Languages found replace the defaults "de en fr" from the front, and slots not reached keep
// theirs: "it:es:en" yields only en, hence "en en fr". With the preference "en", "fr en fr" gets
// en in front, and the en in the second slot becomes de: "en de fr".
TEST_F(LanguageListInitTest, TakesTheUsersLanguagesInOrder) {
    struct Case {
        const char* name;
        const char* language;
        const char* lcAll;
        const char* lang;
        const char prf[3];
        const char* codes;
        uint16_t country;
    } cases[] = {
        {"French then English", "fr_FR:en_GB", nullptr, "fr_FR.UTF-8", "**", "fr en fr ", ('F' << 8) | 'R'},
        {"unknown languages skipped", "it:es:en", nullptr, "it_IT.UTF-8", "**", "en en fr ", ('I' << 8) | 'T'},
        {"LC_ALL before LANG", nullptr, "en_US.UTF-8", "fr_FR.UTF-8", "**", "en en fr ", ('U' << 8) | 'S'},
        {"C locale still takes LANGUAGE", "fr", nullptr, "C.UTF-8", "**", "fr en fr ", kCountrySwitzerland},
        {"C locale alone keeps the defaults", nullptr, nullptr, "C.UTF-8", "**", "de en fr ", kCountrySwitzerland},
        {"nothing set", nullptr, nullptr, nullptr, "**", "de en fr ", kCountrySwitzerland},
        {"preference first, repeats become German", "fr:en", nullptr, "fr_FR.UTF-8", "en", "en de fr ",
         ('F' << 8) | 'R'},
        {"preference outside the three is ignored", "fr", nullptr, "fr_BE.UTF-8", "it", "fr en fr ", ('B' << 8) | 'E'},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so its variables are cleared before the next case sets
        // its own. The language list is not reset between passes: the fifth case expects "de"
        // right after one that left "fr" in front, so LanguageListInit has to restore the defaults
        // itself.
        Environment env(c.language, c.lcAll, c.lang);
        PrefsSetString("PrfLanguage", c.prf);
        LanguageListInit();
        EXPECT_EQ(Codes(), c.codes) << c.name;
        EXPECT_EQ(CountryCode, c.country) << c.name;
        EXPECT_EQ(UILanguageCount, 3);
    }
}

TEST(DateFormatTableInit, LocalePatternsOnlyOutsideGermanAndSwitzerland) {
    StartUpState startUp;
    struct Case {
        const char* locale;
        uint16_t language;
        uint16_t country;
        const char* entry0;
    } cases[] = {
        {"en_US", kLanguageEnglish, ('U' << 8) | 'S', "M/d/yy"},
        {"en_US", kLanguageGerman, ('U' << 8) | 'S', "d.M.yy"},
        {"fr_CH", kLanguageFrench, kCountrySwitzerland, "d.M.yy"},
        {"fr_FR", kLanguageFrench, ('F' << 8) | 'R', "d/M/yy"},
    };
    // Language, country and locale must all be set before DateFormatTableInit reads them. German
    // as first language gives "d.M.yy" even under en_US, and Switzerland does so even for French;
    // only the other two rows show the locale's own order.
    for (const Case& c : cases) {
        LocaleSetCurrent(c.locale);
        UILanguages[0] = c.language;
        CountryCode = c.country;
        DateFormatTableInit();
        EXPECT_EQ(ShortStringToStd(DateFormatTable[0]), c.entry0) << c.locale;
        EXPECT_EQ(ShortStringToStd(DateFormatTable[6]).empty(), false);
    }
    // The loop ends with French patterns in the table, so this last call also shows that a later
    // call fills it afresh.
    LocaleSetCurrent("");
    UILanguages[0] = kLanguageGerman;
    CountryCode = kCountrySwitzerland;
    DateFormatTableInit();
    EXPECT_EQ(ShortStringToStd(DateFormatTable[9]), "EEEE, d. MMMM yyyy");
}

TEST(SystemReadVersion, GivesANumberInTheVersionForm) {
    SystemReadVersion();
    // The number depends on the machine, so only zero is ruled out.
    EXPECT_GT(SystemVersion, 0u);
    ZoomStepsInit();
    EXPECT_EQ(ZoomSteps[0], 25);
    EXPECT_EQ(ZoomSteps[4], 100);
    EXPECT_EQ(ZoomSteps[15], 6400);
}

} // namespace
