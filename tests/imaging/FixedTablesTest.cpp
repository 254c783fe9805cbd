// The table methods: nearest levels, 7-8-4 and 6-6-6 levels, the channel
// mosaic and the grey levels.
#include <gtest/gtest.h>

#include "imaging/NearestLevels.h"
#include "imaging/ReductionMethods.h"
#include "tests/imaging/PixelRows.h"

using test::Quad;
using test::TPixelRows;

// One value looked up in one nearest-level table. Value is a channel value from 0 to 255 and
// Position is the index of the expected level within the list, not the level itself.
struct TNearestCase {
  const char* List;
  // Held as a function, so the table is fetched when the test body runs and not while the cases
  // are being registered.
  const TLevelTable& (*Table)();
  int Value;
  int Position;
};

class NearestLevel : public testing::TestWithParam<TNearestCase> {};

TEST_P(NearestLevel, PicksTheClosestLevelAndTheLowerOnATie) {
  const TNearestCase& c = GetParam();
  EXPECT_EQ(c.Table()[c.Value], c.Position) << c.List << " " << c.Value;
}

// The cases come in neighbouring pairs, one on each side of a boundary, so a boundary that moves
// by one fails a case. In L6, for example, 229 is 25 from 204 and 26 from 255, giving position 4,
// while 230 gives 5.
INSTANTIATE_TEST_SUITE_P(Tables, NearestLevel,
                         testing::Values(
                             // L4 0 85 170 255: 42.5 and 127.5 are the boundaries.
                             TNearestCase{"L4", NearestL4, 42, 0}, TNearestCase{"L4", NearestL4, 43, 1},
                             TNearestCase{"L4", NearestL4, 127, 1}, TNearestCase{"L4", NearestL4, 128, 2},
                             TNearestCase{"L4", NearestL4, 255, 3},
                             // L6 0 51 ...: 25.5 between the first two.
                             TNearestCase{"L6", NearestL6, 25, 0}, TNearestCase{"L6", NearestL6, 26, 1},
                             TNearestCase{"L6", NearestL6, 229, 4}, TNearestCase{"L6", NearestL6, 230, 5},
                             // L7 0 43 85: 64 is 21 from both, the lower wins.
                             TNearestCase{"L7", NearestL7, 64, 1}, TNearestCase{"L7", NearestL7, 65, 2},
                             TNearestCase{"L7", NearestL7, 21, 0}, TNearestCase{"L7", NearestL7, 22, 1},
                             // L8 0 36: 18 is 18 from both.
                             TNearestCase{"L8", NearestL8, 18, 0}, TNearestCase{"L8", NearestL8, 19, 1},
                             TNearestCase{"L8", NearestL8, 237, 6}, TNearestCase{"L8", NearestL8, 238, 7}));

struct TPixelCase {
  const char* Name;
  // Width, height, the rows and the colour table, in that order. The rows are both input and
  // output.
  void (*Method)(int32_t, int32_t, uint8_t*, RGBQUAD*);
  test::TRgb Pixel;
  uint8_t Index;
};

class TableMethodPixel : public testing::TestWithParam<TPixelCase> {};

TEST_P(TableMethodPixel, MapsThePixelToItsIndex) {
  const TPixelCase& c = GetParam();
  TPixelRows rows(1, 1, c.Pixel);
  RGBQUAD table[256];
  // The indices replace the pixels in the same buffer, which is why the result is read back from
  // rows. The table is filled too, but is not checked here.
  c.Method(1, 1, rows.Data(), table);
  EXPECT_EQ(rows.Index(0, 0), c.Index) << c.Name;
}

// A 6-6-6 index is 36 * red + 6 * green + blue in level positions, so pure red is 36 * 5 = 180. A
// 7-8-4 index is 32 * red + 4 * green + blue. The grey weights 77, 150 and 29 add up to 256, so
// white stays exactly 255, and the division rounds down: green gives 150 * 255 / 256 = 149.
INSTANTIATE_TEST_SUITE_P(
    Methods, TableMethodPixel,
    testing::Values(TPixelCase{"666 red", ReduceToLevels666, {255, 0, 0}, 180},
                    TPixelCase{"666 white", ReduceToLevels666, {255, 255, 255}, 215},
                    TPixelCase{"666 black", ReduceToLevels666, {0, 0, 0}, 0},
                    // 26 -> 1, 25 -> 0, 230 -> 5: 36 + 0 + 5.
                    TPixelCase{"666 mixed", ReduceToLevels666, {26, 25, 230}, 41},
                    TPixelCase{"784 white", ReduceToLevels784, {255, 255, 255}, 223},
                    // red 64 -> L7 1, green 18 -> L8 0, blue 43 -> L4 1: 32 + 0 + 1.
                    TPixelCase{"784 ties", ReduceToLevels784, {64, 18, 43}, 33},
                    // red 65 -> 2, green 19 -> 1, blue 42 -> 0: 64 + 4 + 0.
                    TPixelCase{"784 past ties", ReduceToLevels784, {65, 19, 42}, 68},
                    TPixelCase{"grey white", ReduceToGreyLevels, {255, 255, 255}, 255},
                    TPixelCase{"grey green", ReduceToGreyLevels, {0, 255, 0}, 149},
                    TPixelCase{"grey red", ReduceToGreyLevels, {255, 0, 0}, 76},
                    TPixelCase{"grey blue", ReduceToGreyLevels, {0, 0, 255}, 28},
                    // (77 * 10 + 150 * 20 + 29 * 30) / 256 = 4640 / 256.
                    TPixelCase{"grey mixed", ReduceToGreyLevels, {10, 20, 30}, 18}));

// The whole table is expected from a one-pixel picture, because its entries do not depend on the
// colours present.
TEST(Levels666, TableHoldsTheCubeThenMidGreyWithReservedByte128) {
  TPixelRows rows(1, 1);
  RGBQUAD table[256];
  ReduceToLevels666(1, 1, rows.Data(), table);
  EXPECT_EQ(table[0], Quad(0, 0, 0));
  EXPECT_EQ(table[36 * 1 + 6 * 2 + 3], Quad(51, 102, 153));
  EXPECT_EQ(table[180], Quad(255, 0, 0));
  EXPECT_EQ(table[215], Quad(255, 255, 255));
  // The cube takes 6 * 6 * 6 = 216 entries, so 215 is the last one a pixel can map to.
  for (int i = 216; i < 256; ++i) EXPECT_EQ(table[i], Quad(128, 128, 128, 128)) << i;
}

TEST(Levels784, TableHoldsSevenEightFourLevelsThenMidGrey) {
  TPixelRows rows(1, 1);
  RGBQUAD table[256];
  ReduceToLevels784(1, 1, rows.Data(), table);
  // Entry 118: red level 3 is 128, green level 5 is 182 and blue level 2 is 170. Three different
  // lists are in play, so swapped channels or factors would show.
  EXPECT_EQ(table[32 * 3 + 4 * 5 + 2], Quad(128, 182, 170));
  EXPECT_EQ(table[32 * 6 + 4 * 7 + 3], Quad(255, 255, 255));
  EXPECT_EQ(table[32 * 1 + 4 * 1 + 1], Quad(43, 36, 85));
  // 7 * 8 * 4 = 224 entries are in use.
  for (int i = 224; i < 256; ++i) EXPECT_EQ(table[i], Quad(128, 128, 128, 128)) << i;
}

// Each ramp has 64 entries in steps of 4, so it ends at 63 * 4 = 252 and not at 255. Entry 100 is
// green step 36, hence 144.
TEST(ChannelMosaic, TableHoldsRedGreenBlueRampsThenBlack) {
  TPixelRows rows(1, 1);
  RGBQUAD table[256];
  ReduceToChannelMosaic(1, 1, rows.Data(), table);
  EXPECT_EQ(table[0], Quad(0, 0, 0));
  EXPECT_EQ(table[63], Quad(252, 0, 0));
  EXPECT_EQ(table[64], Quad(0, 0, 0));
  EXPECT_EQ(table[100], Quad(0, 144, 0));
  EXPECT_EQ(table[191], Quad(0, 0, 252));
  for (int i = 192; i < 256; ++i) EXPECT_EQ(table[i], Quad(0, 0, 0)) << i;
}

// The channel at column x of stored row y follows (x + y) % 3: red, green, blue. White gives 255 /
// 4 = 63 in each ramp, so the indices are 63, 64 + 63 and 128 + 63.
TEST(ChannelMosaic, WhitePatternRepeatsAlongStoredRowsShiftedByOneEachRow) {
  // Width 5: source rows of 16 bytes, output rows of 8, so the in-place
  // writing crosses row boundaries of the source.
  TPixelRows rows(5, 3, {255, 255, 255});
  RGBQUAD table[256];
  ReduceToChannelMosaic(5, 3, rows.Data(), table);
  EXPECT_EQ(rows.IndexRow(0), (std::vector<uint8_t>{63, 127, 191, 63, 127}));
  EXPECT_EQ(rows.IndexRow(1), (std::vector<uint8_t>{127, 191, 63, 127, 191}));
  EXPECT_EQ(rows.IndexRow(2), (std::vector<uint8_t>{191, 63, 127, 191, 63}));
}

// Three different channel values show which channel each position reads, which white cannot.
// Quarters round down: 81 / 4 is 20.
TEST(ChannelMosaic, EachPositionShowsItsChannelInQuarters) {
  TPixelRows rows(3, 1, {40, 81, 255});
  RGBQUAD table[256];
  ReduceToChannelMosaic(3, 1, rows.Data(), table);
  EXPECT_EQ(rows.IndexRow(0), (std::vector<uint8_t>{10, 64 + 20, 128 + 63}));
}

// Entry i is grey i, so the index a pixel receives is also its grey value.
TEST(GreyLevels, TableIsTheGreyRamp) {
  TPixelRows rows(1, 1);
  RGBQUAD table[256];
  ReduceToGreyLevels(1, 1, rows.Data(), table);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(table[i], Quad(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i))) << i;
}

TEST(TableMethods, RowsAreReadBeforeTheyAreOverwrittenInPlace) {
  // Each row a different colour: a method that read a row after writing over
  // it would see its own indices.
  TPixelRows rows(7, 4);
  // The largest value is 20 * 3 + 30 * 6 = 240, so the cast never wraps. Source rows take 24 bytes
  // and output rows 8, so output rows 1 and 2 land inside source row 0.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) rows.Set(x, y, {static_cast<uint8_t>(20 * y + 30 * x), 0, 0});
  RGBQUAD table[256];
  ReduceToGreyLevels(7, 4, rows.Data(), table);
  // With green and blue at 0 only the red weight counts: the last pixel gives 77 * 240 / 256 = 72.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(rows.Index(x, y), (77 * (20 * y + 30 * x)) / 256) << x << "," << y;
}
