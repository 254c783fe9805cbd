#pragma once
// GIF's LZW compression of one frame's indices at any minimum code size,
// for the tool's writer (the engine's own encoder serves the model's save
// and knows only code sizes 2, 4 and 8).
#include <cstddef>
#include <cstdint>
#include <vector>

struct TLzwInput {
  const uint8_t* Indices = nullptr;  // in the order they are stored (interlaced or not)
  size_t Count = 0;
  int MinCodeSize = 2;               // 2 to 8
  // Where Free[i] is set, pixel i may be stored as Alternative instead of its
  // own index (an unchanged pixel may be transparent): the encoder takes
  // whichever continues the string it is matching, Alternative when both
  // do, and starts new strings with it.
  const uint8_t* Free = nullptr;
  uint8_t Alternative = 0;
  // A clear code as soon as the table is full, as gifsicle writes, instead
  // of keeping the full table while its strings still pay: the better of
  // the two depends on the frame.
  bool ClearWhenFull = false;
};

// Whether the table can fill at all on Input: not when it has fewer pixels
// than free codes.
bool TableCanFill(const TLzwInput& Input);

// The minimum code size byte, the data sub-blocks and the terminator.
std::vector<uint8_t> LzwCompress(const TLzwInput& Input);
