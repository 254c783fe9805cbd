#pragma once
// Hand-made 24-bit DIB pixel rows for the reduction tests: rows are given in
// stored order (bottom row of the picture first), pixels as red, green, blue.
#include <cstdint>
#include <ostream>
#include <vector>

#include "imaging/PixelFormats.h"
#include "platform/gdi/GdiTypes.h"

namespace test {

struct TRgb {
  uint8_t R, G, B;
};

class TPixelRows {
 public:
  TPixelRows(int32_t Width, int32_t Height, TRgb Fill = {0, 0, 0})
      : FWidth(Width), FHeight(Height), FBytes(DIBRowBytes(Width * 24) * Height, 0xEE) {
    for (int32_t y = 0; y < Height; ++y)
      for (int32_t x = 0; x < Width; ++x) Set(x, y, Fill);
  }

  void Set(int32_t X, int32_t Y, TRgb Color) {
    uint8_t* p = FBytes.data() + Y * DIBRowBytes(FWidth * 24) + 3 * X;
    p[0] = Color.B;
    p[1] = Color.G;
    p[2] = Color.R;
  }

  // The index written for pixel (X, stored row Y) after a method ran in place.
  uint8_t Index(int32_t X, int32_t Y) const { return FBytes[Y * DIBRowBytes(FWidth * 8) + X]; }

  std::vector<uint8_t> IndexRow(int32_t Y) const {
    std::vector<uint8_t> row;
    for (int32_t x = 0; x < FWidth; ++x) row.push_back(Index(x, Y));
    return row;
  }

  uint8_t* Data() { return FBytes.data(); }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

  BITMAPINFOHEADER Header() const {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = FWidth;
    h.biHeight = FHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    return h;
  }

 private:
  int32_t FWidth;
  int32_t FHeight;
  std::vector<uint8_t> FBytes;
};

// An entry written the way people read colours: red, green, blue, reserved.
inline RGBQUAD Quad(uint8_t R, uint8_t G, uint8_t B, uint8_t Reserved = 0) { return {B, G, R, Reserved}; }

}  // namespace test

inline bool operator==(const RGBQUAD& A, const RGBQUAD& B) {
  return A.rgbBlue == B.rgbBlue && A.rgbGreen == B.rgbGreen && A.rgbRed == B.rgbRed &&
         A.rgbReserved == B.rgbReserved;
}

inline void PrintTo(const RGBQUAD& Q, std::ostream* Out) {
  *Out << "(r " << int(Q.rgbRed) << ", g " << int(Q.rgbGreen) << ", b " << int(Q.rgbBlue) << ", x "
       << int(Q.rgbReserved) << ")";
}
