#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GifBuilder.h"
#include "Pixels.h"
#include "animator/ComposeFrame.h"
#include "animator/FrameComposer.h"

using namespace animtest;
using namespace support;

namespace {

// One palette for every picture here; index 4 serves as the transparent
// colour and index 5 as the header's background colour, so each shows up
// distinctly where it wins.
const std::vector<uint32_t> Palette = {
    Rgb(0, 0, 0),     Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(0, 0, 255),
    Rgb(255, 255, 0), Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
constexpr uint8_t Red = 1, Green = 2, Blue = 3, Yellow = 4;
constexpr uint8_t BackgroundIndex = 5;

uint32_t WindowColour() { return GetSysColor(COLOR_WINDOW) & 0x00FFFFFFu; }

std::vector<std::pair<char, uint32_t>> Legend() {
  return {{'r', Rgb(255, 0, 0)},     {'g', Rgb(0, 255, 0)},   {'b', Rgb(0, 0, 255)},
          {'y', Rgb(255, 255, 0)},   {'m', Rgb(255, 0, 255)}, {'w', WindowColour()}};
}

TTestFrame Transparent(TTestFrame Frame, int Index) {
  Frame.TransparentIndex = Index;
  return Frame;
}

struct TCompositionCase {
  const char* Name;
  std::vector<TTestFrame> Frames;
  int Shown;
  std::vector<std::string> Expected;  // 4 x 4, letters of Legend()
};

void PrintTo(const TCompositionCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TCompositionCase> CompositionCases() {
  // A full-screen frame, left half blue, right half see-through.
  TTestFrame HalfBlue = SolidFrame(0, 0, 4, 4, Blue, 2);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 2; X < 4; ++X) HalfBlue.Pixels[static_cast<size_t>(Y * 4 + X)] = Yellow;
  HalfBlue.TransparentIndex = Yellow;
  return {
      // Frame 1 clears the whole screen, so Start is 1 and is skipped: frame
      // 2 lies on the background (the header's, since a frame is transparent).
      {"FullScreenClearingFramesShowOnlyTheLast",
       {SolidFrame(0, 0, 4, 4, Red, 2), SolidFrame(0, 0, 4, 4, Green, 2), HalfBlue},
       2,
       {"bbmm", "bbmm", "bbmm", "bbmm"}},
      // Frame 0 is never tested for clearing: with frame 1 shown it is
      // Start, and its disposal at Start leaves the background.
      {"ClearingFrameZeroLeavesBackground",
       {SolidFrame(0, 0, 4, 4, Red, 2), HalfBlue},
       1,
       {"bbmm", "bbmm", "bbmm", "bbmm"}},
      {"LeaveStacksEachFrameOverTheOnesBefore",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(1, 1, 2, 2, Green, 1), SolidFrame(2, 2, 2, 2, Blue, 1)},
       2,
       {"rrrr", "rggr", "rgbb", "rrbb"}},
      {"NoneStacksLikeLeave",
       {SolidFrame(0, 0, 4, 4, Red, 0), SolidFrame(1, 1, 2, 2, Green, 0), SolidFrame(0, 0, 1, 1, Blue, 0)},
       2,
       {"brrr", "rggr", "rggr", "rrrr"}},
      {"RestorePreviousLeavesNothingBehind",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(1, 1, 2, 2, Green, 3), SolidFrame(0, 0, 1, 1, Blue, 1)},
       2,
       {"brrr", "rrrr", "rrrr", "rrrr"}},
      // Values 4 to 7 mean nothing and leave no trace either.
      {"UnknownDisposalLeavesNothingBehind",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(0, 0, 2, 2, Green, 4), SolidFrame(2, 0, 2, 2, Green, 7),
        SolidFrame(3, 3, 1, 1, Blue, 5)},
       3,
       {"rrrr", "rrrr", "rrrr", "rrrb"}},
      // A partial restore-to-background after Start fills its own rectangle
      // with the background brush (the window colour: nothing is transparent).
      {"PartialRestoreBackgroundFillsItsRectangle",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(0, 0, 2, 2, Green, 2), SolidFrame(3, 3, 1, 1, Blue, 1)},
       2,
       {"wwrr", "wwrr", "rrrr", "rrrb"}},
      // The shown frame itself is drawn whatever its disposal.
      {"ShownFrameIsDrawnWhateverItsDisposal",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(1, 1, 2, 2, Green, 3)},
       1,
       {"rrrr", "rggr", "rggr", "rrrr"}},
      {"FrameZeroAloneOnTheBackground",
       {SolidFrame(1, 1, 2, 2, Green, 1), SolidFrame(0, 0, 4, 4, Red, 1)},
       0,
       {"wwww", "wggw", "wggw", "wwww"}},
      // A transparent first frame: its colour, as the screen shows it, is the
      // background, and the transparent pixels keep it.
      {"TransparentFirstFrameComposesOnItsTransparentColour",
       {Transparent(SolidFrame(1, 0, 2, 4, Yellow, 1), Yellow), SolidFrame(0, 0, 1, 1, Green, 1)},
       1,
       {"gyyy", "yyyy", "yyyy", "yyyy"}},
      // Only the size makes a clearing frame: frame 1 lies off its place by
      // one pixel and still clears the screen for the frames after it.
      {"ClearingFrameIsKnownBySizeAlone",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(1, 1, 4, 4, Green, 2), SolidFrame(3, 3, 1, 1, Blue, 1)},
       2,
       {"wwww", "wwww", "wwww", "wwwb"}},
      // Restore-to-previous frames in a row each give back what lay beneath them.
      {"RestorePreviousFramesInARow",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(0, 0, 2, 2, Green, 3), SolidFrame(1, 1, 2, 2, Blue, 3),
        SolidFrame(2, 2, 2, 2, Green, 3), SolidFrame(3, 3, 1, 1, Blue, 1)},
       4,
       {"rrrr", "rrrr", "rrrr", "rrrb"}},
      // An index past the last frame shows the last one.
      {"IndexBeyondTheLastShowsTheLast",
       {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(0, 0, 1, 1, Blue, 1)},
       9,
       {"brrr", "rrrr", "rrrr", "rrrr"}},
  };
}

class CompositionTest : public ::testing::TestWithParam<TCompositionCase> {};

TEST_P(CompositionTest, ComposesTheScreenOfTheShownFrame) {
  const TCompositionCase& Case = GetParam();
  auto Image = MakeImage(BuildGif(4, 4, Palette, Case.Frames, BackgroundIndex));
  TColor Transparent = NoColor;
  auto Screen = ComposeFrame(*Image, Case.Shown, Transparent);
  ASSERT_EQ(Screen->Width(), 4);
  ASSERT_EQ(Screen->Height(), 4);
  EXPECT_EQ(BitmapPixels(*Screen), Picture(Case.Expected, Legend()));

  // The kept screen reaches the same picture, jumping there or walking up to it.
  TFrameComposer Jumping;
  TColor Ignored = NoColor;
  EXPECT_EQ(BitmapPixels(Jumping.Compose(*Image, Case.Shown, 1, Ignored)), Picture(Case.Expected, Legend()));
  TFrameComposer Walking;
  for (int I = 0; I < Case.Shown && I < Image->Count() - 1; ++I) Walking.Compose(*Image, I, 1, Ignored);
  EXPECT_EQ(BitmapPixels(Walking.Compose(*Image, Case.Shown, 1, Ignored)), Picture(Case.Expected, Legend()));

  // What ComposeForDrawing hands out, drawn, shows the same at every step of
  // the walk, whether it is the screen or a frame standing for it.
  TFrameComposer Drawing;
  for (int I = 0; I <= Case.Shown && I < Image->Count(); ++I) {
    TBitmap Shown;
    Shown.SetSize(4, 4);
    Shown.Canvas().Draw(0, 0, &Drawing.ComposeForDrawing(*Image, I, 1, Ignored));
    EXPECT_EQ(BitmapPixels(Shown), BitmapPixels(*ComposeFrame(*Image, I, Ignored))) << "frame " << I;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompositionTest, ::testing::ValuesIn(CompositionCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ComposeFrame, TransparentColourIsReportedOnlyWhenTheDecidingFrameHasOne) {
  auto Image = MakeImage(BuildGif(2, 2, Palette,
                                  {Transparent(SolidFrame(0, 0, 2, 2, Red, 1), Yellow),
                                   SolidFrame(0, 0, 2, 2, Green, 1)}));
  TColor Transparent = NoColor;
  ComposeFrame(*Image, 1, Transparent);
  EXPECT_EQ(static_cast<uint32_t>(Transparent) & 0x00FFFFFFu, 0x0000FFFFu);  // yellow as 0x00BBGGRR

  // The image's own current frame decides, not the one composed.
  Image->SetFrameIndex(1);
  Transparent = NoColor;
  auto Screen = ComposeFrame(*Image, 0, Transparent);
  EXPECT_EQ(Transparent, NoColor);
  EXPECT_EQ(BitmapPixel(*Screen, 0, 0), Rgb(255, 0, 0));
}

TEST(ComposeFrame, ImageIndexOutOfRangeLetsTheFirstFrameDecide) {
  auto Image = MakeImage(BuildGif(2, 2, Palette,
                                  {Transparent(SolidFrame(0, 0, 1, 1, Red, 1), Yellow),
                                   SolidFrame(0, 0, 1, 1, Green, 1)}));
  Image->SetFrameIndex(-1);  // as a failed read leaves it
  TColor Transparent = NoColor;
  auto Screen = ComposeFrame(*Image, 1, Transparent);
  EXPECT_NE(Transparent, NoColor);
  EXPECT_EQ(BitmapPixel(*Screen, 1, 1), Rgb(255, 255, 0));
}

// Without any transparent frame the header's background colour is not used:
// the screen starts in the window colour.
TEST(ComposeFrame, PictureWithoutTransparencyComposesOnTheWindowColour) {
  auto Image = MakeImage(BuildGif(3, 1, Palette, {SolidFrame(0, 0, 1, 1, Red, 1)}, BackgroundIndex));
  ASSERT_NE(Image->BackgroundColor(), NoColor);
  TColor Transparent = NoColor;
  auto Screen = ComposeFrame(*Image, 0, Transparent);
  EXPECT_EQ(BitmapPixel(*Screen, 2, 0), WindowColour());
  EXPECT_EQ(Transparent, NoColor);
}

// A frame's pixels that merely equal its transparent colour, under another
// index, stay opaque: frames are masked by their transparent index. Once the
// frame's transparent colour is changed, that colour decides alone.
TEST(ComposeFrame, PixelsOfTheTransparentColourUnderAnotherIndexStayOpaque) {
  const std::vector<uint32_t> Twins = {Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 0, 255), Rgb(0, 255, 0)};
  TTestFrame Top = SolidFrame(0, 0, 3, 1, 1, 1);
  Top.Pixels = {1, 2, 3};
  Top.TransparentIndex = 1;
  auto Image = MakeImage(BuildGif(3, 1, Twins, {SolidFrame(0, 0, 3, 1, 0, 1), Top}));
  TColor Transparent = NoColor;
  EXPECT_EQ(BitmapPixels(*ComposeFrame(*Image, 1, Transparent)),
            (std::vector<uint32_t>{Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 255, 0)}));
  Image->Frames(1)->TransparentColor = static_cast<TColor>(Rgb(0, 255, 0));
  EXPECT_EQ(BitmapPixels(*ComposeFrame(*Image, 1, Transparent)),
            (std::vector<uint32_t>{Rgb(0, 0, 255), Rgb(0, 0, 255), Rgb(255, 0, 0)}));
}

TEST(FrameComposer, ReusesTheScreenForTheSameFrameAndStepsToTheNext) {
  auto Image = MakeImage(BuildGif(4, 4, Palette,
                                  {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(1, 1, 2, 2, Green, 3),
                                   SolidFrame(0, 0, 1, 1, Blue, 1)}));
  TFrameComposer Composer;
  TColor T = NoColor;
  Composer.Compose(*Image, 0, 1, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpFresh);
  Composer.Compose(*Image, 0, 1, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpSame);
  Composer.Compose(*Image, 1, 1, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpNext);
  Composer.Compose(*Image, 2, 1, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpNext);
  Composer.Compose(*Image, 0, 1, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpFresh);  // the loop back is a jump
  Composer.Compose(*Image, 1, 2, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpFresh);  // another picture version
  Image->SetFrameIndex(2);
  Composer.Compose(*Image, 2, 2, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpFresh);  // the image's own index moved
  Composer.Compose(*Image, 9, 2, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpFresh);  // beyond the last frame
}

// An opaque frame covering the screen is the screen: it is handed out for
// drawing instead of being copied into the kept screen first, and the kept
// screen takes it in only when a later frame or Compose needs it.
TEST(FrameComposer, AWholeOpaqueFrameStandsForTheScreenUntilItIsNeeded) {
  auto Image = MakeImage(BuildGif(4, 4, Palette,
                                  {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(0, 0, 4, 4, Green, 1),
                                   SolidFrame(1, 1, 2, 2, Blue, 1), SolidFrame(0, 0, 4, 3, Red, 1),
                                   Transparent(SolidFrame(0, 0, 4, 4, Yellow, 1), Red)}));
  TFrameComposer Composer;
  TColor T = NoColor;
  EXPECT_EQ(&Composer.ComposeForDrawing(*Image, 0, 1, T), Image->Frames(0)->GetBitmap());
  EXPECT_EQ(&Composer.ComposeForDrawing(*Image, 1, 1, T), Image->Frames(1)->GetBitmap());
  // A partial frame needs the green screen beneath it.
  TBitmap& Partial = Composer.ComposeForDrawing(*Image, 2, 1, T);
  EXPECT_NE(&Partial, Image->Frames(2)->GetBitmap());
  EXPECT_EQ(BitmapPixels(Partial), Picture({"gggg", "gbbg", "gbbg", "gggg"}, Legend()));
  // Short of the bottom row, or see-through: not the whole screen.
  EXPECT_NE(&Composer.ComposeForDrawing(*Image, 3, 1, T), Image->Frames(3)->GetBitmap());
  EXPECT_NE(&Composer.ComposeForDrawing(*Image, 4, 1, T), Image->Frames(4)->GetBitmap());

  // Compose always gives the kept screen, the whole frame drawn into it.
  TFrameComposer Plain;
  Plain.ComposeForDrawing(*Image, 0, 1, T);
  TBitmap& Screen = Plain.Compose(*Image, 0, 1, T);
  EXPECT_NE(&Screen, Image->Frames(0)->GetBitmap());
  EXPECT_EQ(BitmapPixels(Screen), Picture({"rrrr", "rrrr", "rrrr", "rrrr"}, Legend()));
  EXPECT_EQ(Plain.LastStep(), TFrameComposer::cpSame);
}

// A frame is decoded when it is drawn, not before: the first frame shows
// however many frames follow it, and a broken one later on fails only there.
TEST(FrameComposer, DecodesOnlyTheFramesItDraws) {
  TTestFrame Broken = SolidFrame(0, 0, 4, 4, Blue, 1);
  Broken.CodeBytes = {12, 1, 0x00, 0};  // minimum code size out of range
  auto Image = MakeImage(BuildGif(4, 4, Palette,
                                  {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(1, 1, 2, 2, Green, 1), Broken}));
  TFrameComposer Composer;
  TColor T = NoColor;
  Composer.Compose(*Image, 0, 1, T);
  EXPECT_EQ(Image->KeptDecodedPixels(), 16u);
  EXPECT_EQ(Image->Frames(1)->Bitmap(), nullptr);
  Composer.Compose(*Image, 1, 1, T);
  EXPECT_EQ(Image->KeptDecodedPixels(), 16u + 4u);
  EXPECT_EQ(Image->Frames(2)->Bitmap(), nullptr);
  EXPECT_ANY_THROW(Composer.Compose(*Image, 2, 1, T));
}

}  // namespace

namespace {

// Stepping to an undecodable frame fails after the shown frame's disposal
// has been applied; the half-made screen must not be served again.
TEST(FrameComposer, FailureDropsTheHalfMadeScreen) {
  TTestFrame Broken = SolidFrame(0, 0, 4, 4, Blue, 1);
  Broken.CodeBytes = {12, 1, 0x00, 0};  // minimum code size out of range
  auto Image = MakeImage(BuildGif(4, 4, Palette,
                                  {SolidFrame(0, 0, 4, 4, Red, 1), SolidFrame(0, 0, 2, 2, Green, 2), Broken}));
  TFrameComposer Composer;
  TColor T = NoColor;
  Composer.Compose(*Image, 0, 1, T);
  Composer.Compose(*Image, 1, 1, T);
  EXPECT_ANY_THROW(Composer.Compose(*Image, 2, 1, T));
  TBitmap& Screen = Composer.Compose(*Image, 1, 1, T);
  EXPECT_EQ(Composer.LastStep(), TFrameComposer::cpFresh);
  EXPECT_EQ(BitmapPixels(Screen), Picture({"ggrr", "ggrr", "rrrr", "rrrr"}, Legend()));
}

}  // namespace
