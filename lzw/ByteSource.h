#pragma once
// The bytes the decoder reads a code stream from: the rest of a larger source
// (a file, a stream) whose first Offset bytes lie before Bytes. Progress is
// reported as the share of the whole source read, as the larger source's own
// position would show it.
#include <cstddef>
#include <cstdint>
#include <span>

struct TByteSource {
  std::span<const uint8_t> Bytes;
  int64_t Offset = 0;
  // Set by the decoder, also when it fails: the bytes a reader that takes one
  // sub-block at a time, only when a code needs it, has taken from Bytes.
  size_t Consumed = 0;

  int64_t End() const { return Offset + static_cast<int64_t>(Bytes.size()); }
};
