#pragma once
// The saver's built-in animation: a peacock plume that sways on its quill
// while sparks drift around it. Drawn procedurally so anyone can rebuild it.
#include <array>
#include <cstdint>
#include <vector>

namespace builtin {

constexpr int Width = 68;
constexpr int Height = 97;
constexpr int FrameCount = 7;
constexpr uint8_t TransparentIndex = 0;

struct Rgb {
  uint8_t Red, Green, Blue;
};

// 32 entries; entry 0 is the see-through colour and appears nowhere else.
const std::array<Rgb, 32>& Palette();

// Colour indices of frame K, top row first, Width per row.
std::vector<uint8_t> DrawFrame(int K);

}  // namespace builtin
