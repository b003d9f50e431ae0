// The column assignment dialog of the article import: the columns of one line of a separated-text file are dragged
// onto the article fields they fill, the first line may be skipped, and the file's text encoding is chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/locale.h"

struct ArtImport;
struct ListBox;
struct Win;

constexpr int32_t kArtImportDialog = 8230;
constexpr int32_t kArtImportShownColumns = 63; // columns of a line the dialog shows
// The article fields of the dialog's field list, row 1 first.
constexpr int32_t kArtImportDialogFields[20] = {2, 4, 5, 6, 10, 12, 13, 14, 16, 15, 9, 7, 8, 19, 24, 20, 21, 22, 23, 11};

// The raw fields of line n of the file (lines counted from 1; 0 and 1 both give the first), at most 63; an empty
// list beyond the last line.
std::vector<std::string> ArtImportReadLine(ArtImport& context, int32_t line);
// The OK of the dialog: the field list's assignments (row r holds the file column given to field row r, 0 none)
// become the context's column map (a column named by several rows goes to the later row), the skip option and the
// encoding are set.
void ArtImportApplyAssignments(ArtImport& context, const int32_t* assigned, bool skipFirstLine,
                               TextEncoding encoding);
// Runs the dialog on the context: true when confirmed with OK (the context then holds the choices), false when
// cancelled or when the dialog cannot be made.
bool ArtImportDialog(ArtImport& context);

ListBox* ArtImportDialogColumnList();
