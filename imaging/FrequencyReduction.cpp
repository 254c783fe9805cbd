#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/PixelFormats.h"
#include "imaging/ReductionMethods.h"

namespace {

constexpr int MaxEntries = 2049;
constexpr int HashSlots = 5191;
constexpr int16_t EmptySlot = -1;

struct TColorEntry {
  uint8_t Blue, Green, Red;
  uint32_t Count;
  uint8_t ColorIndex;
};

struct TMaskedColor {
  uint8_t Red, Green, Blue;
};

// The counting table: entries in order of first appearance, found through an
// open-addressing hash probed upward.
class TFrequencyTable {
 public:
  uint8_t RedMask = 255, GreenMask = 255, BlueMask = 255;

  void Clear() {
    FCount = 0;
    std::fill(std::begin(FSlots), std::end(FSlots), EmptySlot);
  }

  int Count() const { return FCount; }
  TColorEntry& Entry(int Index) { return FEntries[Index]; }

  TMaskedColor Masked(const uint8_t* Pixel) const {
    return {static_cast<uint8_t>(Pixel[2] & RedMask), static_cast<uint8_t>(Pixel[1] & GreenMask),
            static_cast<uint8_t>(Pixel[0] & BlueMask)};
  }

  // The slot holding Color, or the empty slot where it belongs.
  int Probe(TMaskedColor Color) const {
    const uint32_t r = Color.Red, g = Color.Green, b = Color.Blue;
    int slot = static_cast<int>(((r + g) * (g + b) * (r + b)) % HashSlots);
    while (FSlots[slot] != EmptySlot) {
      const TColorEntry& e = FEntries[FSlots[slot]];
      if (e.Red == Color.Red && e.Green == Color.Green && e.Blue == Color.Blue) break;
      slot = slot == HashSlots - 1 ? 0 : slot + 1;
    }
    return slot;
  }

  // Counts one pixel; false when its colour would be entry number 2050.
  bool Add(TMaskedColor Color) {
    const int slot = Probe(Color);
    if (FSlots[slot] != EmptySlot) {
      ++FEntries[FSlots[slot]].Count;
      return true;
    }
    if (FCount == MaxEntries) return false;
    FEntries[FCount] = {Color.Blue, Color.Green, Color.Red, 1, 0};
    FSlots[slot] = static_cast<int16_t>(FCount++);
    return true;
  }

  const TColorEntry& Find(TMaskedColor Color) const { return FEntries[FSlots[Probe(Color)]]; }

  // One low bit off one mask: green when above red, else red when above blue,
  // else blue; from three full masks that is blue, red, green, blue...
  void DropOneBit() {
    if (GreenMask > RedMask)
      GreenMask = static_cast<uint8_t>(GreenMask * 2);
    else if (RedMask > BlueMask)
      RedMask = static_cast<uint8_t>(RedMask * 2);
    else
      BlueMask = static_cast<uint8_t>(BlueMask * 2);
  }

 private:
  int FCount = 0;
  TColorEntry FEntries[MaxEntries];
  int16_t FSlots[HashSlots];
};

bool CountColors(TFrequencyTable& Table, int32_t Width, int32_t Height, const uint8_t* Buffer) {
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  Table.Clear();
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < Width; ++x, pixel += 3)
      if (!Table.Add(Table.Masked(pixel))) return false;
  }
  return true;
}

void ChooseColorTable(TFrequencyTable& Table, RGBQUAD* ColorTable, int Colors) {
  int chosen = 0;
  for (; chosen < Colors && chosen < Table.Count(); ++chosen) {
    int best = 0;
    for (int e = 1; e < Table.Count(); ++e)
      if (Table.Entry(e).Count > Table.Entry(best).Count) best = e;
    TColorEntry& entry = Table.Entry(best);
    entry.ColorIndex = static_cast<uint8_t>(chosen);
    entry.Count = 0;
    ColorTable[chosen] = {entry.Blue, entry.Green, entry.Red, 0};
  }
  for (int i = chosen; i < 256; ++i) ColorTable[i] = {128, 128, 128, 0};
}

void MapUnchosenToNearest(TFrequencyTable& Table, const RGBQUAD* ColorTable, int Colors) {
  for (int e = 0; e < Table.Count(); ++e) {
    TColorEntry& entry = Table.Entry(e);
    if (entry.Count == 0) continue;
    int best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int k = 0; k < Colors; ++k) {
      const int32_t dr = entry.Red - ColorTable[k].rgbRed;
      const int32_t dg = entry.Green - ColorTable[k].rgbGreen;
      const int32_t db = entry.Blue - ColorTable[k].rgbBlue;
      const int32_t distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = k;
      }
    }
    entry.ColorIndex = static_cast<uint8_t>(best);
  }
}

void WriteIndices(const TFrequencyTable& Table, int32_t Width, int32_t Height, uint8_t* Buffer) {
  const uint32_t sourceRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  const uint32_t targetRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * sourceRowBytes;
    uint8_t* target = Buffer + static_cast<size_t>(y) * targetRowBytes;
    // Photographs repeat their neighbour's colour often; one remembered
    // lookup saves most of the probes.
    bool haveLast = false;
    TMaskedColor last{};
    uint8_t lastIndex = 0;
    for (int32_t x = 0; x < Width; ++x, pixel += 3) {
      const TMaskedColor color = Table.Masked(pixel);
      if (!haveLast || color.Red != last.Red || color.Green != last.Green || color.Blue != last.Blue) {
        last = color;
        lastIndex = Table.Find(color).ColorIndex;
        haveLast = true;
      }
      target[x] = lastIndex;
    }
  }
}

}  // namespace

void ReduceByFrequency(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable,
                       int Colors) {
  auto table = std::make_unique<TFrequencyTable>();
  // Ends at the latest when all masks are 0: every pixel then has one colour.
  while (!CountColors(*table, Width, Height, Buffer)) table->DropOneBit();
  ChooseColorTable(*table, ColorTable, Colors);
  MapUnchosenToNearest(*table, ColorTable, Colors);
  WriteIndices(*table, Width, Height, Buffer);
}
