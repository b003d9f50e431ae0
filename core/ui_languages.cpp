// The user-interface languages, reset to German, English, French before start-up reorders them, and the country.
#include "core/ui_languages.h"

uint16_t UILanguages[3] = {kLanguageGerman, kLanguageEnglish, kLanguageFrench};
int32_t UILanguageCount = 3;
uint16_t CountryCode = kCountrySwitzerland;
