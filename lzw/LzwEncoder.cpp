#include "lzw/LzwEncoder.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "lzw/CodeWriter.h"
#include "lzw/InterlaceRows.h"
#include "lzw/StringHash.h"
#include "platform/classes/Stream.h"

namespace {

constexpr uint32_t HashSlots = StringHashSlots;
// The last code assigned before the table is cleared; 4095 is never assigned.
constexpr uint32_t LastCodeBeforeClear = 4094;

uint32_t MinCodeSizeOf(uint16_t BitCount) {
  switch (BitCount) {
    case 1: return 2;
    case 4: return 4;
    case 8: return 8;
    default: throw std::invalid_argument("LZW encode of a DIB of bit count other than 1, 4 or 8");
  }
}

// The string table as open addressing over 16364 slots. A slot holds the
// string's prefix code and last pixel with the string's own code below them
// (prefix << 20 | pixel << 12 | code), so one load both tests and answers a
// probe; 0 is an empty slot, since no code below 6 is ever assigned.
class TEncoder {
 public:
  TEncoder(TStream& Dest, uint32_t MinCodeSize)
      : FWriter(Dest),
        FMinCodeSize(MinCodeSize),
        FClear(1u << MinCodeSize),
        FEnd(FClear + 1),
        FSlots(std::make_unique<uint32_t[]>(HashSlots)) {
    ResetCodes();
  }

  void Begin() { FWriter.Write(FClear, FWidth); }

  void Add(uint32_t Pixel) {
    if (FLength == 0) {
      StartString(Pixel);
      return;
    }
    ++FLength;
    FHash = ExtendStringHash(FHash, Pixel, FLength);
    const uint32_t key = (FPrefix << 20) | (Pixel << 12);
    uint32_t slot = FHash;
    for (;;) {
      const uint32_t entry = FSlots[slot];
      if (entry == 0) break;
      if ((entry & ~0xFFFu) == key) {
        FPrefix = entry & 0xFFF;
        return;
      }
      slot = slot == HashSlots - 1 ? 0 : slot + 1;
    }
    FWriter.Write(FPrefix, FWidth);
    const uint32_t code = ++FLastCode;
    FSlots[slot] = key | code;
    StartString(Pixel);
    if (code >= FWidthLimit) {
      FWidthLimit <<= 1;
      ++FWidth;
    } else if (code >= LastCodeBeforeClear) {
      FWriter.Write(FPrefix, FWidth);
      FWriter.Write(FClear, FWidth);
      FLength = 0;
      ResetCodes();
    }
  }

  void End() {
    if (FLength > 0) FWriter.Write(FPrefix, FWidth);
    FWriter.Write(FEnd, FWidth);
    FWriter.Flush();
  }

 private:
  void StartString(uint32_t Pixel) {
    FPrefix = Pixel;
    FHash = StringHash(Pixel);
    FLength = 1;
  }

  void ResetCodes() {
    FLastCode = FEnd;
    FWidth = FMinCodeSize + 1;
    FWidthLimit = 1u << FWidth;
    std::memset(FSlots.get(), 0, HashSlots * sizeof(uint32_t));
  }

  TCodeWriter FWriter;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FEnd;
  std::unique_ptr<uint32_t[]> FSlots;
  uint32_t FWidth = 0;
  uint32_t FWidthLimit = 0;
  uint32_t FLastCode = 0;
  uint32_t FPrefix = 0;
  uint32_t FHash = 0;
  uint32_t FLength = 0;   // 16-bit in the format's terms; strings stay far below that
};

void AddRow(TEncoder& Encoder, const uint8_t* Row, int32_t Width, uint16_t BitCount) {
  switch (BitCount) {
    case 8:
      for (int32_t x = 0; x < Width; ++x) Encoder.Add(Row[x]);
      break;
    case 4:
      for (int32_t x = 0; x < Width; ++x) Encoder.Add((x & 1) ? Row[x / 2] & 0x0F : Row[x / 2] >> 4);
      break;
    default:
      for (int32_t x = 0; x < Width; ++x) Encoder.Add((Row[x / 8] >> (7 - x % 8)) & 1);
      break;
  }
}

uint8_t PercentOfRows(int32_t NextRow, int32_t Height) {
  return static_cast<uint8_t>(std::trunc(static_cast<long double>(NextRow) / Height * 100));
}

}  // namespace

void LZWEncode(TStream& Dest, const BITMAPINFOHEADER& Header, bool Interlaced, const void* Pixels,
               const TCodecProgress& Progress) {
  const uint32_t minCodeSize = MinCodeSizeOf(Header.biBitCount);
  const int32_t width = Header.biWidth;
  const int32_t height = Header.biHeight;
  const int64_t rowSize = ((static_cast<int64_t>(width) * Header.biBitCount + 31) / 32) * 4;
  const auto* pixels = static_cast<const uint8_t*>(Pixels);

  TEncoder encoder(Dest, minCodeSize);
  Dest.WriteByte(static_cast<uint8_t>(minCodeSize));
  encoder.Begin();
  if (Progress) Progress(stBegin, 0, {});
  try {
    uint16_t pass = 0;
    for (int32_t row = 0; row < height;) {
      AddRow(encoder, pixels + (static_cast<int64_t>(height) - 1 - row) * rowSize, width, Header.biBitCount);
      row = Interlaced ? NextInterlacedRow32(row, height, pass) : row + 1;
      if (Progress) Progress(stRunning, PercentOfRows(row, height), {});
    }
    encoder.End();
  } catch (const std::exception& E) {
    if (Progress) Progress(stEnd, 0, E.what());
    throw;
  }
  if (Progress) Progress(stEnd, 100, {});
}
