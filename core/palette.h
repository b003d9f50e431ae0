// Colour palettes: the four fixed colour tables the colour pop-ups, swatch grids and the DXF exchange offer.
// 1001 standard (256 colours), 1002 graded (208), 1003 DXF colour numbers (256), 1004 RAL Classic (a header and
// 207 colours, each entry {RAL number as four ASCII digits, colour}). Colours are 0x00RRGGBB.
#pragma once

#include "core/short_string.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kPaletteStandard = 1001;
constexpr int32_t kPaletteGraded = 1002;
constexpr int32_t kPaletteDXF = 1003;
constexpr int32_t kPaletteRAL = 1004;

// The colour palette of the colour pop-ups (0 the system colour panel) and the one resolving gradient choices.
extern int32_t CurrentPaletteId;
extern int32_t SwatchPaletteId;

// A palette table: entries of one word (two for the RAL palette), numbered from 0; freed by PaletteDispose.
using ColorPalette = uint32_t;

int32_t PaletteGetCount(int32_t paletteId);
// A new, completely filled table; none for an unknown id or when memory runs out.
ColorPalette* PaletteCreate(int32_t paletteId);
void PaletteDispose(ColorPalette* table);
// The colour of entry index (0-based; callers keep it below the count).
uint32_t PaletteGetColor(const ColorPalette* table, int32_t index, int32_t paletteId);
// The raw word at word position index.
uint32_t PaletteAt(const ColorPalette* table, int32_t index);
inline constexpr auto& PaletteGetEntry = PaletteAt;
// The RAL number of an entry of the RAL table as four characters ("1000"; the header gives "RAL ").
ShortString PaletteGetRALNumber(const ColorPalette* table, int32_t index);

// Fill routines: each writes only the entries that lie wholly inside the given size in bytes.
void PaletteFillStandard(ColorPalette* table, size_t size);
void PaletteFillGraded(ColorPalette* table, size_t size);
void PaletteFillDXF(ColorPalette* table, size_t size);
void PaletteFillRAL(ColorPalette* table, size_t size);
