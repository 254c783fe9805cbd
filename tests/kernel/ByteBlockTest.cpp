#include "platform/kernel/ByteBlock.h"

#include <gtest/gtest.h>

#include <cstring>

// Below 2 MB a block comes from the heap, from there on from a mapping of
// its own: both must hold every byte written, to the last.
TEST(ByteBlock, HoldsEveryByteWrittenOnEitherSideOfTheHugePageSize) {
  for (const size_t size : {size_t{0}, size_t{1}, (size_t{2} << 20) - 1, size_t{2} << 20, (size_t{5} << 20) + 3}) {
    TByteBlock block(size);
    ASSERT_EQ(block.Size(), size);
    ASSERT_EQ(block.Bytes().size(), size);
    for (size_t i = 0; i < size; ++i) block.Data()[i] = static_cast<uint8_t>(i * 31 + 7);
    size_t wrong = 0;
    for (size_t i = 0; i < size; ++i) wrong += block.Bytes()[i] != static_cast<uint8_t>(i * 31 + 7);
    EXPECT_EQ(wrong, 0u) << size;
  }
}
