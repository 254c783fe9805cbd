/*
 * Supplies the fixed colour tables and matches colours against them. Each table is built on first
 * use and lives until the program ends, so references and pointers to it stay valid.
 * NearestIndexOf scans a table in order, while TNearestIndex puts a small direct-mapped cache in
 * front of the same scan.
 */
#include "platform/gdi/ColorTables.h"

#include <cmath>

RGBQUAD QuadOf(COLORREF Color) {
  return RGBQUAD{GetBValue(Color), GetGValue(Color), GetRValue(Color), 0};
}

COLORREF ColorOfQuad(const RGBQUAD& Quad) { return RGB(Quad.rgbRed, Quad.rgbGreen, Quad.rgbBlue); }

namespace {

std::vector<RGBQUAD> TableOf(std::initializer_list<COLORREF> Colors) {
  std::vector<RGBQUAD> Table;
  for (COLORREF Color : Colors) Table.push_back(QuadOf(Color));
  return Table;
}

}  // namespace

const std::vector<RGBQUAD>& MonochromeTable() {
  static const std::vector<RGBQUAD> Table = TableOf({RGB(0, 0, 0), RGB(255, 255, 255)});
  return Table;
}

const std::vector<RGBQUAD>& VgaTable() {
  static const std::vector<RGBQUAD> Table = TableOf({
      RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0),
      RGB(0, 0, 128), RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
      RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
      RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)});
  return Table;
}

const std::vector<RGBQUAD>& FixedTable256() {
  static const std::vector<RGBQUAD> Table = [] {
    std::vector<RGBQUAD> Result;
    for (int R = 0; R < 6; ++R)
      for (int G = 0; G < 6; ++G)
        for (int B = 0; B < 6; ++B)
          Result.push_back(QuadOf(RGB(static_cast<uint8_t>(R * 51), static_cast<uint8_t>(G * 51),
                                      static_cast<uint8_t>(B * 51))));
    // The 216 cube entries plus 40 greys fill 256 slots. Steps 0 and 41 are left out because the
    // cube already has black and white.
    for (int I = 1; I <= 40; ++I) {
      // Rounds to nearest in integers by doubling both sides: I = 1 gives 551 / 82 = 6, and I = 40
      // gives 20441 / 82 = 249.
      const auto Level = static_cast<uint8_t>((I * 255 * 2 + 41) / 82);
      Result.push_back(QuadOf(RGB(Level, Level, Level)));
    }
    return Result;
  }();
  return Table;
}

const std::vector<RGBQUAD>& DefaultPaletteTable() {
  static const std::vector<RGBQUAD> Table = TableOf({
      RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0),
      RGB(0, 0, 128), RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
      RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
      RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)});
  return Table;
}

const std::vector<RGBQUAD>& DefaultTableForDepth(int BitsPixel) {
  if (BitsPixel == 1) return MonochromeTable();
  if (BitsPixel == 4) return VgaTable();
  return FixedTable256();
}

uint32_t NearestIndexOf(const RGBQUAD* Table, int Count, COLORREF Color) {
  const int R = GetRValue(Color);
  const int G = GetGValue(Color);
  const int B = GetBValue(Color);
  uint32_t Best = 0;
  int BestDistance = -1;
  for (int I = 0; I < Count; ++I) {
    const int DR = Table[I].rgbRed - R;
    const int DG = Table[I].rgbGreen - G;
    const int DB = Table[I].rgbBlue - B;
    const int Distance = DR * DR + DG * DG + DB * DB;
    // The strict comparison keeps the lower index on a tie. A negative distance means no entry
    // seen yet; an empty table returns 0.
    if (BestDistance < 0 || Distance < BestDistance) {
      BestDistance = Distance;
      Best = static_cast<uint32_t>(I);
      if (Distance == 0) break;
    }
  }
  return Best;
}

uint32_t LuminanceBit(COLORREF Color) {
  // Pure red gives 76 and becomes 0, pure green gives 149 and becomes 1.
  const int Luminance = (299 * GetRValue(Color) + 587 * GetGValue(Color) + 114 * GetBValue(Color)) / 1000;
  return Luminance >= 128 ? 1 : 0;
}

// Keeps only the pointer, so the table must outlive this object. Its entries must not change
// either, since remembered answers are not refreshed.
TNearestIndex::TNearestIndex(const RGBQUAD* Table, int Count) : FTable(Table), FCount(Count) {
  // Find clears the top byte of its key, so this all-ones marker can never match a real colour.
  FKeys.fill(0xFFFFFFFFu);
  FValues.fill(0);
}

uint32_t TNearestIndex::Find(COLORREF Color) {
  Color &= 0x00FFFFFFu;
  // The shift leaves the top ten bits of the product, 0 to 1023, which matches CacheSize. Colours
  // sharing a slot simply overwrite each other.
  const uint32_t Slot = ((Color * 2654435761u) >> 22) & (CacheSize - 1);
  if (FKeys[Slot] == Color) return FValues[Slot];
  const uint32_t Index = Search(Color);
  FKeys[Slot] = Color;
  // Answers are kept in one byte, so the table may hold at most 256 entries.
  FValues[Slot] = static_cast<uint8_t>(Index);
  return Index;
}

uint32_t TNearestIndex::Search(COLORREF Color) const { return NearestIndexOf(FTable, FCount, Color); }
