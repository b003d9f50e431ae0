// The symbol editor's kind pop-up: its items and submenus, the mapping between a chosen item and a symbol kind, the
// item of a kind.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct Menu;

constexpr int32_t kSymKindMenuId = 530;
constexpr int32_t kSymKindLetterMenus[3] = {113, 114, 115}; // switchgear, contact switchgear, PLC module
constexpr int32_t kSymKindPointMenu = 116;                  // internal termination points
constexpr int32_t kSymKindContactMenu = 117;
constexpr int32_t kSymKindPlcMenu = 118;

// The kind a menu item stands for: menu 530 or one of its submenus 113 to 118; 0 for separators and for items
// outside the tables.
uint32_t SymKindFromMenu(int32_t menu, int32_t item);
// The item of menu 530 showing the kind, in the high half, and the item of its submenu in the low half; 0 for a
// kind the menu does not show.
uint32_t SymKindMenuItem(uint32_t kind);
// The pop-up with its submenus, the kind's item (and sub-item) checked; the letters the designation norm does not
// use (I, J and O under DIN 40719-2, I and O under the EN norms) and the norm's name are disabled.
Menu* SymKindMenu(uint32_t currentKind, int32_t norm);
// Reads the choice of the last pop-up of the menu as a kind; false when nothing (or a separator) was chosen.
bool SymKindMenuChoice(Menu* menu, int32_t& submenu, int32_t& item);
// The kind as the editor's kind cell shows it: the text of its pop-up item; for the classes 0xA00 to 0xE00 (cables,
// wire numbers, terminals and the device letter classes) the letter follows in quotation marks, as in
// PLC Module “A”. Empty for a kind the pop-up does not show.
ShortString SymbolKindTitle(uint32_t kind);
