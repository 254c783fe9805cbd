/*
 * Draws a decorative line, box or groove from two edge colours and nothing else. The style decides
 * which of the shadow and highlight colours comes first, and the shape decides where the two are
 * laid down. The setters ask for a repaint only on a real change, and the property list calls
 * those same setters, so a loaded layout and running code take one path to Paint.
 */
#include "platform/controls/Bevel.h"

#include "platform/controls/DrawingTools.h"

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Invalidate();
}

// Lowered: the shadow at the top and left, the highlight at the bottom and
// right; raised the other way round.
void TBevel::Paint() {
  HDC dc = Canvas().Handle();
  const TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width();
  const int h = Height();
  switch (FShape) {
    case bsBox: {
      RECT r{0, 0, w, h};
      Frame3D(dc, r, first, second);
      break;
    }
    // Two one-colour frames offset by one pixel make a groove or ridge. At 50 by 50 the first
    // covers pixels 0 to 48 and the second 1 to 49, so the second must be drawn last to win where
    // they cross.
    case bsFrame: {
      RECT outer{0, 0, w - 1, h - 1};
      Frame3D(dc, outer, first, first);
      RECT inner{1, 1, w, h};
      Frame3D(dc, inner, second, second);
      break;
    }
    case bsTopLine:
      FillSolid(dc, RECT{0, 0, w, 1}, first);
      FillSolid(dc, RECT{0, 1, w, 2}, second);
      break;
    // Both rows stay inside the control: with a height of 50 they are rows 48 and 49.
    case bsBottomLine:
      FillSolid(dc, RECT{0, h - 2, w, h - 1}, first);
      FillSolid(dc, RECT{0, h - 1, w, h}, second);
      break;
    case bsLeftLine:
      FillSolid(dc, RECT{0, 0, 1, h}, first);
      FillSolid(dc, RECT{1, 0, 2, h}, second);
      break;
    case bsRightLine:
      FillSolid(dc, RECT{w - 2, 0, w - 1, h}, first);
      FillSolid(dc, RECT{w - 1, 0, w, h}, second);
      break;
  }
}

namespace {
const TIdentTable BevelShapeIdents = {{"bsBox", bsBox},           {"bsFrame", bsFrame},
                                      {"bsTopLine", bsTopLine},   {"bsBottomLine", bsBottomLine},
                                      {"bsLeftLine", bsLeftLine}, {"bsRightLine", bsRightLine}};
const TIdentTable BevelStyleIdents = {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}};
}  // namespace

void TBevel::DescribeProperties(TPropertyList& L) {
  TGraphicControl::DescribeProperties(L);
  // These must go after the inherited call, which is what lists them; Paint uses neither a caption
  // nor the control's own colour.
  L.Remove("Caption");
  L.Remove("Color");
  L.Remove("ParentColor");
  L.AddEnum("Shape", BevelShapeIdents, [this] { return FShape; },
            [this](int v) { SetShape(static_cast<TBevelShape>(v)); }, bsBox);
  L.AddEnum("Style", BevelStyleIdents, [this] { return FStyle; },
            [this](int v) { SetStyle(static_cast<TBevelStyle>(v)); }, bsLowered);
}
