/*
 * Checks when windows are painted, which part, in what order, and when the result is presented to
 * the screen. Most tests use windows that fill their update rectangle with one colour and log each
 * paint in Painted; the pixels are then read back from the window's surface. Showing or
 * invalidating just marks an area: the painting happens when Pump finds the queue empty, or at
 * once through UpdateWindow. Presents are counted by the backend, so tests note the count before
 * the step they check.
 */
#include <gtest/gtest.h>

#include "tests/user/HeadlessFixture.h"

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

namespace {

using usertest::THeadlessTest;

// Reads the surface, not the screen, so it sees drawing that has not been presented yet. The
// pixels are 32 bits with red on top once the high byte is masked off: RGB(255, 0, 0) reads as
// 0xFF0000, although a COLORREF keeps red in its low byte. X and Y must lie inside the surface, as
// nothing checks them. For a child, pass the parent and the parent's coordinates, since the two
// share a surface.
uint32_t PixelOf(HWND Wnd, int X, int Y) {
  TBitmapView View;
  EXPECT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
  return reinterpret_cast<const uint32_t*>(View.Row(Y))[X] & 0xFFFFFF;
}

// A window that fills what it is asked to paint with one colour.
class TPaintTest : public THeadlessTest {
 protected:
  HWND MakeFiller(int X, int Y, int W, int H, COLORREF Color, uint32_t Style = WS_POPUP, HWND Parent = nullptr) {
    TCreateParams Params;
    Params.Style = Style;
    Params.X = X;
    Params.Y = Y;
    Params.Width = W;
    Params.Height = H;
    Params.Parent = Parent;
    // The procedure captures the fixture to log into Painted, so its windows must not be painted
    // after the fixture is gone.
    Params.Proc = [this, Color](TMsg& Msg) {
      if (Msg.message != WM_PAINT) return DefWindowProc(Msg);
      PAINTSTRUCT Paint;
      HDC DC = BeginPaint(Msg.hwnd, &Paint);
      // Logged after BeginPaint, which fills in rcPaint.
      Painted.push_back({Msg.hwnd, Paint.rcPaint});
      HBRUSH Brush = CreateSolidBrush(Color);
      RECT All{0, 0, 1000, 1000};
      FillRect(DC, &All, Brush);  // the DC clips to the update rectangle
      DeleteObject(Brush);
      EndPaint(Msg.hwnd, &Paint);
      return 0;
    };
    return CreateWindow(Params);
  }
  // Rect is in the client coordinates of Wnd, for a child too.
  struct TPainted {
    HWND Wnd;
    RECT Rect;
  };
  std::vector<TPainted> Painted;
};

TEST_F(TPaintTest, ShowingPaintsTheWholeClientOnceWhenTheQueueIsEmpty) {
  HWND Wnd = MakeFiller(10, 10, 40, 30, RGB(255, 0, 0));
  ShowWindow(Wnd, SW_SHOW);
  // Posted after the window was shown and still fetched before its paint.
  PostMessage(Wnd, WM_USER, 0, 0);
  auto Fetched = Pump();
  ASSERT_GE(Fetched.size(), 2u);
  EXPECT_EQ(Fetched[0].message, WM_USER);  // the paint waits for the queue to run dry
  ASSERT_EQ(Painted.size(), 1u);
  EXPECT_EQ(Painted[0].Rect.right, 40);
  EXPECT_EQ(Painted[0].Rect.bottom, 30);
  // The last pixel of the 40 by 30 client area, as right and bottom are exclusive.
  EXPECT_EQ(PixelOf(Wnd, 39, 29), 0xFF0000u);
  EXPECT_EQ(Backend->PresentCount(), 1);
}

TEST_F(TPaintTest, InvalidationsUniteIntoOnePaintAndOnePresent) {
  HWND Wnd = MakeFiller(0, 0, 100, 100, RGB(0, 0, 255));
  ShowWindow(Wnd, SW_SHOW);
  Pump();
  Painted.clear();
  const int PresentsBefore = Backend->PresentCount();
  // The two do not touch. Their bounding rectangle (10, 10, 60, 45) is painted and presented,
  // including the gap between them.
  RECT A{10, 10, 20, 20}, B{50, 40, 60, 45};
  InvalidateRect(Wnd, &A, false);
  InvalidateRect(Wnd, &B, false);
  Pump();
  ASSERT_EQ(Painted.size(), 1u);
  EXPECT_EQ(Painted[0].Rect.left, 10);
  EXPECT_EQ(Painted[0].Rect.top, 10);
  EXPECT_EQ(Painted[0].Rect.right, 60);
  EXPECT_EQ(Painted[0].Rect.bottom, 45);
  EXPECT_EQ(Backend->PresentCount(), PresentsBefore + 1);
  EXPECT_EQ(Backend->LastPresented().left, 10);
  EXPECT_EQ(Backend->LastPresented().bottom, 45);
}

TEST_F(TPaintTest, PaintOnlyFillsTheUpdateRectangle) {
  HWND Wnd = MakeFiller(0, 0, 20, 20, RGB(0, 255, 0));
  ShowWindow(Wnd, SW_SHOW);
  RECT Only{0, 0, 20, 20};
  // Takes back the area that showing marked, so the corner below is all that remains to be
  // painted.
  ValidateRect(Wnd, &Only);
  RECT Corner{5, 5, 8, 8};
  InvalidateRect(Wnd, &Corner, false);
  Pump();
  EXPECT_EQ(PixelOf(Wnd, 6, 6), 0x00FF00u);
  // Zero is a pixel that was not painted. Column 4 lies left of the corner and column 8 is its
  // exclusive right edge.
  EXPECT_EQ(PixelOf(Wnd, 4, 6), 0u);
  EXPECT_EQ(PixelOf(Wnd, 8, 6), 0u);
}

TEST_F(TPaintTest, HiddenWindowIsNotPainted) {
  HWND Wnd = MakeFiller(0, 0, 20, 20, RGB(0, 255, 0));
  // Invalidating has no visible effect while the window is hidden.
  InvalidateRect(Wnd, nullptr, false);
  Pump();
  EXPECT_TRUE(Painted.empty());
}

TEST_F(TPaintTest, ProcedureThatDoesNotPaintGetsNoEndlessPaints) {
  HWND Wnd = MakeWindow(0, 0, 10, 10);
  // This procedure answers WM_PAINT without BeginPaint and so does not validate anything itself.
  // The queue must still stop after one paint, or Pump would not end.
  SetWindowProc(Wnd, [](TMsg&) { return 0; });
  ShowWindow(Wnd, SW_SHOW);
  auto Fetched = Pump();
  size_t Paints = 0;
  for (const TMsg& Msg : Fetched) Paints += Msg.message == WM_PAINT;
  EXPECT_EQ(Paints, 1u);
}

TEST_F(TPaintTest, ChildPaintsIntoItsParentsSurfaceAfterTheParentAtItsOffset) {
  HWND Parent = MakeFiller(0, 0, 50, 50, RGB(255, 0, 0));
  HWND Child = MakeFiller(10, 20, 5, 5, RGB(0, 0, 255), WS_CHILD, Parent);
  // The child is shown first but stays invisible until its parent is shown, so both become due
  // together and the order of painting is what gets tested.
  ShowWindow(Child, SW_SHOW);
  ShowWindow(Parent, SW_SHOW);
  Pump();
  ASSERT_EQ(Painted.size(), 2u);
  EXPECT_EQ(Painted[0].Wnd, Parent);
  EXPECT_EQ(Painted[1].Wnd, Child);
  // The child covers columns 10 to 14 and rows 20 to 24 of the parent; columns 9 and 15 keep the
  // parent's red.
  EXPECT_EQ(PixelOf(Parent, 10, 20), 0x0000FFu);
  EXPECT_EQ(PixelOf(Parent, 14, 24), 0x0000FFu);
  EXPECT_EQ(PixelOf(Parent, 15, 24), 0xFF0000u);
  EXPECT_EQ(PixelOf(Parent, 9, 20), 0xFF0000u);
  EXPECT_EQ(GetWindowSurface(Child), GetWindowSurface(Parent));
}

TEST_F(TPaintTest, ChildIsClippedToItsParent) {
  HWND Parent = MakeFiller(0, 0, 30, 30, RGB(255, 0, 0));
  HWND Box = MakeFiller(0, 0, 10, 10, RGB(0, 255, 0), WS_CHILD, Parent);
  // Placed at (5, 5) with a size of 20 it would reach 25, but Box ends at 10.
  HWND Overhang = MakeFiller(5, 5, 20, 20, RGB(0, 0, 255), WS_CHILD, Box);  // sticks out of Box
  ShowWindow(Overhang, SW_SHOW);
  ShowWindow(Box, SW_SHOW);
  ShowWindow(Parent, SW_SHOW);
  Pump();
  EXPECT_EQ(PixelOf(Parent, 9, 9), 0x0000FFu);
  EXPECT_EQ(PixelOf(Parent, 10, 10), 0xFF0000u);
  // Within the width of Overhang but outside Box, so the grandchild's clip must include its
  // parent's bounds.
  EXPECT_EQ(PixelOf(Parent, 20, 6), 0xFF0000u);
}

TEST_F(TPaintTest, RepaintingTheParentRepaintsTheChildrenAboveIt) {
  HWND Parent = MakeFiller(0, 0, 50, 50, RGB(255, 0, 0));
  HWND Child = MakeFiller(10, 10, 5, 5, RGB(0, 0, 255), WS_CHILD, Parent);
  ShowWindow(Child, SW_SHOW);
  ShowWindow(Parent, SW_SHOW);
  Pump();
  Painted.clear();
  // Reaches 12 in the parent, which is 12 - 10 = 2 in the child. If the child were not repainted
  // after the parent, the pixel at (11, 11) would stay red.
  RECT Over{0, 0, 12, 12};
  InvalidateRect(Parent, &Over, false);
  Pump();
  ASSERT_EQ(Painted.size(), 2u);
  EXPECT_EQ(Painted[1].Wnd, Child);
  EXPECT_EQ(Painted[1].Rect.right, 2);  // only the part of the child that was covered
  EXPECT_EQ(PixelOf(Parent, 11, 11), 0x0000FFu);
}

TEST_F(TPaintTest, UpdateWindowPaintsAtOnce) {
  HWND Wnd = MakeFiller(0, 0, 20, 20, RGB(0, 255, 0));
  ShowWindow(Wnd, SW_SHOW);
  // Paints and presents before it returns, and leaves nothing for the queue, as the empty Pump
  // shows.
  ASSERT_TRUE(UpdateWindow(Wnd));
  EXPECT_EQ(Painted.size(), 1u);
  EXPECT_EQ(Backend->PresentCount(), 1);
  EXPECT_TRUE(Pump().empty());
}

TEST_F(TPaintTest, WindowDCDrawingIsPresentedWhenTheQueueRunsDry) {
  HWND Wnd = MakeFiller(0, 0, 20, 20, RGB(0, 255, 0));
  ShowWindow(Wnd, SW_SHOW);
  Pump();
  const int Before = Backend->PresentCount();
  HDC DC = GetDC(Wnd);
  SetPixel(DC, 3, 4, RGB(1, 2, 3));
  ReleaseDC(Wnd, DC);
  // Releasing the DC does not present; the drawing waits for the queue.
  EXPECT_EQ(Backend->PresentCount(), Before);
  Pump();
  EXPECT_EQ(Backend->PresentCount(), Before + 1);
  EXPECT_EQ(PixelOf(Wnd, 3, 4), 0x010203u);
}

// A DC limited to a part of the window draws nowhere else, whatever clip it
// is given afterwards, and only that part is presented.
TEST_F(TPaintTest, WindowDCWithinAnAreaDrawsAndPresentsOnlyThatArea) {
  HWND Wnd = MakeFiller(0, 0, 40, 30, RGB(0, 255, 0));
  ShowWindow(Wnd, SW_SHOW);
  Pump();
  const int Before = Backend->PresentCount();
  HDC DC = GetDCWithin(Wnd, RECT{10, 5, 20, 15});
  ASSERT_NE(DC, nullptr);
  // With a null rectangle this removes the clip a caller has set. The area given to GetDCWithin is
  // a separate limit and must outlast it.
  SelectClipRect(DC, nullptr);
  RECT Box{};
  GetClipBox(DC, &Box);
  EXPECT_EQ((std::vector<int>{Box.left, Box.top, Box.right, Box.bottom}), (std::vector<int>{10, 5, 20, 15}));
  HBRUSH Brush = CreateSolidBrush(RGB(1, 2, 3));
  // Covers the whole window, so any leak past the area would turn other pixels from green to the
  // new colour.
  RECT All{0, 0, 40, 30};
  FillRect(DC, &All, Brush);
  DeleteObject(Brush);
  ReleaseDC(Wnd, DC);
  Pump();
  EXPECT_EQ(Backend->PresentCount(), Before + 1);
  const RECT Shown = Backend->LastPresented();
  EXPECT_EQ((std::vector<int>{Shown.left, Shown.top, Shown.right, Shown.bottom}), (std::vector<int>{10, 5, 20, 15}));
  EXPECT_EQ(PixelOf(Wnd, 10, 5), 0x010203u);
  EXPECT_EQ(PixelOf(Wnd, 19, 14), 0x010203u);
  // One pixel just outside each of the four edges, then two opposite corners of the window.
  for (const auto& [X, Y] : std::vector<std::pair<int, int>>{{9, 5}, {20, 5}, {10, 4}, {10, 15}, {0, 0}, {39, 29}})
    EXPECT_EQ(PixelOf(Wnd, X, Y), 0x00FF00u) << X << ", " << Y;

  // The area is cut to the window.
  DC = GetDCWithin(Wnd, RECT{30, 20, 90, 90});
  // Nothing was drawn, yet the area is presented: taking and releasing the DC is enough to mark
  // it.
  ReleaseDC(Wnd, DC);
  Pump();
  EXPECT_EQ(Backend->LastPresented().right, 40);
  EXPECT_EQ(Backend->LastPresented().bottom, 30);
}

TEST_F(TPaintTest, EachTicksDrawingIsPresentedBeforeTheNextTickWhenATimerIsAlwaysDue) {
  // A tick that paints for longer than the timer's interval: the queue never
  // runs dry, and what each tick drew must still reach the screen.
  HWND Wnd = MakeWindow(0, 0, 20, 20);
  int Ticks = 0;
  SetWindowProc(Wnd, [&](TMsg& Msg) {
    if (Msg.message != WM_TIMER) return DefWindowProc(Msg);
    HDC DC = GetDC(Wnd);
    SetPixel(DC, 0, 0, RGB(Ticks, 0, 0));
    ReleaseDC(Wnd, DC);
    ++Ticks;
    // Moves the clock past the timer's 1 ms interval while the tick is still being handled, so the
    // next tick is due as soon as this one returns.
    Backend->AdvanceClock(4);
    return 0;
  });
  ShowWindow(Wnd, SW_SHOW);
  Pump();
  ASSERT_EQ(SetTimer(Wnd, 1, 1), 1u);
  // Makes the first tick due; from then on each tick makes the next one due.
  Backend->AdvanceClock(1);
  const int Before = Backend->PresentCount();
  TMsg Msg;
  for (int I = 0; I < 10; ++I) {
    ASSERT_TRUE(PeekMessage(&Msg, PM_REMOVE));
    ASSERT_EQ(Msg.message, WM_TIMER) << "the timer is always due";
    EXPECT_EQ(Backend->PresentCount(), Before + I) << "tick " << I << "'s drawing waits";
    DispatchMessage(&Msg);
  }
  EXPECT_EQ(Ticks, 10);
}

TEST_F(TPaintTest, ResizingKeepsThePaintedPixelsAndPaintsAnew) {
  HWND Wnd = MakeFiller(0, 0, 20, 20, RGB(0, 255, 0));
  ShowWindow(Wnd, SW_SHOW);
  Pump();
  Painted.clear();
  MoveWindow(Wnd, 0, 0, 40, 30, true);
  RECT Client;
  GetClientRect(Wnd, &Client);
  EXPECT_EQ(Client.right, 40);
  EXPECT_EQ(Client.bottom, 30);
  // Checked before Pump, so the old green must have been carried over into the larger surface, not
  // painted again.
  EXPECT_EQ(PixelOf(Wnd, 19, 19), 0x00FF00u);
  Pump();
  ASSERT_EQ(Painted.size(), 1u);
  // This corner exists only since the window grew, so the one new paint must cover the added area.
  EXPECT_EQ(PixelOf(Wnd, 39, 29), 0x00FF00u);
}

TEST_F(TPaintTest, MaximisedShowingCoversTheScreen) {
  HWND Wnd = MakeFiller(317, 197, 285, 133, RGB(0, 0, 0), WS_POPUP);
  ShowWindow(Wnd, SW_SHOWMAXIMIZED);
  RECT Bounds;
  GetWindowRect(Wnd, &Bounds);
  EXPECT_EQ(Bounds.left, 0);
  EXPECT_EQ(Bounds.top, 0);
  EXPECT_EQ(Bounds.right, ScreenWidth);
  EXPECT_EQ(Bounds.bottom, ScreenHeight);
  EXPECT_TRUE(IsZoomed(Wnd));
  // The backend's native window must have grown as well, not just the rectangle kept on our side.
  EXPECT_EQ(Backend->NativeBounds(Wnd).right, ScreenWidth);
}

}  // namespace
