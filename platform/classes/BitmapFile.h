#pragma once
// BMP file images (DIB file images) as bytes: parsing the variants real
// programs write, and writing the one layout every reader takes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/GdiTypes.h"

// Bytes of a row of Bits bits, padded to a multiple of 4.
constexpr ptrdiff_t BitmapRowBytes(int64_t Bits) { return static_cast<ptrdiff_t>(((Bits + 31) / 32) * 4); }

// A BMP file image's content whose rows stay where they are: in the bytes
// a file was parsed from, or in the bitmap a file is written from.
struct TBitmapFileView {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPixel = 0;
  std::vector<RGBQUAD> Colors;   // 2^BitsPixel entries for 1, 4 and 8 bits; empty otherwise
  int32_t UsedColors = 0;
  const uint8_t* Top = nullptr;  // the top row in the parsed bytes, or in Decoded
  ptrdiff_t Stride = 0;          // negative when the file stores the bottom row first
  // The rows of a file whose pixels are not stored as rows (RLE8, RLE4) or
  // not at a depth the bitmaps keep (16 bits, read as 24); Top points into
  // it, so the view is moved, not copied, while it is in use.
  std::vector<uint8_t> Decoded;

  ptrdiff_t RowBytes() const { return BitmapRowBytes(int64_t{Width} * BitsPixel); }
  const uint8_t* Row(int32_t Y) const { return Top + Y * Stride; }
};

// Parses a BMP file image at the start of Data: 1, 4, 8, 24 and 32 bits,
// RLE8 and RLE4 compression (ImageMagick's default for palette BMPs), and
// 16 bits (5-5-5, or bit fields such as 5-6-5), which come out as 24-bit
// rows. Consumed receives the bytes it covers (its file size when that is
// plausible). Anything we cannot read
// fails with EInvalidGraphic "Bitmap image is not valid". A header of width
// or height 0 gives an image without pixels (Width and Height 0).
TBitmapFileView ReadBitmapFile(std::span<const uint8_t> Data, size_t& Consumed);

// 14-byte file header, 40-byte info header, the full colour table, rows
// bottom first. Only the pixels of each row are read; the padding is zero.
std::vector<uint8_t> WriteBitmapFile(const TBitmapFileView& Image);
