// The ownership of large blocks: a block that cannot be had stops the work
// with a clear error instead of handing out a null buffer.
#include <gtest/gtest.h>

#include <cstdint>

#include "imaging/HugeBlock.h"
#include "platform/classes/Exceptions.h"

TEST(HugeBlock, IsZeroFilled) {
  const THugeBlock block(1000);
  ASSERT_NE(block.Data(), nullptr);
  EXPECT_EQ(block.Size(), 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(block.Data()[i], 0);
}

TEST(HugeBlock, EmptyRequestHoldsNothing) {
  const THugeBlock block(0);
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_EQ(block.Size(), 0);
}

TEST(HugeBlock, ASizeBeyond32BitsIsOutOfMemory) {
  try {
    THugeBlock block(int64_t{1} << 31);
    FAIL();
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), "Out of memory");
  }
}

TEST(HugeBlock, MovingHandsTheBlockOver) {
  THugeBlock a(16);
  uint8_t* data = a.Data();
  THugeBlock b(std::move(a));
  EXPECT_EQ(b.Data(), data);
  EXPECT_EQ(a.Data(), nullptr);  // NOLINT: the moved-from block is empty
  a = std::move(b);
  EXPECT_EQ(a.Data(), data);
}
