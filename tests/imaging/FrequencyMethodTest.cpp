// The frequency method: first-appearance order, the table of 2049 entries,
// the order in which mask bits are dropped, the choice of the colour table
// and the nearest mapping of the colours left out.
#include <gtest/gtest.h>

#include "imaging/ReductionMethods.h"
#include "tests/imaging/PixelRows.h"

using test::Quad;
using test::TPixelRows;
using test::TRgb;

namespace {

struct TReduced {
  TPixelRows Rows;
  RGBQUAD Table[256];
};

// One stored row of the given colours, reduced to 256.
TReduced ReduceRow(const std::vector<TRgb>& Colors) {
  TReduced r{TPixelRows(static_cast<int32_t>(Colors.size()), 1), {}};
  for (size_t x = 0; x < Colors.size(); ++x) r.Rows.Set(static_cast<int32_t>(x), 0, Colors[x]);
  ReduceByFrequency(r.Rows.Width(), 1, r.Rows.Data(), r.Table, 256);
  return r;
}

}  // namespace

TEST(FrequencyMethod, FewColoursKeepTheirValuesMostFrequentFirstTiesByFirstAppearance) {
  const TRgb a{10, 20, 30}, b{1, 2, 3}, c{200, 100, 50}, d{7, 7, 7};
  TPixelRows rows(4, 2);
  // Stored row 0 (the bottom of the picture) is scanned first.
  rows.Set(0, 0, a), rows.Set(1, 0, a), rows.Set(2, 0, b), rows.Set(3, 0, c);
  rows.Set(0, 1, c), rows.Set(1, 1, c), rows.Set(2, 1, d), rows.Set(3, 1, a);
  RGBQUAD table[256];
  ReduceByFrequency(4, 2, rows.Data(), table, 256);
  // a and c both count 3; a appeared first. b and d count 1.
  EXPECT_EQ(table[0], Quad(10, 20, 30));
  EXPECT_EQ(table[1], Quad(200, 100, 50));
  EXPECT_EQ(table[2], Quad(1, 2, 3));
  EXPECT_EQ(table[3], Quad(7, 7, 7));
  for (int i = 4; i < 256; ++i) EXPECT_EQ(table[i], Quad(128, 128, 128, 0)) << i;
  EXPECT_EQ(rows.IndexRow(0), (std::vector<uint8_t>{0, 0, 2, 1}));
  EXPECT_EQ(rows.IndexRow(1), (std::vector<uint8_t>{1, 1, 3, 0}));
}

namespace {

// Colours k = 0..Count-1 in pairs: both of a pair share a base colour on a
// 4-step grid (red and green multiples of 4, blue 100) and differ only by
// Bit in the channel Channel (0 red, 1 green, 2 blue) when k is odd.
std::vector<TRgb> PairedColors(int Count, int Channel, uint8_t Bit) {
  std::vector<TRgb> colors;
  for (int k = 0; k < Count; ++k) {
    const int base = k / 2;
    uint8_t rgb[3] = {static_cast<uint8_t>(base % 64 * 4), static_cast<uint8_t>(base / 64 * 4), 100};
    if (k & 1) rgb[Channel] = static_cast<uint8_t>(rgb[Channel] + Bit);
    colors.push_back({rgb[0], rgb[1], rgb[2]});
  }
  return colors;
}

struct TMaskCase {
  const char* Name;
  int Count;
  int Channel;
  uint8_t Bit;
  RGBQUAD Entry1;  // the second most frequent colour after reduction
  uint8_t OddPixelIndex;  // where the first pair's second member went
};

class FrequencyMasks : public testing::TestWithParam<TMaskCase> {};

}  // namespace

TEST_P(FrequencyMasks, DropBitsBlueRedGreenBlueUntilTheTableFits) {
  const TMaskCase& c = GetParam();
  const TReduced r = ReduceRow(PairedColors(c.Count, c.Channel, c.Bit));
  EXPECT_EQ(r.Table[0], Quad(0, 0, 100)) << c.Name;
  EXPECT_EQ(r.Table[1], c.Entry1) << c.Name;
  // The table holds masked colours: a merged pair shares entry 0.
  EXPECT_EQ(r.Rows.Index(1, 0), c.OddPixelIndex) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrequencyMasks,
    testing::Values(
        // 2049 distinct colours still fit: full precision, (0,0,101) is seen second.
        TMaskCase{"2049 fit", 2049, 2, 1, Quad(0, 0, 101), 1},
        // 2050 do not: the low blue bit goes first and the pairs merge.
        TMaskCase{"2050 blue", 2050, 2, 1, Quad(4, 0, 100), 0},
        // Pairs apart in red survive the blue mask; red goes next.
        TMaskCase{"red second", 2050, 0, 1, Quad(4, 0, 100), 0},
        TMaskCase{"green third", 2050, 1, 1, Quad(4, 0, 100), 0},
        // Apart by 2 in blue: blue, red and green lose a bit, then blue again.
        TMaskCase{"blue fourth", 2050, 2, 2, Quad(4, 0, 100), 0},
        // Apart by 2 in red with 2049 colours: nothing is dropped.
        TMaskCase{"2049 red", 2049, 0, 2, Quad(2, 0, 100), 1}));

TEST(FrequencyMethod, ColoursLeftOutMapToTheNearestEntryFirstOnATie) {
  // 256 colours seen twice each, on a grid of even reds and two greens, and
  // first in the scan two colours seen once: (11,0,0) is 1 away from both
  // (10,0,0) and (12,0,0); (40,60,0) is nearer to (40,100,0) than to (40,0,0).
  std::vector<TRgb> colors = {{11, 0, 0}, {40, 60, 0}};
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 256; ++i)
      colors.push_back({static_cast<uint8_t>(2 * (i % 128)), static_cast<uint8_t>(100 * (i / 128)), 0});
  const TReduced r = ReduceRow(colors);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(r.Table[i], Quad(static_cast<uint8_t>(2 * (i % 128)), static_cast<uint8_t>(100 * (i / 128)), 0))
        << i;
  EXPECT_EQ(r.Rows.Index(0, 0), 5);   // (10,0,0), the first of the two
  EXPECT_EQ(r.Rows.Index(1, 0), 128 + 20);
  EXPECT_EQ(r.Rows.Index(2, 0), 0);
  EXPECT_EQ(r.Rows.Index(2 + 255, 0), 255);
}
