/*
 * Turns tagged colour references into plain 0x00BBGGRR values and converts those to and from
 * stored pixels. The top byte selects the path: a palette index, a nearest palette match or a
 * plain colour. For palettised bitmaps a pixel is a table index, so a round trip lands on the
 * nearest entry.
 */
#include "platform/gdi/ColorTables.h"
#include "platform/gdi/GdiObjects.h"

namespace {

COLORREF SwapRedBlue(uint32_t Value) {
  // Its own inverse, so it serves both directions: red 0x0000FF becomes 0xFF0000 and back.
  return ((Value & 0xFF) << 16) | (Value & 0xFF00) | ((Value >> 16) & 0xFF);
}

}  // namespace

COLORREF ResolveDCColor(const TDeviceContext& DC, COLORREF Color) {
  if (Color & 0x80000000u) return ResolveColor(static_cast<int32_t>(Color)) & 0x00FFFFFFu;
  const uint32_t Kind = Color >> 24;
  if (Kind == 0x01) {
    const TPaletteObject& Palette = DC.HasPalette() ? *DC.FState.Palette : *StockPalette();
    const uint32_t Index = Color & 0xFFFF;
    if (Palette.FQuads.empty()) return 0;
    // An index past the end falls back to entry 0.
    return ColorOfQuad(Palette.FQuads[Index < Palette.FQuads.size() ? Index : 0]);
  }
  if (Kind == 0x02 && DC.HasPalette()) {
    const auto& Quads = DC.FState.Palette->FQuads;
    if (Quads.empty()) return Color & 0x00FFFFFFu;
    return ColorOfQuad(Quads[NearestIndexOf(Quads.data(), static_cast<int>(Quads.size()), Color)]);
  }
  return Color & 0x00FFFFFFu;
}

uint32_t PixelOfColor(const TBitmapObject& Bitmap, COLORREF Plain) {
  if (!Bitmap.IsPalettised()) return SwapRedBlue(Plain);
  return NearestIndexOf(Bitmap.FColors.data(), static_cast<int>(Bitmap.FColors.size()), Plain);
}

COLORREF ColorOfPixel(const TBitmapObject& Bitmap, uint32_t Pixel) {
  if (!Bitmap.IsPalettised()) return SwapRedBlue(Pixel & 0x00FFFFFFu);
  if (Pixel >= Bitmap.FColors.size()) return 0;
  return ColorOfQuad(Bitmap.FColors[Pixel]);
}

COLORREF RepresentableColor(const TBitmapObject& Bitmap, COLORREF Plain) {
  return ColorOfPixel(Bitmap, PixelOfColor(Bitmap, Plain));
}
