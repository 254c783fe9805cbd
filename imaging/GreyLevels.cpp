/*
 * Fills the colour table with 256 greys, entry i being level i, then turns each 24-bit pixel into
 * the index equal to its weighted brightness. The buffer is converted in place.
 */
#include "imaging/PixelFormats.h"
#include "imaging/ReductionMethods.h"

void ReduceToGreyLevels(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t level = static_cast<uint8_t>(i);
    ColorTable[i] = {level, level, level, 0};
  }
  const uint32_t sourceRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  const uint32_t targetRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  // Rows and pixels must run forward: an index goes to byte x of a shorter row, never past the
  // three source bytes just read. Red 200, green 100, blue 50 give 31850 >> 8 = 124.
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * sourceRowBytes;
    uint8_t* target = Buffer + static_cast<size_t>(y) * targetRowBytes;
    // The weights add up to 256, so the result never passes 255.
    for (int32_t x = 0; x < Width; ++x, pixel += 3)
      target[x] = static_cast<uint8_t>((77u * pixel[2] + 150u * pixel[1] + 29u * pixel[0]) >> 8);
  }
}
