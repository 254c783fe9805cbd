/*
 * Draws lines with the context's selected pen. The constructor fixes the pen's width, pixel
 * values, dash pattern and raster operation; Line then walks the points from start to end, and Dot
 * stamps a square of the pen's width at each one. The dash position is kept between Line calls, so
 * one stroke object carries its pattern through a chain of segments.
 */
#include "platform/gdi/PenStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/Rop3.h"

TPenStroke::TPenStroke(const TDeviceContext& DC, const TBitmapObject& Target) {
  const TPenObject* Pen = DC.FState.Pen.get();
  if (Pen == nullptr || Pen->FLog.lopnStyle == static_cast<uint32_t>(PS_NULL)) {
    FNull = true;
    return;
  }
  // Wider than any target is as good as infinitely wide.
  FWidth = std::clamp(Pen->FLog.lopnWidth.x, 1, 1 << 20);
  FInsideFrame = Pen->FLog.lopnStyle == static_cast<uint32_t>(PS_INSIDEFRAME);
  FPixel = PixelOfColor(Target, ResolveDCColor(DC, Pen->FLog.lopnColor));
  FBackPixel = PixelOfColor(Target, ResolveDCColor(DC, DC.FState.BkColor));
  FOpaqueGaps = DC.FState.BkMode == OPAQUE;
  FRop3 = Rop2ToRop3(DC.FState.Rop2);
  // Styled lines exist only one pixel wide, as on the classic display.
  if (FWidth == 1) {
    // The lengths alternate between on and off, starting with on. Wider pens leave FDashes empty,
    // which Dot treats as a solid line.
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
    // The remainder is below the sum of all lengths, so the walk ends inside the list. For
    // PS_DASH, position 20 passes the 18 and leaves 2 in entry 1, an odd entry and therefore a
    // gap.
    int Offset = FDashPosition % Period;
    size_t Dash = 0;
    while (Offset >= FDashes[Dash]) {
      Offset -= FDashes[Dash];
      ++Dash;
    }
    On = (Dash % 2) == 0;
    // Counted before the early return below, so that undrawn gaps also advance the pattern.
    ++FDashPosition;
  }
  if (!On && !FOpaqueGaps) return;
  const uint32_t Pixel = On ? FPixel : FBackPixel;
  // The square is centred on the point, leaning left and up for even widths: at X = 10, width 3
  // covers columns 9 to 11 and width 2 covers 9 and 10.
  const int From = X - FWidth / 2;
  const int Top = Y - FWidth / 2;
  const int EndRow = std::min(Top + FWidth, Painter.EndRow());
  // Rows are limited to the painter's range first, so a very wide pen does not loop over rows that
  // cannot show.
  for (int Row = std::max(Top, Painter.FirstRow()); Row < EndRow; ++Row)
    Painter.FillSolid(Row, From, From + FWidth, Pixel, FRop3);
}

namespace {

// Cuts a line that reaches far outside Box down to Box (Liang-Barsky), so
// absurd coordinates cost nothing; lines near the target keep their exact
// pixels. False when nothing of the line is inside.
bool CutToBox(const RECT& Box, int& X0, int& Y0, int& X1, int& Y1) {
  const double DX = X1 - X0, DY = Y1 - Y0;
  double Enter = 0, Leave = 1;
  const double P[4] = {-DX, DX, -DY, DY};
  const double Q[4] = {static_cast<double>(X0) - Box.left, static_cast<double>(Box.right) - X0,
                       static_cast<double>(Y0) - Box.top, static_cast<double>(Box.bottom) - Y0};
  // Each box edge gives the fraction T at which the line crosses it. With a box from 0 to 100, a
  // level line from x = -100 to 300 enters at 100 / 400 = 0.25 and leaves at 200 / 400 = 0.5, so
  // it is cut to 0 and 100.
  for (int I = 0; I < 4; ++I) {
    if (P[I] == 0) {
      if (Q[I] < 0) return false;
      continue;
    }
    const double T = Q[I] / P[I];
    if (P[I] < 0)
      Enter = std::max(Enter, T);
    else
      Leave = std::min(Leave, T);
  }
  if (Enter > Leave) return false;
  // Both new ends are measured from the original start, which the next lines overwrite.
  const int StartX = X0, StartY = Y0;
  X0 = static_cast<int>(std::lround(StartX + Enter * DX));
  Y0 = static_cast<int>(std::lround(StartY + Enter * DY));
  X1 = static_cast<int>(std::lround(StartX + Leave * DX));
  Y1 = static_cast<int>(std::lround(StartY + Leave * DY));
  return true;
}

}  // namespace

void TPenStroke::Line(TSpanPainter& Painter, int X0, int Y0, int X1, int Y1) {
  if (FNull) return;
  constexpr int Reach = 1 << 16;
  RECT Box = Painter.ClipBox();
  // The margin of 65536 pixels lets a wide pen whose centre lies outside the clip still mark
  // pixels inside it.
  Box = MakeRect(Box.left - Reach, Box.top - Reach, Box.right + Reach, Box.bottom + Reach);
  const auto Outside = [&Box](int X, int Y) {
    return X < Box.left || X >= Box.right || Y < Box.top || Y >= Box.bottom;
  };
  if ((Outside(X0, Y0) || Outside(X1, Y1)) && !CutToBox(Box, X0, Y0, X1, Y1)) return;
  const int DX = std::abs(X1 - X0);
  const int DY = -std::abs(Y1 - Y0);
  const int StepX = X0 < X1 ? 1 : -1;
  const int StepY = Y0 < Y1 ? 1 : -1;
  int Error = DX + DY;
  int X = X0;
  int Y = Y0;
  // Bresenham's walk, stopping before the end point, so a line of zero length draws nothing. From
  // (0, 0) to (3, 1) Error starts at 3 - 1 = 2, and the dots fall on (0, 0), (1, 0) and (2, 1).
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
