// Text views placed over a view: single-line fields and multi-line text with a vertical scroller, with the one
// level of undo the program expects (also on Command-Z and Command-Shift-Z typed into the text itself). Offsets
// are counted in UTF-16 units.
#pragma once

#include "platform/win.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TextViewHandlers {
    std::function<void()> changed;
    std::function<bool()> returnKey; // true: taken (a single-line field then ends editing)
    std::function<bool()> escapeKey;
    // Tab (backward with Shift) in a single-line field; true: taken, the focus stays where the handler puts it.
    std::function<bool(bool backward)> tabKey;
    std::function<void()> focusLost;
    // Every key press before the text's own handling; true: taken, the text does not see it.
    std::function<bool(const WinKeyEvent&)> keyDown;
    // The caret moved or the selection changed (also with the text).
    std::function<void()> selectionChanged;
};

// A single-line field, or multi-line text inside a bordered scroller with a vertical scroll bar.
View* TextViewCreate(View* parent, const GfxRect& frame, bool multiline, const TextViewHandlers& handlers = {});
// Multi-line text placed plainly over the surface (no border, no scroll bar): wrapped at the frame's width, or
// with lines only where the text breaks them.
View* TextViewCreatePlain(View* parent, const GfxRect& frame, bool wrap, const TextViewHandlers& handlers = {});
void TextViewSetHandlers(View* textView, const TextViewHandlers& handlers);
// Text the user types or pastes passes the filter first: it gets the caret (UTF-16 units) and the text, and
// returns what goes in instead. Text the program sets does not pass it.
using TextViewTypingFilter = std::function<std::string(int caret, const std::string& typed)>;
void TextViewSetTypingFilter(View* textView, TextViewTypingFilter filter);

std::string TextViewGetText(const View* textView);
// Replaces the text; this is no edit the user can undo.
void TextViewSetText(View* textView, const std::string& text);
void TextViewGetSelection(const View* textView, int* start, int* end);
void TextViewSetSelection(View* textView, int start, int end); // clamped to the text
// The selection by its two ends: the anchor stays where the selection began, the caret is the end that moves (with
// Shift and an arrow key, say). Equal for a plain caret; clamped to the text.
void TextViewGetSelectionEnds(const View* textView, int* anchor, int* caret);
void TextViewSetSelectionEnds(View* textView, int anchor, int caret);
// A text drawn by its owner: the view keeps the keyboard focus, the text, caret, selection, keys and clipboard, but
// shows nothing itself and lets the pointer through to the view below it, which draws the text as it wants (turned
// with a turned text, say).
void TextViewSetDrawnByOwner(View* textView, bool owner);
bool TextViewIsDrawnByOwner(const View* textView);
// Replaces the selection as typing would (undoable).
void TextViewInsert(View* textView, const std::string& text);
// One level: undo brings back the text before the last run of edits; a second undo brings back the edits.
bool TextViewCanUndo(const View* textView);
bool TextViewUndo(View* textView);
// Takes back the last undo (only right after it).
bool TextViewCanRedo(const View* textView);
bool TextViewRedo(View* textView);
void TextViewSetEditable(View* textView, bool editable);
void TextViewSetFont(View* textView, const std::string& family, double size, bool bold, bool italic,
                     bool underline = false);
// Distance from one line's baseline to the next in multi-line text (points; 0: the font's own).
void TextViewSetLineHeight(View* textView, double lineHeight);
void TextViewSetAlignment(View* textView, int alignment); // 0 left, 1 right, 2 centre
void TextViewSetTextColor(View* textView, GfxColor color);
// Keeps a single-line field inside its frame's height: a frame lower than the field's usual height takes the
// field's inner padding away, and a field that is still taller than the frame is centred on it. For fields set into
// a bar's cell, whose frame is lower than a dialog's field.
void TextViewFitFrameHeight(View* textView);

// The colour of the characters from start to end (UTF-16 units) of multi-line text; false for a single line.
bool TextViewSetRangeColor(View* textView, GfxColor color, int start, int end);

// The attributes last set, read back: family, size, bold, italic and underline (false for no text view).
bool TextViewGetFont(const View* textView, std::string* family, double* size, bool* bold, bool* italic,
                     bool* underline);
// The distance of one line to the next: the line height set, else the font's own (ascent plus descent).
double TextViewGetLineHeight(const View* textView);
// The lines the text takes at the view's width: wrapped multi-line text counts each line its breaks and the wrapping
// make, including an empty last line after a final line break; a single-line field 1.
int TextViewGetLineCount(const View* textView);
// The height of the text's first line with the space below it: the distance from its top to the next line's top.
double TextViewGetFirstLineHeight(const View* textView);
GfxColor TextViewGetTextColor(const View* textView);

// Hands a key press to the text as if typed (the view needs a window); false when the text did not take it.
bool TextViewKeyPress(View* textView, const WinKeyEvent& key);

// Spelling checked as you type: misspelled words are underlined with the error line. The checker takes the
// language of the user's locale, else the first dictionary installed.
void TextViewSetSpellCheck(View* textView, bool on);
bool TextViewGetSpellCheck(const View* textView);
// True when at least one dictionary is installed (without one no word is marked).
bool TextViewSpellingAvailable();
// The ranges (start, end in UTF-16 units) that are marked as misspelled now.
std::vector<std::pair<int, int>> TextViewMisspelledRanges(const View* textView);

// Standard edit commands for the text that has the keyboard focus in the window (the Edit menu while a dialog or
// a panel is in front). False when no text has the focus (the caller beeps).
enum class EditAction { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };
bool WinPerformEditAction(Win* win, EditAction action);
// The same on a text view whether it has the focus or not; false when it refuses (nothing to undo).
bool TextViewPerform(View* textView, EditAction action);

// The general clipboard's plain text (UTF-8): Put replaces what it held; Get is false when it holds no text.
bool ClipboardPutText(const std::string& utf8);
bool ClipboardGetText(std::string& utf8);
