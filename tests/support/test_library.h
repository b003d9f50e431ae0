// A symbol library made for the library-window tests: one sector "ET Elektrotechnik" (and a second "FL
// Fluidtechnik"), groups with names, and symbols of mixed sizes whose drawings show what they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "library/library_folder.h"
#include "support/overrides.h"
#include "support/temp_folder.h"

struct SymbolRecord;

// One symbol: its name, article type and drawing width (the height follows), drawn as a motor, a contact or a
// terminal strip by its shape.
struct TestSymbolDraft {
    std::string name;
    std::string article;
    float width;
    int shape; // 0 motor, 1 contactor, 2 terminal strip, 3 lamp
};

// Fills an empty record with a symbol of the draft under the identifier.
void BuildShapeSymbol(SymbolRecord& record, uint32_t id, const TestSymbolDraft& draft);

// The library in a temporary folder, remembered and loaded as the program loads it at start.
class TestLibrary {
public:
    TestLibrary();
    ~TestLibrary();
    // Adds the symbols to the current group (written and listed); their identifiers.
    std::vector<uint32_t> Add(const std::vector<TestSymbolDraft>& drafts);
    // A mix of eight symbols of different sizes, shapes and names.
    static std::vector<TestSymbolDraft> Mixed();
    // Reloads the library's indexes into the library state.
    void Reload();
    std::string path;

private:
    TempFolder folder_;
    Override<uint32_t> url_{prf.PrfLibraryURL, 0};
    Override<int32_t> sector_{prf.PrfLibSector, 0};
    Override<int32_t> group_{prf.PrfLibGroup, 0};
    Override<uint32_t> option_{prf.PrfLibOption};
    Override<bool> open_{libraryOpen};
};
