#pragma once
// .ico files as bytes: the choice of one image and its decoding into
// colour pixels and a transparency mask.
#include <cstdint>
#include <span>
#include <vector>

struct TIconFileImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB, rows top first; 0 where transparent
  std::vector<uint8_t> Mask;     // one byte a pixel, 1 where transparent
};

// Picks the 32x32 image of the most colours, else the largest; images stored
// as PNG are passed over. Anything we cannot read fails with EInvalidGraphic
// "Icon image is not valid".
TIconFileImage ReadIconFile(std::span<const uint8_t> Data);
