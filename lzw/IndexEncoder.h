#pragma once
// Compression of a frame's indices, one byte each in the order they are
// stored (interlaced or not), into its code stream at any minimum code size,
// with the choices of an encoder that looks for the shortest stream: pixels
// free to take a second index, and what a full table does.
#include <cstddef>
#include <cstdint>

#include "lzw/ByteSink.h"
#include "lzw/FullTableRule.h"

struct TLzwIndices {
  const uint8_t* Indices = nullptr;
  size_t Count = 0;
  uint32_t MinCodeSize = 2;  // 2 to 8; every index is taken below 2^MinCodeSize
  // Where Free[i] is set, pixel i may be stored as Alternative instead of its
  // own index (an unchanged pixel may be transparent).
  const uint8_t* Free = nullptr;
  uint8_t Alternative = 0;
  TFullTableRule FullTable = TFullTableRule::KeepWhilePays;
};

// Whether the table can fill at all on Input: not when it has fewer pixels
// than free codes, and then the full-table rules write the same stream.
bool TableCanFill(const TLzwIndices& Input);

// Writes the minimum code size byte, the data sub-blocks and the terminator
// to Dest. A large frame is cut into parts encoded side by side, each on a
// fresh table; how many follows from the frame alone, never from the
// machine, so that one input gives the same stream everywhere.
void EncodeIndices(TByteSink& Dest, const TLzwIndices& Input);
