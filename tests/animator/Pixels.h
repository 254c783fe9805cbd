#pragma once
// Reading pixels back from bitmaps and window surfaces as 0xRRGGBB.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/Bitmap.h"
#include "platform/gdi/Bitmaps.h"

namespace animtest {

constexpr uint32_t Rgb(uint8_t R, uint8_t G, uint8_t B) { return uint32_t{R} << 16 | uint32_t{G} << 8 | B; }

// The 0xRRGGBB value of a true-colour pixel; 0xFFFFFFFF outside the bitmap.
inline uint32_t ViewPixel(const TBitmapView& View, int X, int Y) {
  if (X < 0 || Y < 0 || X >= View.Width || Y >= View.Height) return 0xFFFFFFFFu;
  const uint8_t* Row = View.Row(Y);
  if (View.BitsPixel == 32) return reinterpret_cast<const uint32_t*>(Row)[X] & 0x00FFFFFFu;
  if (View.BitsPixel == 24) return Rgb(Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]);
  return 0xFFFFFFFFu;
}

inline uint32_t BitmapPixel(const TBitmap& Bitmap, int X, int Y) {
  TBitmapView View;
  if (!GetBitmapView(Bitmap.Handle(), View)) return 0xFFFFFFFFu;
  return ViewPixel(View, X, Y);
}

// Every pixel, rows top first.
inline std::vector<uint32_t> BitmapPixels(const TBitmap& Bitmap) {
  TBitmapView View;
  std::vector<uint32_t> Pixels;
  if (!GetBitmapView(Bitmap.Handle(), View)) return Pixels;
  Pixels.reserve(static_cast<size_t>(View.Width) * static_cast<size_t>(View.Height));
  for (int Y = 0; Y < View.Height; ++Y)
    for (int X = 0; X < View.Width; ++X) Pixels.push_back(ViewPixel(View, X, Y));
  return Pixels;
}

// A picture as rows of letters, one letter per pixel, from a legend.
inline std::vector<uint32_t> Picture(const std::vector<std::string>& Rows,
                                     const std::vector<std::pair<char, uint32_t>>& Legend) {
  std::vector<uint32_t> Pixels;
  for (const std::string& Row : Rows)
    for (char C : Row)
      for (const auto& [Letter, Color] : Legend)
        if (Letter == C) Pixels.push_back(Color);
  return Pixels;
}

}  // namespace animtest
