// Text through a canvas: its extent, its colour and the opaque background
// of a text rectangle. The glyphs are the raster layer's built-in boxes.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "platform/classes/Bitmap.h"

using namespace graphicstest;

namespace {

// The brush keeps Color after the fill, so a test that needs another background sets its own brush
// before it draws text.
void Fill(TBitmap& Bitmap, int W, int H, TColor Color) {
  Bitmap.SetSize(W, H);
  Bitmap.Canvas().Brush().SetColor(Color);
  Bitmap.Canvas().FillRect(Rect(0, 0, W, H));
}

// Right and Bottom are exclusive: Rect(0, 0, 6, 20) covers 6 * 20 = 120 pixels, and Rect(6, 0, 60,
// 20) begins in the very next column.
int CountColour(TBitmap& Bitmap, const TRect& Area, TColor Color) {
  int count = 0;
  for (int y = Area.Top; y < Area.Bottom; ++y)
    for (int x = Area.Left; x < Area.Right; ++x) count += PixelAt(Bitmap.Canvas(), x, y) == Color;
  return count;
}

TEST(CanvasTextTest, ExtentGrowsWithTheTextAndTheFont) {
  TBitmap bitmap;
  Fill(bitmap, 8, 8, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  const int one = canvas.TextWidth("W");
  EXPECT_GT(one, 0);
  EXPECT_GT(canvas.TextWidth("WW"), one);
  EXPECT_EQ(canvas.TextWidth(""), 0);
  const int small = canvas.TextHeight("W");
  // The canvas has already measured text with the old font, so the height below grows only if a
  // context in use takes up the new one.
  canvas.Font().SetHeight(-30);
  EXPECT_GT(canvas.TextHeight("W"), small) << "a font change reaches the context";
}

TEST(CanvasTextTest, TextOutDrawsInTheFontColourInsideItsExtent) {
  TBitmap bitmap;
  Fill(bitmap, 60, 30, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(clRed);
  const TSize extent = canvas.TextExtent("Hi");
  canvas.TextOut(5, 5, "Hi");
  const TRect area = Bounds(5, 5, extent.cx, extent.cy);
  EXPECT_GT(CountColour(bitmap, area, clRed), 0);
  // White pixels of the whole bitmap less those inside the extent are the white ones outside it.
  // The right side counts all pixels outside, so equality means that none of them changed. The
  // extent has to fit in the 55x25 pixels right of and below (5, 5) for this sum to hold.
  EXPECT_EQ(CountColour(bitmap, Rect(0, 0, 60, 30), clWhite) - CountColour(bitmap, area, clWhite),
            60 * 30 - area.Width() * area.Height())
      << "nothing outside the extent changes";
}

TEST(CanvasTextTest, TextRectFillsItsRectangleUnlessTheBrushIsClear) {
  struct TCase {
    TBrushStyle Style;
    TColor Background;  // what the rectangle's corner shows afterwards
  };
  for (const TCase& c : {TCase{bsSolid, clYellow}, TCase{bsClear, clWhite}}) {
    TBitmap bitmap;
    Fill(bitmap, 40, 20, clWhite);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(clYellow);
    canvas.Brush().SetStyle(c.Style);
    canvas.Font().SetColor(clBlue);
    canvas.TextRect(Rect(2, 2, 30, 18), 4, 4, "x");
    // (29, 17) is the last pixel inside Rect(2, 2, 30, 18), and (30, 18) is its diagonal neighbour
    // outside.
    EXPECT_EQ(PixelAt(canvas, 29, 17), c.Background) << c.Style;
    EXPECT_EQ(PixelAt(canvas, 30, 18), clWhite) << "outside the rectangle";
    EXPECT_GT(CountColour(bitmap, Rect(2, 2, 30, 18), clBlue), 0);
  }
}

TEST(CanvasTextTest, TextIsClippedToItsRectangle) {
  TBitmap bitmap;
  Fill(bitmap, 60, 20, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(clBlue);
  canvas.TextRect(Rect(0, 0, 6, 20), 0, 0, "WWWWWWWW");
  // This count guards the next one: a clip that dropped the text altogether would also leave
  // columns 6 to 59 free of blue.
  EXPECT_GT(CountColour(bitmap, Rect(0, 0, 6, 20), clBlue), 0);
  EXPECT_EQ(CountColour(bitmap, Rect(6, 0, 60, 20), clBlue), 0);
}

}  // namespace
