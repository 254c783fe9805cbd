#pragma once
// giflib as the peer of frame encoding: its median-cut quantiser and its
// encoder, writing one frame into a GIF held in memory.
#include <cstdint>
#include <vector>

struct TGiflibFrame {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Indices;      // rows top first
  std::vector<uint8_t> Colors;       // 256 entries, red, green, blue
};

// GifQuantizeBuffer over the red, green and blue planes (rows top first).
TGiflibFrame GiflibQuantize(int Width, int Height, const std::vector<uint8_t>& Red, const std::vector<uint8_t>& Green,
                            const std::vector<uint8_t>& Blue);
// The whole GIF file of one frame through EGifPutLine.
std::vector<uint8_t> GiflibEncode(const TGiflibFrame& Frame);
