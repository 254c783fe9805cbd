#include <gtest/gtest.h>

#include "AnimatorFixture.h"
#include "platform/controls/GraphicControl.h"

using namespace animtest;
using namespace support;

namespace {

// A windowless control of one colour, to lie beneath an animator.
class TSwatch : public TGraphicControl {
 public:
  TSwatch(TComponent* AOwner, TColor Fill) : TGraphicControl(AOwner), FFill(Fill) {}

 protected:
  void Paint() override {
    Canvas().Brush().SetColor(FFill);
    Canvas().FillRect(Rect(0, 0, Width(), Height()));
  }

 private:
  TColor FFill;
};

const std::vector<uint32_t> Colours = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0),
                                       Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(0, 0, 0), Rgb(255, 255, 255),
                                       Rgb(128, 0, 0)};
constexpr uint8_t Red = 0, Green = 1, Blue = 2, Yellow = 3;
const uint32_t Silver = Rgb(0xC0, 0xC0, 0xC0);

class AnimatorPaint : public AnimatorTest {
 protected:
  TSwatch* Swatch(TColor Fill, int X, int Y, int W, int H) {
    auto* S = new TSwatch(Form, Fill);
    S->SetParent(Form);
    S->SetBounds(X, Y, W, H);
    return S;
  }
};

// 40 x 40, see-through (yellow) but for a green square at 30, 30.
std::vector<uint8_t> SeeThroughGif() {
  TTestFrame Frame = SolidFrame(0, 0, 40, 40, Yellow, 1);
  for (int Y = 30; Y < 40; ++Y)
    for (int X = 30; X < 40; ++X) Frame.Pixels[static_cast<size_t>(Y * 40 + X)] = Green;
  Frame.TransparentIndex = Yellow;
  return BuildGif(40, 40, Colours, {Frame});
}

TEST_F(AnimatorPaint, TransparentPictureShowsTheParentAndTheControlsBeneath) {
  Swatch(clBlue, 10, 10, 10, 10);
  auto* Animator = MakeAnimator(SeeThroughGif());
  Form->Show();
  Pump();
  EXPECT_EQ(At(5, 5), Silver);             // the form's own surface
  EXPECT_EQ(At(15, 15), Rgb(0, 0, 255));   // the control beneath
  EXPECT_EQ(At(35, 35), Rgb(0, 255, 0));   // the picture's own pixels

  // Off: the transparent pixels show as the screen's nearest colour to yellow.
  Animator->SetTransparent(false);
  Pump();
  EXPECT_EQ(At(5, 5), Rgb(255, 255, 0));
  EXPECT_EQ(At(15, 15), Rgb(255, 255, 0));
  EXPECT_EQ(At(35, 35), Rgb(0, 255, 0));
}

// No frame is transparent: the screen starts in the window colour, is drawn
// opaquely, and the rest of the control shows its own colour, not what lies beneath.
TEST_F(AnimatorPaint, OpaquePictureCoversTheControlColourAndNothingBeneathIsPainted) {
  Swatch(clBlue, 0, 0, 60, 60);
  auto* Animator = MakeAnimator(BuildGif(20, 20, Colours, {SolidFrame(0, 0, 10, 10, Red, 1)}));
  Animator->SetAutoSize(false);
  Animator->SetBounds(0, 0, 60, 60);
  Form->Show();
  Pump();
  EXPECT_EQ(At(5, 5), Rgb(255, 0, 0));
  EXPECT_EQ(At(15, 15), GetSysColor(COLOR_WINDOW) & 0x00FFFFFFu);
  EXPECT_EQ(At(40, 40), Silver);  // the control's colour: its parent's
}

// Three by three blocks of 10 x 10 in colours 0..8.
std::vector<uint8_t> BlocksGif() {
  TTestFrame Frame = SolidFrame(0, 0, 30, 30, 0, 1);
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 30; ++X) Frame.Pixels[static_cast<size_t>(Y * 30 + X)] = static_cast<uint8_t>(Y / 10 * 3 + X / 10);
  return BuildGif(30, 30, Colours, {Frame});
}

TEST_F(AnimatorPaint, CenterShowsTheMiddleOfALargerPicture) {
  auto* Animator = MakeAnimator(BlocksGif());
  Animator->SetAutoSize(false);
  Animator->SetBounds(0, 0, 10, 10);
  Form->Show();
  Pump();
  EXPECT_EQ(At(5, 5), Colours[0]);
  Animator->SetCenter(true);
  Pump();
  EXPECT_EQ(At(0, 0), Colours[4]);
  EXPECT_EQ(At(9, 9), Colours[4]);
}

TEST_F(AnimatorPaint, StretchScalesToTheClientAreaWhateverItsAspectAndWinsOverCenter) {
  TTestFrame Frame = SolidFrame(0, 0, 2, 1, Red, 1);
  Frame.Pixels = {Red, Blue};
  auto* Animator = MakeAnimator(BuildGif(2, 1, Colours, {Frame}));
  Animator->SetAutoSize(false);
  Animator->SetBounds(0, 0, 60, 30);
  Animator->SetCenter(true);
  Animator->SetStretch(true);
  Form->Show();
  Pump();
  EXPECT_EQ(At(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(At(29, 29), Rgb(255, 0, 0));
  EXPECT_EQ(At(30, 0), Rgb(0, 0, 255));
  EXPECT_EQ(At(59, 29), Rgb(0, 0, 255));
}

// A daemon's preview shows a large picture scaled down: the pixels kept are
// the picture's own, not the AND of the ones dropped (red AND blue is black).
TEST_F(AnimatorPaint, StretchDownKeepsThePicturesColours) {
  TTestFrame Frame = SolidFrame(0, 0, 40, 20, Red, 1);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 1; X < 40; X += 2) Frame.Pixels[static_cast<size_t>(Y * 40 + X)] = Blue;
  auto* Animator = MakeAnimator(BuildGif(40, 20, Colours, {Frame}));
  Animator->SetAutoSize(false);
  Animator->SetBounds(0, 0, 10, 5);
  Animator->SetStretch(true);
  Form->Show();
  Pump();
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 10; ++X)
      EXPECT_TRUE(At(X, Y) == Rgb(255, 0, 0) || At(X, Y) == Rgb(0, 0, 255)) << X << "," << Y << ": " << std::hex
                                                                            << At(X, Y);
}

TEST_F(AnimatorPaint, EmptyPictureShowsWhatLiesBeneath) {
  Swatch(clBlue, 0, 0, 20, 20);
  auto* Animator = MakeAnimator({});
  Animator->SetBounds(0, 0, 50, 50);
  Form->Show();
  Pump();
  EXPECT_EQ(At(10, 10), Rgb(0, 0, 255));
  EXPECT_EQ(At(30, 30), Silver);
}

TEST_F(AnimatorPaint, EachTickPaintsTheComposedFrame) {
  std::vector<TTestFrame> Frames = {SolidFrame(0, 0, 20, 20, Red, 1), SolidFrame(10, 10, 10, 10, Blue, 1)};
  Frames[0].DelayCentiseconds = Frames[1].DelayCentiseconds = 10;
  MakeAnimator(BuildGif(20, 20, Colours, Frames))->SetAnimate(true);
  Form->Show();
  Pump();
  EXPECT_EQ(At(15, 15), Rgb(255, 0, 0));
  Advance(100);
  EXPECT_EQ(At(5, 5), Rgb(255, 0, 0));
  EXPECT_EQ(At(15, 15), Rgb(0, 0, 255));
  Advance(100);
  EXPECT_EQ(At(15, 15), Rgb(255, 0, 0));
}

TTestFrame Transparent(TTestFrame Frame, uint8_t Index) {
  Frame.TransparentIndex = Index;
  return Frame;
}

struct TPresentCase {
  const char* Name;
  std::vector<TTestFrame> Frames;  // of a 20 x 20 picture, 10 hundredths each
  bool Stretch;                    // into a 40 x 40 control; else unscaled at the top-left of it
  // The form's part presented by each tick, frame 1 on, then the loop back
  // to frame 0 (the picture's whole place); as left, top, right, bottom.
  std::vector<std::vector<int>> Presented;
};

void PrintTo(const TPresentCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The animator lies at 30, 20 on the form.
std::vector<TPresentCase> PresentCases() {
  return {
      {"APartialFrameOverTheLastPresentsItsPlace",
       {SolidFrame(0, 0, 20, 20, Red, 1), SolidFrame(10, 10, 5, 5, Blue, 1)},
       false,
       {{40, 30, 45, 35}, {30, 20, 50, 40}}},
      {"ADisposedFramesPlaceIsPresentedWithTheNext",
       {SolidFrame(0, 0, 20, 20, Red, 1), SolidFrame(2, 2, 4, 4, Blue, 2), SolidFrame(12, 12, 3, 3, Green, 1),
        SolidFrame(0, 0, 2, 2, Yellow, 3), SolidFrame(18, 0, 2, 2, Blue, 1)},
       false,
       {{32, 22, 36, 26}, {32, 22, 45, 35}, {30, 20, 32, 22}, {30, 20, 50, 22}, {30, 20, 50, 40}}},
      {"AFrameOutsideTheScreenPresentsNothing",
       {SolidFrame(0, 0, 20, 20, Red, 1), SolidFrame(25, 25, 4, 4, Blue, 1), SolidFrame(5, 5, 2, 2, Green, 1)},
       false,
       {{}, {35, 25, 37, 27}, {30, 20, 50, 40}}},
      // See-through frames: drawn into the paint buffer over the form.
      {"SeeThroughFramesPresentTheirPlacesToo",
       {Transparent(SolidFrame(0, 0, 20, 20, Red, 1), Red), Transparent(SolidFrame(4, 4, 6, 6, Blue, 2), Green),
        SolidFrame(12, 2, 3, 3, Green, 1), SolidFrame(0, 0, 20, 20, Yellow, 1)},
       false,
       {{34, 24, 40, 30}, {34, 22, 45, 30}, {30, 20, 50, 40}, {30, 20, 50, 40}}},
      {"AStretchedFramePresentsWhereTheScaleTakesIt",
       {SolidFrame(0, 0, 20, 20, Red, 1), SolidFrame(10, 10, 5, 5, Blue, 1)},
       true,
       {{48, 38, 62, 52}, {30, 20, 70, 60}}},
  };
}

class AnimatorPresent : public AnimatorPaint, public ::testing::WithParamInterface<TPresentCase> {};

// A tick sends the screen only what its frame changed; what lies there is
// what a repaint of the whole control shows.
TEST_P(AnimatorPresent, EachTickPresentsWhatItsFrameChanged) {
  const TPresentCase& Case = GetParam();
  std::vector<TTestFrame> Frames = Case.Frames;
  for (TTestFrame& Frame : Frames) Frame.DelayCentiseconds = 10;
  auto* Animator = MakeAnimator(BuildGif(20, 20, Colours, Frames));
  Animator->SetAutoSize(false);
  Animator->SetBounds(30, 20, 40, 40);
  Animator->SetStretch(Case.Stretch);
  Animator->SetAnimate(true);
  Form->Show();
  Pump();
  auto Shown = [&] {
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < Form->ClientHeight(); ++Y)
      for (int X = 0; X < Form->ClientWidth(); ++X) Pixels.push_back(At(X, Y));
    return Pixels;
  };
  for (size_t Tick = 0; Tick < Case.Presented.size(); ++Tick) {
    const int Before = Backend->PresentCount();
    Advance(100);
    const std::vector<int>& Expected = Case.Presented[Tick];
    if (Expected.empty()) {
      EXPECT_EQ(Backend->PresentCount(), Before) << "tick " << Tick + 1;
    } else {
      const RECT P = Backend->LastPresented();
      EXPECT_EQ(Backend->PresentCount(), Before + 1) << "tick " << Tick + 1;
      EXPECT_EQ((std::vector<int>{P.left, P.top, P.right, P.bottom}), Expected) << "tick " << Tick + 1;
    }
    const std::vector<uint32_t> AfterTick = Shown();
    Animator->Invalidate();
    Pump();
    EXPECT_EQ(AfterTick, Shown()) << "tick " << Tick + 1;
  }
  EXPECT_EQ(Animator->FrameIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimatorPresent, ::testing::ValuesIn(PresentCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Frame 1's minimum code size is out of range, which only decoding finds.
std::vector<uint8_t> BrokenSecondFrameGif() {
  std::vector<TTestFrame> Frames = {SolidFrame(0, 0, 20, 20, Red, 1), SolidFrame(0, 0, 20, 20, Blue, 1),
                                    SolidFrame(0, 0, 20, 20, Green, 1)};
  for (TTestFrame& Frame : Frames) Frame.DelayCentiseconds = 10;
  Frames[1].CodeBytes = {12,       // minimum code size: 2 to 9 are allowed
                         1, 0x00,  // one data sub-block of one byte
                         0};
  return BuildGif(20, 20, Colours, Frames);
}

TEST_F(AnimatorPaint, UndecodableFrameIsReportedOnceStopsAndShowsTheBackground) {
  auto* Animator = MakeAnimator(BrokenSecondFrameGif());
  ASSERT_ANY_THROW(Animator->Image()->Frames(1)->GetBitmap());
  Watch(*Animator);
  Animator->SetAnimate(true);
  Form->Show();
  Pump();
  EXPECT_EQ(At(10, 10), Rgb(255, 0, 0));
  Advance(100);
  EXPECT_EQ(Application->ShownMessages().size(), 1u);
  EXPECT_EQ(Stops, (std::vector<uint32_t>{100}));
  EXPECT_FALSE(Animator->Animate());
  EXPECT_EQ(Animator->FrameIndex(), 1);
  EXPECT_EQ(At(10, 10), Silver);  // the control's colour: nothing composed
  Advance(1000);
  Animator->Invalidate();
  Pump();
  EXPECT_EQ(Application->ShownMessages().size(), 1u);
  EXPECT_EQ(At(10, 10), Silver);

  // A good frame still shows; frames that need the bad one stay silent for this picture.
  Animator->SetFrameIndex(0);
  Pump();
  EXPECT_EQ(At(10, 10), Rgb(255, 0, 0));
  Animator->SetFrameIndex(2);
  Pump();
  EXPECT_EQ(At(10, 10), Silver);
  EXPECT_EQ(Application->ShownMessages().size(), 1u);

  // A new picture with the same fault is reported again, once.
  LoadGif(*Animator->Image(), BrokenSecondFrameGif());
  Animator->SetAnimate(true);
  Advance(300);
  EXPECT_EQ(Application->ShownMessages().size(), 2u);
  EXPECT_EQ(Stops.size(), 2u);
}

TEST_F(AnimatorPaint, APaintThatFailsIsReportedOnceAndStopsTheAnimation) {
  auto* Animator = MakeAnimator(TimedGif({10, 10, 10}));
  Watch(*Animator);
  Animator->SetAnimate(true);
  Form->Show();
  Pump();
  Animator->FailPaints = true;
  Advance(1000);
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"Out of system resources"}));
  EXPECT_EQ(Stops, (std::vector<uint32_t>{100}));
  EXPECT_EQ(Frames.size(), 1u);
  Animator->Invalidate();
  Pump();
  EXPECT_EQ(Application->ShownMessages().size(), 1u);
}

TEST_F(AnimatorPaint, PaletteQueryAnswersThePicturesPalette) {
  auto* Animator = MakeAnimator({});
  EXPECT_EQ(Animator->GetPalette(), nullptr);
  LoadGif(*Animator->Image(), BlocksGif());
  EXPECT_NE(Animator->GetPalette(), nullptr);
  EXPECT_EQ(Animator->GetPalette(), Animator->Image()->Palette());
}

// Outside a paint the notice is posted, so it passes the application's hook.
TEST_F(AnimatorPaint, APictureChangeOnTheActiveFormAsksItToRealiseThePalette) {
  auto* Animator = MakeAnimator(BlocksGif());
  Form->Show();
  Pump();
  ASSERT_TRUE(Form->Active());
  int Queries = 0;
  Application->SetOnMessage([&Queries](TMsg& Msg, bool&) { Queries += Msg.message == WM_QUERYNEWPALETTE; });
  LoadGif(*Animator->Image(), BlocksGif());
  Pump();
  EXPECT_EQ(Queries, 1);
  Animator->Hide();
  LoadGif(*Animator->Image(), BlocksGif());
  Pump();
  EXPECT_EQ(Queries, 1);
}

}  // namespace
