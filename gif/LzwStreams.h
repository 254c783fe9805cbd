#pragma once
// LZWDecode and LZWEncode: the codec (lzw/) over the class library's streams,
// with its failures raised as the class library's exceptions.
#include <cstdint>

#include "lzw/CodecProgress.h"
#include "platform/gdi/GdiTypes.h"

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
// Source is left where a reader taking one sub-block at a time would stand,
// also after a failure. Progress, when assigned, gets stBegin, stRunning after
// every code read (percent of Source consumed) and stEnd (100, or 0 with the
// failure's text).
void LZWDecode(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
               void* Pixels, const TCodecProgress& Progress);

// LZWDecode into pixels that may hold anything: every byte is written, the
// rows the data does not reach (and the ends of rows) with zeros.
void LZWDecodeOverwriting(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
                          void* Pixels, const TCodecProgress& Progress);

// Writes the minimum code size byte (2 for 1-bit, 4 for 4-bit, 8 for 8-bit
// pixels), the data sub-blocks (all 255 bytes long but the last) and the
// zero-length terminator to Dest at its current position. Header gives
// biWidth, biHeight and biBitCount (1, 4 or 8) of the bottom-up DIB pixel array
// at Pixels. Interlaced takes the rows in the four-pass order.
// Failures are those of Dest's writes; Dest keeps what was written up to then.
// Progress, when assigned, gets stBegin, stRunning once per row and stEnd.
void LZWEncode(TStream& Dest, const BITMAPINFOHEADER& Header, bool Interlaced, const void* Pixels,
               const TCodecProgress& Progress);
