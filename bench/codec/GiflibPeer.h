#pragma once
// giflib, the peer of every codec row: DGifSlurp of a file held in memory,
// and EGifPutLine of one frame's indices into a GIF held in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TGiflibPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Indices;   // top row first, one byte a pixel
};

// Every frame's indices; the pixel count decoded.
uint64_t GiflibDecodeAll(const std::vector<uint8_t>& File);
std::vector<TGiflibPicture> GiflibFrames(const std::vector<uint8_t>& File);

// A one-frame GIF of Picture with a table of Colors entries, so that the
// minimum code size is the one the frame's own depth gives. Returns the
// file's size.
size_t GiflibEncode(const TGiflibPicture& Picture, int Colors);
