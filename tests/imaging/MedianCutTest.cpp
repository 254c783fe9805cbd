// The median cut: cells of the top four bits, the choice of box and channel,
// the sort order among equal keys, the cut at half the pixels and the means
// of the colour table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "imaging/MedianCut.h"
#include "tests/imaging/PixelRows.h"

using test::Quad;
using test::TPixelRows;
using test::TRgb;

namespace {

struct TCut {
  TPixelRows Rows;
  RGBQUAD Table[256];
  int Colors;
};

// One stored row of pixels, cut in place into at most Colors colours. The
// table starts out as garbage so that the entries the cut clears show.
TCut Cut(const std::vector<TRgb>& Pixels, int Colors = 256) {
  TCut c{TPixelRows(static_cast<int32_t>(Pixels.size()), 1), {}, Colors};
  for (size_t x = 0; x < Pixels.size(); ++x) c.Rows.Set(static_cast<int32_t>(x), 0, Pixels[x]);
  std::memset(c.Table, 0xAB, sizeof(c.Table));
  const BITMAPINFOHEADER header = c.Rows.Header();
  MedianCut(header, c.Rows.Data(), c.Rows.Data(), c.Colors, c.Table);
  return c;
}

}  // namespace

TEST(MedianCut, OneColourIsOneBoxAtTheTopOfItsCell) {
  const TCut c = Cut({{255, 255, 255}, {255, 255, 255}, {255, 255, 255}});
  EXPECT_EQ(c.Colors, 1);
  EXPECT_EQ(c.Table[0], Quad(255, 255, 255));
  for (int i = 1; i < 256; ++i) EXPECT_EQ(c.Table[i], Quad(0, 0, 0)) << i;
  EXPECT_EQ(c.Rows.IndexRow(0), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(MedianCut, ColoursOfOneCellShareTheirIndex) {
  // Equal in the top four bits of every channel: cell (8, 4, 2).
  const TCut c = Cut({{128, 64, 32}, {143, 79, 47}, {0, 255, 0}});
  EXPECT_EQ(c.Colors, 2);
  EXPECT_EQ(c.Rows.Index(0, 0), c.Rows.Index(1, 0));
  EXPECT_NE(c.Rows.Index(0, 0), c.Rows.Index(2, 0));
}

struct TDarkCase {
  const char* Name;
  std::vector<TRgb> Pixels;
  RGBQUAD Entry0;
};

class MedianCutDark : public testing::TestWithParam<TDarkCase> {};

TEST_P(MedianCutDark, MeansOfAtMost16OnEveryChannelBecomeBlack) {
  const TDarkCase& d = GetParam();
  const TCut c = Cut(d.Pixels, 1);
  EXPECT_EQ(c.Table[0], d.Entry0) << d.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MedianCutDark,
    testing::Values(
        // Cell (0,0,0): 15 on every channel.
        TDarkCase{"cell 0", {{5, 5, 5}}, Quad(0, 0, 0)},
        // Cells (0,0,0) and (1,1,1) in one box: (16 + 15) div 2 = 15.
        TDarkCase{"two cells", {{0, 0, 0}, {16, 16, 16}}, Quad(0, 0, 0)},
        // Cell (1,0,0): red 31 is above 16, so the entry stays.
        TDarkCase{"red 31", {{16, 0, 0}}, Quad(31, 15, 15)},
        // Cells (1,0,0) and (1,1,1): red (32 + 15) div 2 = 23.
        TDarkCase{"mixed", {{16, 0, 0}, {16, 16, 16}}, Quad(23, 15, 15)}));

TEST(MedianCut, FirstCutIsOnRedAndEqualKeysSwapUnderInsertion) {
  // Two cells that differ only in blue: the first cut is on red, where their
  // keys are equal; the insertion sort moves the later cell (higher code)
  // in front, so it becomes box 0.
  const TCut c = Cut({{128, 128, 0}, {128, 128, 255}});
  EXPECT_EQ(c.Colors, 2);
  EXPECT_EQ(c.Table[0], Quad(143, 143, 255));
  EXPECT_EQ(c.Table[1], Quad(143, 143, 15));
  EXPECT_EQ(c.Rows.IndexRow(0), (std::vector<uint8_t>{1, 0}));
}

TEST(MedianCut, PartitionSortOrderDecidesTheCutAmongEqualKeys) {
  // Eight cells (0, k, 15), k = 0..7, one pixel each, all with red key 0.
  // The partition around position 4 swaps the ends inwards (c7 c6 c5 c4 |
  // c3 c2 c1 c0) and each half's insertion sort reverses it again:
  // c4 c5 c6 c7 c0 c1 c2 c3. The lower half of the pixels is c4..c7.
  std::vector<TRgb> pixels;
  for (int k = 0; k < 8; ++k) pixels.push_back({0, static_cast<uint8_t>(16 * k), 240});
  const TCut c = Cut(pixels, 2);
  EXPECT_EQ(c.Colors, 2);
  // Means over distinct cells: green (16 * 22 + 15) div 4 and (16 * 6 + 15) div 4.
  EXPECT_EQ(c.Table[0], Quad(3, 91, 243));
  EXPECT_EQ(c.Table[1], Quad(3, 27, 243));
  EXPECT_EQ(c.Rows.IndexRow(0), (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
}

struct TCutCase {
  const char* Name;
  int CountP, CountQ, CountR;
  uint8_t IndexP, IndexQ, IndexR;
};

class MedianCutHalves : public testing::TestWithParam<TCutCase> {};

TEST_P(MedianCutHalves, LowerPartStaysWithinHalfTheCountsAndNextCutTakesTheWidestExtent) {
  // Cells P (2,9,3), Q (5,4,7), R (9,1,1): distinct red keys in that order.
  const TCutCase& t = GetParam();
  const TRgb p{32, 144, 48}, q{80, 64, 112}, r{144, 16, 16};
  std::vector<TRgb> pixels;
  pixels.insert(pixels.end(), t.CountP, p);
  pixels.insert(pixels.end(), t.CountQ, q);
  pixels.insert(pixels.end(), t.CountR, r);
  const TCut c = Cut(pixels, 3);
  ASSERT_EQ(c.Colors, 3);
  EXPECT_EQ(c.Rows.Index(0, 0), t.IndexP) << t.Name;
  EXPECT_EQ(c.Rows.Index(t.CountP, 0), t.IndexQ) << t.Name;
  EXPECT_EQ(c.Rows.Index(t.CountP + t.CountQ, 0), t.IndexR) << t.Name;
  const RGBQUAD entryP = Quad(47, 159, 63), entryQ = Quad(95, 79, 127), entryR = Quad(159, 31, 31);
  EXPECT_EQ(c.Table[t.IndexP], entryP);
  EXPECT_EQ(c.Table[t.IndexQ], entryQ);
  EXPECT_EQ(c.Table[t.IndexR], entryR);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MedianCutHalves,
    testing::Values(
        // Counts 1 1 2, half 2: P and Q stay below the cut (1 + 1 <= 2).
        // Box 0 then has red extent 80 against green 255: the second cut is
        // on green, where Q (4) sorts before P (9) and keeps box 0.
        TCutCase{"P+Q low", 1, 1, 2, 2, 0, 1},
        // Counts 3 1 1, half 2: P alone (3 + 1 > 2; P is never left out).
        // Box 1 (red from 80, extent 175) is cut on green: R then Q.
        TCutCase{"P alone", 3, 1, 1, 0, 2, 1},
        // Counts 1 3 1, half 2: P alone again, since 1 + 3 > 2.
        TCutCase{"heavy Q", 1, 3, 1, 0, 2, 1},
        // Counts 1 1 1, half 1: P alone.
        TCutCase{"even", 1, 1, 1, 0, 2, 1}));

TEST(MedianCut, FewerCellsThanColoursEndsWithOneBoxPerCell) {
  const TCut c = Cut({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  EXPECT_EQ(c.Colors, 5);
  std::vector<uint8_t> indices = c.Rows.IndexRow(0);
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(indices, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
  for (int i = 5; i < 256; ++i) EXPECT_EQ(c.Table[i], Quad(0, 0, 0)) << i;
}

TEST(MedianCut, OutputRowPaddingIsZeroed) {
  // Width 1: source rows of 4 bytes (3 colour, 1 padding), output rows of
  // 4 bytes of which 3 are padding; the fixture fills padding with 0xEE.
  TPixelRows rows(1, 3, {200, 200, 200});
  RGBQUAD table[256];
  int colors = 256;
  const BITMAPINFOHEADER header = rows.Header();
  MedianCut(header, rows.Data(), rows.Data(), colors, table);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rows.Data()[i], 0) << i;
}
