// The page documents of the smaller editions as their window tests look at them: the schematic windows, their
// titles and drawings, and their items in the Window menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/edition.h"

struct AlertSpec;
struct GraphicRecord;
struct Win;

// An edition's program as the page-document window tests start it before a case and stop it after: its program
// state, its page document windows and their disposal. Destroyed while running, it stops the program.
class PageDocumentEdition {
public:
    PageDocumentEdition() = default;
    PageDocumentEdition(const PageDocumentEdition&) = delete;
    PageDocumentEdition& operator=(const PageDocumentEdition&) = delete;
    ~PageDocumentEdition();

    // Starts the edition with fresh preferences kept in `prefs`, its menus built anew, untitled documents counted
    // from none and the texts in English. Every alert until Stop goes to `answer`, which gives the button chosen.
    void Start(Edition edition, const std::string& prefs, std::function<int(const AlertSpec&)> answer);
    // Answers the alerts and dialogs a case scripted and did not use, closes every page document unmodified through
    // its own disposal (which releases its window record and bars) and every list window through its own close,
    // disposes of the other windows, shuts the program down and leaves the fullest edition current without a
    // preferences file.
    void Stop();
    bool Running() const { return running_; }

private:
    int Answer(const AlertSpec& alert);

    std::function<int(const AlertSpec&)> answer_;
    bool running_ = false;
    bool closing_ = false;
};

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
