/*
 * Classifies a bitmap handle by depth and works out the header and byte sizes of an uncompressed
 * DIB for it. FillDIBHeader settles the bit count first and derives the image size from it.
 * GetDIBSizes reads both of its results from that header, so they agree.
 */
#include "imaging/PixelFormats.h"

#include <limits>

#include "platform/classes/Exceptions.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/kernel/StringTable.h"

namespace {

BITMAP DescribeBitmap(HBITMAP Bitmap) {
  BITMAP info{};
  // A null handle leaves the zeros in place, which gives an image size of 0.
  if (Bitmap != nullptr) GetObject(Bitmap, sizeof(info), &info);
  return info;
}

uint16_t BitCountOfDepth(TBitmapDepth Depth) {
  switch (Depth) {
    case bd1Bit: return 1;
    case bd4Bit: return 4;
    case bd8Bit: return 8;
    case bd24Bit: return 24;
    default: return 0;
  }
}

}  // namespace

int ColorsOfDepth(TBitmapDepth Depth) {
  switch (Depth) {
    case bd1Bit: return 2;
    case bd4Bit: return 16;
    case bd8Bit: return 256;
    default: return 0;
  }
}

TBitmapDepth GetBitmapDepth(HBITMAP Bitmap) {
  if (Bitmap == nullptr) return bdUnknown;
  const BITMAP info = DescribeBitmap(Bitmap);
  // A four-plane, one-bit device bitmap counts as 4 bits.
  switch (info.bmPlanes * info.bmBitsPixel) {
    case 1: return bd1Bit;
    case 4: return bd4Bit;
    case 8: return bd8Bit;
    case 24: return bd24Bit;
    default: return bdUnknown;
  }
}

void FillDIBHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, TBitmapDepth Depth) {
  const BITMAP info = DescribeBitmap(Bitmap);
  Header = {};
  Header.biSize = InfoHeaderSize;
  Header.biWidth = info.bmWidth;
  Header.biHeight = info.bmHeight;
  Header.biPlanes = 1;
  Header.biBitCount = BitCountOfDepth(Depth);
  if (Depth == bdUnknown) {
    Header.biBitCount = static_cast<uint16_t>(info.bmPlanes * info.bmBitsPixel);
    // Must precede the size calculation: 10 pixels at 32 bits become 24, so a row takes 32 bytes,
    // not 40.
    if (Header.biBitCount >= 9 && Header.biBitCount <= 32) Header.biBitCount = 24;
  }
  Header.biCompression = BI_RGB;
  // A picture whose pixel rows cannot be counted in 32 bits cannot be held.
  const uint64_t imageSize = uint64_t{DIBRowBytes(static_cast<uint32_t>(Header.biWidth) * Header.biBitCount)} *
                             static_cast<uint32_t>(Header.biHeight);
  // The row's bit count above is a 32-bit product and can wrap: 178956971 pixels at 24 bits come
  // out as 8 bits, a 4-byte row. The second test repeats the product in 64 bits to catch this.
  if (imageSize > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      uint64_t{static_cast<uint32_t>(Header.biWidth)} * Header.biBitCount > std::numeric_limits<uint32_t>::max())
    throw EOutOfMemory(PlatformText::SOutOfMemory);
  Header.biSizeImage = static_cast<uint32_t>(imageSize);
}

int32_t DIBHeaderSize(const BITMAPINFOHEADER& Header) {
  // Each colour entry takes 4 bytes: 8 bits give 40 + 4 * 256 = 1064.
  if (Header.biBitCount >= 1 && Header.biBitCount <= 8) return InfoHeaderSize + 4 * (1 << Header.biBitCount);
  return InfoHeaderSize;
}

void GetDIBSizes(HBITMAP Bitmap, TBitmapDepth Depth, int32_t& HeaderSize, int32_t& ImageSize) {
  BITMAPINFOHEADER header;
  FillDIBHeader(Bitmap, header, Depth);
  HeaderSize = DIBHeaderSize(header);
  // Fits, as FillDIBHeader throws above the int32_t maximum.
  ImageSize = static_cast<int32_t>(header.biSizeImage);
}
