#pragma once
// frames.json: what frames writes beside the frame files so that encode can
// rebuild the animation: the screen, the loop count, the comments, and each
// frame's file, placement, delay, disposal, transparent index and interlace.
#include <string>
#include <vector>

#include "tools/plumavex-gif/Animation.h"

inline constexpr const char* ManifestName = "frames.json";

// Files[k] names frame k's file, relative to the manifest.
std::string ManifestText(const TAnimation& Animation, const std::vector<std::string>& Files);

// The animation with each frame's properties but no pixels, and the file
// each frame's pixels are in. Bad JSON or a missing field fails with
// std::runtime_error.
struct TManifest {
  TAnimation Animation;
  std::vector<std::string> Files;
};
TManifest ParseManifest(const std::string& Text);
