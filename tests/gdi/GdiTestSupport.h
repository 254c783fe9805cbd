#pragma once
// A memory context with its own bitmap, released on scope exit, and
// pixel-level helpers for the raster tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/GdiTypes.h"

namespace gditest {

class TCanvasFixture {
 public:
  // A bitmap made by the caller (or a 32-bit one) selected into a fresh
  // memory context.
  explicit TCanvasFixture(HBITMAP Bitmap) : FDC(CreateCompatibleDC(nullptr)), FBitmap(Bitmap) {
    FOld = SelectObject(FDC, FBitmap);
  }
  TCanvasFixture(int Width, int Height) : TCanvasFixture(CreateBitmap(Width, Height, 1, 32, nullptr)) {}
  ~TCanvasFixture() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TCanvasFixture(const TCanvasFixture&) = delete;
  TCanvasFixture& operator=(const TCanvasFixture&) = delete;

  HDC DC() const { return FDC; }
  HBITMAP Bitmap() const { return FBitmap; }

  // Stored pixel values (indices for palettised bitmaps), left to right,
  // top row first.
  void SetPixels(std::initializer_list<uint32_t> Values) const;
  std::vector<uint32_t> Pixels() const;
  uint32_t PixelAt(int X, int Y) const;
  void Fill(uint32_t Value) const;

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

// A DIB section of the given depth and colour table.
HBITMAP MakeDIB(int Width, int Height, int BitCount, const std::vector<COLORREF>& Colors);
// A selected palette of the given colours.
HPALETTE MakePalette(const std::vector<COLORREF>& Colors);

// 0x00RRGGBB as 32-bit bitmaps store it, for expectations written as colours.
constexpr uint32_t Stored(COLORREF Color) {
  return ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

}  // namespace gditest
