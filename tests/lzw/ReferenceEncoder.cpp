/*
 * Compresses a bitmap's indices into a GIF LZW stream: a byte with the smallest code size,
 * length-prefixed blocks of packed codes, a closing zero byte. step extends the current string
 * while the table knows it; otherwise it writes that string's code, stores the longer string and
 * starts again from the new index. Codes gather in the writer until WriteCode sends a full block,
 * so FlushCodes must come last.
 */
#include "ReferenceEncoder.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "lzw/Interlace.h"
#include "platform/classes/Stream.h"
#include "platform/kernel/Huge.h"

namespace lzwtest {
namespace {

#pragma pack(push, 1)
struct TEntry {
  uint16_t Prefix;
  uint16_t Code;
  uint8_t Suffix;
};
#pragma pack(pop)
static_assert(sizeof(TEntry) == 5);

struct TCodeBuffer {
  uint32_t BitPosition = 0;
  uint32_t Width = 0;
  uint8_t Buffer[260] = {};
};

// A 12-bit code starting at bit 7 of a byte reaches into three bytes. Only the first can hold bits
// of the previous code, so it is OR-ed. With Width 9 at bit 9, code 258 shifts to 516: byte 1
// gains 4, byte 2 becomes 2.
void WriteCode(TStream& Dest, uint32_t Code, TCodeBuffer& W) {
  const uint32_t k = W.BitPosition / 8;
  const uint32_t shifted = Code << (W.BitPosition % 8);
  W.Buffer[k] |= static_cast<uint8_t>(shifted);
  W.Buffer[k + 1] = static_cast<uint8_t>(shifted >> 8);
  W.Buffer[k + 2] = static_cast<uint8_t>(shifted >> 16);
  W.BitPosition += W.Width;
  if (W.BitPosition >= 2040) {
    Dest.WriteByte(255);
    Dest.WriteBuffer(W.Buffer, 255);
    // A code that crossed the 255-byte end left at most 11 bits here; they open the next block.
    W.Buffer[0] = W.Buffer[255];
    W.Buffer[1] = W.Buffer[256];
    std::memset(W.Buffer + 2, 0, 255);
    W.BitPosition -= 2040;
  }
}

void FlushCodes(TStream& Dest, TCodeBuffer& W) {
  const uint32_t n = (W.BitPosition + 7) / 8;
  if (n > 0) {
    Dest.WriteByte(static_cast<uint8_t>(n));
    Dest.WriteBuffer(W.Buffer, n);
  }
  Dest.WriteByte(0);
}

}  // namespace

void ReferenceLZWEncode(TStream& Dest, const BITMAPINFOHEADER& Header, bool Interlaced, const void* Pixels,
                        const TCodecProgress& Progress) {
  std::vector<TEntry> pool(4096, TEntry{0, 0, 0});
  std::vector<TEntry*> slots(16364, nullptr);
  const uint32_t m = Header.biBitCount == 1 ? 2 : Header.biBitCount == 4 ? 4 : 8;
  Dest.WriteByte(static_cast<uint8_t>(m));
  const uint32_t clearCode = 1u << m, endCode = clearCode + 1;
  TCodeBuffer writer;
  writer.Width = m + 1;
  uint32_t widthLimit = 1u << (m + 1), lastCode = endCode;
  uint32_t prefix = 0, hash = 0;
  uint16_t length = 0;
  WriteCode(Dest, clearCode, writer);
  if (Progress) Progress(stBegin, 0, {});

  auto step = [&](uint32_t p) {
    ++length;
    if (length == 1) {
      prefix = p;
      hash = 301 * p + 903;
      return;
    }
    hash = (hash * (p + length + 4)) % 16364;
    // Only slot moves while probing; hash must depend on the string alone, or a later lookup would
    // start elsewhere.
    uint32_t slot = hash;
    while (slots[slot] != nullptr) {
      if (slots[slot]->Prefix == prefix && slots[slot]->Suffix == p) {
        prefix = slots[slot]->Code;
        return;
      }
      slot = slot == 0 ? 16363 : slot - 1;
    }
    WriteCode(Dest, prefix, writer);
    const uint32_t c = ++lastCode;
    pool[c] = TEntry{static_cast<uint16_t>(prefix), static_cast<uint16_t>(c), static_cast<uint8_t>(p)};
    slots[slot] = &pool[c];
    prefix = p;
    hash = 301 * p + 903;
    length = 1;
    // The prefix went out at the old width; with 8-bit pixels, code 512 makes the next code 10
    // bits wide.
    if (c >= widthLimit) {
      widthLimit *= 2;
      ++writer.Width;
    } else if (c >= 4094) {
      // At entry 4094 the pending index and the clear code still go out at 12 bits, before the
      // width resets.
      WriteCode(Dest, prefix, writer);
      WriteCode(Dest, clearCode, writer);
      length = 0;
      lastCode = endCode;
      writer.Width = m + 1;
      widthLimit = 1u << (m + 1);
      std::fill(slots.begin(), slots.end(), nullptr);
    }
  };

  try {
    const int32_t rowSize = ((Header.biWidth * Header.biBitCount + 31) / 32) * 4;
    int16_t row = 0;
    uint16_t pass = 0;
    while (row < Header.biHeight) {
      const auto* bytes = static_cast<const uint8_t*>(HugeOffset(Pixels, (Header.biHeight - 1 - row) * rowSize));
      for (int32_t x = 0; x < Header.biWidth; ++x) {
        if (Header.biBitCount == 8)
          step(bytes[x]);
        else if (Header.biBitCount == 4)
          step(x % 2 == 0 ? bytes[x / 2] >> 4 : bytes[x / 2] & 15);
        else
          step((bytes[x / 8] >> (7 - x % 8)) & 1);
      }
      row = Interlaced ? NextInterlacedRow(row, static_cast<int16_t>(Header.biHeight), pass)
                       : static_cast<int16_t>(row + 1);
      if (Progress) {
        const auto percent = std::trunc(static_cast<long double>(row) / Header.biHeight * 100);
        Progress(stRunning, static_cast<uint8_t>(percent), {});
      }
    }
    // Nothing is pending for an empty image or when the last index caused a clear.
    if (length > 0) WriteCode(Dest, prefix, writer);
    WriteCode(Dest, endCode, writer);
    FlushCodes(Dest, writer);
  } catch (const std::exception& E) {
    if (Progress) Progress(stEnd, 0, E.what());
    throw;
  }
  if (Progress) Progress(stEnd, 100, {});
}

}  // namespace lzwtest
