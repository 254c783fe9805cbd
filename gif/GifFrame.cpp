/*
 * Sets a frame up around a reference-counted item, resets it, and releases what it holds.
 */
#include "gif/GIFImg.h"

TGIFFrame::TGIFFrame(TGIFImage* AOwner) : FOwner(AOwner) { NewImage(); }

TGIFFrame::~TGIFFrame() {
  ForgetDecoded();
  FBitmap.reset();
  FreeExtensionList(FExtensions);
  TSharedImage::Release(FItem);
}

void TGIFFrame::NewImage() {
  auto* Fresh = new TGIFItem;
  Fresh->Reference();
  TSharedImage::Release(FItem);
  FItem = Fresh;
  GrayScale = false;
  TransparentColor = NoColor;
  // This must follow the colour reset, since it records the current TransparentColor as the one
  // belonging to the index.
  SetTransparentIndex(-1);
  Origin = TGIFOrigin{};
  Interlaced = false;
  LocalColors = false;
  AnimateInterval = 0;
  DisposalMethod = dmNone;
}

void TGIFFrame::SetTransparentIndex(int16_t Index) {
  FTransparentIndex = Index;
  FIndexColor = TransparentColor;
}

// Takes ownership of List; the previous extensions are freed first.
void TGIFFrame::SetExtensions(std::unique_ptr<TExtensionList> List) {
  FreeExtensionList(FExtensions);
  FExtensions = std::move(List);
}
