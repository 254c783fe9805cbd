#include "lzw/LzwDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "lzw/CodeStream.h"
#include "lzw/LzwError.h"
#include "lzw/RowWriter.h"
#include "lzw/ThreadScratch.h"

static_assert(std::endian::native == std::endian::little, "codes are read with little-endian loads");

// How this decoder reaches the results of the table walk without walking.
//
// Pixels are produced as one linear stream (the rows in the order they are
// coded); each row goes to the DIB as soon as it is complete, while it is
// still in the cache. In a well-formed stream every new entry is the previous
// code's string plus the first pixel of the current one, and the two stand
// side by side in that stream; so the entry is recorded as (position, length)
// and decoding it later is one copy from earlier output, with no chain to
// walk. A clear code ends every such entry, so the stream restarts at each
// clear: only the unfinished row moves, and the buffer holds one generation
// of entries rather than the whole frame.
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
//
// The tables and the buffer live on from one decode to the next on the same
// thread (ThreadScratch.h).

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
// A buffer grown beyond this by one large frame is given back afterwards.
constexpr uint64_t KeptOutputBytes = uint64_t{16} << 20;
// The most one generation of a well-formed stream writes is about 7.5 MB
// (4094 entries of growing length, on a flat picture), so the buffer reaches
// this only on a stream that goes on without a clear once its table is full.
// There the buffer starts again (Rebase), so a frame costs its bitmap and this
// much, never a second copy of itself.
constexpr uint64_t RebaseBytes = uint64_t{16} << 20;

// A string known to stand in the output: its position, first pixel and
// length (position << 24 | first << 16 | length); 0 when the string must be
// found by walking (and for the clear and end codes).
using TKnownString = uint64_t;
constexpr TKnownString KnownAt(uint64_t Position, uint32_t FirstPixel, uint32_t Length) {
  return Position << 24 | (FirstPixel & 0xFF) << 16 | Length;
}
constexpr uint64_t PositionOf(TKnownString Known) { return Known >> 24; }
constexpr uint32_t FirstPixelOf(TKnownString Known) { return static_cast<uint32_t>(Known >> 16) & 0xFF; }
constexpr uint32_t LengthOf(TKnownString Known) { return static_cast<uint32_t>(Known & 0xFFFF); }
// The string one pixel longer, standing at Position: the entry a code defines
// after a known old string that was written at Position.
constexpr TKnownString Extended(TKnownString Old, uint64_t Position) { return ((Old & 0xFFFFFF) + 1) | Position << 24; }

// The first 16 pixels of every known string are kept beside its entry and
// stored from there, whatever the string's length: a copy from the output
// just written would wait for those stores to land. Only the rest of a longer
// string (a few in a hundred on a dithered picture) is copied from the output.
constexpr uint32_t HeldPixels = 16;
struct THeld {
  uint64_t Low;    // pixels 0 to 7, the first in the lowest byte
  uint64_t High;   // pixels 8 to 15
};
// The first pixels of Old (a string of Length pixels) with Pixel after them.
inline THeld Appended(THeld Old, uint32_t Length, uint32_t Pixel) {
  const uint64_t shifted = static_cast<uint64_t>(Pixel & 0xFF) << (8 * (Length & 7));
  if (Length < 8) Old.Low |= shifted;
  if (Length - 8 < 8) Old.High |= shifted;
  return Old;
}
// Stores the held pixels of a string at Out (16 bytes, whatever its length).
inline void StoreHeld(uint8_t* Out, THeld Held) {
  std::memcpy(Out, &Held.Low, sizeof Held.Low);
  std::memcpy(Out + 8, &Held.High, sizeof Held.High);
}

struct TTables {
  // all of an entry in one half cache line, so that a code touches one line
  struct alignas(32) TEntry {
    TKnownString Known;
    THeld Held;        // of a known string
    uint16_t Prefix;   // the string is Prefix's string and Suffix
    uint8_t Suffix;
  };
  std::array<TEntry, TableSize> Entries;
  std::array<uint8_t, StackLimit> Stack;
};

// The linear output of one generation; grows as pixels arrive, so a small
// file claiming a huge frame costs only what it actually decodes.
class TOutputBuffer {
 public:
  uint8_t* Data() { return FData.get(); }
  uint64_t Size() const { return FSize; }
  // Makes room for one more string after Position.
  void Reserve(uint64_t Position) {
    if (Position + StringRoom > FSize) Resize(std::max(FSize * 2, Position + StringRoom), Position);
  }
  void Prepare(uint64_t Size) {
    if (FSize < Size) Resize(Size, 0);
  }
  void Trim() {
    if (FSize > KeptOutputBytes) {
      FData.reset();
      FSize = 0;
    }
  }

 private:
  void Resize(uint64_t Size, uint64_t Used) {
    auto data = std::make_unique_for_overwrite<uint8_t[]>(Size);
    if (FData) std::memcpy(data.get(), FData.get(), std::min(Used + StringRoom, FSize));
    FData = std::move(data);
    FSize = Size;
  }

  std::unique_ptr<uint8_t[]> FData;
  uint64_t FSize = 0;
};

struct TScratch {
  TTables Tables;
  TOutputBuffer Output;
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
  TDecoder(TByteSource& Source, const TDibRows& Rows, bool Interlaced, uint8_t BitsPerPixel, uint32_t MinCodeSize,
           void* Pixels, TPixelsStart Start, const TCodecProgress& Progress)
      : FSource(Source),
        FCodes(Source, 1),
        FProgress(Progress),
        FMinCodeSize(MinCodeSize),
        FClear(1u << MinCodeSize),
        FPixelMask(BitsPerPixel >= 16 ? 0xFFFFu : (1u << BitsPerPixel) - 1),
        FRows(CheckedRows(Rows), Interlaced, FPixelMask, Pixels, Start == TPixelsStart::Zeroed),
        FScratchLease(),
        FScratch(*FScratchLease) {
    TTables& t = FScratch.Tables;
    // entries left from before a clear are read by the walk: they start as
    // zero, those past the high-water mark (WalkThroughStack) by being read so
    t.Entries[FClear].Prefix = t.Entries[FClear + 1].Prefix = 0;
    t.Entries[FClear].Suffix = t.Entries[FClear + 1].Suffix = 0;
    FScratch.Output.Prepare(OutputStart + StringRoom);
    uint8_t* out = FScratch.Output.Data();
    for (uint32_t c = 0; c < FClear; ++c) {
      out[c] = static_cast<uint8_t>(c & FPixelMask);
      t.Entries[c].Known = KnownAt(c, c & FPixelMask, 1);
      t.Entries[c].Held = {c & FPixelMask & 0xFF, 0};
    }
    std::memset(out + FClear, 0, OutputStart - FClear);
    t.Entries[FClear].Known = t.Entries[FClear + 1].Known = 0;
  }
  ~TDecoder() { FScratch.Output.Trim(); }

  void Run() {
    if (FProgress && FCodes.EndPosition() > 0)
      Decode<true>();
    else
      Decode<false>();
  }

  // Stores the unfinished row and notes where a block-at-a-time reader would
  // have stopped; also after a failure, since such a reader stores pixels as
  // it goes.
  void Finish() {
    FRows.End(FScratch.Output.Data() + FRowStart, static_cast<uint32_t>(FWritten - FRowStart));
    const int64_t position =
        FBitPosition <= FCodes.TotalBits() ? FCodes.PositionHolding(FBitPosition) : FCodes.EndPosition();
    FSource.Consumed = static_cast<size_t>(position - FSource.Offset);
  }

 private:
  static const TDibRows& CheckedRows(const TDibRows& Rows) {
    if (Rows.BitCount != 1 && Rows.BitCount != 4 && Rows.BitCount != 8)
      throw std::invalid_argument("LZW decode into a DIB of bit count other than 1, 4 or 8");
    return Rows;
  }

  template <bool WithProgress>
  void Decode() {
    TTables& t = FScratch.Tables;
    TOutputBuffer& output = FScratch.Output;
    const uint8_t* const codes = FCodes.Data();
    const uint64_t totalBits = FCodes.TotalBits();
    const uint32_t clearCode = FClear, endCode = FClear + 1, firstFree = FClear + 2;
    const uint32_t pixelMask = FPixelMask;
    const uint32_t rowLength = FRows.RowLength();
    uint64_t bitPosition = 0;
    uint32_t width = FMinCodeSize + 1, mask = (1u << width) - 1;
    uint32_t nextFree = firstFree, oldCode = 0;
    // the old code's entry as the next code finds it (0: walk)
    TKnownString oldKnown = 0;
    THeld oldHeld{};
    // the last string stands at previous, so its first pixel is out[previous]
    uint64_t written = OutputStart, previous = OutputStart, rowStart = OutputStart;
    uint64_t rowEnd = rowStart + rowLength;
    uint8_t* out = output.Data();
    // where the next look at rows and room is due: a row ends, or the room
    // for one more string runs short
    uint64_t checkpoint = 0;

    // A code that cannot be completed from the bytes received ends the data.
    auto readCode = [&](uint32_t& Code) {
      if (bitPosition + width > totalBits) [[unlikely]] {
        bitPosition = totalBits + 1;
        if (FCodes.EndsInShortBlock()) throw ELzwError(TLzwFailure::Truncated);
        return false;
      }
      uint64_t bits;
      std::memcpy(&bits, codes + (bitPosition >> 3), sizeof bits);
      Code = static_cast<uint32_t>(bits >> (bitPosition & 7)) & mask;
      bitPosition += width;
      return true;
    };
    // The unfinished row and the last string move to the start of the
    // buffer; the generation's entries lose their places in it and are read
    // by the walk until the next clear. Roots keep theirs, before the output.
    auto rebase = [&] {
      const uint64_t from = std::min(previous, rowStart);
      std::memmove(out + OutputStart, out + from, written - from);
      previous = previous - from + OutputStart;
      rowStart = rowStart - from + OutputStart;
      rowEnd = rowStart + rowLength;
      written = written - from + OutputStart;
      for (uint32_t code = firstFree; code < TableSize; ++code) t.Entries[code].Known = 0;
      oldKnown = 0;
    };
    // Completed rows go to the DIB, and the buffer gets room for the next
    // string. True once every row is stored.
    auto service = [&] {
      while (written >= rowEnd && !FRows.Done()) {
        FRows.Write(out + rowStart);
        rowStart = rowEnd;
        rowEnd += rowLength;
      }
      if (written - OutputStart > RebaseBytes) [[unlikely]]
        rebase();
      output.Reserve(written);
      out = output.Data();
      checkpoint = std::min(rowEnd, output.Size() - StringRoom + 1);
      return FRows.Done();
    };
    // The entry a code defines: the old string and the first pixel of this one.
    auto addEntry = [&](uint32_t FirstPixel) {
      if (nextFree >= TableSize) return;   // the table is full until a clear
      t.Entries[nextFree].Prefix = static_cast<uint16_t>(oldCode);
      t.Entries[nextFree].Suffix = static_cast<uint8_t>(FirstPixel);
      if (oldKnown != 0) {
        t.Entries[nextFree].Known = Extended(oldKnown, previous);
        t.Entries[nextFree].Held = Appended(oldHeld, LengthOf(oldKnown), FirstPixel);
      } else {
        t.Entries[nextFree].Known = 0;
      }
      FHighWater = std::max(FHighWater, ++nextFree);
      if (nextFree > mask && width < MaxCodeWidth) [[unlikely]] {
        ++width;
        mask = mask * 2 + 1;
      }
    };
    // The first code after a clear, or of a stream without one: one pixel,
    // whatever the code, and no new entry.
    auto startString = [&](uint32_t Code) {
      oldCode = Code;
      out[written] = static_cast<uint8_t>(Code & pixelMask);
      previous = written++;
      oldKnown = Code < nextFree ? t.Entries[Code].Known : 0;
      oldHeld = oldKnown != 0 ? t.Entries[Code].Held : THeld{};
    };
    // A code whose string is not a known one in the output: the old string
    // repeated with its own first pixel, or the walk.
    auto unusualString = [&](uint32_t Code) {
      uint32_t length;
      uint32_t firstPixel = out[previous];
      if (Code >= nextFree && oldKnown != 0) {
        length = LengthOf(oldKnown) + 1;
        CopyString(out + written, out + previous, length);
      } else {
        length = WalkThroughStack(Code >= nextFree ? oldCode : Code, Code >= nextFree, firstPixel, out + written);
      }
      addEntry(firstPixel);
      oldCode = Code;
      oldKnown = Code < nextFree ? t.Entries[Code].Known : 0;
      oldHeld = oldKnown != 0 ? t.Entries[Code].Held : THeld{};
      previous = written;
      written += length;
    };
    auto clear = [&] {
      width = FMinCodeSize + 1;
      mask = (1u << width) - 1;
      nextFree = firstFree;
      // no entry outlives a clear: the unfinished row moves to the start
      const uint64_t pending = written - rowStart;
      std::memmove(out + OutputStart, out + rowStart, pending);
      rowStart = OutputStart;
      rowEnd = rowStart + rowLength;
      written = OutputStart + pending;
      checkpoint = 0;
    };
    // After each code: rows and room, the next code, progress. False ends
    // the decode.
    auto next = [&](uint32_t& Code) {
      bool complete = false;
      if (written >= checkpoint) [[unlikely]]
        complete = service();
      const bool more = readCode(Code);
      if constexpr (WithProgress) {
        const int64_t position = bitPosition <= totalBits ? FCodes.PositionHolding(bitPosition) : FCodes.EndPosition();
        FProgress(stRunning, static_cast<uint8_t>(PercentOf(position, FCodes.EndPosition())), {});
      }
      return more && !complete;
    };
    // A clear only resets: the code after it is read as any other, so a
    // clear after a clear resets again and an end code after it ends the
    // frame, as every other decoder reads such streams. Returns false when
    // the decode ends before a string starts.
    auto startAfterClears = [&](uint32_t& Code) {
      for (;;) {
        if (Code == endCode) return false;
        if (Code != clearCode) break;
        clear();
        if (!next(Code)) return false;
      }
      startString(Code);
      return true;
    };
    // Ordinary codes in a row, the bulk of a picture: each a known string,
    // in the room before the next checkpoint, with bits enough for the code
    // and no change of width ahead. The state lives in registers meanwhile.
    // True when it has read a code it leaves to the caller.
    auto burst = [&](uint32_t& Code) {
      if (totalBits < width) return false;
      const uint64_t lastBit = totalBits - width, stop = checkpoint;
      const uint32_t codeWidth = width, codeMask = mask, entryLimit = mask;
      TTables::TEntry* const entries = t.Entries.data();
      uint8_t* const o = out;
      uint64_t at = bitPosition, w = written, prev = previous;
      THeld ownHeld = oldHeld;
      uint32_t free = nextFree, own = oldCode;
      TKnownString ownKnown = oldKnown;
      bool pending = false;
      while (w < stop && at <= lastBit && free < entryLimit) {
        uint64_t bits;
        std::memcpy(&bits, codes + (at >> 3), sizeof bits);
        const uint32_t code = static_cast<uint32_t>(bits >> (at & 7)) & codeMask;
        at += codeWidth;
        const TKnownString known = code < free ? entries[code].Known : 0;
        if (known == 0) [[unlikely]] {
          Code = code;
          pending = true;
          break;
        }
        const uint32_t length = LengthOf(known);
        const THeld held = entries[code].Held;
        StoreHeld(o + w, held);
        if (length > HeldPixels) [[unlikely]]
          CopyString(o + w + HeldPixels, o + PositionOf(known) + HeldPixels, length - HeldPixels);
        const uint32_t firstPixel = FirstPixelOf(known);
        entries[free].Prefix = static_cast<uint16_t>(own);
        entries[free].Suffix = static_cast<uint8_t>(firstPixel);
        entries[free].Known = ownKnown != 0 ? Extended(ownKnown, prev) : 0;
        entries[free].Held = Appended(ownHeld, LengthOf(ownKnown), firstPixel);
        ++free;
        own = code;
        ownKnown = known;
        ownHeld = held;
        prev = w;
        w += length;
      }
      bitPosition = at;
      written = w;
      previous = prev;
      nextFree = free;
      FHighWater = std::max(FHighWater, free);
      oldCode = own;
      oldKnown = ownKnown;
      oldHeld = ownHeld;
      return pending;
    };
    auto loop = [&] {
      uint32_t code;
      const bool complete = service();
      if (!readCode(code) || complete || !startAfterClears(code) || !next(code)) return;
      for (;;) {
        // the clear and end codes, like strings that must be walked, have no known entry
        const TKnownString known = code < nextFree ? t.Entries[code].Known : 0;
        if (known != 0) [[likely]] {
          const uint32_t length = LengthOf(known);
          const THeld held = t.Entries[code].Held;
          StoreHeld(out + written, held);
          if (length > HeldPixels)
            CopyString(out + written + HeldPixels, out + PositionOf(known) + HeldPixels, length - HeldPixels);
          addEntry(FirstPixelOf(known));
          oldCode = code;
          oldKnown = known;
          oldHeld = held;
          previous = written;
          written += length;
        } else if (code == endCode) {
          return;
        } else if (code == clearCode) {
          if (!startAfterClears(code)) return;
        } else {
          unusualString(code);
        }
        if constexpr (!WithProgress) {
          if (burst(code)) continue;
        }
        if (!next(code)) return;
      }
    };

    // Finish needs the reader position and the output so far, also when a
    // failure passes.
    auto keepState = [&] {
      FBitPosition = bitPosition;
      FWritten = written;
      FRowStart = rowStart;
    };
    try {
      loop();
    } catch (...) {
      keepState();
      throw;
    }
    keepState();
  }

  // The exact walk: the pushed pixels, last first, through a stack that may
  // hold 4097 entries. Writes the string at Out and returns its length;
  // FirstPixel becomes the string's first pixel.
  uint32_t WalkThroughStack(uint32_t Code, bool RepeatsFirst, uint32_t& FirstPixel, uint8_t* Out) {
    TTables& t = FScratch.Tables;
    uint32_t count = 0;
    auto push = [&](uint32_t Value) {
      if (count >= StackLimit) throw ELzwError(TLzwFailure::CorruptData);
      t.Stack[count++] = static_cast<uint8_t>(Value);
    };
    if (RepeatsFirst) push(FirstPixel);
    while (Code >= FClear) {
      // an entry past the high-water mark was not written in this decode
      const bool written = Code < FHighWater;
      push(written ? t.Entries[Code].Suffix : 0);
      Code = written ? t.Entries[Code].Prefix : 0;
    }
    FirstPixel = Code & FPixelMask;
    push(FirstPixel);
    for (uint32_t i = 0; i < count; ++i) Out[i] = t.Stack[count - 1 - i];
    return count;
  }

  TByteSource& FSource;
  TCodeStream FCodes;
  const TCodecProgress& FProgress;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FPixelMask;
  TRowWriter FRows;
  TThreadScratch<TScratch> FScratchLease;
  TScratch& FScratch;
  uint64_t FBitPosition = 0;
  uint64_t FWritten = OutputStart;
  uint64_t FRowStart = OutputStart;
  // every entry below it has been written in this decode
  uint32_t FHighWater = FClear + 2;
};

void ReportEnd(const TCodecProgress& Progress, uint8_t PercentDone, const std::string& Msg) {
  if (Progress) Progress(stEnd, PercentDone, Msg);
}

}  // namespace

void DecodeCodeStream(TByteSource& Source, const TDibRows& Rows, bool Interlaced, uint8_t BitsPerPixel,
                      void* Pixels, const TCodecProgress& Progress, TPixelsStart Start) {
  if (Progress) Progress(stBegin, 0, {});
  try {
    // a failure before any code is read leaves no pixel stored: all zero
    auto failBeforeCodes = [&](TLzwFailure Failure) {
      if (Start == TPixelsStart::Unset && Pixels != nullptr && Rows.Height > 0)
        std::memset(Pixels, 0, static_cast<size_t>(Rows.RowSize() * Rows.Height));
      throw ELzwError(Failure);
    };
    Source.Consumed = 0;
    if (Source.Bytes.empty()) failBeforeCodes(TLzwFailure::Truncated);
    const uint8_t minCodeSize = Source.Bytes[0];
    Source.Consumed = 1;
    if (minCodeSize < 2 || minCodeSize > 9) failBeforeCodes(TLzwFailure::CodeSizeRange);
    TDecoder decoder(Source, Rows, Interlaced, BitsPerPixel, minCodeSize, Pixels, Start, Progress);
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
