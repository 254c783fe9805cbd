/*
 * Builds small pictures in memory for the codec tests, at 1, 4 or 8 bits per pixel. The
 * constructor sizes the buffer from the header, Row finds a picture row in it, and pixel reads and
 * writes all go through Row. Coordinates are not checked, so callers must stay inside the picture.
 */
#pragma once
// A bottom-up DIB pixel array with its header, addressed by picture row.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace lzwtest {

struct TDibImage {
  BITMAPINFOHEADER Header{};
  int32_t RowSize = 0;
  std::vector<uint8_t> Pixels;

  TDibImage(int32_t Width, int32_t Height, uint16_t BitCount, uint8_t Fill = 0) {
    Header.biSize = 40;
    Header.biWidth = Width;
    Header.biHeight = Height;
    Header.biPlanes = 1;
    Header.biBitCount = BitCount;
    // Rows are padded to whole 32-bit words: 9 pixels of 4 bits are 36 bits, which take 8 bytes.
    RowSize = ((Width * BitCount + 31) / 32) * 4;
    Header.biSizeImage = static_cast<uint32_t>(RowSize * (Height > 0 ? Height : 0));
    Pixels.assign(Header.biSizeImage, Fill);
  }

  // The bottom row is stored first: with 3 rows of 4 bytes, row 0 starts at byte 8 and row 2 at
  // byte 0.
  uint8_t* Row(int32_t Y) { return Pixels.data() + (Header.biHeight - 1 - Y) * RowSize; }
  const uint8_t* Row(int32_t Y) const { return Pixels.data() + (Header.biHeight - 1 - Y) * RowSize; }

  uint8_t Get(int32_t X, int32_t Y) const {
    const uint8_t* row = Row(Y);
    switch (Header.biBitCount) {
      case 8: return row[X];
      case 4: return X % 2 == 0 ? row[X / 2] >> 4 : row[X / 2] & 15;
      // The leftmost pixel is the highest bit, so x = 10 is bit 5 of byte 1.
      default: return (row[X / 8] >> (7 - X % 8)) & 1;
    }
  }

  void Set(int32_t X, int32_t Y, uint8_t Value) {
    uint8_t* row = Row(Y);
    switch (Header.biBitCount) {
      case 8: row[X] = Value; break;
      case 4:
        // Only one half of the byte changes; the neighbouring pixel is kept.
        row[X / 2] = X % 2 == 0 ? static_cast<uint8_t>((row[X / 2] & 0x0F) | (Value << 4))
                                : static_cast<uint8_t>((row[X / 2] & 0xF0) | (Value & 15));
        break;
      default: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (X % 8));
        row[X / 8] = Value & 1 ? row[X / 8] | bit : row[X / 8] & ~bit;
      }
    }
  }

  // Colour indices in picture order, top row first.
  std::vector<uint8_t> Indices() const {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < Header.biHeight; ++y)
      for (int32_t x = 0; x < Header.biWidth; ++x) out.push_back(Get(x, y));
    return out;
  }
};

// A picture with runs and repeats, as real frames have, at indices below 2^Bits.
inline TDibImage RandomImage(std::mt19937& Random, int32_t Width, int32_t Height, uint16_t BitCount,
                             uint32_t Colors) {
  TDibImage image(Width, Height, BitCount);
  std::uniform_int_distribution<uint32_t> color(0, Colors - 1), run(1, 12), coin(0, 3);
  uint8_t value = 0;
  uint32_t left = 0;
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      if (left == 0) {
        value = static_cast<uint8_t>(color(Random));
        // One run in four is a single pixel. Runs carry on across row ends.
        left = coin(Random) == 0 ? 1 : run(Random);
      }
      --left;
      image.Set(x, y, value);
    }
  return image;
}

}  // namespace lzwtest
