#include "lzw/CodeStream.h"

#include <algorithm>

#include "platform/classes/Stream.h"

namespace {
// A buffer grown beyond this by one large frame is given back afterwards.
constexpr size_t KeptBytes = size_t{16} << 20;
}

TCodeStream::TCodeStream(TStream& Source) {
  FStart = Source.Position();
  FEnd = Source.Size();
  const int64_t count = FEnd > FStart ? FEnd - FStart : 0;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Source)) {
    Map(memory->Memory() + FStart, count);
  } else {
    FBuffers->Copy.resize(static_cast<size_t>(count));
    Source.ReadBuffer(FBuffers->Copy.data(), count);
    Map(FBuffers->Copy.data(), count);
    Source.SetPosition(FStart);
  }
}

TCodeStream::~TCodeStream() {
  if (FBuffers->Copy.capacity() > KeptBytes) FBuffers->Copy = {};
}

void TCodeStream::Map(const uint8_t* Bytes, int64_t Count) {
  FBytes = Bytes;
  FCount = static_cast<size_t>(Count);
  FBlocks.clear();
  int64_t offset = 0;
  uint64_t bits = 0;
  while (offset < Count) {
    const int64_t length = Bytes[offset];
    if (offset + 1 + length > Count) {
      FEndsInShortBlock = true;
      break;
    }
    bits += static_cast<uint64_t>(length) * 8;
    FBlocks.push_back({bits, FStart + offset + 1 + length, static_cast<size_t>(offset + 1)});
    offset += 1 + length;
  }
  FTotalBits = bits;
}

TCodeStream::TWindow TCodeStream::WindowAt(uint64_t Bit) {
  while (FWindowBlock < FBlocks.size() && FBlocks[FWindowBlock].Bits <= Bit) ++FWindowBlock;
  if (FWindowBlock == FBlocks.size()) return {FBytes, 0};
  const TBlockEnd& block = FBlocks[FWindowBlock];
  const uint64_t startByte = FWindowBlock == 0 ? 0 : FBlocks[FWindowBlock - 1].Bits / 8;
  // Base[startByte] is the block's first data byte
  const uint8_t* base = FBytes + block.Data - startByte;
  // an 8-byte load at Base[j] stays inside the source while Data + (j - startByte) + 8 <= FCount
  const uint64_t loadable = FCount >= block.Data + 8 ? (FCount - block.Data - 8 + 1 + startByte) * 8 : 0;
  return {base, std::min(block.Bits, loadable)};
}

uint8_t TCodeStream::DataByte(uint64_t Index) {
  if (Index * 8 >= FTotalBits) return 0;
  // a read gathers a few bytes ahead, so the next one may start a block back
  while (FByteBlock > 0 && FBlocks[FByteBlock - 1].Bits > Index * 8) --FByteBlock;
  while (FBlocks[FByteBlock].Bits <= Index * 8) ++FByteBlock;
  const uint64_t startByte = FByteBlock == 0 ? 0 : FBlocks[FByteBlock - 1].Bits / 8;
  return FBytes[FBlocks[FByteBlock].Data + (Index - startByte)];
}

uint32_t TCodeStream::ReadAcross(uint64_t Bit) {
  const uint64_t first = Bit >> 3;
  const uint32_t value = DataByte(first) | DataByte(first + 1) << 8 | DataByte(first + 2) << 16 |
                         static_cast<uint32_t>(DataByte(first + 3)) << 24;
  return value >> (Bit & 7);
}

int64_t TCodeStream::PositionHolding(uint64_t EndBit) {
  if (EndBit == 0) return FStart;
  while (FCursor < FBlocks.size() && FBlocks[FCursor].Bits < EndBit) ++FCursor;
  return FCursor < FBlocks.size() ? FBlocks[FCursor].Source : FEnd;
}
