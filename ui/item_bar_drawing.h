// Item bar drawing: one drawer per item kind, drawing an item of an ItemBar into CurrentContext, the text
// primitives the drawers and the owners' own cell drawers share, and the draw loop every owner runs.
#pragma once

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "platform/text.h"
#include "ui/item_bar.h"

#include <cstdint>
#include <string_view>

// Black when the state is active or pressed, else grey 0.5.
TextColor ItemBarCreateTextColor(uint32_t state);

// ---- Text primitives (CurrentContext) ----
// Text in a user-interface font (2 system, 4 small system, 10 label) with its baseline at y + 0.75 h, aligned
// 0 left, 1 centred, 2 right; truncation 0 draws it whole, 1 fits it cut at the end, 2 cut in the middle.
void ItemBarDrawCFText(float x, float y, float w, float h, std::string_view utf8, int32_t uiFontType, int32_t alignment,
                       int32_t truncation, uint32_t state);
void ItemBarDrawText(float x, float y, float w, float h, const ShortString& text, int32_t uiFontType, int32_t alignment,
                     int32_t truncation, uint32_t state);
// Small system font; mode 2 right aligned cut at the end, 1 centred in the rectangle widened by 4 on both sides and
// cut in the middle, any other left aligned cut in the middle.
void ItemBarDrawSmallText(float x, float y, float w, float h, const ShortString& text, int32_t mode, uint32_t state);
// A number right aligned in the label font.
void ItemBarDrawNumber(float x, float y, float w, float h, int32_t number, uint32_t state);
// The count text of a list window ("no page", "1 page", "12 pages"), preceded by "m/" when m of n are selected.
void ItemBarFormatCountText(ShortString& text, int32_t windowKind, int32_t n, int32_t m);
// The count line of a list window ("12 pages"), preceded by "m/" when m of them are selected.
void ItemBarDrawCountText(float x, float y, float w, float h, int32_t windowKind, int32_t n, int32_t m, uint32_t state);
// The text area of a pop-up cell, clear of its arrow.
void ItemBarGetPopupTextRect(FloatRect& rect);

// ---- Drawers: the item, its absolute frame and the state the owner's loop formed ----
void ItemBarDrawToolButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawToggleIcon(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawCellBackground(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawMarkButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawSegment(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawTabCell(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawIconButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawIconCell(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawTextButton(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawPlainCell(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
void ItemBarDrawListText(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);
// Redraws only the label strip (x, 36, w, 16) of a 48-point bar.
void ItemBarDrawIconLabel(const ItemBarItem* item, float x, float y, float w, float h, uint32_t state);

// ---- The owner's draw loop ----
// The state a drawer of the item's kind draws with: disabled kinds draw 0, pressed items 0x20000 (pop-up cells
// 0x20001), others the state passed.
ItemBarState ItemBarEffectiveState(const ItemBarItem* item, ItemBarState state);
// Draws one item in its frame with the drawer of its kind (nothing for a kind without one).
void ItemBarDrawItemOfKind(const ItemBar* bar, int32_t index, uint32_t state);
// Draws every visible item that meets the region (all when none): state = the window's active bit, 0x4 for the
// bar's active item; pop-up cells get their background, fields their frames, search fields their magnifier.
void ItemBarDrawItems(const ItemBar* bar, bool windowActive, const FloatRect* region);
