#include "tools/plumavex-gif/LzwCodes.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr uint32_t MaxCodes = 4096;
// Pixels over which a full table's rate is measured.
constexpr size_t StretchPixels = 2048;

// Codes least significant bit first, cut into sub-blocks of 255 bytes.
class TCodeSink {
 public:
  explicit TCodeSink(std::vector<uint8_t>& Out) : FOut(Out) {}
  void Put(uint32_t Code, uint32_t Width) {
    FBits |= static_cast<uint64_t>(Code) << FCount;
    FCount += Width;
    while (FCount >= 8) {
      Byte(static_cast<uint8_t>(FBits));
      FBits >>= 8;
      FCount -= 8;
    }
  }
  void Finish() {
    if (FCount > 0) Byte(static_cast<uint8_t>(FBits));
    if (FBlock > 0) Flush();
    FOut.push_back(0);
  }

 private:
  void Byte(uint8_t Value) {
    FPending[FBlock++] = Value;
    if (FBlock == 255) Flush();
  }
  void Flush() {
    FOut.push_back(static_cast<uint8_t>(FBlock));
    FOut.insert(FOut.end(), FPending, FPending + FBlock);
    FBlock = 0;
  }
  std::vector<uint8_t>& FOut;
  uint64_t FBits = 0;
  uint32_t FCount = 0;
  uint8_t FPending[255];
  uint32_t FBlock = 0;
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

// Code widths grow where giflib's encoder grows them, which every decoder
// reads. A full table is kept, as gifsicle keeps it, while its strings still
// compress as well as they did while it filled; once a stretch of pixels
// costs more bits than that, a clear code starts a new table.
std::vector<uint8_t> LzwCompress(const TLzwInput& Input) {
  std::vector<uint8_t> Out;
  Out.reserve(Input.Count / 2 + 16);
  Out.push_back(static_cast<uint8_t>(Input.MinCodeSize));
  TCodeSink Sink(Out);
  const uint32_t Clear = 1u << Input.MinCodeSize;
  const uint32_t End = Clear + 1;
  const uint8_t Mask = static_cast<uint8_t>((1u << Input.MinCodeSize) - 1);
  uint32_t Next = Clear + 2;
  uint32_t Width = static_cast<uint32_t>(Input.MinCodeSize) + 1;
  static thread_local TStringTable Table;
  Table.Clear();
  Table.SetPixelBits(Input.MinCodeSize);
  uint64_t RunBits = 0;       // since the last clear
  size_t RunStart = 0;        // the pixel the table's run began at
  double FullRate = 0;        // bits a pixel while the table filled
  uint64_t StretchBits = 0;
  size_t StretchStart = 0;
  const auto Emit = [&](uint32_t Code) {
    Sink.Put(Code, Width);
    RunBits += Width;
    StretchBits += Width;
    if (Next >= (1u << Width) && Width < 12) ++Width;
  };
  Emit(Clear);
  if (Input.Count == 0) {
    Emit(End);
    Sink.Finish();
    return Out;
  }
  const bool MayChoose = Input.Free != nullptr;
  const uint8_t Alternative = static_cast<uint8_t>(Input.Alternative & Mask);
  uint32_t Prefix = MayChoose && Input.Free[0] ? Alternative : (Input.Indices[0] & Mask);
  for (size_t I = 1; I < Input.Count; ++I) {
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
  Emit(End);
  Sink.Finish();
  return Out;
}
