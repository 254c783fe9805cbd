#pragma once
// Reads an encoder's output back as codes, with the widths a decoder would
// read them at, and as its sub-block lengths.
#include <cstdint>
#include <vector>

namespace lzwtest {

struct TTracedCode {
  uint32_t Code;
  uint32_t Width;
  bool operator==(const TTracedCode&) const = default;
};

struct TCodeTrace {
  uint32_t MinCodeSize = 0;
  std::vector<uint32_t> BlockLengths;  // every length byte, the terminator's 0 included
  std::vector<TTracedCode> Codes;      // through the end code
  size_t TrailingBytes = 0;            // bytes after the terminator
};

inline TCodeTrace TraceCodes(const std::vector<uint8_t>& Stream) {
  TCodeTrace trace;
  trace.MinCodeSize = Stream.at(0);
  std::vector<uint8_t> data;
  size_t at = 1;
  for (;;) {
    const uint8_t n = Stream.at(at);
    trace.BlockLengths.push_back(n);
    data.insert(data.end(), Stream.begin() + static_cast<long>(at + 1), Stream.begin() + static_cast<long>(at + 1 + n));
    at += 1 + n;
    if (n == 0) break;
  }
  trace.TrailingBytes = Stream.size() - at;
  const uint32_t clear = 1u << trace.MinCodeSize;
  uint32_t width = trace.MinCodeSize + 1, nextFree = clear + 2;
  bool first = true;
  size_t bit = 0;
  while (bit + width <= data.size() * 8) {
    uint32_t code = 0;
    for (uint32_t i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
    trace.Codes.push_back({code, width});
    if (code == clear + 1) break;
    if (code == clear) {
      width = trace.MinCodeSize + 1;
      nextFree = clear + 2;
      first = true;
    } else if (first) {
      first = false;
    } else if (nextFree < 4096 && ++nextFree >= (1u << width) && width < 12) {
      ++width;
    }
  }
  return trace;
}

}  // namespace lzwtest
