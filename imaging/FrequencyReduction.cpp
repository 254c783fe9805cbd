#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/PixelFormats.h"
#include "imaging/ReductionMethods.h"

namespace {

constexpr int MaxEntries = 2049;
// Four slots an entry at most: probes stay short. Where an entry sits never
// changes the entries, their order or their counts.
constexpr int HashBits = 13;
constexpr int HashSlots = 1 << HashBits;
constexpr int16_t EmptySlot = -1;

struct TColorEntry {
  uint8_t Blue, Green, Red;
  uint32_t Count;
  uint8_t ColorIndex;
};

// A masked colour as one word, red in the high byte: one comparison per probe.
using TColorKey = uint32_t;

constexpr TColorKey KeyOf(uint8_t Red, uint8_t Green, uint8_t Blue) {
  return static_cast<TColorKey>(Red) << 16 | static_cast<TColorKey>(Green) << 8 | Blue;
}

// Once the masks leave at most 16 bits, every masked colour has a place of
// its own in a direct table, which finds entries without probing. Entries,
// their order and their counts are the same either way.
constexpr int DirectBits = 16;

int BitsOf(uint8_t Mask) {
  int bits = 0;
  for (; Mask != 0; Mask = static_cast<uint8_t>(Mask << 1)) ++bits;
  return bits;
}

// The counting table: entries in order of first appearance, found through an
// open-addressing hash probed upward.
class TFrequencyTable {
 public:
  uint8_t RedMask = 255, GreenMask = 255, BlueMask = 255;

  void Clear() {
    FCount = 0;
    const int red = BitsOf(RedMask), green = BitsOf(GreenMask), blue = BitsOf(BlueMask);
    FDirect = red + green + blue <= DirectBits;
    if (FDirect) {
      FRedShift = 8 - red - green - blue + 16;  // red's top bit lands at bit (bits - 1)
      FGreenShift = 8 - green - blue + 8;
      FBlueShift = 8 - blue;
      std::fill_n(FDirectSlots, size_t{1} << (red + green + blue), EmptySlot);
    } else {
      std::fill(std::begin(FSlots), std::end(FSlots), EmptySlot);
      std::fill(std::begin(FSlotKeys), std::end(FSlotKeys), EmptyKey);
    }
  }

  int Count() const { return FCount; }
  TColorEntry& Entry(int Index) { return FEntries[Index]; }

  struct TMasks {
    uint8_t Red, Green, Blue;
  };
  TMasks Masks() const { return {RedMask, GreenMask, BlueMask}; }
  void SetMasks(const TMasks& Masks) {
    RedMask = Masks.Red, GreenMask = Masks.Green, BlueMask = Masks.Blue;
  }

  // The masks leave at most 16 bits: every masked colour has a direct slot.
  bool DirectLevel() const { return BitsOf(RedMask) + BitsOf(GreenMask) + BitsOf(BlueMask) <= DirectBits; }
  // At a direct level, after Clear: the slot number of a masked colour.
  uint32_t DirectSlot(TColorKey Key) const { return DirectIndex(Key); }
  TColorKey Masked(TColorKey Key) const { return Key & KeyOf(RedMask, GreenMask, BlueMask); }

  // Entries counted elsewhere, in order of first appearance, at most 2049.
  void Take(const std::vector<std::pair<TColorKey, uint32_t>>& Counted) {
    Clear();
    for (const auto& [key, count] : Counted) {
      FEntries[FCount] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                          count, 0};
      FKeys[FCount] = key;
      SlotOf(key) = static_cast<int16_t>(FCount);
      ++FCount;
    }
  }

  TColorKey Masked(const uint8_t* Pixel) const {
    return KeyOf(Pixel[2] & RedMask, Pixel[1] & GreenMask, Pixel[0] & BlueMask);
  }

  // The slot holding Key, or the empty slot where it belongs.
  int16_t& SlotOf(TColorKey Key) {
    if (FDirect) return FDirectSlots[DirectIndex(Key)];
    const int slot = Probe(Key);
    if (FSlots[slot] == EmptySlot) FSlotKeys[slot] = Key;
    return FSlots[slot];
  }
  int16_t SlotOf(TColorKey Key) const { return FDirect ? FDirectSlots[DirectIndex(Key)] : FSlots[Probe(Key)]; }

  // The entry counting Key after one more pixel of it; -1 when Key would be
  // entry number 2050.
  int Add(TColorKey Key) {
    int16_t& slot = SlotOf(Key);
    if (slot != EmptySlot) {
      ++FEntries[slot].Count;
      return slot;
    }
    if (FCount == MaxEntries) return -1;
    FEntries[FCount] = {static_cast<uint8_t>(Key), static_cast<uint8_t>(Key >> 8), static_cast<uint8_t>(Key >> 16), 1, 0};
    FKeys[FCount] = Key;
    slot = static_cast<int16_t>(FCount);
    return FCount++;
  }

  const TColorEntry& Find(TColorKey Key) const { return FEntries[SlotOf(Key)]; }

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
  // A multiplicative hash spreads every family of colours (ramps of one
  // channel, colours whose channel sums share factors) over the slots.
  int Probe(TColorKey Key) const {
    int slot = static_cast<int>((Key * 0x9E3779B1u) >> (32 - HashBits));
    for (TColorKey k; (k = FSlotKeys[slot]) != Key && k != EmptyKey;) slot = (slot + 1) & (HashSlots - 1);
    return slot;
  }

  // The kept bits of the three channels side by side.
  uint32_t DirectIndex(TColorKey Key) const {
    return ((Key & 0xFF0000) >> FRedShift) | ((Key & 0xFF00) >> FGreenShift) | ((Key & 0xFF) >> FBlueShift);
  }

  int FCount = 0;
  TColorEntry FEntries[MaxEntries];
  TColorKey FKeys[MaxEntries];
  int16_t FSlots[HashSlots];
  // Each slot's colour beside it, so a probe reads one word.
  static constexpr TColorKey EmptyKey = ~TColorKey{0};
  TColorKey FSlotKeys[HashSlots];
  bool FDirect = false;
  int FRedShift = 0, FGreenShift = 0, FBlueShift = 0;
  int16_t FDirectSlots[1 << DirectBits];
};

bool CountColors(TFrequencyTable& Table, int32_t Width, int32_t Height, const uint8_t* Buffer) {
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  Table.Clear();
  // Neighbours often share a masked colour; the last entry is counted again
  // without a probe.
  TColorKey lastKey = 0;
  int lastEntry = -1;
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < Width; ++x, pixel += 3) {
      const TColorKey key = Table.Masked(pixel);
      if (lastEntry >= 0 && key == lastKey) {
        ++Table.Entry(lastEntry).Count;
        continue;
      }
      lastEntry = Table.Add(key);
      if (lastEntry < 0) return false;
      lastKey = key;
    }
  }
  return true;
}

using TCounted = std::vector<std::pair<TColorKey, uint32_t>>;

// Every masked colour of the picture at the table's masks (a level of at most
// 16 bits) with its pixel count, in order of first appearance.
TCounted CountAll(TFrequencyTable& Table, int32_t Width, int32_t Height, const uint8_t* Buffer) {
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  Table.Clear();
  std::vector<uint32_t> count(size_t{1} << DirectBits, 0);
  std::vector<std::pair<TColorKey, uint32_t>> seen;   // colour and slot, in order of first appearance
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < Width; ++x, pixel += 3) {
      const TColorKey key = Table.Masked(pixel);
      const uint32_t slot = Table.DirectSlot(key);
      if (count[slot]++ == 0) [[unlikely]]
        seen.push_back({key, slot});
    }
  }
  TCounted counted;
  counted.reserve(seen.size());
  for (const auto& [key, slot] : seen) counted.push_back({key, count[slot]});
  return counted;
}

// The counts one bit coarser (the table's masks after DropOneBit): a coarser
// colour first appears where the first of the colours it merges did, and its
// count is theirs added up, so entries, order and counts are those a fresh
// scan of the picture would give.
TCounted Merged(TFrequencyTable& Table, const TCounted& Counted, std::vector<int32_t>& Position) {
  Table.Clear();
  std::fill(Position.begin(), Position.end(), -1);
  TCounted merged;
  for (const auto& [key, count] : Counted) {
    const TColorKey coarse = Table.Masked(key);
    int32_t& at = Position[Table.DirectSlot(coarse)];
    if (at < 0) {
      at = static_cast<int32_t>(merged.size());
      merged.push_back({coarse, 0});
    }
    merged[static_cast<size_t>(at)].second += count;
  }
  return merged;
}

// The attempts from full precision down, as the method reads, but each level
// that leaves at most 16 bits counted once and merged downwards. A finer level
// has at least as many colours as a coarser one, so when the first such level
// already holds too many, no finer attempt can fit and none is made.
void CountToFit(TFrequencyTable& Table, int32_t Width, int32_t Height, const uint8_t* Buffer) {
  const TFrequencyTable::TMasks full = Table.Masks();
  while (!Table.DirectLevel()) Table.DropOneBit();
  std::vector<int32_t> position(size_t{1} << DirectBits);
  TCounted counted = CountAll(Table, Width, Height, Buffer);
  if (counted.size() <= static_cast<size_t>(MaxEntries)) {
    // a finer level may fit as well: those attempts as the method makes them
    Table.SetMasks(full);
    for (; !Table.DirectLevel(); Table.DropOneBit())
      if (CountColors(Table, Width, Height, Buffer)) return;
  }
  while (counted.size() > static_cast<size_t>(MaxEntries)) {
    Table.DropOneBit();
    counted = Merged(Table, counted, position);
  }
  Table.Take(counted);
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

// With a direct table each slot's colour index is laid out first, so a pixel
// takes one lookup.
void WriteIndicesDirect(TFrequencyTable& Table, int32_t Width, int32_t Height, uint8_t* Buffer) {
  const uint32_t sourceRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  const uint32_t targetRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  std::vector<uint8_t> indexOf(size_t{1} << DirectBits, 0);
  for (int e = 0; e < Table.Count(); ++e) {
    const TColorEntry& entry = Table.Entry(e);
    indexOf[Table.DirectSlot(KeyOf(entry.Red, entry.Green, entry.Blue))] = entry.ColorIndex;
  }
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * sourceRowBytes;
    uint8_t* target = Buffer + static_cast<size_t>(y) * targetRowBytes;
    for (int32_t x = 0; x < Width; ++x, pixel += 3) target[x] = indexOf[Table.DirectSlot(Table.Masked(pixel))];
  }
}

void WriteIndices(TFrequencyTable& Table, int32_t Width, int32_t Height, uint8_t* Buffer) {
  if (Table.DirectLevel()) return WriteIndicesDirect(Table, Width, Height, Buffer);
  const uint32_t sourceRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 24);
  const uint32_t targetRowBytes = DIBRowBytes(static_cast<uint32_t>(Width) * 8);
  TColorKey lastKey = 0;
  int lastIndex = -1;
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* pixel = Buffer + static_cast<size_t>(y) * sourceRowBytes;
    uint8_t* target = Buffer + static_cast<size_t>(y) * targetRowBytes;
    for (int32_t x = 0; x < Width; ++x, pixel += 3) {
      const TColorKey key = Table.Masked(pixel);
      if (lastIndex < 0 || key != lastKey) {
        lastKey = key;
        lastIndex = Table.Find(key).ColorIndex;
      }
      target[x] = static_cast<uint8_t>(lastIndex);
    }
  }
}

}  // namespace

void ReduceByFrequency(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable,
                       int Colors) {
  auto table = std::make_unique<TFrequencyTable>();
  // Ends at the latest when all masks are 0: every pixel then has one colour.
  CountToFit(*table, Width, Height, Buffer);
  ChooseColorTable(*table, ColorTable, Colors);
  MapUnchosenToNearest(*table, ColorTable, Colors);
  WriteIndices(*table, Width, Height, Buffer);
}
