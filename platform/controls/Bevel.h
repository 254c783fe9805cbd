/*
 * Holds the shape and style from which Paint derives its two edge colours and their position.
 */
#pragma once
// TBevel: a lowered or raised 3D box or line.
#include "platform/controls/GraphicControl.h"

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* AOwner);
  std::string ClassName() const override { return "TBevel"; }
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle Value);
  void DescribeProperties(TPropertyList& List) override;

 protected:
  void Paint() override;

 private:
  // Both defaults are repeated in DescribeProperties as the listed defaults, so a change here has
  // to be made there too.
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};
