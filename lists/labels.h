// Marker labels from the device list: one label per shown row with the text of the format's column, or a sheet of
// consecutive numbers, laid out on the label sheet of a LabelFormat and printed through a print session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry_types.h"

struct LabelFormat;
struct ListWindowRecord;

// The device list's tool-bar command for marker labels.
constexpr int32_t kListCommandLabels = 554;

// Where a print job went: a printer uses up labels of the sheet, a file or a preview does not.
constexpr uint16_t kLabelDestinationPrinter = 1;
constexpr uint16_t kLabelDestinationFile = 2;
constexpr uint16_t kLabelDestinationPreview = 3;

// Why a format cannot be printed: 0 when it can; otherwise it has no columns, no rows, or a label or sheet without
// width or height, so no label could be placed.
enum class LabelFormatFault { None = 0, NoColumns, NoRows, NoLabelSize, NoSheetSize };
LabelFormatFault LabelFormatCheck(const LabelFormat* f);

// The text of a row's label: the cell text of the format's column for the row's reference; empty for a hidden row,
// an unmarked one when only marked rows are printed, or an empty cell.
std::string LabelRowText(const LabelFormat* f, ListWindowRecord* r, int32_t row);
// Sets the job fields: count (rows with a label, or columns x rows when numbering), next row 0 and pages 1.
int32_t LabelCount(LabelFormat* f, ListWindowRecord* r);

// One label of a sheet: its position (from 1, row by row), rectangle on the sheet in millimetres, and text.
struct LabelPlacement {
    int32_t position;
    FloatRect rect;
    std::string text;
};
// Lays out one sheet for `left` labels: numbering fills every position; column texts fill the positions from the
// start position on, taking the rows after the format's next row. The labels still left.
int32_t LabelLayoutSheet(LabelFormat* f, ListWindowRecord* r, int32_t left, std::vector<LabelPlacement>* placed);
// Draws one sheet into the current context (sheet space in millimetres, y down); the preview also shows the outline
// of every label. The labels still left.
int32_t LabelPrintSheet(LabelFormat* f, ListWindowRecord* r, int32_t left, uint16_t destination);

// What a print job did.
struct LabelJobResult {
    int32_t status = 0;       // 0, the cancel status, or a print failure
    int32_t printed = 0;      // labels placed on the sheet
    int32_t notPlaced = 0;    // labels of the count that found no free position
    uint16_t destination = 0; // where the job went
};
// The print dialog and the sheet on the session's paper. Only a job sent to a printer moves the start position on,
// by the labels it placed; a sheet used up to its last label starts again at the top left.
LabelJobResult LabelPrintJob(LabelFormat* f, ListWindowRecord* r);
// Prints the format of that number for the device list: a format without columns, rows or sizes is refused with a
// message; labels that found no place on the sheet are told. The job's status (0 when there is no such format).
int32_t LabelPrintFormat(ListWindowRecord* r, int32_t number);

// The label dialog, installed by the upper layer that builds it: 1 when the user chose to print (the current
// format then holds the choices), 0 otherwise.
using LabelDialogHook = int32_t (*)(ListWindowRecord* r);
extern LabelDialogHook LabelPrintDialogHook;
// The device list's label command: the dialog, then the current format printed. Returns 0.
int32_t LabelPrint(ListWindowRecord* r);
