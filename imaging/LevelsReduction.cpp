/*
 * Reduces 24-bit pixels to a fixed palette built from a few levels per channel, whatever the
 * picture holds. Each method lays out its table, then MapPixels replaces every pixel by an index
 * computed from the nearest level of each channel. Table layout and index formula must use the
 * same strides.
 */
#include <cstring>

#include "imaging/NearestLevels.h"
#include "imaging/PixelFormats.h"
#include "imaging/ReductionMethods.h"

namespace {

// Entries past the level entries read 128 in all four bytes, reserved byte
// included.
void FillWithMidGrey(RGBQUAD* ColorTable) { std::memset(ColorTable, 128, 256 * sizeof(RGBQUAD)); }

// Index receives red, green, blue, though the pixel stores blue first. It reads all three before
// the write to target, which makes working within one buffer possible as long as the loops run
// forward.
template <typename IndexOf>
void MapPixels(int32_t Width, int32_t Height, uint8_t* Buffer, IndexOf Index) {
  const uint32_t sourceRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  const uint32_t targetRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * sourceRowBytes;
    uint8_t* target = Buffer + static_cast<size_t>(y) * targetRowBytes;
    for (int32_t x = 0; x < Width; ++x, pixel += 3) target[x] = Index(pixel[2], pixel[1], pixel[0]);
  }
}

}  // namespace

void ReduceToLevels784(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable) {
  FillWithMidGrey(ColorTable);
  // 7 * 8 * 4 levels fill entries 0 to 223; the last is 32 * 6 + 4 * 7 + 3 = 223. The other 32
  // stay mid-grey.
  for (int r = 0; r < 7; ++r)
    for (int g = 0; g < 8; ++g)
      for (int b = 0; b < 4; ++b) ColorTable[32 * r + 4 * g + b] = {L4[b], L8[g], L7[r], 0};
  const TLevelTable& red = NearestL7();
  const TLevelTable& green = NearestL8();
  const TLevelTable& blue = NearestL4();
  MapPixels(Width, Height, Buffer, [&](uint8_t R, uint8_t G, uint8_t B) {
    return static_cast<uint8_t>(32 * red[R] + 4 * green[G] + blue[B]);
  });
}

void ReduceToLevels666(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable) {
  FillWithMidGrey(ColorTable);
  // Six levels a channel fill entries 0 to 215, since 36 * 5 + 6 * 5 + 5 = 215, and leave 40
  // mid-grey.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) ColorTable[36 * r + 6 * g + b] = {L6[b], L6[g], L6[r], 0};
  const TLevelTable& level = NearestL6();
  MapPixels(Width, Height, Buffer, [&](uint8_t R, uint8_t G, uint8_t B) {
    return static_cast<uint8_t>(36 * level[R] + 6 * level[G] + level[B]);
  });
}
