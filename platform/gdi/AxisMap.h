#pragma once
// Which source pixels feed each destination pixel along one axis of a
// block transfer. Destination pixel i (counted from the far edge when the
// transfer mirrors) samples source offset ((2i + 1) * SrcCount) / (2 *
// DstCount): the source pixel under its centre. When Combine is set and the
// axis shrinks, it takes the whole run [i * SrcCount / DstCount,
// (i + 1) * SrcCount / DstCount) instead, for the AND and OR stretch modes.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TAxisMap {
  int32_t Begin = 0;  // first mapped destination coordinate
  int32_t End = 0;    // one past the last
  std::vector<int32_t> First;  // per destination coordinate: first source coordinate
  std::vector<int32_t> Last;   // one past the last source coordinate
  bool Runs = false;           // some destination pixel takes more than one source pixel
  bool Identity = false;       // source coordinate = destination coordinate + Shift
  int32_t Shift = 0;

  bool Empty() const { return End <= Begin; }
  int32_t At(int32_t Dest) const { return First[static_cast<size_t>(Dest - Begin)]; }
};

// DstStart/DstCount: the destination pixels (DstCount > 0); SrcStart,
// SrcCount likewise in the source. Only destination coordinates inside
// [Low, High) whose source lies inside [0, SrcLimit) are mapped; the mapped
// ones are contiguous because the mapping is monotonic.
TAxisMap MapAxis(int32_t DstStart, int32_t DstCount, int32_t SrcStart, int32_t SrcCount, bool Mirror,
                 bool Combine, int32_t SrcLimit, int32_t Low, int32_t High);
