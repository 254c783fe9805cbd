#pragma once
// GIFCtrl: TGIFAnimator, the control that plays a GIF picture. A frame timer
// moves the control's frame index on, each frame staying for its own display
// time; every tick repaints the control with the logical screen composed for
// the new frame, drawn over the control's colour or, for transparent
// pictures, over whatever lies beneath the control.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "animator/ImageControl.h"
#include "gif/GIFImg.h"
#include "platform/classes/Bitmap.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/pack/FrameTimer.h"

class TFrameComposer;
class TScreenCache;

class TGIFAnimator : public TImageControl {
 public:
  explicit TGIFAnimator(TComponent* AOwner);
  // No event fires while the control goes.
  ~TGIFAnimator() override;
  std::string ClassName() const override { return "TGIFAnimator"; }

  bool Animate() const { return FAnimate; }
  // On: the timer starts ticking (OnStart); off: it stops (OnStop) and the
  // control repaints. "Not enough timers available" leaves Animate off.
  void SetAnimate(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  // -1 when the picture has no frames.
  int16_t FrameIndex() const { return FFrameIndex; }
  // Values outside 0 .. Count - 1 are ignored.
  void SetFrameIndex(int16_t Value);
  // The picture, owned by the control for its whole life.
  TGIFImage* Image() const { return FImage.get(); }
  // Assigns Value to the picture.
  void SetImage(TPersistent* Value);
  bool Loop() const { return FLoop; }
  void SetLoop(bool Value) { FLoop = Value; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TFrameTimer* Timer() const { return FTimer; }
  // What the display may hold of the screens of whole opaque frames, so
  // that showing one again costs it one copy (TScreenCache); 0 keeps none.
  size_t ScreenCacheBudget() const;
  void SetScreenCacheBudget(size_t Bytes);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnFrameChanged() const { return FOnFrameChanged; }
  void SetOnFrameChanged(TNotifyEvent Value) { FOnFrameChanged = std::move(Value); }
  const TNotifyEvent& OnStart() const { return FOnStart; }
  void SetOnStart(TNotifyEvent Value) { FOnStart = std::move(Value); }
  const TNotifyEvent& OnStop() const { return FOnStop; }
  void SetOnStop(TNotifyEvent Value) { FOnStop = std::move(Value); }

  // The timer interval for the frame shown: 0 (standing still) without a
  // valid frame or with fewer than two frames, else the frame's display
  // time, at least 1 ms.
  uint16_t CurrentFrameInterval() const;
  // A new bitmap holding the picture's logical screen after frame Index;
  // TransparentColor is set when that screen has a transparent colour.
  std::unique_ptr<TBitmap> ComposeFrame(int Index, TColor& TransparentColor);

  // The palette query: the picture's palette, none while it is empty.
  HPALETTE GetPalette() override;
  void WndProc(TMessage& Message) override;
  void DescribeProperties(TPropertyList& List) override;

 protected:
  void Paint() override;
  void PaintImage() override;
  virtual void DoChange();
  virtual void DoFrameChanged();
  virtual void DoStart();
  virtual void DoStop();

 private:
  void HandleImageChange();
  void ApplyAutoSize();
  void TimerTick();
  void ChangeDrawing();
  TRect DestinationRect(int ComposedWidth, int ComposedHeight) const;
  // What showing the frame index now holds changes of the control, in
  // client coordinates: the composer's changed part of the screen where it
  // is drawn, or the whole client area.
  TRect ChangedArea();
  // A composed screen of that size, drawn unscaled where the paint puts it,
  // covers the whole client area.
  bool HidesWholeBuffer(int ComposedWidth, int ComposedHeight) const;
  TBitmap& PaintBuffer();
  // Through the composer's mask of uncovered pixels when the screen is
  // see-through and Transparent is on; opaque otherwise.
  void DrawComposedFrame(TCanvas& Target, TBitmap& Composed);
  // Draws Composed, an opaque screen, unscaled at R: from the display's copy
  // of it where there is one, else through the canvas.
  void DrawOpaqueScreen(const TRect& R, TBitmap& Composed);
  void PaintFailed(std::exception_ptr Failure);

  bool FAnimate = false;
  bool FAutoSize = false;
  std::unique_ptr<TGIFImage> FImage;
  TFrameTimer* FTimer = nullptr;  // owned as a component
  int16_t FFrameIndex = 0;
  bool FStretch = false;
  bool FLoop = false;
  bool FCenter = false;
  bool FTransparent = false;
  TNotifyEvent FOnStart;
  TNotifyEvent FOnStop;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnFrameChanged;

  // Counts the picture's changes, so the composer knows when its screen is stale.
  uint32_t FPictureVersion = 0;
  // The picture version whose failed paint was reported; later failures of
  // the same picture paint the background silently.
  uint32_t FReportedFailureVersion = 0;
  bool FFailureReported = false;
  std::unique_ptr<TFrameComposer> FComposer;
  std::unique_ptr<TScreenCache> FScreens;
  // The paint buffer, kept while the control's size stays; each paint
  // starts it from the stretch mode a new one has.
  std::unique_ptr<TBitmap> FBuffer;
  int FBufferStretchMode = 0;
};

// Registers TGIFAnimator for stored layouts; later calls do nothing.
void RegisterGIFAnimatorClass();
