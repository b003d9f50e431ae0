// Lookups by entry point and language, including missing keys, composed texts and state-dependent texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/edition.h"
#include "core/project.h"
#include "core/status.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "shell/preferences.h"
#include "texts/text_context.h"
#include "texts/text_lookup.h"

namespace {

// A language code the tables have no texts for. Cases that use it expect the output string to come
// back exactly as the caller passed it, as in the month lookup that leaves "kept" in place.
constexpr uint16_t kLanguageItalian = 0x6974;

ShortString S(std::string_view s) {
    return ShortStringFrom(s);
}
std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}

// Sets the UI language, the designation norm, the wire-dash style and the state readers for one test, and puts
// everything back afterwards.
class TextLookup : public ::testing::Test {
protected:
    // Saving comes before any change, because the language, the preferences and the project are
    // globals shared by the whole test program. The base state set here is norm 0, wire dash 33,
    // front window kind 0, an empty translation title and 999 pages. The language is saved but not
    // set, so each test must choose its own before its first lookup.
    void SetUp() override {
        savedLanguage = UILanguages[0];
        savedNorm = prf.PrfKenNormIdx;
        savedDash = prf.PrfWireDash;
        prf.PrfKenNormIdx = 0;
        prf.PrfWireDash = 33;
        TextContext context;
        // The two readers capture nothing and look at static members, so they return whatever
        // those hold at the moment of the lookup. A test can therefore change frontKind or
        // translationTitle between two lookups without installing a context again.
        context.frontWindowKind = [] { return frontKind; };
        context.translationTitle = [](ShortString& out) { out = translationTitle; };
        // Installing hands back the context that was active until now, and TearDown needs it to
        // undo the installation.
        savedContext = TextContextInstall(context);
        // Static members outlive the fixture object, which is built anew for each test. Without
        // this reset, a value left by one test would steer the menu texts of the next.
        frontKind = 0;
        translationTitle = ShortString();
        savedPages = pro.pages;
        // The page limit in the dialog texts is read from here, so the expected "(1 … 999)"
        // depends on this value.
        pro.pages = 999;
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so a test may change these
    // globals freely. The running edition is not among the saved values: a test that changes it
    // has to set it back itself.
    void TearDown() override {
        UILanguages[0] = savedLanguage;
        prf.PrfKenNormIdx = savedNorm;
        prf.PrfWireDash = savedDash;
        TextContextInstall(savedContext);
        pro.pages = savedPages;
    }
    // Changes the language alone. The norm stays as the last RunCases or the test itself left it,
    // so a test that depends on the norm has to set that too.
    static void Language(uint16_t code) { UILanguages[0] = code; }

    // Static, so that the captureless readers installed in SetUp can reach them without a fixture
    // object.
    static inline int32_t frontKind = 0;
    static inline ShortString translationTitle;

private:
    uint16_t savedLanguage = 0;
    uint32_t savedNorm = 0;
    uint32_t savedDash = 0;
    uint32_t savedPages = 0;
    // Holds the context that was active before the test, from SetUp until TearDown installs it
    // again.
    TextContext savedContext;
};

// One lookup into a preset output string: the case names the language, the norm, the preset and the expectation.
struct Case {
    const char* what;
    uint16_t language;
    uint32_t norm;
    // What the output string holds before the call. It tells the possible outcomes apart: a lookup
    // may replace the text, empty it, leave it alone, or build it into the result as a name.
    // Presets such as "kept" or "x" make an untouched string visible, while a real name such as
    // "Anlage7" is input for a composed text.
    const char* preset;
    // Wraps the call with its arguments, so that lookups with different signatures fit into one
    // table.
    std::function<void(ShortString&)> lookup;
    const char* expected;
};

// Language and norm are set anew for every case, so the order of cases does not matter and none
// inherits from the one before. After the loop, the values of the last case stay in force until
// the test changes them or TearDown restores them. EXPECT rather than ASSERT lets the remaining
// cases run after a mismatch, and the case's description identifies the one that failed.
void RunCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        UILanguages[0] = c.language;
        prf.PrfKenNormIdx = c.norm;
        // A fresh string per case, since the lookup writes into the same string that it may also
        // read from.
        ShortString out = S(c.preset);
        c.lookup(out);
        EXPECT_EQ(Str(out), c.expected) << c.what;
    }
}

constexpr uint16_t DE = kLanguageGerman, EN = kLanguageEnglish, FR = kLanguageFrench;

// GetMiscText takes a group and an item. Groups 30 and 31 show the rule for gaps: an item that is
// not held, such as weekday 7, and a language without texts both leave the output alone. In group
// 10 the item selects how much of the version follows the program name: 0 gives the bare name, 2
// appends major and minor as in "6.4". Group 7 is keyed by a four-character code instead of a
// small number.
TEST_F(TextLookup, MiscTextsByLanguageAndMissingKeys) {
    RunCases({
        {"month 3 in French", FR, 0, "x", [](ShortString& s) { GetMiscText(s, 31, 3); }, "mars"},
        {"month 3 in German", DE, 0, "x", [](ShortString& s) { GetMiscText(s, 31, 3); }, "März"},
        {"unknown language keeps the output", kLanguageItalian, 0, "kept",
         [](ShortString& s) { GetMiscText(s, 31, 3); }, "kept"},
        {"weekday 7 is not held", EN, 0, "kept", [](ShortString& s) { GetMiscText(s, 30, 7); }, "kept"},
        {"file-check line keeps its template", DE, 0, "", [](ShortString& s) { GetMiscText(s, 32, 11); },
         "Fehler Pfad #000.0: "},
        {"program name without version", FR, 0, "", [](ShortString& s) { GetMiscText(s, 10, 0); }, "Orvanta Zarvo"},
        {"program name with major and minor version", DE, 0, "", [](ShortString& s) { GetMiscText(s, 10, 2); },
         "Orvanta Zarvo 6.4"},
        {"download archive by signature", EN, 0, "", [](ShortString& s) { GetMiscText(s, 7, FourCC("QRBD")); },
         "/Downloads/Orvanta_64/Orvanta Dornel.zip"},
    });
}

// Each edition calls itself by its own name wherever a text names the program, in every language.
TEST_F(TextLookup, TextsNameTheRunningEdition) {
    // Pairs a description for failure messages with a call that leaves the text to examine in its
    // argument. This lets functions with different parameters, and one with two outputs, run
    // through the same check.
    struct Lookup {
        const char* what;
        std::function<void(ShortString&)> get;
    } lookups[] = {
        {"program name", [](ShortString& s) { GetMiscText(s, 10, 0); }},
        {"program name and version", [](ShortString& s) { GetMiscText(s, 10, 2); }},
        {"About item", [](ShortString& s) { GetMenuText(s, 256, 1); }},
        {"Quit item", [](ShortString& s) { GetMenuText(s, 256, FourCC("quit")); }},
        {"About box", [](ShortString& s) { GetDialogText(s, 8000, 8, 4); }},
        {"system message",
         [](ShortString& s) {
             // GetMessageText fills a title and a text. For message 515 the program is named in
             // the title, so that goes into the examined string and the text is dropped.
             ShortString text;
             GetMessageText(s, text, 515);
         }},
    };
    const Edition editions[] = {Edition::Zarvo, Edition::Dornel, Edition::Fennik};
    for (Edition edition : editions) {
        // The edition is global state that the lookups consult at call time, so it has to be set
        // before any text is fetched.
        EditionSet(edition);
        for (uint16_t language : {DE, EN, FR}) {
            UILanguages[0] = language;
            for (const Lookup& l : lookups) {
                // Starts empty, so a lookup that left its output alone would fail the search for
                // the program name below.
                ShortString out;
                l.get(out);
                std::string text = Str(out);
                // The expected name comes from the edition itself and not from a literal, so the
                // check holds for each edition in the list.
                EXPECT_NE(text.find(EditionProgramName()), std::string::npos) << l.what << ": " << text;
                for (Edition other : editions) {
                    if (other == edition) continue;
                    // EditionProgramName answers only for the edition currently set, so the other
                    // one is switched on just long enough to copy its name. The switch back must
                    // happen before the next lookup, or that lookup would produce the text of the
                    // wrong edition.
                    EditionSet(other);
                    std::string otherName(EditionProgramName());
                    EditionSet(edition);
                    // Catches a text with a fixed program name in it, which would be right for one
                    // edition and wrong for the others. The check relies on no edition's name
                    // being contained in another's.
                    EXPECT_EQ(text.find(otherName), std::string::npos) << l.what << ": " << text;
                }
            }
        }
    }
    // The fixture does not restore the edition, and other tests expect texts such as "Orvanta
    // Zarvo 6.4", so it is put back here.
    EditionSet(Edition::Zarvo);
}

// The arguments after the output are page, count and style. With style 0, a count of 0 means that
// no count is written: 3 and 0 give "Seite 3". Style 1 drops the leading word and writes the count
// in any case, so the same numbers give " 3 von 0". The page takes at least two places there: 3
// gets a leading blank, while in -2 the minus sign fills that place.
TEST_F(TextLookup, PageOfCount) {
    RunCases({
        {"style 0 without count", DE, 0, "", [](ShortString& s) { GetPageOfText(s, 3, 0, 0); }, "Seite 3"},
        {"style 1 writes the count even when 0", DE, 0, "", [](ShortString& s) { GetPageOfText(s, 3, 0, 1); },
         " 3 von 0"},
        {"English page of count", EN, 0, "", [](ShortString& s) { GetPageOfText(s, 12, 100, 0); }, "page 12 of 100"},
        {"French negative count", FR, 0, "", [](ShortString& s) { GetPageOfText(s, -2, 5, 1); }, "-2 sur 5"},
        {"unknown language", kLanguageItalian, 0, "kept", [](ShortString& s) { GetPageOfText(s, 1, 1, 0); }, "kept"},
    });
}

// GetFieldLabel takes a label group and an item. The words for the plant aspect depend on the
// designation norm: group 194 gives "Inst" under norm 0 and "Func" under norm 2. Where a label is
// missing, the outcome depends on the group: 182 empties the output for 0x5F, while 184 and 289
// leave it alone in French.
TEST_F(TextLookup, FieldLabels) {
    // In group 182 the digits above the low byte select the list and the low byte selects the
    // column. 0x961 is thus column 0x61 of list 9, and 0x702 has no label of its own in list 7 and
    // takes that of column 0x02. Group 198 looks at the low five bits only: 32 + 17 is 49, and 49
    // & 31 is 17 again. In group 199, item 9 is a unit template, but 25, whose low four bits are
    // also 9, is an article field.
    RunCases({
        {"aspect word cut, German, DIN", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 194, 0); }, "Anl"},
        {"aspect word cut, German, EN norm", DE, 1, "", [](ShortString& s) { GetFieldLabel(s, 194, 0); }, "Fun"},
        {"aspect word cut, English, DIN", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 194, 0); }, "Inst"},
        {"aspect word cut, English, EN norm", EN, 2, "", [](ShortString& s) { GetFieldLabel(s, 194, 0); }, "Func"},
        {"I/O list column", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x901); }, "I/O Kennung"},
        {"I/O list column, other group", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x981); },
         "I/O Kennung"},
        {"I/O list column, French prefix", FR, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x911); },
         "E/S Identificateur"},
        {"I/O list module", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x961); }, "Module"},
        {"page index column", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x105); }, "Titel 2"},
        {"page index page column", FR, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x100); }, "Page"},
        {"parts list quantity, German", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0xA92); }, "Menge"},
        {"parts list quantity, English", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0xA92); }, "Qty"},
        {"parts list quantity, French", FR, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0xA92); }, "Pièces"},
        {"parts list has no labels outside articles", EN, 0, "x", [](ShortString& s) { GetFieldLabel(s, 182, 0xA01); },
         ""},
        {"cable list falls back to kind 0", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x702); },
         "Installation"},
        {"plant column follows the norm", EN, 1, "", [](ShortString& s) { GetFieldLabel(s, 182, 0x02); }, "Function"},
        {"group without label is empty", EN, 0, "x", [](ShortString& s) { GetFieldLabel(s, 182, 0x5F); }, ""},
        {"unit template", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 199, 9); }, "## A"},
        {"article field by low bits", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 199, 25); }, "Strom I"},
        {"label field shifted by 8", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 200, 1); }, "Text 1"},
        {"PLC template other", FR, 0, "", [](ShortString& s) { GetFieldLabel(s, 198, 5); }, "E/S00.0"},
        {"PLC template by low 5 bits", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 198, 32 + 17); }, "DO00.0"},
        {"page field, French lacks most fields", FR, 0, "kept", [](ShortString& s) { GetFieldLabel(s, 184, 0x25); },
         "kept"},
        {"page field, German title field", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 184, 0x25); }, "Titel 2"},
        {"line names have no French table", FR, 0, "kept", [](ShortString& s) { GetFieldLabel(s, 289, 3); }, "kept"},
        {"line name range", DE, 0, "", [](ShortString& s) { GetFieldLabel(s, 289, 7); }, "Strichpunktiert"},
        {"line name other", EN, 0, "", [](ShortString& s) { GetFieldLabel(s, 289, 40); }, "Line"},
    });
}

// GetListText takes a list kind, a text group and an item, and only the low four bits of the kind
// count: 0x33 is treated as 3, the schematic. What the item means depends on the group: it can be
// a layer number, a count or a column. In group 22 the item -1 stands for all layers.
TEST_F(TextLookup, KindAndListTexts) {
    // Counts are padded to two places, which is why 4 gives " 4 objects" and 5 gives " 5 texts",
    // each with a leading blank, whereas 12 has none. Titles such as the one for "Anlage7" read
    // the name from the output string before they overwrite it. Some tables are reached by two
    // routes: command names also through list group 2, and the extra menu items also through
    // dialog 8080.
    RunCases({
        {"command name German", DE, 0, "", [](ShortString& s) { GetKindText(s, 2, 548); }, "Blatt entfernen"},
        {"command name English", EN, 0, "", [](ShortString& s) { GetKindText(s, 2, 548); }, "Delete Pages"},
        {"line kind", FR, 0, "", [](ShortString& s) { GetLineTextKindText(s, FourCC("line"), 4); }, "Traillé"},
        {"device list title wraps the name", DE, 0, "Anlage7", [](ShortString& s) { GetListText(s, 5, 1, 0); },
         "Geräteliste von „Anlage7“"},
        {"kind uses its low 4 bits", EN, 0, "P", [](ShortString& s) { GetListText(s, 0x33, 1, 0); },
         "Schematic of “P”"},
        {"all layers", EN, 0, "", [](ShortString& s) { GetListText(s, 3, 22, -1); }, "All Layers"},
        {"layer number", EN, 0, "", [](ShortString& s) { GetListText(s, 3, 22, 3); }, "Layer 3"},
        {"layer number French", FR, 0, "", [](ShortString& s) { GetListText(s, 3, 22, 12); }, "Calque 12"},
        {"quantity template", DE, 0, "", [](ShortString& s) { GetListText(s, 6, 35, 1); }, "  (# Stück)"},
        {"symbols count composed", DE, 0, "", [](ShortString& s) { GetListText(s, 1, 5, 7); }, "mit 7 Symbole"},
        {"missing objects composed", EN, 0, "", [](ShortString& s) { GetListText(s, 3, 17, 4); },
         " 4 objects are missing!"},
        {"missing object singular", EN, 0, "", [](ShortString& s) { GetListText(s, 3, 17, 1); },
         "1 object are missing!"},
        {"count line for many", FR, 0, "", [](ShortString& s) { GetListText(s, 7, 9, 40); }, "###### bornes"},
        {"header outside the table empties", EN, 0, "x", [](ShortString& s) { GetListText(s, 7, 3, 13); }, ""},
        {"header with no English text keeps", EN, 0, "kept", [](ShortString& s) { GetListText(s, 2, 3, 1); }, "kept"},
        {"page index header by low 4 bits", EN, 0, "", [](ShortString& s) { GetListText(s, 4, 3, 0x107); }, "Location"},
        {"page index plant header follows the norm", DE, 1, "", [](ShortString& s) { GetListText(s, 4, 3, 6); },
         "Funktion"},
        {"command names through the list", FR, 0, "", [](ShortString& s) { GetListText(s, 4, 2, 541); },
         "Imprimer une feuille"},
        {"added texts count", EN, 0, "", [](ShortString& s) { GetFileDialogText(s, 6, 5); }, " 5 texts were added."},
        {"added texts German", DE, 0, "", [](ShortString& s) { GetFileDialogText(s, 6, 12); },
         "Es wurden 12 Texte hinzugefügt."},
        {"panel title missing empties", EN, 0, "x", [](ShortString& s) { GetFileDialogText(s, 1, 2); }, ""},
        {"default name missing keeps", EN, 0, "kept", [](ShortString& s) { GetFileDialogText(s, 10, 9); }, "kept"},
        {"export button for both codes", DE, 0, "", [](ShortString& s) { GetFileDialogText(s, 29, 65); },
         "Exportieren"},
        {"extra item missing empties", EN, 0, "x", [](ShortString& s) { GetExtraMenuText(s, 4); }, ""},
        {"translation notice wraps the name", FR, 0, "de.txt", [](ShortString& s) { GetExtraMenuText(s, 13); },
         "Le fichier de traduction «de.txt» est devenu aktuallisiert."},
        {"extra item through dialog 8080", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8080, 8, 33); },
         "Save Schematic …"},
    });
}

// The beep is a side effect of the lookup, reported through the installed context, so the test
// counts calls instead of comparing texts. Three things must come together for it: German, group 2
// and an item that is not held. The cases change one of them at a time and expect silence.
TEST_F(TextLookup, OnlyTheGermanCommandNamesBeepForAnUnknownCommand) {
    // Static storage lets the lambda increment the counter without a capture.
    static int beeps = 0;
    TextContext context;
    context.beep = [] { ++beeps; };
    // This replaces the context that SetUp installed, so the readers for the window kind and the
    // translation title are not in effect during this test.
    TextContext previous = TextContextInstall(context);
    struct BeepCase {
        uint16_t language;
        int32_t group;
        int32_t item;
        int expectedBeeps;
    };
    const BeepCase cases[] = {
        {DE, 2, 999, 1}, {DE, 2, 548, 0}, {DE, 4, 999, 0}, {EN, 2, 999, 0}, {FR, 2, 999, 0},
    };
    for (const BeepCase& c : cases) {
        // Cleared per case, so that each expectation counts the beeps of a single lookup.
        beeps = 0;
        Language(c.language);
        // Only gives the lookup somewhere to write. The resulting text is not compared, since the
        // beep alone matters here.
        ShortString s = S("kept");
        GetKindText(s, c.group, c.item);
        EXPECT_EQ(beeps, c.expectedBeeps) << c.group << "/" << c.item;
    }
    // Puts the fixture's own context back. TearDown then replaces that one with the context from
    // before the test, so the two installations are undone in reverse order.
    TextContextInstall(previous);
}

// The return value is the length of the output after the call, whichever way it came about: 14 for
// "Open Schematic", 0 for a group without a text, and 3 when an unknown language leaves "xyz" as
// it was. The cast brings the size to the signed type the function returns, which avoids a
// comparison of signed with unsigned.
TEST_F(TextLookup, FileDialogReturnsTheLength) {
    Language(EN);
    ShortString s = S("xyz");
    EXPECT_EQ(GetFileDialogText(s, 1, 17), int32_t(std::string("Open Schematic").size()));
    EXPECT_EQ(GetFileDialogText(s, 17, 1), 0);
    Language(kLanguageItalian);
    // The calls above have written to the string, so it needs its three characters back before the
    // length of a kept text can be checked.
    s = S("xyz");
    EXPECT_EQ(GetListText(s, 5, 10, 1), 3);
}

// GetMenuText takes a menu and an item, which may be a small number, a command code or a
// four-character code. A menu without a table empties the output, as 999 does, but an item missing
// from a known menu leaves it alone, as item 12 of 260 does. Within a table, a cell marked as
// having no text keeps the output, whereas a cell with an empty text clears it.
TEST_F(TextLookup, MenuTexts) {
    // Several menus build on other tables. Menu 347 puts "Sort by " before the column label, so
    // 0x5F, whose label is empty, leaves just the prefix with its blank. Menu 97 does the same
    // with page fields and falls back to the caller's string when the field has no name: "Extra"
    // becomes "Page Extra". Menu 259 sets the caller's "45°" into its phrase. For menu 344, 1280
    // is 5 * 256, and 5 is the kind that gives the device list title in GetListText.
    RunCases({
        {"support mail item", FR, 0, "", [](ShortString& s) { GetMenuText(s, 264, 1); },
         "Mail à «support@orvanta.example» …"},
        {"menu without table empties", EN, 0, "x", [](ShortString& s) { GetMenuText(s, 999, 1); }, ""},
        {"missing item keeps", EN, 0, "kept", [](ShortString& s) { GetMenuText(s, 260, 12); }, "kept"},
        {"zoom keeps its blanks", FR, 0, "", [](ShortString& s) { GetMenuText(s, 325, 1); }, "    25%"},
        {"paper size neutral", DE, 0, "", [](ShortString& s) { GetMenuText(s, 528, 5); }, "DIN-A0 (841 x 1189mm)"},
        {"command code key", FR, 0, "", [](ShortString& s) { GetMenuText(s, 258, FourCC("undo")); }, "Annuler"},
        {"no text cell keeps", EN, 0, "kept", [](ShortString& s) { GetMenuText(s, 256, 0); }, "kept"},
        {"empty cell empties", EN, 0, "x", [](ShortString& s) { GetMenuText(s, 352, 277); }, ""},
        {"alternative key", FR, 0, "", [](ShortString& s) { GetMenuText(s, 352, 528); }, "L [mm]"},
        {"list choice other", DE, 0, "", [](ShortString& s) { GetMenuText(s, 344, 2); }, "Liste …"},
        {"list choice by kind code", DE, 0, "", [](ShortString& s) { GetMenuText(s, 344, 1280); }, "Geräteliste …"},
        {"list update for every item", EN, 0, "", [](ShortString& s) { GetMenuText(s, 345, 77); }, "Update List"},
        {"sort by column", EN, 0, "", [](ShortString& s) { GetMenuText(s, 347, 0x01); }, "Sort by Designation"},
        {"sort by column without label", EN, 0, "", [](ShortString& s) { GetMenuText(s, 347, 0x5F); }, "Sort by "},
        {"article field by low bits", EN, 0, "", [](ShortString& s) { GetMenuText(s, 105, 0x29); }, "Current I"},
        {"field kind code", DE, 0, "", [](ShortString& s) { GetMenuText(s, 625, FourCC("Numb")); }, "Nummerierung"},
        {"field kind follows the norm", FR, 1, "", [](ShortString& s) { GetMenuText(s, 625, 0x12); }, "Fonction"},
        {"special menu, DIN", EN, 0, "", [](ShortString& s) { GetMenuText(s, 262, FourCC("EAnl")); },
         "Change =Installation …"},
        {"special menu, EN norm", EN, 1, "", [](ShortString& s) { GetMenuText(s, 262, FourCC("EAnl")); },
         "Change =Function …"},
        {"special menu item 6 is German only", EN, 0, "kept", [](ShortString& s) { GetMenuText(s, 262, 6); }, "kept"},
        {"page field by title-block field", DE, 0, "", [](ShortString& s) { GetMenuText(s, 97, 0x45); },
         "Blatt Titel 2"},
        {"page field French has no prefix", FR, 0, "", [](ShortString& s) { GetMenuText(s, 97, 0x4B); },
         "Localisation"},
        {"page field without a name keeps the caller's text", EN, 0, "Extra",
         [](ShortString& s) { GetMenuText(s, 97, 0x48); }, "Page Extra"},
        {"page field in the table", FR, 0, "", [](ShortString& s) { GetMenuText(s, 97, 246); }, "Titre de feuille 3"},
        {"page field plant word follows the norm", EN, 2, "", [](ShortString& s) { GetMenuText(s, 97, 10); },
         "Page Function"},
        {"context menu other items German", DE, 0, "", [](ShortString& s) { GetMenuText(s, 336, 0x34); },
         "Blatt Titel 1"},
        {"context menu other items English keep", EN, 0, "kept", [](ShortString& s) { GetMenuText(s, 336, 0x34); },
         "kept"},
        {"rotate by", FR, 0, "45°", [](ShortString& s) { GetMenuText(s, 259, FourCC("Roto")); }, "Rotation de 45°"},
        {"scale by", EN, 0, "2.0", [](ShortString& s) { GetMenuText(s, 259, FourCC("Scto")); }, "Scale by 2.0"},
        {"numbering format follows the norm", DE, 1, "", [](ShortString& s) { GetMenuText(s, 309, 3); },
         "Nach Norm  (=Funktion-A1, =Funktion-A2 …)"},
        {"display options French function word", FR, 1, "", [](ShortString& s) { GetMenuText(s, 98, 4); }, "Fonctions"},
        {"display options German keep the plant word", DE, 1, "", [](ShortString& s) { GetMenuText(s, 98, 4); },
         "Anlagebezeichnung"},
    });
}

// These items depend on more than menu, item and language: on the kind of the front window, the
// wire-dash preference or the title of the translation table. Since RunCases sets none of these,
// the test has a case type and a loop of its own.
TEST_F(TextLookup, MenuTextsThatFollowProgramState) {
    struct StateCase {
        const char* what;
        uint16_t language;
        // Delivered to the lookup by the installed reader. Kind 0 stands for no window and gets
        // the same "save completely" wording as a schematic, kind 3.
        int32_t frontKind;
        uint32_t wireDash;
        // An empty title means there is no translation table, and the item then reads plain
        // "Translate" instead of naming a target.
        const char* title;
        uint32_t menu;
        uint32_t item;
        const char* expected;
    };
    const StateCase cases[] = {
        {"save all in the symbol editor", DE, 2, 33, "", 257, 5, "Alle sichern …"},
        {"save completely in a schematic", DE, 3, 33, "", 257, 5, "Schema komplett sichern"},
        {"save completely without window", DE, 0, 33, "", 257, 5, "Schema komplett sichern"},
        {"print labels from the device list", EN, 5, 33, "", 257, 18, "Print Labels …"},
        {"print table from the parts list", FR, 6, 33, "", 257, 17, "Imprimer la liste …"},
        {"close schematic", EN, 3, 33, "", 257, FourCC("clos"), "Close Schematic"},
        {"close other", DE, 7, 33, "", 257, FourCC("clos"), "Schliessen"},
        {"save as in the article window", EN, 10, 33, "", 257, FourCC("svas"), "Save As …"},
        {"translate without table", EN, 0, 33, "", 258, 21, "Translate"},
        {"translate into a table", EN, 0, 33, "Swedish", 258, 21, "Translate into “Swedish”"},
        {"translate German", DE, 0, 33, "Swedish", 258, 21, "Übersetzen in „Swedish“"},
        {"two-colour wires striped", EN, 0, 33, "", 44, 31, "2-colored striped"},
        {"two-colour wires dashed", EN, 0, 32, "", 44, 31, "2-colored dashed"},
    };
    for (const StateCase& c : cases) {
        // All the state has to be in place before GetMenuText is called, because the lookup reads
        // it during the call. Each case sets all four values, so nothing carries over from the
        // previous one.
        Language(c.language);
        frontKind = c.frontKind;
        prf.PrfWireDash = c.wireDash;
        translationTitle = S(c.title);
        // None of the expected texts contains this word, so a lookup that kept or quoted its
        // output would show up.
        ShortString out = S("preset");
        GetMenuText(out, c.menu, c.item);
        EXPECT_EQ(Str(out), c.expected) << c.what;
    }
}

// Menus 113, 114 and 115 share one set of device letters, chosen by the norm. The table covers the
// edges: item 0, item 27 and norm 3 lie outside the range and leave the output alone. The loops
// below then go through all that lies inside it.
TEST_F(TextLookup, DeviceLettersByNorm) {
    RunCases({
        {"DIN relay", EN, 0, "", [](ShortString& s) { GetMenuText(s, 113, 11); }, "K Contactor, Relay"},
        {"81346 relay", EN, 2, "", [](ShortString& s) { GetMenuText(s, 114, 11); },
         "K Signal processing (Contactor-, timing relays)"},
        {"French 81346 shares 61346 meanings", FR, 2, "", [](ShortString& s) { GetMenuText(s, 115, 2); },
         "B Transformer"},
        {"French 81346 title", FR, 2, "", [](ShortString& s) { GetMenuText(s, 113, FourCC("Norm")); },
         "Par norme: EN 81346-2"},
        {"unknown norm keeps", EN, 3, "kept", [](ShortString& s) { GetMenuText(s, 113, 1); }, "kept"},
        {"item 27 keeps", DE, 1, "kept", [](ShortString& s) { GetMenuText(s, 113, 27); }, "kept"},
        {"item 0 keeps", DE, 1, "kept", [](ShortString& s) { GetMenuText(s, 113, 0); }, "kept"},
    });
    // RunCases leaves the norm of its last case behind, so the loop sets its own. Three norms,
    // three languages and 26 letters make 234 combinations, each fetched from all three menus.
    for (uint32_t norm = 0; norm < 3; ++norm) {
        prf.PrfKenNormIdx = norm;
        for (uint16_t language : {DE, EN, FR}) {
            Language(language);
            for (uint32_t item = 1; item <= 26; ++item) {
                // New strings in every round, so a lookup that wrote nothing could not pass with
                // the text of the previous letter.
                ShortString a, b, c;
                GetMenuText(a, 113, item);
                GetMenuText(b, 114, item);
                GetMenuText(c, 115, item);
                EXPECT_EQ(Str(a), Str(b));
                EXPECT_EQ(Str(a), Str(c));
                // Three empty strings would pass the two comparisons above. This check rules that
                // out, and being an ASSERT it ends the test before the next lines read characters
                // that the text does not have.
                ASSERT_GE(a.length, 2);
                // Items count from 1, so item 11 gives 'A' + 10, which is 'K', as in "K Contactor,
                // Relay". The sum is an int and is cast back to char for the comparison.
                EXPECT_EQ(a.text[0], char('A' + item - 1)) << "the text begins with its letter";
                EXPECT_EQ(a.text[1], ' ');
            }
        }
    }
}

// GetDialogText takes a dialog, a kind of element and an item. In the titles of dialog 8280 the
// item combines a list kind with a flag: 8197 is 8192 + 5 and gives the export title for list 5,
// while plain 5 gives the print title, and so does 6 with the bit 0x1000. A list kind without a
// name, such as 12, puts the caller's text in quotes instead.
TEST_F(TextLookup, DialogTexts) {
    // Element 3 of dialog 8430 uses the same column codes as label group 182, but writes a word
    // for the object in front: 0xA92 is "Qty" there and "Article Quantity" here. If the column has
    // no name, only the prefix remains, as in "Article " for 0x8D. A dialog or cell without a text
    // leaves the output alone, and the short key 11 of dialog 8411 has a text in German only.
    RunCases({
        {"page limit", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8100, 8, 15); }, "(1 … 999)"},
        {"export title English", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8280, 1, 8197); },
         "Export “Devices List”"},
        {"print title English", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8280, 1, 5); },
         "Print “Devices List”"},
        {"print title with the print bit", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8280, 1, 0x1000 | 6); },
         "Print “Parts List”"},
        {"print title German", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8280, 1, 5); }, "Geräteliste drucken"},
        {"export title French", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8280, 1, 8192 + 9); },
         "Exporter «Tableau»"},
        {"title of a kind without name wraps the caller's text", EN, 0, "Mine",
         [](ShortString& s) { GetDialogText(s, 8280, 1, 12); }, "Print “Mine”"},
        {"name change title, DIN", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8410, 1, 8410); },
         "Change =Installation "},
        {"name change title, EN norm", EN, 1, "", [](ShortString& s) { GetDialogText(s, 8410, 1, 8410); },
         "Change =Function "},
        {"name change title German short key", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8411, 1, 11); },
         "+Ort ändern "},
        {"short key is German only", EN, 0, "kept", [](ShortString& s) { GetDialogText(s, 8411, 1, 11); }, "kept"},
        {"renumber title French", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8420, 1, 8421); },
         "Numéroter les câbles "},
        {"example line with mask", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8410, 16, 10); },
         "Beispiel:   „=NNAANN.AANN“"},
        {"example line with mask, other norm", EN, 2, "", [](ShortString& s) { GetDialogText(s, 8411, 16, 11); },
         "Sample:   “+A...N.A...N”"},
        {"example line quoting the caller", FR, 0, "=A1", [](ShortString& s) { GetDialogText(s, 8410, 16, 3); },
         "Exemple:   «=A1»"},
        {"cancel button", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8810, 8, 2); }, "Cancel"},
        {"list content label German", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8440, 8, 10); },
         "Listeninhalt:"},
        {"list content label English", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8440, 8, 10); },
         "List Content:"},
        {"list content label French", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8440, 8, 10); },
         "Contenu de liste\u00A0:"},
        {"list dialog title German", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 1, 256); },
         "Blattverzeichnis erstellen"},
        {"list dialog title English", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 1, 1); },
         "Create Pages list"},
        {"list dialog title French", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8440, 1, 4); },
         "Modifier «Liste des entrées/sorties»"},
        {"list dialog title other", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8440, 1, 2); }, "Liste ändern"},
        {"column template French first", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 5, 1); },
         "(##re colonne)"},
        {"list content device", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0x01); },
         "Device Designation"},
        {"list content terminal number", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0x15); },
         "Klemmen Nummer"},
        {"list content article", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0x83); },
         "Article Fabricant"},
        {"list content article without name", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0x8D); },
         "Article "},
        {"list content page index", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0x14B); },
         "Feuille Localisation"},
        {"list content I/O module", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0x961); },
         "Module Designation"},
        {"list content cable list", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0x706); }, "Kabel Adern"},
        {"list content wire list target", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0xE31); },
         "Target 1 Identificateur"},
        {"list content parts quantity", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0xA92); },
         "Article Quantity"},
        {"list content schematic number", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8430, 3, 0xE0); },
         "Nº de schéma\u00A0:"},
        {"article import field", FR, 0, "", [](ShortString& s) { GetDialogText(s, 8230, 3, 5); }, "Désignation :"},
        {"article import field without name", DE, 0, "", [](ShortString& s) { GetDialogText(s, 8230, 3, 17); }, ":"},
        {"article import group", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8230, 3, 2); }, "Group:"},
        {"import page of caller's text", DE, 0, "7", [](ShortString& s) { GetDialogText(s, 8210, 5, 0); }, "von 7"},
        {"drawing width", EN, 0, " 420 mm", [](ShortString& s) { GetDialogText(s, 8460, 8, 16); },
         "Drawing Width: 420 mm"},
        {"designation format, EN norm", FR, 1, "", [](ShortString& s) { GetDialogText(s, 8499, 8, 12); },
         "=fonction-A1, =fonction-A2 … A9999"},
        {"diagnostics stay German", EN, 0, "", [](ShortString& s) { GetDialogText(s, 8910, 8, 2); }, "Abbrechen"},
        {"missing dialog keeps", EN, 0, "kept", [](ShortString& s) { GetDialogText(s, 8999, 8, 1); }, "kept"},
        {"no text cell keeps", DE, 0, "kept", [](ShortString& s) { GetDialogText(s, 8050, 8, 4); }, "kept"},
    });
    ShortString version;
    // The expected line is built from the program's own version text, so this check follows a
    // change of version without being edited.
    AppGetVersionText(version);
    for (uint16_t language : {DE, EN}) {
        Language(language);
        ShortString line;
        GetDialogText(line, 8000, 8, 5);
        EXPECT_EQ(Str(line), "Version: " + Str(version));
    }
    // Shows that the limit is read from the project at each lookup and is not fixed at 999: the
    // same item now reads "(1 … 4000)", here in a second dialog. TearDown restores the page count.
    pro.pages = 4000;
    Language(DE);
    ShortString out;
    GetDialogText(out, 8110, 8, 15);
    EXPECT_EQ(Str(out), "(1 … 4000)");
}

// GetAlertTexts fills four strings at once. An alert it does not know leaves message and
// informative text alone but still sets both buttons to the defaults of the language. Alert 9222
// has texts only in German, so in English it behaves like an unknown one.
TEST_F(TextLookup, AlertTexts) {
    struct AlertCase {
        const char* what;
        uint16_t language;
        int32_t alert;
        const char* message;
        // An alert without an informative text either leaves this one alone, as 9180 does, or
        // clears it, as 9110 does. Alert 9100 has three buttons but only two button outputs, so
        // the label "Ne pas enregistrer" is returned here.
        const char* informative;
        const char* button1;
        // Becomes empty when the alert has just one button, as with 9211.
        const char* button2;
    };
    const AlertCase cases[] = {
        {"unknown alert keeps texts, sets buttons", EN, 9999, "m", "i", "OK", "Cancel"},
        {"unknown alert German buttons", DE, 9101, "m", "i", "Ok", "Abbrechen"},
        {"count placeholder without blank", EN, 9141, "Delete Pages:",
         "Would you like to remove the^1 selected pages irrevocablly from the schematic?", "Delete", "Cancel"},
        {"third button in the informative text", FR, 9100,
         "Souhaitez-vous enregistrer les modifications apportées au document «\u00A0^1\u00A0»\u00A0?",
         "Ne pas enregistrer", "Enregistrer", "Annuler"},
        {"first button only", EN, 9211, "This version is up-to-date!",
         "Orvanta ^2 is currently the newest version available.", "OK", ""},
        {"German only alert in English", EN, 9222, "m", "i", "OK", "Cancel"},
        {"German only alert in German", DE, 9222, "Vorgang beenden?", "i", "Beenden", "Abbrechen"},
        {"emptied informative text", DE, 9110, "Möchten Sie alle Dokumente schliessen?", "", "Schliessen", "Abbrechen"},
        {"German second button", DE, 9115, "Sollen alle Dokumente in einem PDF zusammengefasst werden?", "", "Ok",
         "Einzeln"},
        {"no informative text", EN, 9180, "Repair Schematic:", "i", "Repair", "Cancel"},
    };
    for (const AlertCase& c : cases) {
        Language(c.language);
        // Each output starts with a different preset, so a failure shows both which string was
        // left alone and whether two were swapped.
        ShortString m = S("m"), i = S("i"), b1 = S("b1"), b2 = S("b2");
        GetAlertTexts(m, i, b1, b2, c.alert);
        EXPECT_EQ(Str(m), c.message) << c.what;
        EXPECT_EQ(Str(i), c.informative) << c.what;
        EXPECT_EQ(Str(b1), c.button1) << c.what;
        EXPECT_EQ(Str(b2), c.button2) << c.what;
    }
}

// A message number is a group, a multiple of 256, plus a number within it. Status 5 means a
// missing file in several groups, such as 1024 + 5 and 768 + 5, while the title comes from the
// group. Placeholders like ^1 and ^2 come back unfilled, so the expected texts contain them as
// they stand.
TEST_F(TextLookup, MessageTexts) {
    struct MessageCase {
        const char* what;
        uint16_t language;
        uint32_t norm;
        // What an unlisted number yields depends on its group. 611 is 512 + 99, in the same group
        // as 515, and leaves both strings alone; 0x7700 belongs to a group without a table and
        // gets the general error title and text; 13824 + 9 clears both.
        int32_t number;
        const char* title;
        const char* text;
    };
    const MessageCase cases[] = {
        {"open error", EN, 0, 1024 + 5, "Open document “^2” error:", "The file was not found!"},
        {"save error German", DE, 0, 1792 + 41, "Dokument „^2“ sichern Fehler:",
         "Speichermangel! Schliessen sie unnötige Fenster oder Programme und versuche Sie es nochmals."},
        {"download error German", DE, 0, 1024 + 42, "Dokument „^2“ öffnen Fehler:", "Datei download Fehler!"},
        {"download error English", EN, 0, 1024 + 42, "Open document “^2” error:", "Unknown error ^1"},
        {"unknown status", FR, 0, 1536 + 99, "Le document «^2» ne peut pas être enregistré !", "Erreur inconnue ^1"},
        {"print error English keeps the text", EN, 0, 2304 + 5, "Print document “^2” error:", "t"},
        {"print error German sets the text", DE, 0, 2304 + 5,
         "Dokument „^2“ drucken Fehler:", "Die Datei wurde nicht gefunden!"},
        {"document format text", EN, 0, 768 + 20, "The document “^2” can not be opened!",
         "The file must be converted first with the version 4.7!"},
        {"document group file error", EN, 0, 768 + 5, "The document “^2” can not be opened!",
         "The file was not found!"},
        {"read group", EN, 0, 5120 + 7, "When opening the document “^1” occurred an error!", "File “^2” error!"},
        {"read group named", DE, 0, 5152, "Beim Öffnen vom Dokument „^1“ ist ein Fehler aufgetreten!",
         "Datei „^2“ lesen Fehler!"},
        {"object error German", DE, 0, 8194, "Objekt Fehler:", "Ein oder mehrere Objekte sind geschützt!"},
        {"object error English", EN, 0, 8194, "Error:", "An unknown quantity error occurred!"},
        {"object error French", FR, 0, 8197, "Erreur\u00A0:", "Une erreur inconnue est survenue\u00A0!"},
        {"known group without the number", EN, 0, 611, "T", "t"},
        {"group without table", DE, 0, 0x7700, "Fehler:", "Es ist ein unbekannter Fehler aufgetreten!"},
        {"aspect group for every number", EN, 0, 4608 + 77,
         "Enter error:", "The aspect “^2” could not be assigned! (Identical designations)"},
        {"reference group empties the text", EN, 0, 13568 + 1, "Reference error:", ""},
        {"reference group own title", EN, 0, 13591, "Several termination points were found!",
         "Without designation of connection the termination point cannot be assigned unique."},
        {"wire group empties both", FR, 0, 13824 + 9, "", ""},
        {"schematic group other numbers keep", EN, 0, 4096 + 1, "T", "t"},
        {"plant not found, DIN", DE, 0, 12305, "Fehler:", "Anlage „^2“ nicht gefunden!"},
        {"open page number message in French", FR, 0, 16647, "Erreur de page\u00A0:",
         "Une feuille portant le numéro^1 est déjà ouverte."},
        {"plant not found, EN norm", EN, 1, 12305, "Error:", "Function „^2“ not found!"},
        {"system message ends with the download address", EN, 0, 515,
         "For Orvanta Zarvo 6.4 you need Mac OS X 10.9 (or greater).",
         "Use the version Orvanta 6.3 (from Mac OS X 10.6).\r\r/Downloads/"},
        {"note title", EN, 0, 8720, "Note:", "One or more symbol text fields were removed!"},
    };
    for (const MessageCase& c : cases) {
        Language(c.language);
        prf.PrfKenNormIdx = c.norm;
        // The presets differ in case, so an expected "T" or "t" shows which of the two strings the
        // lookup left alone.
        ShortString title = S("T"), text = S("t");
        GetMessageText(title, text, c.number);
        EXPECT_EQ(Str(title), c.title) << c.what;
        EXPECT_EQ(Str(text), c.text) << c.what;
    }
}

// A composed text can outgrow the string even though the name in it fits. With UTF-8 literals,
// "Geräteliste von " takes 17 bytes and the two quotation marks 3 each, so 250 letters make 273
// bytes and 18 of them have to go.
TEST_F(TextLookup, ComposedTextsAreCutAt255Bytes) {
    Language(DE);
    ShortString name = S(std::string(250, 'n'));
    // The string is both the name to insert and the output, so the result must be composed without
    // losing the name along the way.
    GetListText(name, 5, 1, 0);
    EXPECT_EQ(name.length, 255);
    // The length alone would not show which end was cut. The check on the beginning proves that
    // the introductory words are still there and that the excess was dropped further back.
    EXPECT_TRUE(Str(name).starts_with("Geräteliste von „nnn"));
    ShortString title = S(std::string(250, 't'));
    // The same limit by another route: here the long name comes from the installed reader and not
    // from the output string. "Übersetzen in " takes 15 bytes, so the whole text would need 271.
    translationTitle = title;
    ShortString out;
    GetMenuText(out, 258, 21);
    EXPECT_EQ(out.length, 255);
    EXPECT_TRUE(Str(out).starts_with("Übersetzen in „ttt"));
}

} // namespace
