// The File menu's commands and the program's one entry for opening a file of any kind: by its extension, and by
// the file type in its header when the extension says nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/status.h"

struct GraphicWindowRecord;
struct Win;

// Messages of opening files (group 768: "The document … can not be opened!").
constexpr int32_t kMessageConvert47 = 788;
constexpr int32_t kMessageConvert57 = 789;
constexpr int32_t kMessageConvert63 = 790;
constexpr int32_t kMessageNotInVariant = 833;
constexpr int32_t kMessageOnlyImported = 835;
constexpr int32_t kMessageTemplateNeedsSchematic = 836;
constexpr int32_t kMessageExtensionMissing = 840;
constexpr int32_t kMessageCannotOpenDocument = 841;
constexpr int32_t kMessageConvertDWG = 853;
constexpr int32_t kMessageConvertProblem = 593;
// A new project whose first page was not made (no template chosen, or one that could not be read).
constexpr int32_t kMessageNewProjectWithoutPage = 602;

// Opens the file by its extension (native extensions with case, the foreign ones without), else by its type.
void FileOpenByKind(const std::string& path);
// Opens the file by the type in its header.
void FileOpenByType(const std::string& path);

// The File menu's commands on the front document window.
void FileNewCommand();
void FileOpenCommand();
void FileCloseCommand();
void FileSaveCommand();
void FileSaveAllCommand();
void FileSaveAsCommand();
void FileConvertCommand();
// Open Library and Open Articles: the open panel for a library folder or an article database, handed to its route.
void LibraryOpenCommand();
inline constexpr auto& LibraryOpenMenu = LibraryOpenCommand;
void ArtOpenCommand();
inline constexpr auto& ArticleOpenCommand = ArtOpenCommand;
// Opens a file chosen for the article master: a vra file (its extension with case) as the article database, a txt,
// csv or xml file (any case) imported into a new article window, anything else refused with message 841.
void FileOpenArticles(const std::string& path);
// What both open commands share (each edition's File > Open and the files handed over at start): the files other
// windows serve, a library folder, a symbol file, an article database and an article import (its extension's three
// lower-case letters as its kind), their failures shown where they happen; a file renamed on disk to its name plus
// the extension before it opens (the new path, or empty when the rename failed, told); an extension in lower case.
void FileOpenLibrary(const std::string& path);
void FileOpenSymbol(const std::string& path);
void FileOpenArticleDatabase(const std::string& path);
void FileOpenArticleImport(const std::string& path, const std::string& lower);
std::string FileRenamedWithExtension(const std::string& path, const char* extension);
std::string FileLowerCase(std::string text);

// The numbered commands of the schematic toolbar: 514 save (Shift: save as), 518 print, 538 insert a page (Option:
// a new page), 539 move pages, 540 delete pages, 541 print the shown page. The modifiers are the window's key bits.
constexpr int32_t kCommandSave = 514, kCommandPrint = 518, kCommandInsertPage = 538, kCommandMovePage = 539,
                  kCommandDeletePage = 540, kCommandPrintPage = 541;
// Button 591 of the schematic toolbar opens the page index (or brings it to the front).
constexpr int32_t kCommandPageIndex = 591;
// The numbered command of a drawing window's bars: the find bar's, the symbol editor's, else the schematic's.
void ShellNumberedCommand(GraphicWindowRecord* w, int32_t id, uint32_t modifiers);
// The schematic toolbar's commands above and the list windows they show (591 to 596); others beep.
void SchematicCommand(Win* window, int32_t id, uint32_t modifiers);
// "Insert Page": with Option PageNewCommand, else PageInsertCommand.
void SchematicPageCommand(Win* window, uint32_t modifiers);

// Installs what the project lifecycle serves: the opening of files handed to the program, the close of the
// schematic window, and the save after a page number was typed.
void ProjectLifecycleInstall();
