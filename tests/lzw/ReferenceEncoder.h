#pragma once
// The encoder written out step by step: a pool of 5-byte entry records, a list
// of 16364 slot pointers probed one slot at a time (here downwards, wrapping
// from 0 to 16363: the probe order decides only where a string is stored,
// never which codes are written), and the 260-byte code buffer.
#include "lzw/CodecProgress.h"
#include "platform/gdi/GdiTypes.h"

class TStream;

namespace lzwtest {

void ReferenceLZWEncode(TStream& Dest, const BITMAPINFOHEADER& Header, bool Interlaced, const void* Pixels,
                        const TCodecProgress& Progress);

}  // namespace lzwtest
