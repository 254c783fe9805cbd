/*
 * Implements the origin, point conversion and clip calls on device context handles. Callers pass
 * logical coordinates; DeviceRectOf maps them to device coordinates, in which the clip region is
 * stored, so moving an origin later does not move an existing clip. Clip changes report the
 * resulting region kind within the device rectangle. Mapping is a pure shift, so extents survive
 * it unless clamping steps in.
 */
#include <algorithm>

#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/DeviceContexts.h"

namespace {

// The member pointer picks which origin to swap, so viewport and window calls share one path. Old
// may be null and is filled before the new value is stored.
bool ExchangePoint(HDC DC, POINT TDCState::*Field, POINT Value, POINT* Old) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return false;
  if (Old != nullptr) *Old = Context->FState.*Field;
  Context->FState.*Field = Value;
  return true;
}

bool ReadPoint(HDC DC, POINT TDCState::*Field, POINT* Value) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Value == nullptr) return false;
  *Value = Context->FState.*Field;
  return true;
}

// Normalizes after mapping, so callers may pass corners in either order.
RECT DeviceRectOf(const TDeviceContext& DC, int Left, int Top, int Right, int Bottom) {
  const POINT TopLeft = DC.ToDevice(Left, Top);
  const POINT BottomRight = DC.ToDevice(Right, Bottom);
  return NormalizedRect(MakeRect(TopLeft.x, TopLeft.y, BottomRight.x, BottomRight.y));
}

}  // namespace

bool SetViewportOrgEx(HDC DC, int X, int Y, POINT* Old) {
  return ExchangePoint(DC, &TDCState::ViewportOrg, POINT{X, Y}, Old);
}

bool GetViewportOrgEx(HDC DC, POINT* Origin) { return ReadPoint(DC, &TDCState::ViewportOrg, Origin); }

bool OffsetViewportOrgEx(HDC DC, int DX, int DY, POINT* Old) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return false;
  const POINT Current = Context->FState.ViewportOrg;
  // The sum is made in 64 bits and clamped, so repeated offsets cannot overflow.
  return ExchangePoint(DC, &TDCState::ViewportOrg,
                       POINT{ClampCoordinate(int64_t{Current.x} + DX), ClampCoordinate(int64_t{Current.y} + DY)}, Old);
}

bool SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old) {
  return ExchangePoint(DC, &TDCState::WindowOrg, POINT{X, Y}, Old);
}

bool GetWindowOrgEx(HDC DC, POINT* Origin) { return ReadPoint(DC, &TDCState::WindowOrg, Origin); }

bool LPtoDP(HDC DC, POINT* Points, int Count) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || (Points == nullptr && Count > 0)) return false;
  for (int I = 0; I < Count; ++I) Points[I] = Context->ToDevice(Points[I].x, Points[I].y);
  return true;
}

bool DPtoLP(HDC DC, POINT* Points, int Count) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || (Points == nullptr && Count > 0)) return false;
  const TDCState& State = Context->FState;
  for (int I = 0; I < Count; ++I) {
    // Undoes ToDevice. With window origin 10 and viewport origin 100, logical 15 maps to device
    // 105, and 105 + 10 - 100 gives 15 again.
    Points[I].x = ClampCoordinate(int64_t{Points[I].x} + State.WindowOrg.x - State.ViewportOrg.x);
    Points[I].y = ClampCoordinate(int64_t{Points[I].y} + State.WindowOrg.y - State.ViewportOrg.y);
  }
  return true;
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return ERROR;
  Context->FState.Clip.Intersect(DeviceRectOf(*Context, Left, Top, Right, Bottom), Context->DeviceRect());
  return Context->FState.Clip.Kind(Context->DeviceRect());
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return ERROR;
  Context->FState.Clip.Exclude(DeviceRectOf(*Context, Left, Top, Right, Bottom), Context->DeviceRect());
  return Context->FState.Clip.Kind(Context->DeviceRect());
}

int SelectClipRect(HDC DC, const RECT* Rect) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return ERROR;
  // A null rectangle removes the clip altogether, while an empty one clips everything.
  if (Rect == nullptr)
    Context->FState.Clip.Reset();
  else
    Context->FState.Clip.SetRect(DeviceRectOf(*Context, Rect->left, Rect->top, Rect->right, Rect->bottom));
  return Context->FState.Clip.Kind(Context->DeviceRect());
}

int GetClipBox(HDC DC, RECT* Rect) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Rect == nullptr) return ERROR;
  RECT Drawable = Context->DeviceRect();
  if (Context->FKind == dkSurface) {
    const POINT Origin = Context->DeviceOrigin();
    const RECT& Limit = Context->FSurfaceLimit;
    // The limit is held in surface coordinates, so the context's origin is subtracted to compare
    // it with device ones: a limit starting at 50 on a context placed at 40 starts at device 10.
    Drawable = IntersectRects(Drawable, MakeRect(Limit.left - Origin.x, Limit.top - Origin.y, Limit.right - Origin.x,
                                                 Limit.bottom - Origin.y));
  }
  const std::vector<RECT> Pieces = Context->FState.Clip.ClippedTo(Drawable);
  RECT Box{};
  for (const RECT& Piece : Pieces) {
    // The first piece replaces the zero box instead of being merged with it; otherwise the result
    // would always stretch to include point (0,0).
    if (IsEmptyRect(Box)) {
      Box = Piece;
      continue;
    }
    Box = MakeRect(std::min(Box.left, Piece.left), std::min(Box.top, Piece.top),
                   std::max(Box.right, Piece.right), std::max(Box.bottom, Piece.bottom));
  }
  POINT Corners[2] = {{Box.left, Box.top}, {Box.right, Box.bottom}};
  // The box was built in device coordinates, but callers expect logical ones. An empty box skips
  // the shift below and is returned as all zeros.
  DPtoLP(DC, Corners, 2);
  *Rect = IsEmptyRect(Box) ? RECT{} : MakeRect(Corners[0].x, Corners[0].y, Corners[1].x, Corners[1].y);
  return Context->FState.Clip.Kind(Context->DeviceRect());
}

bool RectVisible(HDC DC, const RECT* Rect) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Rect == nullptr) return false;
  const RECT Device = DeviceRectOf(*Context, Rect->left, Rect->top, Rect->right, Rect->bottom);
  // One overlapping piece is enough. An empty rectangle overlaps nothing and so is reported as not
  // visible.
  for (const RECT& Piece : Context->FState.Clip.ClippedTo(Context->DeviceRect()))
    if (!IsEmptyRect(IntersectRects(Piece, Device))) return true;
  return false;
}

bool PtVisible(HDC DC, int X, int Y) {
  // A point is tested as the one-unit rectangle to its lower right, because a rectangle without
  // extent would never be visible.
  const RECT Pixel = MakeRect(X, Y, X + 1, Y + 1);
  return RectVisible(DC, &Pixel);
}
