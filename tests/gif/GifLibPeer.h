#pragma once
// giflib as the reference decoder: each frame's indices and the colour table
// in force for it.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct TPeerColor {
  uint8_t R, G, B;
  friend bool operator==(const TPeerColor&, const TPeerColor&) = default;
};

struct TPeerFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  bool LocalTable = false;
  std::vector<TPeerColor> Colors;   // the local table, else the global one
  std::vector<uint8_t> Indices;     // rows top first, in picture order
};

struct TPeerGif {
  bool Ok = false;
  std::string Error;
  int ScreenWidth = 0, ScreenHeight = 0;
  int BackgroundIndex = 0;
  std::vector<TPeerColor> Global;
  std::vector<TPeerFrame> Frames;
};

TPeerGif DecodeWithGifLib(const std::vector<uint8_t>& Bytes);

}  // namespace test
