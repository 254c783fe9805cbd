#include <algorithm>

#include "animator/ComposeFrame.h"
#include "animator/FrameComposer.h"
#include "animator/GIFCtrl.h"
#include "animator/ParentBackground.h"
#include "animator/ScreenCache.h"
#include "gif/TransparentDrawing.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/kernel/ScopeGuards.h"

void TGIFAnimator::Paint() {
  try {
    TDrawingScope Scope(*this);
    PaintImage();
  } catch (...) {
    PaintFailed(std::current_exception());
  }
  // Only a form designer shows where an empty or see-through control lies.
  if ((ComponentState() & csDesigning) && (FImage->Empty() || FImage->Transparent())) {
    TCanvas& Target = Canvas();
    Target.Pen().SetStyle(psDash);
    Target.Brush().SetStyle(bsClear);
    Target.Rectangle(0, 0, Width(), Height());
  }
}

void TGIFAnimator::PaintImage() {
  if (ClientWidth() <= 0 || ClientHeight() <= 0) return;
  const bool Empty = FImage->Empty();
  const bool SeeThrough = Empty || FImage->Transparent();

  std::exception_ptr Failure;
  TColor TransparentColor = NoColor;
  TBitmap* Composed = nullptr;
  if (!Empty && FImage->ScreenWidth() > 0 && FImage->ScreenHeight() > 0) {
    // An opaque frame covering the whole screen stands for it: drawn the same
    // way it gives the same pixels, and is converted only where it is drawn.
    try {
      Composed = &FComposer->ComposeForDrawing(*FImage, FFrameIndex, FPictureVersion, TransparentColor);
    } catch (...) {
      Failure = std::current_exception();
    }
  }
  if (Composed != nullptr && !SeeThrough && HidesWholeBuffer(Composed->Width(), Composed->Height())) {
    // An opaque screen drawn unscaled over all of the buffer leaves nothing of
    // the buffer's colour, so drawing it straight onto the control gives the
    // same pixels without filling and copying a buffer at every tick.
    const TRect R = DestinationRect(Composed->Width(), Composed->Height());
    TUndoOnFailure resetComposer([this] { FComposer->Reset(); });
    DrawOpaqueScreen(R, *Composed);
    return;
  }

  // A picture that cannot be composed may not fit a buffer either; its own
  // error says why, not the buffer's.
  TBitmap* BufferOrNull = nullptr;
  try {
    BufferOrNull = &PaintBuffer();
  } catch (...) {
    if (Failure) std::rethrow_exception(Failure);
    throw;
  }
  TBitmap& Buffer = *BufferOrNull;
  TCanvas& Target = Buffer.Canvas();
  // The buffer reaches the control through the paint's clip, so only that
  // part of it is made (a tick's changed part of a see-through picture).
  RECT Shown{};
  GetClipBox(Canvas().Handle(), &Shown);
  SelectClipRect(Target.Handle(), &Shown);
  Target.Brush().SetStyle(bsSolid);
  Target.Brush().SetColor(Color());
  Target.FillRect(ClientRect());
  if (SeeThrough) PaintParentBackground(*this, Target);
  if (Composed != nullptr) {
    TUndoOnFailure resetComposer([this] { FComposer->Reset(); });
    DrawComposedFrame(Target, *Composed);
  }
  Canvas().Draw(0, 0, &Buffer);
  if (Failure) std::rethrow_exception(Failure);
}

void TGIFAnimator::DrawOpaqueScreen(const TRect& R, TBitmap& Composed) {
  TCanvas& Target = Canvas();
  if (FComposer->HandsOutWholeFrame() && Target.CopyMode() == cmSrcCopy) {
    // Drawn into the display's copy exactly as it would be drawn here.
    const auto Draw = [&Composed](HDC DC) {
      TCanvas Staging;
      Staging.SetHandle(DC);
      Staging.Draw(0, 0, &Composed);
      Staging.SetHandle(nullptr);
    };
    const std::shared_ptr<TDisplayBitmap> Screen =
        FScreens->Screen(FPictureVersion, FImage->Palette(), FFrameIndex, Composed.Width(), Composed.Height(), Draw);
    if (Screen && DrawDisplayBitmap(Target.Handle(), R.Left, R.Top, Screen)) return;
  }
  Target.Draw(R.Left, R.Top, &Composed);
}

bool TGIFAnimator::HidesWholeBuffer(int ComposedWidth, int ComposedHeight) const {
  const TRect R = DestinationRect(ComposedWidth, ComposedHeight);
  return R.Width() == ComposedWidth && R.Height() == ComposedHeight && R.Left <= 0 && R.Top <= 0 &&
         R.Right >= ClientWidth() && R.Bottom >= ClientHeight();
}

// A frame that cannot be decoded, or a picture that cannot be drawn, would
// fail at every tick; the control shows the background for it, stops, and
// lets the error reach the application's error box once per picture.
void TGIFAnimator::PaintFailed(std::exception_ptr Failure) {
  std::exception_ptr StopFailure;
  try {
    SetAnimate(false);
  } catch (...) {
    StopFailure = std::current_exception();
  }
  if (!FFailureReported || FReportedFailureVersion != FPictureVersion) {
    FFailureReported = true;
    FReportedFailureVersion = FPictureVersion;
    std::rethrow_exception(Failure);
  }
  if (StopFailure) std::rethrow_exception(StopFailure);
}

TBitmap& TGIFAnimator::PaintBuffer() {
  if (!FBuffer || FBuffer->Width() != ClientWidth() || FBuffer->Height() != ClientHeight()) {
    FBuffer = std::make_unique<TBitmap>();
    FBuffer->SetSize(ClientWidth(), ClientHeight());
    FBufferStretchMode = GetStretchBltMode(FBuffer->Canvas().Handle());
  } else {
    // A masked draw leaves its stretch mode behind; a new buffer would not have it.
    SetStretchBltMode(FBuffer->Canvas().Handle(), FBufferStretchMode);
  }
  return *FBuffer;
}

TRect TGIFAnimator::DestinationRect(int ComposedWidth, int ComposedHeight) const {
  if (FStretch) return ClientRect();
  if (FCenter)
    return Bounds((ClientWidth() - ComposedWidth) / 2, (ClientHeight() - ComposedHeight) / 2, ComposedWidth,
                  ComposedHeight);
  return Bounds(0, 0, ComposedWidth, ComposedHeight);
}

TRect TGIFAnimator::ChangedArea() {
  const TRect Client = ClientRect();
  const int Width = FImage->ScreenWidth(), Height = FImage->ScreenHeight();
  if (FImage->Empty() || Width <= 0 || Height <= 0) return Client;
  const TRect Changed = FComposer->ChangeTo(*FImage, FFrameIndex, FPictureVersion);
  if (Changed.Width() <= 0 || Changed.Height() <= 0) return TRect{};
  const TRect R = DestinationRect(Width, Height);
  TRect Area;
  if (R.Width() == Width && R.Height() == Height) {
    Area = TRect{R.Left + Changed.Left, R.Top + Changed.Top, R.Left + Changed.Right, R.Top + Changed.Bottom};
  } else {
    // Scaled: each target pixel samples (or combines) source pixels within
    // one of where the scale puts them; a pixel of margin covers that.
    auto Scale = [](int V, int From, int To) { return static_cast<int>(int64_t{V} * To / From); };
    Area = TRect{R.Left + Scale(Changed.Left, Width, R.Width()) - 2, R.Top + Scale(Changed.Top, Height, R.Height()) - 2,
                 R.Left + Scale(Changed.Right, Width, R.Width()) + 2,
                 R.Top + Scale(Changed.Bottom, Height, R.Height()) + 2};
  }
  return TRect{std::max(Area.Left, std::max(R.Left, Client.Left)), std::max(Area.Top, std::max(R.Top, Client.Top)),
               std::min(Area.Right, std::min(R.Right, Client.Right)),
               std::min(Area.Bottom, std::min(R.Bottom, Client.Bottom))};
}

// The mask says which pixels no frame has drawn, so an opaque pixel that
// happens to have the screen's key colour is still shown.
void TGIFAnimator::DrawComposedFrame(TCanvas& Target, TBitmap& Composed) {
  const TRect R = DestinationRect(Composed.Width(), Composed.Height());
  TBitmap* Uncovered = FComposer->Uncovered();
  if (Uncovered == nullptr || !FTransparent) {
    // As the masked draw does: a scaled-down picture keeps the pixels it
    // samples. The buffer's own mode would AND the dropped ones into them,
    // turning a photograph dark and reading every source pixel.
    if (!Composed.Monochrome() && (R.Width() != Composed.Width() || R.Height() != Composed.Height()))
      SetStretchBltMode(Target.Handle(), COLORONCOLOR);
    Target.StretchDraw(R, &Composed);
  } else {
    DrawBitmapThroughMask(Target, R.Left, R.Top, R.Width(), R.Height(), Composed, 0, 0, Composed.Width(),
                          Composed.Height(), *Uncovered);
  }
}

std::unique_ptr<TBitmap> TGIFAnimator::ComposeFrame(int Index, TColor& TransparentColor) {
  return ::ComposeFrame(*FImage, Index, TransparentColor);
}
