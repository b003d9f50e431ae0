// Text lookup: every user-visible text of the program, in German, English and French, by group and key.
// Each entry point reads the UI language (UILanguage()) on every call and answers from that language's tables.
#pragma once

#include <cstdint>

#include "core/short_string.h"

// Conventions shared by every entry point:
// - Outputs are caller-owned short strings. A key that a table does not hold usually leaves the output as the caller
//   set it, so callers that may ask for a missing key preset the output.
// - A UI language other than German, English or French leaves every output unchanged.
// - Item keys are small numbers or four-character codes as FourCC() builds them ('open', 'svas', 'Norm').
// - Texts keep their "^1"/"^2" placeholders and "#" number templates for the caller to fill; line breaks inside a
//   text are carriage returns.

// Miscellaneous texts: group 5 single texts, 7 download address by application signature, 10 program name and
// version (item = version style), 30 weekdays 0-6, 31 months 1-12, 32 file-check lines. Returns 0.
int32_t GetMiscText(ShortString& text, int32_t group, int32_t item);

// Open and save panels: group 1 titles by panel code, 6 count of added texts, 10 default file names, 17 folder
// prompts, 29 default button titles. Groups 1, 17 and 29 empty the output for a code they do not hold.
// Returns the output's length.
int32_t GetFileDialogText(ShortString& text, int32_t group, int32_t code);

// Menu titles and items: menus 256-264 (item keys are command codes), submenus and pop-ups 32-168, 272-360 and
// 512-641 (item numbers; 113-115 the device letters of the current norm). A menu number without a table empties
// the output. For 259 'Roto'/'Scto' the output holds the formatted angle or factor on entry. Returns 0.
int32_t GetMenuText(ShortString& text, int32_t menu, uint32_t item);

// Kind texts: group 2 command names 514-599, 4 find categories 1-7, 12 replace buttons 120-122. Returns 0.
int32_t GetKindText(ShortString& text, int32_t group, int32_t item);

// Names of the built-in named styles: kind FourCC("line") items 1-4, FourCC("text") items 1-6. Returns 0.
int32_t GetLineTextKindText(ShortString& text, uint32_t kind, int32_t item);

// Field labels: style-list names (32, 48, 64), line widths (34), list column codes (182), page and document fields
// (184), symbol label fields (193-205), PLC naming (256), line names (289), PLC template (1536). Returns 0.
int32_t GetFieldLabel(ShortString& text, int32_t group, int32_t code);

// List-window texts by window kind (low 4 bits, 1-10): item 1 the window title wrapping the document name held in
// the output on entry, 2 command names, 3 column headers, 4 and 5 kind-specific words, 9 count lines, 10 list
// names, 17 missing objects, 22 layer names, 32 label words, 35 quantity templates. Returns the output's length.
int32_t GetListText(ShortString& text, int32_t kind, int32_t item, int32_t value);

// Extra File-menu items and notices (dialog 8080); item 13 wraps the file name held in the output on entry.
// An item without a text empties the output. Returns 0.
int32_t GetExtraMenuText(ShortString& text, int32_t item);

// Dialog texts: dialog 8000-8910; part 1 the title, 8 the controls by item (1 OK, 2 Cancel), 3, 5, 6 and 16
// composed lines. Composed texts take the caller's text from the output on entry. Returns 0.
int32_t GetDialogText(ShortString& text, int32_t dialog, int32_t part, int32_t item);

// Alert texts 9100-9222. The buttons are always set (OK and Cancel in the UI language) before the alert is looked
// up; button titles are at most 31 bytes. Alert 9100 uses the informative string for its third button. Returns 0.
int32_t GetAlertTexts(ShortString& message, ShortString& informative, ShortString& button1, ShortString& button2,
                      int32_t alert);

// Message title and text by message number: the high byte selects the group, the low byte the message or, in the
// file groups, the status code of the failed file operation. Returns 0.
int32_t GetMessageText(ShortString& title, ShortString& text, int32_t number);

// "Seite 3 von 10" and its relatives: style 1 the number, the joining word and the count; any other style the page
// word and the number, then the joining word and the count only when the count is 1 or more. Returns 0.
int32_t GetPageOfText(ShortString& text, int32_t page, int32_t count, int32_t style);
