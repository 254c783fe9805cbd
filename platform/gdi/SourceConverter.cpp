/*
 * Decides once per block transfer how source pixel values become target values, then converts rows
 * by that decision. The constructor handles monochrome bitmaps first and colour to colour last;
 * the first case that fits sets FKind and prepares what Convert needs. An early return that leaves
 * FKind alone means the values can be copied unchanged.
 */
#include "platform/gdi/SourceConverter.h"

#include <algorithm>

namespace {

// Indices can be copied only if the same index means the same colour in both, so order counts as
// well as content.
bool SameTables(const TBitmapObject& A, const TBitmapObject& B) {
  if (A.FBitsPixel != B.FBitsPixel || A.FColors.size() != B.FColors.size()) return false;
  return std::equal(A.FColors.begin(), A.FColors.end(), B.FColors.begin(), [](const RGBQUAD& X, const RGBQUAD& Y) {
    return X.rgbRed == Y.rgbRed && X.rgbGreen == Y.rgbGreen && X.rgbBlue == Y.rgbBlue;
  });
}

// Stored values are 0x00RRGGBB and a COLORREF is 0x00BBGGRR: 0x00112233 becomes 0x00332211.
COLORREF SwapRedBlue(uint32_t Value) {
  return ((Value & 0xFF) << 16) | (Value & 0xFF00) | ((Value >> 16) & 0xFF);
}

}  // namespace

TSourceConverter::TSourceConverter(const TDeviceContext& DestDC, const TBitmapObject& Target,
                                   const TDeviceContext& SourceDC, const TBitmapObject& Source) {
  if (Source.FMonochrome && Target.FMonochrome) return;
  if (Source.FMonochrome) {
    // A mask drawn in colour: 0 is the text colour, 1 the background colour.
    FKind = ckTable;
    FTable = {PixelOfColor(Target, ResolveDCColor(DestDC, DestDC.FState.TextColor)),
              PixelOfColor(Target, ResolveDCColor(DestDC, DestDC.FState.BkColor))};
    return;
  }
  if (Target.FMonochrome) {
    // A mask made from colour: the source's background colour, as the
    // source can show it, becomes 1 and everything else 0.
    const COLORREF Back = RepresentableColor(Source, ResolveDCColor(SourceDC, SourceDC.FState.BkColor));
    if (Source.IsPalettised()) {
      FKind = ckTable;
      // Several entries may hold the background colour, and each of them becomes 1.
      for (size_t I = 0; I < Source.FColors.size(); ++I)
        FTable.push_back(ColorOfPixel(Source, static_cast<uint32_t>(I)) == Back ? 1 : 0);
    } else {
      FKind = ckToMonochrome;
      FBackPixel = PixelOfColor(Source, Back);
    }
    return;
  }
  // 24 and 32 bits share one value form, so nothing needs converting.
  if (!Source.IsPalettised() && !Target.IsPalettised()) return;
  if (Source.IsPalettised()) {
    if (Target.IsPalettised() && SameTables(Source, Target)) return;
    FKind = ckTable;
    TNearestIndex Nearest(Target.FColors);
    for (size_t I = 0; I < Source.FColors.size(); ++I) {
      const COLORREF Color = ColorOfPixel(Source, static_cast<uint32_t>(I));
      FTable.push_back(Target.IsPalettised() ? Nearest.Find(Color) : PixelOfColor(Target, Color));
    }
    return;
  }
  FKind = ckToPalette;
  FNearest.emplace(Target.FColors);
}

void TSourceConverter::Convert(uint32_t* Values, int Count) {
  switch (FKind) {
    case ckIdentity: return;
    // The mask is a bound only for sizes that are powers of two: 16 entries give 15, but 10 would
    // give 9 and miss entries.
    case ckTable:
      // Tables have 2^depth entries and values are depth bits wide.
      for (int I = 0, Mask = static_cast<int>(FTable.size()) - 1; I < Count; ++I) Values[I] = FTable[Values[I] & Mask];
      return;
    case ckToMonochrome:
      for (int I = 0; I < Count; ++I) Values[I] = Values[I] == FBackPixel ? 1 : 0;
      return;
    case ckToPalette:
      for (int I = 0; I < Count; ++I) Values[I] = FNearest->Find(SwapRedBlue(Values[I]));
      return;
  }
}
