/*
 * Draws rectangles, frames, focus marks, round shapes and polygons on a device context. Each
 * drawing call finds the context, builds a TSpanPainter, maps logical coordinates to target ones
 * and splits the figure into row runs, which the painter clips and writes. Interiors come from a
 * TPattern and outlines from a TPenStroke. Having nothing to paint on still counts as success;
 * only bad arguments are reported as failure.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/PenStroke.h"
#include "platform/gdi/Rop3.h"
#include "platform/gdi/RoundShape.h"
#include "platform/gdi/SpanPainter.h"

namespace {

// FillRect and FrameRect also take a system colour index + 1 for a brush,
// as window classes always did.
std::shared_ptr<TBrushObject> BrushOf(HBRUSH Brush) {
  // The value is tested as a number before it is looked up as a handle, so 1 means colour index 0.
  // The brush made here has no handle and lives as long as the returned pointer.
  const auto Value = reinterpret_cast<uintptr_t>(Brush);
  if (Value >= 1 && Value <= static_cast<uintptr_t>(COLOR_ENDCOLORS) + 1) {
    auto System = std::make_shared<TBrushObject>();
    System->FLog.lbStyle = BS_SOLID;
    System->FLog.lbColor = GetSysColor(static_cast<int>(Value - 1));
    return System;
  }
  return FindObjectOf<TBrushObject>(Brush);
}

RECT TargetRect(const TSpanPainter& Painter, const RECT& Logical) {
  const POINT TopLeft = Painter.Map(Logical.left, Logical.top);
  const POINT BottomRight = Painter.Map(Logical.right, Logical.bottom);
  return NormalizedRect(MakeRect(TopLeft.x, TopLeft.y, BottomRight.x, BottomRight.y));
}

// Rows are cut to the clip rows before the loop, so a very tall rectangle costs only its visible
// part. The sides are clipped later, run by run.
void FillWithPattern(TSpanPainter& Painter, const RECT& Rect, const TPattern& Pattern, uint8_t Rop3) {
  const int32_t To = std::min(Rect.bottom, Painter.EndRow());
  for (int Y = std::max(Rect.top, Painter.FirstRow()); Y < To; ++Y)
    Painter.FillPattern(Y, Rect.left, Rect.right, Pattern, Rop3);
}

// Outline and interior of a round shape: the outline is what the shape
// covers beyond the shape Width pixels further in.
void DrawRoundShape(HDC DC, int Left, int Top, int Right, int Bottom, int CornerWidth, int CornerHeight) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return;
  const RECT Box = TargetRect(Painter, MakeRect(Left, Top, Right, Bottom));
  const TPenStroke Pen(*Context, Painter.Target());
  const TPattern Brush(*Context, Context->FState.Brush.get(), Painter.Target());
  const uint8_t Rop3 = Rop2ToRop3(Context->FState.Rop2);
  // Width 0 makes the inner shape equal to the outer one, so without a pen the brush fills
  // everything.
  const int Width = Pen.IsNull() ? 0 : Pen.Width();
  // A pen of width W is centred on the outline, unless it keeps inside.
  const int Outward = (Pen.IsNull() || Pen.InsideFrame()) ? 0 : (Width - 1) / 2;
  // With a pen of width 3 and a box from 10 to 20, Outward is 1, the outer shape runs from 9 to 21
  // and the inner one from 12 to 18. The corners grow by 2 * Outward to keep their centres in
  // place.
  const TRoundShape Outer(Box.left - Outward, Box.top - Outward, Box.right + Outward, Box.bottom + Outward,
                          CornerWidth + 2 * Outward, CornerHeight + 2 * Outward);
  const TRoundShape Inner = Outer.Inset(Width);
  const int32_t EndRow = std::min(Outer.Bottom(), Painter.EndRow());
  for (int Y = std::max(Outer.Top(), Painter.FirstRow()); Y < EndRow; ++Y) {
    const TRun Run = Outer.RunAt(Y);
    if (Run.Empty()) continue;
    const TRun Hole = Inner.RunAt(Y);
    // Rows above or below the interior, and rows where it has closed up, belong wholly to the pen.
    if (Hole.Empty()) {
      Painter.FillSolid(Y, Run.Left, Run.Right, Pen.Pixel(), Pen.Rop3());
      continue;
    }
    // Pen and brush runs meet without overlapping, so an operation that reads the target is
    // applied once to each pixel.
    if (Width > 0) {
      Painter.FillSolid(Y, Run.Left, Hole.Left, Pen.Pixel(), Pen.Rop3());
      Painter.FillSolid(Y, Hole.Right, Run.Right, Pen.Pixel(), Pen.Rop3());
    }
    Painter.FillPattern(Y, Hole.Left, Hole.Right, Brush, Rop3);
  }
}

}  // namespace

int FillRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  TDeviceContext* Context = FindDC(DC);
  auto Fill = BrushOf(Brush);
  if (Context == nullptr || Rect == nullptr || !Fill) return 0;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return 1;
  // 0xF0 copies the pattern, so the drawing mode held in the context has no effect here.
  FillWithPattern(Painter, TargetRect(Painter, *Rect), TPattern(*Context, Fill.get(), Painter.Target()), 0xF0);
  return 1;
}

int FrameRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  TDeviceContext* Context = FindDC(DC);
  auto Fill = BrushOf(Brush);
  if (Context == nullptr || Rect == nullptr || !Fill) return 0;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return 1;
  const RECT Box = TargetRect(Painter, *Rect);
  if (IsEmptyRect(Box)) return 1;
  const TPattern Pattern(*Context, Fill.get(), Painter.Target());
  // The frame is one target pixel thick whatever the mapping. Top and bottom rows take the corners
  // and the sides leave them out; the size checks keep a box one pixel high or wide from painting
  // the same line twice.
  FillWithPattern(Painter, MakeRect(Box.left, Box.top, Box.right, Box.top + 1), Pattern, 0xF0);
  if (Box.bottom - Box.top > 1)
    FillWithPattern(Painter, MakeRect(Box.left, Box.bottom - 1, Box.right, Box.bottom), Pattern, 0xF0);
  FillWithPattern(Painter, MakeRect(Box.left, Box.top + 1, Box.left + 1, Box.bottom - 1), Pattern, 0xF0);
  if (Box.right - Box.left > 1)
    FillWithPattern(Painter, MakeRect(Box.right - 1, Box.top + 1, Box.right, Box.bottom - 1), Pattern, 0xF0);
  return 1;
}

bool InvertRect(HDC DC, const RECT* Rect) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Rect == nullptr) return false;
  TSpanPainter Painter(*Context);
  // 0x55 inverts the destination and ignores the pixel argument, so a second call with the same
  // rectangle restores the old pixels.
  if (Painter.CanPaint()) Painter.FillRect(TargetRect(Painter, *Rect), 0, 0x55);
  return true;
}

bool DrawFocusRect(HDC DC, const RECT* Rect) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Rect == nullptr) return false;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return true;
  const RECT Box = TargetRect(Painter, *Rect);
  if (IsEmptyRect(Box)) return true;
  // Every other pixel of the border inverted, so drawing twice erases it.
  auto Invert = [&Painter](int X, int Y) {
    // The parity comes from target coordinates, not from the box corner, so a partly clipped
    // redraw hits the same dots.
    if (((X + Y) & 1) == 0) Painter.FillSolid(Y, X, X + 1, 0, 0x55);
  };
  const RECT Visible = Painter.ClipBox();
  // The loops are cut to the clip box, so a rectangle far larger than the target stays cheap.
  for (int X = std::max(Box.left, Visible.left); X < std::min(Box.right, Visible.right); ++X) {
    Invert(X, Box.top);
    // In a box one pixel high both edges are the same row, and inverting it twice would leave no
    // mark. The side loop below starts and ends one row further in for the same reason.
    if (Box.bottom - 1 > Box.top) Invert(X, Box.bottom - 1);
  }
  for (int Y = std::max(Box.top + 1, Visible.top); Y < std::min(Box.bottom - 1, Visible.bottom); ++Y) {
    Invert(Box.left, Y);
    if (Box.right - 1 > Box.left) Invert(Box.right - 1, Y);
  }
  return true;
}

bool Rectangle(HDC DC, int Left, int Top, int Right, int Bottom) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return false;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return true;
  const RECT Box = TargetRect(Painter, MakeRect(Left, Top, Right, Bottom));
  const TPenStroke Pen(*Context, Painter.Target());
  const TPattern Brush(*Context, Context->FState.Brush.get(), Painter.Target());
  const uint8_t Rop3 = Rop2ToRop3(Context->FState.Rop2);
  if (Pen.IsNull()) {
    // Without a pen the figure is one pixel narrower and lower.
    FillWithPattern(Painter, MakeRect(Box.left, Box.top, Box.right - 1, Box.bottom - 1), Brush, Rop3);
    return true;
  }
  const int Width = Pen.Width();
  const int Outward = Pen.InsideFrame() ? 0 : (Width - 1) / 2;
  const RECT Outer = MakeRect(Box.left - Outward, Box.top - Outward, Box.right + Outward, Box.bottom + Outward);
  const RECT Inner = MakeRect(Outer.left + Width, Outer.top + Width, Outer.right - Width, Outer.bottom - Width);
  // A thick pen can use up the interior: width 5 on a box from 0 to 6 gives an outer box from -2
  // to 8 and an inner one from 3 to 3, so the pen fills the whole outer box.
  if (IsEmptyRect(Inner)) {
    Painter.FillRect(Outer, Pen.Pixel(), Pen.Rop3());
    return true;
  }
  // The top and bottom strips span the full width and the side strips cover only the inner rows.
  // The corners are thus drawn once, which matters when the pen's operation inverts or combines
  // with the target.
  Painter.FillRect(MakeRect(Outer.left, Outer.top, Outer.right, Inner.top), Pen.Pixel(), Pen.Rop3());
  Painter.FillRect(MakeRect(Outer.left, Inner.bottom, Outer.right, Outer.bottom), Pen.Pixel(), Pen.Rop3());
  Painter.FillRect(MakeRect(Outer.left, Inner.top, Inner.left, Inner.bottom), Pen.Pixel(), Pen.Rop3());
  Painter.FillRect(MakeRect(Inner.right, Inner.top, Outer.right, Inner.bottom), Pen.Pixel(), Pen.Rop3());
  FillWithPattern(Painter, Inner, Brush, Rop3);
  return true;
}

bool RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight) {
  // DrawRoundShape returns nothing, so the context is looked up here first to tell failure from
  // success.
  if (FindDC(DC) == nullptr) return false;
  DrawRoundShape(DC, Left, Top, Right, Bottom, EllipseWidth, EllipseHeight);
  return true;
}

bool Ellipse(HDC DC, int Left, int Top, int Right, int Bottom) {
  if (FindDC(DC) == nullptr) return false;
  // Corners as large as the box turn the round rectangle into an ellipse. The difference is taken
  // in 64 bits because Right - Left can overflow int, as with -2000000000 and 2000000000.
  DrawRoundShape(DC, Left, Top, Right, Bottom, ClampCoordinate(std::llabs(int64_t{Right} - Left)),
                 ClampCoordinate(std::llabs(int64_t{Bottom} - Top)));
  return true;
}

bool Polygon(HDC DC, const POINT* Points, int Count) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Points == nullptr || Count < 2) return false;
  TSpanPainter Painter(*Context);
  if (!Painter.CanPaint()) return true;
  std::vector<POINT> Vertices;
  for (int I = 0; I < Count; ++I) Vertices.push_back(Painter.Map(Points[I].x, Points[I].y));
  const TPattern Brush(*Context, Context->FState.Brush.get(), Painter.Target());
  const uint8_t Rop3 = Rop2ToRop3(Context->FState.Rop2);
  if (!Brush.IsNull()) {
    int Top = Vertices[0].y, Bottom = Vertices[0].y;
    for (const POINT& P : Vertices) {
      Top = std::min(Top, static_cast<int>(P.y));
      Bottom = std::max(Bottom, static_cast<int>(P.y));
    }
    // Alternate filling, sampled at pixel centres.
    std::vector<double> Crossings;
    for (int Y = std::max(Top, Painter.FirstRow()); Y < std::min(Bottom, Painter.EndRow()); ++Y) {
      const double SampleY = Y + 0.5;
      Crossings.clear();
      for (size_t I = 0; I < Vertices.size(); ++I) {
        const POINT A = Vertices[I];
        const POINT B = Vertices[(I + 1) % Vertices.size()];
        // Vertices lie on whole rows and samples halfway between them, so no vertex falls on a
        // sample line and crossings come in pairs. Horizontal edges have both ends on one side and
        // are skipped, which also keeps the division below from being by zero.
        if ((A.y <= SampleY) == (B.y <= SampleY)) continue;
        Crossings.push_back(A.x + (SampleY - A.y) * (B.x - A.x) / static_cast<double>(B.y - A.y));
      }
      std::sort(Crossings.begin(), Crossings.end());
      for (size_t I = 0; I + 1 < Crossings.size(); I += 2) {
        // A pixel is filled when its centre is at or past the left crossing and before the right
        // one: crossings at 2.3 and 5.5 give From 2 and To 5, so pixels 2, 3 and 4.
        const auto From = static_cast<int>(std::ceil(Crossings[I] - 0.5));
        const auto To = static_cast<int>(std::ceil(Crossings[I + 1] - 0.5));
        Painter.FillPattern(Y, From, To, Brush, Rop3);
      }
    }
  }
  // The outline is drawn after the interior and lies over it. One pen serves all edges, so dashes
  // run on around the corners, and the last point each Line leaves out is where the next edge
  // starts.
  TPenStroke Pen(*Context, Painter.Target());
  for (size_t I = 0; I < Vertices.size(); ++I) {
    const POINT A = Vertices[I];
    const POINT B = Vertices[(I + 1) % Vertices.size()];
    Pen.Line(Painter, A.x, A.y, B.x, B.y);
  }
  return true;
}
