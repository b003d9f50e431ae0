// The new-page dialog of the smallest edition, whose page documents are made without a page number: it asks only for
// the paper format and the orientation.
#pragma once

#include <cstdint>

#include "ui/page_dialogs.h"

// Dialog `dialogId` (8100), 340 x 180: the paper-format pop-up (item 8) and the orientation radio column (item 10)
// with its two pictures (items 11 and 12), OK and Cancel. The record's format is shown; its number is neither shown,
// read nor checked, and the dialog has no field for it. OK writes the chosen format (the paper plus 8 for landscape)
// and answers 1; Cancel answers 0 and writes nothing.
int NewPageDialogRun(NewPageRecord& record, int32_t dialogId);
