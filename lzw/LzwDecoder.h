#pragma once
// Decompression of one GIF frame's stored code stream into DIB pixels.
#include <cstdint>

#include "lzw/CodecProgress.h"
#include "lzw/DibTypes.h"

class TStream;

// Reads the code stream (minimum code size byte, data sub-blocks, terminator)
// from Source's current position and stores colour indices into Pixels, the
// zero-filled pixel array of a bottom-up DIB described by Header (biWidth,
// biHeight and biBitCount 1, 4 or 8 are used; rows padded to 4 bytes).
// BitsPerPixel is the frame's colour depth 1..8: codes below the clear code
// are masked to it.
//
// Raises EInvalidGraphicOperation with "GIF code size not in range 2 to 9" or
// "GIF encoded data is corrupt"; a length byte promising more bytes than
// Source holds raises the stream's own EReadError. Data that runs out before
// every row is written keeps the rows decoded so far and ends normally.
// Progress, when assigned, gets stBegin, stRunning after every code read
// (percent of Source consumed) and stEnd (100, or 0 with the failure's text).
void LZWDecode(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
               void* Pixels, const TCodecProgress& Progress);
