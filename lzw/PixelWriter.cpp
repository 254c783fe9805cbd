#include "lzw/PixelWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "lzw/InterlaceRows.h"

TPixelWriter::TPixelWriter(const BITMAPINFOHEADER& Header, bool Interlaced, void* Pixels)
    : FWidth(Header.biWidth),
      FHeight(Header.biHeight),
      FInterlaced(Interlaced),
      FBitCount(Header.biBitCount),
      FPixels(static_cast<uint8_t*>(Pixels)) {
  if (FBitCount != 1 && FBitCount != 4 && FBitCount != 8)
    throw std::invalid_argument("LZW decode into a DIB of bit count other than 1, 4 or 8");
  FRowSize = ((static_cast<int64_t>(FWidth) * FBitCount + 31) / 32) * 4;
  FGathered = FBitCount != 8 || FWidth <= 0;
  if (FGathered) FGather.assign(static_cast<size_t>(std::max(FWidth, 1)), 0);
  if (FY < FHeight) FRow = FGathered ? FGather.data() : DibRow(FY);
}

uint8_t* TPixelWriter::DibRow(int32_t Y) const {
  return FPixels + (static_cast<int64_t>(FHeight) - 1 - Y) * FRowSize;
}

void TPixelWriter::PutRun(const uint8_t* Values, int32_t Count) {
  while (Count > 0 && FY < FHeight) {
    if (FWidth <= 0) {
      // A row of no pixels still takes one index before the row ends.
      ++Values;
      --Count;
      EndRow();
      continue;
    }
    const int32_t n = std::min(Count, FWidth - FX);
    std::memcpy(FRow + FX, Values, static_cast<size_t>(n));
    Values += n;
    Count -= n;
    Advance(n);
  }
}

void TPixelWriter::EndRow() {
  if (FGathered) PackRow(FWidth);
  FX = 0;
  FY = FInterlaced ? NextInterlacedRow32(FY, FHeight, FPass) : FY + 1;
  if (FY < FHeight && !FGathered) FRow = DibRow(FY);
}

void TPixelWriter::Flush() {
  if (FGathered && FY < FHeight && FX > 0) PackRow(FX);
}

// Column 0 of each byte sets the byte, later columns OR into it, and every
// value is shifted within 8 bits: an index wider than the DIB's pixels spills
// into its neighbours exactly as storing it on its own would.
void TPixelWriter::PackRow(int32_t Columns) {
  if (Columns <= 0) return;
  uint8_t* row = DibRow(FY);
  const uint8_t* v = FGather.data();
  if (FBitCount == 4) {
    for (int32_t x = 0; x < Columns; x += 2) {
      uint8_t byte = static_cast<uint8_t>(v[x] << 4);
      if (x + 1 < Columns) byte |= v[x + 1];
      row[x / 2] = byte;
    }
    return;
  }
  for (int32_t x = 0; x < Columns; x += 8) {
    const int32_t end = std::min(Columns, x + 8);
    uint8_t byte = 0;
    for (int32_t i = x; i < end; ++i) byte |= static_cast<uint8_t>(v[i] << (7 - (i - x)));
    row[x / 8] = byte;
  }
}
