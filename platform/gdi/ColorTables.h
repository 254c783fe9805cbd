#pragma once
// The fixed colour tables of the raster layer and the nearest-colour search
// every conversion onto a palettised target goes through.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdi/GdiTypes.h"

// Black, white: the table of monochrome bitmaps.
const std::vector<RGBQUAD>& MonochromeTable();
// The 16 classic VGA colours, in their classic order.
const std::vector<RGBQUAD>& VgaTable();
// 216-colour cube (index 36r + 6g + b, levels 0, 51 .. 255) then 40 greys
// round(i * 255 / 41), i = 1 .. 40.
const std::vector<RGBQUAD>& FixedTable256();
// The 20 reserved colours the default palette holds.
const std::vector<RGBQUAD>& DefaultPaletteTable();
// The default table of a CreateBitmap bitmap of 1, 4 or 8 bits.
const std::vector<RGBQUAD>& DefaultTableForDepth(int BitsPixel);

RGBQUAD QuadOf(COLORREF Color);
COLORREF ColorOfQuad(const RGBQUAD& Quad);

// The index of the nearest table entry: least squared RGB distance, the
// lower index on a tie. Remembers recent answers, so conversions of whole
// images stay cheap.
class TNearestIndex {
 public:
  TNearestIndex(const RGBQUAD* Table, int Count);
  explicit TNearestIndex(const std::vector<RGBQUAD>& Table)
      : TNearestIndex(Table.data(), static_cast<int>(Table.size())) {}

  // Color as plain red, green, blue (0x00BBGGRR).
  uint32_t Find(COLORREF Color);

 private:
  uint32_t Search(COLORREF Color) const;

  static constexpr int CacheSize = 1024;
  const RGBQUAD* FTable;
  int FCount;
  std::array<uint32_t, CacheSize> FKeys;
  std::array<uint8_t, CacheSize> FValues;
};

// A one-off search without a cache.
uint32_t NearestIndexOf(const RGBQUAD* Table, int Count, COLORREF Color);
// Luminance test of 1-bit output: 1 (white) when (299R + 587G + 114B) / 1000 >= 128.
uint32_t LuminanceBit(COLORREF Color);
