/*
 * Codes gather in one growing buffer; full blocks are cut from its front and the remainder slides
 * down, leaving FUsed as the write position. Reserve must come before cursor writes, which check
 * no bounds.
 */
#include "lzw/CodePacker.h"

#include <algorithm>

namespace {
// Each code adds at most 12 bits; the cursor stores 8 bytes at a time.
constexpr size_t BytesPerCode = 2;
constexpr size_t StoreOverrun = 8;
}  // namespace

void TCodePacker::Reserve(size_t Codes) {
  const size_t needed = FUsed + Codes * BytesPerCode + StoreOverrun;
  // A resize may move the buffer, so a cursor taken before it must not be used afterwards.
  if (needed > FBytes.size()) FBytes.resize(std::max(needed, FBytes.size() * 2));
}

void TCodePacker::WriteBlock(const uint8_t* Data, size_t Count) {
  uint8_t block[1 + BlockBytes];
  block[0] = static_cast<uint8_t>(Count);
  std::memcpy(block + 1, Data, Count);
  FDest->Write(block, 1 + Count);
}

void TCodePacker::WriteFullBlocks() {
  if (FDest == nullptr) return;
  size_t at = 0;
  for (; at + BlockBytes <= FUsed; at += BlockBytes) WriteBlock(FBytes.data() + at, BlockBytes);
  // With 600 bytes used, two blocks go out and the last 90 bytes move to the front.
  if (at > 0) {
    std::memmove(FBytes.data(), FBytes.data() + at, FUsed - at);
    FUsed -= at;
  }
}

void TCodePacker::Finish() {
  if (FBitCount > 0) {
    Reserve(1);
    FBytes[FUsed++] = static_cast<uint8_t>(FBits);
    FBits = 0;
    FBitCount = 0;
  }
  WriteFullBlocks();
  if (FUsed > 0) WriteBlock(FBytes.data(), FUsed);
  FUsed = 0;
  const uint8_t terminator = 0;
  FDest->Write(&terminator, 1);
}

std::vector<uint8_t> TCodePacker::TakeBits(uint64_t& BitCount) {
  // Counted before the partial byte is stored: 3 bytes and 5 pending bits give 29.
  BitCount = uint64_t{FUsed} * 8 + FBitCount;
  if (FBitCount > 0) {
    Reserve(1);
    FBytes[FUsed++] = static_cast<uint8_t>(FBits);
  }
  FBytes.resize(FUsed);
  FUsed = 0;
  FBits = 0;
  FBitCount = 0;
  return std::move(FBytes);
}
