#pragma once
// The pictures the codec is measured on, one per row of the codec table:
// two corpus files, a 1920x1080x30 plasma animation, and 4000x3000 plasma
// pictures in 2 and 16 colours, dithered and flat. ImageMagick makes the
// generated ones once; they are kept in the build folder.
#include <cstdint>
#include <string>
#include <vector>

struct TCodecPicture {
  std::string Row;    // "a", "h", "b", "c dither", ...
  std::string Name;
  std::vector<uint8_t> File;
};

std::vector<TCodecPicture> CodecPictures();
