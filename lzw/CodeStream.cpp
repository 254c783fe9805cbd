/*
 * Strips the length bytes from the sub-block chain, noting for each block the data bits so far and
 * the source position behind it. PositionHolding searches these notes with a cursor that only
 * moves forward.
 */
#include "lzw/CodeStream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t ReadAheadPadding = 8;
// A buffer grown beyond this by one large frame is given back afterwards.
constexpr size_t KeptBytes = size_t{16} << 20;
}

TCodeStream::TCodeStream(const TByteSource& Source, size_t From) {
  From = std::min(From, Source.Bytes.size());
  FStart = Source.Offset + static_cast<int64_t>(From);
  FEnd = Source.End();
  Join(Source.Bytes.data() + From, Source.Bytes.size() - From);
}

TCodeStream::~TCodeStream() {
  if (FData.capacity() > KeptBytes) FData = {};
}

void TCodeStream::Join(const uint8_t* Bytes, size_t Count) {
  FData.clear();
  FBlocks.clear();
  FData.reserve(Count + ReadAheadPadding);
  size_t offset = 0;
  while (offset < Count) {
    const size_t length = Bytes[offset];
    // None of a cut block's bytes are joined, so a code needing them runs out of bits.
    if (offset + 1 + length > Count) {
      FEndsInShortBlock = true;
      break;
    }
    FData.insert(FData.end(), Bytes + offset + 1, Bytes + offset + 1 + length);
    offset += 1 + length;
    FBlocks.push_back({static_cast<uint64_t>(FData.size()) * 8, FStart + static_cast<int64_t>(offset)});
  }
  // Taken before the padding, which must not count as data.
  FTotalBits = static_cast<uint64_t>(FData.size()) * 8;
  FData.resize(FData.size() + ReadAheadPadding, 0);
}

// With blocks ending at bits 16 and 40, EndBit 16 gives the first, 17 the second, 41 FEnd.
int64_t TCodeStream::PositionHolding(uint64_t EndBit) {
  if (EndBit == 0) return FStart;
  while (FCursor < FBlocks.size() && FBlocks[FCursor].Bits < EndBit) ++FCursor;
  return FCursor < FBlocks.size() ? FBlocks[FCursor].Source : FEnd;
}
