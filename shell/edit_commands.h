// The Edit menu's commands on the front document window: each goes to the list window's operation, to the open
// bar text field, to the in-place editor, or to the drawing, in that order; the date-format submenu; Check
// Spelling and the translation switch; and File > Export and Import of clipping files.
#pragma once

#include <cstdint>

#include "core/status.h"

struct Menu;
struct Win;

// Runs an Edit menu item by its code ('undo', 'cut ', 'copy', 'past', 'PPos', 'clea', 'sall', 'DSel', 'Dupl',
// 'DIns', 16 to 18 find, 'aspc', 21 translate, 22 translation file).
void EditMenuCommand(uint32_t code);
inline constexpr auto& EditMenuCommands = EditMenuCommand;
// The same for a given window (tests and the key handler).
void EditMenuCommandOn(Win* window, uint32_t code);
// The Edit menu items' handlers, each EditMenuCommand with its item's code.
void EditUndoCommand();
void EditCutCommand();
void EditCopyCommand();
void EditPasteCommand();
void EditPasteInPlaceCommand();
void EditDeleteCommand();
void EditSelectAllCommand();
void EditDeselectAllCommand();
void EditDuplicateCommand();
void EditInsertDateCommand();
void EditFindCommand();
void EditFindNextCommand();
void EditFindPreviousCommand();
void EditSpellingCommand();
void EditTranslateCommand();
void EditTranslationFileCommand();
// Whether the item has something to act on in the window.
bool EditMenuItemEnabled(Win* window, uint32_t code);

// The "Date" submenu: the ten date formats shown with one sample date; choosing one sets the format.
Menu* EditDateMenuCreate();
void EditSetDateFormatCommand(Win* window, int32_t format);
// Marks the submenu: the format of the selected date fields, a mixed mark on each when they differ, else the
// drawing's format for new fields.
void EditMenuUpdateDateFormat(Menu* edit, Win* window);
// Title of item 21 ("Translate", with the dictionary's name when one is chosen) and its check mark; the spelling
// item's check mark.
void EditMenuUpdateTextItems(Menu* edit);

// File > Export of the selection as a clipping file: 0; 128 cancelled; 528 told when nothing is selected; else the
// writer's failure, told.
OSStatusCode SelectionExportClip(Win* window);
inline constexpr auto& ClipExportSelection = SelectionExportClip;
// The page document's export as a clipping file: the same.
inline constexpr auto& ClipExportWindow = SelectionExportClip;
