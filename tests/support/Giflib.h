#pragma once
// giflib as the peer the engine is checked and measured against: decoding
// GIF bytes into frames, and quantising and encoding one frame. Only this
// file's .cpp includes gif_lib.h.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct TPeerColor {
  uint8_t R, G, B;
  friend bool operator==(const TPeerColor&, const TPeerColor&) = default;
};

// One graphic control extension before a frame, as giflib reads it.
struct TPeerControl {
  int Disposal = 0;
  int DelayCentiseconds = 0;
  int TransparentIndex = -1;  // -1: no transparency flag
};

struct TPeerFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  bool LocalTable = false;
  std::vector<TPeerColor> Colors;      // the local table, else the global one
  std::vector<uint8_t> Indices;        // rows top first, in picture order
  std::vector<TPeerControl> Controls;  // in stream order
  // The first, the one giflib's own helpers read.
  TPeerControl Control() const { return Controls.empty() ? TPeerControl{} : Controls.front(); }
};

struct TPeerGif {
  bool Ok = false;
  std::string Error;
  int ScreenWidth = 0, ScreenHeight = 0;
  int BackgroundIndex = 0;
  bool GlobalTable = false;
  std::vector<TPeerColor> Global;
  std::optional<int> LoopCount;  // the NETSCAPE2.0 block's count
  std::vector<TPeerFrame> Frames;
};

// The whole file through DGifSlurp; Ok is false (and Error says why) when
// giflib refuses it.
TPeerGif DecodeWithGifLib(const std::vector<uint8_t>& Bytes);
TPeerGif DecodeFileWithGifLib(const std::string& Path);

// One frame of 8-bit indices with a 256-entry table.
struct TPeerImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Indices;     // rows top first
  std::vector<TPeerColor> Colors;   // 256 entries
};

// GifQuantizeBuffer over the red, green and blue planes (rows top first).
TPeerImage QuantizeWithGifLib(int Width, int Height, const std::vector<uint8_t>& Red,
                              const std::vector<uint8_t>& Green, const std::vector<uint8_t>& Blue);
// The whole GIF file of one frame through EGifPutLine; throws when giflib fails.
std::vector<uint8_t> EncodeWithGifLib(const TPeerImage& Image);
// The same with a grey table, for index data that has no colours of its own.
std::vector<uint8_t> EncodeWithGifLib(const std::vector<uint8_t>& Indices, int Width, int Height);

}  // namespace support
