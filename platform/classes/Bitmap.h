#pragma once
// TBitmap: a raster picture that loads and saves BMP files (DIB file images).
//
// A bitmap read from a 1, 4 or 8-bit DIB keeps that depth and its colour
// table, and its palette is made from that table; one read at 24 or 32 bits
// keeps its depth. Setting the size of an empty bitmap makes a device bitmap
// compatible with the display (32 bits). Saving writes the bitmap at its own
// depth: 1, 4 or 8 bits with the full table, 24 or 32 bits.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Canvas.h"
#include "platform/classes/Graphic.h"
#include "platform/gdi/GdiTypes.h"

// The window system's number of the standard bitmap clipboard format
// (CF_BITMAP); its data are a BMP file image.
constexpr uint32_t StandardBitmapFormat = 2;

class TBitmapImage;

class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  std::string ClassName() const override { return "TBitmap"; }

  // From another bitmap (a copy of its pixels, depth, table and palette) or
  // from null (empty); anything else by the inherited rules.
  void Assign(TPersistent* Source) override;

  void Draw(TCanvas& ACanvas, const TRect& Rect) override;
  // No pixels: no handle, or a width or height of 0.
  bool Empty() const override;
  int Height() const override { return FHeight; }
  int Width() const override { return FWidth; }
  // Keep the top-left pixels, depth and table; new area takes the canvas's
  // brush colour.
  void SetHeight(int Value) override;
  void SetWidth(int Value) override;
  void SetSize(int AWidth, int AHeight);

  // A 32-bit length, then a BMP file image of that length.
  void ReadData(TStream& Stream) override;
  void WriteData(TStream& Stream) override;
  // A BMP file image from the stream's position; a bad one fails with
  // EInvalidGraphic "Bitmap image is not valid" and leaves the bitmap as it was.
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  // StandardBitmapFormat only; the colour table travels in the bytes.
  void LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data,
                               HPALETTE APalette) override;
  // StandardBitmapFormat, the BMP file image, and the bitmap's own palette
  // (still owned by the bitmap).
  void SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data,
                             HPALETTE& APalette) override;

  // Becomes a bottom-up DIB of Width x Height at BitCount 1, 4 or 8 with
  // the 2^BitCount entries of Colors as its table and palette, whose rows
  // FillRows writes in place, bottom row first, each padded to 4 bytes and
  // zero on entry. No copy of the pixels is made. A failure of FillRows (or
  // EOutOfResources when no such bitmap can be made) leaves the bitmap as it
  // was.
  void LoadIndexedPixels(int AWidth, int AHeight, int BitCount, const RGBQUAD* Colors,
                         const std::function<void(uint8_t* Pixels)>& FillRows);

  // The raster-layer bitmap, owned by this object; null when empty.
  HBITMAP Handle() const;
  bool HandleAllocated() const { return Handle() != nullptr; }
  // Made from a 1, 4 or 8-bit table; null otherwise. Owned by this object.
  HPALETTE Palette() const override;
  // Takes ownership of Value (null drops the palette).
  void SetPalette(HPALETTE Value);
  // A device monochrome bitmap, which copies to and from colour by the mask
  // rules. A 1-bit DIB keeps its two colours and is not monochrome.
  bool Monochrome() const;
  // Turns the picture into a device monochrome bitmap (white where the
  // pixels are white) or back into a 32-bit one.
  void SetMonochrome(bool Value);
  // Bits per pixel of the handle: 1, 4, 8, 24 or 32; 0 when empty.
  int BitsPerPixel() const;

  // A memory context with the bitmap and its palette selected.
  TCanvas& Canvas();
  bool HasCanvas() const { return FCanvas != nullptr; }

  // The bytes of a BMP file image of the bitmap (empty for an empty bitmap).
  std::vector<uint8_t> SaveToBytes() const;

 private:
  friend class TBitmapCanvas;
  // Takes over Image, Width and Height: the canvas lets go of the old
  // bitmap first.
  void Replace(std::unique_ptr<TBitmapImage> Image, int AWidth, int AHeight);
  void Resize(int AWidth, int AHeight);
  void TakeLoaded(std::unique_ptr<TBitmapImage> Image);

  std::unique_ptr<TBitmapImage> FImage;
  int FWidth = 0;
  int FHeight = 0;
  bool FWantMonochrome = false;  // the format of a bitmap that has none yet
  std::unique_ptr<TCanvas> FCanvas;
};
