#pragma once
// ImageMagick's composition of every frame (-coalesce), as RGBA, for
// comparing two animations screen by screen.
#include <string>
#include <vector>

#include "tests/tools/plumavex-gif/ToolScratch.h"

namespace tool_test {

struct TCoalesced {
  bool Ok = false;
  std::string Error;
  std::vector<uint8_t> Rgba;   // every frame's screen, one after another
};

inline TCoalesced CoalesceWithMagick(const TScratch& Scratch, const std::string& Gif) {
  TCoalesced Result;
  const TRunResult Run = Scratch.Shell("convert " + ShellQuote(Gif) + " -coalesce -depth 8 rgba:-");
  Result.Ok = Run.ExitStatus == 0;
  Result.Error = Run.Errors;
  Result.Rgba = Run.Output;
  return Result;
}

// Pixels that differ, where a pixel clear (alpha 0) in both counts as equal
// whatever colour it carries; -1 when the sizes differ.
inline long DifferentPixels(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  if (A.size() != B.size()) return -1;
  long Count = 0;
  for (size_t K = 0; K + 3 < A.size(); K += 4) {
    if (A[K + 3] == 0 && B[K + 3] == 0) continue;
    if (A[K] != B[K] || A[K + 1] != B[K + 1] || A[K + 2] != B[K + 2] || A[K + 3] != B[K + 3]) ++Count;
  }
  return Count;
}

}  // namespace tool_test
