#pragma once
// The shape of the pixel array the codec reads and writes: a bottom-up DIB of
// Width x Height pixels of BitCount bits (1, 4 or 8), each row padded to 4
// bytes.
#include <cstdint>

struct TDibRows {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t BitCount = 0;

  int64_t RowSize() const { return ((static_cast<int64_t>(Width) * BitCount + 31) / 32) * 4; }
};
