#pragma once
// Just enough of a GIF walker to lift each frame's stored code stream (the
// minimum code size byte through the terminator) out of a real file, and to
// wrap a code stream into a one-frame GIF for giflib.
#include <cstdint>
#include <string>
#include <vector>

namespace lzwtest {

struct TGifFrame {
  int32_t Width = 0;
  int32_t Height = 0;
  bool Interlaced = false;
  uint8_t BitsPerPixel = 0;     // of the colour table in force for the frame
  std::vector<uint8_t> Codes;
};

std::vector<uint8_t> ReadFileBytes(const std::string& Path);

// The frames whose code stream is complete; the walk stops at the first damage.
std::vector<TGifFrame> WalkGifFrames(const std::vector<uint8_t>& File);

// A GIF89a file of one frame: a grey global table of 2^BitsPerPixel entries and
// the given code stream.
std::vector<uint8_t> OneFrameGif(int32_t Width, int32_t Height, bool Interlaced, uint8_t BitsPerPixel,
                                 const std::vector<uint8_t>& Codes);

// Every corpus file below the given folder, sorted.
std::vector<std::string> CorpusFiles(const std::string& Folder);

}  // namespace lzwtest
