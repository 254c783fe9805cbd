/*
 * Plays generated GIFs in an animator control, on a clock the tests move by hand, and checks which
 * frame comes up at which millisecond. A test builds a control with MakeAnimator, attaches the
 * recorders with Watch, acts on the control and then calls Advance to let timers tick or Pump to
 * settle pending paints. Frames pairs each time with the frame index reached, while Starts, Stops
 * and Changes gather the other events. Watch records only what follows it, so its place among the
 * setup calls decides what counts.
 */
#include <gtest/gtest.h>

#include "AnimatorFixture.h"
#include "platform/classes/Exceptions.h"

using namespace animtest;
using namespace support;

namespace {

using AnimatorTimer = AnimatorTest;

TEST_F(AnimatorTimer, EachFrameStaysForItsOwnDisplayTime) {
  // 100 ms, 0 cs (shown for 100 ms), 250 ms, 1 cs (100 ms), 20 ms, then
  // 100 ms again for frame 0.
  auto* Animator = MakeAnimator(TimedGif({10, 0, 25, 1, 2}));
  Form->Show();
  Watch(*Animator);
  EXPECT_EQ(Animator->Timer()->Interval(), 100);
  Animator->SetAnimate(true);
  // The delays add up to 100 + 100 + 250 + 100 + 20 = 570 for one pass, and frame 0 takes another
  // 100, so the clock stops exactly on the last expected tick and that tick must be included.
  Advance(670);
  EXPECT_EQ(Frames, (std::vector<TFrameEvent>{{100, 1}, {200, 2}, {450, 3}, {550, 4}, {570, 0}, {670, 1}}));
  // Frame 1 is showing now, and its stored delay of 0 reads as 100.
  EXPECT_EQ(Animator->Timer()->Interval(), 100);
}

TEST_F(AnimatorTimer, TheIntervalReportsTheDisplayTimeUsed) {
  // The stored delay times ten is cut to 16 bits, and a result of zero counts as no delay: 32768 *
  // 10 = 327680 is exactly 5 * 65536, which leaves 0 and so gives 100.
  const struct {
    int Delay;  // hundredths, as stored
    int Interval;
  } cases[] = {
      {0, 100},     // the browsers' pace for "no delay"
      {1, 100},     // likewise
      {2, 20},
      {4, 40},
      {6554, 4},    // 65540 ms wraps to 4 ms in 16 bits: short, but not a delay of 0 or 1
      {32768, 100}, // wraps to 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Delay);
    // Frame 0 is current, so its delay sets the interval. The second frame is there because a
    // picture of one frame reports 0 whatever its delay.
    auto* Animator = MakeAnimator(TimedGif({c.Delay, 10}));
    EXPECT_EQ(Animator->Timer()->Interval(), c.Interval);
  }
}

TEST_F(AnimatorTimer, OneFramePictureStandsStill) {
  auto* Animator = MakeAnimator(TimedGif({10}));
  Form->Show();
  Watch(*Animator);
  Animator->SetAnimate(true);
  // Animate stays on and the start event still fires; only the ticking is absent.
  EXPECT_TRUE(Animator->Animate());
  EXPECT_EQ(Animator->Timer()->Interval(), 0);
  Advance(3000);
  EXPECT_TRUE(Frames.empty());
  EXPECT_EQ(Animator->FrameIndex(), 0);
  EXPECT_EQ(Starts.size(), 1u);
}

TEST_F(AnimatorTimer, LoopOffPlaysOnePassAndStopsOnTheFirstFrame) {
  auto* Animator = MakeAnimator(TimedGif({10, 10, 10}));
  Form->Show();
  Watch(*Animator);
  Animator->SetLoop(false);
  Animator->SetAnimate(true);
  Advance(1000);
  EXPECT_EQ(Frames, (std::vector<TFrameEvent>{{100, 1}, {200, 2}, {300, 0}}));
  // The pass ends when frame 0 comes round again, so the stop shares the time 300 with the last
  // frame event. The remaining 700 ms show that nothing follows.
  EXPECT_EQ(Stops, (std::vector<uint32_t>{300}));
  EXPECT_FALSE(Animator->Animate());
  EXPECT_EQ(Animator->FrameIndex(), 0);
}

TEST_F(AnimatorTimer, HiddenControlTicksWithoutMoving) {
  auto* Animator = MakeAnimator(TimedGif({10, 10}));
  Form->Show();
  Watch(*Animator);
  Animator->SetAnimate(true);
  Animator->Hide();
  Advance(500);
  EXPECT_TRUE(Frames.empty());
  EXPECT_TRUE(Animator->Timer()->Running());
  Animator->Show();
  Advance(100);
  // The timer ran on while hidden, but its five ticks were dropped, not saved up: the first tick
  // after showing moves just one frame, from 0 to 1.
  EXPECT_EQ(Frames, (std::vector<TFrameEvent>{{600, 1}}));
}

TEST_F(AnimatorTimer, TurningAnimateOnTwiceStartsOnce) {
  auto* Animator = MakeAnimator(TimedGif({10, 10}));
  Watch(*Animator);
  Animator->SetAnimate(true);
  Animator->SetAnimate(true);
  EXPECT_EQ(Starts.size(), 1u);
  Animator->SetAnimate(false);
  Animator->SetAnimate(false);
  EXPECT_EQ(Stops.size(), 1u);
  EXPECT_FALSE(Animator->Timer()->Running());
}

TEST_F(AnimatorTimer, DestroyingARunningControlFiresNoStop) {
  auto* Animator = MakeAnimator(TimedGif({10, 10}));
  Watch(*Animator);
  Animator->SetAnimate(true);
  delete Animator;
  // The recorders belong to the fixture, so they can still be read after the control is gone.
  EXPECT_TRUE(Stops.empty());
  Advance(300);  // its timer went with it
}

TEST_F(AnimatorTimer, FrameIndexOutsideThePictureOrUnchangedDoesNothing) {
  auto* Animator = MakeAnimator(TimedGif({10, 20, 30}));
  Form->Show();
  Pump();
  Watch(*Animator);
  // Taken after Pump, so the paint caused by showing the form is not counted against the calls
  // below.
  const int Paints = Animator->Paints;
  // Valid indexes are 0 to 2. The values cover the current frame, one past the end, a negative
  // index and one far outside.
  for (int Value : {0, 3, -1, 200}) Animator->SetFrameIndex(static_cast<int16_t>(Value));
  Pump();
  EXPECT_TRUE(Frames.empty());
  EXPECT_EQ(Animator->FrameIndex(), 0);
  EXPECT_EQ(Animator->Paints, Paints);
  Animator->SetFrameIndex(2);
  // The clock has not moved, hence time 0: setting the index reports the frame at once, and the
  // interval becomes that frame's 30 hundredths.
  EXPECT_EQ(Frames, (std::vector<TFrameEvent>{{0, 2}}));
  EXPECT_EQ(Animator->Timer()->Interval(), 300);
}

TEST_F(AnimatorTimer, EmptyPictureRefusesEveryFrameIndex) {
  auto* Animator = MakeAnimator({});
  Watch(*Animator);
  Animator->SetFrameIndex(1);
  Animator->SetFrameIndex(-1);
  EXPECT_TRUE(Frames.empty());
  EXPECT_EQ(Animator->FrameIndex(), 0);
}

TEST_F(AnimatorTimer, SettersGivenTheCurrentValueFireAndPaintNothing) {
  auto* Animator = MakeAnimator(TimedGif({10, 10}));
  Form->Show();
  Animator->SetAnimate(true);
  Pump();
  // Attached after the animation starts, so that the start event does not spoil the check for
  // silence.
  Watch(*Animator);
  const int Paints = Animator->Paints;
  Animator->SetCenter(false);
  Animator->SetStretch(false);
  Animator->SetTransparent(true);
  Animator->SetAutoSize(true);
  Animator->SetAnimate(true);
  Pump();
  EXPECT_EQ(Animator->Paints, Paints);
  EXPECT_TRUE(Frames.empty() && Starts.empty() && Stops.empty());
  // A real change while animating repaints at once.
  Animator->SetCenter(true);
  // No Pump comes between, so the paint has to happen inside the setter and not through a queued
  // message.
  EXPECT_EQ(Animator->Paints, Paints + 1);
}

TEST_F(AnimatorTimer, APictureChangeTakesItsSizeFrameAndTiming) {
  auto* Animator = MakeAnimator({});
  Watch(*Animator);
  // The width of a control without a picture, which AutoSize leaves alone until there is a size to
  // take.
  EXPECT_EQ(Animator->Width(), 105);
  LoadGif(*Animator->Image(), TimedGif({7, 10}, 30, 20));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Animator->Width(), 30);
  EXPECT_EQ(Animator->Height(), 20);
  EXPECT_EQ(Animator->FrameIndex(), 0);
  EXPECT_EQ(Animator->Timer()->Interval(), 70);

  Animator->SetAutoSize(false);
  Animator->SetBounds(0, 0, 50, 50);
  // With AutoSize off the new 8 x 8 picture still counts as a change but leaves the bounds at 50.
  LoadGif(*Animator->Image(), TimedGif({5, 10}, 8, 8));
  EXPECT_EQ(Animator->Width(), 50);
  EXPECT_EQ(Changes, 2);
  // AutoSize coming back takes the picture's size at once, and keeps to it.
  Animator->SetAutoSize(true);
  EXPECT_EQ(Animator->Width(), 8);
  Animator->SetBounds(0, 0, 60, 60);
  EXPECT_EQ(Animator->Width(), 8);
}

TEST_F(AnimatorTimer, AutoSizeWaitsWhileTheControlIsLoading) {
  auto* Animator = MakeAnimator({});
  // Sets the loading flag by hand. The picture that would otherwise make the control 30 wide then
  // leaves it at 105.
  Animator->SetComponentState(Animator->ComponentState() | csLoading);
  LoadGif(*Animator->Image(), TimedGif({7, 10}, 30, 20));
  EXPECT_EQ(Animator->Width(), 105);
  EXPECT_EQ(Animator->FrameIndex(), 0);
}

// Every try without a timer fails alike; once timers are free again, a try
// gets one and the picture plays.
TEST_F(AnimatorTimer, AnimateStaysOffWhenNoTimerIsLeft) {
  auto* Animator = MakeAnimator(TimedGif({10, 10}));
  Form->Show();
  Watch(*Animator);
  SetTimerLimit(0);
  // The second try matters: had the first failure left Animate on, setting it again would be no
  // change and would return without throwing.
  for (int Try = 0; Try < 2; ++Try) {
    EXPECT_THROW(Animator->SetAnimate(true), EOutOfResources) << "try " << Try;
    EXPECT_FALSE(Animator->Animate()) << "try " << Try;
  }
  EXPECT_TRUE(Starts.empty());
  SetTimerLimit(DefaultTimerLimit);
  Animator->SetAnimate(true);
  EXPECT_TRUE(Animator->Animate());
  Advance(150);
  EXPECT_EQ(Frames, (std::vector<TFrameEvent>{{100, 1}}));
}

TEST_F(AnimatorTimer, StartingBeforeThePictureArrivesRunsAtTheDefaultSecond) {
  auto* Animator = MakeAnimator({});
  Form->Show();
  Watch(*Animator);
  Animator->SetAnimate(true);
  EXPECT_EQ(Animator->Timer()->Interval(), 1000);
  // The new picture replaces the running 1000 ms interval with its own, so the first frame change
  // comes at 100 and not at 1000.
  LoadGif(*Animator->Image(), TimedGif({10, 10}));
  Advance(250);
  EXPECT_EQ(Frames, (std::vector<TFrameEvent>{{100, 1}, {200, 0}}));
}

}  // namespace
