#pragma once
// Rectangle arithmetic of the window system; right and bottom are exclusive.
#include <algorithm>
#include <vector>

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

// What of A lies outside B, as at most four rectangles (bands above and
// below B, then the pieces left and right of it).
inline std::vector<RECT> SubtractRects(const RECT& A, const RECT& B) {
  const RECT Cut = IntersectRects(A, B);
  if (IsEmptyRect(Cut)) return IsEmptyRect(A) ? std::vector<RECT>{} : std::vector<RECT>{A};
  std::vector<RECT> Pieces;
  if (A.top < Cut.top) Pieces.push_back(RECT{A.left, A.top, A.right, Cut.top});
  if (Cut.bottom < A.bottom) Pieces.push_back(RECT{A.left, Cut.bottom, A.right, A.bottom});
  if (A.left < Cut.left) Pieces.push_back(RECT{A.left, Cut.top, Cut.left, Cut.bottom});
  if (Cut.right < A.right) Pieces.push_back(RECT{Cut.right, Cut.top, A.right, Cut.bottom});
  return Pieces;
}
