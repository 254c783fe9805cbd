#pragma once
// The canvas of a TBitmap: a memory context with the bitmap and its palette
// selected, made when first needed and let go whenever the bitmap's
// raster-layer bitmap is replaced.
#include "platform/classes/Canvas.h"
#include "platform/gdi/GdiTypes.h"

class TBitmap;

class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override;
  std::string ClassName() const override { return "TBitmapCanvas"; }
  // Deselects the bitmap and deletes the context.
  void FreeContext();

 protected:
  void CreateHandle() override;
  void FreeHandle() override { FreeContext(); }

 private:
  TBitmap& FBitmap;
  HDC FContext = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  HPALETTE FOldPalette = nullptr;
};
