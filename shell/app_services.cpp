// Start-up services read by the document model: system version, language list, country, date patterns, zoom steps.
#include "shell/app_services.h"

#include <string>

#include "core/dates.h"
#include "core/ui_languages.h"
#include "platform/locale.h"
#include "platform/sys.h"
#include "shell/preferences.h"

void SystemReadVersion() {
    SystemVersion = 100905;
    uint32_t version = SysVersionNumber();
    if (version != 0) SystemVersion = version;
}

namespace {
// Puts the first letter in the high byte: 'd', 'e' gives 0x6465. The casts keep a negative char
// from spreading its sign bits.
uint16_t LanguageCode(char a, char b) {
    return uint16_t((uint8_t(a) << 8) | uint8_t(b));
}

bool LanguageIsUI(uint16_t code) {
    return code == kLanguageGerman || code == kLanguageEnglish || code == kLanguageFrench;
}
} // namespace

void LanguageListInit() {
    // Sources are applied from weakest to strongest: fixed defaults, then the locale, then the
    // stored preference.
    CountryCode = kCountrySwitzerland;
    UILanguages[0] = kLanguageGerman;
    UILanguages[1] = kLanguageEnglish;
    UILanguages[2] = kLanguageFrench;
    UILanguageCount = 3;
    // Entries that no preferred language fills keep their defaults, so a code may appear twice.
    int written = 0;
    for (const std::string& language : LocalePreferredLanguages()) {
        if (written == 3) break;
        // Only the first two letters count, so "fr-CH" is read as "fr". If it is the one usable
        // entry, the list becomes French, English, French.
        if (language.size() < 2) continue;
        uint16_t code = LanguageCode(language[0], language[1]);
        if (LanguageIsUI(code)) UILanguages[written++] = code;
    }
    std::string country = LocaleCountry();
    if (country.size() == 2) CountryCode = LanguageCode(country[0], country[1]);
    // Two asterisks are the starting value; the list changes only if LanguageIsUI accepts the
    // resulting code.
    char preferred[2] = {'*', '*'};
    PrfGetCode("PrfLanguage", preferred, 2);
    uint16_t chosen = LanguageCode(preferred[0], preferred[1]);
    if (LanguageIsUI(chosen)) {
        UILanguages[0] = chosen;
        for (int i = 1; i < 3; ++i) {
            // The default list with French chosen becomes French, English, German.
            if (UILanguages[i] == chosen) UILanguages[i] = kLanguageGerman;
        }
    }
}

void DateFormatTableInit() {
    for (int i = 0; i < kDateFormatCount; ++i)
        DateFormatTable[i] = ShortStringFrom(kDateFormatBuiltIn[i]);
    // CountryCode is read here, so LanguageListInit has to run first.
    if (UILanguage() == kLanguageGerman || CountryCode == kCountrySwitzerland) return;
    DateFormatTableFromLocale();
}
