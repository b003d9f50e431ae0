// Dialogs asking for page numbers when pages of the open project are created, inserted, moved or deleted. The
// caller fills the record with proposals and performs the page operation with the numbers written back on OK. Page
// numbers lie between 1 and the project's largest allowed page number; a new page may not take a number in use, a
// range may not end before it starts and a moved range may not land on pages in use.
#pragma once

#include <cstdint>

struct NewPageRecord {
    int32_t number;
    int32_t format; // paper 0 (A4) to 4 (A0) in bits 0-2, landscape in bit 3
};

struct InsertPageRecord {
    int32_t number;
};

struct OpenPageRecord {
    int32_t unused1;
    int32_t unused2;
    int32_t pageIndex; // the shown page's record index; on OK the chosen one's (0 none)
};

struct MovePageRecord {
    int32_t first;
    int32_t last;
    int32_t target;
};

struct DeletePageRecord {
    int32_t first;
    int32_t last;
};

// Dialog 8100: 1 OK, 0 Cancel.
int DialogRunNewPage(NewPageRecord& record, int32_t dialogId);
// Dialog 8110.
int DialogRunInsertPage(InsertPageRecord& record, int32_t dialogId);
// The page number asked before a file is inserted as a page (DialogRunInsertPage).
int DialogRunPageNumber(InsertPageRecord& record, int32_t dialogId);
// Dialog 8120: a list of the project's pages in number order; the chosen row (1 ...) or 0.
int DialogRunOpenPage(OpenPageRecord& record, int32_t dialogId);
// Dialog 8130: 1 when pages are to be moved; 0 on Cancel or when the target is the first page.
int DialogRunMovePage(MovePageRecord& record, int32_t dialogId);
// Dialog 8140.
int DialogRunDeletePage(DeletePageRecord& record, int32_t dialogId);
// 0, or message 16645 when the moved range would land on pages in use outside the range itself. Destinations past
// the largest page number the page map holds count as free.
int32_t MovePageCheckTarget(int32_t first, int32_t last, int32_t target);
