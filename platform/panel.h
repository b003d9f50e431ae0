// Open and save panels and the folder choice. Panels run modally; tests push scripted answers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct PanelOptions {
    std::string title;
    std::string message;     // shown above the file list; may be empty
    std::string prompt;      // the default button's title; empty: the usual one
    std::string startFolder; // empty: the panel's own choice
    // Extensions without the dot ("vrf", "pdf"), compared without regard to case; empty: every file.
    std::vector<std::string> allowedTypes;
    // Folders with these extensions are documents: they are chosen, not opened ("vrf" projects, "vrl" libraries).
    std::vector<std::string> packageTypes;
    bool multiple = false;   // open panel: several files at once
    std::string defaultName; // save panel
};

// Open panel: the chosen paths, empty when cancelled.
std::vector<std::string> PanelChooseFiles(const PanelOptions& options);
// Save panel: the chosen path, with the (first) allowed type's extension added when it has none; empty when
// cancelled. Replacing an existing file is confirmed in the panel.
std::string PanelChooseSavePath(const PanelOptions& options);
// A folder (packages included); empty when cancelled.
std::string PanelChooseFolder(const PanelOptions& options);

// Whether the open panel accepts the path for the options: an existing file of an allowed type, or a folder with
// a package extension.
bool PanelAccepts(const PanelOptions& options, const std::string& path);

// Scripted answers: the next panel returns these paths (empty: cancelled) without showing anything. Paths an open
// panel would not accept are dropped, as the real panel could not choose them.
void PanelScript(const std::vector<std::string>& paths);
size_t PanelScriptedLeft();
// The options of the last panel asked for.
PanelOptions PanelLastOptions();
