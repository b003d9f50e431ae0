// Dialogs that set up how things are laid out on a schematic page: the parallel lines of the multi-line tool, the
// columns of a new list table, the settings of a list table, and the circuit-path division of the page. The callers
// fill the record and apply it only when the dialog ends with 1.
#pragma once

#include <cstdint>

struct Menu;

struct MultiLineRecord {
    float dx; // document units (0.25 mm)
    float dy;
    float factor;     // written by the dialog: 4 for millimetres, else 1
    int32_t count;    // number of lines
    int32_t unitItem; // 1 pt, 2 mm, 3 cm, 4 dm, 5 m
};

struct ListTableRecord {
    uint32_t kind;       // list kind in bits 8-11; 0x1000 frame, 0x2000 column lines, 0x4000 row lines
    uint32_t choiceMode; // which rows the table lists (see ListChoicePopupCreate)
    uint32_t choiceRef;
    int32_t firstRow;
    int32_t rowCount;
    float titleHeight; // points
    float rowHeight;
};

struct PathRecord {
    float beginning;    // document units, from the drawing area's left edge
    float width;        // path width
    float drawingWidth; // width of the drawing area
    float scale;        // written by the dialog: the preview's scale
};

// Dialog 8380: 1 OK, 0 Cancel. "Save as Default" writes the preferences at once, also when cancelled later.
int DialogMultiLine(MultiLineRecord& record, int32_t dialogId);
// Dialog 8430 for a list kind: the number of ticked columns (0 on Cancel or with none ticked), their codes in
// entries 1 to n of the shared column table ListTemplate, in the order shown.
int DialogNewList(uint32_t kind, int32_t dialogId);
inline constexpr auto& ListColumnChoiceDialog = DialogNewList;
// Dialog 8440.
int DialogRunListTable(ListTableRecord& record, int32_t dialogId);
inline constexpr auto& DialogRunListSettings = DialogRunListTable;
// Dialog 8460.
int DialogPfad(PathRecord& record, int32_t dialogId);

// The list-choice pop-up for the record's kind with the current choice checked, and the choice read back from the
// 0-based index of the item chosen.
Menu* ListChoicePopupCreate(int32_t menuId, const ListTableRecord& record);
void ListChoiceRead(ListTableRecord& record, Menu* menu, int index);
