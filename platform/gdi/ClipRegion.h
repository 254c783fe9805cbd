#pragma once
// A clip region as a short list of disjoint rectangles, in device
// coordinates. "Unlimited" is the state of a fresh context: no clip at all.
#include <vector>

#include "platform/gdi/GdiTypes.h"

class TClipRegion {
 public:
  bool IsUnlimited() const { return FUnlimited; }
  const std::vector<RECT>& Rects() const { return FRects; }

  void Reset();
  void SetRect(const RECT& Rect);
  // Unlimited regions are first limited to Universe (the device's extent).
  void Intersect(const RECT& Rect, const RECT& Universe);
  void Exclude(const RECT& Rect, const RECT& Universe);
  void Offset(int DX, int DY);

  // The region as rectangles inside Bounds.
  std::vector<RECT> ClippedTo(const RECT& Bounds) const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION of the region inside Bounds.
  int Kind(const RECT& Bounds) const;

 private:
  bool FUnlimited = true;
  std::vector<RECT> FRects;
};

bool IsEmptyRect(const RECT& Rect);
RECT IntersectRects(const RECT& A, const RECT& B);
RECT MakeRect(int Left, int Top, int Right, int Bottom);
// Left <= Right and Top <= Bottom.
RECT NormalizedRect(const RECT& Rect);
