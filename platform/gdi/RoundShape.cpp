/*
 * Finds which pixels of a row a rectangle with elliptic corners covers. The constructor limits the
 * corners to the box, and RunAt solves the ellipse equation for the row's distance from the nearer
 * corner centre.
 */
#include "platform/gdi/RoundShape.h"

#include <algorithm>
#include <cmath>

TRoundShape::TRoundShape(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, int32_t CornerWidth,
                         int32_t CornerHeight)
    : FLeft(Left),
      FTop(Top),
      FRight(Right),
      FBottom(Bottom),
      FCornerWidth(std::clamp(CornerWidth, 0, std::max(Right - Left, 0))),
      FCornerHeight(std::clamp(CornerHeight, 0, std::max(Bottom - Top, 0))) {}

// Corners shrink by twice the width so that their centres stay put: 10 wide at left 0 and 6 wide
// at left 2 are both centred on 4.5. Sizes that fall below 0 are clamped by the constructor.
TRoundShape TRoundShape::Inset(int32_t Width) const {
  return TRoundShape(FLeft + Width, FTop + Width, FRight - Width, FBottom - Width,
                     FCornerWidth - 2 * Width, FCornerHeight - 2 * Width);
}

TRun TRoundShape::RunAt(int32_t Y) const {
  if (Y < FTop || Y >= FBottom || FRight <= FLeft) return TRun{};
  // Going on with a corner height of 0 would make RadiusY -0.25 and leave every row empty.
  if (FCornerWidth == 0 || FCornerHeight == 0) return TRun{FLeft, FRight};
  // Corner ellipse: centred on its box's middle pixel centre, with radii a
  // quarter pixel short of half the box, so small ellipses get the classic
  // rounded steps instead of square corners.
  const double RadiusX = FCornerWidth / 2.0 - 0.25;
  const double RadiusY = FCornerHeight / 2.0 - 0.25;
  const double UpperCentreY = FTop + (FCornerHeight - 1) / 2.0;
  const double LowerCentreY = FBottom - 1 - (FCornerHeight - 1) / 2.0;
  double DY = 0;
  if (Y < UpperCentreY)
    DY = UpperCentreY - Y;
  else if (Y > LowerCentreY)
    DY = Y - LowerCentreY;
  if (DY > RadiusY) return TRun{};
  const double Ratio = DY / RadiusY;
  const double HalfWidth = RadiusX * std::sqrt(std::max(0.0, 1.0 - Ratio * Ratio));
  const double LeftCentreX = FLeft + (FCornerWidth - 1) / 2.0;
  const double RightCentreX = FRight - 1 - (FCornerWidth - 1) / 2.0;
  // The 1e-9 keeps pixel centres on the edge from being lost to rounding. In a 4 x 4 ellipse at 0,
  // row 0 has HalfWidth about 0.9 around 1.5, giving the run 1 to 3.
  const auto Left = static_cast<int32_t>(std::ceil(LeftCentreX - HalfWidth - 1e-9));
  const auto Right = static_cast<int32_t>(std::floor(RightCentreX + HalfWidth + 1e-9)) + 1;
  return TRun{std::max(Left, FLeft), std::min(Right, FRight)};
}
