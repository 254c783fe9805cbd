#pragma once
// Packs codes least significant bit first and hands them out as GIF data
// sub-blocks: every block is written once its 255 bytes are complete (at the
// latest when the caller asks, after each row), so all blocks but the last
// are full; Finish adds the last partial block and the terminator. Without a
// sink it keeps the packed bits unblocked, for a stream encoded in parts
// that are joined afterwards.
#include <cstdint>
#include <cstring>
#include <vector>

#include "lzw/ByteSink.h"

class TCodePacker {
 public:
  explicit TCodePacker(TByteSink& Dest) : FDest(&Dest) {}
  TCodePacker() = default;

  // Room for Codes more codes of up to 12 bits, written through the cursor.
  void Reserve(size_t Codes);

  // The write position and pending bits, kept in registers by the caller's loop.
  struct TCursor {
    uint8_t* Out;
    uint64_t Bits;
    uint32_t BitCount;
    // Width 0 writes nothing; always stores 8 bytes at Out.
    void Write(uint32_t Code, uint32_t Width) {
      Bits |= static_cast<uint64_t>(Code) << BitCount;
      BitCount += Width;
      std::memcpy(Out, &Bits, sizeof Bits);
      const uint32_t bytes = BitCount >> 3;
      Out += bytes;
      Bits >>= bytes * 8;
      BitCount &= 7;
    }
  };
  TCursor Cursor() { return {FBytes.data() + FUsed, FBits, FBitCount}; }
  void Commit(const TCursor& C) {
    FUsed = static_cast<size_t>(C.Out - FBytes.data());
    FBits = C.Bits;
    FBitCount = C.BitCount;
  }

  void Write(uint32_t Code, uint32_t Width) {
    Reserve(1);
    TCursor c = Cursor();
    c.Write(Code, Width);
    Commit(c);
  }

  // Writes every complete block (none without a sink).
  void WriteFullBlocks();
  void Finish();

  // Without a sink: the bytes packed, the last one perhaps partial, and how
  // many bits they hold. The packer is empty afterwards.
  std::vector<uint8_t> TakeBits(uint64_t& BitCount);

 private:
  static constexpr size_t BlockBytes = 255;

  void WriteBlock(const uint8_t* Data, size_t Count);

  TByteSink* FDest = nullptr;
  std::vector<uint8_t> FBytes;
  size_t FUsed = 0;
  uint64_t FBits = 0;
  uint32_t FBitCount = 0;
};
