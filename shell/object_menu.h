// The Object menu's commands on the selection of the front drawing window (a symbol editor or the schematic window
// with a drawing): stacking order, scaling, natural size, flips and rotations, grid alignment, distribution, locking,
// and the list tables of schematic pages. Each change is one undo step, marks the drawing modified and renews its
// preview; in any other window, or without a drawing, the commands do nothing.
#pragma once

#include <cstdint>

// item 1 Bring to Front, 2 Bring Forward, 3 Send Backward, 4 Send to Back.
void ObjectArrangeCommand(int item);
// Asks for the factor (dialog 8320) and scales by it unless it is exactly 100 %.
void ObjectScaleDialogCommand();
// Scales by the window's factor, also when it is 100 %.
void ObjectScaleByCommand();
void ObjectOriginalSizeCommand();
// direction 1 horizontally, 2 vertically.
void ObjectFlipCommand(int direction);
// Rotate submenu: 1 to 3 rotate by 90, 180 and 270 degrees and keep the angle; 4 asks for it (dialog 8330), taken
// modulo 360, and rotates unless that gives 0.
void ObjectRotateCommand(int item);
// Rotates by the window's angle.
void ObjectRotateByCommand();
void ObjectAlignCommand();
// Distribute submenu: 1 horizontally, 2 vertically, 3 diagonally; only 3 to 50 objects are spread.
void ObjectDistributeCommand(int item);
void ObjectLockCommand();
void ObjectUnlockCommand();
// New List submenu (its item numbers: 1 pages, 3 devices, 4 inputs/outputs, 5 parts, 7 terminals, 8 cables,
// 9 connections, 11 components): the columns are chosen in dialog 8430 and the new table is placed selected.
// Schematic windows only.
void ObjectNewListCommand(int item);
// The settings of the one selected list table in dialog 8440.
void ObjectChangeListCommand();
// The parallel-lines settings (dialog 8380): the window keeps the offsets and the count, which also becomes the
// tool button's value and the preferred count.
void ObjectMultiLineCommand();

// The list kind of a New List submenu item; 0 for a separator or an item out of range.
uint32_t ObjectNewListKind(int item);
