#pragma once
// Smaller GIFs of the same animation: what each frame changes on the screen,
// cut to its rectangle, over one global table where the colours fit, with
// unchanged pixels stored as transparent where that shortens the codes.
// Level 1 crops; level 2 also uses transparency for unchanged pixels. The
// result shows the same screens as the source, frame for frame, with the
// same delays.
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/plumavex-gif/Animation.h"

struct TOptimized {
  TAnimation Animation;
  std::vector<TRgb> Global;        // the screen's table
};

// Progress gets the frames done so far.
TOptimized OptimizeAnimation(const TAnimation& Source, int Level,
                             const std::function<void(size_t Done)>& Progress = {});
