#pragma once
// Our own decoder's view of a picture, in the peer's terms: each frame's
// indices (rows top first) and its colour table.
#include <vector>

#include "gif/GIFImg.h"
#include "tests/support/Giflib.h"

namespace test {

// Frame Index decoded through DecodeToDIBStream; throws what the decoder throws.
support::TPeerFrame DecodeOurFrame(TGIFFrame& Frame);

// ImageMagick's reading of a GIF file: each frame's pixels as red, green,
// blue, in the frame's own size. Empty when convert fails.
std::vector<std::vector<support::TPeerColor>> DecodeWithImageMagick(const std::string& Path, size_t Frames);

}  // namespace test
