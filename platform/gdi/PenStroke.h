#pragma once
// A pen made ready for one target: its pixel value, width, dash pattern and
// the binary raster operation it draws with.
#include <cstdint>
#include <vector>

#include "platform/gdi/SpanPainter.h"

class TPenStroke {
 public:
  TPenStroke(const TDeviceContext& DC, const TBitmapObject& Target);

  bool IsNull() const { return FNull; }
  int Width() const { return FWidth; }
  bool InsideFrame() const { return FInsideFrame; }
  uint32_t Pixel() const { return FPixel; }
  uint8_t Rop3() const { return FRop3; }

  // Draws from (X0, Y0) towards (X1, Y1), target coordinates, leaving out
  // the last point. Dashes continue from one segment to the next.
  void Line(TSpanPainter& Painter, int X0, int Y0, int X1, int Y1);

 private:
  void Dot(TSpanPainter& Painter, int X, int Y);

  bool FNull = false;
  bool FInsideFrame = false;
  int FWidth = 1;
  uint32_t FPixel = 0;
  uint32_t FBackPixel = 0;
  bool FOpaqueGaps = false;
  uint8_t FRop3 = 0xF0;
  std::vector<int> FDashes;  // on, off, on, off ... lengths in pixels
  int FDashPosition = 0;
};
