/*
 * Judges a screen capture by the test picture it should show. The box around all pixels that are
 * not black must match the expected one; then a point on each side of the border and one in the
 * middle must have the picture's colours. The answer is a text, empty when everything fits, so
 * callers can poll with it and report the last problem.
 */
#include "tests/shell/FramedPicture.h"

#include <algorithm>
#include <sstream>

namespace shelltest {

TBox LitBox(const support::TScreenShot& Shot) {
  // Starts inside out, so the first lit pixel sets all four sides; right stays -1 if there is
  // none.
  int left = Shot.Width, top = Shot.Height, right = -1, bottom = -1;
  for (int y = 0; y < Shot.Height; ++y)
    for (int x = 0; x < Shot.Width; ++x)
      if (Shot.Pixel(x, y) != Black) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::string Describe(const TBox& Box) {
  std::ostringstream out;
  out << Box.Width << "x" << Box.Height << " at " << Box.Left << "," << Box.Top;
  return out.str();
}

uint32_t FieldColour(const support::TScreenShot& Shot, const TBox& Box) {
  return Shot.Pixel(Box.Left + Box.Width / 2, Box.Top + Box.Height / 2);
}

std::string FramedPictureProblem(const support::TScreenShot& Shot, const TBox& Expected, int Border) {
  if (Shot.Width == 0) return "nothing captured";
  const TBox lit = LitBox(Shot);
  if (lit.Left != Expected.Left || lit.Top != Expected.Top || lit.Width != Expected.Width ||
      lit.Height != Expected.Height)
    return "lit area " + Describe(lit) + ", expected " + Describe(Expected);
  const int midX = Expected.Left + Expected.Width / 2;
  const int midY = Expected.Top + Expected.Height / 2;
  // Half the border's width lands in the middle of the lime band, away from edge pixels that
  // scaling may blend.
  const int edge = Border / 2;
  const struct {
    const char* Name;
    int X, Y;
  } edges[] = {{"left", Expected.Left + edge, midY},
               {"right", Expected.Left + Expected.Width - 1 - edge, midY},
               {"top", midX, Expected.Top + edge},
               {"bottom", midX, Expected.Top + Expected.Height - 1 - edge}};
  for (const auto& e : edges)
    if (Shot.Pixel(e.X, e.Y) != Lime) return std::string("no lime at the ") + e.Name + " edge";
  const uint32_t middle = FieldColour(Shot, Expected);
  if (middle != Red && middle != Blue) return "the middle is neither frame's field";
  return {};
}

}  // namespace shelltest
