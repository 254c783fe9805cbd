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

  // Feeds one row of pixels, one byte each, and writes the blocks it completes.
  // The loop has no branch on whether a string is known: both outcomes are
  // computed and selected, and a known string writes a code of width 0. The
  // slot the next pixel probes is worked out for both outcomes too, before
  // this pixel's slot has arrived, and both are fetched ahead.
  void AddRow(const uint8_t* Pixels, int32_t Count) {
    if (Count <= 0) return;
    // a clear adds two codes for every 4094 - 2^m - 1 assignments at most
    FPacker.Reserve(static_cast<size_t>(Count) + 3);
    uint32_t* const slots = FSlots.get();
    uint32_t prefix = FPrefix, hash = FHash, length = FLength;
    uint32_t lastCode = FLastCode, width = FWidth, widthLimit = FWidthLimit;
    TCodePacker::TCursor out = FPacker.Cursor();
    uint32_t probe = length > 0 ? ExtendStringHash(hash, Pixels[0], length + 1) : 0;
    for (int32_t x = 0; x < Count; ++x) {
      const uint32_t pixel = Pixels[x];
      const uint32_t next = x + 1 < Count ? Pixels[x + 1] : 0;
      const uint32_t fresh = StringHash(pixel);
      const uint32_t nextIfFresh = ExtendStringHash(fresh, next, 2);
      if (length == 0) [[unlikely]] {
        prefix = pixel;
        hash = fresh;
        length = 1;
        probe = nextIfFresh;
        continue;
      }
      const uint32_t nextIfKnown = ExtendStringHash(probe, next, length + 2);
      __builtin_prefetch(slots + nextIfKnown);
      __builtin_prefetch(slots + nextIfFresh);
      const uint32_t key = (prefix << 20) | (pixel << 12);
      uint32_t slot = probe;
      uint32_t entry = slots[slot];
      while (entry != 0 && (entry & KeyMask) != key) [[unlikely]] {
        slot = slot == HashSlots - 1 ? 0 : slot + 1;
        entry = slots[slot];
      }
      const bool known = entry != 0;
      const uint32_t code = lastCode + 1;
      slots[slot] = known ? entry : key | code;
      out.Write(known ? 0 : prefix, known ? 0 : width);
      lastCode = known ? lastCode : code;
      prefix = known ? entry & 0xFFF : pixel;
      hash = known ? probe : fresh;
      probe = known ? nextIfKnown : nextIfFresh;
      length = known ? length + 1 : 1;
      if (!known && (code >= widthLimit || code >= LastCodeBeforeClear)) [[unlikely]] {
        if (code >= widthLimit) {
          widthLimit <<= 1;
          ++width;
        } else {
          out.Write(prefix, width);
          out.Write(FClear, width);
          length = 0;
          lastCode = FEnd;
          width = FMinCodeSize + 1;
          widthLimit = 1u << width;
          std::memset(slots, 0, HashSlots * sizeof(uint32_t));
        }
      }
    }
    FPacker.Commit(out);
    FPrefix = prefix;
    FHash = hash;
    FLength = length;
    FLastCode = lastCode;
    FWidth = width;
    FWidthLimit = widthLimit;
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
    FWidthLimit = 1u << FWidth;
    std::memset(FSlots.get(), 0, HashSlots * sizeof(uint32_t));
  }

  TCodePacker FPacker;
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

// A row of 1- or 4-bit pixels spread to one byte per pixel.
void SpreadRow(const uint8_t* Row, int32_t Width, uint16_t BitCount, uint8_t* Out) {
  if (BitCount == 4) {
    for (int32_t x = 0; x < Width; ++x) Out[x] = (x & 1) ? Row[x / 2] & 0x0F : Row[x / 2] >> 4;
  } else {
    for (int32_t x = 0; x < Width; ++x) Out[x] = (Row[x / 8] >> (7 - x % 8)) & 1;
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
    std::vector<uint8_t> spread(Header.biBitCount == 8 || width <= 0 ? 0 : static_cast<size_t>(width));
    uint16_t pass = 0;
    for (int32_t row = 0; row < height;) {
      const uint8_t* bytes = pixels + (static_cast<int64_t>(height) - 1 - row) * rowSize;
      if (Header.biBitCount == 8) {
        encoder.AddRow(bytes, width);
      } else if (width > 0) {
        SpreadRow(bytes, width, Header.biBitCount, spread.data());
        encoder.AddRow(spread.data(), width);
      }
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
