#pragma once
// A brush made ready for one target: its pixel values, aligned to the
// target's pixel grid in 8x8 cells.
#include <cstdint>

#include "platform/gdi/GdiObjects.h"

class TPattern {
 public:
  TPattern(const TDeviceContext& DC, const TBrushObject* Brush, const TBitmapObject& Target);

  bool IsNull() const { return FNull; }
  bool IsSolid() const { return !FHatched; }
  uint32_t Solid() const { return FFore; }
  // False where a hatch in transparent background mode leaves the target.
  bool Covers(int X, int Y) const;
  void FillRow(int X, int Y, int Count, uint32_t* Values) const;

 private:
  bool Bit(int X, int Y) const { return (FRows[Y & 7] >> (7 - (X & 7))) & 1; }

  bool FNull = false;
  bool FHatched = false;
  bool FOpaqueBack = true;
  uint8_t FRows[8] = {};
  uint32_t FFore = 0;
  uint32_t FBack = 0;
};
