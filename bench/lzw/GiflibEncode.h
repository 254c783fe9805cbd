#pragma once
// giflib's encoder as the peer: one frame of 8-bit indices through
// EGifPutLine into a GIF held in memory.
#include <cstdint>
#include <vector>

// The whole GIF file; its size minus the fixed headers is the code stream's.
std::vector<uint8_t> GiflibEncodeFrame(const std::vector<uint8_t>& Indices, int Width, int Height);
