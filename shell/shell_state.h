// Application-wide state of the shell and the closing of windows by kind: what start-up sets up, the routing of
// files handed to the program, and the quit that closes every window front to back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"

struct Win;

// Counts the open-application, open-documents and print-documents events downwards: 0 before the first, -1 after.
extern int32_t FirstEventCounter;
// Tells the readers of the older big-endian formats to swap what they read; 1 after start-up.
extern int16_t OldDataSwapFlag;

// Files handed to the program (the open-documents event, File > Open) go here, one list at a time.
void ShellOpenFiles(const std::vector<std::string>& paths);
// The operation that opens one file by its kind; installed by the owner of the file kinds. Until then files are
// only received.
void ShellSetOpenByKind(std::function<void(const std::string& path)> open);

// ---- Closing windows ----
// Closes the window by its kind: 0 closed, 128 the user cancelled, another code from the kind's close operation.
[[nodiscard]] OSStatusCode WindowCloseByKind(Win* window);
// The close operation of a window kind (1 library, 3 schematic, 4 to 10 lists and articles), installed at start-up.
// A kind without one is disposed of at once.
void WindowCloseSetOperation(uint32_t kind, std::function<int(Win*)> close);
// The list windows (kinds 5 to 9) close through ListCloseWindow, which forgets each as its kind's window; start-up
// installs it.
void ListWindowsCloseInstall();
// Symbol editors (kind 2): the save into the open library and the disposal of the window's record are installed
// by their owners; without a library the save answers 8713 (no library open).
void SymbolWindowSetOperations(std::function<int(Win*)> save, std::function<void(Win*)> dispose);
[[nodiscard]] OSStatusCode SymbolWindowSave(Win* window);
[[nodiscard]] OSStatusCode SymbolWindowSaveAll(Win* first);
inline constexpr auto& SymbolWindowsSaveAll = SymbolWindowSaveAll;
void SymbolWindowDispose(Win* window);
// Not modified: disposed. Else the save-changes question: don't save disposes, cancel answers 128, save saves
// and disposes unless the save fails.
[[nodiscard]] OSStatusCode SymbolWindowClose(Win* window);
// SymbolWindowClose on every symbol editor from the window on, until one answers 128; the last answer.
[[nodiscard]] OSStatusCode SymbolWindowCloseAll(Win* first);
inline constexpr auto& SymbolWindowsCloseAll = SymbolWindowCloseAll;
// The last answer of a save-changes question.
extern int LastAlertAnswer;

// Closes the front window again and again until none is left (then the main loop ends and 0 is returned) or one
// refuses, whose status is returned; the refusing window and those behind it stay open.
[[nodiscard]] OSStatusCode AppQuitClosingWindows();
