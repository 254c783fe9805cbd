#pragma once
// GIF's LZW compression of one-byte pixels over a hashed string table, for
// any minimum code size from 2 to 8, with what happens to a full table as a
// choice (TFullTableRule) and, optionally, pixels free to be stored as a
// second index instead of their own.
//
// The string table is open addressing over 16384 slots probed from a hash of
// the string's pixels, carried along the string. A slot holds the string's
// prefix code and last pixel with the string's own code below them
// (prefix << 20 | pixel << 12 | code), so one load both tests and answers a
// probe; 0 is an empty slot, since no code below 6 is ever assigned. Which
// slot a string lands in never changes the codes written: a string is found
// exactly when it was added since the last clear.
//
// The hash step is one multiplication, off the path from one slot load to
// the next. The table lives on from one frame to the next on the same
// thread, and only the slots filled are emptied at a clear.
#include <cstddef>
#include <cstdint>

#include "lzw/CodePacker.h"
#include "lzw/FullTableRule.h"
#include "lzw/ThreadScratch.h"

namespace hashed_lzw {

constexpr uint32_t HashBits = 14;
constexpr uint32_t HashSlots = 1u << HashBits;
constexpr uint32_t KeyMask = ~0xFFFu;
constexpr uint32_t LastCode = 4095;
// Pixels over which a kept full table's rate is measured.
constexpr size_t StretchPixels = 2048;

constexpr uint32_t StartHash(uint32_t Pixel) { return (Pixel + 1) * 0x9E3779B1u; }
constexpr uint32_t ExtendHash(uint32_t Hash, uint32_t Pixel) { return (Hash + Pixel + 1) * 0x9E3779B1u; }
constexpr uint32_t SlotOf(uint32_t Hash) { return Hash >> (32 - HashBits); }

// The slots, empty between uses, and the list of those filled since the last clear.
struct TTable {
  uint32_t Slots[HashSlots] = {};
  uint16_t Filled[LastCode + 1];
  uint32_t FilledCount = 0;
  void Empty() {
    for (uint32_t i = 0; i < FilledCount; ++i) Slots[Filled[i]] = 0;
    FilledCount = 0;
  }
};

}  // namespace hashed_lzw

template <TFullTableRule Rule>
class THashedEncoder {
 public:
  // Into Dest as data sub-blocks, or without one kept unblocked for TakeBits.
  THashedEncoder(TByteSink* Dest, uint32_t MinCodeSize)
      : FPacker(Dest != nullptr ? TCodePacker(*Dest) : TCodePacker()),
        FMinCodeSize(MinCodeSize),
        FClear(1u << MinCodeSize),
        FEnd(FClear + 1),
        FMask(FClear - 1),
        FTable(*FTableLease) {
    FTable.Empty();
    FLastCode = FEnd;
    FWidth = FMinCodeSize + 1;
  }
  // A failure leaves the table empty for the next frame.
  ~THashedEncoder() { FTable.Empty(); }

  // The clear code that opens a stream.
  void Begin() { Emit(FClear); }

  // Feeds Count pixels, each taken below 2^MinCodeSize. Where Free[i] is set,
  // pixel i may be stored as Alternative instead: the encoder takes whichever
  // continues the string it is matching, Alternative when both do, and starts
  // new strings with it. Writes the blocks the pixels complete.
  void Add(const uint8_t* Pixels, size_t Count) { Feed<false>(Pixels, nullptr, 0, Count); }
  void Add(const uint8_t* Pixels, const uint8_t* Free, uint8_t Alternative, size_t Count) {
    Feed<true>(Pixels, Free, static_cast<uint32_t>(Alternative & FMask), Count);
  }

  // The string being matched, then Closing: the end code, or a clear code
  // where another part of the stream follows on a fresh table.
  void Close(uint32_t Closing) {
    if (FPending) {
      FPacker.Write(FPrefix, FWidth);
      // The decoder assigns a code for this string too, and widens as it does.
      if constexpr (Rule != TFullTableRule::ClearAt4094)
        if (FLastCode + 1 >= (1u << FWidth) && FWidth < 12) ++FWidth;
    }
    FPacker.Write(Closing, FWidth);
  }
  void End() {
    Close(FEnd);
    FPacker.Finish();
  }

  uint32_t EndCode() const { return FEnd; }
  uint32_t ClearCode() const { return FClear; }
  // Without a sink, the packed codes and their bit count (TCodePacker::TakeBits).
  std::vector<uint8_t> TakeBits(uint64_t& BitCount) { return FPacker.TakeBits(BitCount); }

 private:
  static constexpr bool Measures = Rule == TFullTableRule::KeepWhilePays;

  void Emit(uint32_t Code) {
    FPacker.Write(Code, FWidth);
    if constexpr (Measures) FRunBits += FWidth;
  }

  void Restart() {
    FLastCode = FEnd;
    FWidth = FMinCodeSize + 1;
    FTable.Empty();
  }

  template <bool WithFree>
  void Feed(const uint8_t* Pixels, const uint8_t* Free, uint32_t Alternative, size_t Count) {
    using namespace hashed_lzw;
    if (Count == 0) return;
    // a clear adds two codes for every 4094 - 2^m - 1 assignments at most
    FPacker.Reserve(Count + 3);
    uint32_t* const slots = FTable.Slots;
    uint32_t prefix = FPrefix, hash = FHash, lastCode = FLastCode, width = FWidth;
    uint64_t runBits = FRunBits;
    const uint32_t mask = FMask;
    TCodePacker::TCursor out = FPacker.Cursor();
    const uint8_t* p = Pixels;
    const uint8_t* const end = Pixels + Count;
    const auto first = [&] {
      if constexpr (WithFree) {
        prefix = Free[p - Pixels] ? Alternative : *p & mask;
      } else {
        prefix = *p & mask;
      }
      ++p;
      hash = StartHash(prefix);
    };
    if (!FPending) first();
    while (p < end) {
      uint32_t pixel = *p & mask;
      uint32_t known = ExtendHash(hash, pixel);
      uint32_t key = (prefix << 20) | (pixel << 12);
      uint32_t slot = SlotOf(known);
      uint32_t entry;
      while ((entry = slots[slot]) != 0 && (entry & KeyMask) != key) [[unlikely]]
        slot = (slot + 1) & (HashSlots - 1);
      if constexpr (WithFree) {
        if (Free[p - Pixels]) {
          const uint32_t otherKnown = ExtendHash(hash, Alternative);
          const uint32_t otherKey = (prefix << 20) | (Alternative << 12);
          uint32_t otherSlot = SlotOf(otherKnown);
          uint32_t other;
          while ((other = slots[otherSlot]) != 0 && (other & KeyMask) != otherKey) [[unlikely]]
            otherSlot = (otherSlot + 1) & (HashSlots - 1);
          if (entry == 0 || other != 0) {
            pixel = Alternative;
            known = otherKnown;
            key = otherKey;
            slot = otherSlot;
            entry = other;
          }
        }
      }
      ++p;
      if (entry != 0) {
        prefix = entry & 0xFFF;
        hash = known;
        continue;
      }
      out.Write(prefix, width);
      if constexpr (Rule == TFullTableRule::ClearAt4094) {
        const uint32_t code = ++lastCode;
        slots[slot] = key | code;
        FTable.Filled[FTable.FilledCount++] = static_cast<uint16_t>(slot);
        prefix = pixel;
        hash = StartHash(pixel);
        if (code >> width) [[unlikely]] {
          ++width;
        } else if (code >= LastCode - 1) [[unlikely]] {
          out.Write(prefix, width);
          out.Write(FClear, width);
          lastCode = FEnd;
          width = FMinCodeSize + 1;
          FTable.Empty();
          // the next pixel starts a fresh string
          if (p == end) {
            FPending = false;
            Keep(out, prefix, hash, lastCode, width, runBits, p - Pixels);
            return;
          }
          first();
        }
        continue;
      } else {
        if constexpr (Measures) runBits += width;
        // The pixel just missed, counted from the start of the stream or part.
        const size_t at = FFed + static_cast<size_t>(p - Pixels) - 1;
        if (lastCode < LastCode) [[likely]] {
          const uint32_t code = ++lastCode;
          slots[slot] = key | code;
          FTable.Filled[FTable.FilledCount++] = static_cast<uint16_t>(slot);
          if (code >> width) [[unlikely]] {
            ++width;
          } else if (Measures && code == LastCode) [[unlikely]] {
            FFullRate = static_cast<double>(runBits) / static_cast<double>(at - FRunStart);
            FStretchBits = runBits;
            FStretchStart = at;
          }
        } else if constexpr (Rule == TFullTableRule::ClearWhenFull) {
          out.Write(FClear, width);
          lastCode = FEnd;
          width = FMinCodeSize + 1;
          FTable.Empty();
        } else if (at - FStretchStart >= StretchPixels) {
          const double rate = static_cast<double>(runBits - FStretchBits) / static_cast<double>(at - FStretchStart);
          FStretchBits = runBits;
          FStretchStart = at;
          if (rate > FFullRate) {
            out.Write(FClear, width);
            lastCode = FEnd;
            width = FMinCodeSize + 1;
            FTable.Empty();
            runBits = 0;
            FRunStart = at;
          }
        }
        prefix = pixel;
        hash = StartHash(pixel);
      }
    }
    FPending = true;
    Keep(out, prefix, hash, lastCode, width, runBits, Count);
  }

  void Keep(const TCodePacker::TCursor& Out, uint32_t Prefix, uint32_t Hash, uint32_t LastCode, uint32_t Width,
            uint64_t RunBits, size_t Fed) {
    FPacker.Commit(Out);
    FPrefix = Prefix;
    FHash = Hash;
    FLastCode = LastCode;
    FWidth = Width;
    FRunBits = RunBits;
    FFed += Fed;
    FPacker.WriteFullBlocks();
  }

  TCodePacker FPacker;
  const uint32_t FMinCodeSize;
  const uint32_t FClear;
  const uint32_t FEnd;
  const uint32_t FMask;
  TThreadScratch<hashed_lzw::TTable> FTableLease;
  hashed_lzw::TTable& FTable;
  uint32_t FWidth = 0;      // codes widen when the code just assigned reaches 2^width
  uint32_t FLastCode = 0;
  uint32_t FPrefix = 0;
  uint32_t FHash = 0;       // of the string being matched
  bool FPending = false;    // a string is being matched
  // What a kept full table is measured by: bits written since the last clear
  // and since the stretch began, the pixels they began at, and the bits a
  // pixel while the table filled.
  size_t FFed = 0;
  uint64_t FRunBits = 0;
  uint64_t FStretchBits = 0;
  size_t FRunStart = 0;
  size_t FStretchStart = 0;
  double FFullRate = 0;
};
