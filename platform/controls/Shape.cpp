/*
 * Draws one of six figures, filled with the control's own brush and outlined with its own pen.
 * Both tools are owned here and report changes through OnChange hooks that call Invalidate, so a
 * colour or width set by code or by the property list leads to a repaint without further calls.
 * Paint copies the tools into the canvas, works out one box from the control's size and the pen's
 * width, and lets the figure decide how that box is used.
 */
#include "platform/controls/Shape.h"

#include <algorithm>

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  SetControlStyle(ControlStyle() | csOpaque);
  SetBounds(0, 0, 65, 65);
  // Callers get the brush and pen by reference and change them directly, so these hooks are how
  // the control learns that it must repaint.
  FBrush->SetOnChange([this](TObject*) { Invalidate(); });
  FPen->SetOnChange([this](TObject*) { Invalidate(); });
}

TShape::~TShape() {
  // The hooks capture this, and the members are destroyed after this body; unhooking first keeps a
  // late change from calling Invalidate on a shape half torn down.
  FBrush->SetOnChange(nullptr);
  FPen->SetOnChange(nullptr);
}

void TShape::SetShape(TShapeType Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

// The outline lies inside the control: half the pen's width in from each
// edge, as the old figures did.
void TShape::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Pen().Assign(FPen.get());
  canvas.Brush().Assign(FBrush.get());
  // The pen is centred on the outline. At 65 pixels wide with a pen of 3, inset is 1 and w is 63,
  // so the box runs from 1 to 64 with the right edge exclusive, and the stroke covers pixels 0 to
  // 64.
  const int inset = FPen->Width() / 2;
  int x = inset;
  int y = inset;
  int w = Width() - FPen->Width() + 1;
  int h = Height() - FPen->Width() + 1;
  // GDI draws a zero-width pen one pixel wide. The formula above gives 66 for a width of 65, so
  // one is taken off to get the same box as a pen of 1.
  if (FPen->Width() == 0) {
    --w;
    --h;
  }
  // The equal-sided figures use the shorter side and are centred: a 100 by 40 box gives side 40
  // and moves x by 30.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    const int side = std::min(w, h);
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: canvas.Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: {
      const int corner = std::min(w, h) / 4;
      canvas.RoundRect(x, y, x + w, y + h, corner, corner);
      break;
    }
    case stEllipse:
    case stCircle: canvas.Ellipse(x, y, x + w, y + h); break;
  }
}

namespace {
const TIdentTable ShapeIdents = {{"stRectangle", stRectangle}, {"stSquare", stSquare},
                                 {"stRoundRect", stRoundRect}, {"stRoundSquare", stRoundSquare},
                                 {"stEllipse", stEllipse},     {"stCircle", stCircle}};
const TIdentTable BrushStyleIdents = {{"bsSolid", bsSolid},         {"bsClear", bsClear},
                                      {"bsHorizontal", bsHorizontal}, {"bsVertical", bsVertical},
                                      {"bsFDiagonal", bsFDiagonal},   {"bsBDiagonal", bsBDiagonal},
                                      {"bsCross", bsCross},           {"bsDiagCross", bsDiagCross}};
const TIdentTable PenStyleIdents = {{"psSolid", psSolid},           {"psDash", psDash},
                                    {"psDot", psDot},               {"psDashDot", psDashDot},
                                    {"psDashDotDot", psDashDotDot}, {"psClear", psClear},
                                    {"psInsideFrame", psInsideFrame}};
const TIdentTable PenModeIdents = {
    {"pmBlack", pmBlack},   {"pmNotMerge", pmNotMerge}, {"pmMaskNotPen", pmMaskNotPen},
    {"pmNotCopy", pmNotCopy}, {"pmMaskPenNot", pmMaskPenNot}, {"pmNot", pmNot},
    {"pmXor", pmXor},       {"pmNotMask", pmNotMask},   {"pmMask", pmMask},
    {"pmNotXor", pmNotXor}, {"pmNop", pmNop},           {"pmMergeNotPen", pmMergeNotPen},
    {"pmCopy", pmCopy},     {"pmMergePenNot", pmMergePenNot}, {"pmMerge", pmMerge},
    {"pmWhite", pmWhite}};
}  // namespace

void TShape::DescribeProperties(TPropertyList& L) {
  // The base call must come first, since Caption can be removed only once it has been listed.
  TGraphicControl::DescribeProperties(L);
  L.Remove("Caption");
  L.AddColor("Brush.Color", [this] { return FBrush->Color(); }, [this](int32_t v) { FBrush->SetColor(v); },
             clWhite);
  L.AddEnum("Brush.Style", BrushStyleIdents, [this] { return FBrush->Style(); },
            [this](int v) { FBrush->SetStyle(static_cast<TBrushStyle>(v)); }, bsSolid);
  L.AddColor("Pen.Color", [this] { return FPen->Color(); }, [this](int32_t v) { FPen->SetColor(v); }, clBlack);
  L.AddEnum("Pen.Mode", PenModeIdents, [this] { return FPen->Mode(); },
            [this](int v) { FPen->SetMode(static_cast<TPenMode>(v)); }, pmCopy);
  L.AddEnum("Pen.Style", PenStyleIdents, [this] { return FPen->Style(); },
            [this](int v) { FPen->SetStyle(static_cast<TPenStyle>(v)); }, psSolid);
  L.AddInteger("Pen.Width", [this] { return FPen->Width(); }, [this](int64_t v) { FPen->SetWidth(static_cast<int>(v)); },
               1, 0, 1000);
  // This setter goes through SetShape, which repaints by itself; the brush and pen setters above
  // rely on the OnChange hooks instead.
  L.AddEnum("Shape", ShapeIdents, [this] { return FShape; }, [this](int v) { SetShape(static_cast<TShapeType>(v)); },
            stRectangle);
}
