// The open project's life: a fresh record, new and opened packages, saving in place and under a new name, the
// save-changes question and the close that releases the project and its windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/status.h"

struct GraphicRecord;
struct Win;

// The schematic window of the open project; none while no project is open.
extern Win* ProjectWindow;

// The schematic window operations the project drives. The window installs them; until it has, no window can be
// made and opening a project fails (-1).
struct SchematicWindowOps {
    Win* (*open)(const std::string& url) = nullptr;              // a hidden schematic window on the project, or none
    void (*show)(Win* window) = nullptr;                         // shows it and redraws
    void (*dispose)(Win* window) = nullptr;                      // releases its record and the window
    void (*setGraphic)(Win* window, GraphicRecord* g) = nullptr; // binds the shown drawing record
    void (*refreshPage)(Win* window) = nullptr;                  // redraws after the shown page changed
};
// Installs the operations; the previous set is returned.
SchematicWindowOps SchematicWindowOpsInstall(const SchematicWindowOps& ops);
const SchematicWindowOps& SchematicWindowOpsGet();

// Modifier bits the save takes: Shift and Option as the document model counts them.
constexpr uint32_t kSaveShiftKey = 0x0200;
constexpr uint32_t kSaveOptionKey = 0x0800;
// The modifier keys held now in the save's bits.
uint32_t ProjectSaveModifiers();

// Whether the project window shows the package (its own location while it has one).
bool ProjectShowsPackage(const std::string& url);

// The project record filled for the package at `url`: tables made, extension store, editing clock started.
void ProjectPrepare(const std::string& url);
// A fresh project record for a package that a conversion made (ProjectPrepare).
void ProjectNewAt(const std::string& url);
// Closes the project's list windows and its schematic window.
void ProjectCloseWindows();
// Makes the schematic window and shows the first page. 0; -1 when there is no window or no page (the project is
// then released); else the page's read status.
[[nodiscard]] OSStatusCode ProjectOpenWindow(const std::string& url);
// Shows the first page in the window: 0, -1 without any page, else the failure of the show.
[[nodiscard]] OSStatusCode ProjectShowFirstPage(Win* window);
// A new package at `url`, the open project closed first (128 when the user cancelled that; 9 when the folder
// cannot be made, shown). The window is shown, then `firstPage` makes the first page in it.
[[nodiscard]] OSStatusCode ProjectNew(const std::string& url, const std::function<void(Win*)>& firstPage);
// Opens the package; 128 when it is shown already or the user cancelled closing the open project; a read failure
// (shown by the reader) releases the project.
[[nodiscard]] OSStatusCode ProjectOpenPackage(const std::string& url);
// Closes the project of the window after the save-changes question (or the automatic save): 0 closed, 128 the user
// cancelled, else the save's failure (already shown); after a cancel or a failed save nothing is closed.
[[nodiscard]] OSStatusCode ProjectCloseWindow(Win* window);
// Closes the open project before another takes its place (the window that shows it, none when no project is open):
// 0 when it is closed or there was none; any other result (a cancel, a failed save) keeps it open, and the caller
// stops.
[[nodiscard]] OSStatusCode ProjectClose(Win* window);
// The save-changes question: 0 don't save, 128 cancel, else the save's result.
[[nodiscard]] OSStatusCode ProjectAskSave(Win* window);
// Saves the project into its package with the modifier keys given (kSaveShiftKey, kSaveOptionKey). 0, or the
// failure (shown; the project stays modified and the package keeps its former files).
[[nodiscard]] OSStatusCode ProjectSave(Win* window, uint32_t modifiers);
// The automatic save after a change, while the preferences ask for it.
void ProjectSaveIfAuto();
// The save after pages were added, moved or removed (ProjectSaveIfAuto).
void ProSaveAfterChange();
// Saves the project as a new package at `url` (the save panel's choice; empty: cancelled). 0, 128, or the failure
// (shown; the project keeps its package).
[[nodiscard]] OSStatusCode ProjectSaveAs(Win* window, const std::string& url);
// Writes the Quick Look preview of the package when one is due. 0 when it was written or none was due, else the
// failure (nothing is shown).
OSStatusCode ProjectWritePreview(Win* window);
// Ends in-place editing in the window: non-zero when it refused.
int ProjectEndEditing(Win* window);
// After a save: the page index windows redraw their dates and the project is marked saved.
void ProjectRefreshAfterSave();
// Every window of the project takes the new package.
void ProjectRetargetWindows(const std::string& url);
