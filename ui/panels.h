// Open and save panels named by a panel code: the code picks the panel's texts, and its low three bits one of eight
// folder slots. A panel starts in its slot's folder; the folder of the file chosen becomes the slot's folder at
// once and is stored in the preferences, so that each kind of file is looked for where one was last found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The small number that names a panel: its texts, and by its low three bits its folder slot.
using PanelCode = int32_t;
constexpr int kPanelSlotCount = 8;

// The file-dialog text of the group (1 title, 17 message, 29 prompt) for the code; empty when none.
std::string PanelCopyText(int32_t group, PanelCode panelCode);

// Folder slots, loaded from PrfDirURL0..7 at start-up (PrfGetDirURLs) and empty when not stored.
void PrfGetDirURLs();
void PanelClearFolders();
// The folder holding the chosen file becomes the slot's folder and is stored at once under "PrfDirURL<slot>".
std::string PanelRememberFolder(const std::string& chosenFile, int slot);

// Types are extensions without the dot; an empty type allows every file.
std::string PanelOpenFile(const std::string& type, PanelCode panelCode);
std::vector<std::string> PanelOpenFiles(const std::string& type, PanelCode panelCode);
// A slot that has no folder yet starts the panel in `startWhenNone` (when given).
std::string PanelOpenAny(const std::vector<std::string>& types, PanelCode panelCode,
                         const std::string& startWhenNone = {});
// The open panel for any file, offering first a filter named after the program that shows the files of these types.
std::string PanelOpenDocument(const std::vector<std::string>& documentTypes, PanelCode panelCode);
std::string PanelSaveFile(const std::string& defaultName, const std::string& type, PanelCode panelCode);
// A save panel without a type, with the code's message; the folder is not remembered.
std::string PanelSaveNamed(const std::string& defaultName, PanelCode panelCode);
// The folder choice of the panel code (its title, message and prompt); the chosen folder becomes the slot's folder.
// Empty when cancelled.
std::string PanelChooseFolderFor(PanelCode panelCode);
