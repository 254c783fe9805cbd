#include "imaging/NearestLevels.h"

#include <cstdlib>

TLevelTable BuildNearestLevelTable(std::span<const uint8_t> Levels) {
  TLevelTable table{};
  for (int v = 0; v < 256; ++v) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(Levels.size()); ++i)
      if (std::abs(v - Levels[i]) < std::abs(v - Levels[best])) best = i;
    table[v] = static_cast<uint8_t>(best);
  }
  return table;
}

// Function-level statics: built on first use, so no other unit's start-up
// code can see them half made.
const TLevelTable& NearestL4() {
  static const TLevelTable table = BuildNearestLevelTable(L4);
  return table;
}
const TLevelTable& NearestL6() {
  static const TLevelTable table = BuildNearestLevelTable(L6);
  return table;
}
const TLevelTable& NearestL7() {
  static const TLevelTable table = BuildNearestLevelTable(L7);
  return table;
}
const TLevelTable& NearestL8() {
  static const TLevelTable table = BuildNearestLevelTable(L8);
  return table;
}
