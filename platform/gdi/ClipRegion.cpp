/*
 * Does the rectangle arithmetic behind clipping. Rectangles are half-open, so right and bottom lie
 * outside. Narrowing an unlimited region first turns it into the universe rectangle; from then on
 * each operation rebuilds the piece list, dropping empty results and keeping the pieces disjoint.
 */
#include "platform/gdi/ClipRegion.h"

#include <algorithm>

bool IsEmptyRect(const RECT& Rect) { return Rect.right <= Rect.left || Rect.bottom <= Rect.top; }

RECT IntersectRects(const RECT& A, const RECT& B) {
  RECT Result = MakeRect(std::max(A.left, B.left), std::max(A.top, B.top),
                         std::min(A.right, B.right), std::min(A.bottom, B.bottom));
  if (IsEmptyRect(Result)) return RECT{};
  return Result;
}

RECT MakeRect(int Left, int Top, int Right, int Bottom) {
  RECT Rect;
  Rect.left = Left;
  Rect.top = Top;
  Rect.right = Right;
  Rect.bottom = Bottom;
  return Rect;
}

RECT NormalizedRect(const RECT& Rect) {
  return MakeRect(std::min(Rect.left, Rect.right), std::min(Rect.top, Rect.bottom),
                  std::max(Rect.left, Rect.right), std::max(Rect.top, Rect.bottom));
}

void TClipRegion::Reset() {
  FUnlimited = true;
  FRects.clear();
}

void TClipRegion::SetRect(const RECT& Rect) {
  FUnlimited = false;
  FRects.clear();
  const RECT Normal = NormalizedRect(Rect);
  // An empty rectangle leaves a limited region with no pieces, which clips everything away, the
  // opposite of an unlimited one.
  if (!IsEmptyRect(Normal)) FRects.push_back(Normal);
}

void TClipRegion::Intersect(const RECT& Rect, const RECT& Universe) {
  if (FUnlimited) SetRect(Universe);
  const RECT Normal = NormalizedRect(Rect);
  std::vector<RECT> Kept;
  for (const RECT& Piece : FRects) {
    const RECT Common = IntersectRects(Piece, Normal);
    if (!IsEmptyRect(Common)) Kept.push_back(Common);
  }
  FRects = std::move(Kept);
}

void TClipRegion::Exclude(const RECT& Rect, const RECT& Universe) {
  if (FUnlimited) SetRect(Universe);
  const RECT Hole = NormalizedRect(Rect);
  if (IsEmptyRect(Hole)) return;
  std::vector<RECT> Kept;
  for (const RECT& Piece : FRects) {
    const RECT Common = IntersectRects(Piece, Hole);
    if (IsEmptyRect(Common)) {
      Kept.push_back(Piece);
      continue;
    }
    // Up to four bands around the hole: above, below, left, right.
    auto KeepIfAny = [&Kept](const RECT& Band) {
      if (!IsEmptyRect(Band)) Kept.push_back(Band);
    };
    // Only the upper and lower bands span the full width; the side bands are confined to the
    // hole's rows, so no bands overlap. Piece (0,0,10,10) with hole (2,3,5,6) leaves (0,0,10,3),
    // (0,6,10,10), (0,3,2,6) and (5,3,10,6).
    KeepIfAny(MakeRect(Piece.left, Piece.top, Piece.right, Common.top));
    KeepIfAny(MakeRect(Piece.left, Common.bottom, Piece.right, Piece.bottom));
    KeepIfAny(MakeRect(Piece.left, Common.top, Common.left, Common.bottom));
    KeepIfAny(MakeRect(Common.right, Common.top, Piece.right, Common.bottom));
  }
  FRects = std::move(Kept);
}

// An unlimited region has no pieces, so it stays unlimited wherever it is moved.
void TClipRegion::Offset(int DX, int DY) {
  for (RECT& Piece : FRects) {
    Piece.left += DX;
    Piece.right += DX;
    Piece.top += DY;
    Piece.bottom += DY;
  }
}

std::vector<RECT> TClipRegion::ClippedTo(const RECT& Bounds) const {
  std::vector<RECT> Result;
  if (FUnlimited) {
    if (!IsEmptyRect(Bounds)) Result.push_back(Bounds);
    return Result;
  }
  for (const RECT& Piece : FRects) {
    const RECT Common = IntersectRects(Piece, Bounds);
    if (!IsEmptyRect(Common)) Result.push_back(Common);
  }
  return Result;
}

// Counts pieces, not shapes: touching bands are not merged, so two of them make a COMPLEXREGION.
int TClipRegion::Kind(const RECT& Bounds) const {
  const size_t Count = ClippedTo(Bounds).size();
  if (Count == 0) return NULLREGION;
  return Count == 1 ? SIMPLEREGION : COMPLEXREGION;
}
