// Constant fills onto 32-bit targets take a word-fill path; the same calls
// onto a 24-bit target take the general per-pixel path. On random targets,
// rectangles, clips, origins, brushes and operations both must agree pixel
// for pixel.
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "tests/gdi/GdiTestSupport.h"

namespace {

using gditest::TCanvasFixture;

constexpr int Width = 37;
constexpr int Height = 23;

enum TFillCall { fcFillRect, fcPatBlt, fcRectangle, fcEllipse };

struct TFillCase {
  TFillCall Call;
  RECT Rect;               // logical; PatBlt takes it as origin and extent, so extents may be negative
  uint32_t Rop;            // PatBlt's operation
  int Rop2;                // for Rectangle and Ellipse
  COLORREF BrushColor;
  bool Hatched;            // a hatch stays on the general path on either target
  bool SystemBrush;        // FillRect's colour index + 1
  POINT ViewportOrigin;
  RECT Include;            // IntersectClipRect, device coordinates
  RECT Exclude;            // ExcludeClipRect: splits the clip into pieces
};

TFillCase RandomCase(std::mt19937& Random) {
  auto Between = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
  auto AnyRect = [&] { return RECT{Between(-8, Width + 8), Between(-8, Height + 8), Between(-8, Width + 8),
                                   Between(-8, Height + 8)}; };
  static constexpr uint32_t Rops[] = {PATCOPY, BLACKNESS, WHITENESS, PATINVERT};
  static constexpr int Rop2s[] = {R2_COPYPEN, R2_BLACK, R2_WHITE, R2_XORPEN};
  TFillCase Case;
  Case.Call = static_cast<TFillCall>(Between(0, 3));
  Case.Rect = AnyRect();
  Case.Rop = Rops[Between(0, 3)];
  Case.Rop2 = Rop2s[Between(0, 3)];
  Case.BrushColor = RGB(Between(0, 255), Between(0, 255), Between(0, 255));
  Case.Hatched = Between(0, 5) == 0;
  Case.SystemBrush = Case.Call == fcFillRect && Between(0, 5) == 0;
  Case.ViewportOrigin = POINT{Between(-6, 6), Between(-6, 6)};
  Case.Include = AnyRect();
  Case.Exclude = AnyRect();
  return Case;
}

// Draws the case onto the canvas, whose pixels the caller has set.
void Draw(const TFillCase& Case, HDC DC) {
  SetViewportOrgEx(DC, Case.ViewportOrigin.x, Case.ViewportOrigin.y, nullptr);
  const RECT& I = Case.Include;
  const RECT& E = Case.Exclude;
  IntersectClipRect(DC, std::min(I.left, I.right), std::min(I.top, I.bottom), std::max(I.left, I.right),
                    std::max(I.top, I.bottom));
  ExcludeClipRect(DC, std::min(E.left, E.right), std::min(E.top, E.bottom), std::max(E.left, E.right),
                  std::max(E.top, E.bottom));
  HBRUSH Brush = Case.Hatched ? CreateHatchBrush(HS_CROSS, Case.BrushColor) : CreateSolidBrush(Case.BrushColor);
  HGDIOBJ OldBrush = SelectObject(DC, Brush);
  HGDIOBJ OldPen = SelectObject(DC, GetStockObject(NULL_PEN));
  const RECT& R = Case.Rect;
  switch (Case.Call) {
    case fcFillRect:
      FillRect(DC, &R, Case.SystemBrush ? reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1) : Brush);
      break;
    case fcPatBlt: PatBlt(DC, R.left, R.top, R.right - R.left, R.bottom - R.top, Case.Rop); break;
    case fcRectangle:
      SetROP2(DC, Case.Rop2);
      Rectangle(DC, R.left, R.top, R.right, R.bottom);
      break;
    case fcEllipse:
      SetROP2(DC, Case.Rop2);
      Ellipse(DC, R.left, R.top, R.right, R.bottom);
      break;
  }
  SelectObject(DC, OldPen);
  SelectObject(DC, OldBrush);
  DeleteObject(Brush);
}

TEST(WordFillTest, ThirtyTwoBitFillsEqualTheGeneralPath) {
  std::mt19937 Random(20240611);
  for (int Round = 0; Round < 2000; ++Round) {
    const TFillCase Case = RandomCase(Random);
    TCanvasFixture Fast(Width, Height);
    TCanvasFixture General(CreateBitmap(Width, Height, 1, 24, nullptr));
    std::vector<uint32_t> Background(static_cast<size_t>(Width) * Height);
    for (uint32_t& Pixel : Background) Pixel = Random() & 0x00FFFFFFu;
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) {
        const uint32_t P = Background[static_cast<size_t>(Y) * Width + X];
        const COLORREF Color = RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
        SetPixel(Fast.DC(), X, Y, Color);
        SetPixel(General.DC(), X, Y, Color);
      }
    Draw(Case, Fast.DC());
    Draw(Case, General.DC());
    ASSERT_EQ(Fast.Pixels(), General.Pixels())
        << "round " << Round << ": call " << Case.Call << " rect " << Case.Rect.left << "," << Case.Rect.top << ","
        << Case.Rect.right << "," << Case.Rect.bottom << " rop " << std::hex << Case.Rop << std::dec << " rop2 "
        << Case.Rop2 << " hatched " << Case.Hatched;
  }
}

}  // namespace
