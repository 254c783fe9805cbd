/*
 * Decodes a GIF code stream into a bottom-up DIB, one code and one pixel at a time. The reader
 * joins sub-blocks into a run of bits and cuts codes from it; each code is unwound through the
 * prefix and suffix tables onto a stack, and the stack is emptied into the writer, which packs
 * pixels and steps rows. The code width lives in the reader but is set by the table logic, so an
 * entry must be added before the next code is read.
 */
#include "ReferenceDecoder.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "lzw/Interlace.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/kernel/Huge.h"
#include "platform/kernel/StringTable.h"

namespace lzwtest {
namespace {

// The value the reader gives once the data has run out; the decode then ends.
constexpr uint16_t NoMoreData = 65535;

// Width stays at 12 or less, so fewer than 19 bits, at most two whole bytes, are left when a block
// is appended. With 255 new bytes that is 257, within Buffer.
struct TReader {
  TStream& Source;
  uint32_t BitPosition = 0;
  uint32_t BitsAvailable = 0;
  uint32_t Width = 0;
  uint32_t Mask = 0;
  uint8_t Buffer[260] = {};

  uint16_t ReadCode() {
    while (BitPosition + Width > BitsAvailable && Source.Position() < Source.Size()) {
      const uint32_t k = BitPosition / 8;
      // Unread bits move to the front before the block is appended; BitPosition keeps only its
      // offset within the first byte.
      std::memmove(Buffer, Buffer + k, 3);
      BitPosition %= 8;
      BitsAvailable -= 8 * k;
      const uint8_t n = Source.ReadByte();
      if (n > 0) {
        Source.ReadBuffer(Buffer + BitsAvailable / 8, n);
        BitsAvailable += 8 * n;
      }
    }
    if (BitPosition + Width > BitsAvailable) return NoMoreData;
    const uint32_t k = BitPosition / 8;
    uint32_t value = Buffer[k] + 256u * Buffer[k + 1];
    // A code wider than 8 bits can touch three bytes: 12 bits from bit 7 end at bit 18.
    if (Width > 8) value += 65536u * Buffer[k + 2];
    value >>= BitPosition % 8;
    BitPosition += Width;
    return static_cast<uint16_t>(value & Mask);
  }
};

struct TWriter {
  int32_t Width, Height, X = 0, Y = 0;
  uint16_t BitCount, Pass = 0;
  bool Interlaced;
  int32_t RowSize;
  uint8_t* Start;
  uint8_t* Row;

  void PutPixel(uint8_t Value) {
    if (Y >= Height) return;
    // Taken literally, a row of width 0 would still get a byte at column 0.
    if (Width <= 0) {
    } else if (BitCount == 8) {
      Row[X] = Value;
    } else if (BitCount == 4) {
      // The first pixel of a byte assigns and the later ones OR, so old contents never show
      // through: 3 then 10 give 0x30, then 0x3A.
      if (X % 2 == 0)
        Row[X / 2] = static_cast<uint8_t>(Value * 16);
      else
        Row[X / 2] |= Value;
    } else {
      if (X % 8 == 0)
        Row[X / 8] = static_cast<uint8_t>(Value << 7);
      else
        Row[X / 8] |= static_cast<uint8_t>(Value << (7 - X % 8));
    }
    ++X;
    if (X >= Width) {
      X = 0;
      Y = Interlaced ? NextInterlacedRow(static_cast<int16_t>(Y), static_cast<int16_t>(Height), Pass) : Y + 1;
      // Row 0 is the last in memory. Past the final row the pointer stays put, and PutPixel
      // returns before using it.
      if (Y < Height) Row = static_cast<uint8_t*>(HugeOffset(Start, (Height - 1 - Y) * RowSize));
    }
  }
};

}  // namespace

void ReferenceLZWDecode(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
                        void* Pixels, const TCodecProgress& Progress) {
  // One entry for each 12-bit code; the stack has one more for the extra pixel of a code not yet
  // in the table.
  std::vector<uint16_t> prefix(4096, 0), suffix(4096, 0), stack(4097, 0);
  uint32_t stackCount = 0;
  if (Progress) Progress(stBegin, 0, {});
  try {
    const uint8_t m = Source.ReadByte();
    if (m < 2 || m > 9) throw EInvalidGraphicOperation(LoadStr(StringId::CodeSizeRange));
    TReader reader{Source};
    const uint32_t clearCode = 1u << m, endCode = clearCode + 1, firstFree = clearCode + 2;
    const uint32_t pixelMask = (1u << BitsPerPixel) - 1;
    uint32_t widthLimit = 0;
    auto resetWidth = [&] {
      reader.Width = m + 1;
      reader.Mask = (1u << reader.Width) - 1;
      widthLimit = 1u << reader.Width;
    };
    resetWidth();
    uint16_t nextFree = static_cast<uint16_t>(firstFree), oldCode = 0, firstPixel = 0;
    bool tableFull = false;
    // Rows are padded to four bytes: 13 pixels of 4 bits are 52 bits, so 8 bytes.
    const int32_t rowSize = ((Header.biWidth * Header.biBitCount + 31) / 32) * 4;
    TWriter writer{Header.biWidth, Header.biHeight, 0, 0, Header.biBitCount, 0, Interlaced, rowSize,
                   static_cast<uint8_t*>(Pixels), nullptr};
    if (Header.biHeight > 0) writer.Row = static_cast<uint8_t*>(HugeOffset(Pixels, (Header.biHeight - 1) * rowSize));

    // The first code after a clear has no string before it, so it adds no entry.
    auto firstCode = [&](uint16_t Code) {
      oldCode = Code;
      firstPixel = static_cast<uint16_t>(Code & pixelMask);
      writer.PutPixel(static_cast<uint8_t>(firstPixel));
      tableFull = false;
    };
    auto push = [&](uint16_t Value) {
      // Damaged codes can link an entry to itself; this limit ends the otherwise endless walk.
      if (stackCount >= 4097) throw EInvalidGraphicOperation(LoadStr(StringId::CorruptData));
      stack[stackCount++] = Value;
    };
    auto nextCode = [&](uint16_t Code) {
      const uint16_t incoming = Code;
      uint32_t c = Code;
      // The code may name the entry about to be made: the previous string plus its own first
      // pixel. With code size 8, codes 5, 258 after a clear give 5, then 5 5. That last pixel is
      // pushed first because the stack reverses the order.
      if (c >= nextFree) {
        c = oldCode;
        push(firstPixel);
      }
      while (c >= clearCode) {
        push(suffix[c]);
        c = prefix[c];
      }
      firstPixel = static_cast<uint16_t>(c & pixelMask);
      push(firstPixel);
      while (stackCount > 0) writer.PutPixel(static_cast<uint8_t>(stack[--stackCount]));
      if (!tableFull) {
        prefix[nextFree] = oldCode;
        suffix[nextFree] = firstPixel;
        ++nextFree;
        // With code size 8, storing entry 511 makes nextFree 512, and the next code is read with
        // 10 bits. At 12 bits the table freezes instead, until a clear.
        if (nextFree >= widthLimit) {
          if (reader.Width < 12) {
            ++reader.Width;
            reader.Mask = (1u << reader.Width) - 1;
            widthLimit <<= 1;
          } else {
            tableFull = true;
          }
        }
      }
      oldCode = incoming;
    };

    uint16_t code = reader.ReadCode();
    bool handled = false;
    for (;;) {
      // A full picture ends the decode too, so codes after its last pixel are not expanded.
      if (code == NoMoreData || code == endCode || writer.Y >= writer.Height) break;
      if (code == clearCode) {
        resetWidth();
        nextFree = static_cast<uint16_t>(firstFree);
        handled = false;
      } else if (!handled) {
        firstCode(code);
        handled = true;
      } else {
        nextCode(code);
      }
      code = reader.ReadCode();
      if (Source.Size() > 0 && Progress) {
        const auto percent = std::trunc(static_cast<long double>(Source.Position()) / Source.Size() * 100);
        Progress(stRunning, static_cast<uint8_t>(percent), {});
      }
    }
  } catch (const std::exception& E) {
    // The failure is reported as an end at 0 percent, then passed on to the caller.
    if (Progress) Progress(stEnd, 0, E.what());
    throw;
  }
  if (Progress) Progress(stEnd, 100, {});
}

}  // namespace lzwtest
