/*
 * Reads a frame back out of the bitmap file bytes that DecodeToDIBStream writes, and has
 * ImageMagick decode a whole GIF through a shell command as an independent reading. Both results
 * list the top row first, but the first gives table indices plus the table, the second finished
 * colours. The two functions share no state.
 */
#include "tests/gif/OurFrames.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>

#include "imaging/PixelFormats.h"
#include "tests/support/ChildProcess.h"

namespace test {

support::TPeerFrame DecodeOurFrame(TGIFFrame& Frame) {
  TMemoryStream dib;
  Frame.DecodeToDIBStream(dib);
  BITMAPINFOHEADER h;
  // The info header follows the 14-byte file header, whose bytes 10 to 13 hold the offset of the
  // pixel data.
  std::memcpy(&h, dib.Memory() + 14, sizeof(h));
  uint32_t offset;
  std::memcpy(&offset, dib.Memory() + 10, 4);
  support::TPeerFrame frame;
  frame.Left = Frame.Origin.X;
  frame.Top = Frame.Origin.Y;
  frame.Width = h.biWidth;
  frame.Height = h.biHeight;
  frame.LocalTable = Frame.LocalColors;
  const TGIFColorTable& map = Frame.Item()->ColorMap;
  for (int i = 0; i < map.Count; ++i) frame.Colors.push_back({map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue});
  const uint32_t rowBytes = DIBRowBytes(static_cast<uint32_t>(h.biWidth) * h.biBitCount);
  for (int32_t y = 0; y < h.biHeight; ++y) {
    // The stored rows run bottom up: with height 3, y = 0 reads stored row 2.
    const uint8_t* row = dib.Memory() + offset + rowBytes * static_cast<uint32_t>(h.biHeight - 1 - y);
    for (int32_t x = 0; x < h.biWidth; ++x) {
      switch (h.biBitCount) {
        // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
        case 1: frame.Indices.push_back((row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: frame.Indices.push_back(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15); break;
        default: frame.Indices.push_back(row[x]); break;
      }
    }
  }
  return frame;
}

std::vector<std::vector<support::TPeerColor>> DecodeWithImageMagick(const std::string& Path, size_t Frames) {
  char pattern[] = "/tmp/plumavex-magick-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  const std::filesystem::path folder = pattern;
  // No coalescing: each frame alone at its own size; with alpha off the
  // transparent pixels keep their table colour.
  const std::string command = "convert '" + Path + "' -alpha off -depth 8 +adjoin '" +
                              (folder / "frame-%d.rgb").string() + "' 2>/dev/null";
  std::vector<std::vector<support::TPeerColor>> result;
  if (support::RunShell(command).ExitStatus == 0) {
    for (size_t i = 0; i < Frames; ++i) {
      std::ifstream in(folder / ("frame-" + std::to_string(i) + ".rgb"), std::ios::binary);
      // A missing frame file ends the list early, so the result can be shorter than Frames.
      if (!in) break;
      std::vector<support::TPeerColor> pixels;
      char rgb[3];
      while (in.read(rgb, 3))
        pixels.push_back({static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2])});
      result.push_back(std::move(pixels));
    }
  }
  std::filesystem::remove_all(folder);
  return result;
}

}  // namespace test
