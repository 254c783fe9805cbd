/*
 * Checks the row stepping of interlaced pictures: the full order for small heights, the step past
 * the last row, and rows close to the 16-bit limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lzw/Interlace.h"

namespace {

// Pass carries the state from call to call and must start at 0. The loop relies on a row at or
// past Height coming back once the last pass is done.
std::vector<int> RowOrder(int16_t Height) {
  std::vector<int> rows;
  uint16_t pass = 0;
  for (int16_t row = 0; row < Height; row = NextInterlacedRow(row, Height, pass)) rows.push_back(row);
  return rows;
}

struct TOrderCase {
  int16_t Height;
  std::vector<int> Rows;
};

// Small heights leave passes empty: at height 3 the pass that starts at row 4 is skipped, giving
// 0, 2, 1.
TEST(NextInterlacedRow, VisitsEveryRowOnceInFourPassOrder) {
  const TOrderCase cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {4, {0, 2, 1, 3}},
      {5, {0, 4, 2, 1, 3}},
      {6, {0, 4, 2, 1, 3, 5}},
      {7, {0, 4, 2, 6, 1, 3, 5}},
      {8, {0, 4, 2, 6, 1, 3, 5, 7}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
  };
  for (const auto& c : cases) EXPECT_EQ(RowOrder(c.Height), c.Rows) << "height " << c.Height;
}

TEST(NextInterlacedRow, ReturnsTheRowPastTheEndUnchangedInTheLastPass) {
  uint16_t pass = 3;
  EXPECT_EQ(NextInterlacedRow(7, 8, pass), 9);
  EXPECT_EQ(pass, 3);
}

// A row near the 16-bit limit must not wrap to a negative row "below" the
// height, which a writer would place before its buffer.
TEST(NextInterlacedRow, DoesNotWrapNearTheSixteenBitLimit) {
  // 32760 + 8 would be 32768, one more than int16_t holds; the next pass starts at row 4 instead.
  uint16_t pass = 0;
  EXPECT_EQ(NextInterlacedRow(32760, 32767, pass), 4);
  EXPECT_EQ(pass, 1);
  pass = 2;
  EXPECT_EQ(NextInterlacedRow(32766, 32767, pass), 1);
  EXPECT_EQ(pass, 3);
}

}  // namespace
