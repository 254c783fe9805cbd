#pragma once
// Screen colours (never 0) to small numbers, by open addressing: the
// optimiser looks up every pixel of every frame, where a node-based map
// would dominate the run.
#include <cstdint>
#include <vector>

class TColorIndex {
 public:
  static constexpr uint32_t Missing = 0xFFFFFFFF;

  TColorIndex() : FKeys(64, 0), FValues(64, 0) {}
  uint32_t Find(uint32_t Key) const {
    for (size_t Slot = Hash(Key);; Slot = (Slot + 1) & (FKeys.size() - 1)) {
      if (FKeys[Slot] == Key) return FValues[Slot];
      if (FKeys[Slot] == 0) return Missing;
    }
  }
  // Adds Key with Value unless it is there; the value it holds.
  uint32_t Insert(uint32_t Key, uint32_t Value) {
    if ((FCount + 1) * 2 > FKeys.size()) Grow();
    for (size_t Slot = Hash(Key);; Slot = (Slot + 1) & (FKeys.size() - 1)) {
      if (FKeys[Slot] == Key) return FValues[Slot];
      if (FKeys[Slot] == 0) {
        FKeys[Slot] = Key;
        FValues[Slot] = Value;
        ++FCount;
        return Value;
      }
    }
  }
  // Changes the value of a Key that is there.
  void Set(uint32_t Key, uint32_t Value) {
    for (size_t Slot = Hash(Key);; Slot = (Slot + 1) & (FKeys.size() - 1))
      if (FKeys[Slot] == Key) {
        FValues[Slot] = Value;
        return;
      }
  }
  size_t Size() const { return FCount; }

 private:
  size_t Hash(uint32_t Key) const { return (Key * 2654435761u >> 8) & (FKeys.size() - 1); }
  void Grow() {
    std::vector<uint32_t> Keys(FKeys.size() * 2, 0), Values(FKeys.size() * 2, 0);
    Keys.swap(FKeys);
    Values.swap(FValues);
    FCount = 0;
    for (size_t K = 0; K < Keys.size(); ++K)
      if (Keys[K] != 0) Insert(Keys[K], Values[K]);
  }
  std::vector<uint32_t> FKeys;
  std::vector<uint32_t> FValues;
  size_t FCount = 0;
};
