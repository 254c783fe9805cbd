// The display-held screens of whole opaque frames: shown from the display's
// copy once made, never stale after the picture or the way it is drawn
// changes, and drawn as before where the budget or the display has no room.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AnimatorFixture.h"
#include "animator/ScreenCache.h"
#include "platform/gdi/Drawing.h"

using namespace animtest;
using namespace support;

namespace {

constexpr int Side = 20;
constexpr size_t FrameBytes = Side * Side * 4;

// Four whole opaque frames, 10 hundredths each, frame K a diagonal pattern
// of the four colours shifted by K (by K + Shift for another picture).
std::vector<uint8_t> PatternGif(int Shift = 0) {
  std::vector<TTestFrame> Frames;
  for (int K = 0; K < 4; ++K) {
    TTestFrame Frame = SolidFrame(0, 0, Side, Side, 0, 1);
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X)
        Frame.Pixels[static_cast<size_t>(Y * Side + X)] = static_cast<uint8_t>((X / 3 + Y + K + Shift) % 4);
    Frame.DelayCentiseconds = 10;
    Frames.push_back(Frame);
  }
  return BuildGif(Side, Side, FourColours(), Frames);
}

uint32_t PatternPixel(int X, int Y, int Frame, int Shift = 0) { return FourColours()[(X / 3 + Y + Frame + Shift) % 4]; }

class ScreenCache : public AnimatorTest {
 protected:
  // What the form shows, as the screen has it, and what its surface holds.
  std::vector<uint32_t> Shown() {
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < Form->ClientHeight(); ++Y)
      for (int X = 0; X < Form->ClientWidth(); ++X) Pixels.push_back(Backend->ShownPixel(Form->Handle(), X, Y));
    return Pixels;
  }
  std::vector<uint32_t> Surface() {
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < Form->ClientHeight(); ++Y)
      for (int X = 0; X < Form->ClientWidth(); ++X) Pixels.push_back(At(X, Y));
    return Pixels;
  }

  // Each tick's picture matches frame Index's pattern at the animator's place.
  void ExpectFrameShown(const TGIFAnimator& Animator, int Tick) {
    const int Frame = Animator.FrameIndex();
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X)
        ASSERT_EQ(Backend->ShownPixel(Form->Handle(), X + Animator.Left(), Y + Animator.Top()),
                  PatternPixel(X, Y, Frame))
            << "tick " << Tick << " at " << X << ", " << Y;
  }
};

// The first loop draws as before; the second makes each frame's copy.
TEST_F(ScreenCache, FromTheThirdShowingATickShowsTheDisplaysCopyOfItsFrameAndPresentsNothing) {
  auto* Animator = MakeAnimator(PatternGif());
  Animator->SetLeft(30);
  Animator->SetTop(10);
  Animator->SetAnimate(true);
  Form->Show();
  Pump();
  Advance(300);
  EXPECT_EQ(Backend->DisplayBitmapCount(), 0u);
  Advance(500);
  EXPECT_EQ(Backend->DisplayBitmapCount(), 4u);
  const int Presents = Backend->PresentCount(), Shows = Backend->DisplayBitmapShows();
  const int Reads = Backend->DisplayBitmapReads();
  for (int Tick = 1; Tick <= 8; ++Tick) {
    Advance(100);
    ExpectFrameShown(*Animator, Tick);
  }
  EXPECT_EQ(Backend->PresentCount(), Presents);
  EXPECT_EQ(Backend->DisplayBitmapShows(), Shows + 8);
  EXPECT_EQ(Backend->DisplayBitmapCount(), 4u);
  EXPECT_EQ(Backend->DisplayBitmapReads(), Reads);
  // What the screen shows is what the form's surface holds.
  const std::vector<uint32_t> OnScreen = Shown();
  EXPECT_EQ(OnScreen, Surface());
}

struct TChangeCase {
  const char* Name;
  std::function<void(TGIFAnimator&, TForm&)> Change;
};

void PrintTo(const TChangeCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TChangeCase> ChangeCases() {
  return {
      {"ThePictureChanges", [](TGIFAnimator& A, TForm&) { LoadGif(*A.Image(), PatternGif(2)); }},
      {"TheControlGrowsPastThePicture",
       [](TGIFAnimator& A, TForm&) {
         A.SetAutoSize(false);
         A.SetBounds(A.Left(), A.Top(), 50, 40);
       }},
      {"ThePictureIsStretched",
       [](TGIFAnimator& A, TForm&) {
         A.SetAutoSize(false);
         A.SetStretch(true);
         A.SetBounds(A.Left(), A.Top(), 37, 29);
       }},
      {"ThePictureIsCentredInALargerControl",
       [](TGIFAnimator& A, TForm&) {
         A.SetAutoSize(false);
         A.SetCenter(true);
         A.SetBounds(A.Left(), A.Top(), 44, 31);
       }},
      {"TheControlMoves", [](TGIFAnimator& A, TForm&) { A.SetBounds(A.Left() + 7, A.Top() + 5, Side, Side); }},
      {"TheFormRepaintsAndIsResized",
       [](TGIFAnimator&, TForm& F) {
         F.Invalidate();
         F.SetBounds(0, 0, 180, 140);
       }},
      {"TheBudgetShrinks",
       [](TGIFAnimator& A, TForm&) {
         if (A.ScreenCacheBudget() > FrameBytes) A.SetScreenCacheBudget(FrameBytes);
       }},
  };
}

class ScreenCacheChange : public ScreenCache, public ::testing::WithParamInterface<TChangeCase> {
 protected:
  // The screen and the surface after each tick: two loops, the change, two loops.
  std::vector<std::vector<uint32_t>> Play(size_t Budget) {
    auto* Animator = MakeAnimator(PatternGif());
    Animator->SetLeft(30);
    Animator->SetTop(10);
    Animator->SetScreenCacheBudget(Budget);
    Animator->SetAnimate(true);
    Pump();
    std::vector<std::vector<uint32_t>> Seen;
    for (int Tick = 0; Tick < 16; ++Tick) {
      if (Tick == 8) {
        GetParam().Change(*Animator, *Form);
        Pump();
      }
      Advance(100);
      Seen.push_back(Shown());
      // Read back only now and then, so owed pixels also carry over ticks.
      if (Tick % 3 == 2) Seen.push_back(Surface());
    }
    delete Animator;
    Form->SetBounds(0, 0, 200, 150);
    Pump();
    return Seen;
  }
};

// Played with the cache and without it, every tick shows the same pixels.
TEST_P(ScreenCacheChange, ShowsWhatPlayingWithoutTheCacheShows) {
  Form->Show();
  Pump();
  const auto Cached = Play(TScreenCache::DefaultBudget);
  EXPECT_GT(Backend->DisplayBitmapShows(), 0);
  const int Shows = Backend->DisplayBitmapShows();
  const auto Drawn = Play(0);
  EXPECT_EQ(Backend->DisplayBitmapShows(), Shows);
  ASSERT_EQ(Cached.size(), Drawn.size());
  for (size_t I = 0; I < Cached.size(); ++I) EXPECT_EQ(Cached[I], Drawn[I]) << "reading " << I;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenCacheChange, ::testing::ValuesIn(ChangeCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TRoomCase {
  const char* Name;
  size_t Budget;
  size_t DisplayMemory;
  size_t Held;  // display bitmaps made
};

void PrintTo(const TRoomCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ScreenCacheRoom : public ScreenCache, public ::testing::WithParamInterface<TRoomCase> {};

// The frames left over are drawn as before, correctly, loop after loop.
TEST_P(ScreenCacheRoom, FramesWithoutRoomAreDrawnAsBefore) {
  Backend->SetDisplayMemory(GetParam().DisplayMemory);
  auto* Animator = MakeAnimator(PatternGif());
  Animator->SetScreenCacheBudget(GetParam().Budget);
  Animator->SetAnimate(true);
  Form->Show();
  Pump();
  for (int Tick = 1; Tick <= 12; ++Tick) {
    Advance(100);
    ExpectFrameShown(*Animator, Tick);
  }
  EXPECT_EQ(Backend->DisplayBitmapCount(), GetParam().Held);
  const std::vector<uint32_t> OnScreen = Shown();
  EXPECT_EQ(OnScreen, Surface());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenCacheRoom,
                         ::testing::Values(TRoomCase{"TheBudgetHoldsTwoFrames", 2 * FrameBytes + 1, SIZE_MAX, 2},
                                           TRoomCase{"NoBudget", 0, SIZE_MAX, 0},
                                           TRoomCase{"TheDisplayHasRoomForOne", SIZE_MAX, FrameBytes, 1},
                                           TRoomCase{"TheDisplayRefusesEveryOne", SIZE_MAX, 0, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A screen held by a display that has since been replaced is made again on
// the new one, not handed out dead.
TEST(ScreenCacheOfAReplacedDisplay, MakesTheScreenAgainOnTheNewDisplay) {
  platform::headless::InstallHeadlessBackend(64, 64);
  TScreenCache Cache;
  int Draws = 0;
  const auto Draw = [&Draws](HDC DC) {
    ++Draws;
    PatBlt(DC, 0, 0, 4, 4, WHITENESS);
  };
  EXPECT_EQ(Cache.Screen(1, nullptr, 0, 4, 4, Draw), nullptr);  // the first showing draws as before
  const auto Old = Cache.Screen(1, nullptr, 0, 4, 4, Draw);
  ASSERT_NE(Old, nullptr);
  EXPECT_EQ(Cache.Screen(1, nullptr, 0, 4, 4, Draw), Old);
  platform::headless::InstallHeadlessBackend(64, 64);
  const auto New = Cache.Screen(1, nullptr, 0, 4, 4, Draw);
  ASSERT_NE(New, nullptr);
  EXPECT_NE(New, Old);
  EXPECT_TRUE(New->Alive());
  EXPECT_EQ(Draws, 2);
  EXPECT_EQ(Cache.Used(), size_t{4 * 4 * 4});
  ShutdownWindowSystem();
}

}  // namespace
