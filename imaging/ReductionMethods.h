#pragma once
// The colour-reduction methods behind BitmapToDIBStream. Each reads the pixel
// rows of a 24-bit DIB in Buffer (bottom row first, blue-green-red, rows of
// DIBRowBytes(Width * 24) bytes) and writes one colour index per pixel over
// them (rows of DIBRowBytes(Width * 8) bytes, same order), and fills the
// 256-entry ColorTable. An output row never starts after its source row, so
// each method works in one pass, in place.
#include <cstdint>

#include "platform/gdi/GdiTypes.h"

// Up to 2049 distinct colours are counted at full precision; when more turn
// up, low bits are taken off the channel masks (blue, red, green, ...) and the
// count starts again. The Colors most frequent become the table; the rest map
// to their nearest entry.
void ReduceByFrequency(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable,
                       int Colors);

// Red at 7 levels, green at 8, blue at 4: indices 32r + 4g + b, 224 entries.
void ReduceToLevels784(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable);
// 6 levels per channel: indices 36r + 6g + b, 216 entries.
void ReduceToLevels666(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable);

// Each pixel shows one of its channels at 64 levels, the channel chosen by
// (column + stored row) mod 3.
void ReduceToChannelMosaic(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable);

// 256 grey levels, luminance weights 77, 150, 29 (out of 256).
void ReduceToGreyLevels(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable);
