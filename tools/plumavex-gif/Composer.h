#pragma once
// The screens a viewer shows for a TAnimation, one after another: each
// frame's opaque pixels over what the previous frames' disposal left, on a
// screen that starts transparent and is cleared to transparent by
// "restore background" (as browsers show it).
#include <cstdint>
#include <vector>

#include "tools/plumavex-gif/Animation.h"

// A screen pixel: 0 for transparent, else 0xFF000000 | R << 16 | G << 8 | B.
using TScreen = std::vector<uint32_t>;

inline uint32_t ScreenPixel(const TRgb& C) { return 0xFF000000u | uint32_t{C.R} << 16 | uint32_t{C.G} << 8 | C.B; }

class TComposer {
 public:
  explicit TComposer(const TAnimation& Animation);
  // The screen while frame K shows; frames are taken in order from 0.
  const TScreen& Show(size_t K);

 private:
  void Dispose(const TAnimFrame& Frame);
  const TAnimation& FAnimation;
  TScreen FScreen;
  TScreen FSaved;
  size_t FNext = 0;
};
