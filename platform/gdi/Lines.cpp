/*
 * Keeps the current position, draws lines and reads or writes single pixels. Drawing goes through
 * a span painter, which maps logical points to the target, and a pen stroke, which chooses the
 * pixels. LineTo starts where MoveToEx or the last LineTo left the position and moves it on, while
 * Polyline neither reads nor changes it.
 */
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/PenStroke.h"
#include "platform/gdi/PixelRows.h"
#include "platform/gdi/SpanPainter.h"

bool MoveToEx(HDC DC, int X, int Y, POINT* Old) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return false;
  if (Old != nullptr) *Old = Context->FState.CurrentPosition;
  Context->FState.CurrentPosition = POINT{X, Y};
  return true;
}

// Packs the old position with x in the low half and y in the high half: (3, 5) gives 0x00050003. A
// result of 0 means either failure or an old position of (0, 0).
uint32_t MoveTo(HDC DC, int X, int Y) {
  POINT Old;
  if (!MoveToEx(DC, X, Y, &Old)) return 0;
  return (static_cast<uint32_t>(Old.x) & 0xFFFF) | (static_cast<uint32_t>(Old.y) << 16);
}

bool GetCurrentPositionEx(HDC DC, POINT* Position) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Position == nullptr) return false;
  *Position = Context->FState.CurrentPosition;
  return true;
}

bool LineTo(HDC DC, int X, int Y) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return false;
  TSpanPainter Painter(*Context);
  if (Painter.CanPaint()) {
    TPenStroke Pen(*Context, Painter.Target());
    const POINT From = Painter.Map(Context->FState.CurrentPosition.x, Context->FState.CurrentPosition.y);
    const POINT To = Painter.Map(X, Y);
    Pen.Line(Painter, From.x, From.y, To.x, To.y);
  }
  // The position moves even when nothing could be painted, so later LineTo calls still start from
  // the right point.
  Context->FState.CurrentPosition = POINT{X, Y};
  return true;
}

bool Polyline(HDC DC, const POINT* Points, int Count) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Points == nullptr || Count < 2) return false;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return true;
  // One stroke serves all segments, so dashes run on round the corners. Each segment leaves out
  // its end point, which the next draws as its start; the last point stays undrawn.
  TPenStroke Pen(*Context, Painter.Target());
  for (int I = 0; I + 1 < Count; ++I) {
    const POINT From = Painter.Map(Points[I].x, Points[I].y);
    const POINT To = Painter.Map(Points[I + 1].x, Points[I + 1].y);
    Pen.Line(Painter, From.x, From.y, To.x, To.y);
  }
  return true;
}

COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return CLR_INVALID;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return CLR_INVALID;
  const POINT At = Painter.Map(X, Y);
  const uint32_t Pixel = PixelOfColor(Painter.Target(), ResolveDCColor(*Context, Color));
  if (!PtVisible(DC, X, Y)) return CLR_INVALID;
  // The operation is fixed, so unlike a pen stroke this ignores the context's Rop2.
  Painter.FillSolid(At.y, At.x, At.x + 1, Pixel, 0xF0);
  return ColorOfPixel(Painter.Target(), Pixel);
}

COLORREF GetPixel(HDC DC, int X, int Y) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Context->Target() == nullptr) return CLR_INVALID;
  const POINT At = Context->ToTarget(Context->ToDevice(X, Y));
  for (const RECT& Piece : Context->TargetClip())
    if (At.x >= Piece.left && At.x < Piece.right && At.y >= Piece.top && At.y < Piece.bottom)
      return ColorOfPixel(*Context->Target(), ReadPixel(*Context->Target(), At.x, At.y));
  return CLR_INVALID;
}
