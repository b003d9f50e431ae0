// The translation dictionary: a UTF-16 text file of a title line and entries of a key line ("*" and the source
// text with its digits masked as '#') and a translation line (">" and the translation). While translation is on,
// every text the renderer draws is looked up and replaced; texts not found are appended as entries with an empty
// translation, and the grown file is written back when the drawing ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/short_string.h"

constexpr uint32_t kTranslationAddedMask = 0xFFFF;
constexpr uint32_t kTranslationAvailable = 0x01000000;
constexpr uint32_t kTranslationOn = 0x02000000;
constexpr uint32_t kTranslationModified = 0x20000000;

// The preference key that remembers the dictionary file between runs.
constexpr const char* kPrfTranslateURL = "PrfTranslateURL";

struct TranslationDict {
    uint32_t state = 0;    // added count (bits 0-15) and the kTranslation* bits
    std::string url;       // the dictionary file; empty when none
    bool loaded = false;   // the file's text is in `data`
    std::u16string data;   // native-order UTF-16, CR LF turned into LF
    uint32_t limit = 256;  // longest translation copied whole when it exceeds 256 characters
    std::u16string suffix; // scratch of the lookup in progress, in text order
    std::u16string digits; // masked digits, the last digit first
    ShortString title{};   // at most 31 characters, UTF-8
};

// The menus read the same record as the translation state.
using TranslationState = TranslationDict;

extern TranslationDict Translation;

// Start-up: clears the record and, when the preference names a readable dictionary, makes it available. Installs
// the renderer's translation hooks.
void TranslationInit();
// Reads the file and its title, then drops the text again; 1 when it could be read.
int TranslationLoadTitle();
// Reads the whole file into the record's text; nothing when it cannot be read or is no UTF-16 text.
void TranslationLoadFile();
// The file's bytes as native-order UTF-16 without CR before LF; false for empty data or an odd byte count.
bool TranslationNormalise(const std::vector<uint8_t>& bytes, std::u16string& out);
void TranslationReadTitle(const std::u16string& data);
// The title of the available dictionary, as the Edit menu shows it; empty when no dictionary is available.
void TranslationGetTitle(ShortString& out);
// Loads the text while translation is on, unloads it while off.
void TranslationSync();
// Writes the text back when entries were added, then releases it.
void TranslationUnload();
// Writes the text to the file (little-endian, through a temporary file renamed into place); false on failure, when
// the state stays so that the next unload tries again.
bool TranslationWriteBack();
void TranslationClose();
// Drops the dictionary and forgets its file; translation is off.
void TranslationReset();
// Reads the chosen file (the record's url); true when it is a dictionary.
inline bool TranslationLoad() {
    return TranslationLoadTitle() == 1;
}
// Quit: unloads and remembers the dictionary's path in the preferences.
void TranslationShutdown();
inline void TranslationFinish() {
    TranslationShutdown();
}

// Replaces the text by its translation (or appends it as a new entry when unknown); returns the new length.
int32_t TranslateText(std::u16string& text);
// The longest run of consecutive letters.
int32_t TextLongestLetterRun(const char16_t* text, int32_t n);
// The renderer's hook: a UTF-8 text translated, the translation cut to the length limit.
void TranslateUTF8(std::string& utf8, int32_t lengthLimit);
