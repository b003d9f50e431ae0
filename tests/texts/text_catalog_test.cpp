// Walks the key space of every text entry point in German, English and French and checks what a user would see:
// no text that English has is missing or left in English in German or French, no composition mark leaks into an
// output, and the tables fit the program's strings (255 bytes, alert buttons 31).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/ui_languages.h"
#include "shell/preferences.h"
#include "texts/text_lookup.h"
#include "texts/text_tables.h"

namespace {

constexpr uint16_t kLanguages[3] = {kLanguageGerman, kLanguageEnglish, kLanguageFrench};
const std::string kSentinel = "\x7F<unset>";
const int kReportLimit = 20; // failures reported one by one; the rest are only counted

// Words that German or French rightly share with English: names, loanwords, units, formats and codes. A German or
// French text that equals the English one passes when every word of it is one of these.
const std::set<std::string> kSharedWords = {
    "Abbrechen",     "Action",     "Allg",        "April",    "Article",      "Articles",      "August",
    "AutoCAD",       "CLIP",       "Client",      "Contact",  "Cyan",         "DXF",           "Deutsch",
    "Document",      "Double",     "Download",    "English",  "Format",       "Français",      "Generator",
    "Graphics",      "Hyperlink",  "Ind",         "Index",    "Info",         "Infos",         "Information",
    "Informationen", "Input",      "Inscription", "Inst",     "Installation", "Installations", "Layer",
    "Layout",        "Linear",     "Loc",         "Magenta",  "Modulator",    "Module",        "Montage",
    "Motor",         "Name",       "News",        "Norm",     "Notes",        "November",      "Octal",
    "Orange",        "Orvanta",    "Output",      "PDF",      "Page",         "Portable",      "Pos",
    "Position",      "Protection", "Radial",      "Radius",   "Release",      "SMISSLINE",     "SVG",
    "Scalable",      "September",  "Sign",        "Standard", "Symbol",       "Target",        "Text",
    "Total",         "Type",       "Update",      "Vector",   "Voltage",      "Zarvo",         "long",
    "vrs",           "vrc",        "pdf",         "dxf",      "svg",          "article",       "articles",
    "PAGE",          "DATE",       "Note",        "Con",      "Blatt",        "EAN",           "GTIN",
    "ABC",           "Version",    "Nº",          "DIN",      "Wire",         "rdwh",          "gnye",
    "gnwh",          "buwh",
};

// Bytes of letters: ASCII letters and every byte of a multi-byte character.
bool IsLetter(unsigned char c) {
    return std::isalpha(c) || c >= 0x80;
}

// The words of three letters or more in a text.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::string word;
    for (unsigned char c : s + " ") {
        if (IsLetter(c)) {
            word += char(c);
            continue;
        }
        const bool hasAsciiLetter =
            std::any_of(word.begin(), word.end(), [](char c) { return std::isalpha(uint8_t(c)); });
        if (word.size() >= 3 && hasAsciiLetter) words.push_back(word);
        word.clear();
    }
    return words;
}

// Addresses and the paths under a server are the same in every language.
bool HasWord(const std::string& s) {
    return !Words(s).empty() && s.find("://") == std::string::npos && s.front() != '/';
}

bool OnlySharedWords(const std::string& s) {
    for (const std::string& word : Words(s))
        if (!kSharedWords.contains(word)) return false;
    return true;
}

struct Walk {
    const char* entry;
    std::function<void(ShortString&)> lookup;
    std::string key;
};

// Lookups for every key of every entry point worth asking, described by entry point and key.
std::vector<Walk> KeySpace() {
    std::vector<Walk> walks;
    auto add = [&](const char* entry, std::string key, std::function<void(ShortString&)> lookup) {
        walks.push_back({entry, std::move(lookup), std::move(key)});
    };
    // Item keys that tables hold as four-character codes or large values.
    std::set<uint32_t> menuItems;
    for (uint32_t i = 0; i <= 640; ++i)
        menuItems.insert(i);
    for (const TextRow& row : kMenuTexts)
        menuItems.insert(row.item);
    for (const char* code : {"clos", "save", "svas", "Roto", "Scto", "Norm"})
        menuItems.insert(FourCC(code[0], code[1], code[2], code[3]));
    for (int32_t menu = 32; menu <= 700; ++menu)
        for (uint32_t item : menuItems)
            add("GetMenuText", std::to_string(menu) + "/" + std::to_string(item),
                [=](ShortString& s) { GetMenuText(s, menu, item); });
    for (int32_t group : {5, 7, 10, 30, 31, 32})
        for (int32_t item = -1; item <= 40; ++item)
            add("GetMiscText", std::to_string(group) + "/" + std::to_string(item),
                [=](ShortString& s) { GetMiscText(s, group, item); });
    for (int32_t group : {1, 6, 10, 17, 29})
        for (int32_t code = 0; code <= 130; ++code)
            add("GetFileDialogText", std::to_string(group) + "/" + std::to_string(code),
                [=](ShortString& s) { GetFileDialogText(s, group, code); });
    for (int32_t group = 0; group <= 16; ++group)
        for (int32_t item = 0; item <= 700; ++item)
            add("GetKindText", std::to_string(group) + "/" + std::to_string(item),
                [=](ShortString& s) { GetKindText(s, group, item); });
    for (uint32_t kind : {FourCC("line"), FourCC("text")})
        for (int32_t item = 0; item <= 10; ++item)
            add("GetLineTextKindText", std::to_string(kind) + "/" + std::to_string(item),
                [=](ShortString& s) { GetLineTextKindText(s, kind, item); });
    for (int32_t group :
         {32, 34, 48, 64, 182, 184, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 256, 289, 1536})
        for (int32_t code = 0; code <= 0xFFF; ++code)
            add("GetFieldLabel", std::to_string(group) + "/" + std::to_string(code),
                [=](ShortString& s) { GetFieldLabel(s, group, code); });
    for (int32_t kind = 0; kind <= 15; ++kind)
        for (int32_t item = 0; item <= 40; ++item)
            for (int32_t value :
                 {-5, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  15,  16,        17,
                  18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 40, 100, 108, 541, 0x10000000})
                add("GetListText", std::to_string(kind) + "/" + std::to_string(item) + "/" + std::to_string(value),
                    [=](ShortString& s) { GetListText(s, kind, item, value); });
    for (int32_t item = 0; item <= 200; ++item)
        add("GetExtraMenuText", std::to_string(item), [=](ShortString& s) { GetExtraMenuText(s, item); });
    std::set<int32_t> dialogItems;
    for (int32_t i = 0; i <= 100; ++i)
        dialogItems.insert(i);
    for (int32_t i : {256,  1280, 2304, 2560, 1536, 1792, 3584, 3072, 8250, 8251, 8252,
                      8410, 8411, 8420, 8421, 8800, 8801, 8802, 8810, 8811, 8812, 8813})
        dialogItems.insert(i);
    for (int32_t kind = 0; kind <= 15; ++kind)
        dialogItems.insert(8192 + kind);
    for (int32_t dialog = 8000; dialog <= 8910; dialog += 10)
        for (int32_t d = dialog; d <= dialog + 3; ++d)
            for (int32_t part : {0, 1, 2, 3, 5, 6, 8, 16})
                for (int32_t item : dialogItems)
                    add("GetDialogText", std::to_string(d) + "/" + std::to_string(part) + "/" + std::to_string(item),
                        [=](ShortString& s) { GetDialogText(s, d, part, item); });
    for (int32_t code = 0; code <= 0xFFF; ++code)
        add("GetDialogText", "8430/3/" + std::to_string(code),
            [=](ShortString& s) { GetDialogText(s, 8430, 3, code); });
    for (int32_t alert = 9000; alert <= 9300; ++alert)
        for (int part = 0; part < 4; ++part)
            add("GetAlertTexts", std::to_string(alert) + "/" + std::to_string(part), [=](ShortString& s) {
                ShortString texts[4] = {s, s, s, s};
                GetAlertTexts(texts[0], texts[1], texts[2], texts[3], alert);
                s = texts[part];
            });
    for (int32_t number = 0; number <= 0xFFFF; ++number)
        for (int part = 0; part < 2; ++part)
            add("GetMessageText", std::to_string(number) + "/" + std::to_string(part), [=](ShortString& s) {
                ShortString texts[2] = {s, s};
                GetMessageText(texts[0], texts[1], number);
                s = texts[part];
            });
    for (int32_t style : {0, 1})
        for (int32_t count : {-1, 0, 1, 12})
            add("GetPageOfText", std::to_string(style) + "/" + std::to_string(count),
                [=](ShortString& s) { GetPageOfText(s, 4, count, style); });
    return walks;
}

int32_t KeyNumber(const std::string& key, int index) {
    size_t at = 0;
    for (int i = 0; i < index; ++i)
        at = key.find('/', at) + 1;
    return std::stoi(key.substr(at));
}

// Texts that are the same in every language by design: language-neutral pop-ups, the developer diagnostics (German
// everywhere), the norm and language names, addresses.
bool SameByDesign(const Walk& walk) {
    const std::string entry = walk.entry;
    if (entry == "GetMenuText") {
        int32_t menu = KeyNumber(walk.key, 0);
        return menu == 67 || menu == 273 || menu == 279 || (menu >= 322 && menu <= 325) || menu == 512 || menu == 528 ||
               menu == 544 || menu == 560;
    }
    if (entry == "GetDialogText") return KeyNumber(walk.key, 0) == 8910;
    return false;
}

// Texts the tables give in English but not in German or French; the output then stays as the caller set it.
bool MissingByDesign(const Walk& walk, int language) {
    const std::string entry = walk.entry;
    if (entry == "GetFieldLabel") {
        int32_t group = KeyNumber(walk.key, 0);
        int32_t code = KeyNumber(walk.key, 1);
        if (group == 289) return language == 2;                            // the French table has no line names
        if (group == 182) return language == 2 && (code & 0xFF) == 0xE0;   // nor the schematic-number column label
        if (group == 184) return language == 2 && ((code >> 4) & 15) == 2; // and only some page fields
    }
    if (entry == "GetMenuText" && KeyNumber(walk.key, 0) == 97) {
        int32_t field = KeyNumber(walk.key, 1) & 15;
        // French names a page field without a page word, so a field without a name keeps the caller's text.
        return language == 2 && (field == 3 || field == 8 || field == 9 || field == 14);
    }
    if (entry == "GetDialogText" && walk.key == "8050/8/4")
        return true; // the watermark dialog's Save button exists in English only
    if (entry == "GetMessageText") {
        int32_t number = KeyNumber(walk.key, 0);
        // German object errors other than 8194 and 8197 keep the caller's text under the group's title, where
        // English and French, which have no such group, give the general error text.
        return language == 0 && (number & 0xFF00) == 8192 && number != 8194 && number != 8197;
    }
    return false;
}

class TextCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        savedLanguage = UILanguages[0];
        savedNorm = prf.PrfKenNormIdx;
    }
    void TearDown() override {
        UILanguages[0] = savedLanguage;
        prf.PrfKenNormIdx = savedNorm;
    }
    uint16_t savedLanguage = 0;
    uint32_t savedNorm = 0;
};

TEST_F(TextCatalog, EveryTextEnglishShowsIsTranslatedAndComplete) {
    const std::vector<Walk> walks = KeySpace();
    int failures = 0;
    for (uint32_t norm = 0; norm < 3; ++norm) {
        prf.PrfKenNormIdx = norm;
        for (const Walk& walk : walks) {
            std::string result[3];
            bool unchanged[3];
            for (int language = 0; language < 3; ++language) {
                UILanguages[0] = kLanguages[language];
                ShortString s = ShortStringFrom(kSentinel);
                walk.lookup(s);
                result[language] = ShortStringToStd(s);
                unchanged[language] = result[language] == kSentinel;
                const bool leaked = std::any_of(result[language].begin(), result[language].end(),
                                                [](char c) { return c >= 1 && c <= 3; });
                if (leaked && ++failures < kReportLimit)
                    ADD_FAILURE() << walk.entry << " " << walk.key << ": a composition mark reached the output";
                // The caller's text that a table text wraps takes no part in the comparison.
                if (size_t at = result[language].find(kSentinel); at != std::string::npos)
                    result[language].erase(at, kSentinel.size());
            }
            const std::string& english = result[1];
            if (unchanged[1] || english.empty() || !HasWord(english) || SameByDesign(walk)) continue;
            for (int language : {0, 2}) {
                const std::string& other = result[language];
                const char* name = language == 0 ? "German" : "French";
                if ((unchanged[language] || other.empty()) && !MissingByDesign(walk, language) &&
                    ++failures < kReportLimit)
                    ADD_FAILURE() << walk.entry << " " << walk.key << " norm " << norm << ": \"" << english
                                  << "\" has no " << name << " text";
                if (!unchanged[language] && other == english && !OnlySharedWords(english) && ++failures < kReportLimit)
                    ADD_FAILURE() << walk.entry << " " << walk.key << " norm " << norm << ": \"" << english
                                  << "\" is not translated into " << name;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(TextCatalog, TableTextsFitTheProgramsStrings) {
    for (const TextTableEntry& entry : TextAllTables()) {
        for (const TextRow& row : entry.table) {
            for (int language = 0; language < 3; ++language) {
                for (const char* text : {row.text[language], row.normText[language]}) {
                    if (!text) continue;
                    EXPECT_LE(std::strlen(text), 255u)
                        << entry.name << " " << row.group << "/" << row.part << "/" << row.item;
                    if (std::string(entry.name) == "Alert" && row.part >= 2) {
                        EXPECT_LE(std::strlen(text), 31u) << "alert button " << row.group;
                    }
                }
            }
        }
    }
}

TEST_F(TextCatalog, TablesAreSortedForTheSearch) {
    for (const TextTableEntry& entry : TextAllTables()) {
        for (size_t i = 1; i < entry.table.size(); ++i) {
            const TextRow& a = entry.table[i - 1];
            const TextRow& b = entry.table[i];
            EXPECT_TRUE(a.group < b.group || (a.group == b.group && a.part <= b.part))
                << entry.name << " row " << i << " is out of order";
        }
    }
}

} // namespace
