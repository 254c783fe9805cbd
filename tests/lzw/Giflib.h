#pragma once
// giflib as the peer: decode GIF bytes held in memory.
#include <cstdint>
#include <optional>
#include <vector>

namespace lzwtest {

struct TGiflibFrame {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Indices;   // picture order, top row first (deinterlaced)
};

// Every frame of the file, or nothing when giflib refuses it.
std::optional<std::vector<TGiflibFrame>> GiflibDecode(const std::vector<uint8_t>& File);

}  // namespace lzwtest
