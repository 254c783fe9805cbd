#include <algorithm>

#include "gif/TransparentDrawing.h"
#include "gif/DecodeBound.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"
#include "platform/kernel/ScopeGuards.h"

void TGIFFrame::NewBitmap() {
  ForgetDecoded();
  FBitmap.reset();
  FBitmap = std::make_unique<TBitmap>();
}

void TGIFFrame::CountDecoded() {
  FDecodedPixels = static_cast<uint64_t>(FBitmap->Width()) * static_cast<uint64_t>(FBitmap->Height());
  if (FOwner != nullptr) {
    FOwner->FKeptPixels += FDecodedPixels;
    FDecodedAt = ++FOwner->FDecodeCount;
  }
}

void TGIFFrame::ForgetDecoded() {
  if (FOwner != nullptr) FOwner->FKeptPixels -= FDecodedPixels;
  FDecodedPixels = 0;
}

void TGIFFrame::DropDecoded() {
  ForgetDecoded();
  FBitmap.reset();
}

// A bitmap left empty (never decoded, cancelled, or data without pixels)
// tries again at every call. A failed decode leaves an empty bitmap, never a
// half-loaded one. A frame of width or height 0 is still decoded, for its
// errors, but has no pixels to load: its bitmap stays empty.
TBitmap* TGIFFrame::GetBitmap() {
  if (FBitmap && !FBitmap->Empty()) return FBitmap.get();
  NewBitmap();
  if (!FItem->ImageData) return FBitmap.get();
  try {
    TUndoOnFailure emptyAgain([this] { NewBitmap(); });
    DecodeIntoBitmap(*FBitmap);
    if (!FBitmap->Empty()) CountDecoded();
  } catch (const EAbort&) {
  }
  return FBitmap.get();
}

// A frame not decoded yet has the size its image descriptor gives: asking
// for it decodes nothing, so a picture of many frames is laid out and its
// first frame shown without the others being decoded. A descriptor without
// area gives an empty bitmap, of size 0 both ways.
bool TGIFFrame::SizedByDescriptor() const {
  return (!FBitmap || FBitmap->Empty()) && FItem->ImageData && FItem->Width > 0 && FItem->Height > 0;
}

uint16_t TGIFFrame::Width() {
  if (SizedByDescriptor()) return FItem->Width;
  return FBitmap ? static_cast<uint16_t>(FBitmap->Width()) : 0;
}

uint16_t TGIFFrame::Height() {
  if (SizedByDescriptor()) return FItem->Height;
  return FBitmap ? static_cast<uint16_t>(FBitmap->Height()) : 0;
}

bool TGIFFrame::MasksByIndex() {
  TBitmap* Picture = GetBitmap();
  return TransparentIndex() >= 0 && !Picture->Empty() && !Picture->Monochrome() && Picture->BitsPerPixel() <= 8;
}

void TGIFFrame::DrawFrame(TCanvas& ACanvas, const TRect& ARect, bool Transparent) {
  TBitmap* Picture = GetBitmap();
  const TRect Whole{0, 0, Picture->Width(), Picture->Height()};
  if (Transparent && MasksByIndex()) {
    DrawBitmapRectMaskedByIndex(ACanvas, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), Whole, *Picture,
                                TransparentIndex());
  } else if (TransparentColor != NoColor && Transparent) {
    DrawBitmapRectMasked(ACanvas, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), Whole, *Picture,
                         TransparentColor);
  } else {
    ACanvas.StretchDraw(ARect, Picture);
  }
}

TGIFFrame* TGIFImage::CurrentOrFirstFrame() const {
  const int Index = FFrameIndex >= 0 && FFrameIndex < Count() ? FFrameIndex : 0;
  return FFrames[static_cast<size_t>(Index)].get();
}

// Only the current frame is drawn, alone; composing belongs to the animator.
void TGIFImage::Draw(TCanvas& ACanvas, const TRect& Rect) {
  if (FFrameIndex >= 0) Frames(FFrameIndex)->DrawFrame(ACanvas, Rect, Transparent());
}

bool TGIFImage::Empty() const {
  if (FFrames.empty()) return true;
  const TGIFFrame* Frame = Frames(FFrameIndex > 0 ? FFrameIndex : 0);
  if (Frame->Bitmap() != nullptr) return false;
  const auto& ImageData = Frame->Item()->ImageData;
  return !ImageData || ImageData->Size() == 0;
}

int TGIFImage::Height() const {
  if (Empty() || FFrameIndex < 0 || FFrameIndex >= Count()) return 0;
  return FFrames[static_cast<size_t>(FFrameIndex)]->GetBitmap()->Height();
}

int TGIFImage::Width() const {
  if (Empty() || FFrameIndex < 0 || FFrameIndex >= Count()) return 0;
  return FFrames[static_cast<size_t>(FFrameIndex)]->GetBitmap()->Width();
}

// An image without frames becomes one of a single empty frame, so callers
// always get a bitmap owned by a frame.
TBitmap* TGIFImage::GetBitmap() {
  if (!FFrames.empty()) return CurrentOrFirstFrame()->GetBitmap();
  FFrameIndex = 0;
  TBitmap Empty;
  Assign(&Empty);
  return CurrentOrFirstFrame()->GetBitmap();
}

HPALETTE TGIFImage::Palette() const {
  if (FFrames.empty()) return nullptr;
  return CurrentOrFirstFrame()->GetBitmap()->Palette();
}

bool TGIFImage::Transparent() const {
  for (const auto& Frame : FFrames)
    if (Frame->HasTransparency()) return true;
  return false;
}

// An animation played in a loop asks for its frames in turn, each next
// wanted a whole loop later; letting go of the bitmap decoded last keeps a
// steady set of frames that fit the limit, so each loop decodes only the
// frames beyond them. Letting go of the oldest would let go of every frame
// just before it is wanted again: one frame over the limit, and every frame
// of every loop would be decoded afresh.
void TGIFImage::MakeRoomForDecoded(const TGIFFrame& Frame, uint64_t Pixels) {
  const uint64_t Bound = GIFPixelBound();
  const uint64_t Limit = KeptDecodedPixelLimit();
  const uint64_t Keep = Bound == 0 ? Limit : (Limit == 0 ? Bound : std::min(Bound, Limit));
  if (Keep == 0) return;
  const TGIFFrame* Current = FFrames.empty() ? nullptr : CurrentOrFirstFrame();
  while (FKeptPixels + Pixels > Keep) {
    TGIFFrame* Latest = nullptr;
    for (const auto& Other : FFrames)
      if (Other.get() != &Frame && Other.get() != Current && Other->FDecodedPixels > 0 &&
          (Latest == nullptr || Other->FDecodedAt > Latest->FDecodedAt))
        Latest = Other.get();
    if (Latest == nullptr) break;
    Latest->DropDecoded();
  }
  if (Bound != 0 && FKeptPixels + Pixels > Bound) GIFError(LoadStr(StringId::ImageTooLarge));
}
