// Article types of symbols and the article actions on pages: the list of article keys a symbol editor's symbol
// carries (edited as text, one key per line), the article items of a placed symbol's context menu with the choice
// from the article master data, the "Symbol …" item that shows a placed symbol in the library window, and the
// change of an interruption point's potential along its chain of linked points.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"

struct Menu;
struct Win;

constexpr int32_t kArticleTypeItemCode = 337;   // an article key offered for the symbol
constexpr int32_t kArticleMasterItemCode = 338; // the choice from the article master data
constexpr int32_t kMessageNoArticleData = 560;  // the article master data cannot be loaded
constexpr int32_t kMessageNotADevice = 8721;    // the symbol's kind takes no articles

// ---- Symbol editor
// The article types dialog on the record's list (created empty when the record has none); true when confirmed, the
// list then holds the edited lines.
bool SymbolEditArticleTypes(GraphicRecord* g, const ShortString& title);
// The tool bar's article types command: message 8721 with the window title for a kind without articles; else the
// dialog, and when confirmed the view is redrawn and the drawing marked modified.
void SymbolArticleTypesCommand(GraphicRecord* g);
inline constexpr auto& SymbolEditorAction = SymbolArticleTypesCommand;
// The command's entry for a window's command dispatch; nothing without a drawing record.
void SymbolArticleTypesCommandByWindow(Win* window);
// A double-click on the article field `index` of a symbol editor: for a kind with articles the dialog, and when
// confirmed the field redrawn and the drawing marked modified. True when confirmed.
bool SymbolEditArticleField(GraphicRecord* g, int32_t index);

// ---- Pages
// Cuts an article pop-up item text ("key | description") down to its key: from the third character on the first
// "|" is looked for, and the text ends before the character in front of it. A text without one stays whole.
void ArticleItemKey(ShortString& text);
inline constexpr auto& TextCutBeforeBar = ArticleItemKey;
// For a reference whose main reference is of a class above 0x900 (wires, terminals, devices, contactors, PLC
// modules): a separator when the menu has items, the library symbol's article keys (code 337, the current one
// checked; groups of the master data expanded) and the article master item (code 338). Their actions work on the
// record's selection.
void ArticleTypeItems(Menu* menu, GraphicRecord* g, uint32_t ref);
// For a symbol identifier of at least 1: a separator when the menu has items and "Symbol CODE …", which shows the
// symbol in the library window (the symbol's reveal in the library, SymbolRevealInLibrary).
void SymbolRevealItem(Menu* menu, uint32_t id);
// The menu of a placed symbol's element: its article items and its "Symbol …" item.
Menu* SymbolMenu(GraphicRecord* g, ObjectEntry* element);
// The items a label field of a page adds to its style menu: "Change Potential …" for the connection label of an
// interruption point, the article items for an article field.
void LabelFieldArticleItems(Menu* menu, GraphicRecord* g, ObjectEntry* field);

// An item of code 337 was chosen: its title's key goes to the selection.
void ArticleTypeChosen(GraphicRecord* g, Menu* menu, int32_t item);
// The item of code 338 was chosen: message 560 without article master data, else dialog 8660 and its key to the
// selection.
void ArticleMasterChoose(GraphicRecord* g);
// The key to the current symbol, or with two or more selected objects to every selected symbol that may be edited;
// the drawing is marked modified and the lists refreshed in every case.
void SelectionApplyArticleKey(GraphicRecord* g, const ShortString& key);
// The key becomes the article type of the element's main reference, filled from the article master data, and its
// article fields are laid out again. True when the type changed.
bool SymbolApplyArticleKey(GraphicRecord* g, ObjectEntry* element, const ShortString& key);
// The parts lists are rebuilt or redrawn and the device lists redraw their article column.
void ArticleListsRefresh();

// The current object's connection label: dialog 8610 with its pin label; when confirmed the label is set on the
// point and along its chain, and the changed labels are refreshed on every open page. True when changed.
bool ConnectionChangePotential(GraphicRecord* g);
