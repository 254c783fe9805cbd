/*
 * Checks timers against a virtual clock that moves when a test advances it or when GetMessage
 * waits for the next timer, so results are exact and no real time passes. Each test starts with
 * one window and an empty queue. Due timers appear as WM_TIMER messages with the timer's id in
 * wParam, fetched by pumping after the clock has moved.
 */
#include <gtest/gtest.h>

#include "tests/user/HeadlessFixture.h"

namespace {

using usertest::THeadlessTest;

class TTimerTest : public THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    Wnd = MakeWindow(0, 0, 10, 10);
    Pump();
    // Leaves out the creation messages, so counts start from zero.
    Received.clear();
  }
  // Timer ids delivered while the clock moves Step ms at a time, Steps times.
  std::vector<uint32_t> TicksWhile(uint32_t Step, int Steps) {
    std::vector<uint32_t> Ids;
    for (int I = 0; I < Steps; ++I) {
      // The queue is emptied after each step, so a step longer than a timer's period yields one
      // tick of it, not several.
      Backend->AdvanceClock(Step);
      for (const TMsg& Msg : Pump())
        if (Msg.message == WM_TIMER) Ids.push_back(Msg.wParam);
    }
    return Ids;
  }
  HWND Wnd = nullptr;
};

TEST_F(TTimerTest, TicksExactlyWhenDue) {
  ASSERT_EQ(SetTimer(Wnd, 1, 100), 1u);
  // One millisecond short of the period; the next advance reaches 100 exactly.
  Backend->AdvanceClock(99);
  EXPECT_TRUE(Pump().empty());
  Backend->AdvanceClock(1);
  auto Fetched = Pump();
  ASSERT_EQ(Fetched.size(), 1u);
  EXPECT_EQ(Fetched[0].message, WM_TIMER);
  EXPECT_EQ(Fetched[0].hwnd, Wnd);
  EXPECT_EQ(Fetched[0].wParam, 1u);
  EXPECT_EQ(CountOf(WM_TIMER), 1u);
}

TEST_F(TTimerTest, MissedPeriodsGiveOneTickAndKeepThePhase) {
  SetTimer(Wnd, 1, 100);
  EXPECT_EQ(TicksWhile(350, 1).size(), 1u);  // due at 100, 200 and 300: one message
  EXPECT_TRUE(TicksWhile(49, 1).empty());    // 399: the next is due at 400
  EXPECT_EQ(TicksWhile(1, 1).size(), 1u);
}

TEST_F(TTimerTest, TicksOncePerPeriodOverTime) {
  SetTimer(Wnd, 1, 30);
  // 90 steps of 10 ms are 900 ms, which holds 30 periods of 30 ms.
  EXPECT_EQ(TicksWhile(10, 90).size(), 30u);
}

TEST_F(TTimerTest, TwoTimersTickInDueOrder) {
  SetTimer(Wnd, 1, 50);
  SetTimer(Wnd, 2, 20);
  // Both fall due within this one advance, so they are ordered by due time and not by id or by
  // order of setting.
  Backend->AdvanceClock(50);
  std::vector<uint32_t> Ids;
  for (const TMsg& Msg : Pump()) Ids.push_back(Msg.wParam);
  // 2 was due at 20 and 40 (one message, next due 60), 1 at 50.
  EXPECT_EQ(Ids, std::vector<uint32_t>({2, 1}));
}

TEST_F(TTimerTest, SettingAgainRestartsTheCountdown) {
  SetTimer(Wnd, 1, 100);
  Backend->AdvanceClock(80);
  // Set at 80, the timer is now due at 180, not 100: nothing comes up to 179. It replaces the old
  // timer, so one is in use.
  EXPECT_EQ(SetTimer(Wnd, 1, 100), 1u);
  EXPECT_TRUE(TicksWhile(99, 1).empty());
  EXPECT_EQ(TicksWhile(1, 1).size(), 1u);
  EXPECT_EQ(TimersInUse(), 1u);
}

TEST_F(TTimerTest, KilledTimerStops) {
  SetTimer(Wnd, 1, 10);
  EXPECT_TRUE(KillTimer(Wnd, 1));
  // Killing it again finds nothing and answers false.
  EXPECT_FALSE(KillTimer(Wnd, 1));
  EXPECT_TRUE(TicksWhile(10, 5).empty());
}

TEST_F(TTimerTest, NoTimerLeftAnswersZeroUntilOneIsFreed) {
  SetTimerLimit(2);
  EXPECT_EQ(SetTimer(Wnd, 1, 10), 1u);
  EXPECT_EQ(SetTimer(Wnd, 2, 10), 2u);
  // Both timers allowed are taken, so a new id is refused with zero.
  EXPECT_EQ(SetTimer(Wnd, 3, 10), 0u);
  EXPECT_EQ(SetTimer(Wnd, 2, 20), 2u);  // resetting one in use takes no new one
  KillTimer(Wnd, 1);
  EXPECT_EQ(SetTimer(Wnd, 3, 10), 3u);
}

TEST_F(TTimerTest, DestroyingTheWindowFreesItsTimers) {
  SetTimer(Wnd, 1, 10);
  SetTimer(Wnd, 2, 10);
  DestroyWindow(Wnd);
  EXPECT_EQ(TimersInUse(), 0u);
  EXPECT_TRUE(TicksWhile(10, 3).empty());
}

TEST_F(TTimerTest, TimerOnADestroyedWindowIsRefused) {
  DestroyWindow(Wnd);
  EXPECT_EQ(SetTimer(Wnd, 1, 10), 0u);
}

TEST_F(TTimerTest, ZeroIntervalTicksEveryMillisecondInsteadOfSpinning) {
  // Treated as an interval of 1 ms. The Pump right after it must come back empty, or a timer that
  // is due at once would keep it busy forever.
  SetTimer(Wnd, 1, 0);
  EXPECT_TRUE(Pump().empty());
  EXPECT_EQ(TicksWhile(1, 5).size(), 5u);
}

TEST_F(TTimerTest, WaitingLetsVirtualTimeRunToTheNextTimer) {
  SetTimer(Wnd, 4, 250);
  const uint32_t Before = GetTickCount();
  TMsg Msg;
  // With nothing queued, waiting moves the clock straight to the timer's due time.
  ASSERT_TRUE(GetMessage(&Msg));
  EXPECT_EQ(Msg.message, WM_TIMER);
  EXPECT_EQ(GetTickCount() - Before, 250u);
}

TEST_F(TTimerTest, TickCountFollowsTheVirtualClock) {
  const uint32_t Start = GetTickCount();
  Backend->AdvanceClock(1234);
  // The unsigned difference stays right even if the count wraps around in between.
  EXPECT_EQ(GetTickCount() - Start, 1234u);
}

}  // namespace
