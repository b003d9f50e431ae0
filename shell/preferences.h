// Preferences: the defaults of the settings record, its loading and saving, and the release of the URL references it
// holds (core/preferences_record.h keeps their handles).
// Every field is stored under its own Prf key; the record itself never reaches a file as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/preferences_record.h"
#include "core/short_string.h"

// Zeroes the record and sets every default, the watermark ones through PrfSetWatermarkDefaults.
void PrfSetDefaults(PrfRecord& record);

// Watermark size 48.0, angle 30.0, colour 0xB7000000 and the watermark menu text of the UI language, cut to 31 bytes.
void PrfSetWatermarkDefaults(PrfRecord& record);

// Releases PrfArticleURL and PrfLibraryURL and clears them.
void PrfReleaseURLs(PrfRecord& record);

// ---- Loading and saving. Each field is stored under its own key in the application's preferences; loading happens
// once at start-up and saving once at shut-down.

// PrfSetDefaults, then PrfLoad, on the global record.
void PrfInit();
// PrfSave, then PrfReleaseURLs, on the global record.
void PrfFinish();
// Reads every stored field of the edition into the record, then applies the start-up rules: the clamps,
// PrfGraOption bit 0x2000, PrfAppOption without the bits that never survive a start. While the Shift key is held
// nothing is read and the defaults stay, so that the next quit writes them.
void PrfLoad(PrfRecord& record);
// Writes every field of the edition whose stored value is missing or differs, removes the older keys and writes the
// preferences file once. Returns 0 or the error of writing the file.
int PrfSave(const PrfRecord& record);

// Typed accessors. Getters leave the out value unchanged when the key is missing or holds another type.
bool PrfGetInt(std::string_view key, int32_t& value);
bool PrfGetFloat(std::string_view key, float& value);
float PrfGetFloatOrZero(std::string_view key);
// The first n characters of the stored text (Mac OS Roman bytes).
bool PrfGetCode(std::string_view key, char* bytes, int n);
// The stored text as Mac OS Roman bytes; empty when missing or longer than bufferSize - 1 bytes.
void PrfGetText(std::string_view key, ShortString& out, int bufferSize);
// A URL reference made from the stored path; 0 when there is none. The caller owns it.
uint32_t PrfGetURL(std::string_view key);
bool PrfGetData(std::string_view key, std::vector<uint8_t>& data);
// The display unit: "mm" 1, "cm" 2, "dm" 3, "m" 4, anything else 0.
int32_t PrfGetUnit(std::string_view key);

// Setters write only when the stored value is missing or differs.
void PrfSetInt(std::string_view key, int32_t value);
void PrfSetFloat(std::string_view key, float value);
void PrfSetCode(std::string_view key, const char* bytes, int n);
void PrfSetText(std::string_view key, const ShortString& text);
void PrfSetString(std::string_view key, std::string_view utf8);
void PrfSetURLPath(std::string_view key, uint32_t url); // nothing for no URL
// Nothing for empty data: an older stored value then stays.
void PrfSetData(std::string_view key, const std::vector<uint8_t>& data);
void PrfSetUnit(std::string_view key, int32_t unit);
void PrfRemove(std::string_view key);

// The label-sheet list from PrfLabels1, or else from the older PrfLabels; a stored list that is not whole leaves
// the list as it was (the built-in list is made at start-up when none was loaded).
void PrfLoadLabels();

// The named style list from PrfStyles1, or else converted from the older PrfStyleData; a stored list that is not
// whole leaves the list as it was (the built-in styles are made at start-up when none was loaded).
void PrfLoadStyles();

// Style data (a record array of entries, each beginning with its byte length and kind): the size word at byte 44 of
// every 'text' and 'line' entry that still holds 16.16 fixed point becomes a float.
void PrfStyleEntriesToFloat(std::vector<uint8_t>& data);

// The account with which the update check signs in to the server holding the build-number file (the server is the
// preference PrfUpdateServer, the file's path GetMiscText group 5 item 13). Stored under these keys; empty unless the
// user sets them, so that the program carries no built-in credential.
constexpr std::string_view kPrfKeyUpdateUser = "PrfUpdateUser";
constexpr std::string_view kPrfKeyUpdatePassword = "PrfUpdatePassword";
