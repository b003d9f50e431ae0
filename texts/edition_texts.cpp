// The texts in which the two smaller editions differ from the fullest one: the File menu of a program whose
// documents are single pages, its print titles, and the Preferences submenu without the save options of projects.
// Every text these tables do not hold is the fullest edition's.
#include "core/status.h"
#include "texts/text_tables.h"

// Group 257 (File menu) by part: 0 the fixed items, otherwise the front window's kind for the print titles 17 and
// 18 (99: any other window, or none). Group 272 (Preferences), part 0.
static constexpr TextRow kSmallEditionMenuRows[] = {
    {257, 0, 0u, kTextMatchExact, {"Ablage", "File", "Fichier"}, {}},
    {257, 0, 4u, kTextMatchExact, {"Alle schliessen …", "Close all …", "Fermer tous …"}, {}},
    {257, 0, 6u, kTextMatchExact, {"Alle sichern …", "Save all …", "Enregistrer tous …"}, {}},
    {257, 0, 14u, kTextMatchExact, {"Alle exportieren …", "Export all …", "Exporter tous …"}, {}},
    {257, 0, FourCC("new "), kTextMatchExact, {"Neu …", "New …", "Nouveau …"}, {}},
    {257, 0, FourCC("open"), kTextMatchExact, {"Öffnen …", "Open …", "Ouvrir …"}, {}},
    {257, 0, FourCC("clos"), kTextMatchExact, {"Schliessen", "Close", "Fermer"}, {}},
    {257, 0, FourCC("save"), kTextMatchExact, {"Sichern", "Save", "Enregistrer"}, {}},
    {257, 0, FourCC("svas"), kTextMatchExact, {"Sichern unter …", "Save As …", "Enregistrer sous …"}, {}},
    {257, 0, FourCC("OLib"), kTextMatchExact,
     {"Symbolbibliothek öffnen …", "Open Library …", "Ouvrir une bibliothèque de symboles …"}, {}},
    {257, 0, FourCC("OArt"), kTextMatchExact,
     {"Artikelstamm öffnen …", "Open Articles …", "Ouvrir un fichier d'articles …"}, {}},
    {257, 0, FourCC("Impt"), kTextMatchExact, {"Importieren …", "Import …", "Importer …"}, {}},
    {257, 0, FourCC("Expt"), kTextMatchExact, {"Exportieren …", "Export …", "Exporter …"}, {}},
    {257, 0, FourCC("page"), kTextMatchExact, {"Papierformat …", "Page Setup …", "Format d'impression …"}, {}},
    {257, 1, 17u, kTextMatchExact, {"Bereich drucken …", "Print Library Sector …", "Imprimer le secteur …"}, {}},
    {257, 1, 18u, kTextMatchExact, {"Gruppe drucken …", "Print Library Group …", "Imprimer le groupe …"}, {}},
    {257, 5, 17u, kTextMatchExact, {"Liste drucken …", "Print Table …", "Imprimer la liste …"}, {}},
    {257, 6, 17u, kTextMatchExact, {"Liste drucken …", "Print Table …", "Imprimer la liste …"}, {}},
    {257, 8, 17u, kTextMatchExact, {"Liste drucken …", "Print Table …", "Imprimer la liste …"}, {}},
    {257, 10, 17u, kTextMatchExact, {"Liste drucken …", "Print Table …", "Imprimer la liste …"}, {}},
    {257, 99, 17u, kTextMatchExact, {"Drucken …", "Print …", "Imprimer …"}, {}},
    {257, 99, 18u, kTextMatchExact, {"Alle drucken …", "Print all …", "Imprimer tous …"}, {}},
    {272, 0, 12u, kTextMatchExact,
     {"Wöchentlich nach Updates suchen", "Weekly check for updates", "Vérifier les mises à jour toutes les semaines"},
     {}},
    {272, 0, 13u, kTextMatchExact, {"Sprache wählen", "Select Language", "Choisissez le langage"}, {}},
};
constexpr TextTable kSmallEditionMenuTexts{kSmallEditionMenuRows};
