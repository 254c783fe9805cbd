#pragma once
// What giflib reads from a GIF stream: each frame's placement, indices,
// table and graphic control, and the animation's loop count.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tool_test {

struct TGiflibFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  std::vector<uint8_t> Indices;      // rows top first, in picture order
  std::vector<uint32_t> Colors;      // 0xRRGGBB of the table in force
  bool LocalTable = false;
  int Delay = 0;                     // hundredths
  int Disposal = 0;
  int TransparentIndex = -1;
};

struct TGiflibGif {
  bool Ok = false;
  std::string Error;
  int ScreenWidth = 0, ScreenHeight = 0;
  int GlobalColors = 0;
  std::optional<int> LoopCount;      // the NETSCAPE2.0 block's count
  std::vector<TGiflibFrame> Frames;
};

TGiflibGif ReadWithGiflib(const std::vector<uint8_t>& Bytes);

}  // namespace tool_test
