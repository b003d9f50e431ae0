// Printing and exporting a list window: the print and export forms in front of the print job and the text export,
// reached from the windows' tool bars and from the File menu's Print and Export with a list window in front.
#pragma once

#include <cstdint>
#include <functional>

struct ListWindowRecord;
struct Win;

// Tool-bar commands of every list window.
constexpr int32_t kListCommandExport = 544;
constexpr int32_t kListCommandPrint = 545;

// What runs once a form has chosen at least one column: the print session and the text export of the record. Their
// owner installs them; while one is missing the command tells the user that the list cannot be printed or
// exported, never that it was.
struct ListOutputJobs {
    std::function<void(ListWindowRecord*)> print;
    std::function<void(ListWindowRecord*)> exportText;
};
// Installs the jobs and returns the ones installed before.
ListOutputJobs ListOutputJobsInstall(ListOutputJobs jobs);

// The print form, then the print job when a column was chosen. Returns 0.
int32_t ListPrint(ListWindowRecord* record);
// The export form, then the text export when a column was chosen. Returns 0.
int32_t ListExport(ListWindowRecord* record);
// File > Print and File > Export with a list window in front; nothing for a window without a list record.
void ListPrintWindow(Win* window);
void ListExportWindow(Win* window);
