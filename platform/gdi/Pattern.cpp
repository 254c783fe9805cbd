/*
 * Turns a brush into pixel values for one target. The constructor resolves the colours and lays
 * out the hatch rows, so later changes to the context do not reach an existing pattern. Test
 * IsNull before IsSolid, since a null pattern also counts as solid.
 */
#include "platform/gdi/Pattern.h"

#include "platform/gdi/Drawing.h"

namespace {

void HatchRows(int Hatch, uint8_t* Rows) {
  for (int Y = 0; Y < 8; ++Y) {
    // Bit 7 is the leftmost pixel. In row 2 the diagonals are 0x20 and 0x04, which combine to 0x24
    // for the diagonal cross.
    const auto Falling = static_cast<uint8_t>(0x80 >> Y);
    const auto Rising = static_cast<uint8_t>(0x01 << Y);
    switch (Hatch) {
      case HS_HORIZONTAL: Rows[Y] = Y == 0 ? 0xFF : 0x00; break;
      case HS_VERTICAL: Rows[Y] = 0x80; break;
      case HS_FDIAGONAL: Rows[Y] = Falling; break;
      case HS_BDIAGONAL: Rows[Y] = Rising; break;
      case HS_CROSS: Rows[Y] = Y == 0 ? 0xFF : 0x80; break;
      default: Rows[Y] = static_cast<uint8_t>(Falling | Rising); break;
    }
  }
}

}  // namespace

TPattern::TPattern(const TDeviceContext& DC, const TBrushObject* Brush, const TBitmapObject& Target) {
  if (Brush == nullptr || Brush->FLog.lbStyle == BS_NULL) {
    FNull = true;
    return;
  }
  FFore = PixelOfColor(Target, ResolveDCColor(DC, Brush->FLog.lbColor));
  if (Brush->FLog.lbStyle == BS_HATCHED) {
    FHatched = true;
    HatchRows(Brush->FLog.lbHatch, FRows);
    FBack = PixelOfColor(Target, ResolveDCColor(DC, DC.FState.BkColor));
    FOpaqueBack = DC.FState.BkMode == OPAQUE;
  }
}

bool TPattern::Covers(int X, int Y) const {
  if (FNull) return false;
  return !FHatched || FOpaqueBack || Bit(X, Y);
}

void TPattern::FillRow(int X, int Y, int Count, uint32_t* Values) const {
  if (!FHatched) {
    for (int I = 0; I < Count; ++I) Values[I] = FFore;
    return;
  }
  // Gaps get FBack even in transparent mode; Covers tells which pixels to leave alone.
  for (int I = 0; I < Count; ++I) Values[I] = Bit(X + I, Y) ? FFore : FBack;
}
