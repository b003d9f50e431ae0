// Pictures shown in place of words in pop-up menus: dash patterns and wire colours, line caps, arrowheads, hatches
// and the variants of some drawing tools, each drawn into a bitmap at the screen's backing scale.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "platform/gfx.h"

// The number of hatch kinds: the hatch pop-up shows hatches 1 to count - 1, then the two spacing pictures.
constexpr int32_t HatchKindCount = 17;

// The picture of `value` for the menu id (33 dash, 35 caps, 37/38 arrows, 50 hatch, 163/165/166/172 tool variants;
// other ids give an empty picture) on a w x h point bitmap, twice the pixels when the screen's backing scale is
// above 1. Null when no bitmap can be made. The caller owns the image.
GfxImage* MenuItemImageCreate(int32_t width, int32_t height, int32_t menuId, int32_t value);
// The same at an explicit backing scale.
GfxImage* MenuItemImageCreateAtScale(int32_t width, int32_t height, int32_t menuId, int32_t value, double scale);

// The drawers, in a y-down context in points.
void LineItemImage(GfxContext* ctx, const FloatRect& rect, int32_t value);
void DashImage(GfxContext* ctx, const FloatRect& rect, int32_t value);
void WireImage(GfxContext* ctx, const FloatRect& rect, int32_t code);
void CapImage(GfxContext* ctx, const FloatRect& rect, int32_t value);
void ArrowBeginImage(GfxContext* ctx, const FloatRect& rect, int32_t kind);
void ArrowEndImage(GfxContext* ctx, const FloatRect& rect, int32_t kind);
void FillHatchImage(GfxContext* ctx, const FloatRect& rect, int32_t value);
void HatchImage(GfxContext* ctx, const FloatRect& rect, int32_t hatch);
// The arrow code shown for an arrow kind of the arrow pop-ups (2 to 9; 0x23 for any other).
uint16_t ArrowCodeForKind(int32_t kind);
