#include "lzw/LzwDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "lzw/CodeStream.h"
#include "lzw/RowScatter.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/kernel/StringTable.h"

static_assert(std::endian::native == std::endian::little, "codes are read with little-endian loads");

// How this decoder reaches the results of the table walk without walking.
//
// Pixels are produced as one linear stream (the rows in the order they are
// coded) and moved into the DIB's rows at the end. In a well-formed stream
// every new entry is the previous code's string plus the first pixel of the
// current one, and the two stand side by side in that stream; so the entry is
// recorded as (position, length) and decoding it later is a copy from earlier
// output, with no chain to walk.
//
// That holds for an entry whose prefix (the old code) was itself such an
// entry, defined below the next free entry in the same generation (since the
// last clear), or a root. Corrupt data breaks it in two ways: a first code
// after a clear, or a code beyond the next free entry, can be any value, and
// its raw value becomes the prefix of the next entry; the chain then runs
// into entries left over from before the clear, which may be redefined
// later, and may form a cycle. Such entries get no position, and codes that
// need them take the exact walk through the 4097-entry stack, which fails as
// "GIF encoded data is corrupt" exactly when that walk would overflow. A walk
// overflows only on a cycle: a chain without one visits each code at most
// once, at most 4090 entries plus the clear or end code and a root, and
// pushes fewer than 4097 pixels.

namespace {

constexpr uint32_t MaxCodeWidth = 12;
constexpr uint32_t TableSize = 1u << MaxCodeWidth;
constexpr uint32_t StackLimit = 4097;
// Roots are copied from a small area before the output; the output starts
// after it.
constexpr uint32_t OutputStart = 512 + 16;
// Room after the write position for any one code's string (at most 4097
// pixels) plus the overrun of the copy.
constexpr uint32_t StringRoom = StackLimit + 32;

struct TKnownString {
  uint32_t Position;   // in the output buffer
  uint32_t Length;     // 0: not known, decode by walking
};

struct TTables {
  std::array<TKnownString, TableSize> Known{};
  std::array<uint16_t, TableSize> Prefix{};
  std::array<uint8_t, TableSize> Suffix{};
  std::array<uint8_t, StackLimit> Stack{};
};

// The linear output: grows as pixels arrive, so a small file claiming a huge
// frame costs only what it actually decodes.
class TOutputBuffer {
 public:
  explicit TOutputBuffer(uint64_t Capacity) : FLimit(OutputStart + Capacity) {
    Resize(std::min<uint64_t>(FLimit, OutputStart + (1u << 20)) + StringRoom);
  }
  uint8_t* Data() { return FData.get(); }
  uint64_t Limit() const { return FLimit; }
  // Makes room for one more string after Position.
  void Reserve(uint64_t Position) {
    if (Position + StringRoom > FSize) Resize(std::max(FSize * 2, Position + StringRoom));
  }

 private:
  void Resize(uint64_t Size) {
    auto data = std::make_unique_for_overwrite<uint8_t[]>(Size);
    if (FData) std::memcpy(data.get(), FData.get(), FSize);
    FData = std::move(data);
    FSize = Size;
  }

  std::unique_ptr<uint8_t[]> FData;
  uint64_t FSize = 0;
  uint64_t FLimit;
};

// Forward copy that may overlap its source (a code equal to the next free
// entry repeats the string it extends); writes up to 15 bytes past Length.
// Most strings are far behind and at most 16 pixels long: one move.
inline void CopyString(uint8_t* Dest, const uint8_t* Source, uint32_t Length) {
  const ptrdiff_t distance = Dest - Source;
  if (distance >= 16) [[likely]] {
    uint8_t chunk[16];
    std::memcpy(chunk, Source, 16);
    std::memcpy(Dest, chunk, 16);
    for (uint32_t i = 16; i < Length; i += 16) {
      std::memcpy(chunk, Source + i, 16);
      std::memcpy(Dest + i, chunk, 16);
    }
  } else if (distance >= 8) {
    for (uint32_t i = 0; i < Length; i += 8) std::memcpy(Dest + i, Source + i, 8);
  } else {
    for (uint32_t i = 0; i < Length; ++i) Dest[i] = Source[i];
  }
}

int64_t PercentOf(int64_t Position, int64_t Size) {
  return static_cast<int64_t>(std::trunc(static_cast<long double>(Position) / Size * 100));
}

class TDecoder {
 public:
  TDecoder(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
           uint32_t MinCodeSize, const TCodecProgress& Progress)
      : FSource(Source),
        FHeader(Header),
        FInterlaced(Interlaced),
        FCodes(Source),
        FOutput(PixelCount(Header)),
        FProgress(Progress),
        FMinCodeSize(MinCodeSize),
        FClear(1u << MinCodeSize),
        FPixelMask(BitsPerPixel >= 16 ? 0xFFFFu : (1u << BitsPerPixel) - 1),
        FTables(std::make_unique<TTables>()) {
    if (Header.biBitCount != 1 && Header.biBitCount != 4 && Header.biBitCount != 8)
      throw std::invalid_argument("LZW decode into a DIB of bit count other than 1, 4 or 8");
    for (uint32_t c = 0; c < FClear; ++c) {
      FOutput.Data()[c] = static_cast<uint8_t>(c & FPixelMask);
      FTables->Known[c] = {c, 1};
    }
  }

  void Run() {
    if (FProgress && FCodes.EndPosition() > 0)
      Decode<true>();
    else
      Decode<false>();
  }

  // Moves what was decoded into the DIB and leaves the source where a
  // block-at-a-time reader would have stopped; also after a failure, since
  // such a reader stores pixels as it goes.
  void Finish(void* Pixels) {
    const uint64_t produced = std::min(FWritten, FOutput.Limit()) - OutputStart;
    ScatterRows(FOutput.Data() + OutputStart, static_cast<int64_t>(produced), FHeader, FInterlaced, Pixels);
    FSource.SetPosition(FBitPosition <= FCodes.TotalBits() ? FCodes.PositionHolding(FBitPosition)
                                                           : FCodes.EndPosition());
  }

 private:
  // A row of no pixels still ends on its one pixel; only rows of pixels are stored.
  static uint64_t PixelCount(const BITMAPINFOHEADER& Header) {
    if (Header.biHeight <= 0) return 0;
    return static_cast<uint64_t>(std::max(Header.biWidth, 1)) * static_cast<uint64_t>(Header.biHeight);
  }

  template <bool WithProgress>
  void Decode() {
    TTables& t = *FTables;
    const uint8_t* codes = FCodes.Data();
    const uint64_t totalBits = FCodes.TotalBits();
    const uint32_t clearCode = FClear, endCode = FClear + 1, firstFree = FClear + 2;
    const uint64_t limit = FOutput.Limit();
    uint64_t bitPosition = 0;
    uint32_t width = FMinCodeSize + 1, mask = (1u << width) - 1, widthLimit = 1u << width;
    uint32_t nextFree = firstFree, oldCode = 0, firstPixel = 0;
    uint64_t written = OutputStart, previous = OutputStart;
    bool tableFull = false;

    // A code that cannot be completed from the bytes received ends the data.
    auto readCode = [&](uint32_t& Code) {
      if (bitPosition + width > totalBits) {
        bitPosition = totalBits + 1;
        if (FCodes.EndsInShortBlock()) throw EReadError(PlatformText::SReadError);
        return false;
      }
      uint64_t bits;
      std::memcpy(&bits, codes + (bitPosition >> 3), sizeof bits);
      Code = static_cast<uint32_t>(bits >> (bitPosition & 7)) & mask;
      bitPosition += width;
      return true;
    };
    // The first code after a clear, or of a stream without one: one pixel,
    // whatever the code, and no new entry.
    auto startString = [&](uint32_t Code) {
      FOutput.Reserve(written);
      oldCode = Code;
      firstPixel = Code & FPixelMask;
      FOutput.Data()[written] = static_cast<uint8_t>(firstPixel);
      previous = written++;
      tableFull = false;
    };
    // One code after the first: its string from earlier output when known,
    // else by the walk; then the entry it defines.
    auto continueString = [&](uint32_t Code) {
      FOutput.Reserve(written);
      uint8_t* out = FOutput.Data();
      const bool oldKnown = oldCode < nextFree && t.Known[oldCode].Length != 0;
      uint32_t length;
      if (Code < nextFree && t.Known[Code].Length != 0) {
        length = t.Known[Code].Length;
        CopyString(out + written, out + t.Known[Code].Position, length);
        firstPixel = out[written];
      } else if (Code >= nextFree && oldKnown) {
        // the old string again, then its own first pixel
        length = t.Known[oldCode].Length + 1;
        CopyString(out + written, out + previous, length);
      } else {
        length = WalkThroughStack(Code >= nextFree ? oldCode : Code, Code >= nextFree, firstPixel, out + written);
      }
      if (!tableFull) {
        t.Prefix[nextFree] = static_cast<uint16_t>(oldCode);
        t.Suffix[nextFree] = static_cast<uint8_t>(firstPixel);
        t.Known[nextFree] =
            oldKnown ? TKnownString{static_cast<uint32_t>(previous), t.Known[oldCode].Length + 1} : TKnownString{0, 0};
        if (++nextFree >= widthLimit) {
          if (width < MaxCodeWidth) {
            ++width;
            mask = (1u << width) - 1;
            widthLimit <<= 1;
          } else {
            tableFull = true;
          }
        }
      }
      oldCode = Code;
      previous = written;
      written += length;
    };
    auto loop = [&] {
      uint32_t code;
      if (!readCode(code)) return;
      bool started = false;
      for (;;) {
        if (code == endCode || written >= limit) return;
        // A clear only resets: the code after it is read as any other, so a
        // clear after a clear resets again and an end code after it ends the
        // frame, as every other decoder reads such streams.
        if (code == clearCode) {
          width = FMinCodeSize + 1;
          mask = (1u << width) - 1;
          widthLimit = 1u << width;
          nextFree = firstFree;
          started = false;
        } else if (!started) {
          startString(code);
          started = true;
        } else {
          continueString(code);
        }
        const bool more = readCode(code);
        if constexpr (WithProgress) {
          const int64_t position =
              bitPosition <= totalBits ? FCodes.PositionHolding(bitPosition) : FCodes.EndPosition();
          FProgress(stRunning, static_cast<uint8_t>(PercentOf(position, FCodes.EndPosition())), {});
        }
        if (!more) return;
      }
    };

    // Finish needs the reader position and the output so far, also when a
    // failure passes.
    try {
      loop();
    } catch (...) {
      FBitPosition = bitPosition;
      FWritten = written;
      throw;
    }
    FBitPosition = bitPosition;
    FWritten = written;
  }

  // The exact walk: the pushed pixels, last first, through a stack that may
  // hold 4097 entries. Writes the string at Out and returns its length;
  // FirstPixel becomes the string's first pixel.
  uint32_t WalkThroughStack(uint32_t Code, bool RepeatsFirst, uint32_t& FirstPixel, uint8_t* Out) {
    TTables& t = *FTables;
    uint32_t count = 0;
    auto push = [&](uint32_t Value) {
      if (count >= StackLimit) throw EInvalidGraphicOperation(LoadStr(StringId::CorruptData));
      t.Stack[count++] = static_cast<uint8_t>(Value);
    };
    if (RepeatsFirst) push(FirstPixel);
    while (Code >= FClear) {
      push(t.Suffix[Code]);
      Code = t.Prefix[Code];
    }
    FirstPixel = Code & FPixelMask;
    push(FirstPixel);
    for (uint32_t i = 0; i < count; ++i) Out[i] = t.Stack[count - 1 - i];
    return count;
  }

  TStream& FSource;
  const BITMAPINFOHEADER& FHeader;
  const bool FInterlaced;
  TCodeStream FCodes;
  TOutputBuffer FOutput;
  const TCodecProgress& FProgress;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FPixelMask;
  std::unique_ptr<TTables> FTables;
  uint64_t FBitPosition = 0;
  uint64_t FWritten = OutputStart;
};

void ReportEnd(const TCodecProgress& Progress, uint8_t PercentDone, const std::string& Msg) {
  if (Progress) Progress(stEnd, PercentDone, Msg);
}

}  // namespace

void LZWDecode(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
               void* Pixels, const TCodecProgress& Progress) {
  if (Progress) Progress(stBegin, 0, {});
  try {
    const uint8_t minCodeSize = Source.ReadByte();
    if (minCodeSize < 2 || minCodeSize > 9) throw EInvalidGraphicOperation(LoadStr(StringId::CodeSizeRange));
    TDecoder decoder(Source, Header, Interlaced, BitsPerPixel, minCodeSize, Progress);
    try {
      decoder.Run();
    } catch (...) {
      decoder.Finish(Pixels);
      throw;
    }
    decoder.Finish(Pixels);
  } catch (const std::exception& E) {
    ReportEnd(Progress, 0, E.what());
    throw;
  }
  ReportEnd(Progress, 100, {});
}
