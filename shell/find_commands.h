// Find and replace from the schematic window: the find bar's fields, buttons, keys and options pop-up, and the
// search that goes on through the project's other pages when the shown page holds no further match.
#pragma once

#include <cstdint>

struct GraphicWindowRecord;
struct Win;

// The next match from the shown page's search position (direction 0 forwards, 4 backwards): its object index on the
// page then shown, or 0 (the command beeps) when there is none, or the open edit could not be ended.
int32_t FindNext(GraphicWindowRecord* w, int32_t direction);
// The other pages in page-number order (reverse backwards), wrapping round, until a match or the page where the
// search began; a page loaded only for the search is released again unless it was changed.
int32_t FindInOtherPages(GraphicWindowRecord* w, int32_t direction);
// Replaces every match: on the shown page, and with "Search in all pages" on every page.
void FindReplaceAll(GraphicWindowRecord* w);
// Replaces the current match, then finds the next (backwards when asked).
void FindReplaceAndFind(GraphicWindowRecord* w, bool backward);
// Replaces the current match; beeps without a find text.
void FindReplace(GraphicWindowRecord* w);
// Return or Enter in an open find field: the field is committed; the find field finds next, the replacement field
// replaces the current match.
void FindBarReturnKey(GraphicWindowRecord* w);
// The options pop-up under the find field; a chosen entry toggles its option.
void FindOptionsPopup(GraphicWindowRecord* w, int32_t barIndex);
// A click into the find bar that is no button press: a field opens, the options pop up or the find text is cleared.
void FindBarFieldClick(GraphicWindowRecord* w, int32_t hit, int32_t barIndex);
// The find bar's buttons (previous, next, Replace, Replace All, Replace & Find): true when the id was one of them.
bool GraphicWindowFindCommand(GraphicWindowRecord* w, int32_t id, uint32_t modifiers);

// The Edit menu's find items for a drawing window.
void FindBarToggleCommand(Win* window);
void FindNextCommand(Win* window);
void FindPreviousCommand(Win* window);
