#include "lzw/RowWriter.h"

#include <algorithm>
#include <cstring>

#include "lzw/InterlaceRows.h"

namespace {

// Column 0 of each byte sets the byte and later columns OR into it, every value
// shifted within 8 bits: an index wider than the DIB's pixels spills into its
// neighbours exactly as storing it on its own would.
void PackAnyIndices(const uint8_t* Values, int32_t Columns, uint16_t BitCount, uint8_t* Row) {
  if (BitCount == 4) {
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

// Indices of 0 and 1: eight bytes become one, the first pixel in the top bit
// (the multiplication moves byte i's low bit to bit 63 - i).
void PackBits(const uint8_t* Values, int32_t Columns, uint8_t* Row) {
  int32_t x = 0;
  for (; x + 8 <= Columns; x += 8) {
    uint64_t group;
    std::memcpy(&group, Values + x, sizeof group);
    Row[x / 8] = static_cast<uint8_t>((group * 0x8040201008040201ull) >> 56);
  }
  if (x < Columns) PackAnyIndices(Values + x, Columns - x, 1, Row + x / 8);
}

// Indices below 16: two bytes become one, the even column in the high nibble.
void PackNibbles(const uint8_t* Values, int32_t Columns, uint8_t* Row) {
  const int32_t pairs = Columns / 2;
  for (int32_t i = 0; i < pairs; ++i) Row[i] = static_cast<uint8_t>((Values[2 * i] << 4) | Values[2 * i + 1]);
  if (Columns & 1) Row[pairs] = static_cast<uint8_t>(Values[Columns - 1] << 4);
}

}  // namespace

TRowWriter::TRowWriter(const TDibRows& Rows, bool Interlaced, uint32_t PixelMask, void* Pixels, bool Zeroed)
    : FPixels(static_cast<uint8_t*>(Pixels)),
      FRowSize(Rows.RowSize()),
      FWidth(std::max(Rows.Width, 0)),
      FHeight(std::max(Rows.Height, 0)),
      FRowLength(static_cast<uint32_t>(std::max(Rows.Width, 1))),
      FBitCount(Rows.BitCount),
      FInterlaced(Interlaced),
      FIndicesFit(PixelMask < (1u << Rows.BitCount)),
      FZeroed(Zeroed) {}

void TRowWriter::End(const uint8_t* Values, uint32_t Count) {
  if (Done() || FRowSize == 0) {
    FY = FHeight;
    return;
  }
  uint8_t* const row = RowBytes();
  if (Count > 0) Pack(Values, static_cast<int32_t>(Count), row);
  if (!FZeroed) {
    ZeroFrom(row, static_cast<int32_t>(Count));
    for (Advance(); !Done(); Advance()) std::memset(RowBytes(), 0, static_cast<size_t>(FRowSize));
  }
  FY = FHeight;
}

void TRowWriter::ZeroFrom(uint8_t* Row, int32_t Columns) const {
  const int64_t used = (static_cast<int64_t>(Columns) * FBitCount + 7) / 8;
  std::memset(Row + used, 0, static_cast<size_t>(FRowSize - used));
}

void TRowWriter::Advance() { FY = FInterlaced ? NextInterlacedRow32(FY, FHeight, FPass) : FY + 1; }

void TRowWriter::Pack(const uint8_t* Values, int32_t Columns, uint8_t* Row) const {
  if (FBitCount == 8)
    std::memcpy(Row, Values, static_cast<size_t>(Columns));
  else if (!FIndicesFit)
    PackAnyIndices(Values, Columns, FBitCount, Row);
  else if (FBitCount == 4)
    PackNibbles(Values, Columns, Row);
  else
    PackBits(Values, Columns, Row);
}
