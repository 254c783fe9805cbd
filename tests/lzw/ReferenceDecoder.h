#pragma once
// The decoder written out step by step as the format's description gives it:
// a 260-byte reader buffer refilled one sub-block at a time, an output stack of
// 4097 entries and one PutPixel per index. Slow and obvious, so the optimised
// LZWDecode can be compared with it on any input.
#include <cstdint>

#include "lzw/CodecProgress.h"
#include "platform/gdi/GdiTypes.h"

class TStream;

namespace lzwtest {

void ReferenceLZWDecode(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
                        void* Pixels, const TCodecProgress& Progress);

}  // namespace lzwtest
