#pragma once
// Small GIF streams written out byte by byte, and helpers that run the
// picture through the writer.
#include <cstdint>
#include <string>
#include <vector>

#include "gif/GIFImg.h"

namespace test {

// A 2 x 2 still picture, version 87a, no extensions: pixels 0 1 / 1 0.
inline const std::vector<uint8_t> TwoByTwo87a = {
    'G', 'I', 'F', '8', '7', 'a',
    0x02, 0x00, 0x02, 0x00,  // logical screen 2 x 2
    0x80,                    // global table, colour resolution 1, 2 entries
    0x00,                    // background index 0
    0x00,                    // aspect ratio
    0x00, 0x00, 0x00,        // entry 0 black
    0xFF, 0xFF, 0xFF,        // entry 1 white
    0x2C,                    // image separator
    0x00, 0x00, 0x00, 0x00,  // left 0, top 0
    0x02, 0x00, 0x02, 0x00,  // 2 x 2
    0x00,                    // no local table, not interlaced
    0x02,                    // minimum code size 2
    0x03, 0x44, 0x02, 0x05,  // codes clear 0 1 1 (3 bits), 0 end (4 bits)
    0x00,                    // block terminator
    0x3B,                    // trailer
};

// The same picture without a global table: a local table of 2 entries.
inline const std::vector<uint8_t> TwoByTwoLocalOnly = {
    'G', 'I', 'F', '8', '7', 'a',
    0x02, 0x00, 0x02, 0x00,  // logical screen 2 x 2
    0x00,                    // no global table
    0x00, 0x00,              // background index, aspect ratio
    0x2C,
    0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x02, 0x00,
    0x80,                    // local table of 2 entries
    0x10, 0x20, 0x30,        // entry 0
    0x40, 0x50, 0x60,        // entry 1
    0x02, 0x03, 0x44, 0x02, 0x05, 0x00,
    0x3B,
};

// A 1 x 1 picture with a global table of 8 entries: entry i is (i, 2i, 3i)
// except that entries 5 and 7 are both (250, 251, 252) and entry 6 is white.
inline std::vector<uint8_t> EightColours() {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00,
                            0xA2,  // global table, colour resolution 3, 8 entries
                            0x00, 0x00};
  for (int i = 0; i < 8; ++i) {
    if (i == 5 || i == 7)
      g.insert(g.end(), {250, 251, 252});
    else if (i == 6)
      g.insert(g.end(), {255, 255, 255});
    else
      g.insert(g.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i)});
  }
  // One pixel of index 0 at minimum code size 3: clear 8, 0, end 9 in 4-bit codes.
  g.insert(g.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x03, 0x02, 0x08, 0x09, 0x00, 0x3B});
  return g;
}

TGIFImage& LoadImage(TGIFImage& Image, const std::vector<uint8_t>& Bytes);
std::vector<uint8_t> SaveImage(TGIFImage& Image);
std::vector<uint8_t> ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);

}  // namespace test
