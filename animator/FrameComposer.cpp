/*
 * Keeps the composed screen of one GIF frame and moves it on to the frame asked for, by undoing
 * the shown frame and drawing the next, or by replaying frames over a fresh background. Advance
 * picks the path by comparing a key of the image's state with the one stored; ChangeTo predicts
 * the changed area by the same rules. An opaque frame covering the screen is only remembered in
 * FWholeFrame, so code that needs true pixels in FScreen must call DrawWholeFrame first. That
 * pointer belongs to the image, which must outlive its use.
 */
#include "animator/FrameComposer.h"

#include <algorithm>
#include <utility>

#include "gif/DecodeBound.h"
#include "platform/gdi/Drawing.h"
#include "platform/kernel/ScopeGuards.h"

TFrameComposer::TFrameComposer() = default;

TFrameComposer::~TFrameComposer() = default;

// The bitmaps and FBackground stay: the next composition reuses the bitmaps if they fit, and
// TakeUncovered still reads the background after a reset.
void TFrameComposer::Reset() {
  FValid = false;
  FShown = -1;
  FPatchRect = TRect{};
  FWholeFrame = nullptr;
}

std::unique_ptr<TBitmap> TFrameComposer::TakeScreen() {
  // A pending whole frame has to be drawn before Reset forgets it, or the caller would get stale
  // pixels.
  if (FScreen) DrawWholeFrame();
  Reset();
  return std::move(FScreen);
}

std::unique_ptr<TBitmap> TFrameComposer::TakeUncovered() {
  Reset();
  // An opaque screen may still have a mask bitmap left from an earlier see-through one, so the
  // background decides, not the pointer.
  return FBackground.SeeThrough ? std::move(FUncovered) : nullptr;
}

TBitmap& TFrameComposer::Compose(TGIFImage& Image, int Index, uint32_t PictureVersion, TColor& TransparentColor) {
  Advance(Image, Index, PictureVersion, TransparentColor);
  TUndoOnFailure resetOnFailure([this] { Reset(); });
  DrawWholeFrame();
  return *FScreen;
}

TBitmap& TFrameComposer::ComposeForDrawing(TGIFImage& Image, int Index, uint32_t PictureVersion,
                                           TColor& TransparentColor) {
  Advance(Image, Index, PictureVersion, TransparentColor);
  if (FWholeFrame == nullptr) return *FScreen;
  TUndoOnFailure resetOnFailure([this] { Reset(); });
  return *FWholeFrame->GetBitmap();
}

TFrameComposer::TKey TFrameComposer::KeyOf(TGIFImage& Image, uint32_t PictureVersion) {
  // The palette comes from the image's current frame, which may fail to decode.
  return TKey{&Image,           PictureVersion,      Image.FrameIndex(), Image.Palette(),
              Image.ScreenWidth(), Image.ScreenHeight(), Image.Count()};
}

bool TFrameComposer::Keeps(const TKey& Key, TGIFImage& Image, int Index) const {
  return FValid && Key == FKey && Index >= 0 && Index < Image.Count();
}

namespace {

TRect UnionOf(const TRect& A, const TRect& B) {
  // An empty rectangle must not take part: joining an all-zero one with (10,10)-(20,20) would
  // stretch the result to (0,0)-(20,20).
  if (A.Width() <= 0 || A.Height() <= 0) return B;
  if (B.Width() <= 0 || B.Height() <= 0) return A;
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}

}  // namespace

TRect TFrameComposer::ChangeTo(TGIFImage& Image, int Index, uint32_t PictureVersion) {
  const TRect Whole = Rect(0, 0, Image.ScreenWidth(), Image.ScreenHeight());
  bool Kept = false;
  try {
    Kept = Keeps(KeyOf(Image, PictureVersion), Image, Index);
  } catch (...) {
    return Whole;  // Compose meets the failure itself
  }
  if (!Kept) return Whole;
  if (Index == FShown) return TRect{};
  // Going back to frame 0 at the end of a loop lands here too, as does any other jump.
  if (Index != FShown + 1) return Whole;
  TGIFFrame& Shown = *Image.Frames(FShown);
  // Follows DisposeShown and must change along with it, or a repaint would miss pixels. It stays
  // empty for a frame that is left in place.
  TRect Disposed;
  if (FShown >= 1 && IsFullScreenClearing(Shown, Image)) {
    Disposed = Whole;
  } else if (Shown.DisposalMethod == dmRestoreBackground) {
    Disposed = ClipToScreen(FrameRect(Shown));
  } else if (LeavesNoTrace(Shown.DisposalMethod)) {
    Disposed = FPatchRect;
  }
  // A shown frame at (10,10)-(20,20) restored to background and a next one at (30,5)-(40,15) give
  // (10,5)-(40,20).
  return UnionOf(Disposed, ClipToScreen(FrameRect(*Image.Frames(Index))));
}

void TFrameComposer::Advance(TGIFImage& Image, int Index, uint32_t PictureVersion, TColor& TransparentColor) {
  {
    TUndoOnFailure resetOnFailure([this] { Reset(); });
    const TKey Key = KeyOf(Image, PictureVersion);
    const bool Kept = Keeps(Key, Image, Index);
    if (Kept && Index == FShown) {
      FLastStep = cpSame;
    } else if (Kept && Index == FShown + 1) {
      ComposeNext(Image);
      FLastStep = cpNext;
    } else {
      FKey = Key;
      ComposeFresh(Image, LastComposedFrame(Image, Index));
      FLastStep = cpFresh;
    }
  }
  // Set on every path, also when the screen was kept, because the caller's variable may be a new
  // one.
  if (FBackground.Transparent != NoColor) TransparentColor = FBackground.Transparent;
}

void TFrameComposer::ComposeFresh(TGIFImage& Image, int Last) {
  // Invalid until the end, so a composition that fails halfway is never taken for a kept screen.
  FValid = false;
  FWholeFrame = nullptr;
  const int Width = Image.ScreenWidth();
  const int Height = Image.ScreenHeight();
  // Checked before the bitmap is allocated, since the size comes from the picture.
  CheckGIFPixelBound(static_cast<uint64_t>(Width), static_cast<uint64_t>(Height));
  if (!FScreen || FScreen->Width() != Width || FScreen->Height() != Height) {
    FScreen = std::make_unique<TBitmap>();
    FScreen->SetSize(Width, Height);
  }
  TCanvas& Canvas = FScreen->Canvas();
  TScreenPalette Palette(Canvas, Image.Palette());
  // The mask and the fill below both depend on this choice, so it comes first.
  FBackground = ChooseScreenBackground(Image, Canvas);
  if (FBackground.SeeThrough) {
    if (!FUncovered) FUncovered = std::make_unique<TBitmap>();
    ResetUncovered(*FUncovered, Width, Height);
  }
  FillWithBackground(Rect(0, 0, Width, Height));

  const int Start = ClearingStart(Image, Last);
  // With Start 2 and Last 5, frames 2, 3 and 4 leave only what their disposal would leave, and
  // DrawShown adds frame 5. A frame restored to background is therefore cleared without being
  // drawn, and at Start there is nothing to clear yet.
  for (int I = Start; I < Last; ++I) {
    TGIFFrame& Frame = *Image.Frames(I);
    switch (Frame.DisposalMethod) {
      case dmNone:
      case dmLeave: DrawScreenFrame(*FScreen, Uncovered(), Frame); break;
      case dmRestoreBackground:
        if (I > Start) FillWithBackground(FrameRect(Frame));
        break;
      default: break;
    }
  }
  DrawShown(Image, Last);
  FShown = Last;
  FValid = true;
}

// The screen of frame L holds Base(L) plus frame L; undoing frame L by its
// disposal gives Base(L + 1), the screen the next frame is drawn over.
void TFrameComposer::ComposeNext(TGIFImage& Image) {
  TScreenPalette Palette(FScreen->Canvas(), Image.Palette());
  // Needs FShown still on the old frame; the index moves on only after both steps have succeeded.
  DisposeShown(Image);
  DrawShown(Image, FShown + 1);
  ++FShown;
}

void TFrameComposer::DisposeShown(TGIFImage& Image) {
  TGIFFrame& Shown = *Image.Frames(FShown);
  // Frame 0 never counts as clearing; at 0 its own disposal does the same.
  if (FShown >= 1 && IsFullScreenClearing(Shown, Image)) {
    FillWithBackground(Rect(0, 0, FScreen->Width(), FScreen->Height()));
    return;
  }
  switch (Shown.DisposalMethod) {
    case dmNone:
    case dmLeave: break;
    case dmRestoreBackground: FillWithBackground(FrameRect(Shown)); break;
    default: RestorePatch(); break;
  }
}

void TFrameComposer::DrawShown(TGIFImage& Image, int Index) {
  TGIFFrame& Frame = *Image.Frames(Index);
  // A frame that is to leave no trace is drawn for real, because the screen beneath it must be
  // saved first. For the others drawing can wait, and is skipped altogether if another whole frame
  // follows.
  if (!LeavesNoTrace(Frame.DisposalMethod) && CoversScreenOpaquely(Frame)) {
    FWholeFrame = &Frame;
    FPatchRect = TRect{};
    return;
  }
  // This frame covers only part of the screen or must be undone later, so what lies beneath has to
  // be true now.
  DrawWholeFrame();
  if (LeavesNoTrace(Frame.DisposalMethod)) {
    SavePatch(ClipToScreen(FrameRect(Frame)));
  } else {
    FPatchRect = TRect{};
  }
  DrawScreenFrame(*FScreen, Uncovered(), Frame);
}

// Its bitmap then holds every pixel of the screen, drawn as DrawScreenFrame
// would: no mask, and a bitmap of colours rather than a monochrome one,
// whose drawing would depend on the target's text and background colours.
bool TFrameComposer::CoversScreenOpaquely(TGIFFrame& Frame) {
  // The bitmap is asked for last, so a frame that fails an earlier test, such as one at (1,0),
  // does not need it here.
  return Uncovered() == nullptr && Frame.Origin.X == 0 && Frame.Origin.Y == 0 &&
         Frame.Width() == FScreen->Width() && Frame.Height() == FScreen->Height() && !Frame.HasTransparency() &&
         !Frame.GetBitmap()->Monochrome();
}

void TFrameComposer::DrawWholeFrame() {
  if (FWholeFrame == nullptr) return;
  TGIFFrame& Frame = *FWholeFrame;
  // The stored key's palette is the one this screen was composed with, and no image is at hand
  // here.
  TScreenPalette Palette(FScreen->Canvas(), FKey.Palette);
  DrawScreenFrame(*FScreen, nullptr, Frame);
  FWholeFrame = nullptr;
}

TRect TFrameComposer::ClipToScreen(const TRect& R) const {
  // On a 100 x 80 screen, (90,70)-(120,90) becomes (90,70)-(100,80); a frame wholly outside gives
  // the empty rectangle.
  TRect Clipped{std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, FScreen->Width()),
                std::min(R.Bottom, FScreen->Height())};
  if (Clipped.Right <= Clipped.Left || Clipped.Bottom <= Clipped.Top) return TRect{};
  return Clipped;
}

namespace {

// Patch bitmaps only grow, so a run of restore-to-previous frames allocates once.
void SaveInto(std::unique_ptr<TBitmap>& Patch, TBitmap& From, const TRect& R, bool Monochrome) {
  if (!Patch || Patch->Width() < R.Width() || Patch->Height() < R.Height()) {
    // Each side grows on its own: a 50 x 20 patch asked to hold 30 x 40 becomes 50 x 40. The old
    // contents can go, since the copy below refills the part in use.
    const int Width = std::max(R.Width(), Patch ? Patch->Width() : 0);
    const int Height = std::max(R.Height(), Patch ? Patch->Height() : 0);
    Patch = std::make_unique<TBitmap>();
    Patch->SetMonochrome(Monochrome);
    Patch->SetSize(Width, Height);
  }
  BitBlt(Patch->Canvas().Handle(), 0, 0, R.Width(), R.Height(), From.Canvas().Handle(), R.Left, R.Top, SRCCOPY);
}

void RestoreFrom(TBitmap& Patch, TBitmap& To, const TRect& R) {
  BitBlt(To.Canvas().Handle(), R.Left, R.Top, R.Width(), R.Height(), Patch.Canvas().Handle(), 0, 0, SRCCOPY);
}

}  // namespace

void TFrameComposer::SavePatch(const TRect& R) {
  // Recorded even when empty, so that RestorePatch does nothing for a frame lying off the screen.
  FPatchRect = R;
  if (R.Width() <= 0 || R.Height() <= 0) return;
  SaveInto(FPatch, *FScreen, R, false);
  if (Uncovered() != nullptr) SaveInto(FUncoveredPatch, *FUncovered, R, true);
}

void TFrameComposer::RestorePatch() {
  const TRect& R = FPatchRect;
  if (R.Width() <= 0 || R.Height() <= 0) return;
  RestoreFrom(*FPatch, *FScreen, R);
  // The mask goes back with the colours, or pixels the undone frame had covered would still count
  // as drawn.
  if (Uncovered() != nullptr) RestoreFrom(*FUncoveredPatch, *FUncovered, R);
}

// Background is what shows through: the mask opens up again there.
void TFrameComposer::FillWithBackground(const TRect& R) {
  // A fill over the whole screen leaves nothing of a pending frame, so it is dropped undrawn; a
  // smaller one leaves the rest of it visible, so it must be drawn first.
  if (R.Left <= 0 && R.Top <= 0 && R.Right >= FScreen->Width() && R.Bottom >= FScreen->Height()) {
    FWholeFrame = nullptr;
  } else {
    DrawWholeFrame();
  }
  TCanvas& Canvas = FScreen->Canvas();
  Canvas.Brush().SetColor(FBackground.Brush);
  // R may reach past the screen, as a frame's rectangle comes here unclipped; GDI limits the fill
  // to the bitmap.
  Canvas.FillRect(R);
  if (Uncovered() != nullptr)
    PatBlt(FUncovered->Canvas().Handle(), R.Left, R.Top, R.Width(), R.Height(), WHITENESS);
}
