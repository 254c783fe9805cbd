#pragma once
// Rectangle arithmetic of the window system; right and bottom are exclusive.
#include <algorithm>

#include "platform/gdi/GdiTypes.h"

inline bool IsEmptyRect(const RECT& R) { return R.right <= R.left || R.bottom <= R.top; }

inline RECT IntersectRects(const RECT& A, const RECT& B) {
  RECT R{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
         std::min(A.bottom, B.bottom)};
  if (IsEmptyRect(R)) return RECT{};
  return R;
}

inline RECT UnionRects(const RECT& A, const RECT& B) {
  if (IsEmptyRect(A)) return B;
  if (IsEmptyRect(B)) return A;
  return RECT{std::min(A.left, B.left), std::min(A.top, B.top), std::max(A.right, B.right),
              std::max(A.bottom, B.bottom)};
}

inline RECT OffsetRectBy(const RECT& R, int DX, int DY) {
  return RECT{R.left + DX, R.top + DY, R.right + DX, R.bottom + DY};
}

inline bool RectContains(const RECT& R, POINT P) {
  return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}
