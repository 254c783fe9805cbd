#include "lzw/CodeStream.h"

#include <cstring>

#include "platform/classes/Stream.h"

namespace {
constexpr size_t ReadAheadPadding = 8;
// A buffer grown beyond this by one large frame is given back afterwards.
constexpr size_t KeptBytes = size_t{16} << 20;
}

TCodeStream::TCodeStream(TStream& Source) {
  FStart = Source.Position();
  FEnd = Source.Size();
  const int64_t count = FEnd > FStart ? FEnd - FStart : 0;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Source)) {
    Join(memory->Memory() + FStart, count);
  } else {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    Source.ReadBuffer(bytes.data(), count);
    Join(bytes.data(), count);
    Source.SetPosition(FStart);
  }
}

TCodeStream::~TCodeStream() {
  if (FData.capacity() > KeptBytes) FData = {};
}

void TCodeStream::Join(const uint8_t* Bytes, int64_t Count) {
  FData.clear();
  FBlocks.clear();
  FData.reserve(static_cast<size_t>(Count) + ReadAheadPadding);
  int64_t offset = 0;
  while (offset < Count) {
    const int64_t length = Bytes[offset];
    if (offset + 1 + length > Count) {
      FEndsInShortBlock = true;
      break;
    }
    FData.insert(FData.end(), Bytes + offset + 1, Bytes + offset + 1 + length);
    offset += 1 + length;
    FBlocks.push_back({static_cast<uint64_t>(FData.size()) * 8, FStart + offset});
  }
  FTotalBits = static_cast<uint64_t>(FData.size()) * 8;
  FData.resize(FData.size() + ReadAheadPadding, 0);
}

int64_t TCodeStream::PositionHolding(uint64_t EndBit) {
  if (EndBit == 0) return FStart;
  while (FCursor < FBlocks.size() && FBlocks[FCursor].Bits < EndBit) ++FCursor;
  return FCursor < FBlocks.size() ? FBlocks[FCursor].Source : FEnd;
}
