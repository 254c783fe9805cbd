#pragma once
// The tool's own picture of an animation: indexed frames as a GIF stores
// them, with the placement, timing and transparency the command line sets.
// The engine's model stays the picture's own save; this one is what encode,
// the optimiser and the frame files work on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TRgb {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  bool operator==(const TRgb&) const = default;
};

struct TAnimFrame {
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  std::vector<uint8_t> Indices;   // Width x Height, rows top first
  std::vector<TRgb> Colors;       // the frame's table, at most 256 entries
  int Transparent = -1;           // the transparent index, or -1
  uint16_t Delay = 0;             // hundredths of a second
  uint8_t Disposal = 0;           // 0 to 7 as the graphic control stores it
  bool Interlaced = false;
  std::vector<std::string> Comment;
  // Empty, or one flag a pixel: set where the pixel may be stored as the
  // transparent index instead (it shows the same either way).
  std::vector<uint8_t> Free;
};

struct TAnimation {
  uint16_t Width = 0;             // the logical screen
  uint16_t Height = 0;
  std::optional<uint16_t> Loop;   // the looping block's count (0 = for ever); none plays once
  std::vector<std::string> Comment;
  std::vector<TAnimFrame> Frames;
};

// The smallest b >= 1 with 2^b >= Count: the size field of a natural table.
int TableBits(size_t Count);

// Makes the screen large enough for every frame.
void FitScreen(TAnimation& Animation);
