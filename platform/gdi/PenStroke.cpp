#include "platform/gdi/PenStroke.h"

#include <cstdlib>
#include <numeric>

#include "platform/gdi/Rop3.h"

TPenStroke::TPenStroke(const TDeviceContext& DC, const TBitmapObject& Target) {
  const TPenObject* Pen = DC.FState.Pen.get();
  if (Pen == nullptr || Pen->FLog.lopnStyle == static_cast<uint32_t>(PS_NULL)) {
    FNull = true;
    return;
  }
  FWidth = Pen->FLog.lopnWidth.x < 1 ? 1 : Pen->FLog.lopnWidth.x;
  FInsideFrame = Pen->FLog.lopnStyle == static_cast<uint32_t>(PS_INSIDEFRAME);
  FPixel = PixelOfColor(Target, ResolveDCColor(DC, Pen->FLog.lopnColor));
  FBackPixel = PixelOfColor(Target, ResolveDCColor(DC, DC.FState.BkColor));
  FOpaqueGaps = DC.FState.BkMode == OPAQUE;
  FRop3 = Rop2ToRop3(DC.FState.Rop2);
  // Styled lines exist only one pixel wide, as on the classic display.
  if (FWidth == 1) {
    switch (static_cast<int>(Pen->FLog.lopnStyle)) {
      case PS_DASH: FDashes = {18, 6}; break;
      case PS_DOT: FDashes = {3, 3}; break;
      case PS_DASHDOT: FDashes = {9, 6, 3, 6}; break;
      case PS_DASHDOTDOT: FDashes = {9, 3, 3, 3, 3, 3}; break;
      default: break;
    }
  }
}

void TPenStroke::Dot(TSpanPainter& Painter, int X, int Y) {
  bool On = true;
  if (!FDashes.empty()) {
    const int Period = std::accumulate(FDashes.begin(), FDashes.end(), 0);
    int Offset = FDashPosition % Period;
    size_t Dash = 0;
    while (Offset >= FDashes[Dash]) {
      Offset -= FDashes[Dash];
      ++Dash;
    }
    On = (Dash % 2) == 0;
    ++FDashPosition;
  }
  if (!On && !FOpaqueGaps) return;
  const uint32_t Pixel = On ? FPixel : FBackPixel;
  const int From = X - FWidth / 2;
  const int Top = Y - FWidth / 2;
  for (int Row = Top; Row < Top + FWidth; ++Row) Painter.FillSolid(Row, From, From + FWidth, Pixel, FRop3);
}

void TPenStroke::Line(TSpanPainter& Painter, int X0, int Y0, int X1, int Y1) {
  if (FNull) return;
  const int DX = std::abs(X1 - X0);
  const int DY = -std::abs(Y1 - Y0);
  const int StepX = X0 < X1 ? 1 : -1;
  const int StepY = Y0 < Y1 ? 1 : -1;
  int Error = DX + DY;
  int X = X0;
  int Y = Y0;
  while (X != X1 || Y != Y1) {
    Dot(Painter, X, Y);
    const int Twice = 2 * Error;
    if (Twice >= DY) {
      Error += DY;
      X += StepX;
    }
    if (Twice <= DX) {
      Error += DX;
      Y += StepY;
    }
  }
}
