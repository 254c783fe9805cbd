#include "lzw/IndexEncoder.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lzw/HashedEncoder.h"

namespace {

constexpr uint32_t Codes = 4096;
// Pixels a part holds at least, so that its thread and fresh table pay.
constexpr size_t PartPixels = size_t{1} << 18;
constexpr size_t MostParts = 8;
// Pixels fed at a time: the packer makes room for as many codes.
constexpr size_t FeedPixels = size_t{1} << 16;
constexpr size_t BlockBytes = 255;

// Pixels First to Last (exclusive) into Encoder.
template <TFullTableRule Rule>
void Feed(THashedEncoder<Rule>& Encoder, const TLzwIndices& Input, size_t First, size_t Last) {
  for (size_t At = First; At < Last; At += FeedPixels) {
    const size_t Count = std::min(FeedPixels, Last - At);
    if (Input.Free != nullptr)
      Encoder.Add(Input.Indices + At, Input.Free + At, Input.Alternative, Count);
    else
      Encoder.Add(Input.Indices + At, Count);
  }
}

// One part's packed codes: its bytes, the last perhaps partial, and its bits.
struct TPartBits {
  std::vector<uint8_t> Bytes;
  uint64_t BitCount = 0;
};

// The parts' bits one after another, least significant bit first.
std::vector<uint8_t> JoinedBits(const std::vector<TPartBits>& Parts) {
  size_t Total = 1;
  for (const TPartBits& Part : Parts) Total += Part.Bytes.size();
  std::vector<uint8_t> Joined;
  Joined.reserve(Total);
  uint32_t Pending = 0;  // bits of Joined's last byte still free
  for (const TPartBits& Part : Parts) {
    const size_t Whole = static_cast<size_t>(Part.BitCount / 8);
    const uint32_t Spare = static_cast<uint32_t>(Part.BitCount % 8);
    if (Pending == 0) {
      Joined.insert(Joined.end(), Part.Bytes.begin(), Part.Bytes.begin() + static_cast<ptrdiff_t>(Whole));
    } else {
      const uint32_t Used = 8 - Pending;
      for (size_t K = 0; K < Whole; ++K) {
        const uint8_t Byte = Part.Bytes[K];
        Joined.back() = static_cast<uint8_t>(Joined.back() | Byte << Used);
        Joined.push_back(static_cast<uint8_t>(Byte >> Pending));
      }
    }
    if (Spare > 0) {
      const uint8_t Bits = static_cast<uint8_t>(Part.Bytes[Whole] & ((1u << Spare) - 1));
      if (Pending == 0) {
        Joined.push_back(Bits);
        Pending = 8 - Spare;
      } else {
        const uint32_t Used = 8 - Pending;
        Joined.back() = static_cast<uint8_t>(Joined.back() | Bits << Used);
        if (Spare > Pending) {
          Joined.push_back(static_cast<uint8_t>(Bits >> Pending));
          Pending = 8 - (Spare - Pending);
        } else {
          Pending -= Spare;
        }
      }
    }
  }
  return Joined;
}

void WriteSubBlocks(TByteSink& Dest, const std::vector<uint8_t>& Bytes) {
  std::vector<uint8_t> Out;
  Out.reserve(Bytes.size() + Bytes.size() / BlockBytes + 2);
  for (size_t At = 0; At < Bytes.size(); At += BlockBytes) {
    const size_t Block = std::min(BlockBytes, Bytes.size() - At);
    Out.push_back(static_cast<uint8_t>(Block));
    Out.insert(Out.end(), Bytes.begin() + static_cast<ptrdiff_t>(At), Bytes.begin() + static_cast<ptrdiff_t>(At + Block));
  }
  Out.push_back(0);
  Dest.Write(Out.data(), Out.size());
}

// Part K of Parts: opened by a clear code when it is the first, closed by
// the end code when it is the last, else by a clear code, so the next part
// starts on a fresh table and initial width.
template <TFullTableRule Rule>
TPartBits EncodePart(const TLzwIndices& Input, size_t K, size_t Parts) {
  THashedEncoder<Rule> Encoder(nullptr, Input.MinCodeSize);
  if (K == 0) Encoder.Begin();
  Feed(Encoder, Input, Input.Count * K / Parts, Input.Count * (K + 1) / Parts);
  Encoder.Close(K + 1 == Parts ? Encoder.EndCode() : Encoder.ClearCode());
  TPartBits Part;
  Part.Bytes = Encoder.TakeBits(Part.BitCount);
  return Part;
}

template <TFullTableRule Rule>
void Encode(TByteSink& Dest, const TLzwIndices& Input) {
  const size_t Parts = std::clamp<size_t>(Input.Count / PartPixels, 1, MostParts);
  if (Parts == 1) {
    THashedEncoder<Rule> Encoder(&Dest, Input.MinCodeSize);
    Encoder.Begin();
    Feed(Encoder, Input, 0, Input.Count);
    Encoder.End();
    return;
  }
  // Each part's table is its thread's own; a part's failure is raised here.
  std::vector<TPartBits> Bits(Parts);
  std::vector<std::exception_ptr> Failures(Parts);
  const auto Part = [&Bits, &Failures, &Input, Parts](size_t K) {
    try {
      Bits[K] = EncodePart<Rule>(Input, K, Parts);
    } catch (...) {
      Failures[K] = std::current_exception();
    }
  };
  std::vector<std::thread> Helpers;
  for (size_t K = 1; K < Parts; ++K) Helpers.emplace_back(Part, K);
  Part(0);
  for (std::thread& Helper : Helpers) Helper.join();
  for (const std::exception_ptr& Failure : Failures)
    if (Failure) std::rethrow_exception(Failure);
  WriteSubBlocks(Dest, JoinedBits(Bits));
}

}  // namespace

bool TableCanFill(const TLzwIndices& Input) { return Input.Count + (size_t{1} << Input.MinCodeSize) + 2 > Codes; }

void EncodeIndices(TByteSink& Dest, const TLzwIndices& Input) {
  if (Input.MinCodeSize < 2 || Input.MinCodeSize > 8) throw std::invalid_argument("LZW minimum code size outside 2 to 8");
  const uint8_t CodeSize = static_cast<uint8_t>(Input.MinCodeSize);
  Dest.Write(&CodeSize, 1);
  switch (Input.FullTable) {
    case TFullTableRule::ClearAt4094: return Encode<TFullTableRule::ClearAt4094>(Dest, Input);
    case TFullTableRule::ClearWhenFull: return Encode<TFullTableRule::ClearWhenFull>(Dest, Input);
    case TFullTableRule::KeepWhilePays: return Encode<TFullTableRule::KeepWhilePays>(Dest, Input);
  }
}
