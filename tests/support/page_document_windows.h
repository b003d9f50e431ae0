// The page documents of the smaller editions as their window tests look at them: the schematic windows, their
// titles and drawings, and their items in the Window menu.
#pragma once

#include <string>
#include <vector>

struct GraphicRecord;
struct Win;

// The schematic windows, front to back.
std::vector<Win*> PageDocumentWindows();
// Their titles, front to back.
std::vector<std::string> PageDocumentTitles();
// The first document, from the front, whose title begins with `prefix`; none when no title does.
Win* PageDocumentTitled(const std::string& prefix);
// The drawing a document window shows; none for another window.
GraphicRecord* PageDocumentGraphic(Win* window);
// The Window menu's document items (those tagged with a document window's number) from the edition's first
// document position, in menu order; with `marks` the checked one is written "*name".
std::vector<std::string> WindowMenuDocumentItems(bool marks = true);
