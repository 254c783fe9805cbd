// StretchBlt sampling: each destination pixel takes the source pixel under
// its centre, sx = ((2*dx + 1) * SrcW) / (2 * DstW).
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Drawing.h"

using gditest::TCanvasFixture;

namespace {

struct TStretchCase {
  const char* Name;
  int SourceWidth;
  int DestX, DestWidth;  // the destination row is 8 pixels of 99 beforehand
  int SourceX, SourceWidth2;
  std::vector<uint32_t> Expected;
};

// Source pixels are their own index, on an 8-bit DIB with a grey ramp, so
// the destination shows which source pixel each one took.
const TStretchCase Cases[] = {
    {"grow 2 to 5", 2, 0, 5, 0, 2, {0, 0, 1, 1, 1, 99, 99, 99}},
    {"grow 3 to 8", 3, 0, 8, 0, 3, {0, 0, 0, 1, 1, 2, 2, 2}},
    {"shrink 4 to 2", 4, 0, 2, 0, 4, {1, 3, 99, 99, 99, 99, 99, 99}},
    {"shrink 5 to 2", 5, 0, 2, 0, 5, {1, 3, 99, 99, 99, 99, 99, 99}},
    {"shrink 8 to 3", 8, 1, 3, 0, 8, {99, 1, 4, 6, 99, 99, 99, 99}},
    {"same size is a copy", 4, 2, 4, 0, 4, {99, 99, 0, 1, 2, 3, 99, 99}},
    {"source offset", 6, 0, 2, 2, 4, {3, 5, 99, 99, 99, 99, 99, 99}},
    // A negative destination width at X covers X - W + 1 .. X, mirrored.
    {"mirror by destination", 4, 3, -4, 0, 4, {3, 2, 1, 0, 99, 99, 99, 99}},
    {"mirror by source", 4, 0, 4, 3, -4, {3, 2, 1, 0, 99, 99, 99, 99}},
    {"mirror and grow", 2, 3, -4, 0, 2, {1, 1, 0, 0, 99, 99, 99, 99}},
    // Pixels whose source lies outside the source bitmap stay untouched.
    {"source beyond the bitmap", 3, 0, 4, 1, 4, {1, 2, 99, 99, 99, 99, 99, 99}},
    // Destination pixels beyond the target are clipped, sampling unchanged.
    {"destination beyond the target", 4, 6, 4, 0, 4, {99, 99, 99, 99, 99, 99, 0, 1}},
};

std::vector<COLORREF> GreyRamp() {
  std::vector<COLORREF> Colors;
  for (int I = 0; I < 256; ++I) Colors.push_back(RGB(I, I, I));
  return Colors;
}

TEST(Stretch, ColourOnColourSamplesTheCentrePixel) {
  for (const TStretchCase& Case : Cases) {
    TCanvasFixture Source(gditest::MakeDIB(Case.SourceWidth, 1, 8, GreyRamp()));
    TCanvasFixture Dest(gditest::MakeDIB(8, 1, 8, GreyRamp()));
    for (int X = 0; X < Case.SourceWidth; ++X) SetPixel(Source.DC(), X, 0, RGB(X, X, X));
    Dest.Fill(99);
    SetStretchBltMode(Dest.DC(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(Dest.DC(), Case.DestX, 0, Case.DestWidth, 1, Source.DC(), Case.SourceX, 0,
                           Case.SourceWidth2, 1, SRCCOPY))
        << Case.Name;
    EXPECT_EQ(Dest.Pixels(), Case.Expected) << Case.Name;
  }
}

TEST(Stretch, RowsFollowTheSameRuleAsColumns) {
  TCanvasFixture Source(1, 3);
  TCanvasFixture Dest(1, 7);
  Source.SetPixels({0x10, 0x20, 0x30});
  SetStretchBltMode(Dest.DC(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(Dest.DC(), 0, 0, 1, 7, Source.DC(), 0, 0, 1, 3, SRCCOPY));
  // sy = ((2*dy + 1) * 3) / 14: 0 0 1 1 1 2 2
  EXPECT_EQ(Dest.Pixels(), (std::vector<uint32_t>{0x10, 0x10, 0x20, 0x20, 0x20, 0x30, 0x30}));
}

TEST(Stretch, TrueColourGrowAndShrinkOnBothAxes) {
  TCanvasFixture Source(2, 2);
  TCanvasFixture Grown(4, 4);
  Source.SetPixels({0x1, 0x2, 0x3, 0x4});
  SetStretchBltMode(Grown.DC(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(Grown.DC(), 0, 0, 4, 4, Source.DC(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(Grown.Pixels(), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  TCanvasFixture Shrunk(1, 1);
  SetStretchBltMode(Shrunk.DC(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(Shrunk.DC(), 0, 0, 1, 1, Grown.DC(), 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(Shrunk.Pixels(), (std::vector<uint32_t>{4}));  // the centre (2, 2)
}

TEST(Stretch, BlackOnWhiteKeepsBlackPixelsOfEliminatedLines) {
  // The default mode ANDs the pixels that fold into one: a thin black line
  // in a monochrome picture survives the shrink.
  TCanvasFixture Source(CreateBitmap(4, 1, 1, 1, nullptr));
  TCanvasFixture Dest(CreateBitmap(2, 1, 1, 1, nullptr));
  Source.SetPixels({0, 1, 1, 1});
  ASSERT_EQ(GetStretchBltMode(Dest.DC()), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(Dest.DC(), 0, 0, 2, 1, Source.DC(), 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(Dest.Pixels(), (std::vector<uint32_t>{0, 1}));
  // Colour on colour drops it: pixels 1 and 3 are the samples.
  SetStretchBltMode(Dest.DC(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(Dest.DC(), 0, 0, 2, 1, Source.DC(), 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(Dest.Pixels(), (std::vector<uint32_t>{1, 1}));
}

TEST(Stretch, WhiteOnBlackKeepsWhitePixels) {
  TCanvasFixture Source(CreateBitmap(4, 1, 1, 1, nullptr));
  TCanvasFixture Dest(CreateBitmap(2, 1, 1, 1, nullptr));
  Source.SetPixels({0, 0, 1, 0});
  SetStretchBltMode(Dest.DC(), WHITEONBLACK);
  ASSERT_TRUE(StretchBlt(Dest.DC(), 0, 0, 2, 1, Source.DC(), 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(Dest.Pixels(), (std::vector<uint32_t>{0, 1}));
}

TEST(Stretch, PalettisedSourceOntoTrueColour) {
  TCanvasFixture Source(gditest::MakeDIB(2, 1, 8, {RGB(255, 0, 0), RGB(0, 0, 255)}));
  TCanvasFixture Dest(3, 1);
  Source.SetPixels({0, 1});
  SetStretchBltMode(Dest.DC(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(Dest.DC(), 0, 0, 3, 1, Source.DC(), 0, 0, 2, 1, SRCCOPY));
  // sx = ((2*dx + 1) * 2) / 6: 0 1 1
  EXPECT_EQ(Dest.Pixels(), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x0000FF}));
}

TEST(Stretch, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
  TCanvasFixture Canvas(4, 1);
  Canvas.SetPixels({1, 2, 3, 4});
  ASSERT_TRUE(BitBlt(Canvas.DC(), 1, 0, 3, 1, Canvas.DC(), 0, 0, SRCCOPY));
  EXPECT_EQ(Canvas.Pixels(), (std::vector<uint32_t>{1, 1, 2, 3}));
}

}  // namespace
