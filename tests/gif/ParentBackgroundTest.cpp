// What a windowless control sees beneath it: its parent's surface and the
// windowless controls stacked below it, none above and no windowed ones.
#include <gtest/gtest.h>

#include "animator/ParentBackground.h"
#include "platform/classes/Bitmap.h"
#include "platform/controls/GraphicControl.h"
#include "platform/controls/WinControl.h"

namespace {

constexpr TColor Paper = 0x336699, Green = 0x00FF00, Red = 0x0000FF, Blue = 0xFF0000, Yellow = 0x00FFFF;

// A windowless control that fills itself with one colour.
class TBlock : public TGraphicControl {
 public:
  TBlock(TWinControl* Parent, TRect Bounds, TColor Fill) : TGraphicControl(nullptr), FFill(Fill) {
    SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    SetParent(Parent);
  }

 protected:
  void Paint() override {
    Canvas().Brush().SetColor(FFill);
    Canvas().FillRect(TRect{0, 0, Width(), Height()});
  }

 private:
  TColor FFill;
};

struct TScene {
  std::unique_ptr<TWinControl> Parent = std::make_unique<TWinControl>(nullptr);
  TBitmap Target;
  TScene() {
    Parent->SetBounds(0, 0, 10, 4);
    Parent->SetColor(Green);
    Target.SetSize(4, 4);
    Target.Canvas().Brush().SetColor(Paper);
    Target.Canvas().FillRect(TRect{0, 0, 4, 4});
  }
  TColor At(int X, int Y) { return Target.Canvas().Pixels(X, Y); }
};

}  // namespace

TEST(ParentBackground, ParentSurfaceAndTheWindowlessControlsBelow) {
  TScene Scene;
  auto* Below = new TBlock(Scene.Parent.get(), TRect{2, 0, 5, 2}, Red);
  auto* Windowed = new TWinControl(nullptr);
  Windowed->SetBounds(1, 2, 3, 2);
  Windowed->SetColor(Yellow);
  Windowed->SetParent(Scene.Parent.get());
  auto* Control = new TBlock(Scene.Parent.get(), TRect{1, 0, 5, 4}, Paper);
  new TBlock(Scene.Parent.get(), TRect{0, 0, 10, 4}, Blue);  // above the control: not painted
  ASSERT_NE(Below, nullptr);
  PaintParentBackground(*Control, Scene.Target.Canvas());
  // Parent x = 1 + canvas x: the red block covers parent 2..4 in rows 0 and 1.
  EXPECT_EQ(Scene.At(0, 0), Green);
  EXPECT_EQ(Scene.At(1, 0), Red);
  EXPECT_EQ(Scene.At(3, 1), Red);
  EXPECT_EQ(Scene.At(0, 2), Green);  // the windowed control paints itself
  EXPECT_EQ(Scene.At(2, 3), Green);
}

TEST(ParentBackground, BottomControlGetsOnlyTheParentsSurface) {
  TScene Scene;
  auto* Control = new TBlock(Scene.Parent.get(), TRect{3, 1, 7, 5}, Paper);
  new TBlock(Scene.Parent.get(), TRect{0, 0, 10, 4}, Red);
  PaintParentBackground(*Control, Scene.Target.Canvas());
  EXPECT_EQ(Scene.At(0, 0), Green);
  EXPECT_EQ(Scene.At(3, 2), Green);
  EXPECT_EQ(Scene.At(3, 3), Paper);  // below the parent's client area
}

TEST(ParentBackground, NoParentNothingPainted) {
  TScene Scene;
  TBlock Orphan(nullptr, TRect{0, 0, 4, 4}, Red);
  PaintParentBackground(Orphan, Scene.Target.Canvas());
  EXPECT_EQ(Scene.At(0, 0), Paper);
  EXPECT_EQ(Scene.At(3, 3), Paper);
}
