// Clip rectangles, viewport and window origins, and the saved states that
// carry them.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"

using gditest::TCanvasFixture;

namespace {

// A 4x3 canvas of zeros filled with 1 through the context; the result
// shows which pixels the context let through.
std::vector<uint32_t> PaintAll(TCanvasFixture& Canvas) {
  HBRUSH One = CreateSolidBrush(RGB(1, 0, 0));
  // Larger than the canvases used here, so the clip region alone decides what gets painted.
  // Nothing is cleared first: pixels from an earlier call stay set and show in the next result.
  const RECT Everything{-100, -100, 100, 100};
  FillRect(Canvas.DC(), &Everything, One);
  DeleteObject(One);
  return Canvas.Pixels();
}

// RGB() keeps red in the low byte, while a stored pixel keeps it in the third, so red 1 changes
// from 0x000001 to 0x010000.
constexpr uint32_t F = 0x010000;  // the stored value of RGB(1, 0, 0)

TEST(Clipping, IntersectAndExcludeClipRectangles) {
  TCanvasFixture Canvas(4, 3);
  // Right and bottom edges are exclusive. The first call leaves columns 1 to 3 of rows 0 and 1,
  // still one rectangle; the second cuts out the single pixel (2, 1), after which no single
  // rectangle describes the region.
  EXPECT_EQ(IntersectClipRect(Canvas.DC(), 1, 0, 4, 2), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(Canvas.DC(), 2, 1, 3, 2), COMPLEXREGION);
  EXPECT_EQ(PaintAll(Canvas), (std::vector<uint32_t>{0, F, F, F,  //
                                                     0, F, 0, F,  //
                                                     0, 0, 0, 0}));
  RECT Box;
  // The box is the bounding rectangle of the region, so the hole does not change it, though the
  // return value still reports it.
  EXPECT_EQ(GetClipBox(Canvas.DC(), &Box), COMPLEXREGION);
  EXPECT_EQ(Box.left, 1);
  EXPECT_EQ(Box.top, 0);
  EXPECT_EQ(Box.right, 4);
  EXPECT_EQ(Box.bottom, 2);
}

TEST(Clipping, ViewportOriginMovesDrawingAndClipStaysPut) {
  TCanvasFixture Canvas(4, 3);
  // Set while the origin is zero, so it covers device columns 0 to 2 and stays there when the
  // origin moves. The fill then asks for device columns 2 and 3 of row 1, and only column 2 is
  // inside.
  IntersectClipRect(Canvas.DC(), 0, 0, 3, 3);
  SetViewportOrgEx(Canvas.DC(), 2, 1, nullptr);
  HBRUSH One = CreateSolidBrush(RGB(1, 0, 0));
  const RECT Logical{0, 0, 2, 1};  // device (2, 1) .. (4, 2)
  FillRect(Canvas.DC(), &Logical, One);
  DeleteObject(One);
  EXPECT_EQ(Canvas.Pixels(), (std::vector<uint32_t>{0, 0, 0, 0,  //
                                                    0, 0, F, 0,  //
                                                    0, 0, 0, 0}));
  RECT Box;
  GetClipBox(Canvas.DC(), &Box);  // the clip in logical coordinates now
  // Device edges less the viewport origin: 0 - 2, 0 - 1 and 3 - 2.
  EXPECT_EQ(Box.left, -2);
  EXPECT_EQ(Box.top, -1);
  EXPECT_EQ(Box.right, 1);
}

TEST(Clipping, WindowOriginSubtracts) {
  TCanvasFixture Canvas(2, 2);
  SetWindowOrgEx(Canvas.DC(), 5, 5, nullptr);
  // Logical (6, 5) less the window origin (5, 5) is device (1, 0), the second stored pixel.
  // GetPixel below has to apply the same mapping to find it again.
  SetPixel(Canvas.DC(), 6, 5, RGB(1, 0, 0));
  EXPECT_EQ(Canvas.Pixels(), (std::vector<uint32_t>{0, F, 0, 0}));
  EXPECT_EQ(GetPixel(Canvas.DC(), 6, 5), RGB(1, 0, 0));
}

TEST(Clipping, BlitsHonourClipAndOrigins) {
  TCanvasFixture Source(2, 2);
  TCanvasFixture Dest(4, 3);
  Source.SetPixels({1, 2, 3, 4});
  SetViewportOrgEx(Source.DC(), -1, 0, nullptr);  // logical (1, 0) is source pixel (0, 0)
  SetViewportOrgEx(Dest.DC(), 1, 1, nullptr);
  // Given in logical units after the origin moved. Without the clip the four source pixels would
  // land on device (1, 1) to (2, 2); it cuts off the right column with 2 and 4 and leaves 1 above
  // 3.
  IntersectClipRect(Dest.DC(), 0, 0, 1, 5);  // device column 1 only
  ASSERT_TRUE(BitBlt(Dest.DC(), 0, 0, 2, 2, Source.DC(), 1, 0, SRCCOPY));
  EXPECT_EQ(Dest.Pixels(), (std::vector<uint32_t>{0, 0, 0, 0,  //
                                                  0, 1, 0, 0,  //
                                                  0, 3, 0, 0}));
}

TEST(Clipping, SaveAndRestoreBringBackClipOriginsAndColours) {
  TCanvasFixture Canvas(4, 3);
  SetBkColor(Canvas.DC(), RGB(1, 2, 3));
  // SaveDC returns the depth of the stack after the push, so the first level is 1. The number is
  // kept for the absolute restore further down.
  const int Level = SaveDC(Canvas.DC());
  EXPECT_EQ(Level, 1);
  SetViewportOrgEx(Canvas.DC(), 3, 3, nullptr);
  IntersectClipRect(Canvas.DC(), 0, 0, 1, 1);
  SetBkColor(Canvas.DC(), RGB(9, 9, 9));
  SelectObject(Canvas.DC(), GetStockObject(BLACK_BRUSH));
  // This second state already holds the moved origin, the small clip, the 9, 9, 9 background and
  // the black brush.
  EXPECT_EQ(SaveDC(Canvas.DC()), 2);
  SetTextColor(Canvas.DC(), RGB(7, 7, 7));
  // A negative argument counts back from the top, so -1 undoes just the text colour. The
  // background set before the second save must survive.
  EXPECT_TRUE(RestoreDC(Canvas.DC(), -1));
  EXPECT_EQ(GetTextColor(Canvas.DC()), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(Canvas.DC()), RGB(9, 9, 9));
  // A positive argument names a level: this returns to the state before the first save, with the
  // original origin, brush and clip.
  EXPECT_TRUE(RestoreDC(Canvas.DC(), Level));
  EXPECT_EQ(GetBkColor(Canvas.DC()), RGB(1, 2, 3));
  POINT Origin;
  GetViewportOrgEx(Canvas.DC(), &Origin);
  EXPECT_EQ(Origin.x, 0);
  EXPECT_EQ(GetCurrentObject(Canvas.DC(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  // All 12 pixels are reached only if both the clip and the origin came back.
  EXPECT_EQ(PaintAll(Canvas), std::vector<uint32_t>(12, F));
  EXPECT_FALSE(RestoreDC(Canvas.DC(), -1));  // nothing saved any more
}

TEST(Clipping, SelectClipRectReplacesAndNullRemoves) {
  TCanvasFixture Canvas(3, 1);
  const RECT Middle{1, 0, 2, 1};
  EXPECT_EQ(SelectClipRect(Canvas.DC(), &Middle), SIMPLEREGION);
  EXPECT_EQ(PaintAll(Canvas), (std::vector<uint32_t>{0, F, 0}));
  // Removing the clip leaves the whole canvas visible, which is itself one rectangle, hence
  // SIMPLEREGION.
  EXPECT_EQ(SelectClipRect(Canvas.DC(), nullptr), SIMPLEREGION);
  EXPECT_EQ(PaintAll(Canvas), (std::vector<uint32_t>{F, F, F}));
  // The rectangle lies wholly outside the 3x1 canvas, so nothing remains visible, not even pixel
  // (0, 0).
  EXPECT_EQ(IntersectClipRect(Canvas.DC(), 5, 5, 6, 6), NULLREGION);
  EXPECT_FALSE(PtVisible(Canvas.DC(), 0, 0));
}

TEST(Clipping, SurfaceContextDrawsOnlyInItsBounds) {
  HBITMAP Surface = CreateBitmap(4, 2, 1, 32, nullptr);
  const RECT Bounds{1, 0, 3, 2};
  // The bounds act both as clip and as origin: drawing is confined to columns 1 and 2, and logical
  // (0, 0) is their top left corner.
  HDC DC = CreateSurfaceDC(Surface, &Bounds);
  ASSERT_NE(DC, nullptr);
  HBITMAP Other = CreateBitmap(1, 1, 1, 32, nullptr);
  // A surface context is tied to the bitmap it was made for, so selecting another one is refused.
  EXPECT_EQ(SelectObject(DC, Other), nullptr);
  DeleteObject(Other);
  HBRUSH One = CreateSolidBrush(RGB(1, 0, 0));
  const RECT Everything{-10, -10, 10, 10};
  FillRect(DC, &Everything, One);
  // Lands on surface (1, 1), which is read back below as 2 because blue is the low byte of a
  // stored pixel.
  SetPixel(DC, 0, 1, RGB(0, 0, 2));  // logical (0, 0) is surface (1, 0)
  TBitmapView View;
  ASSERT_TRUE(GetBitmapView(Surface, View));
  auto At = [&View](int X, int Y) { return reinterpret_cast<const uint32_t*>(View.Row(Y))[X] & 0xFFFFFF; };
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(1, 0), F);
  EXPECT_EQ(At(2, 0), F);
  EXPECT_EQ(At(3, 0), 0u);
  EXPECT_EQ(At(1, 1), 2u);
  DeleteObject(One);
  DeleteDC(DC);
  DeleteObject(Surface);
}

}  // namespace

namespace {

// Callers pass "everything" as huge rectangles and lines; they must paint
// what is visible and return at once instead of walking billions of rows.
TEST(Clipping, AbsurdCoordinatesPaintWhatIsVisibleAndFinish) {
  TCanvasFixture Canvas(3, 2);
  HBRUSH One = CreateSolidBrush(RGB(1, 0, 0));
  // Each coordinate fits in 32 bits but the width, 4000000000, does not fit in a signed int, so
  // sizes derived from such edges need a wider type.
  const RECT Huge{-2000000000, -2000000000, 2000000000, 2000000000};
  EXPECT_EQ(FillRect(Canvas.DC(), &Huge, One), 1);
  EXPECT_EQ(Canvas.Pixels(), std::vector<uint32_t>(6, F));
  Canvas.Fill(0);
  // Pen and brush have the same colour, so the expected pixels are the same whether the outline or
  // the interior reaches the canvas.
  HPEN Wide = CreatePen(PS_SOLID, 2000000000, RGB(1, 0, 0));
  SelectObject(Canvas.DC(), Wide);
  SelectObject(Canvas.DC(), One);
  EXPECT_TRUE(Ellipse(Canvas.DC(), -2000000000, -2000000000, 2000000000, 2000000000));
  EXPECT_TRUE(Rectangle(Canvas.DC(), -2000000000, -2000000000, 2000000000, 2000000000));
  // Each pen or brush is replaced by a stock object before it is deleted, as a context must not be
  // left with a deleted object selected.
  SelectObject(Canvas.DC(), GetStockObject(BLACK_PEN));
  DeleteObject(Wide);
  HPEN Thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 2));
  SelectObject(Canvas.DC(), Thin);
  MoveToEx(Canvas.DC(), -2000000000, 1, nullptr);
  EXPECT_TRUE(LineTo(Canvas.DC(), 2000000000, 1));
  EXPECT_EQ(Canvas.Pixels(), (std::vector<uint32_t>{F, F, F, 2, 2, 2}));
  SelectObject(Canvas.DC(), GetStockObject(BLACK_PEN));
  SelectObject(Canvas.DC(), GetStockObject(WHITE_BRUSH));
  DeleteObject(Thin);
  DeleteObject(One);
  TCanvasFixture Source(2, 1);
  Source.SetPixels({5, 6});
  // Cancels the logical start of -2000000000, so the stretched picture begins at device column 0.
  // Each of the two source pixels then spans 1000000000 columns, and the three visible ones all
  // show the first, 5.
  SetViewportOrgEx(Canvas.DC(), 2000000000, 0, nullptr);
  // The negative height mirrors the picture and extends it upwards from row 0; the call after it
  // covers the visible rows downwards.
  EXPECT_TRUE(StretchBlt(Canvas.DC(), -2000000000, 0, 2000000000, -2000000000, Source.DC(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_TRUE(StretchBlt(Canvas.DC(), -2000000000, 0, 2000000000, 2000000000, Source.DC(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(Canvas.Pixels(), (std::vector<uint32_t>{5, 5, 5, 5, 5, 5}));
  SetViewportOrgEx(Canvas.DC(), 0, 0, nullptr);
  EXPECT_TRUE(DrawFocusRect(Canvas.DC(), &Huge));
  RECT Text = Huge;
  EXPECT_GT(DrawText(Canvas.DC(), "a b c", -1, &Text, DT_CENTER | DT_WORDBREAK), 0);
  Text = Huge;
  // DT_CALCRECT writes the measured size back into the rectangle, so a copy is passed. No result
  // is compared: the call only has to return.
  DrawText(Canvas.DC(), "a", -1, &Text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_CALCRECT);
  RECT Box;
  // Together the two origins shift coordinates by 4000000000, again beyond 32 bits. Only the
  // absence of an error is asked for, not the values of the box.
  SetWindowOrgEx(Canvas.DC(), 2000000000, 2000000000, nullptr);
  SetViewportOrgEx(Canvas.DC(), -2000000000, -2000000000, nullptr);
  EXPECT_NE(GetClipBox(Canvas.DC(), &Box), ERROR);
}

}  // namespace
