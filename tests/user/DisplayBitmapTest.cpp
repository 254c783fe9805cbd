// Display-held bitmaps: shown from the display's copy at once, and the
// window's surface filled in from it only where something reads or draws
// there, so that what the window shows always equals its surface.
#include <gtest/gtest.h>

#include <memory>

#include "tests/user/HeadlessFixture.h"

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

namespace {

using usertest::THeadlessTest;

constexpr COLORREF Green = RGB(0, 255, 0);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr uint32_t GreenPixel = 0x00FF00, RedPixel = 0xFF0000, BluePixel = 0x0000FF;

void Fill(HDC DC, const RECT& Rect, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  FillRect(DC, &Rect, Brush);
  DeleteObject(Brush);
}

class DisplayBitmapTest : public THeadlessTest {
 protected:
  // A shown 40 x 30 window whose paint fills it green.
  HWND MakeGreenWindow() {
    TCreateParams Params;
    Params.Style = WS_POPUP;
    Params.Width = 40;
    Params.Height = 30;
    Params.Proc = [](TMsg& Msg) {
      if (Msg.message != WM_PAINT) return DefWindowProc(Msg);
      PAINTSTRUCT Paint;
      HDC DC = BeginPaint(Msg.hwnd, &Paint);
      Fill(DC, RECT{0, 0, 1000, 1000}, Green);
      EndPaint(Msg.hwnd, &Paint);
      return 0;
    };
    HWND Wnd = CreateWindow(Params);
    ShowWindow(Wnd, SW_SHOW);
    Pump();
    return Wnd;
  }

  // A W x H display bitmap, red with a blue top-left pixel.
  static std::shared_ptr<TDisplayBitmap> RedBitmap(int W = 10, int H = 10) {
    return CreateDisplayBitmap(W, H, [W, H](HDC DC) {
      Fill(DC, RECT{0, 0, W, H}, Red);
      SetPixel(DC, 0, 0, Blue);
    });
  }

  // Draws Bitmap at X, Y through a window DC limited to its place.
  static bool DrawAt(HWND Wnd, const std::shared_ptr<TDisplayBitmap>& Bitmap, int X, int Y) {
    HDC DC = GetDCWithin(Wnd, RECT{X, Y, X + Bitmap->Width(), Y + Bitmap->Height()});
    const bool Drawn = DrawDisplayBitmap(DC, X, Y, Bitmap);
    ReleaseDC(Wnd, DC);
    return Drawn;
  }

  uint32_t SurfacePixel(HWND Wnd, int X, int Y) {
    TBitmapView View;
    EXPECT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
    return reinterpret_cast<const uint32_t*>(View.Row(Y))[X] & 0xFFFFFF;
  }

  // What the window shows is what its surface holds, pixel for pixel.
  void ExpectShownIsTheSurface(HWND Wnd) {
    std::vector<uint32_t> Shown, Surface;
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 40; ++X) Shown.push_back(Backend->ShownPixel(Wnd, X, Y));
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 40; ++X) Surface.push_back(SurfacePixel(Wnd, X, Y));
    EXPECT_EQ(Shown, Surface);
  }
};

TEST_F(DisplayBitmapTest, IsShownFromTheDisplaysCopyWithoutAPresentAndReadBackOnlyWhenTheSurfaceIsRead) {
  HWND Wnd = MakeGreenWindow();
  auto Bitmap = RedBitmap();
  ASSERT_NE(Bitmap, nullptr);
  EXPECT_EQ(Backend->DisplayBitmapCount(), 1u);
  const int Presents = Backend->PresentCount();
  ASSERT_TRUE(DrawAt(Wnd, Bitmap, 5, 6));
  Pump();
  EXPECT_EQ(Backend->PresentCount(), Presents);
  EXPECT_EQ(Backend->DisplayBitmapShows(), 1);
  EXPECT_EQ(Backend->ShownPixel(Wnd, 5, 6), BluePixel);
  EXPECT_EQ(Backend->ShownPixel(Wnd, 14, 15), RedPixel);
  EXPECT_EQ(Backend->ShownPixel(Wnd, 15, 15), GreenPixel);
  EXPECT_EQ(Backend->DisplayBitmapReads(), 0);
  EXPECT_EQ(SurfacePixel(Wnd, 5, 6), BluePixel);
  EXPECT_EQ(SurfacePixel(Wnd, 14, 15), RedPixel);
  EXPECT_EQ(Backend->DisplayBitmapReads(), 1);
  ExpectShownIsTheSurface(Wnd);
}

// Whatever draws over the shown bitmap afterwards, through another context
// or the same one, is drawn over its pixels and reaches the screen.
TEST_F(DisplayBitmapTest, DrawingOverItAfterwardsDrawsOverItsPixelsAndIsShown) {
  for (const bool SameContext : {false, true}) {
    SCOPED_TRACE(SameContext ? "the same context" : "another context");
    HWND Wnd = MakeGreenWindow();
    auto Bitmap = RedBitmap();
    const RECT Within{5, 5, 15, 30};  // what the bitmap leaves of it is one rectangle
    HDC DC = GetDCWithin(Wnd, Within);
    ASSERT_TRUE(DrawDisplayBitmap(DC, 5, 5, Bitmap));
    if (!SameContext) {
      ReleaseDC(Wnd, DC);
      Pump();
      DC = GetDCWithin(Wnd, Within);
    }
    Fill(DC, RECT{10, 10, 20, 20}, Blue);
    ReleaseDC(Wnd, DC);
    Pump();
    EXPECT_EQ(Backend->ShownPixel(Wnd, 7, 7), RedPixel);
    EXPECT_EQ(Backend->ShownPixel(Wnd, 12, 12), BluePixel);
    EXPECT_EQ(Backend->ShownPixel(Wnd, 12, 17), BluePixel);
    EXPECT_EQ(Backend->ShownPixel(Wnd, 17, 17), GreenPixel);
    ExpectShownIsTheSurface(Wnd);
    DestroyWindow(Wnd);
  }
}

// A present over the bitmap's place with nothing drawn there shows its
// pixels, not what the surface held before.
TEST_F(DisplayBitmapTest, APresentOverItsPlaceShowsItsPixels) {
  HWND Wnd = MakeGreenWindow();
  ASSERT_TRUE(DrawAt(Wnd, RedBitmap(), 5, 5));
  Pump();
  const int Presents = Backend->PresentCount();
  ReleaseDC(Wnd, GetDC(Wnd));  // presents all of the window
  Pump();
  EXPECT_EQ(Backend->PresentCount(), Presents + 1);
  EXPECT_EQ(Backend->ShownPixel(Wnd, 7, 7), RedPixel);
  ExpectShownIsTheSurface(Wnd);
}

TEST_F(DisplayBitmapTest, ClippedToTheContextAndRefusedWhereTheClipIsNotOneRectangle) {
  HWND Wnd = MakeGreenWindow();
  auto Bitmap = RedBitmap();
  HDC DC = GetDCWithin(Wnd, RECT{0, 0, 12, 30});  // the right half of the bitmap lies outside
  ASSERT_TRUE(DrawDisplayBitmap(DC, 6, 6, Bitmap));
  ReleaseDC(Wnd, DC);
  Pump();
  EXPECT_EQ(Backend->ShownPixel(Wnd, 6, 6), BluePixel);
  EXPECT_EQ(Backend->ShownPixel(Wnd, 11, 10), RedPixel);
  EXPECT_EQ(Backend->ShownPixel(Wnd, 12, 10), GreenPixel);
  ExpectShownIsTheSurface(Wnd);

  DC = GetDC(Wnd);
  ExcludeClipRect(DC, 20, 20, 22, 22);  // a hole in the bitmap's place
  const int Shows = Backend->DisplayBitmapShows();
  EXPECT_FALSE(DrawDisplayBitmap(DC, 16, 16, Bitmap));
  ReleaseDC(Wnd, DC);
  Pump();
  EXPECT_EQ(Backend->DisplayBitmapShows(), Shows);
  EXPECT_EQ(Backend->ShownPixel(Wnd, 18, 18), GreenPixel);
}

TEST_F(DisplayBitmapTest, AResizedWindowKeepsItsPixelsInTheSurface) {
  HWND Wnd = MakeGreenWindow();
  ASSERT_TRUE(DrawAt(Wnd, RedBitmap(), 5, 5));
  Pump();
  SetWindowPos(Wnd, nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(SurfacePixel(Wnd, 5, 5), BluePixel);
  EXPECT_EQ(SurfacePixel(Wnd, 10, 10), RedPixel);
}

// The window holds on to the bitmap while it owes its pixels; the display's
// copy goes once both have let go.
TEST_F(DisplayBitmapTest, OutlivesItsLastReferenceUntilTheSurfaceHoldsItsPixels) {
  HWND Wnd = MakeGreenWindow();
  {
    auto Bitmap = RedBitmap();
    ASSERT_TRUE(DrawAt(Wnd, Bitmap, 5, 5));
  }
  Pump();
  EXPECT_EQ(Backend->DisplayBitmapCount(), 1u);
  EXPECT_EQ(SurfacePixel(Wnd, 10, 10), RedPixel);
  EXPECT_EQ(Backend->DisplayBitmapCount(), 0u);
}

TEST_F(DisplayBitmapTest, ADisplayWithoutRoomRefusesItAndKeepsNothing) {
  Backend->SetDisplayMemory(10 * 10 * 4 - 1);
  EXPECT_EQ(RedBitmap(), nullptr);
  EXPECT_EQ(Backend->DisplayBitmapCount(), 0u);
  Backend->SetDisplayMemory(10 * 10 * 4);
  EXPECT_NE(RedBitmap(), nullptr);
}

TEST_F(DisplayBitmapTest, AHiddenWindowDrawsItItself) {
  HWND Wnd = MakeGreenWindow();
  ShowWindow(Wnd, SW_HIDE);
  HDC DC = GetDC(Wnd);
  EXPECT_FALSE(DrawDisplayBitmap(DC, 0, 0, RedBitmap()));
  ReleaseDC(Wnd, DC);
}

// The new display numbers its bitmaps afresh: an old number would name
// another picture there.
TEST_F(DisplayBitmapTest, ABitmapOfAReplacedBackendIsNeverShown) {
  auto Old = RedBitmap();
  Backend = &platform::headless::InstallHeadlessBackend(ScreenWidth, ScreenHeight);
  EXPECT_FALSE(Old->Alive());
  HWND Wnd = MakeGreenWindow();
  auto New = RedBitmap();
  ASSERT_EQ(New->Id(), Old->Id());
  HDC DC = GetDC(Wnd);
  EXPECT_FALSE(DrawDisplayBitmap(DC, 0, 0, Old));
  EXPECT_TRUE(DrawDisplayBitmap(DC, 0, 0, New));
  ReleaseDC(Wnd, DC);
}

TEST_F(DisplayBitmapTest, ABitmapKeptPastTheWindowSystemGoesQuietly) {
  HWND Wnd = MakeGreenWindow();
  auto Bitmap = RedBitmap();
  ASSERT_TRUE(DrawAt(Wnd, Bitmap, 5, 5));
  ShutdownWindowSystem();
  Bitmap.reset();
  Backend = &platform::headless::InstallHeadlessBackend(ScreenWidth, ScreenHeight);
}

}  // namespace
