#pragma once
// The data bytes of a chain of GIF sub-blocks, read as one bit string where
// they stand, between the length bytes, without joining them into a copy.
//
// The decoder must behave as a reader that pulls one sub-block at a time only
// when a code needs more bits: it may fail on a block cut short only when it
// actually needs that block, and progress reports and the source's final
// position follow that lazy reader. The block map answers where such a reader
// would stand.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lzw/ThreadScratch.h"

class TStream;

class TCodeStream {
 public:
  // Maps every block from Source's position to its end; Source's position is
  // left where the lazy reader would stand before its first refill. A memory
  // stream is read in place (it must not change while codes are read); any
  // other stream is read once into memory.
  explicit TCodeStream(TStream& Source);
  ~TCodeStream();
  TCodeStream(const TCodeStream&) = delete;
  TCodeStream& operator=(const TCodeStream&) = delete;

  uint64_t TotalBits() const { return FTotalBits; }
  // The chain ends in a length byte promising more bytes than the source holds.
  bool EndsInShortBlock() const { return FEndsInShortBlock; }

  // Where codes can be read with one 8-byte load: the byte holding data bit
  // b is Base[b / 8] for every b below EndBits, and the load stays inside the
  // source.
  struct TWindow {
    const uint8_t* Base;
    uint64_t EndBits;
    uint32_t Read(uint64_t Bit) const {
      uint64_t bits;
      std::memcpy(&bits, Base + (Bit >> 3), sizeof bits);
      return static_cast<uint32_t>(bits >> (Bit & 7));
    }
  };
  // The window of the block holding Bit; Bit must not decrease between calls.
  TWindow WindowAt(uint64_t Bit);
  // The bits from Bit on (at least 17), gathered across blocks; bits past the
  // data are 0.
  uint32_t ReadAcross(uint64_t Bit);

  // The source position a block-at-a-time reader has reached once it holds
  // EndBit bits: just after the first block that completes them; the end of the
  // source when no block does. EndBit must not decrease between calls.
  int64_t PositionHolding(uint64_t EndBit);
  int64_t StartPosition() const { return FStart; }
  int64_t EndPosition() const { return FEnd; }

 private:
  struct TBlockEnd {
    uint64_t Bits;    // data bits of the chain up to the end of this block
    int64_t Source;   // source position just after this block
    size_t Data;      // index in the bytes of the block's first data byte
  };

  void Map(const uint8_t* Bytes, int64_t Count);
  uint8_t DataByte(uint64_t Index);

  struct TBuffers {
    std::vector<uint8_t> Copy;   // a stream that is not in memory
    std::vector<TBlockEnd> Blocks;
  };
  // kept from one frame to the next, emptied at the start
  TThreadScratch<TBuffers> FBuffers;
  std::vector<TBlockEnd>& FBlocks = FBuffers->Blocks;
  const uint8_t* FBytes = nullptr;
  size_t FCount = 0;
  size_t FCursor = 0;        // PositionHolding's block
  size_t FWindowBlock = 0;   // WindowAt's block
  size_t FByteBlock = 0;     // DataByte's block
  uint64_t FTotalBits = 0;
  int64_t FStart = 0;
  int64_t FEnd = 0;
  bool FEndsInShortBlock = false;
};
