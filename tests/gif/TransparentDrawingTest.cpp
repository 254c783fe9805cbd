// The masked drawing operations of the animator, on small bitmaps.
#include <gtest/gtest.h>

#include "gif/TransparentDrawing.h"
#include "gif/GIFImg.h"
#include "platform/gdi/Drawing.h"

namespace {

// Differs from each colour the tests draw, so a pixel that still reads Paper was left untouched.
constexpr TColor Paper = 0x336699;
// TColor keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0x000000;

struct TPaper {
  TBitmap Bitmap;
  TPaper(int W, int H) {
    Bitmap.SetSize(W, H);
    Bitmap.Canvas().Brush().SetColor(Paper);
    Bitmap.Canvas().FillRect(TRect{0, 0, W, H});
  }
  TColor At(int X, int Y) { return Bitmap.Canvas().Pixels(X, Y); }
};

// A 32-bit source of the given pixels, one row.
void Paint(TBitmap& Bitmap, std::initializer_list<TColor> Row) {
  Bitmap.SetSize(static_cast<int>(Row.size()), 1);
  int X = 0;
  for (TColor Color : Row) Bitmap.Canvas().SetPixels(X++, 0, Color);
}

}  // namespace

TEST(TransparentDrawing, NoColorIsAPlainStretchWithTheCopyMode) {
  TBitmap Source;
  Paint(Source, {Red, White});
  TPaper Target(4, 1);
  DrawBitmapMasked(Target.Bitmap.Canvas(), 0, 0, 4, 1, Source, NoColor, 0, 0, 2, 1);
  EXPECT_EQ(Target.At(0, 0), Red);
  EXPECT_EQ(Target.At(1, 0), Red);
  EXPECT_EQ(Target.At(2, 0), White);
  EXPECT_EQ(Target.At(3, 0), White);
  TPaper Inverted(2, 1);
  // NOTSRCCOPY inverts each source pixel: red 0x0000FF becomes 0xFFFF00 and white becomes black,
  // which shows that the target's own copy mode is used.
  Inverted.Bitmap.Canvas().SetCopyMode(NOTSRCCOPY);
  DrawBitmapMasked(Inverted.Bitmap.Canvas(), 0, 0, 2, 1, Source, NoColor, 0, 0, 2, 1);
  EXPECT_EQ(Inverted.At(0, 0), 0xFFFF00);
  EXPECT_EQ(Inverted.At(1, 0), Black);
}

TEST(TransparentDrawing, LeavesOutTheTransparentColourWhileStretching) {
  TBitmap Source;
  Paint(Source, {Red, Green, Blue});
  TPaper Target(6, 2);
  // Three columns become six, so green covers target columns 2 and 3, and both rows there must
  // keep the paper.
  DrawBitmapMasked(Target.Bitmap.Canvas(), 0, 0, 6, 2, Source, Green, 0, 0, 3, 1);
  for (int Y = 0; Y < 2; ++Y) {
    EXPECT_EQ(Target.At(0, Y), Red);
    EXPECT_EQ(Target.At(1, Y), Red);
    EXPECT_EQ(Target.At(2, Y), Paper);
    EXPECT_EQ(Target.At(3, Y), Paper);
    EXPECT_EQ(Target.At(4, Y), Blue);
    EXPECT_EQ(Target.At(5, Y), Blue);
  }
}

TEST(TransparentDrawing, SizesOfZeroMeanTheBitmapsOwn) {
  TBitmap Source;
  Paint(Source, {Red, Green});
  TPaper Target(4, 1);
  // A target size of 0 x 0 becomes the bitmap's 2 x 1. The source position 5,5 lies outside the
  // bitmap and is dropped along with its zero size, so red lands at column 1.
  DrawBitmapMasked(Target.Bitmap.Canvas(), 1, 0, 0, 0, Source, Green, 5, 5, 0, 0);
  EXPECT_EQ(Target.At(0, 0), Paper);
  EXPECT_EQ(Target.At(1, 0), Red);
  EXPECT_EQ(Target.At(2, 0), Paper);
  EXPECT_EQ(Target.At(3, 0), Paper);
}

TEST(TransparentDrawing, SourceRectangleSelectsThePart) {
  TBitmap Source;
  Paint(Source, {Red, Green, Blue});
  TPaper Target(2, 1);
  // The rectangle excludes its right edge, so 1 to 3 takes columns 1 and 2, green and blue.
  DrawBitmapRectMasked(Target.Bitmap.Canvas(), 0, 0, 2, 1, TRect{1, 0, 3, 1}, Source, Blue);
  EXPECT_EQ(Target.At(0, 0), Green);
  EXPECT_EQ(Target.At(1, 0), Paper);
}

TEST(TransparentDrawing, MonochromeLeavesOutWhiteWhateverIsAsked) {
  TBitmap Source;
  Paint(Source, {Black, White, Black});
  Source.SetMonochrome(true);
  ASSERT_TRUE(Source.Monochrome());
  TPaper Target(3, 1);
  // Black is named as transparent, yet the black pixels are drawn and the white one is left out: a
  // monochrome source overrides the colour argument.
  DrawBitmapMasked(Target.Bitmap.Canvas(), 0, 0, 3, 1, Source, Black, 0, 0, 3, 1);
  EXPECT_EQ(Target.At(0, 0), Black);
  EXPECT_EQ(Target.At(1, 0), Paper);
  EXPECT_EQ(Target.At(2, 0), Black);
}

// A decoded GIF frame: a 1-bit DIB with its own palette.
TEST(TransparentDrawing, PalettedBitmapMatchesThroughItsPalette) {
  TGIFImage Image;
  TMemoryStream Stream;
  // Flags 0x80 announce a table of 2 entries. The data bytes 0x44 0x0A, read from the low bit in
  // groups of three, give 4, 0, 1, 5.
  const uint8_t Gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                         0xFF, 0, 0, 0, 0, 0xFF,                        // red, blue
                         0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,
                         2, 2, 0x44, 0x0A, 0, 0x3B};                   // clear, 0, 1, end
  Stream.WriteBuffer(Gif, sizeof Gif);
  Stream.SetPosition(0);
  Image.LoadFromStream(Stream);
  TBitmap& Source = *Image.GetBitmap();
  TPaper Target(2, 1);
  DrawBitmapMasked(Target.Bitmap.Canvas(), 0, 0, 2, 1, Source, Blue, 0, 0, 2, 1);
  EXPECT_EQ(Target.At(0, 0), Red);
  EXPECT_EQ(Target.At(1, 0), Paper);
}

TEST(TransparentDrawing, SourceCanvasChangeEventIsDetachedAndPutBack) {
  TBitmap Source;
  Paint(Source, {Red, Green});
  int Changes = 0;
  Source.Canvas().SetOnChange([&](TObject*) { ++Changes; });
  TPaper Target(2, 1);
  DrawBitmapMasked(Target.Bitmap.Canvas(), 0, 0, 2, 1, Source, Green, 0, 0, 2, 1);
  EXPECT_EQ(Changes, 0);
  ASSERT_TRUE(static_cast<bool>(Source.Canvas().OnChange()));
  // A write after the drawing proves that the handler put back is the counter and not merely some
  // non-empty one.
  Source.Canvas().SetPixels(0, 0, Blue);
  EXPECT_EQ(Changes, 1);
}

TEST(TransparentDrawing, PaletteRelativeColourResolvesSystemColours) {
  // A plain colour gains the high byte 0x02, a system colour is first turned into RGB, and a value
  // that already has 0x02 stays unchanged.
  EXPECT_EQ(PaletteRelativeColor(0x123456), 0x02123456);
  EXPECT_EQ(PaletteRelativeColor(clWindow), static_cast<TColor>(0x02000000 | ColorToRGB(clWindow)));
  EXPECT_EQ(PaletteRelativeColor(0x02ABCDEF), 0x02ABCDEF);
}
