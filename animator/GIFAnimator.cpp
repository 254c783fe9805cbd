#include "animator/GIFCtrl.h"

#include "animator/FrameComposer.h"
#include "animator/ScreenCache.h"
#include "platform/kernel/ScopeGuards.h"
#include "platform/user/Messages.h"

#include <algorithm>

namespace {

// A frame delay of at most this many milliseconds (0 or 1 hundredth) is shown
// for BrowserShortDelayInterval, as browsers show it.
constexpr uint16_t BrowserShortDelayLimit = 10;
constexpr uint16_t BrowserShortDelayInterval = 100;

}  // namespace

TGIFAnimator::TGIFAnimator(TComponent* AOwner)
    : TImageControl(AOwner), FComposer(std::make_unique<TFrameComposer>()), FScreens(std::make_unique<TScreenCache>()) {
  FTimer = new TFrameTimer(this);
  FImage = std::make_unique<TGIFImage>();
  SetGraphic(FImage.get());
  FImage->SetOnChange([this](TObject*) { HandleImageChange(); });
  FAutoSize = true;
  FLoop = true;
  FTransparent = true;
}

TGIFAnimator::~TGIFAnimator() {
  FOnStart = nullptr;
  FOnStop = nullptr;
  FOnChange = nullptr;
  FOnFrameChanged = nullptr;
  try {
    SetAnimate(false);
  } catch (...) {
    // Stopping a timer and invalidating have nothing left to fail on the way out.
  }
  FImage->SetOnChange(nullptr);
  SetGraphic(nullptr);
  FImage.reset();
}

void TGIFAnimator::SetAnimate(bool Value) {
  if (Value == FAnimate) return;
  if (Value) {
    // A timer that could not be had is let go of again, so a later try asks
    // for one afresh instead of finding it enabled with nothing behind it.
    {
      TUndoOnFailure letGo([this] {
        FTimer->SetOnTimer(nullptr);
        FTimer->SetEnabled(false);
      });
      FTimer->SetOnTimer([this](TObject*) { TimerTick(); });
      FTimer->SetEnabled(true);
    }
    FAnimate = FTimer->Enabled();
    DoStart();
  } else {
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer(nullptr);
    FAnimate = false;
    DoStop();
    GraphicChanged();
  }
}

void TGIFAnimator::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  ApplyAutoSize();
  GraphicChanged();
}

void TGIFAnimator::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  ChangeDrawing();
}

void TGIFAnimator::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  ChangeDrawing();
}

void TGIFAnimator::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  ChangeDrawing();
}

void TGIFAnimator::ChangeDrawing() {
  GraphicChanged();
  if (FAnimate) Repaint();
}

void TGIFAnimator::SetFrameIndex(int16_t Value) {
  if (Value == FFrameIndex || Value >= FImage->Count() || Value < 0) return;
  FFrameIndex = Value;
  if (FImage->Count() > 0) FTimer->SetInterval(CurrentFrameInterval());
  DoFrameChanged();
  GraphicChanged();
}

void TGIFAnimator::SetImage(TPersistent* Value) { FImage->Assign(Value); }

uint16_t TGIFAnimator::CurrentFrameInterval() const {
  if (FFrameIndex < 0 || FFrameIndex >= FImage->Count() || FImage->Count() <= 1) return 0;
  const uint16_t Interval = FImage->Frames(FFrameIndex)->AnimateInterval;
  // Files made for browsers mean "the usual pace" by a delay of 0 or 1
  // hundredth, and browsers show such a frame for 100 ms; played as written
  // they would burn a core and show a blur.
  if (Interval == 0 || Interval == BrowserShortDelayLimit) return BrowserShortDelayInterval;
  return std::max<uint16_t>(Interval, 1);
}

void TGIFAnimator::HandleImageChange() {
  ++FPictureVersion;
  FComposer->Reset();
  FScreens->Clear();
  ApplyAutoSize();
  FFrameIndex = FImage->FrameIndex();
  if (FFrameIndex >= 0 && FImage->Count() > 0) FTimer->SetInterval(CurrentFrameInterval());
  DoChange();
  GraphicChanged();
}

void TGIFAnimator::ApplyAutoSize() {
  if ((ComponentState() & csLoading) || !FAutoSize || FImage->Empty()) return;
  SetBounds(Left(), Top(), FImage->ScreenWidth(), FImage->ScreenHeight());
}

void TGIFAnimator::TimerTick() {
  const int Count = FImage->Count();
  if (!Visible() || Count <= 1) return;
  FFrameIndex = static_cast<int16_t>(FFrameIndex < Count - 1 ? FFrameIndex + 1 : 0);
  // The frame now shown keeps its own delay, also when showing it failed.
  const auto timeShownFrame = [this] {
    if (FFrameIndex >= 0 && FFrameIndex < FImage->Count()) FTimer->SetInterval(CurrentFrameInterval());
  };
  {
    TUndoOnFailure keepTiming(timeShownFrame);
    DoFrameChanged();
    RepaintRect(ChangedArea());
  }
  timeShownFrame();
  if (!FLoop && FFrameIndex == 0) SetAnimate(false);
}

size_t TGIFAnimator::ScreenCacheBudget() const { return FScreens->Budget(); }

void TGIFAnimator::SetScreenCacheBudget(size_t Bytes) { FScreens->SetBudget(Bytes); }

HPALETTE TGIFAnimator::GetPalette() { return FImage->Empty() ? nullptr : FImage->Palette(); }

void TGIFAnimator::WndProc(TMessage& Message) {
  TImageControl::WndProc(Message);
  if (Message.Msg == WM_SIZE) ApplyAutoSize();
}

void TGIFAnimator::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TGIFAnimator::DoFrameChanged() {
  if (FOnFrameChanged) FOnFrameChanged(this);
}

void TGIFAnimator::DoStart() {
  if (FOnStart) FOnStart(this);
}

void TGIFAnimator::DoStop() {
  if (FOnStop) FOnStop(this);
}
