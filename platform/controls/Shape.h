/*
 * Declares a graphic control that owns its brush and pen and lends them by reference, valid as
 * long as the control lives.
 */
#pragma once
// TShape: a filled figure drawn with its brush and outlined with its pen.
#include <memory>

#include "platform/controls/GraphicControl.h"

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  std::string ClassName() const override { return "TShape"; }
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  TBrush& Brush() { return *FBrush; }
  TPen& Pen() { return *FPen; }
  void DescribeProperties(TPropertyList& List) override;

 protected:
  void Paint() override;

 private:
  // The same starting value is given for Shape in DescribeProperties; keep the two equal.
  TShapeType FShape = stRectangle;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
};
