#pragma once
// Decompression of one GIF frame's stored code stream into DIB pixels.
#include <cstdint>

#include "lzw/ByteSource.h"
#include "lzw/CodecProgress.h"
#include "lzw/DibRows.h"

// What the pixel array holds when a decode starts. Over Unset pixels every
// byte is written: the ends of rows past their last pixel, and the rows the
// data does not reach, become zero.
enum class TPixelsStart : uint8_t { Zeroed, Unset };

// Reads the code stream (minimum code size byte, data sub-blocks, terminator)
// from the start of Source's bytes and stores colour indices into Pixels, the
// pixel array Rows describes (bit count 1, 4 or 8), zero-filled unless Start
// says otherwise. BitsPerPixel is the frame's colour depth 1..8: codes below
// the clear code are masked to it.
//
// Raises ELzwError: CodeSizeRange, CorruptData, or Truncated when the bytes
// end before the code size byte or inside a sub-block a code needs. Data that
// runs out before every row is written keeps the rows decoded so far and ends
// normally. Source.Consumed is set also on a failure (lzw/ByteSource.h).
// Progress, when assigned, gets stBegin, stRunning after every code read
// (percent of the whole source consumed) and stEnd (100, or 0 with the
// failure's text).
void DecodeCodeStream(TByteSource& Source, const TDibRows& Rows, bool Interlaced, uint8_t BitsPerPixel,
                      void* Pixels, const TCodecProgress& Progress, TPixelsStart Start = TPixelsStart::Zeroed);
