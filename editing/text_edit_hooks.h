// The in-place text editor of a drawing record: a text view laid over the page view exactly where a text, a memo,
// a dynamic field, a list cell or a symbol's label field stands, in the object's font, size, colour and
// justification. It filters the keys typed into it by the kind of text, commits the text through the apply
// routines of the object's kind, cancels, steps to the next object of the same kind with Tab, follows zoom and
// scroll, and serves the Edit menu while it is open. One editor per drawing record at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/status.h"

struct GraphicWindowRecord;
struct WinMouseEvent;

// Bit of the drawing record's kind word: a key, cut, paste, clear or insert changed the editor's text since it
// opened; a commit applies the text only then.
constexpr uint32_t kGraphicEditTextChanged = 0x1000;

// What a key handler answers for a key it leaves to the text view or the window.
constexpr int32_t kEditKeyNotHandled = -9874;

// True while the in-place text editor of the drawing record is open (the record holds its text view); false for
// none.
bool EditIsActive(GraphicRecord* g);
// Closes the editor and applies its text when it was changed: 0 also when none was open, else the number of the
// message the refusing apply routine has shown. The editor is closed in every case; on a non-zero status the
// caller must not go on.
[[nodiscard]] OSStatusCode EditCommit(GraphicRecord* g);
// Closes the editor without applying its text.
void EditCancel(GraphicRecord* g);
// Commits the window's open bar field, then its in-place text edit; 0 when the window shows no record or both
// committed.
[[nodiscard]] OSStatusCode GraphicWindowEndEditing(GraphicWindowRecord* w);
// Ends the window's open bar text field by its mode; always 0.
OSStatusCode GraphicWindowCommitField(GraphicWindowRecord* w);
// Opens the in-place editor on the record's current object (selIndex): -1 when an editor is open afterwards, 0 when
// the object has nothing editable or the editor could not be made (the object is left untouched). Opening records
// one undo step and hides the object while the editor covers it.
int32_t EditOpenObject(GraphicRecord* g);
// The selection tool's double-click on the object at index (document point x, y): the index when the click was
// handled, else 0.
int32_t DoubleClickEdit(GraphicRecord* g, const WinMouseEvent& event, float x, float y, int32_t index,
                        int32_t clickCount);
// The selection tool's repeated click on the object at index (a document point): DoubleClickEdit for two or more
// clicks; the index when the click was handled, else 0.
int32_t ObjDoubleClick(GraphicRecord* g, const WinMouseEvent& event, FloatPoint point, int32_t index,
                       int32_t clickCount);

// A key typed while the editor is open: unicode is the character, keyByte the classic key code (1 Home, 4 End,
// 3 Enter, 8 Backspace, 9 Tab, 13 Return, 27 Escape, 28 to 31 arrows, 127 forward delete); Shift in modifiers
// (kKeyShift) walks Tab backwards. kEditKeyNotHandled for keys the text view handles itself (arrows, Backspace and
// Delete), else 0 or the status of a commit the key caused. In a turned text's editor up and down go from line to
// line as the page draws it (extending the selection with Shift).
int32_t EditHandleKey(GraphicWindowRecord* w, uint32_t unicode, uint32_t keyByte, uint32_t modifiers);
inline constexpr auto& EditorKey = EditHandleKey;
// A press at (x, y) in page-view coordinates while the editor is open: 128 when it lies inside the editor's frame
// grown by 2 (the editor keeps it), else the status of the commit it causes.
int32_t EditHandleClick(GraphicRecord* g, float x, float y);
inline constexpr auto& EditorClick = EditHandleClick;
// Commits, then opens the editor on the next editable cell of a list table or on the next object of the same kind
// (backwards with `backward`, wrapping round); 2 when no editor could be opened there, 0 with all text selected.
int32_t EditTabToNext(GraphicWindowRecord* w, GraphicRecord* g, bool backward);
// After a zoom: moves and scales the open editor from the record's old view rectangle to its new one.
void EditFollowView(GraphicRecord* g, const FloatRect& oldView);
inline constexpr auto& EditorFollowZoom = EditFollowView;
// Makes the object the current one and scrolls the page view so that it lies centred when it is not wholly visible.
void GraphicWindowRevealObject(GraphicWindowRecord* w, int32_t index);
// How the page view scrolls by exactly dx, dy view points; installed by the shell.
extern void (*EditScrollPageView)(GraphicWindowRecord* w, float dx, float dy);

// The Edit menu while the editor is open; each refits the editor to its text after a change. False when the text
// view refused.
bool EditUndo(GraphicRecord* g);
bool EditCut(GraphicRecord* g);
bool EditCopy(GraphicRecord* g);
bool EditPaste(GraphicRecord* g);
bool EditClear(GraphicRecord* g);
void EditSelectAll(GraphicRecord* g);
void EditDeselectAll(GraphicRecord* g);
// Replaces the editor's selection by the text (Insert Date).
bool EditInsertText(GraphicRecord* g, std::string_view utf8);

// What happens to a text the user types or pastes into the editor (caret in UTF-16 units): the filtered text that
// goes in instead, empty for none. Marks the text changed.
std::string EditFilterTyped(GraphicRecord* g, int32_t caret, std::string_view typed);
