// The frequency method: first-appearance order, the table of 2049 entries,
// the order in which mask bits are dropped, the choice of the colour table
// and the nearest mapping of the colours left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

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


namespace {

// The method as the rules read, with plain containers: a reference for
// pictures too large to work out by hand.
void ReferenceFrequency(int32_t Width, int32_t Height, std::vector<uint8_t>& Rows, RGBQUAD* Table) {
  const uint32_t inRow = DIBRowBytes(Width * 24), outRow = DIBRowBytes(Width * 8);
  uint8_t masks[3] = {255, 255, 255};  // red, green, blue
  std::vector<std::array<uint8_t, 3>> colors;
  std::vector<uint32_t> counts;
  auto masked = [&](int x, int y) {
    const uint8_t* p = Rows.data() + y * inRow + 3 * x;
    return std::array<uint8_t, 3>{static_cast<uint8_t>(p[2] & masks[0]), static_cast<uint8_t>(p[1] & masks[1]),
                                  static_cast<uint8_t>(p[0] & masks[2])};
  };
  for (;;) {
    colors.clear();
    counts.clear();
    bool fits = true;
    for (int y = 0; y < Height && fits; ++y)
      for (int x = 0; x < Width && fits; ++x) {
        const auto c = masked(x, y);
        const auto it = std::find(colors.begin(), colors.end(), c);
        if (it != colors.end()) {
          ++counts[it - colors.begin()];
        } else if (colors.size() == 2049) {
          fits = false;
        } else {
          colors.push_back(c);
          counts.push_back(1);
        }
      }
    if (fits) break;
    if (masks[1] > masks[0]) masks[1] = static_cast<uint8_t>(masks[1] * 2);
    else if (masks[0] > masks[2]) masks[0] = static_cast<uint8_t>(masks[0] * 2);
    else masks[2] = static_cast<uint8_t>(masks[2] * 2);
  }
  std::vector<int> index(colors.size(), -1);
  int chosen = 0;
  for (; chosen < 256 && chosen < static_cast<int>(colors.size()); ++chosen) {
    const int best = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    index[best] = chosen;
    counts[best] = 0;
    Table[chosen] = {colors[best][2], colors[best][1], colors[best][0], 0};
  }
  for (int i = chosen; i < 256; ++i) Table[i] = {128, 128, 128, 0};
  for (size_t e = 0; e < colors.size(); ++e) {
    if (index[e] >= 0) continue;
    int best = 0, bestDistance = INT32_MAX;
    for (int k = 0; k < 256; ++k) {
      const int dr = colors[e][0] - Table[k].rgbRed, dg = colors[e][1] - Table[k].rgbGreen,
                db = colors[e][2] - Table[k].rgbBlue;
      if (dr * dr + dg * dg + db * db < bestDistance) bestDistance = dr * dr + dg * dg + db * db, best = k;
    }
    index[e] = best;
  }
  std::vector<uint8_t> out(Rows.size(), 0);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      out[y * outRow + x] =
          static_cast<uint8_t>(index[std::find(colors.begin(), colors.end(), masked(x, y)) - colors.begin()]);
  for (int y = 0; y < Height; ++y)
    std::copy_n(out.begin() + y * outRow, Width, Rows.begin() + y * outRow);
}

struct TPictureCase {
  const char* Name;
  uint32_t (*Pixel)(int x, int y);  // 0x00RRGGBB
};

class FrequencyAgainstReference : public testing::TestWithParam<TPictureCase> {};

}  // namespace

TEST_P(FrequencyAgainstReference, GivesTheSameTableAndIndices) {
  constexpr int32_t w = 97, h = 53;
  TPixelRows rows(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = GetParam().Pixel(x, y);
      rows.Set(x, y, {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
  std::vector<uint8_t> reference(rows.Data(), rows.Data() + DIBRowBytes(w * 24) * h);
  RGBQUAD table[256], referenceTable[256];
  ReduceByFrequency(w, h, rows.Data(), table, 256);
  ReferenceFrequency(w, h, reference, referenceTable);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], referenceTable[i]) << GetParam().Name << " entry " << i;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(rows.Index(x, y), reference[y * DIBRowBytes(w * 8) + x]) << GetParam().Name << " " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FrequencyAgainstReference,
    testing::Values(
        // 5141 pixels of 32 x 32 x 4 levels: bits go down to 4-4-4, the last
        // attempts in the direct table of at most 16 bits.
        TPictureCase{"coarseGrid",
                     [](int x, int y) -> uint32_t {
                       const int k = x + 97 * y;
                       return uint32_t((k % 32) * 8) << 16 | uint32_t((k / 32 % 32) * 8) << 8 | uint32_t((k / 1024) % 4 * 64);
                     }},
        // Smooth gradients with a little noise, as in a photograph.
        TPictureCase{"gradient",
                     [](int x, int y) -> uint32_t {
                       const uint32_t noise = (uint32_t(x * 7919 + y * 104729) >> 3) & 7;
                       return (uint32_t(x * 2 + noise) & 255) << 16 | (uint32_t(y * 4) & 255) << 8 | ((x + y + noise) & 255);
                     }},
        // Under 2049 colours: full precision, the nearest mapping for the rest.
        TPictureCase{"colours1000",
                     [](int x, int y) -> uint32_t { return uint32_t(((x + 97 * y) % 1000) * 16411u) & 0xFFFFFF; }},
        // Ramps of one channel: the products of channel sums are all 0.
        TPictureCase{"redRamp", [](int x, int y) -> uint32_t { return uint32_t((x + 97 * y) % 256) << 16; }},
        TPictureCase{"blueRamp", [](int x, int y) -> uint32_t { return uint32_t((x + 97 * y) % 256); }},
        // 3000 colours whose (R + G)(G + B)(R + B) is a multiple of 5191, each
        // as frequent as the next: more than the table holds at full precision.
        TPictureCase{"productsOf5191",
                     [](int x, int y) -> uint32_t {
                       static const std::vector<uint32_t> colours = [] {
                         std::vector<uint32_t> found;
                         for (uint32_t v = 1; found.size() < 3000; ++v) {
                           const uint32_t r = v >> 16, g = (v >> 8) & 255, b = v & 255;
                           if ((r + g) * (g + b) * (r + b) % 5191 == 0) found.push_back(v);
                         }
                         return found;
                       }();
                       return colours[size_t(x + 97 * y) % colours.size()];
                     }}),
    [](const testing::TestParamInfo<TPictureCase>& Info) { return std::string(Info.param.Name); });
