/*
 * Turns 24-bit rows into 8-bit indices by keeping one channel of each pixel, red, green or blue in
 * turn, at 64 levels. The starting channel moves on by one from row to row, which lays the three
 * colours out in diagonals.
 */
#include "imaging/PixelFormats.h"
#include "imaging/ReductionMethods.h"

void ReduceToChannelMosaic(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t level = static_cast<uint8_t>(4 * (i % 64));
    switch (i / 64) {
      case 0: ColorTable[i] = {0, 0, level, 0}; break;
      case 1: ColorTable[i] = {0, level, 0, 0}; break;
      case 2: ColorTable[i] = {level, 0, 0, 0}; break;
      default: ColorTable[i] = {0, 0, 0, 0}; break;
    }
  }
  // Works in place: an 8-bit row is never longer than a 24-bit one, so writing cannot overtake the
  // unread pixels.
  const uint32_t sourceRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  const uint32_t targetRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * sourceRowBytes;
    uint8_t* target = Buffer + static_cast<size_t>(y) * targetRowBytes;
    // y counts stored rows, so the pattern starts at the bottom of the picture.
    int phase = static_cast<int>(y % 3);
    for (int32_t x = 0; x < Width; ++x, pixel += 3) {
      switch (phase) {
        case 0: target[x] = static_cast<uint8_t>(pixel[2] / 4); break;
        // Green 203 gives 64 + 50 = 114, whose entry is green 200.
        case 1: target[x] = static_cast<uint8_t>(64 + pixel[1] / 4); break;
        default: target[x] = static_cast<uint8_t>(128 + pixel[0] / 4); break;
      }
      phase = phase == 2 ? 0 : phase + 1;
    }
  }
}
