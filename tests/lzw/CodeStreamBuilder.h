#pragma once
// Writes test code streams: codes packed least significant bit first, cut
// into sub-blocks of chosen sizes. Code() follows the decoder's width rule
// (the width grows when the entry about to be added reaches 2^width, and
// stays at 12 once the table is full); Raw() takes an explicit width.
#include <cstdint>
#include <vector>

namespace lzwtest {

class TCodeStreamBuilder {
 public:
  explicit TCodeStreamBuilder(uint32_t MinCodeSize) : FMinCodeSize(MinCodeSize) { ResetWidth(); }

  uint32_t ClearCode() const { return 1u << FMinCodeSize; }
  uint32_t EndCode() const { return ClearCode() + 1; }
  uint32_t Width() const { return FWidth; }

  TCodeStreamBuilder& Clear() {
    Raw(ClearCode(), FWidth);
    ResetWidth();
    return *this;
  }
  TCodeStreamBuilder& Code(uint32_t Value) {
    Raw(Value, FWidth);
    if (FFirst) {
      FFirst = false;
    } else if (FNextFree < 4096) {
      ++FNextFree;
      if (FNextFree >= (1u << FWidth) && FWidth < 12) ++FWidth;
    }
    return *this;
  }
  TCodeStreamBuilder& End() { return Raw(EndCode(), FWidth); }
  TCodeStreamBuilder& Raw(uint32_t Value, uint32_t Width) {
    for (uint32_t i = 0; i < Width; ++i) FBits.push_back((Value >> i) & 1);
    return *this;
  }

  std::vector<uint8_t> DataBytes() const {
    std::vector<uint8_t> out((FBits.size() + 7) / 8, 0);
    for (size_t i = 0; i < FBits.size(); ++i) out[i / 8] |= static_cast<uint8_t>(FBits[i] << (i % 8));
    return out;
  }

  // The minimum code size byte, the data in blocks of BlockSizes (the last size
  // repeats; 0 inserts an empty block) and, when asked, the terminator.
  std::vector<uint8_t> Stream(std::vector<uint32_t> BlockSizes = {255}, bool Terminator = true) const {
    const std::vector<uint8_t> data = DataBytes();
    std::vector<uint8_t> out{static_cast<uint8_t>(FMinCodeSize)};
    size_t at = 0, block = 0;
    while (at < data.size()) {
      const uint32_t wanted = BlockSizes[std::min(block++, BlockSizes.size() - 1)];
      const size_t n = std::min<size_t>(wanted, data.size() - at);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
      at += n;
    }
    if (Terminator) out.push_back(0);
    return out;
  }

 private:
  void ResetWidth() {
    FWidth = FMinCodeSize + 1;
    FNextFree = (1u << FMinCodeSize) + 2;
    FFirst = true;
  }

  uint32_t FMinCodeSize;
  uint32_t FWidth = 0;
  uint32_t FNextFree = 0;
  bool FFirst = true;
  std::vector<uint8_t> FBits;
};

}  // namespace lzwtest
