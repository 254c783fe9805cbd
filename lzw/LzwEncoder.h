#pragma once
// Compression of DIB pixels into one GIF frame's stored code stream.
#include "lzw/ByteSink.h"
#include "lzw/CodecProgress.h"
#include "lzw/DibRows.h"

// Writes the minimum code size byte (2 for 1-bit, 4 for 4-bit, 8 for 8-bit
// pixels), the data sub-blocks (all 255 bytes long but the last) and the
// zero-length terminator to Dest. Rows describes the pixel array at Pixels
// (bit count 1, 4 or 8). Interlaced takes the rows in the four-pass order.
// Failures are those of Dest's writes; Dest keeps what was written up to then.
// Progress, when assigned, gets stBegin, stRunning once per row and stEnd.
void EncodeCodeStream(TByteSink& Dest, const TDibRows& Rows, bool Interlaced, const void* Pixels,
                      const TCodecProgress& Progress);
