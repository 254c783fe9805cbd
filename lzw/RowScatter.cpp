#include "lzw/RowScatter.h"

#include <algorithm>
#include <cstring>

#include "lzw/InterlaceRows.h"

namespace {

// Column 0 of each byte sets the byte and later columns OR into it, every value
// shifted within 8 bits: an index wider than the DIB's pixels spills into its
// neighbours exactly as storing it on its own would.
void PackRow(const uint8_t* Values, int32_t Columns, uint16_t BitCount, uint8_t* Row) {
  if (BitCount == 8) {
    std::memcpy(Row, Values, static_cast<size_t>(Columns));
  } else if (BitCount == 4) {
    for (int32_t x = 0; x < Columns; x += 2) {
      uint8_t byte = static_cast<uint8_t>(Values[x] << 4);
      if (x + 1 < Columns) byte |= Values[x + 1];
      Row[x / 2] = byte;
    }
  } else {
    for (int32_t x = 0; x < Columns; x += 8) {
      const int32_t end = std::min(Columns, x + 8);
      uint8_t byte = 0;
      for (int32_t i = x; i < end; ++i) byte |= static_cast<uint8_t>(Values[i] << (7 - (i - x)));
      Row[x / 8] = byte;
    }
  }
}

}  // namespace

void ScatterRows(const uint8_t* Stream, int64_t Count, const BITMAPINFOHEADER& Header, bool Interlaced,
                 void* Pixels) {
  const int32_t width = Header.biWidth;
  const int32_t height = Header.biHeight;
  if (width <= 0 || height <= 0 || Count <= 0) return;
  const int64_t rowSize = ((static_cast<int64_t>(width) * Header.biBitCount + 31) / 32) * 4;
  auto* pixels = static_cast<uint8_t*>(Pixels);
  uint16_t pass = 0;
  for (int32_t y = 0; y < height && Count > 0; y = Interlaced ? NextInterlacedRow32(y, height, pass) : y + 1) {
    const int32_t columns = static_cast<int32_t>(std::min<int64_t>(Count, width));
    PackRow(Stream, columns, Header.biBitCount, pixels + (static_cast<int64_t>(height) - 1 - y) * rowSize);
    Stream += columns;
    Count -= columns;
  }
}
