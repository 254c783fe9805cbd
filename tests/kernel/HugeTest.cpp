/*
 * Exercises allocation, offsetting and filling of memory blocks larger than 64 KB. Tests that need
 * memory take their own block from HugeAlloc and hand it back through HugeFree, so no state passes
 * between them. The fill tests mark a whole block first, then compare the bytes before, inside and
 * after the filled range, which exposes a fill that stops short or runs over.
 */
#include "platform/kernel/Huge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t Segment = 65536;

// A count of 0 gives true, since all_of holds over an empty range; the fill case with no bytes
// relies on this.
bool AllBytesAre(const void* P, int32_t Count, uint8_t Value) {
  const auto* bytes = static_cast<const uint8_t*>(P);
  return std::all_of(bytes, bytes + Count, [Value](uint8_t b) { return b == Value; });
}

TEST(HugeAlloc, GivesNilForSizesOfZeroOrLess) {
  for (int32_t size : {0, -1, -65536, INT32_MIN}) {
    EXPECT_EQ(HugeAlloc(size), nullptr) << "size " << size;
  }
}

TEST(HugeAlloc, BlocksAboveOneSegmentAreZeroFilled) {
  // Dirty a block and give it back first, so a reused block would show.
  const int32_t size = 3 * Segment + 17;
  void* dirty = HugeAlloc(size);
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0xA5, static_cast<size_t>(size));
  HugeFree(dirty);

  void* block = HugeAlloc(size);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(AllBytesAre(block, size, 0));
  HugeFree(block);
}

TEST(HugeFree, ReleasesAndClearsThePointerAndAcceptsNil) {
  void* block = HugeAlloc(10);
  HugeFree(block);
  EXPECT_EQ(block, nullptr);
  // The first call left the pointer null, so this second call passes nil rather than releasing the
  // block twice.
  HugeFree(block);
  EXPECT_EQ(block, nullptr);
}

TEST(HugeOffset, CarriesAcrossSegmentBoundaries) {
  const int32_t size = 2 * Segment + 8;
  void* block = HugeAlloc(size);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<uint8_t*>(block);
  // The last offset, 131079, is the final byte of the 131080-byte block; the others sit at the
  // start and on both sides of 65536.
  for (int32_t offset : {0, 1, Segment - 1, Segment, Segment + 1, 2 * Segment + 7}) {
    bytes[offset] = static_cast<uint8_t>(offset * 7 + 1);
    EXPECT_EQ(*static_cast<uint8_t*>(HugeOffset(block, offset)), static_cast<uint8_t>(offset * 7 + 1))
        << "offset " << offset;
    const void* constBlock = block;
    EXPECT_EQ(HugeOffset(constBlock, offset), bytes + offset);
  }
  HugeFree(block);
}

struct TFillCase {
  int32_t Start;
  int32_t Count;
};

class HugeFillTest : public ::testing::TestWithParam<TFillCase> {};

// Fills that start, end or lie across a 64 KB boundary touch exactly their
// bytes: the guard bytes on both sides keep their marks.
TEST_P(HugeFillTest, StoresTheValueInExactlyCountBytes) {
  const TFillCase c = GetParam();
  const int32_t size = 3 * Segment;
  void* block = HugeAlloc(size);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x11, static_cast<size_t>(size));

  HugeFill(HugeOffset(block, c.Start), c.Count, 0xEE);
  EXPECT_TRUE(AllBytesAre(block, c.Start, 0x11));
  EXPECT_TRUE(AllBytesAre(HugeOffset(block, c.Start), c.Count, 0xEE));
  EXPECT_TRUE(AllBytesAre(HugeOffset(block, c.Start + c.Count), size - c.Start - c.Count, 0x11));

  HugeZero(HugeOffset(block, c.Start), c.Count);
  EXPECT_TRUE(AllBytesAre(HugeOffset(block, c.Start), c.Count, 0));
  EXPECT_TRUE(AllBytesAre(HugeOffset(block, c.Start + c.Count), size - c.Start - c.Count, 0x11));
  HugeFree(block);
}

// Start 65533 with 6 bytes puts three on each side of the first boundary. Start 5 with 131172
// bytes ends before 131177 and so crosses two boundaries. A count of 0 must change nothing.
INSTANTIATE_TEST_SUITE_P(Boundaries, HugeFillTest,
                         ::testing::Values(TFillCase{1, 1}, TFillCase{Segment - 3, 6}, TFillCase{Segment, Segment},
                                           TFillCase{5, 2 * Segment + 100}, TFillCase{Segment - 1, 1},
                                           TFillCase{7, 0}));

TEST(HugeFill, IgnoresNilAndNegativeCounts) {
  HugeFill(nullptr, 100, 1);
  HugeZero(nullptr, 100);
  uint8_t byte = 0x33;
  // Only one byte is behind the pointer, so a negative count must not be taken as a large unsigned
  // length.
  HugeFill(&byte, -5, 0);
  EXPECT_EQ(byte, 0x33);
}

}  // namespace
