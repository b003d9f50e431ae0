// Text tables: rows of German, English and French texts keyed by group, part and item, and their search.
// Internal to texts/: callers use the entry points of text_lookup.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// How a row's item key matches the item asked for.
enum TextMatch : uint8_t {
    kTextMatchExact = 0,    // the item equals the row's item
    kTextMatchAny = 1,      // every item of the group and part that no other row holds
    kTextMatchAtLeast = 2,  // the item, as a signed value, is at least the row's item
    kTextMatchNegative = 3, // the item, as a signed value, is below zero
};

// Texts may hold these composition marks besides their "^1"/"^2" placeholders and "#" templates:
constexpr char kTextMarkCaller = '\001';  // the caller's text (or another text the lookup supplies)
constexpr char kTextMarkNumber = '\002';  // a number, written with a leading blank when not negative
constexpr char kTextMarkAddress = '\003'; // the maker's download web page address
constexpr char kTextMarkProgram = '\004'; // the program's name, which differs between the editions

enum TextLanguageIndex : int { kTextGerman = 0, kTextEnglish = 1, kTextFrench = 2 };

struct TextRow {
    uint32_t group;
    int32_t part;
    uint32_t item;
    TextMatch match;
    const char* text[3];     // German, English, French; nullptr: no text (the output stays), "": empty
    const char* normText[3]; // the texts under a designation norm other than DIN 40719-2; all nullptr: none
};

using TextTable = std::span<const TextRow>;

// The row for group, part and item: an exact row first, then a ranged one, then a row for any item.
const TextRow* TextTableFind(TextTable table, uint32_t group, int32_t part, uint32_t item);

extern const TextTable kAlertTexts, kAlertDefaultTexts, kArticleFieldTexts, kAspectTexts, kColumnLabelTexts,
    kDeviceLetterTexts, kDialogTexts, kDialogStateTexts, kExtraMenuTexts, kFieldLabelTexts, kFileDialogTexts,
    kFileErrorTexts, kKindTexts, kLabelFieldTexts, kLineTextKindTexts, kListTexts, kListContentFieldTexts,
    kListContentPrefixTexts, kListNameTexts, kMaskTexts, kMenuTexts, kMenuStateTexts, kMessageTexts, kMessageGroupTexts,
    kMiscTexts, kPageOfTexts, kTitleFieldTexts, kWindowKindTexts;
// The File-menu and Preferences texts of the two smaller editions (edition_texts.cpp).
extern const TextTable kSmallEditionMenuTexts;

// Every table with its name, for checks that walk all texts.
struct TextTableEntry {
    const char* name;
    TextTable table;
};
std::span<const TextTableEntry> TextAllTables();
