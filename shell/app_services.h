// Start-up services that fill what the document model reads: the running system's version, the language list with
// the locale's country, and the date format table.
#pragma once

#include <cstdint>

#include "core/graphic_zoom.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"

// SystemVersion from the system, 100905 when the system gives no version number.
void SystemReadVersion();
// UILanguages from the user's preferred languages (German, English and French only) and CountryCode from the locale;
// a language chosen in the preferences (PrfLanguage, read directly from the stored preferences) goes first.
void LanguageListInit();
// The ten built-in date patterns, rebuilt from the locale unless the UI language is German or the country is CH.
void DateFormatTableInit();
