// Commands over page documents: saving, closing, exporting and printing one document or every open one, and
// printing page files handed to the program without opening them.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

struct Win;

// Export choices of dialog 8260 (PrfDocExport).
constexpr int32_t kDocExportClipping = 0, kDocExportPDF = 1, kDocExportDXF = 2, kDocExportSVG = 3;

// Asks alert 9111, then saves every schematic window from the given one back along the window list, modified or
// not. A save whose panel was cancelled (128) ends the walk; other failures were told by the save and the walk goes
// on. kStatusCancel when the question was declined or a panel cancelled, else kStatusOK.
OSStatusCode DocSaveAll(Win* first);
// Asks alert 9110, then closes the schematic windows one by one, starting again from the frontmost document window
// after each close. A close that did not happen stops it: a cancelled question, or a save that failed (that
// document stays open and is not asked about again). 0.
int32_t DocCloseAll(Win* first);
// Export of one page document: dialog 8260 with the last choice (stored in the preferences), then by the choice.
int32_t DocExport(Win* window);
int32_t DocExportByChoice(Win* window);
// Export of every open page document: dialog 8260 for all documents, then one combined PDF or one file per document
// into a chosen folder, named after each document.
int32_t DocExportAll(Win* window);
// Prints the page document (its name is the job's name) after pending edits are committed.
int32_t DocPrint(Win* window);
// Prints every open page document as one page each of one print session, in Window-menu order.
int32_t DocPrintAll(Win* window);
// Prints a page file without opening a window: vrd read and printed under its name, vrl passed over, other files
// refused with message 841 (840 without extension). 0.
int32_t AppPrintDocumentURL(const std::string& path);

// Virtual key codes of the raw Command-Option keys of a page document's window.
constexpr uint16_t kDocKeySaveAll = 1, kDocKeyCloseAll = 8, kDocKeyExportAll = 14, kDocKeyPrintAll = 35;
// A Command-Option key that neither the menus nor the window took: S saves all, C closes all, E exports all and P
// prints all page documents from the window. True when the key was one of them.
bool DocCommandOptionKey(Win* window, uint16_t keyCode);
