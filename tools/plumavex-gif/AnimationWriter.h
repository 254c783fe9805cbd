#pragma once
// A TAnimation as a GIF89a stream: natural table sizes, a frame's table
// written locally only when it differs from the global one, the looping
// block when the animation has a loop count.
#include <cstdint>
#include <vector>

#include "tools/plumavex-gif/Animation.h"

// Global is the screen's table; empty takes the first frame's.
std::vector<uint8_t> WriteAnimation(const TAnimation& Animation, const std::vector<TRgb>& Global = {});

// The rows of a Width x Height picture in the four-pass interlaced order.
std::vector<uint8_t> InterlacedRows(const std::vector<uint8_t>& Pixels, int Width, int Height);
