#include "lzw/LzwEncoder.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "lzw/CodePacker.h"
#include "lzw/HashedEncoder.h"
#include "lzw/InterlaceRows.h"

namespace {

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

// 8-bit pixels go through the hashed string table, cleared at 4094.
class TByteEncoder : public THashedEncoder<TFullTableRule::ClearAt4094> {
 public:
  TByteEncoder(TByteSink& Dest, uint32_t MinCodeSize, uint16_t) : THashedEncoder(&Dest, MinCodeSize) {}
  void AddRow(const uint8_t* Pixels, int32_t Count) {
    if (Count > 0) Add(Pixels, static_cast<size_t>(Count));
  }
};

// For 4-bit pixels the string table is a direct one: the code of the string
// (prefix, pixel) sits at (prefix << 4) + pixel, 0 when the string is not in
// the table. A code's row is emptied when the code is assigned, and the rows
// of the one-pixel strings at every clear, so nothing from before a clear is
// ever found. The table holds each code shifted left by 4, the start of its
// row, so the next slot is one OR away from what the last load gave.
//
// Runs, the bulk of flat pictures, go two pixels at a time: each code also
// knows the code two pixels on when both repeat its last pixel, filled when
// that string is assigned, from the parent of its prefix.
class TNibbleEncoder {
 public:
  TNibbleEncoder(TByteSink& Dest, uint32_t MinCodeSize, uint16_t)
      : FPacker(Dest), FMinCodeSize(MinCodeSize), FClear(1u << MinCodeSize), FEnd(FClear + 1) {
    FTables = std::unique_ptr<TTables>(new TTables);
    FLastCode = FEnd;
    FWidth = FMinCodeSize + 1;
    ResetRoots();
  }

  void Begin() { FPacker.Write(FClear, FWidth); }

  // Feeds one row of pixels, one byte each, each below 16.
  void AddRow(const uint8_t* Pixels, int32_t Count) {
    if (Count <= 0) return;
    FPacker.Reserve(static_cast<size_t>(Count) + 3);
    TTables& t = *FTables;
    uint32_t row = FCode << Bits, last = FLast, lastCode = FLastCode, width = FWidth;
    TCodePacker::TCursor out = FPacker.Cursor();
    const uint8_t* p = Pixels;
    const uint8_t* const end = Pixels + Count;
    if (!FPending) {
      last = *p++;
      row = last << Bits;
    }
    while (p < end) {
      if (p[0] == last && p + 1 < end && p[1] == last) {
        const uint32_t run = t.Runs[row >> Bits];
        if (run != 0) {
          row = run;
          p += 2;
          continue;
        }
      }
      const uint32_t pixel = *p++;
      uint16_t& slot = t.Children[row | pixel];
      if (slot != 0) {
        row = slot;
        last = pixel;
        continue;
      }
      out.Write(row >> Bits, width);
      const uint32_t code = ++lastCode;
      slot = static_cast<uint16_t>(code << Bits);
      Assign(t, row >> Bits, pixel, code);
      row = pixel << Bits;
      last = pixel;
      if (code >> width) [[unlikely]] {
        ++width;
      } else if (code >= LastCodeBeforeClear) [[unlikely]] {
        out.Write(pixel, width);
        out.Write(FClear, width);
        lastCode = FEnd;
        width = FMinCodeSize + 1;
        ResetRoots();
        // the next pixel starts a fresh string
        if (p == end) {
          Keep(out, pixel, last, lastCode, width, false);
          return;
        }
        last = *p++;
        row = last << Bits;
      }
    }
    Keep(out, row >> Bits, last, lastCode, width, true);
  }

  void End() {
    if (FPending) FPacker.Write(FCode, FWidth);
    FPacker.Write(FEnd, FWidth);
    FPacker.Finish();
  }

 private:
  static constexpr uint32_t Bits = 4;
  static constexpr uint32_t Codes = LastCodeBeforeClear + 1;
  static constexpr uint16_t NoParent = 0xFFFF;
  struct TTables {
    uint16_t Children[Codes << Bits];
    uint16_t Runs[Codes];   // the code two repeats of the last pixel on, shifted
    uint16_t Parent[Codes];
    uint8_t Last[Codes];
  };

  // Code is (Prefix, Pixel): its row starts empty, and when Pixel repeats the
  // last pixel of Prefix and of Prefix's own prefix, that one learns the run.
  static void Assign(TTables& T, uint32_t Prefix, uint32_t Pixel, uint32_t Code) {
    std::memset(&T.Children[Code << Bits], 0, (1u << Bits) * sizeof(uint16_t));
    T.Runs[Code] = 0;
    T.Parent[Code] = static_cast<uint16_t>(Prefix);
    T.Last[Code] = static_cast<uint8_t>(Pixel);
    const uint32_t grandparent = T.Parent[Prefix];
    if (grandparent != NoParent && T.Last[Prefix] == Pixel && T.Last[grandparent] == Pixel)
      T.Runs[grandparent] = static_cast<uint16_t>(Code << Bits);
  }

  // The one-pixel strings: no children, no runs, no parent.
  void ResetRoots() {
    TTables& t = *FTables;
    for (uint32_t root = 0; root < (1u << Bits); ++root) {
      std::memset(&t.Children[root << Bits], 0, (1u << Bits) * sizeof(uint16_t));
      t.Runs[root] = 0;
      t.Parent[root] = NoParent;
      t.Last[root] = static_cast<uint8_t>(root);
    }
  }

  void Keep(const TCodePacker::TCursor& Out, uint32_t Code, uint32_t Last, uint32_t LastCode, uint32_t Width,
            bool Pending) {
    FPacker.Commit(Out);
    FCode = Code;
    FLast = Last;
    FLastCode = LastCode;
    FWidth = Width;
    FPending = Pending;
    FPacker.WriteFullBlocks();
  }

  TCodePacker FPacker;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FEnd;
  std::unique_ptr<TTables> FTables;
  uint32_t FWidth = 0;
  uint32_t FLastCode = 0;
  uint32_t FCode = 0;       // of the string being matched
  uint32_t FLast = 0;       // its last pixel
  bool FPending = false;    // a string is being matched
};

// For 1-bit pixels the string table is a direct one as well, at
// (prefix << 1) + pixel, and two pixels go at a time: the code of the string
// two pixels on, (code, first, second), sits at (code << 2) + 2 first +
// second. It is filled when that string is assigned, from the parent of its
// prefix; so when the pair is missing but the first pixel's child is there,
// the second pixel ends that string.
class TBitEncoder {
 public:
  TBitEncoder(TByteSink& Dest, uint32_t MinCodeSize, uint16_t)
      : FPacker(Dest), FMinCodeSize(MinCodeSize), FClear(1u << MinCodeSize), FEnd(FClear + 1) {
    FTables = std::make_unique<TTables>();
    FLastCode = FEnd;
    FWidth = FMinCodeSize + 1;
    ResetRoots();
  }

  void Begin() { FPacker.Write(FClear, FWidth); }

  // Feeds one row of pixels, one byte each, each 0 or 1.
  void AddRow(const uint8_t* Pixels, int32_t Count) {
    if (Count <= 0) return;
    FPacker.Reserve(static_cast<size_t>(Count) + 3);
    TTables& t = *FTables;
    uint32_t code = FCode, lastCode = FLastCode, width = FWidth;
    TCodePacker::TCursor out = FPacker.Cursor();
    const uint8_t* p = Pixels;
    const uint8_t* const end = Pixels + Count;
    if (!FPending) code = *p++;
    while (p < end) {
      if (p + 1 < end) {
        const uint32_t pair = t.Pairs[(code << 2) | (uint32_t{p[0]} << 1) | p[1]];
        if (pair != 0) {
          code = pair;
          p += 2;
          continue;
        }
      }
      const uint32_t child = t.Children[(code << 1) | p[0]];
      if (child != 0) {
        code = child;
        if (++p == end) break;
      }
      // the string ends before *p
      const uint32_t pixel = *p++;
      out.Write(code, width);
      const uint32_t assigned = ++lastCode;
      Assign(t, code, pixel, assigned);
      code = pixel;
      if (assigned >> width) [[unlikely]] {
        ++width;
      } else if (assigned >= LastCodeBeforeClear) [[unlikely]] {
        out.Write(pixel, width);
        out.Write(FClear, width);
        lastCode = FEnd;
        width = FMinCodeSize + 1;
        ResetRoots();
        // the next pixel starts a fresh string
        if (p == end) {
          Keep(out, code, lastCode, width, false);
          return;
        }
        code = *p++;
      }
    }
    Keep(out, code, lastCode, width, true);
  }

  void End() {
    if (FPending) FPacker.Write(FCode, FWidth);
    FPacker.Write(FEnd, FWidth);
    FPacker.Finish();
  }

 private:
  static constexpr uint32_t Codes = LastCodeBeforeClear + 1;
  static constexpr uint16_t NoParent = 0xFFFF;
  struct TTables {
    uint16_t Children[Codes << 1];
    uint16_t Pairs[Codes << 2];
    uint16_t Parent[Codes];
    uint8_t Last[Codes];
  };

  // Code is (Prefix, Pixel); its rows start empty, and its grandparent learns it as a pair.
  static void Assign(TTables& T, uint32_t Prefix, uint32_t Pixel, uint32_t Code) {
    T.Children[(Prefix << 1) | Pixel] = static_cast<uint16_t>(Code);
    std::memset(&T.Children[Code << 1], 0, 2 * sizeof(uint16_t));
    std::memset(&T.Pairs[Code << 2], 0, 4 * sizeof(uint16_t));
    const uint32_t grandparent = T.Parent[Prefix];
    if (grandparent != NoParent) T.Pairs[(grandparent << 2) | (uint32_t{T.Last[Prefix]} << 1) | Pixel] = static_cast<uint16_t>(Code);
    T.Parent[Code] = static_cast<uint16_t>(Prefix);
    T.Last[Code] = static_cast<uint8_t>(Pixel);
  }

  // The one-pixel strings have no children and no parent.
  void ResetRoots() {
    TTables& t = *FTables;
    for (uint32_t root = 0; root < 2; ++root) {
      std::memset(&t.Children[root << 1], 0, 2 * sizeof(uint16_t));
      std::memset(&t.Pairs[root << 2], 0, 4 * sizeof(uint16_t));
      t.Parent[root] = NoParent;
    }
  }

  void Keep(const TCodePacker::TCursor& Out, uint32_t Code, uint32_t LastCode, uint32_t Width, bool Pending) {
    FPacker.Commit(Out);
    FCode = Code;
    FLastCode = LastCode;
    FWidth = Width;
    FPending = Pending;
    FPacker.WriteFullBlocks();
  }

  TCodePacker FPacker;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FEnd;
  std::unique_ptr<TTables> FTables;
  uint32_t FWidth = 0;
  uint32_t FLastCode = 0;
  uint32_t FCode = 0;       // of the string being matched
  bool FPending = false;    // a string is being matched
};


// Each byte of a 1-bit row as its eight pixels, the first in the lowest byte.
struct TBitSpread {
  uint64_t Pixels[256];
  constexpr TBitSpread() : Pixels() {
    for (uint32_t byte = 0; byte < 256; ++byte)
      for (uint32_t i = 0; i < 8; ++i) Pixels[byte] |= static_cast<uint64_t>((byte >> (7 - i)) & 1) << (8 * i);
  }
};
constexpr TBitSpread BitSpread;

// A row of pixels spread to one byte per pixel; Out has room for Width
// rounded up to 8.
void SpreadRow(const uint8_t* Row, int32_t Width, uint16_t BitCount, uint8_t* Out) {
  if (BitCount == 8) {
    std::memcpy(Out, Row, static_cast<size_t>(Width));
  } else if (BitCount == 4) {
    for (int32_t i = 0; i < (Width + 1) / 2; ++i) {
      Out[2 * i] = Row[i] >> 4;
      Out[2 * i + 1] = Row[i] & 0x0F;
    }
  } else {
    for (int32_t i = 0; i < (Width + 7) / 8; ++i) std::memcpy(Out + 8 * i, &BitSpread.Pixels[Row[i]], 8);
  }
}

uint8_t PercentOfRows(int32_t NextRow, int32_t Height) {
  return static_cast<uint8_t>(std::trunc(static_cast<long double>(NextRow) / Height * 100));
}

}  // namespace

namespace {

template <typename TEncoder>
void EncodeRows(TByteSink& Dest, const TDibRows& Rows, bool Interlaced, const uint8_t* Pixels,
                const TCodecProgress& Progress) {
  const uint32_t minCodeSize = MinCodeSizeOf(Rows.BitCount);
  const int32_t width = Rows.Width;
  const int32_t height = Rows.Height;
  const int64_t rowSize = Rows.RowSize();

  TEncoder encoder(Dest, minCodeSize, Rows.BitCount);
  const uint8_t codeSizeByte = static_cast<uint8_t>(minCodeSize);
  Dest.Write(&codeSizeByte, 1);
  encoder.Begin();
  if (Progress) Progress(stBegin, 0, {});
  try {
    // each row one byte per pixel
    std::vector<uint8_t> spread(width > 0 ? static_cast<size_t>(width) + 8 : 0);
    auto rowBytes = [&](int32_t Row) { return Pixels + (static_cast<int64_t>(height) - 1 - Row) * rowSize; };
    uint16_t pass = 0;
    for (int32_t row = 0; row < height;) {
      uint16_t nextPass = pass;
      const int32_t nextRow = Interlaced ? NextInterlacedRow32(row, height, nextPass) : row + 1;
      if (width > 0) {
        SpreadRow(rowBytes(row), width, Rows.BitCount, spread.data());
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

}  // namespace

void EncodeCodeStream(TByteSink& Dest, const TDibRows& Rows, bool Interlaced, const void* Pixels,
                      const TCodecProgress& Progress) {
  const auto* pixels = static_cast<const uint8_t*>(Pixels);
  if (Rows.BitCount == 8)
    EncodeRows<TByteEncoder>(Dest, Rows, Interlaced, pixels, Progress);
  else if (Rows.BitCount == 1)
    EncodeRows<TBitEncoder>(Dest, Rows, Interlaced, pixels, Progress);
  else
    EncodeRows<TNibbleEncoder>(Dest, Rows, Interlaced, pixels, Progress);
}
