/*
 * Checks at which millisecond a frame timer ticks, what restarts its countdown, and what happens
 * when a handler fails or the timers run out. Handlers from Recorder append Now to Ticks while
 * Advance pumps the message loop, and the tests compare that list with times worked out by hand.
 * The timer limit and the application outlive a single test, so the fixture resets both before and
 * after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/pack/FrameTimer.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"

namespace {

// Each test runs on its own virtual clock; Advance moves it a millisecond at
// a time and handles what became due, so the tick times are exact.
class FrameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Backend = &platform::headless::InstallHeadlessBackend(640, 480);
    ResetApplication();
    SetTimerLimit(DefaultTimerLimit);
  }
  void TearDown() override {
    SetTimerLimit(DefaultTimerLimit);
    ResetApplication();
  }

  void Advance(uint32_t Milliseconds) {
    for (uint32_t i = 0; i < Milliseconds; ++i) {
      Backend->AdvanceClock(1);
      // Counted before the messages are handled, so a handler records the millisecond in which its
      // tick fell due.
      ++Now;
      Application->ProcessMessages();
    }
  }

  TNotifyEvent Recorder() {
    return [this](TObject*) { Ticks.push_back(Now); };
  }

  platform::headless::THeadlessBackend* Backend = nullptr;
  uint32_t Now = 0;
  std::vector<uint32_t> Ticks;
};

TEST_F(FrameTimerTest, TicksEveryIntervalOnlyWithAHandler) {
  TFrameTimer timer(nullptr);
  timer.SetInterval(100);
  Advance(250);
  EXPECT_TRUE(Ticks.empty());
  EXPECT_FALSE(timer.Running());
  timer.SetOnTimer(Recorder());  // a handler where there was none: counts from now
  Advance(350);
  // The handler came at 250, so 250 + 100 = 350 is first; time spent without a handler does not
  // count, and 650 lies past the end at 600.
  EXPECT_EQ(Ticks, (std::vector<uint32_t>{350, 450, 550}));
}

TEST_F(FrameTimerTest, DefaultIsEnabledEverySecond) {
  TFrameTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  timer.SetOnTimer(Recorder());
  Advance(2000);
  EXPECT_EQ(Ticks, (std::vector<uint32_t>{1000, 2000}));
}

TEST_F(FrameTimerTest, NoTickWhileDisabledOrWithIntervalZero) {
  TFrameTimer timer(nullptr);
  timer.SetOnTimer(Recorder());
  // Either condition alone must stop the timer: first a zero interval while enabled, then a valid
  // interval while disabled.
  timer.SetInterval(0);
  Advance(300);
  timer.SetInterval(50);
  timer.SetEnabled(false);
  Advance(300);
  EXPECT_TRUE(Ticks.empty());
  EXPECT_FALSE(timer.Running());
}

struct TChangeCase {
  const char* Name;
  // A plain function pointer takes only lambdas without captures, so the second handler is passed
  // in as Other.
  void (*Change)(TFrameTimer& Timer, const TNotifyEvent& Other);
  std::vector<uint32_t> Expected;  // ticks, with a 100 ms timer started at 0 and changed at 60
};

TEST_F(FrameTimerTest, ANewValueRestartsTheCountdownAnUnchangedOneDoesNot) {
  // A restart at 60 moves the first tick to 60 plus the interval: 260 for 200 ms, 160 for 100 ms.
  // Without one the ticks stay on multiples of 100.
  const TChangeCase cases[] = {
      {"new interval", [](TFrameTimer& t, const TNotifyEvent&) { t.SetInterval(200); }, {260, 460}},
      {"same interval", [](TFrameTimer& t, const TNotifyEvent&) { t.SetInterval(100); }, {100, 200, 300, 400, 500}},
      {"disable and enable",
       [](TFrameTimer& t, const TNotifyEvent&) {
         t.SetEnabled(false);
         t.SetEnabled(true);
       },
       {160, 260, 360, 460}},
      {"enable again", [](TFrameTimer& t, const TNotifyEvent&) { t.SetEnabled(true); }, {100, 200, 300, 400, 500}},
      {"another handler", [](TFrameTimer& t, const TNotifyEvent& other) { t.SetOnTimer(other); },
       {100, 200, 300, 400, 500}},
      {"handler cleared and set",
       [](TFrameTimer& t, const TNotifyEvent& other) {
         t.SetOnTimer(nullptr);
         t.SetOnTimer(other);
       },
       {160, 260, 360, 460}},
  };
  for (const TChangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh backend and clock; SetUp does not touch Now and Ticks, so they are
    // reset here.
    SetUp();
    Now = 0;
    Ticks.clear();
    TFrameTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer(Recorder());
    Advance(60);
    c.Change(timer, Recorder());
    Advance(500 - 60);
    EXPECT_EQ(Ticks, c.Expected);
  }
}

TEST_F(FrameTimerTest, TicksAreQueuedMessagesTheHookSees) {
  TFrameTimer timer(nullptr);
  timer.SetInterval(10);
  timer.SetOnTimer(Recorder());
  int hooked = 0;
  Application->SetOnMessage([&](TMsg& Msg, bool& Handled) {
    if (Msg.message != WM_TIMER) return;
    ++hooked;
    // Only the call at 20 ms sets Handled, so that tick is counted by the hook but missing from
    // Ticks.
    Handled = hooked == 2;  // the hook swallows the second tick
  });
  Advance(30);
  EXPECT_EQ(hooked, 3);
  EXPECT_EQ(Ticks, (std::vector<uint32_t>{10, 30}));
}

TEST_F(FrameTimerTest, ATickThatFailsIsReportedAndTheTimerGoesOn) {
  TFrameTimer timer(nullptr);
  timer.SetInterval(10);
  timer.SetOnTimer([this](TObject*) {
    // Recorded before the throw, so the failing tick is listed too; the second call finds two
    // entries and does not throw.
    Ticks.push_back(Now);
    if (Ticks.size() == 1) throw EInvalidGraphicOperation("GIF encoded data is corrupt");
  });
  Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
  Advance(20);
  EXPECT_EQ(Ticks, (std::vector<uint32_t>{10, 20}));
  EXPECT_EQ(Application->ShownMessages(), (std::vector<std::string>{"GIF encoded data is corrupt"}));
}

TEST_F(FrameTimerTest, NoTimerLeftRaisesOutOfResources) {
  TFrameTimer first(nullptr);
  TFrameTimer second(nullptr);
  first.SetOnTimer(Recorder());
  // With the limit at the current use, second finds no slot; it asks for one only when it gets a
  // handler, so its construction above succeeds.
  SetTimerLimit(TimersInUse());
  try {
    second.SetOnTimer(Recorder());
    FAIL() << "no failure";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message(), "Not enough timers available");
  }
  EXPECT_FALSE(second.Running());
  // A restart of a timer that already has its slot still works.
  first.SetInterval(500);
  EXPECT_TRUE(first.Running());
}

TEST_F(FrameTimerTest, DestroyedTimerTicksNoMore) {
  {
    TFrameTimer timer(nullptr);
    timer.SetInterval(10);
    timer.SetOnTimer(Recorder());
    Advance(10);
  }
  // Read after the block, so zero shows that the destructor gave the slot back.
  const size_t inUse = TimersInUse();
  Advance(50);
  EXPECT_EQ(Ticks.size(), 1u);
  EXPECT_EQ(inUse, 0u);
}

}  // namespace

#include "platform/controls/FormLayout.h"

namespace {

TEST_F(FrameTimerTest, StoredInALayoutWithItsHandler) {
  RegisterFrameTimerClass();
  TForm form(nullptr);
  form.RegisterHandler("Timer1Timer", Recorder());
  LoadFormLayout(form,
                 "object Form1: TForm\n"
                 "  object Timer1: TFrameTimer\n"
                 "    Interval = 40\n"
                 "    OnTimer = Timer1Timer\n"
                 "  end\n"
                 "end\n");
  auto* timer = dynamic_cast<TFrameTimer*>(form.FindComponent("Timer1"));
  ASSERT_NE(timer, nullptr);
  Advance(100);
  // Enabled is not in the layout, so these ticks also show that it defaults to on.
  EXPECT_EQ(Ticks, (std::vector<uint32_t>{40, 80}));
  const std::string written = SaveFormLayout(form);
  EXPECT_NE(written.find("Interval = 40"), std::string::npos);
  EXPECT_NE(written.find("OnTimer = Timer1Timer"), std::string::npos);
  EXPECT_EQ(written.find("Enabled"), std::string::npos);  // the default is not stored
}

}  // namespace
