#pragma once
// The interlace step in 32-bit arithmetic, shared by the codec's loops.
// The sum is formed wider than 16 bits so that a row near 32767 can never wrap
// to a negative row "below" the height (a write before the pixel buffer); for
// rows and heights that fit 16 bits the results are those of NextInterlacedRow.
#include <cstdint>

inline int32_t NextInterlacedRow32(int32_t Row, int32_t Height, uint16_t& Pass) {
  const int32_t Step = Pass <= 1 ? 8 : Pass == 2 ? 4 : 2;
  const int32_t Next = Row + Step;
  if (Next < Height) return Next;
  switch (Pass) {
    case 0:
      Pass = 1;
      if (Height > 4) return 4;
      [[fallthrough]];
    case 1:
      Pass = 2;
      if (Height > 2) return 2;
      [[fallthrough]];
    case 2:
      Pass = 3;
      return 1;
    default:
      return Next;
  }
}
