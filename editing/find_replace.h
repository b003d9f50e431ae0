// Find and replace inside one drawing record: which objects carry searchable text, one search step inside an
// object and across the page, the replacement of a match, and the find bar's two text fields (the find and the
// replacement text) while they are open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/graphic_record.h"
#include "core/status.h"

struct GraphicWindowRecord;

// Find options (the find bar's options pop-up, kept in the preferences).
constexpr uint32_t kFindIgnoreCase = 0x1;
constexpr uint32_t kFindStartsWith = 0x8;
constexpr uint32_t kFindAllPages = 0x10000;
// Search directions.
constexpr int32_t kFindForward = 0;
constexpr int32_t kFindBackward = 4;
// Bar items of the find bar.
constexpr int16_t kFindFieldItem = 112;
constexpr int16_t kReplaceFieldItem = 113;
// The longest find or replacement text, in characters.
constexpr int32_t kFindTextMax = 255;

// Where `pattern` next matches in `text` (both UTF-16) from `from` to `to` under the options, searching backwards
// when asked; -1 when it does not. Case and diacritics are ignored as the options say.
int32_t FindMatch(std::u16string_view text, std::u16string_view pattern, int32_t from, int32_t to, uint32_t options,
                  bool backward);
// The searchable text of an object (UTF-16): a text object's own text, an editable dynamic field's text, or the
// current text of a connection, article, denotation, text 1 to 4 or remark label field. False for every other
// object and for deleted ones.
bool FindObjectText(GraphicRecord* g, int32_t index, std::u16string& out);
// One step inside a text: the match after the last one (before it, backwards) becomes the record's match range
// (UTF-16 units); its length, 0 when there is no further match (the range is then 0, 0). A range of length 0
// at a position above 0 is a caret: the step searches from there, so a replacement is never searched again.
int32_t FindInString(GraphicRecord* g, std::u16string_view text, int32_t direction);
int32_t FindInObject(GraphicRecord* g, int32_t index, int32_t direction);
// One step across the page from the record's search object: the index of the object with the next match, 0 when
// the step reached the end of the page (its start, backwards). The selection is cleared first.
int32_t FindInPage(GraphicRecord* g, int32_t direction);
// The next search of the record starts at its first object (its last, backwards).
void FindRewindPage(GraphicRecord* g, int32_t direction);

// Replaces the match by the replacement text: in the open in-place editor when there is one (the editor commits
// it), else in the object's own stored text (text objects and dynamic fields with their own text), recorded for
// undo and the drawing marked modified. The search goes on behind the replacement. False when nothing was replaced.
bool FindReplaceMatch(GraphicRecord* g);
inline constexpr auto& EditReplaceMatch = FindReplaceMatch;
// Selects the match in the open in-place editor.
void EditSelectMatch(GraphicRecord* g);

// The find bar's fields. Opening shows the find text (item 112) or the replacement text (113) in a field over the
// item, all of it selected: -1 when a field was opened, else 0. Committing takes the field's text as the find or the
// replacement text (a new find text rewinds the search and forgets the page where a search across pages began),
// closes the field and returns its item.
int32_t GraphicWindowOpenFindField(GraphicWindowRecord* w, int16_t item);
int32_t GraphicWindowCommitFindField(GraphicWindowRecord* w);
// Tab in an open find field: commits it and opens the other field (Shift: the previous; two fields wrap alike).
void GraphicWindowFieldTab(GraphicWindowRecord* w, bool backward);
inline constexpr auto& FindBarTabField = GraphicWindowFieldTab;
// After the open find field's text view took a typed character (or a Backspace or forward delete): the field's
// text becomes the find or the replacement text at once.
void GraphicWindowFieldChar(GraphicWindowRecord* w);
inline constexpr auto& FindBarFieldInsert = GraphicWindowFieldChar;
void GraphicWindowFieldDelete(GraphicWindowRecord* w);
inline constexpr auto& FindBarFieldDelete = GraphicWindowFieldDelete;
// Whether the point (window coordinates) lies in the open bar field, whose text view takes its own clicks.
bool GraphicWindowPointInField(const GraphicWindowRecord* w, double x, double y);
