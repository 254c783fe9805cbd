#pragma once
// TFrameTimer: the periodic timer that drives an animation. It ticks only
// while Enabled, with a non-zero Interval and an OnTimer handler. A change of
// Enabled or Interval, or giving or taking away the handler, restarts the
// countdown from that moment; setting a value it already has, or replacing one
// handler by another, changes nothing. Ticks arrive as timer messages on the
// program's thread, through the application's loop like any other message.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes/Object.h"
#include "platform/controls/Published.h"

class TTimerWindow;

class TFrameTimer : public TComponent, public TPublished {
 public:
  explicit TFrameTimer(TComponent* AOwner);
  ~TFrameTimer() override;
  std::string ClassName() const override { return "TFrameTimer"; }

  bool Enabled() const { return FEnabled; }
  // EOutOfResources "Not enough timers available" when the window system has
  // no timer left; the new value stays set, the timer stands still.
  void SetEnabled(bool Value);
  uint16_t Interval() const { return FInterval; }
  void SetInterval(uint16_t Value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);
  // True while a window-system timer is counting down for this component.
  bool Running() const;

  void DescribeProperties(TPropertyList& List) override;

 protected:
  // Fires OnTimer; called for each timer message.
  virtual void Timer();

 private:
  friend class TTimerWindow;
  void UpdateTimer();
  void Tick();

  bool FEnabled = true;
  uint16_t FInterval = 1000;
  TNotifyEvent FOnTimer;
  std::unique_ptr<TTimerWindow> FWindow;
};

void RegisterFrameTimerClass();
