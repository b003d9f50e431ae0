// The texts in which the smaller editions differ from the fullest one, per edition and language, with the fullest
// edition's texts of the same keys beside them (they must stay as they are).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/edition.h"
#include "core/status.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "shell/preferences.h"
#include "texts/text_context.h"
#include "texts/text_lookup.h"

namespace {

// Looks up menu and dialog texts under a chosen edition, language and front window and compares
// them with literal strings. The lookups take those settings from globals, not from arguments, so
// a table row carries both the settings and a deferred lookup, and Run puts the settings in force
// just before calling it. The fixture saves the globals before a test and puts them back after it.
// Rows of the fullest edition stand beside the others to show where the same key gives a different
// text.
constexpr uint16_t DE = kLanguageGerman, EN = kLanguageEnglish, FR = kLanguageFrench;
constexpr Edition Z = Edition::Zarvo, D = Edition::Dornel, F = Edition::Fennik;

// Sets the edition, the UI language, the norm and the front window's kind per case and puts them back afterwards.
class EditionTexts : public ::testing::Test {
protected:
    void SetUp() override {
        savedEdition = EditionCurrent();
        savedLanguage = UILanguages[0];
        savedNorm = prf.PrfKenNormIdx;
        // Pins the norm, so that the expected texts do not depend on the value a preference
        // happens to hold.
        prf.PrfKenNormIdx = 0;
        TextContext context;
        // Captures nothing and reads the static frontKind when it is called, so Run can change the
        // front window from row to row without installing the context again.
        context.frontWindowKind = [] { return frontKind; };
        savedContext = TextContextInstall(context);
    }
    // GoogleTest calls this after failed expectations too, so settings left by the last row do not
    // reach later tests in the same process. frontKind may keep its value, since Run sets it
    // before each lookup.
    void TearDown() override {
        EditionSet(savedEdition);
        UILanguages[0] = savedLanguage;
        prf.PrfKenNormIdx = savedNorm;
        TextContextInstall(savedContext);
    }

    struct Case {
        Edition edition;
        uint16_t language;
        int32_t front; // the front window's kind; 0 none
        std::function<void(ShortString&)> lookup;
        const char* expected; // what the preset output "kept" becomes
    };
    // Sets the three globals first and looks up second; the other way round a row would be
    // answered with the settings of the row before it. EXPECT_EQ does not stop the loop, so one
    // run reports all the rows that differ.
    static void Run(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            EditionSet(c.edition);
            UILanguages[0] = c.language;
            frontKind = c.front;
            // The preset tells an untouched output from a cleared one: "kept" as the expected text
            // means that the lookup wrote nothing, "" that it emptied the string.
            ShortString out = ShortStringFrom("kept");
            c.lookup(out);
            EXPECT_EQ(ShortStringToStd(out), c.expected)
                << EditionShortName() << " language " << std::hex << c.language << std::dec << " front " << c.front;
        }
    }
    static inline int32_t frontKind = 0;

private:
    Edition savedEdition = Edition::Zarvo;
    uint16_t savedLanguage = 0;
    uint32_t savedNorm = 0;
    TextContext savedContext;
};

// Copies the two numbers into the closure, because the lookup runs later, inside Run, when these
// parameters are gone. Items are small numbers or four-character codes; "new " needs its trailing
// space to make four.
auto Menu(int32_t menu, uint32_t item) {
    return [=](ShortString& s) { GetMenuText(s, menu, item); };
}
auto Dialog(int32_t dialog, int32_t part, int32_t item) {
    return [=](ShortString& s) { GetDialogText(s, dialog, part, item); };
}

// Rows with and without a schematic in front show that the front window does not alter these
// titles in the smaller editions. Item 0 is the title of the menu itself.
TEST_F(EditionTexts, FileMenuItemsAreFixedInTheSmallerEditions) {
    Run({
        {D, DE, 0, Menu(257, 0), "Ablage"},
        {D, FR, 0, Menu(257, 0), "Fichier"},
        {D, DE, 0, Menu(257, FourCC("new ")), "Neu …"},
        {D, EN, 0, Menu(257, FourCC("new ")), "New …"},
        {D, FR, 0, Menu(257, FourCC("new ")), "Nouveau …"},
        {D, DE, 0, Menu(257, FourCC("open")), "Öffnen …"},
        {D, FR, 0, Menu(257, FourCC("open")), "Ouvrir …"},
        {D, DE, kWindowSchematic, Menu(257, FourCC("clos")), "Schliessen"},
        {D, EN, kWindowSchematic, Menu(257, FourCC("save")), "Save"},
        {D, DE, kWindowSchematic, Menu(257, FourCC("svas")), "Sichern unter …"},
        {D, EN, 0, Menu(257, FourCC("svas")), "Save As …"},
        {D, FR, kWindowSchematic, Menu(257, FourCC("svas")), "Enregistrer sous …"},
        {D, DE, 0, Menu(257, 4), "Alle schliessen …"},
        {D, EN, 0, Menu(257, 6), "Save all …"},
        {D, FR, 0, Menu(257, 6), "Enregistrer tous …"},
        {D, DE, 0, Menu(257, 14), "Alle exportieren …"},
        {D, FR, 0, Menu(257, FourCC("OLib")), "Ouvrir une bibliothèque de symboles …"},
        {D, DE, 0, Menu(257, FourCC("OArt")), "Artikelstamm öffnen …"},
        {D, EN, 0, Menu(257, FourCC("Impt")), "Import …"},
        {D, DE, 0, Menu(257, FourCC("Expt")), "Exportieren …"},
        {D, FR, 0, Menu(257, FourCC("page")), "Format d'impression …"},
        {F, EN, 0, Menu(257, FourCC("new ")), "New …"},
        {F, DE, kWindowSchematic, Menu(257, FourCC("save")), "Sichern"},
        {F, FR, 0, Menu(257, 4), "Fermer tous …"},
        // The fullest edition names the schematic and toggles by the front window.
        {Z, DE, 0, Menu(257, FourCC("new ")), "Neues Schema …"},
        {Z, EN, 0, Menu(257, FourCC("svas")), "Save Schematic As …"},
        {Z, DE, kWindowSchematic, Menu(257, FourCC("clos")), "Schema schliessen"},
        {Z, EN, 0, Menu(257, 4), "kept"},
    });
}

// Item 17 prints what is in front, item 18 the larger whole. In Dornel a parts list in front
// changes 17 to "Print Table …" but leaves 18 at "Print all …", as with no window, while a library
// changes both.
TEST_F(EditionTexts, PrintTitlesFollowTheFrontWindow) {
    Run({
        {D, EN, kWindowPartsList, Menu(257, 17), "Print Table …"},
        {D, EN, kWindowPartsList, Menu(257, 18), "Print all …"},
        {D, DE, kWindowDeviceList, Menu(257, 17), "Liste drucken …"},
        {D, FR, kWindowConnectionList, Menu(257, 17), "Imprimer la liste …"},
        {D, DE, kWindowArticles, Menu(257, 17), "Liste drucken …"},
        {D, DE, kWindowLibrary, Menu(257, 17), "Bereich drucken …"},
        {D, EN, kWindowLibrary, Menu(257, 18), "Print Library Group …"},
        {D, FR, kWindowLibrary, Menu(257, 18), "Imprimer le groupe …"},
        {D, DE, kWindowSchematic, Menu(257, 17), "Drucken …"},
        {D, DE, kWindowSchematic, Menu(257, 18), "Alle drucken …"},
        {D, FR, kWindowSymbolEditor, Menu(257, 17), "Imprimer …"},
        {D, EN, 0, Menu(257, 18), "Print all …"},
        {F, DE, kWindowSchematic, Menu(257, 17), "Drucken …"},
        {F, EN, kWindowLibrary, Menu(257, 17), "Print Library Sector …"},
        {F, FR, 0, Menu(257, 18), "Imprimer tous …"},
        {Z, DE, kWindowSchematic, Menu(257, 17), "Schema drucken …"},
        {Z, EN, kWindowDeviceList, Menu(257, 18), "Print Labels …"},
    });
}

// In Dornel the items 1, 2 and 3 name the device, parts and connection lists, and so do 0x500,
// 0xA00 and 0xE00. Other numbers, such as 5 or 0x100, fall back to the plain "List …". Zarvo
// numbers its lists differently: 1 is the sheet index and 5 the parts list.
TEST_F(EditionTexts, ListNamesNumberTheThreeListTables) {
    Run({
        {D, DE, 0, Menu(344, 1), "Geräteliste …"},
        {D, EN, 0, Menu(344, 2), "Parts list …"},
        {D, FR, 0, Menu(344, 3), "Liste de connexion …"},
        {D, EN, 0, Menu(344, 0x500), "Devices list …"},
        {D, DE, 0, Menu(344, 0xA00), "Stückliste …"},
        {D, FR, 0, Menu(344, 0xE00), "Liste de connexion …"},
        {D, DE, 0, Menu(344, 5), "Liste …"},
        {D, EN, 0, Menu(344, 0x100), "List …"},
        {D, FR, 0, Menu(344, 0x600), "Liste …"},
        {D, DE, 0, Dialog(8430, 1, 1), "Geräteliste erstellen"},
        {D, EN, 0, Dialog(8440, 1, 2), "Change Parts list"},
        {D, FR, 0, Dialog(8430, 1, 3), "Créer «Liste de connexion»"},
        {D, EN, 0, Dialog(8430, 1, 9), "Create List"},
        {Z, DE, 0, Menu(344, 1), "Blattverzeichnis …"},
        {Z, EN, 0, Menu(344, 5), "Parts list …"},
        {Z, FR, 0, Dialog(8430, 1, 9), "Créer «Liste de connexion»"},
    });
}

// Items 12 and 13 are different commands in Zarvo, so a lookup that ignored the edition would put
// a wrong label on them. The About name is the same in all three languages.
TEST_F(EditionTexts, PreferencesAndAbout) {
    Run({
        {D, DE, 0, Menu(272, 12), "Wöchentlich nach Updates suchen"},
        {D, EN, 0, Menu(272, 12), "Weekly check for updates"},
        {D, FR, 0, Menu(272, 12), "Vérifier les mises à jour toutes les semaines"},
        {D, DE, 0, Menu(272, 13), "Sprache wählen"},
        {D, EN, 0, Menu(272, 13), "Select Language"},
        {D, FR, 0, Menu(272, 13), "Choisissez le langage"},
        {D, EN, 0, Menu(272, 1), "Norm Designation"},
        {D, DE, 0, Menu(272, 10), "Wasserzeichen …"},
        {F, EN, 0, Menu(272, 13), "Select Language"},
        {Z, DE, 0, Menu(272, 12), "Automatisch sichern"},
        {Z, EN, 0, Menu(272, 13), "Save with Preview"},
        {D, DE, 0, Dialog(8000, 8, 4), "Orvanta Dornel"},
        {D, EN, 0, Dialog(8000, 8, 4), "Orvanta Dornel"},
        {D, FR, 0, Dialog(8000, 8, 4), "Orvanta Dornel"},
        {F, DE, 0, Dialog(8000, 8, 4), "Orvanta Fennik"},
        {F, EN, 0, Dialog(8000, 8, 4), "Orvanta Fennik"},
        {F, FR, 0, Dialog(8000, 8, 4), "Orvanta Fennik"},
    });
}

// Fennik has the mounting rail at 901, where Dornel has it at 16, and each leaves the other's
// number unanswered ("kept"). The special menu and the list names are emptied instead, which is
// why those rows expect "".
TEST_F(EditionTexts, TheSmallestEditionLeavesOutSpecialListsAndRenumbersRails) {
    Run({
        {F, DE, 0, Menu(104, 901), "Tragschiene"},
        {F, EN, 0, Menu(104, 902), "Electrical conduit"},
        {F, FR, 0, Menu(104, 901), "Rail de montage"},
        {F, DE, 0, Menu(104, 16), "kept"},
        {F, EN, 0, Menu(104, 17), "kept"},
        {F, DE, 0, Menu(104, 3), "Kennzeichnung"},
        {F, EN, 0, Menu(262, 0), ""},
        {F, DE, 0, Menu(262, FourCC("EAnl")), ""},
        {F, FR, 0, Menu(344, 1), ""},
        {F, DE, 0, Menu(344, 0x500), ""},
        {D, DE, 0, Menu(104, 16), "Tragschiene"},
        {D, EN, 0, Menu(104, 901), "kept"},
        {D, EN, 0, Menu(262, 0), "Special"},
        {Z, FR, 0, Menu(104, 17), "Chaîne câblée"},
        {Z, DE, 0, Menu(262, 0), "Spezial"},
    });
}

} // namespace
