/*
 * Walks the clipped destination coordinates once, in 64-bit arithmetic, and stores for each the
 * half-open source range it takes, so that callers index First and Last by destination minus
 * Begin.
 */
#include "platform/gdi/AxisMap.h"

#include <algorithm>

TAxisMap MapAxis(int32_t DstStart, int32_t DstCount, int32_t SrcStart, int32_t SrcCount, bool Mirror,
                 bool Combine, int32_t SrcLimit, int32_t Low, int32_t High) {
  TAxisMap Map;
  const int64_t From = std::max<int64_t>(Low, DstStart);
  const int64_t To = std::min<int64_t>(High, int64_t{DstStart} + DstCount);
  if (To <= From) return Map;
  Map.Identity = !Mirror && SrcCount == DstCount;
  Map.Shift = SrcStart - DstStart;
  const bool Runs = Combine && SrcCount > DstCount;
  Map.Runs = Runs;
  bool Started = false;
  for (int64_t Dest = From; Dest < To; ++Dest) {
    const int64_t Index = Dest - DstStart;
    const int64_t Step = Mirror ? DstCount - 1 - Index : Index;
    int64_t First, Last;
    if (Runs) {
      // Each run ends where the next begins: 5 source pixels onto 2 give [0, 2) and [2, 5).
      First = Step * SrcCount / DstCount;
      Last = (Step + 1) * SrcCount / DstCount;
    } else {
      First = ((2 * Step + 1) * SrcCount) / (2 * int64_t{DstCount});
      Last = First + 1;
    }
    First = std::max<int64_t>(First + SrcStart, 0);
    Last = std::min<int64_t>(Last + SrcStart, SrcLimit);
    if (Last <= First) {
      // A gap would shift later entries against Begin, so the first miss after a hit ends the map.
      if (Started) break;
      continue;
    }
    if (!Started) {
      Started = true;
      Map.Begin = static_cast<int32_t>(Dest);
    }
    Map.First.push_back(static_cast<int32_t>(First));
    Map.Last.push_back(static_cast<int32_t>(Last));
    Map.End = static_cast<int32_t>(Dest + 1);
  }
  return Map;
}
