#pragma once
// Reading the display mode's fixtures off the screen: a lime frame around a
// red field (frame 0) or a blue one (frame 1), on black.
#include <cstdint>
#include <string>

#include "tests/support/XServer.h"

namespace shelltest {

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Lime = 0x00FF00;
constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Blue = 0x0000FF;

struct TBox {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The smallest box holding every pixel that is not black; empty when all are.
TBox LitBox(const support::TScreenShot& Shot);
std::string Describe(const TBox& Box);

// Empty when the whole framed picture shows in Expected of the shot: lime on
// all four edges (Border pixels wide), red or blue inside, black everywhere
// else; otherwise what is wrong.
std::string FramedPictureProblem(const support::TScreenShot& Shot, const TBox& Expected, int Border);

// The colour of the field in the middle of Box.
uint32_t FieldColour(const support::TScreenShot& Shot, const TBox& Box);

}  // namespace shelltest
