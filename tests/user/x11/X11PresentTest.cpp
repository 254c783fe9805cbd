// Presents through shared memory and through the plain image transfer: the
// server shows exactly what the surface held when it was presented.
#include "tests/user/x11/X11Fixture.h"

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using usertest::TX11Test;

constexpr int Width = 160;
constexpr int Height = 96;

// Changed between paints, so every paint gives different pixels.
int Generation = 0;

int32_t PaintCells(TMsg& Msg) {
  if (Msg.message != WM_PAINT) return DefWindowProc(Msg);
  PAINTSTRUCT Paint;
  HDC DC = BeginPaint(Msg.hwnd, &Paint);
  for (int Y = 0; Y < Height; Y += 8)
    for (int X = 0; X < Width; X += 8) {
      HBRUSH Brush = CreateSolidBrush(RGB(static_cast<uint8_t>(X + Generation), static_cast<uint8_t>(Y * 2),
                                          static_cast<uint8_t>(Generation * 37)));
      RECT Cell{X, Y, X + 8, Y + 8};
      FillRect(DC, &Cell, Brush);
      DeleteObject(Brush);
    }
  EndPaint(Msg.hwnd, &Paint);
  return 0;
}

// Whether the address lies in a System V shared memory mapping of ours.
bool InSharedSegment(const void* Address) {
  std::ifstream Maps("/proc/self/maps");
  const auto Wanted = reinterpret_cast<uintptr_t>(Address);
  for (std::string Line; std::getline(Maps, Line);) {
    uintptr_t Start = 0, End = 0;
    char Dash = 0;
    std::istringstream Fields(Line);
    Fields >> std::hex >> Start >> Dash >> End;
    if (Wanted >= Start && Wanted < End) return Line.find("SYSV") != std::string::npos;
  }
  return false;
}

class TPresentChecks : public TX11Test {
 protected:
  HWND ShowPainted() {
    Generation = 1;
    HWND Wnd = MakeWindow("present", 10, 10, Width, Height, WS_POPUP, 0, PaintCells);
    ShowWindow(Wnd, SW_SHOW);
    PumpFor(100);
    return Wnd;
  }

  // Pixels of the rectangle that differ between the server and the surface.
  int DifferentPixels(HWND Wnd, const RECT& Area) {
    const ::Window Id = FindByName("present");
    EXPECT_NE(Id, 0u);
    XImage* Image = XGetImage(Peer, Id, 0, 0, Width, Height, AllPlanes, ZPixmap);
    EXPECT_NE(Image, nullptr);
    if (Image == nullptr) return -1;
    TBitmapView View;
    EXPECT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
    int Different = 0;
    for (int Y = Area.top; Y < Area.bottom; ++Y)
      for (int X = Area.left; X < Area.right; ++X) {
        const uint32_t Ours = reinterpret_cast<const uint32_t*>(View.Row(Y))[X] & 0xFFFFFF;
        if ((XGetPixel(Image, X, Y) & 0xFFFFFF) != Ours) ++Different;
      }
    XDestroyImage(Image);
    return Different;
  }

  // DifferentPixels once the server has caught up: on a loaded machine the
  // map and the first present may take longer than one pump.
  int DifferentPixelsSettled(HWND Wnd, const RECT& Area) {
    int Different = DifferentPixels(Wnd, Area);
    for (int Wait = 0; Wait < 60 && Different != 0; ++Wait) {
      PumpFor(50);
      Different = DifferentPixels(Wnd, Area);
    }
    return Different;
  }

  void ExpectWholeAndPartialPaintsShown() {
    HWND Wnd = ShowPainted();
    EXPECT_EQ(DifferentPixelsSettled(Wnd, RECT{0, 0, Width, Height}), 0);

    // A repaint of a band: the band is shown, the rest stays as it was.
    Generation = 2;
    RECT Band{0, 40, Width, 56};
    InvalidateRect(Wnd, &Band, false);
    UpdateWindow(Wnd);
    EXPECT_EQ(DifferentPixelsSettled(Wnd, RECT{0, 0, Width, Height}), 0);
  }

  // A DC limited to an area sends the server that area alone: pixels put
  // into the surface beside it meanwhile stay off the screen.
  void ExpectOnlyALimitedDCsAreaIsShown() {
    HWND Wnd = ShowPainted();
    ASSERT_EQ(DifferentPixelsSettled(Wnd, RECT{0, 0, Width, Height}), 0);
    TBitmapView View;
    ASSERT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
    std::vector<uint32_t> Before(static_cast<size_t>(Width) * Height);
    for (int Y = 0; Y < Height; ++Y) std::memcpy(&Before[static_cast<size_t>(Y) * Width], View.Row(Y), Width * 4);

    const RECT Area{24, 16, 72, 40};
    HDC DC = GetDCWithin(Wnd, Area);
    ASSERT_NE(DC, nullptr);
    HBRUSH Brush = CreateSolidBrush(RGB(10, 200, 30));
    const RECT All{0, 0, Width, Height};
    FillRect(DC, &All, Brush);
    DeleteObject(Brush);
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        if (X < Area.left || X >= Area.right || Y < Area.top || Y >= Area.bottom)
          reinterpret_cast<uint32_t*>(View.Row(Y))[X] = 0x00FF00FFu;
    ReleaseDC(Wnd, DC);
    PumpFor(50);

    auto Expected = [&](int X, int Y) -> uint32_t {
      if (X >= Area.left && X < Area.right && Y >= Area.top && Y < Area.bottom) return 0x0AC81Eu;
      return Before[static_cast<size_t>(Y) * Width + X] & 0xFFFFFF;
    };
    int Different = -1;
    for (int Wait = 0; Wait < 60 && Different != 0; ++Wait) {
      if (Wait > 0) PumpFor(50);
      XImage* Image = XGetImage(Peer, FindByName("present"), 0, 0, Width, Height, AllPlanes, ZPixmap);
      ASSERT_NE(Image, nullptr);
      Different = 0;
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) Different += (XGetPixel(Image, X, Y) & 0xFFFFFF) != Expected(X, Y);
      XDestroyImage(Image);
    }
    EXPECT_EQ(Different, 0);
  }

  // The server must have read a presented frame before the next one is
  // drawn: scribbling into the surface right after a present shows nowhere.
  void ExpectPresentedFrameSurvivesLaterDrawing() {
    HWND Wnd = ShowPainted();
    Generation = 2;
    InvalidateRect(Wnd, nullptr, false);
    UpdateWindow(Wnd);
    TBitmapView View;
    ASSERT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
    std::vector<uint32_t> Presented(static_cast<size_t>(Width) * Height);
    for (int Y = 0; Y < Height; ++Y)
      std::memcpy(&Presented[static_cast<size_t>(Y) * Width], View.Row(Y), Width * 4);
    for (int Y = 0; Y < Height; ++Y)
      std::fill_n(reinterpret_cast<uint32_t*>(View.Row(Y)), Width, 0x00FF00FFu);

    XImage* Image = XGetImage(Peer, FindByName("present"), 0, 0, Width, Height, AllPlanes, ZPixmap);
    ASSERT_NE(Image, nullptr);
    int Different = 0;
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        if ((XGetPixel(Image, X, Y) & 0xFFFFFF) != (Presented[static_cast<size_t>(Y) * Width + X] & 0xFFFFFF))
          ++Different;
    XDestroyImage(Image);
    EXPECT_EQ(Different, 0);
  }
};

using TX11SharedPresentTest = TPresentChecks;

// Xvfb without the shared memory extension: what a remote display offers.
class TX11PlainPresentTest : public TPresentChecks {
 protected:
  static void SetUpTestSuite() { StartServer({"-extension", "MIT-SHM"}); }
};

TEST_F(TX11SharedPresentTest, SurfaceIsTheSharedSegment) {
  HWND Wnd = ShowPainted();
  TBitmapView View;
  ASSERT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
  EXPECT_TRUE(InSharedSegment(View.Bits));
}

TEST_F(TX11SharedPresentTest, WholeAndPartialPaintsAreShown) { ExpectWholeAndPartialPaintsShown(); }

TEST_F(TX11SharedPresentTest, PresentedFrameSurvivesLaterDrawing) { ExpectPresentedFrameSurvivesLaterDrawing(); }

TEST_F(TX11SharedPresentTest, OnlyALimitedDCsAreaIsShown) { ExpectOnlyALimitedDCsAreaIsShown(); }

TEST_F(TX11SharedPresentTest, ResizedSurfaceKeepsPresenting) {
  HWND Wnd = ShowPainted();
  // The new surface is a new segment; the old one is let go.
  MoveWindow(Wnd, 10, 10, Width, Height / 2, true);
  PumpFor(50);
  MoveWindow(Wnd, 10, 10, Width, Height, true);
  Generation = 3;
  InvalidateRect(Wnd, nullptr, false);
  UpdateWindow(Wnd);
  TBitmapView View;
  ASSERT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
  EXPECT_EQ(View.Height, Height);
  EXPECT_TRUE(InSharedSegment(View.Bits));
  EXPECT_EQ(DifferentPixels(Wnd, RECT{0, 0, Width, Height}), 0);
}

TEST_F(TX11PlainPresentTest, SurfaceIsOrdinaryMemory) {
  HWND Wnd = ShowPainted();
  TBitmapView View;
  ASSERT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
  EXPECT_FALSE(InSharedSegment(View.Bits));
}

TEST_F(TX11PlainPresentTest, WholeAndPartialPaintsAreShown) { ExpectWholeAndPartialPaintsShown(); }

TEST_F(TX11PlainPresentTest, PresentedFrameSurvivesLaterDrawing) { ExpectPresentedFrameSurvivesLaterDrawing(); }

TEST_F(TX11PlainPresentTest, OnlyALimitedDCsAreaIsShown) { ExpectOnlyALimitedDCsAreaIsShown(); }

}  // namespace
