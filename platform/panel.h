// Open and save panels and the folder choice. Panels run modally; tests push scripted answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    bool multiple = false; // open panel: several files at once
    // Open panel: a filter under this name showing only files and packages of these types (folders to browse
    // included) is offered first, every file the panel accepts second; no types: no choice of filters.
    std::string documentFilterName;
    std::vector<std::string> documentTypes;
    std::string defaultName; // save panel
};

// Open panel: the chosen paths, empty when cancelled.
std::vector<std::string> PanelChooseFiles(const PanelOptions& options);
// Save panel: the chosen path, with the (first) allowed type's extension added when it has none; empty when
// cancelled. Replacing an existing file is confirmed in the panel; so is replacing a folder of an allowed type (a
// package typed as the name or opened in the panel), which is chosen as the document instead of being browsed.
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

// The system colour chooser, 16 bits per component.
struct PanelColor {
    uint16_t red, green, blue;
};
// Opens the chooser titled with the prompt on the colour: true with the chosen colour in it, false when cancelled
// (the colour is then left alone).
bool PanelChooseColor(const std::string& prompt, PanelColor& color);
// Scripted answers: the next chooser calls the answer with its colour instead of showing anything; the answer
// changes the colour and returns whether it was chosen.
void PanelScriptColor(std::function<bool(PanelColor& color)> answer);
size_t PanelColorScriptedLeft();
// The prompt of the last colour chooser asked for.
std::string PanelLastColorPrompt();
