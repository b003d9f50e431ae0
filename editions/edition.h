// The edition this executable is: fixed by each edition's main() before start-up, asked wherever editions differ.
#pragma once

#include <cstdint>
#include <string_view>

enum class Edition : uint8_t {
    Zarvo = 0,   // the fullest edition: multi-page projects
    Dornel = 1,  // the middle edition: single-page documents, lists and articles
    Fennik = 2,  // the smallest edition: a drawing editor with symbol libraries
};

void EditionSet(Edition edition);
Edition EditionCurrent();

uint32_t EditionSignature();         // application signature: 'QRBZ', 'QRBD' or 'QRBF'
std::string_view EditionName();      // program name, e.g. "orvanta-zarvo"
std::string_view EditionShortName(); // "zarvo", "dornel" or "fennik": names the preferences file and similar
// The name the program calls itself in its texts (window title, application menu, About, messages):
// "Orvanta Zarvo", "Orvanta Dornel" or "Orvanta Fennik".
std::string_view EditionProgramName();
