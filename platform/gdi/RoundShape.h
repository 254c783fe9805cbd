#pragma once
// The rows of a rectangle with elliptic corners (an ellipse when the corners
// are as large as the box). A pixel belongs to the shape when its centre
// lies inside; each row is one run.
#include <cstdint>

struct TRun {
  int32_t Left = 0;
  int32_t Right = 0;  // one past the last pixel
  bool Empty() const { return Right <= Left; }
};

class TRoundShape {
 public:
  // Box [Left, Right) x [Top, Bottom); corner ellipses CornerWidth x
  // CornerHeight (clamped to the box).
  TRoundShape(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, int32_t CornerWidth,
              int32_t CornerHeight);

  int32_t Top() const { return FTop; }
  int32_t Bottom() const { return FBottom; }
  TRun RunAt(int32_t Y) const;
  // The same shape FWidth pixels further in on every side.
  TRoundShape Inset(int32_t Width) const;

 private:
  int32_t FLeft, FTop, FRight, FBottom, FCornerWidth, FCornerHeight;
};
