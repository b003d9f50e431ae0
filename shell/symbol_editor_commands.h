// The symbol editor window's own bar items: the kind pop-up of its tool bar, the Insert pop-up of its style bar, and
// its numbered commands 528 (save into the library), 533 (the symbol's article types) and 534 (the Info document).
#pragma once

#include <cstdint>
#include <functional>

#include "core/geometry_types.h"

struct GraphicWindowRecord;
struct Win;

constexpr int32_t kSymbolKindCell = 532, kSymbolInsertCell = 104;
constexpr int32_t kCommandSaveSymbol = 528, kCommandArticleTypes = 533, kCommandSymbolInfo = 534;

// The pop-ups of the symbol editor's cells (532 kind, 104 Insert) below the frame; false for other cells and for
// other windows.
bool SymbolEditorCellPopup(GraphicWindowRecord* w, const FloatRect& frame, int32_t id);
// The choice of the kind pop-up (menu 530 or a submenu, item) applied to the window's drawing, the bars and menus
// following.
void SymbolKindChoose(GraphicWindowRecord* w, int32_t menu, int32_t item);
// The choice of the Insert pop-up: tag 0 an item of menu 104, else the submenu (105, 106, 107) and its item.
void SymbolInsertChoose(GraphicWindowRecord* w, int64_t tag, int32_t item);
// Its entries, each applied to the window's symbol, which then has the selection tool: a field or text of menu 104,
// an article field (105), a mounting rail (106) or a wire duct (107); the smallest edition makes no rails or ducts.
void SymbolFieldCommand(GraphicWindowRecord* w, int32_t item);
void ArtFieldCommand(GraphicWindowRecord* w, int32_t item);
void SymRailCommand(GraphicWindowRecord* w, int32_t item);
void SymCondCommand(GraphicWindowRecord* w, int32_t item);
// The tool bar after a kind change: the kind cell redrawn, the article types item enabled only for kinds that carry
// articles.
void SymbolToolBarUpdate(GraphicWindowRecord* w);
// The item bar of a symbol window whose symbol was loaded (SymbolToolBarUpdate).
void SymbolBarUpdate(GraphicWindowRecord* w);
// Commands 528, 533 and 534 of a symbol editor window; false for other numbers and windows.
bool SymbolWindowCommand(GraphicWindowRecord* w, int32_t id);
