// Symbols of the default library placed on a page as the symbol tool places them, and what a page's label fields
// show, for the window tests that draw with them.
#pragma once

#include <cstdint>
#include <string>

struct GraphicRecord;

// The default library's symbol of that group and number as the build makes it ("D", 1: the contactor's coil; "E", 1:
// the make contact).
std::string DefaultLibrarySymbolPath(const char* group, int number);
// The symbol read from `path` placed at (x, y), fitted to the page's scale, registered and deselected; the entry of
// its designation field, 0 when it could not be placed or has none (a failure is reported).
int32_t PlaceLibrarySymbol(GraphicRecord* g, const std::string& path, float x, float y);
// The texts the page's label fields of that code show (editing aids aside), joined by commas.
std::string ShownLabels(GraphicRecord* g, uint8_t code);
