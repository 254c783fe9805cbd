#include "tools/plumavex-gif/LzwCodes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace {

constexpr uint32_t MaxCodes = 4096;
// Pixels over which a full table's rate is measured.
constexpr size_t StretchPixels = 2048;

// Codes least significant bit first, packed into bytes.
class TCodeSink {
 public:
  void Put(uint32_t Code, uint32_t Width) {
    FBits |= static_cast<uint64_t>(Code) << FCount;
    FCount += Width;
    while (FCount >= 8) {
      FBytes.push_back(static_cast<uint8_t>(FBits));
      FBits >>= 8;
      FCount -= 8;
    }
  }
  // The whole bytes, and the bits of the last, partial one.
  const std::vector<uint8_t>& Bytes() const { return FBytes; }
  uint32_t SpareBits() const { return FCount; }
  uint8_t Spare() const { return static_cast<uint8_t>(FBits); }
  void Reserve(size_t Bytes) { FBytes.reserve(Bytes); }

 private:
  std::vector<uint8_t> FBytes;
  uint64_t FBits = 0;
  uint32_t FCount = 0;
};

// The string table as a dense child array: entry (code, pixel) holds the code
// of that string plus one pixel, 0 for none. Rows are as wide as the code
// size's pixels, so small tables stay in cache; only the entries set are
// cleared.
class TStringTable {
 public:
  // Zeroed by the system page by page as it is touched: a small frame's
  // table costs only the pages it uses.
  TStringTable() : FChild(static_cast<uint16_t*>(std::calloc(MaxCodes * 256, sizeof(uint16_t)))) {
    if (!FChild) throw std::bad_alloc();
    FSet.reserve(MaxCodes);
  }
  void SetPixelBits(int Bits) { FShift = Bits; }
  uint16_t Find(uint32_t Prefix, uint8_t Pixel) const { return FChild.get()[Prefix << FShift | Pixel]; }
  void Add(uint32_t Prefix, uint8_t Pixel, uint16_t Code) {
    FChild.get()[Prefix << FShift | Pixel] = Code;
    FSet.push_back(Prefix << FShift | Pixel);
  }
  void Clear() {
    for (uint32_t Slot : FSet) FChild.get()[Slot] = 0;
    FSet.clear();
  }

 private:
  struct TFree {
    void operator()(uint16_t* P) const { std::free(P); }
  };
  std::unique_ptr<uint16_t, TFree> FChild;
  std::vector<uint32_t> FSet;
  int FShift = 8;
};

}  // namespace

bool TableCanFill(const TLzwInput& Input) { return Input.Count + (1u << Input.MinCodeSize) + 2 > MaxCodes; }

namespace {

// Pixels a part encoded on a thread of its own holds at least: its fresh
// table costs a few hundred bytes.
constexpr size_t PartPixelsAThread = 1 << 20;

// Code widths grow where giflib's encoder grows them, which every decoder
// reads. A full table is kept, as gifsicle keeps it, while its strings still
// compress as well as they did while it filled; once a stretch of pixels
// costs more bits than that, a clear code starts a new table. Pixels First
// to Last (exclusive, at least one) go into Sink, opened by a clear code at
// the first pixel and closed by the end code at the last, else by a clear
// code, so the next part starts on a fresh table and initial width.
void CompressPart(const TLzwInput& Input, size_t First, size_t Last, TCodeSink& Sink) {
  const uint32_t Clear = 1u << Input.MinCodeSize;
  const uint32_t End = Clear + 1;
  const uint8_t Mask = static_cast<uint8_t>((1u << Input.MinCodeSize) - 1);
  uint32_t Next = Clear + 2;
  uint32_t Width = static_cast<uint32_t>(Input.MinCodeSize) + 1;
  static thread_local TStringTable Table;
  Table.Clear();
  Table.SetPixelBits(Input.MinCodeSize);
  uint64_t RunBits = 0;       // since the last clear
  size_t RunStart = First;    // the pixel the table's run began at
  double FullRate = 0;        // bits a pixel while the table filled
  uint64_t StretchBits = 0;
  size_t StretchStart = First;
  const auto Emit = [&](uint32_t Code) {
    Sink.Put(Code, Width);
    RunBits += Width;
    StretchBits += Width;
    if (Next >= (1u << Width) && Width < 12) ++Width;
  };
  if (First == 0) Emit(Clear);
  const bool MayChoose = Input.Free != nullptr;
  const uint8_t Alternative = static_cast<uint8_t>(Input.Alternative & Mask);
  uint32_t Prefix = MayChoose && Input.Free[First] ? Alternative : (Input.Indices[First] & Mask);
  for (size_t I = First + 1; I < Last; ++I) {
    uint8_t Pixel = Input.Indices[I] & Mask;
    const bool Free = MayChoose && Input.Free[I];
    uint16_t Found = Table.Find(Prefix, Pixel);
    if (Free) {
      const uint16_t Other = Table.Find(Prefix, Alternative);
      if (Found == 0 || Other != 0) {
        Found = Other;
        Pixel = Alternative;
      }
    }
    if (Found != 0) {
      Prefix = Found;
      continue;
    }
    Emit(Prefix);
    if (Next < MaxCodes) {
      Table.Add(Prefix, Pixel, static_cast<uint16_t>(Next++));
      if (Next == MaxCodes) {
        FullRate = static_cast<double>(RunBits) / static_cast<double>(I - RunStart);
        StretchBits = 0;
        StretchStart = I;
      }
    } else if (Input.ClearWhenFull) {
      Emit(Clear);
      Table.Clear();
      Next = Clear + 2;
      Width = static_cast<uint32_t>(Input.MinCodeSize) + 1;
    } else if (I - StretchStart >= StretchPixels) {
      const double Rate = static_cast<double>(StretchBits) / static_cast<double>(I - StretchStart);
      StretchBits = 0;
      StretchStart = I;
      if (Rate > FullRate) {
        Emit(Clear);
        Table.Clear();
        Next = Clear + 2;
        Width = static_cast<uint32_t>(Input.MinCodeSize) + 1;
        RunBits = 0;
        RunStart = I;
      }
    }
    Prefix = Pixel;
  }
  Emit(Prefix);
  Emit(Last == Input.Count ? End : Clear);
}

// The parts' bits one after another, cut into sub-blocks of 255 bytes
// after the minimum code size byte, and the terminator.
std::vector<uint8_t> DataSubBlocks(int MinCodeSize, const std::vector<TCodeSink>& Sinks) {
  size_t Total = 1;
  for (const TCodeSink& Sink : Sinks) Total += Sink.Bytes().size() + 1;
  std::vector<uint8_t> Joined;
  Joined.reserve(Total);
  uint32_t Used = 0;  // bits of Joined's last byte already taken
  const auto Append = [&](uint8_t Value, uint32_t Bits) {
    if (Used == 0) {
      Joined.push_back(Value);
    } else {
      Joined.back() = static_cast<uint8_t>(Joined.back() | Value << Used);
      if (Used + Bits > 8) Joined.push_back(static_cast<uint8_t>(Value >> (8 - Used)));
    }
    Used = (Used + Bits) % 8;
  };
  for (const TCodeSink& Sink : Sinks) {
    if (Used == 0) {
      Joined.insert(Joined.end(), Sink.Bytes().begin(), Sink.Bytes().end());
    } else {
      for (uint8_t Byte : Sink.Bytes()) Append(Byte, 8);
    }
    if (Sink.SpareBits() > 0) Append(Sink.Spare(), Sink.SpareBits());
  }
  std::vector<uint8_t> Out;
  Out.reserve(Joined.size() + Joined.size() / 255 + 3);
  Out.push_back(static_cast<uint8_t>(MinCodeSize));
  for (size_t At = 0; At < Joined.size(); At += 255) {
    const size_t Block = std::min<size_t>(255, Joined.size() - At);
    Out.push_back(static_cast<uint8_t>(Block));
    Out.insert(Out.end(), Joined.begin() + static_cast<ptrdiff_t>(At), Joined.begin() + static_cast<ptrdiff_t>(At + Block));
  }
  Out.push_back(0);
  return Out;
}

}  // namespace

// A large frame is cut into parts encoded side by side, each on a fresh
// table. How many follows from the frame alone, never from the machine, so
// that one input gives the same file everywhere.
std::vector<uint8_t> LzwCompress(const TLzwInput& Input) {
  if (Input.Count == 0) {
    std::vector<TCodeSink> Sinks(1);
    const uint32_t Clear = 1u << Input.MinCodeSize;
    const uint32_t Width = static_cast<uint32_t>(Input.MinCodeSize) + 1;
    Sinks[0].Put(Clear, Width);
    Sinks[0].Put(Clear + 1, Width);
    return DataSubBlocks(Input.MinCodeSize, Sinks);
  }
  const size_t Parts = std::clamp<size_t>(Input.Count / PartPixelsAThread, 1, 4);
  std::vector<TCodeSink> Sinks(Parts);
  const auto Encode = [&](size_t K) {
    const size_t First = Input.Count * K / Parts;
    const size_t Last = Input.Count * (K + 1) / Parts;
    Sinks[K].Reserve((Last - First) / 2 + 16);
    CompressPart(Input, First, Last, Sinks[K]);
  };
  std::vector<std::thread> Helpers;
  for (size_t K = 1; K < Parts; ++K) Helpers.emplace_back(Encode, K);
  Encode(0);
  for (std::thread& Helper : Helpers) Helper.join();
  return DataSubBlocks(Input.MinCodeSize, Sinks);
}
