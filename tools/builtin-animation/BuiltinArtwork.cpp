#include "tools/builtin-animation/BuiltinArtwork.h"

#include <algorithm>
#include <cmath>

namespace builtin {
namespace {

constexpr double Pi = 3.14159265358979323846;

// Palette layout: 0 key, 1..2 quill, 3..12 vane from base to tip,
// 13..17 the eye (outer gold ring to dark centre), 18..21 sparks.
constexpr std::array<Rgb, 32> ThePalette = {{
    {254, 0, 254},                                      // 0: see-through key
    {236, 226, 196}, {176, 160, 120},                   // 1-2: quill, lit and shaded
    {18, 40, 92},    {22, 58, 120},  {24, 78, 146},  {20, 100, 160},
    {16, 122, 168},  {14, 142, 160}, {22, 160, 140}, {40, 174, 118},
    {70, 186, 96},   {110, 196, 80},                    // 3-12: vane, base to tip
    {232, 190, 60},  {196, 122, 40}, {40, 150, 90},  {30, 70, 150}, {16, 20, 60},  // 13-17: eye
    {255, 255, 255}, {255, 240, 170}, {250, 200, 90}, {200, 140, 255},            // 18-21: sparks
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
}};

struct Point {
  double X, Y;
};

// The quill's centre line, a quadratic curve from the base upwards.
Point QuillAt(double T, double Sway) {
  const Point base{22.0, 93.0};
  const Point bend{14.0 + Sway * 18.0, 50.0};
  const Point tip{40.0 + Sway * 30.0, 8.0};
  const double u = 1.0 - T;
  return {u * u * base.X + 2 * u * T * bend.X + T * T * tip.X,
          u * u * base.Y + 2 * u * T * bend.Y + T * T * tip.Y};
}

// Nearest point of the quill to P: parameter and signed distance (left < 0).
struct Nearest {
  double T, Distance;
};

Nearest NearestOnQuill(Point P, double Sway) {
  Nearest best{0.0, 1e9};
  constexpr int Steps = 240;
  for (int i = 0; i <= Steps; ++i) {
    const double t = static_cast<double>(i) / Steps;
    const Point q = QuillAt(t, Sway);
    const double d = std::hypot(P.X - q.X, P.Y - q.Y);
    if (d < std::fabs(best.Distance)) {
      const Point ahead = QuillAt(std::min(1.0, t + 0.01), Sway);
      const Point behind = QuillAt(std::max(0.0, t - 0.01), Sway);
      const double cross = (ahead.X - behind.X) * (P.Y - q.Y) - (ahead.Y - behind.Y) * (P.X - q.X);
      best = {t, cross < 0 ? -d : d};
    }
  }
  return best;
}

// Half-width of the vane at quill parameter T: none near the base, widest
// below the eye, closing in a rounded tip.
double VaneHalfWidth(double T) {
  if (T < 0.22) return 0.0;
  const double s = (T - 0.22) / 0.78;
  return 15.0 * std::pow(std::sin(Pi * std::min(1.0, s * 0.92 + 0.04)), 0.65);
}

uint8_t VaneColor(double T, double Distance, int Frame) {
  // Barbs run slanted towards the tip; a shimmer travels along them.
  const double barb = T * 46.0 + std::fabs(Distance) * 0.55 - Frame * 0.9;
  const int shade = static_cast<int>(std::floor(T * 9.0 + 0.35 * std::sin(barb)));
  const bool gap = std::fmod(std::fabs(barb), 2.0) < 0.32 && std::fabs(Distance) > 3.0;
  const int index = std::clamp(shade, 0, 9) - (gap ? 2 : 0);
  return static_cast<uint8_t>(3 + std::clamp(index, 0, 9));
}

// The eye near the tip: concentric rings around a point on the quill.
bool PaintEye(Point P, double Sway, int Frame, uint8_t& Out) {
  const Point centre = QuillAt(0.76, Sway);
  const double pulse = 0.4 * std::sin(2 * Pi * Frame / FrameCount);
  const double rx = (P.X - centre.X) / 1.25;
  const double ry = P.Y - centre.Y;
  const double r = std::hypot(rx, ry);
  constexpr uint8_t Rings[] = {17, 16, 15, 14, 13};
  const double limits[] = {2.2 + pulse, 4.0 + pulse, 5.6, 7.0, 8.2};
  for (int i = 0; i < 5; ++i) {
    if (r <= limits[i]) {
      Out = Rings[i];
      return true;
    }
  }
  return false;
}

// A spark: a small four-pointed star whose place and brightness depend on K.
struct Spark {
  double X, Y, Phase;
};
constexpr Spark Sparks[] = {{9, 20, 0.0}, {57, 30, 2.1}, {52, 66, 4.2}, {11, 58, 1.3}, {33, 4, 3.3}};

bool PaintSpark(int X, int Y, int Frame, uint8_t& Out) {
  for (const Spark& s : Sparks) {
    const double phase = 2 * Pi * Frame / FrameCount + s.Phase;
    const double size = 1.5 + 1.5 * std::sin(phase);
    if (size < 0.6) continue;
    const int cx = static_cast<int>(std::lround(s.X + 2.0 * std::cos(phase)));
    const int cy = static_cast<int>(std::lround(s.Y - Frame * 1.5)) % Height;
    const int dx = std::abs(X - cx);
    const int dy = std::abs(Y - ((cy + Height) % Height));
    if ((dx == 0 && dy <= size) || (dy == 0 && dx <= size)) {
      Out = static_cast<uint8_t>(dx + dy == 0 ? 18 : (size > 2.2 ? 19 : 20 + (Frame & 1)));
      return true;
    }
  }
  return false;
}

}  // namespace

const std::array<Rgb, 32>& Palette() { return ThePalette; }

std::vector<uint8_t> DrawFrame(int K) {
  std::vector<uint8_t> pixels(static_cast<size_t>(Width * Height), TransparentIndex);
  const double sway = 0.34 * std::sin(2 * Pi * K / FrameCount);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const Point p{x + 0.5, y + 0.5};
      uint8_t colour = TransparentIndex;
      const Nearest n = NearestOnQuill(p, sway);
      if (PaintEye(p, sway, K, colour)) {
      } else if (std::fabs(n.Distance) <= (n.T < 0.22 ? 1.3 : 0.8) && n.T < 0.995) {
        colour = n.Distance < 0 ? 1 : 2;
      } else if (std::fabs(n.Distance) <= VaneHalfWidth(n.T) && n.T <= 1.0) {
        colour = VaneColor(n.T, n.Distance, K);
      } else if (!PaintSpark(x, y, K, colour)) {
        colour = TransparentIndex;
      }
      pixels[static_cast<size_t>(y * Width + x)] = colour;
    }
  }
  return pixels;
}

}  // namespace builtin
