// The label dialog: the sheet format list (choose, add, delete) and the fields of the current format, each written
// into the format as it is edited; Print stores the pop-ups and check boxes as well.
#pragma once

#include <cstdint>

struct ListWindowRecord;
struct View;

// Runs the dialog on the current format: 1 after Print, 0 after Cancel.
int32_t LabelPrintDialog(ListWindowRecord* r, int32_t dialogId);
// The fields of a dialog's content from the current format, and the current format from them.
void LabelFormatToDialog(View* content);
void LabelFormatFromDialog(View* content);
// Installs the dialog as the device list's label dialog.
void LabelDialogInstall();
