/*
 * Puts controls on a form in the headless window system and reads pixels back from its surface to
 * check stacking, clipping, offsets, shapes, bevels and text. TSwatch is the probe: it fills
 * itself with one colour, counts its paints and notes where its canvas begins. A test places its
 * controls, shows the form and pumps the queue before reading, since the pixels are there only
 * once the paint messages are handled. The form owns the controls, so none is deleted here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessApplication.h"
#include "platform/controls/Bevel.h"
#include "platform/controls/Edit.h"
#include "platform/controls/GraphicControl.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shape.h"
#include "platform/controls/TabbedNotebook.h"
#include "platform/gdi/DeviceContexts.h"

using testing_support::HeadlessApplication;
using testing_support::Rgb;

namespace {

// A graphic control that fills itself with one colour and counts its paints.
class TSwatch : public TGraphicControl {
 public:
  TSwatch(TComponent* AOwner, TColor Fill) : TGraphicControl(AOwner), FFill(Fill) {}
  int Paints = 0;
  TPoint LastOrigin;

 protected:
  void Paint() override {
    ++Paints;
    // The cast relies on TPoint being laid out like POINT.
    GetViewportOrgEx(Canvas().Handle(), reinterpret_cast<POINT*>(&LastOrigin));
    Canvas().Brush().SetColor(FFill);
    // Reaching 50 pixels past each side makes a missing clip visible: the blue control covering 30
    // to 69 would otherwise colour the point 75, 75.
    Canvas().FillRect(TRect{-50, -50, Width() + 50, Height() + 50});  // the clip keeps it inside
  }

 private:
  TColor FFill;
};

class PaintingTest : public HeadlessApplication {
 protected:
  void SetUp() override {
    HeadlessApplication::SetUp();
    Application->CreateForm(Form);
    Form->SetBounds(0, 0, 200, 150);
    Form->SetColor(clSilver);
  }
  // A point outside the surface gives 0xFFFFFFFF, which equals no value of Rgb because that leaves
  // the top byte zero.
  uint32_t At(int X, int Y) { return SurfacePixel(Form->Handle(), X, Y); }
  // The form is the owner even when the parent is another control; the parent decides where the
  // swatch is painted.
  TSwatch* Swatch(TWinControl* Parent, TColor Fill, int X, int Y, int W, int H) {
    auto* s = new TSwatch(Form, Fill);
    s->SetParent(Parent);
    s->SetBounds(X, Y, W, H);
    return s;
  }
  TForm* Form = nullptr;
};

TEST_F(PaintingTest, GraphicControlsPaintOnTheParentInStackingOrder) {
  // Red covers 10 to 49 and blue 30 to 69 both ways, so the point 40, 40 lies in both and shows
  // which is on top.
  Swatch(Form, clRed, 10, 10, 40, 40);
  TSwatch* blue = Swatch(Form, clBlue, 30, 30, 40, 40);
  Form->Show();
  Pump();
  EXPECT_EQ(At(5, 5), Rgb(0xC0, 0xC0, 0xC0));  // the form's own surface
  EXPECT_EQ(At(15, 15), Rgb(0xFF, 0, 0));
  EXPECT_EQ(At(40, 40), Rgb(0, 0, 0xFF));      // the later one lies on top
  EXPECT_EQ(At(60, 60), Rgb(0, 0, 0xFF));
  EXPECT_EQ(At(75, 75), Rgb(0xC0, 0xC0, 0xC0));  // clipped to its own bounds
  // Nothing is invalidated by hand, so the change of order must itself ask for the repaint.
  blue->SendToBack();
  Pump();
  EXPECT_EQ(At(40, 40), Rgb(0xFF, 0, 0));
}

TEST_F(PaintingTest, GraphicControlCanvasIsOffsetToTheControl) {
  auto* page = new TTabbedNotebook(Form);
  page->SetParent(Form);
  page->SetBounds(0, 0, 200, 150);
  // The parent is the page, not the notebook, so the page's offset must enter the canvas origin: 5
  // + 20 and 26 + 30 give 25, 56.
  TSwatch* swatch = Swatch(page->Page(0), clLime, 20, 30, 10, 10);
  Form->Show();
  Pump();
  EXPECT_EQ(swatch->LastOrigin, (TPoint{TTabbedNotebook::PageLeft + 20, TTabbedNotebook::PageTop + 30}));
  EXPECT_EQ(At(5 + 20, 26 + 30), Rgb(0, 0xFF, 0));
  // A width of 10 from 20 covers columns 20 to 29, so this is the last pixel inside and the next
  // check takes the first one outside.
  EXPECT_EQ(At(5 + 29, 26 + 39), Rgb(0, 0xFF, 0));
  EXPECT_NE(At(5 + 30, 26 + 40), Rgb(0, 0xFF, 0));
}

TEST_F(PaintingTest, WindowedControlsLieAboveGraphicOnes) {
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(10, 10, 60, 22);
  Swatch(Form, clRed, 0, 0, 100, 100);  // created later, still beneath the edit
  Form->Show();
  Pump();
  EXPECT_EQ(At(30, 20), Rgb(0xFF, 0xFF, 0xFF));  // the edit's white field
  EXPECT_EQ(At(80, 80), Rgb(0xFF, 0, 0));
}

TEST_F(PaintingTest, RepaintOfAnOpaqueControlPaintsAtOnceAndOnlyIt) {
  TSwatch* lower = Swatch(Form, clRed, 10, 10, 40, 40);
  TSwatch* upper = Swatch(Form, clBlue, 60, 10, 40, 40);
  // The flag marks a control that covers its whole area, so that repainting it needs nothing from
  // what lies beneath.
  upper->SetControlStyle(upper->ControlStyle() | csOpaque);
  Form->Show();
  Pump();
  // The counts so far are the baseline, so the test does not depend on how often showing the form
  // painted.
  const int lowerPaints = lower->Paints;
  const int upperPaints = upper->Paints;
  upper->Repaint();
  // There is no Pump in between: Repaint must have painted by the time it returns.
  EXPECT_EQ(upper->Paints, upperPaints + 1);
  EXPECT_EQ(lower->Paints, lowerPaints);
}

TEST_F(PaintingTest, HiddenControlIsNotPainted) {
  TSwatch* swatch = Swatch(Form, clRed, 10, 10, 40, 40);
  // Hidden before the form is first shown, so the count must still be zero and not merely stop
  // rising.
  swatch->Hide();
  Form->Show();
  Pump();
  EXPECT_EQ(swatch->Paints, 0);
  EXPECT_EQ(At(20, 20), Rgb(0xC0, 0xC0, 0xC0));
}

TEST_F(PaintingTest, RoundRectangleShapeWithBlackBrush) {
  auto* shape = new TShape(Form);
  shape->SetParent(Form);
  shape->SetBounds(10, 10, 100, 80);
  shape->SetShape(stRoundRect);
  shape->Brush().SetColor(clBlack);
  // Red makes an ignored pen mode visible, since the top edge is expected to be black.
  shape->Pen().SetColor(clRed);
  shape->Pen().SetMode(pmBlack);  // the outline comes out black whatever the pen's colour
  Form->Show();
  Pump();
  EXPECT_EQ(At(60, 50), Rgb(0, 0, 0));
  EXPECT_EQ(At(60, 10), Rgb(0, 0, 0));          // the top edge of the outline
  EXPECT_EQ(At(10, 10), Rgb(0xC0, 0xC0, 0xC0));  // outside the rounded corner
}

TEST_F(PaintingTest, LoweredBevelIsDarkAboveAndLightBelow) {
  auto* bevel = new TBevel(Form);
  bevel->SetParent(Form);
  bevel->SetBounds(10, 10, 50, 40);
  Form->Show();
  Pump();
  // The bevel covers columns 10 to 59 and rows 10 to 49, so the four points lie on its top, left,
  // bottom and right edges in turn.
  EXPECT_EQ(At(30, 10), Rgb(0x80, 0x80, 0x80));
  EXPECT_EQ(At(10, 30), Rgb(0x80, 0x80, 0x80));
  EXPECT_EQ(At(30, 49), Rgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(At(59, 30), Rgb(0xFF, 0xFF, 0xFF));
}

// Fails on its first paint, as a control over a picture that cannot be decoded.
class TFailingSwatch : public TSwatch {
 public:
  using TSwatch::TSwatch;

 protected:
  void Paint() override {
    // The count goes up before the throw, so the first paint alone fails and later ones reach the
    // inherited fill.
    if (++Failures == 1) throw EInvalidGraphicOperation("GIF encoded data is corrupt");
    TSwatch::Paint();
  }
  int Failures = 0;
};

TEST_F(PaintingTest, FailingPaintIsShownAndTheOtherControlsStillPaint) {
  auto* failing = new TFailingSwatch(Form, clRed);
  failing->SetParent(Form);
  failing->SetBounds(10, 10, 40, 40);
  TSwatch* above = Swatch(Form, clBlue, 60, 10, 40, 40);
  Form->Show();
  Pump();
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"GIF encoded data is corrupt"}));
  // One failing control must neither keep its neighbour from painting nor cause it to be painted
  // again.
  EXPECT_EQ(above->Paints, 1);
  EXPECT_EQ(At(70, 20), Rgb(0, 0, 0xFF));
  // the paint was taken away, so it does not fail again and again by itself
  Pump();
  EXPECT_EQ(Application->ShownMessages().size(), 1u);
  // A new request for painting is what gives the control its second try, which succeeds and fills
  // it with red.
  failing->Invalidate();
  Pump();
  EXPECT_EQ(At(20, 20), Rgb(0xFF, 0, 0));
}

TEST_F(PaintingTest, TransparentLabelShowsWhatLiesBeneath) {
  // Created before the label, so it lies beneath it. The point 90, 15 is inside the label but well
  // to the right of its short caption, and so shows background only.
  Swatch(Form, clLime, 0, 0, 200, 150);
  auto* label = new TLabel(Form);
  label->SetParent(Form);
  label->SetBounds(10, 10, 100, 20);
  label->SetCaption("x");
  label->SetColor(clRed);
  Form->Show();
  Pump();
  EXPECT_EQ(At(90, 15), Rgb(0xFF, 0, 0));  // opaque: the label's colour
  // The setter itself must bring about the repaint, as only Pump follows.
  label->SetTransparent(true);
  Pump();
  EXPECT_EQ(At(90, 15), Rgb(0, 0xFF, 0));
}

// Where the dark pixels of a label's text lie, by column range.
struct TInk {
  // Both stay -1 if no ink is found; otherwise they are the first and last inked columns, both
  // inclusive.
  int First = -1;
  int Last = -1;
};

// Right and Bottom are exclusive. Columns are walked from left to right, so First is set once and
// Last ends as the largest.
TInk InkColumns(HWND Window, int Left, int Right, int Top, int Bottom) {
  TInk ink;
  for (int x = Left; x < Right; ++x) {
    for (int y = Top; y < Bottom; ++y) {
      // blue ink, anti-aliased edges included, over the silver form
      const uint32_t pixel = testing_support::HeadlessApplication::SurfacePixel(Window, x, y);
      // Silver has equal red and blue and does not count. An edge pixel halfway to blue has red 96
      // and blue 223, and 223 is above 96 + 32, so it does. A point off the surface also has equal
      // parts and is no ink.
      if ((pixel & 0xFF) > ((pixel >> 16) & 0xFF) + 32) {
        if (ink.First < 0) ink.First = x;
        ink.Last = x;
      }
    }
  }
  return ink;
}

TEST_F(PaintingTest, LabelAlignmentAndLines) {
  const TAlignment alignments[] = {taLeftJustify, taCenter, taRightJustify};
  TInk inks[3];
  for (int i = 0; i < 3; ++i) {
    auto* label = new TLabel(Form);
    label->SetParent(Form);
    // Labels start 40 rows apart and are 36 high, so the bands searched below do not overlap.
    label->SetBounds(10, 10 + i * 40, 180, 36);
    // InkColumns recognises blue ink only, so the font colour and the test there belong together.
    label->Font().SetColor(clBlue);
    label->SetAlignment(alignments[i]);
    label->SetCaption("Ab\r\nAbcdef");
  }
  Form->Show();
  Pump();
  for (int i = 0; i < 3; ++i) inks[i] = InkColumns(Form->Handle(), 10, 190, 10 + i * 40, 10 + i * 40 + 36);
  // Without ink the columns would be -1 and the comparison with 16 would pass for no reason.
  ASSERT_GE(inks[0].First, 0) << "no text drawn";
  SCOPED_TRACE(::testing::Message() << inks[0].First << "-" << inks[0].Last << " " << inks[1].First << "-"
                                    << inks[1].Last << " " << inks[2].First << "-" << inks[2].Last);
  // The labels span columns 10 to 189: left-aligned ink begins near 10, right-aligned ink ends
  // near 189, and centred ink has its middle near 10 + 90 = 100.
  EXPECT_LT(inks[0].First, 16);
  EXPECT_GT(inks[2].Last, 180);
  const int middle = (inks[1].First + inks[1].Last) / 2;
  EXPECT_NEAR(middle, 100, 3);
  // two lines: ink in the upper and in the lower half of the first label
  EXPECT_GE(InkColumns(Form->Handle(), 10, 190, 10, 22).First, 0);
  // The label's last row is 10 + 36 - 1 = 45, so rows 26 to 45 can hold ink only if the second
  // line was drawn.
  EXPECT_GE(InkColumns(Form->Handle(), 10, 190, 26, 46).First, 0);
}

}  // namespace
