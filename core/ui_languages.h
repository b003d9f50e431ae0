// The user-interface languages: two-letter codes as 16-bit values, first letter in the high byte.
// Entry 0 is the language of every text lookup; the later entries are fallbacks for bundle documents.
#pragma once

#include <cstdint>

constexpr uint16_t kLanguageGerman = 0x6465;  // "de"
constexpr uint16_t kLanguageEnglish = 0x656E; // "en"
constexpr uint16_t kLanguageFrench = 0x6672;  // "fr"

extern uint16_t UILanguages[3];
extern int32_t UILanguageCount;

// The locale's two-letter country code, first letter in the high byte; 'CH' by default. Start-up reads it with the
// language list.
extern uint16_t CountryCode;
constexpr uint16_t kCountrySwitzerland = 0x4348; // "CH"

// The UI language: entry 0 of UILanguages.
inline uint16_t UILanguage() {
    return UILanguages[0];
}
