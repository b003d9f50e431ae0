// Start-up, the application events and shut-down of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"

struct AppHandlers;

// Runs the whole program for the edition already set: start-up, the application event loop, shut-down.
// Returns the process exit status.
int AppMain(int argc, char** argv);
// The handlers the run-time calls for the four application events: open application, open documents, print
// documents and quit.
AppHandlers AppInstallEvents();

// The start-up steps, in the order AppInit runs them.
int AppInit();
void AppInitGlobals();
void AppInitServices();
// Shut-down after the event loop: the preferences are stored (unless the start was made with Shift held, so that
// such a start never overwrites the stored preferences with the defaults) and the application-wide tables released.
int AppShutdown();

// The four symbol-sector letter pairs, each in the upper 16 bits.
// True when the Shift key was held at start-up: the defaults are used and nothing is stored at quit.
extern bool StartedWithDefaults;

// The application events. Open and print take absolute paths.
int AppEventOpenApplication();
int AppEventOpenDocuments(const std::vector<std::string>& paths);
int AppEventPrintDocuments(const std::vector<std::string>& paths);
// Closes every window front to back; 0 when all closed, else the refusing status (128 cancelled).
[[nodiscard]] OSStatusCode AppEventQuit();
// On: from the first event on, the start window with the menu bar is shown while no document window is, and gives
// way to the first document window shown. AppMain switches it on for the run.
void ShellKeepWindowShown(bool on);
// Acts on the first open-application, open-documents or print-documents event of the run only.
void AppFirstEvent();
