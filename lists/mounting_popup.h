// The mounting choices of an article type: where an article sits in the cabinet (on the rail, attached to the
// front, left, centre or right of its device, above or below it, or outside the cabinet), offered as a pop-up menu
// by the cells that show the mounting.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/short_string.h"

struct View;
struct Menu;

// The item of the pop-up that a mounting text checks: 1 for the rail (also for any text the menu does not know),
// 3 to 7 for "A-FL", "A-FC", "A-FR", "A-A" and "A-B", 9 for "EXT"; 0 for "A-SL" and "A-SR", which no item offers.
int32_t MountingItemOf(const ShortString& value);
// The text an item stores (empty for the rail); false for an item that is none (the separators, out of range).
bool MountingValueOf(int32_t item, ShortString& value);
// The "TypMontage" pop-up menu with the item of the current text checked; none when it cannot be made.
Menu* MountingTypeMenu(const ShortString& current);
// Pops the menu up at a point of the view with the item of the current text checked; the item chosen, 0 when the
// menu was closed without a choice.
int32_t MountingTypePopup(const ShortString& current, View* view, FloatPoint where);
