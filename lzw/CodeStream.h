#pragma once
// The data bytes of a chain of GIF sub-blocks, joined into one bit string.
//
// The whole rest of the source is taken at once so that codes can be read with
// one 64-bit load, but the decoder must still behave as a reader that pulls one
// sub-block at a time only when a code needs more bits: it may fail on a block
// cut short only when it actually needs that block, and progress reports and
// the source's final position follow that lazy reader. The block map answers
// where such a reader would stand.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lzw/ByteSource.h"
#include "lzw/ThreadScratch.h"

class TCodeStream {
 public:
  // Takes every byte of Source from From to its end. Positions are those of
  // the larger source: From is at Source.Offset + From.
  TCodeStream(const TByteSource& Source, size_t From);
  ~TCodeStream();
  TCodeStream(const TCodeStream&) = delete;
  TCodeStream& operator=(const TCodeStream&) = delete;

  // The joined data bytes, followed by at least 8 readable zero bytes.
  const uint8_t* Data() const { return FData.data(); }
  uint64_t TotalBits() const { return FTotalBits; }
  // The chain ends in a length byte promising more bytes than the source holds.
  bool EndsInShortBlock() const { return FEndsInShortBlock; }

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
  };

  void Join(const uint8_t* Bytes, size_t Count);

  struct TBuffers {
    std::vector<uint8_t> Data;
    std::vector<TBlockEnd> Blocks;
  };
  // kept from one frame to the next, emptied at the start
  TThreadScratch<TBuffers> FBuffers;
  std::vector<uint8_t>& FData = FBuffers->Data;
  std::vector<TBlockEnd>& FBlocks = FBuffers->Blocks;
  size_t FCursor = 0;
  uint64_t FTotalBits = 0;
  int64_t FStart = 0;
  int64_t FEnd = 0;
  bool FEndsInShortBlock = false;
};
