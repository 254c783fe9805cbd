#pragma once
// The raster-layer bitmap behind a TBitmap, with the palette made from its
// colour table, and the ways of making one of a given format.
#include <memory>

#include "platform/classes/BitmapFile.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/GdiTypes.h"

class TBitmapImage {
 public:
  TBitmapImage(TGdiHandle<HBITMAP> Bitmap, TGdiHandle<HPALETTE> Palette);

  // A bitmap of the file's depth and colour table, holding its pixels.
  static std::unique_ptr<TBitmapImage> FromFile(const TBitmapFileView& File);
  // A bottom-up DIB of BitCount 1, 4 or 8 with the 2^BitCount entries of
  // Colors as its table and palette; Pixels receives its zeroed rows, bottom
  // row first.
  static std::unique_ptr<TBitmapImage> Indexed(int Width, int Height, int BitCount, const RGBQUAD* Colors,
                                               uint8_t*& Pixels);
  // A device bitmap compatible with the display (32 bits), black.
  static std::unique_ptr<TBitmapImage> Device(int Width, int Height);
  // A device monochrome bitmap, black.
  static std::unique_ptr<TBitmapImage> MonochromeOfSize(int Width, int Height);

  // A bitmap of this one's format (depth, table, a copy of the palette).
  std::unique_ptr<TBitmapImage> Blank(int Width, int Height) const;
  std::unique_ptr<TBitmapImage> Copy() const;
  // The content at the bitmap's own depth, its rows read in place; a depth
  // a file cannot hold becomes 24 bits, converted into Storage.
  TBitmapFileView ToFile(std::vector<uint8_t>& Storage) const;

  HBITMAP Handle() const { return FBitmap.Get(); }
  HPALETTE Palette() const { return FPalette.Get(); }
  void SetPalette(HPALETTE Value) { FPalette.Reset(Value); }
  TBitmapView View() const;
  bool Monochrome() const { return View().Monochrome; }
  int BitsPixel() const;

 private:
  TGdiHandle<HBITMAP> FBitmap;
  TGdiHandle<HPALETTE> FPalette;
};

// Copies the top-left Width x Height pixels between views of one depth.
void CopyPixels(const TBitmapView& From, const TBitmapView& To, int Width, int Height);
// A palette of the first Count entries of a colour table.
HPALETTE PaletteFromColors(const RGBQUAD* Colors, int Count);
HPALETTE CopyPalette(HPALETTE Palette);
