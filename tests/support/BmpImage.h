#pragma once
// BMP file images made in memory, for bitmaps of a chosen depth: a 14-byte
// file header, a 40-byte info header, the colour table and bottom-up rows.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/PixelFormats.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Stream.h"

namespace test {

struct TBmpColor {
  uint8_t R, G, B;
};

// Pixel(x, y) gives, for y counted from the top of the picture, a colour
// index at 1, 4 and 8 bits and 0x00RRGGBB at 24 and 32 bits.
inline std::vector<uint8_t> MakeBmp(int32_t Width, int32_t Height, uint16_t Bits,
                                    const std::vector<TBmpColor>& Table,
                                    const std::function<uint32_t(int32_t, int32_t)>& Pixel) {
  const uint32_t tableEntries = Bits <= 8 ? (1u << Bits) : 0;
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * Bits);
  const uint32_t offset = 14 + 40 + 4 * tableEntries;
  const uint32_t size = offset + rowBytes * static_cast<uint32_t>(Height);
  std::vector<uint8_t> b(size, 0);
  auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v), put16(at + 2, v >> 16); };
  b[0] = 'B', b[1] = 'M';
  put32(2, size);
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(Width));
  put32(22, static_cast<uint32_t>(Height));
  put16(26, 1);
  put16(28, Bits);
  put32(34, rowBytes * static_cast<uint32_t>(Height));
  for (uint32_t i = 0; i < tableEntries && i < Table.size(); ++i) {
    b[54 + 4 * i] = Table[i].B;
    b[54 + 4 * i + 1] = Table[i].G;
    b[54 + 4 * i + 2] = Table[i].R;
  }
  for (int32_t y = 0; y < Height; ++y) {
    uint8_t* row = b.data() + offset + rowBytes * static_cast<uint32_t>(Height - 1 - y);
    for (int32_t x = 0; x < Width; ++x) {
      const uint32_t v = Pixel(x, y);
      switch (Bits) {
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 == 0 ? 4 : 0)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 24:
          row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16);
          break;
        case 32:
          row[4 * x] = uint8_t(v), row[4 * x + 1] = uint8_t(v >> 8), row[4 * x + 2] = uint8_t(v >> 16);
          break;
      }
    }
  }
  return b;
}

// A grey ramp table of 2^Bits entries.
inline std::vector<TBmpColor> GreyTable(uint16_t Bits) {
  std::vector<TBmpColor> t;
  const int n = 1 << Bits;
  for (int i = 0; i < n; ++i) {
    const uint8_t v = static_cast<uint8_t>(n == 1 ? 0 : i * 255 / (n - 1));
    t.push_back({v, v, v});
  }
  return t;
}

inline std::unique_ptr<TBitmap> BitmapOf(const std::vector<uint8_t>& Bmp) {
  auto bitmap = std::make_unique<TBitmap>();
  TMemoryStream stream;
  stream.WriteBuffer(Bmp.data(), static_cast<int64_t>(Bmp.size()));
  stream.SetPosition(0);
  bitmap->LoadFromStream(stream);
  return bitmap;
}

}  // namespace test
