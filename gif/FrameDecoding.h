#pragma once
// Turning a frame's stored code stream into a DIB file image: the helpers of
// TGIFFrame::DecodeToDIBStream.
#include <cstdint>

#include "gif/GIFImg.h"
#include "platform/gdi/GdiTypes.h"

// The DIB bit count for a colour depth: 1 gives 1; 2 to 4 give 4; 5 to 8 give 8.
// Any other depth fails with "Wrong number of colors; must be a power of 2".
uint8_t DIBBitCountOf(uint8_t BitsPerPixel);

// The DIB palette of QuadCount entries: the table's Count entries as blue,
// green, red, 0, then grey (128, 128, 128) up to QuadCount.
void ColorMapToQuads(const TGIFColorTable& ColorMap, RGBQUAD* Quads, int QuadCount);

// Bytes of one DIB row: Width * BitCount bits rounded up to 32.
constexpr int64_t DIBRowSize(int64_t Width, int BitCount) { return ((Width * BitCount + 31) / 32) * 4; }
