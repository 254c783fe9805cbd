#pragma once
// Reading a bitmap's pixels out as a DIB file image of a chosen depth.
#include <cstdint>

#include "imaging/HugeBlock.h"
#include "imaging/PixelFormats.h"
#include "platform/gdi/GdiTypes.h"

// The info header and the largest colour table, for reading headers into
// aligned memory before they are copied into a file image.
struct TDIBInfo {
  BITMAPINFOHEADER Header;
  RGBQUAD Colors[256];
};

// Fills Info.Header with FillDIBHeader, then the pixels at that bit count
// into Bits and the colour table into Info.Colors, through GetDIBits with
// Palette (when not null) selected and realised. True when the raster layer
// copied the rows.
bool ReadDIBBits(HBITMAP Bitmap, HPALETTE Palette, TDIBInfo& Info, void* Bits, TBitmapDepth Depth);

// The complete DIB file image of the bitmap at Depth: file header, info
// header, colour table, pixel rows. A failed read leaves the pixels (and the
// table) zero. EInvalidGraphic "Bitmap image is not valid" for no bitmap.
THugeBlock CaptureDIB(HBITMAP Bitmap, HPALETTE Palette, TBitmapDepth Depth);

// The 14-byte file header at the start of Block.
void WriteDIBFileHeader(uint8_t* Block, uint32_t FileSize, uint32_t HeaderSize);
