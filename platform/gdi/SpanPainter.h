#pragma once
// Paints horizontal runs of pixels into a context's target through its
// clip, with a raster operation: the common ground of every shape.
#include <cstdint>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Pattern.h"
#include "platform/gdi/PixelRows.h"

class TSpanPainter {
 public:
  explicit TSpanPainter(const TDeviceContext& DC);

  bool CanPaint() const { return FTarget != nullptr && !FClip.empty(); }
  const TBitmapObject& Target() const { return *FTarget; }
  // The rows that can be painted at all: loops over shapes stay within them.
  int32_t FirstRow() const { return FFirstRow; }
  int32_t EndRow() const { return FEndRow; }
  // The bounding box of the clip, target coordinates.
  RECT ClipBox() const;
  // Logical point -> target pixel.
  POINT Map(int X, int Y) const { return FDC.ToTarget(FDC.ToDevice(X, Y)); }

  // [X0, X1) of row Y, target coordinates.
  void FillPattern(int Y, int X0, int X1, const TPattern& Pattern, uint8_t Rop3);
  void FillSolid(int Y, int X0, int X1, uint32_t Pixel, uint8_t Rop3);
  void FillRect(const RECT& Rect, uint32_t Pixel, uint8_t Rop3);

 private:
  // Constant operations onto true colour: a word fill per clipped run.
  bool FillsWords(uint8_t Rop3) const { return FTarget != nullptr && FTarget->FBitsPixel == 32 && IsConstantRop(Rop3); }
  void FillWords(int Y, int X0, int X1, uint32_t Value);
  template <class TFill>
  void Paint(int Y, int X0, int X1, uint8_t Rop3, TFill FillPatternRow, const TPattern* Mask);

  const TDeviceContext& FDC;
  TBitmapObject* FTarget;
  std::vector<RECT> FClip;
  std::vector<uint32_t> FP, FS, FD, FOld;
  int32_t FFirstRow = 0;
  int32_t FEndRow = 0;
};
