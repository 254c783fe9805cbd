#include "lzw/LzwDecoder.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "lzw/CodeStream.h"
#include "lzw/PixelWriter.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Stream.h"
#include "platform/kernel/StringTable.h"

static_assert(std::endian::native == std::endian::little, "codes are read with little-endian loads");

namespace {

constexpr uint32_t MaxCodeWidth = 12;
constexpr uint32_t TableSize = 1u << MaxCodeWidth;
// The reference decoder's output stack: a chain walk that would push onto a
// full stack means the table holds a cycle (corrupt data).
constexpr uint32_t StackLimit = 4097;

// The string table. Length is the string's pixel count when the entry is known
// to end at a root along entries defined before it in the same generation
// (then its string cannot change and its walk cannot loop), and 0 otherwise.
// Clear and end codes are never defined: their zero entries read as the
// two-pixel string 0, 0, and they count as known.
struct TStringTable {
  std::array<uint16_t, TableSize> Prefix{};
  std::array<uint8_t, TableSize> Suffix{};
  std::array<uint16_t, TableSize> Length{};
  std::array<uint8_t, StackLimit + 1> Stack{};
  std::array<uint8_t, TableSize + 1> Run{};
};

int64_t PercentOf(int64_t Position, int64_t Size) {
  return static_cast<int64_t>(std::trunc(static_cast<long double>(Position) / Size * 100));
}

class TDecoder {
 public:
  TDecoder(TStream& Source, const BITMAPINFOHEADER& Header, bool Interlaced, uint8_t BitsPerPixel,
           void* Pixels, uint32_t MinCodeSize, const TCodecProgress& Progress)
      : FSource(Source),
        FCodes(Source),
        FPixels(Header, Interlaced, Pixels),
        FProgress(Progress),
        FMinCodeSize(MinCodeSize),
        FClear(1u << MinCodeSize),
        FEnd(FClear + 1),
        FFirstFree(FClear + 2),
        FPixelMask(BitsPerPixel >= 16 ? 0xFFFFu : (1u << BitsPerPixel) - 1),
        FTable(std::make_unique<TStringTable>()) {
    for (uint32_t c = 0; c < FClear; ++c) FTable->Length[c] = 1;
    FTable->Length[FClear] = 2;
    FTable->Length[FEnd] = 2;
    ResetWidth();
    FNextFree = FFirstFree;
  }

  void Run() {
    if (FProgress && FCodes.EndPosition() > 0)
      Decode<true>();
    else
      Decode<false>();
  }

  // Leaves the source where a block-at-a-time reader would have stopped, and
  // packs a row that was left unfinished.
  void Finish() {
    FPixels.Flush();
    FSource.SetPosition(ReaderPosition());
  }

 private:
  template <bool WithProgress>
  void Decode() {
    uint32_t code;
    if (!ReadCode(code)) return;
    bool started = false;
    for (;;) {
      if (code == FEnd || FPixels.Done()) return;
      if (code == FClear) {
        ResetWidth();
        FNextFree = FFirstFree;
        if (!ReadCode(code)) return;
        StartString(code);
      } else if (!started) {
        StartString(code);
      } else {
        ContinueString(code);
      }
      started = true;
      const bool more = ReadCode(code);
      if constexpr (WithProgress) {
        FProgress(stRunning, static_cast<uint8_t>(PercentOf(ReaderPosition(), FCodes.EndPosition())), {});
      }
      if (!more) return;
    }
  }

  // A code that cannot be completed from the bytes received ends the data.
  bool ReadCode(uint32_t& Code) {
    if (FBitPosition + FWidth > FCodes.TotalBits()) {
      FBitPosition = FCodes.TotalBits() + 1;  // the reader has taken every block
      FReaderPosition = FCodes.EndPosition();
      if (FCodes.EndsInShortBlock()) throw EReadError(PlatformText::SReadError);
      return false;
    }
    uint64_t bits;
    std::memcpy(&bits, FCodes.Data() + (FBitPosition >> 3), sizeof bits);
    Code = static_cast<uint32_t>(bits >> (FBitPosition & 7)) & FMask;
    FBitPosition += FWidth;
    return true;
  }

  int64_t ReaderPosition() {
    if (FBitPosition <= FCodes.TotalBits()) FReaderPosition = FCodes.PositionHolding(FBitPosition);
    return FReaderPosition;
  }

  void ResetWidth() {
    FWidth = FMinCodeSize + 1;
    FMask = (1u << FWidth) - 1;
    FWidthLimit = 1u << FWidth;
  }

  // The first code after a clear, or of a stream without one: a single pixel,
  // whatever the code, and no new entry.
  void StartString(uint32_t Code) {
    FOldCode = Code;
    FFirstPixel = Code & FPixelMask;
    const uint8_t pixel = static_cast<uint8_t>(FFirstPixel);
    FPixels.PutRun(&pixel, 1);
    FTableFull = false;
  }

  void ContinueString(uint32_t Incoming) {
    TStringTable& t = *FTable;
    uint32_t code = Incoming;
    const bool repeatsFirst = code >= FNextFree;
    if (repeatsFirst) code = FOldCode;
    if (code < FNextFree && t.Length[code] != 0)
      EmitKnown(code, repeatsFirst);
    else
      EmitByStack(code, repeatsFirst);
    AddEntry();
    FOldCode = Incoming;
  }

  // Walks the chain straight into the row, last pixel first.
  void EmitKnown(uint32_t Code, bool RepeatsFirst) {
    TStringTable& t = *FTable;
    const int32_t length = t.Length[Code] + (RepeatsFirst ? 1 : 0);
    uint8_t* start = FPixels.Reserve(length);
    const bool direct = start != nullptr;
    if (!direct) start = t.Run.data();
    uint8_t* p = start + length;
    if (RepeatsFirst) *--p = static_cast<uint8_t>(FFirstPixel);
    while (Code >= FClear) {
      *--p = t.Suffix[Code];
      Code = t.Prefix[Code];
    }
    FFirstPixel = Code & FPixelMask;
    *--p = static_cast<uint8_t>(FFirstPixel);
    if (direct)
      FPixels.Advance(length);
    else
      FPixels.PutRun(start, length);
  }

  // The reference walk through the output stack, for chains that may loop or
  // run through entries left from before a clear.
  void EmitByStack(uint32_t Code, bool RepeatsFirst) {
    TStringTable& t = *FTable;
    uint32_t count = 0;
    auto push = [&](uint32_t Value) {
      if (count >= StackLimit) throw EInvalidGraphicOperation(LoadStr(StringId::CorruptData));
      t.Stack[count++] = static_cast<uint8_t>(Value);
    };
    if (RepeatsFirst) push(FFirstPixel);
    while (Code >= FClear) {
      push(t.Suffix[Code]);
      Code = t.Prefix[Code];
    }
    FFirstPixel = Code & FPixelMask;
    push(FFirstPixel);
    for (uint32_t i = 0; i < count; ++i) t.Run[i] = t.Stack[count - 1 - i];
    FPixels.PutRun(t.Run.data(), static_cast<int32_t>(count));
  }

  void AddEntry() {
    if (FTableFull) return;
    TStringTable& t = *FTable;
    t.Prefix[FNextFree] = static_cast<uint16_t>(FOldCode);
    t.Suffix[FNextFree] = static_cast<uint8_t>(FFirstPixel);
    const bool known = FOldCode < FNextFree && t.Length[FOldCode] != 0;
    t.Length[FNextFree] = known ? static_cast<uint16_t>(t.Length[FOldCode] + 1) : 0;
    ++FNextFree;
    if (FNextFree >= FWidthLimit) {
      if (FWidth < MaxCodeWidth) {
        ++FWidth;
        FMask = (1u << FWidth) - 1;
        FWidthLimit <<= 1;
      } else {
        FTableFull = true;
      }
    }
  }

  TStream& FSource;
  TCodeStream FCodes;
  TPixelWriter FPixels;
  const TCodecProgress& FProgress;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FEnd;
  const uint32_t FFirstFree;
  const uint32_t FPixelMask;
  std::unique_ptr<TStringTable> FTable;

  uint64_t FBitPosition = 0;
  int64_t FReaderPosition = FCodes.StartPosition();
  uint32_t FWidth = 0;
  uint32_t FMask = 0;
  uint32_t FWidthLimit = 0;
  uint32_t FNextFree = 0;
  uint32_t FOldCode = 0;
  uint32_t FFirstPixel = 0;
  bool FTableFull = false;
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
    TDecoder decoder(Source, Header, Interlaced, BitsPerPixel, Pixels, minCodeSize, Progress);
    try {
      decoder.Run();
    } catch (...) {
      decoder.Finish();
      throw;
    }
    decoder.Finish();
  } catch (const std::exception& E) {
    ReportEnd(Progress, 0, E.what());
    throw;
  }
  ReportEnd(Progress, 100, {});
}
