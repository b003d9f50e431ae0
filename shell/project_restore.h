// Rebuilding a project from its page files: every page file read again, its page registered afresh and its
// designations assigned again; what could not be assigned goes into an error report written beside the package.
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"
#include "core/status.h"

struct GraphicRecord;
struct Win;

// Check options: a designation that cannot be assigned becomes a remark field instead of being reported.
constexpr uint32_t kCheckRemarkUnassigned = 0x20000;
// The DXF option that rebuilds symbols from the drawing: only then are a DXF project's designations checked.
constexpr uint32_t kCheckAfterDXFImport = 0x1000;
// Alerts and messages of the rebuild.
constexpr int32_t kAlertRebuild = 9190;
constexpr int32_t kAlertStopOperation = 9222;
constexpr int32_t kMessageErrorsFound = 21361;
constexpr int32_t kMessagePageDeleted = 576;

// ---- The error report
// Starts the report in the folder holding the package: the package's name and an empty line.
void ReportBegin(const std::string& package);
// With errors: writes the report, tells where it is (message 21361) and opens it. Nothing without errors.
void ReportEnd();
// One line per page file: OK, or in the trash for a non-zero status (an error).
void ReportPage(int32_t number, OSStatusCode status);
// An error on a page, with the message's text (^2 the text); nothing for message 12292.
void ReportMessage(const ShortString& text, uint32_t page, int32_t message);
// An error of a symbol, named by its path position.
void ReportSymbolMessage(const ShortString& text, uint32_t ref, int32_t message);
// The errors counted since ReportBegin.
int32_t ReportErrorCount();
// Opens the written report; tests replace it.
extern int (*ReportOpenFile)(const ShortString& name);

// ---- Pages registered afresh
// Appends a page record for the drawing, maps its number and rechecks it; the page index or 0.
uint32_t ProjectAddPage(GraphicRecord* g);
// Registers the page's objects with the project again: symbols, logos and the designations of label fields.
void PageRecheck(GraphicRecord* g);
// Applies the designation a label field stores, by the class of its symbol. 0 or the refusing message.
int32_t ApplyStoredDesignation(const ShortString& text, uint32_t ref, uint32_t page);
// Reads the page file of that number into a new page, registers it and writes it back. 0 or the failure.
[[nodiscard]] OSStatusCode ProjectRebuildPage(const std::string& package, int32_t number);
// The project's tables made anew from the pages of its page map; the last status.
[[nodiscard]] OSStatusCode ProjectRebuildFromPages(const std::string& package);
// Assigns the texts the pages' label fields show to references that have none yet: first the designations of
// devices and the addresses of PLC points, then the interruption points and PLC cross points are linked to them.
// Refusals are reported, or with kCheckRemarkUnassigned turn their fields into remarks (the page is written back).
// True when something was assigned or changed.
bool ProjectCheckDesignations(const std::string& package, uint32_t options);
// Every page read, refreshed and written again; pages that cannot be read are deleted (and reported). The index is
// written and the project marked saved. 0, or the first failure to write a page file or the index (the pages after
// a failed one are still written).
OSStatusCode ProjectRewritePages(const std::string& package, uint32_t modifiers);

// After a project was made from DXF files (when the options ask for it): the designations checked with the
// options, the pages rewritten when something changed, and the error report written and opened when there were
// errors.
void ProjectCheckAfterImport(const std::string& package, uint32_t options);
// After a project was made from SVG files: the designations checked, the pages rewritten when something changed;
// no report.
void ProjectCheckAfterSVG(const std::string& package);

// ---- The commands
// Rebuilds the open project after alert 9190 was answered with Restore, and opens its window again.
void ProjectRebuild(const std::string& package);
void ProjectRebuildCommand(Win* window);
// Restores the project from the page files 0001.vrd .. 9999.vrd of the package: unreadable files go to the trash.
// 0, or non-zero when the user stopped it.
int ProjectRestoreFromFiles(const std::string& package);
void ProjectRestore(const std::string& package);
// The package chosen in the open panel (empty: cancelled) restored after alert 9190.
void ProjectRestoreChoose(const std::string& package);
// File > Restore Schematic: with a project open its rebuild, without one the restore of a chosen package.
void FileRestoreCommand();
