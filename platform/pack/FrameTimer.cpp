/*
 * Turns window-system timer messages into OnTimer calls. The setters lead to UpdateTimer, which
 * stops the running timer and starts another only when the state allows it; the hidden window is
 * made at the first such start and then kept. Each WM_TIMER goes from that window through FOnTick
 * to Tick, which checks the state again before Timer calls the handler.
 */
#include "platform/pack/FrameTimer.h"

#include "platform/classes/Exceptions.h"
#include "platform/controls/ExceptionReport.h"
#include "platform/kernel/StringTable.h"
#include "platform/user/WindowSystem.h"

namespace {
constexpr uint32_t TimerId = 1;
}

// A hidden window of its own receives the timer's messages, so they pass the
// application's loop and its hook like every other queued message.
class TTimerWindow {
 public:
  explicit TTimerWindow(TFrameTimer& Timer) {
    TCreateParams params;
    params.Caption = "TFrameTimer";
    params.Style = WS_POPUP;
    params.Proc = [this](TMsg& Msg) { return Handle(Msg); };
    params.Owner = &Timer;
    // The captured reference stays valid because the component owns this window through FWindow.
    FOnTick = [&Timer] { Timer.Tick(); };
    FHandle = CreateWindow(params);
  }
  ~TTimerWindow() {
    if (FRunning) KillTimer(FHandle, TimerId);
    DestroyWindow(FHandle);
  }
  TTimerWindow(const TTimerWindow&) = delete;
  TTimerWindow& operator=(const TTimerWindow&) = delete;

  void Stop() {
    if (FRunning) KillTimer(FHandle, TimerId);
    FRunning = false;
  }
  void Start(uint16_t Interval) {
    // On failure FRunning is still false from the Stop that UpdateTimer made first, so Running()
    // stays truthful.
    if (SetTimer(FHandle, TimerId, Interval) == 0)
      throw EOutOfResources(PlatformText::SNoTimers);
    FRunning = true;
  }
  bool Running() const { return FRunning; }

 private:
  int32_t Handle(TMsg& Msg) {
    if (Msg.message != WM_TIMER) return DefWindowProc(Msg);
    RunReported(FOnTick);
    return 0;
  }

  HWND FHandle = nullptr;
  bool FRunning = false;
  std::function<void()> FOnTick;
};

TFrameTimer::TFrameTimer(TComponent* AOwner) : TComponent(AOwner) {}

// Defined here because deleting FWindow needs the complete TTimerWindow.
TFrameTimer::~TFrameTimer() = default;

void TFrameTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TFrameTimer::SetInterval(uint16_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TFrameTimer::SetOnTimer(TNotifyEvent Value) {
  const bool hadHandler = static_cast<bool>(FOnTimer);
  FOnTimer = std::move(Value);
  if (hadHandler != static_cast<bool>(FOnTimer)) UpdateTimer();
}

bool TFrameTimer::Running() const { return FWindow && FWindow->Running(); }

// The countdown always starts afresh: the old timer goes, a new one is made.
void TFrameTimer::UpdateTimer() {
  if (FWindow) FWindow->Stop();
  // Comes after the stop, so disabling, a zero interval or a removed handler leaves no timer
  // running.
  if (!FEnabled || FInterval == 0 || !FOnTimer) return;
  if (!FWindow) FWindow = std::make_unique<TTimerWindow>(*this);
  FWindow->Start(FInterval);
}

void TFrameTimer::Tick() {
  // The window system may still hold a message queued before a stop.
  if (FEnabled && FInterval != 0) Timer();
}

// An override still needs a handler assigned, since UpdateTimer starts nothing without one.
void TFrameTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

void TFrameTimer::DescribeProperties(TPropertyList& List) {
  List.AddBoolean("Enabled", [this] { return FEnabled; }, [this](bool v) { SetEnabled(v); }, true);
  // The bounds are those of uint16_t; past them the cast would wrap, 65536 becoming 0, which stops
  // the timer.
  List.AddInteger("Interval", [this] { return FInterval; },
                  [this](int64_t v) { SetInterval(static_cast<uint16_t>(v)); }, 1000, 0, 65535);
  List.AddEvent("OnTimer", [this](const TNotifyEvent& e) { SetOnTimer(e); });
}

void RegisterFrameTimerClass() {
  // The static initializer runs once, so repeated calls register the class only once.
  static const bool registered = [] {
    RegisterComponentClass("TFrameTimer", [](TComponent* Owner) { return new TFrameTimer(Owner); });
    return true;
  }();
  (void)registered;
}
