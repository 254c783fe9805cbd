// Outlines and interiors of the canvas shapes, pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "GdiTestSupport.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

using gditest::TCanvasFixture;

namespace {

// The canvas as text rows: '.' black, 'P' the pen colour (red), 'B' the
// brush colour (blue), '?' anything else.
std::string Picture(const TCanvasFixture& Canvas, int Width) {
  std::string Text;
  const std::vector<uint32_t> Pixels = Canvas.Pixels();
  for (size_t I = 0; I < Pixels.size(); ++I) {
    const uint32_t P = Pixels[I];
    // Pixels are in stored order, 0x00RRGGBB, so red is 0xFF0000 here although RGB(255, 0, 0) is
    // 0x0000FF as a COLORREF.
    Text += P == 0 ? '.' : P == 0xFF0000 ? 'P' : P == 0x0000FF ? 'B' : '?';
    // Pixels come back as one flat run, so Width has to be the canvas's own width for the rows to
    // break in the right place.
    if ((I + 1) % static_cast<size_t>(Width) == 0) Text += '\n';
  }
  return Text;
}

// Gives each test a fresh 6x5 canvas with a red one-pixel pen and a blue brush already selected.
// The tests rely on the untouched background reading as black.
class Shape : public ::testing::Test {
 protected:
  Shape() : Canvas(6, 5) {
    Pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    Brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(Canvas.DC(), Pen);
    SelectObject(Canvas.DC(), Brush);
  }
  ~Shape() override {
    // Canvas is a member and outlives this body, so its context still holds the pen and brush
    // here. Stock objects replace them before the two are deleted.
    SelectObject(Canvas.DC(), GetStockObject(BLACK_PEN));
    SelectObject(Canvas.DC(), GetStockObject(WHITE_BRUSH));
    DeleteObject(Pen);
    DeleteObject(Brush);
  }

  TCanvasFixture Canvas;
  HPEN Pen;
  HBRUSH Brush;
};

TEST_F(Shape, RectangleExcludesRightAndBottomEdges) {
  // Right 5 and bottom 4 are exclusive, so the outline runs over columns 1 to 4 and rows 1 to 3.
  Rectangle(Canvas.DC(), 1, 1, 5, 4);
  EXPECT_EQ(Picture(Canvas, 6),
            "......\n"
            ".PPPP.\n"
            ".PBBP.\n"
            ".PPPP.\n"
            "......\n");
}

TEST_F(Shape, RectangleWithoutPenIsOnePixelSmaller) {
  SelectObject(Canvas.DC(), GetStockObject(NULL_PEN));
  // The same rectangle as above now fills only columns 1 to 3 and rows 1 to 2.
  Rectangle(Canvas.DC(), 1, 1, 5, 4);
  EXPECT_EQ(Picture(Canvas, 6),
            "......\n"
            ".BBB..\n"
            ".BBB..\n"
            "......\n"
            "......\n");
}

TEST_F(Shape, HollowBrushLeavesTheInside) {
  SelectObject(Canvas.DC(), GetStockObject(NULL_BRUSH));
  Rectangle(Canvas.DC(), 0, 0, 4, 4);
  EXPECT_EQ(Picture(Canvas, 6),
            "PPPP..\n"
            "P..P..\n"
            "P..P..\n"
            "PPPP..\n"
            "......\n");
}

TEST_F(Shape, LinesLeaveOutTheirLastPoint) {
  MoveToEx(Canvas.DC(), 0, 0, nullptr);
  LineTo(Canvas.DC(), 4, 0);
  // The corner (4, 0), left out by the first line, is drawn as the start of this one; (4, 3) stays
  // black.
  LineTo(Canvas.DC(), 4, 3);
  const POINT Diagonal[] = {{0, 1}, {3, 4}};
  // Polyline neither starts from the current position nor moves it, so the position read below is
  // still the end of the last LineTo.
  Polyline(Canvas.DC(), Diagonal, 2);
  EXPECT_EQ(Picture(Canvas, 6),
            "PPPPP.\n"
            "P...P.\n"
            ".P..P.\n"
            "..P...\n"
            "......\n");
  POINT At;
  GetCurrentPositionEx(Canvas.DC(), &At);
  EXPECT_EQ(At.x, 4);
  EXPECT_EQ(At.y, 3);
}

TEST_F(Shape, XorPenDrawnTwiceRestores) {
  Canvas.Fill(0x123456);
  SetROP2(Canvas.DC(), R2_XORPEN);
  MoveToEx(Canvas.DC(), 0, 2, nullptr);
  // The end point x = 6 is off the canvas, so leaving it out still paints all six pixels of the
  // row.
  LineTo(Canvas.DC(), 6, 2);
  // XOR with red flips only the red channel: 0x12 becomes 0xED, giving 0xED3456, and a second pass
  // flips it back.
  EXPECT_EQ(Canvas.PixelAt(3, 2), 0x123456u ^ 0xFF0000u);
  MoveToEx(Canvas.DC(), 0, 2, nullptr);
  LineTo(Canvas.DC(), 6, 2);
  EXPECT_EQ(Canvas.Pixels(), std::vector<uint32_t>(30, 0x123456));
}

TEST_F(Shape, EllipseIsSymmetricAndFilled) {
  TCanvasFixture Round(7, 7);
  SelectObject(Round.DC(), Pen);
  SelectObject(Round.DC(), Brush);
  Ellipse(Round.DC(), 0, 0, 7, 7);
  EXPECT_EQ(Picture(Round, 7),
            "..PPP..\n"
            ".PBBBP.\n"
            "PBBBBBP\n"
            "PBBBBBP\n"
            "PBBBBBP\n"
            ".PBBBP.\n"
            "..PPP..\n");
  // The pen and brush belong to the fixture, which deletes them later, so this second context
  // gives them up first.
  SelectObject(Round.DC(), GetStockObject(BLACK_PEN));
  SelectObject(Round.DC(), GetStockObject(WHITE_BRUSH));
}

TEST_F(Shape, RoundRectCutsItsCorners) {
  // The rectangle covers the whole canvas, and the 3x3 corner ellipse takes one pixel off each
  // corner.
  RoundRect(Canvas.DC(), 0, 0, 6, 5, 3, 3);
  EXPECT_EQ(Picture(Canvas, 6),
            ".PPPP.\n"
            "PBBBBP\n"
            "PBBBBP\n"
            "PBBBBP\n"
            ".PPPP.\n");
}

TEST_F(Shape, FillRectIgnoresPenAndMixModeAndTakesSystemColourIndices) {
  SetROP2(Canvas.DC(), R2_XORPEN);
  const RECT Area{1, 1, 3, 2};
  FillRect(Canvas.DC(), &Area, Brush);
  EXPECT_EQ(Picture(Canvas, 6),
            "......\n"
            ".BB...\n"
            "......\n"
            "......\n"
            "......\n");
  const RECT All{0, 0, 6, 5};
  // A small integer in place of a brush handle means a system colour index plus one, which keeps
  // index 0 distinct from a null handle.
  FillRect(Canvas.DC(), &All, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(Canvas.PixelAt(0, 0), 0xC0C0C0u);
}

TEST_F(Shape, FrameRectAndFocusRect) {
  const RECT Area{0, 0, 4, 3};
  FrameRect(Canvas.DC(), &Area, Brush);
  EXPECT_EQ(Picture(Canvas, 6),
            "BBBB..\n"
            "B..B..\n"
            "BBBB..\n"
            "......\n"
            "......\n");
  TCanvasFixture Focus(4, 3);
  // Only border pixels whose x + y is even are inverted, so (0, 0) and (3, 1) turn white while (1,
  // 1), inside the frame, stays black. Inverting again restores them.
  DrawFocusRect(Focus.DC(), &Area);
  EXPECT_EQ(Focus.Pixels(), (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF, 0}));
  DrawFocusRect(Focus.DC(), &Area);
  EXPECT_EQ(Focus.Pixels(), std::vector<uint32_t>(12, 0));
}

TEST_F(Shape, PolygonFillsByAlternation) {
  SelectObject(Canvas.DC(), GetStockObject(NULL_PEN));
  const POINT Square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  // The outline closes itself from the last point to the first. Each row is filled between its
  // crossings at x = 1 and x = 5, so columns 1 to 4 are painted, one more than Rectangle gives
  // without a pen.
  Polygon(Canvas.DC(), Square, 4);
  EXPECT_EQ(Picture(Canvas, 6),
            "......\n"
            ".BBBB.\n"
            ".BBBB.\n"
            ".BBBB.\n"
            "......\n");
}

}  // namespace
