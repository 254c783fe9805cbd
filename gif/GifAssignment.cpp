#include <algorithm>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/Icon.h"
#include "platform/classes/Metafile.h"
#include "platform/gdi/Palettes.h"

// Magenta is the background a drawn graphic gets; for icons and metafiles it
// then becomes the frame's transparent colour.
constexpr TColor DrawnGraphicBackground = 0xFF00FF;

void TGIFImage::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    NewImage();
    Changed();
  } else if (auto* Image = dynamic_cast<TGIFImage*>(Source)) {
    if (Image != this) AssignFromImage(*Image);
  } else if (auto* Frame = dynamic_cast<TGIFFrame*>(Source)) {
    AssignFromFrame(*Frame);
  } else if (auto* Picture = dynamic_cast<TBitmap*>(Source)) {
    NewImage();
    AddFrame(Picture);
    Changed();
  } else {
    TGraphic::Assign(Source);
  }
}

// The copy shares the source's data and items; each frame keeps the
// source's choice of local or global colours, the global table being shared.
void TGIFImage::AssignFromImage(TGIFImage& Source) {
  TakeData(Source.FData);
  FVersion = Source.FVersion;
  FBackgroundColor = Source.FBackgroundColor;
  ClearFrames();
  for (const auto& SourceFrame : Source.FFrames) {
    auto Frame = std::make_unique<TGIFFrame>(this);
    Frame->Assign(SourceFrame.get());
    Frame->LocalColors = SourceFrame->LocalColors;
    FFrames.push_back(std::move(Frame));
  }
  FScreenWidth = Source.FScreenWidth;
  FScreenHeight = Source.FScreenHeight;
  FFrameIndex = Source.FFrameIndex;
  Changed();
}

// A frame of this very image is taken out of the list first, so clearing
// the frames does not destroy the source while it is being copied.
void TGIFImage::AssignFromFrame(TGIFFrame& Source) {
  std::unique_ptr<TGIFFrame> Kept;
  if (Source.Owner() == this) {
    auto It = std::find_if(FFrames.begin(), FFrames.end(), [&](const auto& F) { return F.get() == &Source; });
    if (It != FFrames.end()) {
      Kept = std::move(*It);
      FFrames.erase(It);
    }
  }
  const TGIFData* SourceData = Source.Owner() != nullptr ? Source.Owner()->Data() : nullptr;
  TGIFData Copied;
  if (SourceData != nullptr) {
    Copied.AspectRatio = SourceData->AspectRatio;
    Copied.BitsPerPixel = SourceData->BitsPerPixel;
    Copied.ColorResBits = SourceData->ColorResBits;
    Copied.ColorMap = SourceData->ColorMap;
  }
  NewImage();
  FData->AspectRatio = Copied.AspectRatio;
  FData->BitsPerPixel = Copied.BitsPerPixel;
  FData->ColorResBits = Copied.ColorResBits;
  FData->ColorMap = Copied.ColorMap;
  FFrames.push_back(std::make_unique<TGIFFrame>(this));
  FFrameIndex = static_cast<int16_t>(Count() - 1);
  FFrames.back()->Assign(&Source);
  if (FVersion == gvUnknown) FVersion = gv87a;
  Changed();
}

void TGIFImage::AssignTo(TPersistent* Dest) {
  if (auto* Image = dynamic_cast<TGIFImage*>(Dest)) {
    Image->Assign(this);
  } else if (auto* Graphic = dynamic_cast<TGraphic*>(Dest)) {
    if (Empty())
      Graphic->Assign(nullptr);
    else if (FFrameIndex >= 0)
      Frames(FFrameIndex)->AssignTo(Dest);
    else
      Graphic->Assign(GetBitmap());
  } else {
    TGraphic::AssignTo(Dest);
  }
}

void TGIFFrame::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    NewImage();
    DropDecoded();
  } else if (auto* Frame = dynamic_cast<TGIFFrame*>(Source)) {
    if (Frame != this) AssignFromFrame(*Frame);
  } else if (auto* Image = dynamic_cast<TGIFImage*>(Source)) {
    if (Image->Count() == 0)
      Assign(nullptr);
    else
      Assign(Image->Frames(Image->FrameIndex() >= 0 ? Image->FrameIndex() : 0));
    return;
  } else if (auto* Graphic = dynamic_cast<TGraphic*>(Source)) {
    if (Graphic->Empty()) {
      Assign(nullptr);
      return;
    }
    AssignFromGraphic(*Graphic);
  } else {
    TPersistent::Assign(Source);
    return;
  }
  if (FOwner != nullptr) FOwner->UpdateScreenSize();
}

// The item is shared, the bitmap (when there is one) copied; without a
// bitmap the copy decodes from the shared item when it is needed.
void TGIFFrame::AssignFromFrame(TGIFFrame& Source) {
  Source.FItem->Reference();
  TSharedImage::Release(FItem);
  FItem = Source.FItem;
  LocalColors = FOwner == Source.FOwner ? Source.LocalColors : true;
  Origin = Source.Origin;
  Interlaced = Source.Interlaced;
  if (Source.FBitmap) {
    NewBitmap();
    FBitmap->Assign(Source.FBitmap.get());
    // A copy of pixels decoded from the shared item counts as decoded too.
    if (Source.FDecodedPixels > 0 && !FBitmap->Empty()) CountDecoded();
  } else {
    DropDecoded();
  }
  TransparentColor = Source.TransparentColor;
  FTransparentIndex = Source.FTransparentIndex;
  FIndexColor = Source.FIndexColor;
  AnimateInterval = Source.AnimateInterval;
  DisposalMethod = Source.DisposalMethod;
  GrayScale = Source.GrayScale;
  const TStringList* SourceComment = Source.FindComment(false);
  if (SourceComment != nullptr && SourceComment->Count() > 0) SetComment(*SourceComment);
  CopyApplicationExtensions(Source);
}

// The frame gets a new item without data (encoded when written) and a
// bitmap of the graphic. What the bitmap will not take is drawn onto it.
void TGIFFrame::AssignFromGraphic(TGraphic& Source) {
  NewImage();
  NewBitmap();
  try {
    FBitmap->Assign(&Source);
  } catch (const Exception&) {
    TCanvas& Canvas = FBitmap->Canvas();
    Canvas.Brush().SetColor(DrawnGraphicBackground);
    FBitmap->SetWidth(Source.Width());
    FBitmap->SetHeight(Source.Height());
    Canvas.FillRect(TRect{0, 0, Source.Width(), Source.Height()});
    Canvas.Draw(0, 0, &Source);
  }
  if (dynamic_cast<TIcon*>(&Source) != nullptr || dynamic_cast<TMetafile*>(&Source) != nullptr) {
    TCanvas& Canvas = FBitmap->Canvas();
    const COLORREF Shown = GetNearestColor(Canvas.Handle(), static_cast<COLORREF>(ColorToRGB(Canvas.Brush().Color())));
    TransparentColor = static_cast<TColor>(Shown);
  }
}

void TGIFFrame::AssignTo(TPersistent* Dest) {
  if (dynamic_cast<TGIFFrame*>(Dest) != nullptr || dynamic_cast<TGIFImage*>(Dest) != nullptr) {
    Dest->Assign(this);
  } else if (auto* Graphic = dynamic_cast<TGraphic*>(Dest)) {
    Graphic->Assign(GetBitmap());
  } else {
    TPersistent::AssignTo(Dest);
  }
}
