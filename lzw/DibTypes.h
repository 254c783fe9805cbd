#pragma once
// The DIB information header the codec reads its width, height and bit count
// from. The raster layer owns the definition; until its header is in the tree
// the codec carries the same 40-byte layout itself.
#include <cstdint>

#if __has_include("platform/gdi/Gdi.h")
#include "platform/gdi/Gdi.h"
#else
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
#endif
