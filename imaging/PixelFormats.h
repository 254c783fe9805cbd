#pragma once
// The depths the imaging unit knows and the shape of a DIB of each depth.
#include <cstdint>

#include "platform/gdi/GdiTypes.h"

class TBitmap;

enum TBitmapDepth : uint8_t { bdUnknown = 0, bd1Bit = 1, bd4Bit = 2, bd8Bit = 3, bd24Bit = 4 };

constexpr int32_t FileHeaderSize = 14;
constexpr int32_t InfoHeaderSize = 40;

// One pixel row of Bits bits, padded to whole 4-byte words (32-bit arithmetic).
constexpr uint32_t DIBRowBytes(uint32_t Bits) { return ((Bits + 31) / 32) * 4; }

// 2, 16 or 256 for the indexed depths; 0 for any other.
int ColorsOfDepth(TBitmapDepth Depth);

// Planes x bits per pixel of the bitmap: 1, 4, 8 or 24; anything else (16
// or 32 bits, no handle) is bdUnknown.
TBitmapDepth GetBitmapDepth(HBITMAP Bitmap);
TBitmapDepth GetBitmapDepth(const TBitmap& Bitmap);

// The bitmap's width and height at the bit count of Depth; bdUnknown keeps
// the bitmap's own bit count, 9 to 32 bits becoming 24. biSizeImage is
// computed from the final bit count; the important-colours field is 0.
void FillDIBHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, TBitmapDepth Depth);

// 40, or 40 plus the colour table; the pixel rows of the header's image.
int32_t DIBHeaderSize(const BITMAPINFOHEADER& Header);
void GetDIBSizes(HBITMAP Bitmap, TBitmapDepth Depth, int32_t& HeaderSize, int32_t& ImageSize);
