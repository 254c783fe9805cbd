/*
 * Keeps two process-wide pixel limits in atomics, so threads may read and change them without a
 * lock, and checks picture sizes against the first.
 */
#include "gif/DecodeBound.h"

#include <atomic>

#include "gif/GIFImg.h"
#include "platform/kernel/StringTable.h"

namespace {
std::atomic<uint64_t> Bound{DefaultGIFPixelBound};
std::atomic<uint64_t> KeptLimit{DefaultKeptDecodedPixels};
}

uint64_t KeptDecodedPixelLimit() { return KeptLimit.load(std::memory_order_relaxed); }

void SetKeptDecodedPixelLimit(uint64_t Pixels) { KeptLimit.store(Pixels, std::memory_order_relaxed); }

uint64_t GIFPixelBound() { return Bound.load(std::memory_order_relaxed); }

void SetGIFPixelBound(uint64_t Pixels) { Bound.store(Pixels, std::memory_order_relaxed); }

// Both sides are at most 65535 here, so the product cannot overflow.
bool WithinGIFPixelBound(uint64_t Width, uint64_t Height) {
  // Read once, so both tests see the same value. With a bound of 65536, 256 x 256 passes and 257 x
  // 256 does not.
  const uint64_t bound = GIFPixelBound();
  return bound == 0 || Width * Height <= bound;
}

void CheckGIFPixelBound(uint64_t Width, uint64_t Height) {
  if (!WithinGIFPixelBound(Width, Height)) GIFError(LoadStr(StringId::ImageTooLarge));
}
