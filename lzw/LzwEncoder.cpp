#include "lzw/LzwEncoder.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "lzw/CodePacker.h"
#include "lzw/InterlaceRows.h"
#include "lzw/StringHash.h"
#include "platform/classes/Stream.h"

// The string table is open addressing over 16364 slots probed from the running
// hash. A slot holds the string's prefix code and last pixel with the string's
// own code below them (prefix << 20 | pixel << 12 | code), so one load both
// tests and answers a probe; 0 is an empty slot, since no code below 6 is ever
// assigned. Which slot a string lands in never changes the codes written: a
// string is found exactly when it was added since the last clear.
//
// The slot loads are what the loop waits for, so while one pixel's probe is
// under way the two slots the next pixel may probe (the string goes on, or
// starts afresh from this pixel) are already being fetched.

namespace {

constexpr uint32_t HashSlots = StringHashSlots;
// The last code assigned before the table is cleared; 4095 is never assigned.
constexpr uint32_t LastCodeBeforeClear = 4094;
constexpr uint32_t KeyMask = ~0xFFFu;

uint32_t MinCodeSizeOf(uint16_t BitCount) {
  switch (BitCount) {
    case 1: return 2;
    case 4: return 4;
    case 8: return 8;
    default: throw std::invalid_argument("LZW encode of a DIB of bit count other than 1, 4 or 8");
  }
}

class TEncoder {
 public:
  TEncoder(TStream& Dest, uint32_t MinCodeSize)
      : FPacker(Dest),
        FMinCodeSize(MinCodeSize),
        FClear(1u << MinCodeSize),
        FEnd(FClear + 1),
        FSlots(std::make_unique<uint32_t[]>(HashSlots)) {
    ResetCodes();
  }

  void Begin() { FPacker.Write(FClear, FWidth); }

  // Feeds one row of pixels, one byte each, followed by one more byte: the
  // first pixel of the next row (any value after the last row). Writes the
  // blocks the row completes.
  //
  // Both outcomes of a probe are prepared before its slot arrives: the slot
  // the next pixel probes if this string goes on and if it starts afresh, and
  // both are fetched ahead.
  void AddRow(const uint8_t* Pixels, int32_t Count) {
    if (Count <= 0) return;
    // a clear adds two codes for every 4094 - 2^m - 1 assignments at most
    FPacker.Reserve(static_cast<size_t>(Count) + 3);
    uint32_t* const slots = FSlots.get();
    uint32_t prefix = FPrefix, probe = FProbe, length = FLength;
    uint32_t lastCode = FLastCode, width = FWidth;
    TCodePacker::TCursor out = FPacker.Cursor();
    const uint8_t* const end = Pixels + Count;
    for (const uint8_t* p = Pixels; p < end; ++p) {
      const uint32_t pixel = p[0];
      const uint32_t next = p[1];
      const uint32_t nextIfFresh = ExtendStringHash(StringHash(pixel), next, 2);
      if (length == 0) [[unlikely]] {
        prefix = pixel;
        length = 1;
        probe = nextIfFresh;
        continue;
      }
      const uint32_t nextIfKnown = ExtendStringHash(probe, next, length + 2);
      __builtin_prefetch(slots + nextIfKnown);
      __builtin_prefetch(slots + nextIfFresh);
      const uint32_t key = (prefix << 20) | (pixel << 12);
      uint32_t slot = probe;
      uint32_t entry;
      while ((entry = slots[slot]) != 0 && (entry & KeyMask) != key) [[unlikely]]
        slot = slot == HashSlots - 1 ? 0 : slot + 1;
      if (entry != 0) {
        prefix = entry & 0xFFF;
        probe = nextIfKnown;
        ++length;
        continue;
      }
      out.Write(prefix, width);
      const uint32_t code = ++lastCode;
      slots[slot] = key | code;
      prefix = pixel;
      probe = nextIfFresh;
      length = 1;
      if (code >> width) [[unlikely]] {
        ++width;
      } else if (code >= LastCodeBeforeClear) [[unlikely]] {
        out.Write(prefix, width);
        out.Write(FClear, width);
        length = 0;
        lastCode = FEnd;
        width = FMinCodeSize + 1;
        std::memset(slots, 0, HashSlots * sizeof(uint32_t));
      }
    }
    FPacker.Commit(out);
    FPrefix = prefix;
    FProbe = probe;
    FLength = length;
    FLastCode = lastCode;
    FWidth = width;
    FPacker.WriteFullBlocks();
  }

  void End() {
    if (FLength > 0) FPacker.Write(FPrefix, FWidth);
    FPacker.Write(FEnd, FWidth);
    FPacker.Finish();
  }

 private:
  void ResetCodes() {
    FLastCode = FEnd;
    FWidth = FMinCodeSize + 1;
    std::memset(FSlots.get(), 0, HashSlots * sizeof(uint32_t));
  }

  TCodePacker FPacker;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FEnd;
  std::unique_ptr<uint32_t[]> FSlots;
  uint32_t FWidth = 0;      // codes widen when the code just assigned reaches 2^width
  uint32_t FLastCode = 0;
  uint32_t FPrefix = 0;
  uint32_t FProbe = 0;    // the slot the next pixel's string starts probing at
  uint32_t FLength = 0;   // 16-bit in the format's terms; strings stay far below that
};

// A row of pixels spread to one byte per pixel.
void SpreadRow(const uint8_t* Row, int32_t Width, uint16_t BitCount, uint8_t* Out) {
  if (BitCount == 8) {
    std::memcpy(Out, Row, static_cast<size_t>(Width));
  } else if (BitCount == 4) {
    for (int32_t x = 0; x < Width; ++x) Out[x] = (x & 1) ? Row[x / 2] & 0x0F : Row[x / 2] >> 4;
  } else {
    for (int32_t x = 0; x < Width; ++x) Out[x] = (Row[x / 8] >> (7 - x % 8)) & 1;
  }
}

uint32_t FirstPixel(const uint8_t* Row, uint16_t BitCount) {
  return BitCount == 8 ? Row[0] : BitCount == 4 ? Row[0] >> 4 : Row[0] >> 7;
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
    // each row with the first pixel of the row after it, one byte per pixel
    std::vector<uint8_t> spread(width > 0 ? static_cast<size_t>(width) + 1 : 0);
    auto rowBytes = [&](int32_t Row) { return pixels + (static_cast<int64_t>(height) - 1 - Row) * rowSize; };
    uint16_t pass = 0;
    for (int32_t row = 0; row < height;) {
      uint16_t nextPass = pass;
      const int32_t nextRow = Interlaced ? NextInterlacedRow32(row, height, nextPass) : row + 1;
      if (width > 0) {
        SpreadRow(rowBytes(row), width, Header.biBitCount, spread.data());
        spread[width] = static_cast<uint8_t>(nextRow < height ? FirstPixel(rowBytes(nextRow), Header.biBitCount) : 0);
        encoder.AddRow(spread.data(), width);
      }
      row = nextRow;
      pass = nextPass;
      if (Progress) Progress(stRunning, PercentOfRows(row, height), {});
    }
    encoder.End();
  } catch (const std::exception& E) {
    if (Progress) Progress(stEnd, 0, E.what());
    throw;
  }
  if (Progress) Progress(stEnd, 100, {});
}
