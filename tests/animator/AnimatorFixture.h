#pragma once
// A fresh application on a fresh headless window system for each test, a
// shown form to hold animators, and a virtual clock moved a millisecond at a
// time so every tick lands at its exact time. Error boxes close as soon as
// they open; their texts stay recorded by the application.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/support/GifBuilder.h"
#include "Pixels.h"
#include "animator/GIFCtrl.h"
#include "platform/classes/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/headless/HeadlessBackend.h"
#include "platform/gdi/Bitmaps.h"

namespace animtest {

// An animator that counts its paints.
class TCountingAnimator : public TGIFAnimator {
 public:
  using TGIFAnimator::TGIFAnimator;
  int Paints = 0;
  bool FailPaints = false;  // each paint raises, as a picture too large to draw does

 protected:
  void PaintImage() override {
    ++Paints;
    if (FailPaints) throw EOutOfResources("Out of system resources");
    TGIFAnimator::PaintImage();
  }
};

// A frame change and the virtual time it happened at.
struct TFrameEvent {
  uint32_t Time;
  int Frame;
  bool operator==(const TFrameEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TFrameEvent& E) {
  return Out << "{" << E.Time << " ms, frame " << E.Frame << "}";
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Backend = &platform::headless::InstallHeadlessBackend(640, 480);
    ResetApplication();
    SetTimerLimit(DefaultTimerLimit);
    Application->SetOnModalBegin([](TForm& Box) { Box.SetModalResult(mrOk); });
    Application->CreateForm(Form);
    Form->SetBounds(0, 0, 200, 150);
    Form->SetColor(clSilver);
  }
  void TearDown() override {
    SetTimerLimit(DefaultTimerLimit);
    Application->DestroyForms();
    ResetApplication();
  }

  TCountingAnimator* MakeAnimator(const std::vector<uint8_t>& Gif) {
    auto* Animator = new TCountingAnimator(Form);
    Animator->SetParent(Form);
    if (!Gif.empty()) support::LoadGif(*Animator->Image(), Gif);
    return Animator;
  }

  void Pump() { Application->ProcessMessages(); }

  void Advance(uint32_t Milliseconds) {
    for (uint32_t I = 0; I < Milliseconds; ++I) {
      Backend->AdvanceClock(1);
      ++Now;
      Pump();
    }
  }

  // Records the animator's events with the time they fired.
  void Watch(TGIFAnimator& Animator) {
    Animator.SetOnFrameChanged([this, &Animator](TObject*) { Frames.push_back({Now, Animator.FrameIndex()}); });
    Animator.SetOnStart([this](TObject*) { Starts.push_back(Now); });
    Animator.SetOnStop([this](TObject*) { Stops.push_back(Now); });
    Animator.SetOnChange([this](TObject*) { ++Changes; });
  }

  uint32_t At(int X, int Y) {
    TBitmapView View;
    if (!GetBitmapView(GetWindowSurface(Form->Handle()), View)) return 0xFFFFFFFFu;
    return ViewPixel(View, X, Y);
  }

  platform::headless::THeadlessBackend* Backend = nullptr;
  TForm* Form = nullptr;
  uint32_t Now = 0;
  std::vector<TFrameEvent> Frames;
  std::vector<uint32_t> Starts;
  std::vector<uint32_t> Stops;
  int Changes = 0;
};

// Four colours and a picture of N full-screen frames of W x H, frame K in
// colour K mod 4 and shown for Delays[K] hundredths of a second.
inline const std::vector<uint32_t>& FourColours() {
  static const std::vector<uint32_t> Colours = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
  return Colours;
}

inline std::vector<uint8_t> TimedGif(const std::vector<int>& Delays, int W = 4, int H = 4) {
  std::vector<support::TTestFrame> Frames;
  for (size_t K = 0; K < Delays.size(); ++K) {
    support::TTestFrame Frame = support::SolidFrame(0, 0, W, H, static_cast<uint8_t>(K % 4), 1);
    Frame.DelayCentiseconds = Delays[K];
    Frames.push_back(Frame);
  }
  return support::BuildGif(W, H, FourColours(), Frames);
}

}  // namespace animtest
