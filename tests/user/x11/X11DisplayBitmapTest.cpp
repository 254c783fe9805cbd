// Display bitmaps as server pixmaps: what the server shows after a draw is
// the bitmap's picture, the surface reads back the same pixels, and a server
// out of memory refuses one (BadAlloc) without costing the connection.
#include "tests/user/x11/X11Fixture.h"

#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

namespace {

using usertest::TX11Test;

constexpr int Width = 160;
constexpr int Height = 96;

COLORREF CellColour(int X, int Y, int Shift) {
  return RGB(static_cast<uint8_t>(X * 3 + Shift), static_cast<uint8_t>(Y * 5), static_cast<uint8_t>(Shift * 41));
}

void PaintCells(HDC DC, int W, int H, int Shift) {
  for (int Y = 0; Y < H; Y += 8)
    for (int X = 0; X < W; X += 8) {
      HBRUSH Brush = CreateSolidBrush(CellColour(X, Y, Shift));
      RECT Cell{X, Y, X + 8, Y + 8};
      FillRect(DC, &Cell, Brush);
      DeleteObject(Brush);
    }
}

uint32_t PixelOf(COLORREF C) { return uint32_t{GetRValue(C)} << 16 | uint32_t{GetGValue(C)} << 8 | GetBValue(C); }

class TDisplayBitmapChecks : public TX11Test {
 protected:
  HWND ShowCells() {
    HWND Wnd = MakeWindow("bitmaps", 10, 10, Width, Height, WS_POPUP, 0, [](TMsg& Msg) {
      if (Msg.message != WM_PAINT) return DefWindowProc(Msg);
      PAINTSTRUCT Paint;
      HDC DC = BeginPaint(Msg.hwnd, &Paint);
      PaintCells(DC, Width, Height, 0);
      EndPaint(Msg.hwnd, &Paint);
      return 0;
    });
    ShowWindow(Wnd, SW_SHOW);
    PumpFor(100);
    return Wnd;
  }

  static std::shared_ptr<TDisplayBitmap> Cells(int W, int H, int Shift) {
    return CreateDisplayBitmap(W, H, [W, H, Shift](HDC DC) { PaintCells(DC, W, H, Shift); });
  }

  // Pixels where the server's window differs from Expected(X, Y), once the
  // server has caught up.
  int Different(const std::function<uint32_t(int, int)>& Expected) {
    int Count = -1;
    for (int Wait = 0; Wait < 60 && Count != 0; ++Wait) {
      if (Wait > 0) PumpFor(50);
      XImage* Image = XGetImage(Peer, FindByName("bitmaps"), 0, 0, Width, Height, AllPlanes, ZPixmap);
      if (Image == nullptr) continue;
      Count = 0;
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
          if ((XGetPixel(Image, X, Y) & 0xFFFFFF) != Expected(X, Y)) ++Count;
      XDestroyImage(Image);
    }
    return Count;
  }

  // Cells shifted by 5 in 48 x 32 at 24, 16 over the window's unshifted cells.
  static uint32_t Composite(int X, int Y) {
    const bool Inside = X >= 24 && X < 72 && Y >= 16 && Y < 48;
    return Inside ? PixelOf(CellColour((X - 24) / 8 * 8, (Y - 16) / 8 * 8, 5)) : PixelOf(CellColour(X / 8 * 8, Y / 8 * 8, 0));
  }

  void ExpectShownAndReadBack() {
    HWND Wnd = ShowCells();
    auto Bitmap = Cells(48, 32, 5);
    ASSERT_NE(Bitmap, nullptr);
    HDC DC = GetDCWithin(Wnd, RECT{24, 16, 72, 48});
    ASSERT_TRUE(DrawDisplayBitmap(DC, 24, 16, Bitmap));
    ReleaseDC(Wnd, DC);
    PumpFor(20);
    EXPECT_EQ(Different(Composite), 0);
    TBitmapView View;
    ASSERT_TRUE(GetBitmapView(GetWindowSurface(Wnd), View));
    int Unlike = 0;
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        if ((reinterpret_cast<const uint32_t*>(View.Row(Y))[X] & 0xFFFFFF) != Composite(X, Y)) ++Unlike;
    EXPECT_EQ(Unlike, 0);
  }
};

using TX11SharedDisplayBitmapTest = TDisplayBitmapChecks;

// Uploaded with the plain image transfer where the server shares no memory.
class TX11PlainDisplayBitmapTest : public TDisplayBitmapChecks {
 protected:
  static void SetUpTestSuite() { StartServer({"-extension", "MIT-SHM"}); }
};

TEST_F(TX11SharedDisplayBitmapTest, IsShownByTheServerAndReadBackIntoTheSurface) { ExpectShownAndReadBack(); }

TEST_F(TX11PlainDisplayBitmapTest, IsShownByTheServerAndReadBackIntoTheSurface) { ExpectShownAndReadBack(); }

long StatusKilobytes(pid_t Pid, const std::string& Field) {
  std::ifstream Fields("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(Fields, Line);)
    if (Line.rfind(Field + ":", 0) == 0) return std::atol(Line.c_str() + Field.size() + 1);
  return 0;
}

// A server whose address space is held to a little more than it uses: its
// pixmaps run out after a few dozen megabytes, as a real server's memory does.
class TX11DisplayBitmapRefusedTest : public TDisplayBitmapChecks {
 protected:
  static void SetUpTestSuite() {
    StartServer({});
    if (!Server->Running()) return;
    const rlim_t Used = static_cast<rlim_t>(StatusKilobytes(Server->Pid(), "VmSize")) * 1024;
    const rlimit Limit{Used + (rlim_t{48} << 20), Used + (rlim_t{48} << 20)};
    Limited = Used > 0 && prlimit(Server->Pid(), RLIMIT_AS, &Limit, nullptr) == 0;
  }
  static inline bool Limited = false;
};

TEST_F(TX11DisplayBitmapRefusedTest, AServerOutOfMemoryRefusesThemAndKeepsServingUs) {
  ASSERT_TRUE(Limited) << "could not limit the server's memory (prlimit)";
  HWND Wnd = ShowCells();
  std::vector<std::shared_ptr<TDisplayBitmap>> Held;
  bool Refused = false;
  for (int I = 0; I < 200 && !Refused; ++I) {
    auto Bitmap = Cells(512, 512, I);
    Refused = Bitmap == nullptr;
    if (Bitmap) Held.push_back(std::move(Bitmap));
  }
  EXPECT_TRUE(Refused) << Held.size() << " pixmaps of 1 MB made";
  // The connection lives on: presents show, and the memory given back is
  // there again for a bitmap.
  InvalidateRect(Wnd, nullptr, false);
  UpdateWindow(Wnd);
  EXPECT_EQ(Different([](int X, int Y) { return PixelOf(CellColour(X / 8 * 8, Y / 8 * 8, 0)); }), 0);
  Held.clear();
  PumpFor(20);
  auto Again = Cells(48, 32, 5);
  ASSERT_NE(Again, nullptr);
  HDC DC = GetDCWithin(Wnd, RECT{24, 16, 72, 48});
  EXPECT_TRUE(DrawDisplayBitmap(DC, 24, 16, Again));
  ReleaseDC(Wnd, DC);
  EXPECT_EQ(Different(Composite), 0);
}

}  // namespace
