// The quality method: exact where the picture's colours fit, and closer to
// the picture than median cut where they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "imaging/MedianCut.h"
#include "imaging/QualityReduction.h"
#include "tests/imaging/PixelRows.h"

namespace {

// Smooth ramps over all three channels: some 40,000 colours.
test::TPixelRows Ramps() {
  test::TPixelRows Rows(200, 200);
  for (int32_t Y = 0; Y < 200; ++Y)
    for (int32_t X = 0; X < 200; ++X)
      Rows.Set(X, Y, {static_cast<uint8_t>(X * 255 / 199), static_cast<uint8_t>(Y * 255 / 199), static_cast<uint8_t>((X + Y) * 255 / 398)});
  return Rows;
}

// PSNR of the indexed result in Reduced against Source.
double Psnr(const test::TPixelRows& Source, const test::TPixelRows& Reduced, const RGBQUAD* Table) {
  double Sum = 0;
  const uint8_t* Pixels = const_cast<test::TPixelRows&>(Source).Data();
  for (int32_t Y = 0; Y < 200; ++Y)
    for (int32_t X = 0; X < 200; ++X) {
      const uint8_t* P = Pixels + Y * DIBRowBytes(200 * 24) + 3 * X;
      const RGBQUAD& C = Table[Reduced.Index(X, Y)];
      const double D[3] = {double(P[0]) - C.rgbBlue, double(P[1]) - C.rgbGreen, double(P[2]) - C.rgbRed};
      Sum += D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    }
  return 10 * std::log10(255.0 * 255.0 / (Sum / (200.0 * 200.0 * 3)));
}

}  // namespace

// Colours one level apart on every channel fall into one histogram cell;
// with no more colours than the table holds each keeps its own entry.
TEST(QualityReduction, AsManyColoursAsTheTableHoldsStayExact) {
  test::TPixelRows Rows(16, 16);
  for (int32_t Y = 0; Y < 16; ++Y)
    for (int32_t X = 0; X < 16; ++X) Rows.Set(X, Y, {static_cast<uint8_t>(100 + X % 2), static_cast<uint8_t>(Y), static_cast<uint8_t>(X)});
  const test::TPixelRows Source = Rows;
  RGBQUAD Table[256];
  ASSERT_EQ(ReduceByQuality(16, 16, Rows.Data(), Table, 256, false), 256);
  for (int32_t Y = 0; Y < 16; ++Y)
    for (int32_t X = 0; X < 16; ++X) {
      const RGBQUAD& C = Table[Rows.Index(X, Y)];
      EXPECT_EQ(std::make_tuple(int{C.rgbRed}, int{C.rgbGreen}, int{C.rgbBlue}), std::make_tuple(100 + X % 2, Y, X)) << X << "," << Y;
    }
}

TEST(QualityReduction, ComesCloserThanMedianCutOnManyColours) {
  const test::TPixelRows Source = Ramps();
  test::TPixelRows Quality = Source, Dithered = Source, Median = Source;
  RGBQUAD QualityTable[256], DitheredTable[256], MedianTable[256];
  EXPECT_LE(ReduceByQuality(200, 200, Quality.Data(), QualityTable, 256, false), 256);
  ReduceByQuality(200, 200, Dithered.Data(), DitheredTable, 256, true);
  BITMAPINFOHEADER Header{};
  Header.biSize = 40, Header.biWidth = 200, Header.biHeight = 200, Header.biPlanes = 1, Header.biBitCount = 24;
  int Colors = 256;
  MedianCut(Header, Median.Data(), Median.Data(), Colors, MedianTable);
  const double Ours = Psnr(Source, Quality, QualityTable);
  EXPECT_GT(Ours, Psnr(Source, Median, MedianTable) + 3);
  // Dithering trades the error's size for its spread; it stays close.
  EXPECT_GT(Psnr(Source, Dithered, DitheredTable), Ours - 6);
}

// Undithered, every pixel takes an entry no other is nearer than, on a
// small picture and on one past a megapixel (a finer grid of candidate
// cells, bands of rows mapped side by side); every seventh pixel checked.
TEST(QualityReduction, EveryPixelTakesANearestEntry) {
  struct TSize {
    int32_t Width, Height;
  };
  for (const TSize Size : {TSize{200, 200}, TSize{1100, 1000}}) {
    test::TPixelRows Rows(Size.Width, Size.Height);
    for (int32_t Y = 0; Y < Size.Height; ++Y)
      for (int32_t X = 0; X < Size.Width; ++X)
        Rows.Set(X, Y, {static_cast<uint8_t>(X * 7 % 256), static_cast<uint8_t>(Y * 255 / (Size.Height - 1)),
                        static_cast<uint8_t>((X / 5 + Y / 3) % 256)});
    const test::TPixelRows Source = Rows;
    RGBQUAD Table[256];
    const int Colors = ReduceByQuality(Size.Width, Size.Height, Rows.Data(), Table, 256, false);
    ASSERT_EQ(Colors, 256);
    const uint8_t* Pixels = const_cast<test::TPixelRows&>(Source).Data();
    const auto Distance = [](const uint8_t* P, const RGBQUAD& C) {
      return (P[0] - C.rgbBlue) * (P[0] - C.rgbBlue) + (P[1] - C.rgbGreen) * (P[1] - C.rgbGreen) + (P[2] - C.rgbRed) * (P[2] - C.rgbRed);
    };
    long Farther = 0;
    for (int64_t K = 0; K < int64_t{Size.Width} * Size.Height; K += 7) {
      const int32_t X = static_cast<int32_t>(K % Size.Width), Y = static_cast<int32_t>(K / Size.Width);
      const uint8_t* P = Pixels + Y * DIBRowBytes(Size.Width * 24) + 3 * X;
      int Nearest = 1 << 30;
      for (int E = 0; E < Colors; ++E) Nearest = std::min(Nearest, Distance(P, Table[E]));
      Farther += Distance(P, Table[Rows.Index(X, Y)]) > Nearest;
    }
    EXPECT_EQ(Farther, 0) << Size.Width << " x " << Size.Height;
  }
}
