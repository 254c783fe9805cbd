// Drawing through canvases onto bitmaps, checked pixel by pixel.
#include <gtest/gtest.h>

#include <functional>

#include "GraphicsTestSupport.h"
#include "platform/classes/Bitmap.h"
#include "platform/classes/Canvas.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Metafile.h"
#include "platform/gdi/DeviceContexts.h"

using namespace graphicstest;

namespace {

// A W x H 32-bit bitmap filled with Color.
void MakeFilled(TBitmap& Bitmap, int W, int H, TColor Color) {
  // On a new bitmap SetSize gives 32 bits per pixel. The brush keeps Color after the call, and a
  // later SetSize fills any added area with the brush, so a test that grows the bitmap sets its
  // own brush first.
  Bitmap.SetSize(W, H);
  Bitmap.Canvas().Brush().SetColor(Color);
  Bitmap.Canvas().FillRect(Rect(0, 0, W, H));
}

// The picture as rows of characters, one per pixel, from a legend of colours.
std::vector<std::string> Picture(TBitmap& Bitmap, const std::vector<std::pair<char, TColor>>& Legend) {
  std::vector<std::string> rows;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < Bitmap.Width(); ++x) {
      const TColor c = PixelAt(Bitmap.Canvas(), x, y);
      // A colour the legend lacks shows as '?', so a wrong pixel fails the comparison and its
      // place can be read from the printed rows.
      char mark = '?';
      for (const auto& [m, colour] : Legend)
        if (colour == c) mark = m;
      row += mark;
    }
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::pair<char, TColor>> Colours = {
    {'.', clWhite}, {'#', clBlack}, {'r', clRed}, {'g', clLime}, {'b', clBlue}, {'y', clYellow}};

TEST(CanvasTest, FillRectCoversLeftAndTopButNotRightAndBottom) {
  TBitmap bitmap;
  MakeFilled(bitmap, 5, 4, clWhite);
  bitmap.Canvas().Brush().SetColor(clRed);
  // The rectangle runs from 1 up to but not including 4 across, and from 1 up to 3 down: x 1 to 3
  // and y 1 to 2, six red pixels with a white border left on each side.
  bitmap.Canvas().FillRect(Rect(1, 1, 4, 3));
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{".....", ".rrr.", ".rrr.", "....."}));
}

TEST(CanvasTest, RectangleIsOutlinedByThePenAndFilledByTheBrush) {
  TBitmap bitmap;
  MakeFilled(bitmap, 6, 5, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().SetColor(clBlack);
  canvas.Brush().SetColor(clBlue);
  // The right and bottom bounds are exclusive here too: the outline runs along x 0 and 4 and y 0
  // and 3, which leaves a 3 x 2 interior for the brush. The sixth column and the fifth row must
  // stay white.
  canvas.Rectangle(0, 0, 5, 4);
  EXPECT_EQ(Picture(bitmap, Colours),
            (std::vector<std::string>{"#####.", "#bbb#.", "#bbb#.", "#####.", "......"}));
}

TEST(CanvasTest, LinesEllipsesAndRoundedRectanglesStayInsideTheirBounds) {
  TBitmap bitmap;
  MakeFilled(bitmap, 9, 9, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().SetColor(clBlack);
  canvas.MoveTo(0, 0);
  canvas.LineTo(4, 0);
  // The pen position moves to the end point although that pixel is left undrawn, so a following
  // LineTo would start at 4, 0 and draw it then.
  EXPECT_EQ(canvas.PenPos(), Point(4, 0));
  EXPECT_EQ(Picture(bitmap, Colours)[0], "####.....") << "the end point is not drawn";

  struct TShape {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
  };
  // Both shapes get the same box, 1 to 8 exclusive, so the figure is 7 x 7 pixels with its centre
  // at 4, 4. That lets one set of checks serve both: row 8 and column 0 lie just outside the box.
  const TShape shapes[] = {
      {"ellipse", [](TCanvas& C) { C.Ellipse(1, 1, 8, 8); }},
      {"round rect", [](TCanvas& C) { C.RoundRect(1, 1, 8, 8, 4, 4); }},
  };
  for (const TShape& shape : shapes) {
    TBitmap target;
    MakeFilled(target, 9, 9, clWhite);
    target.Canvas().Pen().SetColor(clBlack);
    target.Canvas().Brush().SetColor(clRed);
    shape.Draw(target.Canvas());
    const std::vector<std::string> rows = Picture(target, Colours);
    EXPECT_EQ(rows[4][4], 'r') << shape.Name << ": the middle is filled";
    EXPECT_EQ(rows[1][1], '.') << shape.Name << ": the corner is cut";
    EXPECT_EQ(rows[4][1], '#') << shape.Name << ": the left edge is outlined";
    EXPECT_EQ(rows[8], ".........") << shape.Name << ": the bottom edge is excluded";
    for (const std::string& row : rows) EXPECT_EQ(row[0], '.') << shape.Name;
  }
}

TEST(CanvasTest, ClearBrushLeavesTheInteriorAlone) {
  TBitmap bitmap;
  MakeFilled(bitmap, 4, 4, clYellow);
  TCanvas& canvas = bitmap.Canvas();
  // The clear style is set after MakeFilled, which needs a solid brush for the yellow ground. The
  // pen still draws the 12 border pixels, and the four inner ones keep their yellow.
  canvas.Brush().SetStyle(bsClear);
  canvas.Pen().SetColor(clRed);
  canvas.Rectangle(0, 0, 4, 4);
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{"rrrr", "ryyr", "ryyr", "rrrr"}));
}

TEST(CanvasTest, BrushChangesBetweenOperationsTakeEffect) {
  TBitmap bitmap;
  MakeFilled(bitmap, 3, 1, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  // Each fill has a pixel of its own, so a canvas that went on using an earlier brush would leave
  // the wrong colour in the second or third pixel.
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(0, 0, 1, 1));
  canvas.Brush().SetColor(clLime);
  canvas.FillRect(Rect(1, 0, 2, 1));
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(Rect(2, 0, 3, 1));
  EXPECT_EQ(PixelAt(canvas, 0, 0), clRed);
  EXPECT_EQ(PixelAt(canvas, 1, 0), clLime);
  EXPECT_EQ(PixelAt(canvas, 2, 0), static_cast<TColor>(GetSysColor(COLOR_BTNFACE))) << "system colours resolve";
}

// A 2x1 source: red, blue.
void MakeSource(TBitmap& Source) {
  MakeFilled(Source, 2, 1, clRed);
  Source.Canvas().SetPixels(1, 0, clBlue);
}

TEST(CanvasTest, DrawPlacesTheGraphicAtItsOwnSize) {
  TBitmap source;
  MakeSource(source);
  TBitmap dest;
  MakeFilled(dest, 4, 3, clWhite);
  // The 2 x 1 source lands on 1, 1 and 2, 1 and nothing around it changes.
  dest.Canvas().Draw(1, 1, &source);
  EXPECT_EQ(Picture(dest, Colours), (std::vector<std::string>{"....", ".rb.", "...."}));
}

TEST(CanvasTest, StretchDrawScalesTheGraphicToTheRectangle) {
  TBitmap source;
  MakeSource(source);
  TBitmap dest;
  MakeFilled(dest, 5, 3, clWhite);
  // A 2 x 1 source in a 4 x 2 rectangle turns each source pixel into a 2 x 2 block; the fifth
  // column and the third row are outside and stay white.
  dest.Canvas().StretchDraw(Rect(0, 0, 4, 2), &source);
  EXPECT_EQ(Picture(dest, Colours), (std::vector<std::string>{"rrbb.", "rrbb.", "....."}));
}

TEST(CanvasTest, DrawingUsesTheDestinationCopyMode) {
  struct TCase {
    TCopyMode Mode;
    TColor Dest;
    TColor Expected[2];  // over the red and the blue source pixel
  };
  // The modes combine source and destination bit by bit in each channel. Lime or red gives yellow,
  // yellow and blue gives black, and white exclusive-or red gives aqua. Blackness and whiteness
  // ignore the source, so their destinations start as the opposite colour to make the change
  // visible.
  const TCase cases[] = {
      {cmSrcCopy, clLime, {clRed, clBlue}},
      {cmNotSrcCopy, clLime, {clAqua, clYellow}},
      {cmSrcAnd, clYellow, {clRed, clBlack}},
      {cmSrcPaint, clLime, {clYellow, clAqua}},
      {cmSrcInvert, clWhite, {clAqua, clYellow}},
      {cmBlackness, clWhite, {clBlack, clBlack}},
      {cmWhiteness, clBlack, {clWhite, clWhite}},
  };
  TBitmap source;
  MakeSource(source);
  for (const TCase& c : cases) {
    // A new destination for each case keeps the pixels and the copy mode of one case out of the
    // next; the source is only read and can be shared.
    TBitmap dest;
    MakeFilled(dest, 2, 1, c.Dest);
    dest.Canvas().SetCopyMode(c.Mode);
    dest.Canvas().Draw(0, 0, &source);
    EXPECT_EQ(PixelAt(dest.Canvas(), 0, 0), c.Expected[0]) << std::hex << c.Mode;
    EXPECT_EQ(PixelAt(dest.Canvas(), 1, 0), c.Expected[1]) << std::hex << c.Mode;
  }
}

TEST(CanvasTest, CopyRectStretchesPartOfAnotherCanvas) {
  TBitmap source;
  MakeSource(source);
  TBitmap dest;
  MakeFilled(dest, 3, 2, clWhite);
  // The source rectangle holds only the blue pixel at 1, 0. Any red in the result would mean the
  // whole source had been stretched.
  dest.Canvas().CopyRect(Rect(0, 0, 3, 2), source.Canvas(), Rect(1, 0, 2, 1));
  EXPECT_EQ(Picture(dest, Colours), (std::vector<std::string>{"bbb", "bbb"}));
}

TEST(CanvasTest, PaletteBitmapsDrawInTheirTableColours) {
  TScratchDir dir;
  const std::string peer = dir.Path("p.bmp");
  Convert("-size 1x1 xc:red xc:lime xc:blue +append -type palette -compress none BMP3:'" + peer + "'");
  TBitmap source;
  source.LoadFromFile(peer);
  // Without a colour table in the source the test would prove nothing about palettes. The exact
  // depth is left to ImageMagick; the check asks only for 8 bits or fewer.
  ASSERT_LE(source.BitsPerPixel(), 8);
  TBitmap dest;
  MakeFilled(dest, 3, 1, clWhite);
  dest.Canvas().Draw(0, 0, &source);
  EXPECT_EQ(Picture(dest, Colours), (std::vector<std::string>{"rgb"}));
}

TEST(CanvasTest, DrawingOnABitmapsCanvasChangesTheBitmap) {
  TBitmap bitmap;
  MakeFilled(bitmap, 2, 2, clWhite);
  int changes = 0;
  // The handler is set after MakeFilled, so the fill made there is not counted.
  bitmap.SetOnChange([&](TObject* Sender) {
    EXPECT_EQ(Sender, &bitmap);
    ++changes;
  });
  // Cleared here so that the flag checked below can only come from the one FillRect that follows.
  bitmap.SetModified(false);
  bitmap.Canvas().FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(bitmap.Modified());
  // Reading pixels or the handle is not a change.
  PixelAt(bitmap.Canvas(), 0, 0);
  bitmap.Canvas().Handle();
  EXPECT_EQ(changes, 1);
}

TEST(CanvasTest, ResizingKeepsTheTopLeftAndFillsTheRestWithTheBrush) {
  TBitmap bitmap;
  MakeSource(bitmap);
  // SetSize takes the brush as it stands at the call. Growing from 2 x 1 to 3 x 2 adds the pixel
  // at 2, 0 and the whole second row, all yellow.
  bitmap.Canvas().Brush().SetColor(clYellow);
  bitmap.SetSize(3, 2);
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{"rby", "yyy"}));
  bitmap.SetWidth(1);
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{"r", "y"}));
}

TEST(CanvasTest, ResizingAPaletteBitmapKeepsItsDepth) {
  TScratchDir dir;
  const std::string peer = dir.Path("p.bmp");
  Convert("-size 1x1 xc:red xc:blue +append -type palette -compress none BMP3:'" + peer + "'");
  TBitmap bitmap;
  bitmap.LoadFromFile(peer);
  const int depth = bitmap.BitsPerPixel();
  ASSERT_LE(depth, 8);
  // Blue is one of the two colours the file was made from, so a bitmap that keeps its palette can
  // show the fill exactly.
  bitmap.Canvas().Brush().SetColor(clBlue);
  bitmap.SetSize(3, 1);
  EXPECT_EQ(bitmap.BitsPerPixel(), depth);
  EXPECT_NE(bitmap.Palette(), nullptr);
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{"rbb"}));
}

TEST(CanvasTest, SizingAnEmptyBitmapMakesA32BitDeviceBitmap) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Handle(), nullptr);
  // One dimension alone creates no bitmap: the width is remembered, but there is a handle only
  // once the height is set as well.
  bitmap.SetWidth(4);
  EXPECT_TRUE(bitmap.Empty()) << "4 x 0 has no pixels";
  EXPECT_EQ(bitmap.Handle(), nullptr);
  bitmap.SetHeight(2);
  EXPECT_FALSE(bitmap.Empty());
  EXPECT_EQ(bitmap.BitsPerPixel(), 32);
  EXPECT_EQ(bitmap.Palette(), nullptr);
  BITMAP info{};
  ASSERT_NE(GetObject(bitmap.Handle(), sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);
}

// The picture-framework rule a GIF frame relies on: a bitmap that cannot
// take a graphic by assignment draws it over its brush colour.
TEST(CanvasTest, GraphicDrawnOverTheBrushColourOfANewBitmap) {
  TMetafile metafile;
  metafile.SetWidth(3);
  metafile.SetHeight(2);
  metafile.AddFillRect(Rect(1, 0, 3, 1), clBlue);
  TBitmap bitmap;
  // Set before the sizes, because the bitmap gets its ground from the brush when it is sized. The
  // metafile then paints only x 1 and 2 of the first row, and the other four pixels keep the brush
  // colour.
  bitmap.Canvas().Brush().SetColor(static_cast<TColor>(0xFF00FF));
  bitmap.SetWidth(metafile.Width());
  bitmap.SetHeight(metafile.Height());
  bitmap.Canvas().Draw(0, 0, &metafile);
  EXPECT_EQ(Picture(bitmap, {{'m', 0xFF00FF}, {'b', clBlue}}), (std::vector<std::string>{"mbb", "mmm"}));
}

TEST(CanvasTest, MonochromeConversionKeepsOnlyWhiteAsWhite) {
  TBitmap bitmap;
  MakeFilled(bitmap, 3, 1, clWhite);
  // Silver is light but not white. A conversion by brightness could turn it white; here it must
  // become black.
  bitmap.Canvas().SetPixels(1, 0, clSilver);
  bitmap.Canvas().SetPixels(2, 0, clBlack);
  bitmap.SetMonochrome(true);
  EXPECT_TRUE(bitmap.Monochrome());
  EXPECT_EQ(bitmap.BitsPerPixel(), 1);
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{".##"}));
  // Saved as a 1-bit file with the black and white table.
  const std::vector<uint8_t> file = bitmap.SaveToBytes();
  EXPECT_EQ(Le16(file, 28), 1);
  EXPECT_EQ(Le32(file, 54), 0u);
  EXPECT_EQ(Le32(file, 58), 0x00FFFFFFu);
  // Going back to 32 bits does not bring the silver back: the pixel stays black.
  bitmap.SetMonochrome(false);
  EXPECT_EQ(bitmap.BitsPerPixel(), 32);
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{".##"}));
}

TEST(CanvasTest, ColorToRGBResolvesSystemColoursOnly) {
  struct TCase {
    TColor Color;
    TColor Expected;
  };
  // Expected system colours are asked for at run time, so the test holds under any colour scheme.
  // Plain, palette-relative and clNone values must come back unchanged.
  const TCase cases[] = {
      {clWindow, static_cast<TColor>(GetSysColor(COLOR_WINDOW))},
      {clBtnFace, static_cast<TColor>(GetSysColor(COLOR_BTNFACE))},
      {clHighlightText, static_cast<TColor>(GetSysColor(COLOR_HIGHLIGHTTEXT))},
      {clRed, clRed},
      {0x02FF00FF, 0x02FF00FF},  // palette-relative stays palette-relative
      {clNone, clNone},
  };
  for (const TCase& c : cases) EXPECT_EQ(ColorToRGB(c.Color), c.Expected) << c.Color;
  // Both constants are the bitwise complement of the Windows colour index: COLOR_WINDOW is 5 and
  // gives -6, COLOR_BTNFACE is 15 and gives -16.
  EXPECT_EQ(clWindow, -6);
  EXPECT_EQ(clBtnFace, -16);
}

TEST(CanvasTest, CanvasWithoutAContextRefusesToDraw) {
  TCanvas canvas;
  EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
  // A lent context is drawn on and given back.
  TBitmap bitmap;
  MakeFilled(bitmap, 2, 1, clWhite);
  HDC context = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(context, bitmap.Handle());
  canvas.SetHandle(context);
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(0, 0, 1, 1));
  // The canvas lets go of the context before it is torn down. The bitmap must then be selected
  // out, since GDI allows a bitmap in only one context at a time and Picture reads it through the
  // bitmap's own canvas.
  canvas.SetHandle(nullptr);
  SelectObject(context, old);
  DeleteDC(context);
  EXPECT_EQ(Picture(bitmap, Colours), (std::vector<std::string>{"r."}));
}

}  // namespace
