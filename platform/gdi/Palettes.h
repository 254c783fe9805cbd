#pragma once
// Palettes: logical palettes, their selection into contexts and realisation.
#include "platform/gdi/GdiTypes.h"

// ---------------------------------------------------------------------------
// Palettes. A context starts with DEFAULT_PALETTE, which counts as no
// palette: palette-relative colours are then plain colours.

HPALETTE CreatePalette(const LOGPALETTE* Palette);
HPALETTE SelectPalette(HDC DC, HPALETTE Palette, bool ForceBackground);
uint32_t RealizePalette(HDC DC);
uint32_t GetPaletteEntries(HPALETTE Palette, uint32_t Start, uint32_t Count, PALETTEENTRY* Entries);
uint32_t SetPaletteEntries(HPALETTE Palette, uint32_t Start, uint32_t Count,
                           const PALETTEENTRY* Entries);
uint32_t GetNearestPaletteIndex(HPALETTE Palette, COLORREF Color);
// The colour DC would really show for Color: resolved through its palette,
// then the nearest colour of a palettised target's table.
COLORREF GetNearestColor(HDC DC, COLORREF Color);
