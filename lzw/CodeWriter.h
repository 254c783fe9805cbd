#pragma once
// Packs codes least significant bit first into GIF data sub-blocks: every
// block is written as soon as its 255 bytes are complete, so all blocks but
// the last are full, and Flush adds the last partial block and the terminator.
#include <cstdint>

class TStream;

class TCodeWriter {
 public:
  explicit TCodeWriter(TStream& Dest) : FDest(Dest) {}

  void Write(uint32_t Code, uint32_t Width) {
    FBits |= static_cast<uint64_t>(Code) << FBitCount;
    FBitCount += Width;
    while (FBitCount >= 8) {
      FBlock[1 + FBytes++] = static_cast<uint8_t>(FBits);
      FBits >>= 8;
      FBitCount -= 8;
      if (FBytes == BlockBytes) WriteBlock();
    }
  }

  void Flush();

 private:
  static constexpr uint32_t BlockBytes = 255;

  void WriteBlock();

  TStream& FDest;
  uint8_t FBlock[1 + BlockBytes] = {};
  uint32_t FBytes = 0;       // complete bytes in the block being filled
  uint64_t FBits = 0;        // bits not yet forming a whole byte
  uint32_t FBitCount = 0;
};
