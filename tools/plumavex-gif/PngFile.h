#pragma once
// PNG files through libpng: read as indices where the file has a palette,
// as RGBA otherwise; written as palette PNGs with the transparent entry clear.
#include <cstdint>
#include <vector>

#include "tools/plumavex-gif/Animation.h"

struct TPngPicture {
  int Width = 0;
  int Height = 0;
  bool Indexed = false;
  std::vector<uint8_t> Indices;   // Indexed: rows top first
  std::vector<TRgb> Colors;
  int Transparent = -1;           // Indexed: the first entry with alpha below 128
  std::vector<uint8_t> Rgba;      // otherwise: 4 bytes a pixel, rows top first
};

bool IsPng(const std::vector<uint8_t>& Bytes);
// Fails with std::runtime_error carrying libpng's message.
TPngPicture ReadPng(const std::vector<uint8_t>& Bytes);
std::vector<uint8_t> WriteIndexedPng(const TAnimFrame& Frame);
