// Start-up services that the document model reads: the running system's version, the locale's country, the zoom
// steps, the language list and the date format table.
#pragma once

#include <cstdint>

// The running system's version, major * 10000 + minor * 100 + patch level; 0 before start-up reads it.
extern uint32_t SystemVersion;
// The locale's two-letter country code, first letter in the high byte; 'CH' by default.
extern uint16_t CountryCode;
constexpr uint16_t kCountrySwitzerland = 0x4348; // "CH"
// Zoom percentages: entry 0 the current fit value, then the fixed steps.
extern int16_t ZoomSteps[16];

// SystemVersion from the system, 100905 when the system gives no version number.
void SystemReadVersion();
// UILanguages from the user's preferred languages (German, English and French only) and CountryCode from the locale;
// a language chosen in the preferences (PrfLanguage, read directly from the stored preferences) goes first.
void LanguageListInit();
// The ten built-in date patterns, rebuilt from the locale unless the UI language is German or the country is CH.
void DateFormatTableInit();
// The zoom steps with the fit value 25.
void ZoomStepsInit();
