#include "shell/DisplayScreen.h"

#include "animator/GIFCtrl.h"
#include "gif/GIFImg.h"
#include "shell/PictureFit.h"

TDisplayScreen::TDisplayScreen(TComponent* AOwner) : TScrnFrm(AOwner) {
  // The daemon watches input and owns the cursor; the saver's own handlers
  // would take both.
  SetOnShow(nullptr);
  SetOnHide(nullptr);
  SetOnActivate(nullptr);
  SetColor(clBlack);
  GifScr->SetAutoSize(false);
  FitGifScr();
}

void TDisplayScreen::Play(const std::string& FileName) {
  // Read aside first: a failed read must not leave half a picture playing.
  TGIFImage picture;
  picture.LoadFromFile(FileName);
  GifScr->SetImage(&picture);
  GifScr->SetAnimate(true);
  FitGifScr();
}

void TDisplayScreen::Resized() {
  TScrnFrm::Resized();
  if (GifScr != nullptr) FitGifScr();
}

void TDisplayScreen::FitGifScr() {
  const TGIFImage& picture = *GifScr->Image();
  const TPictureFit fit = FitPicture(picture.Width(), picture.Height(), ClientWidth(), ClientHeight());
  GifScr->SetStretch(fit.Scaled);
  GifScr->SetBounds(fit.Bounds.Left, fit.Bounds.Top, fit.Bounds.Width(), fit.Bounds.Height());
}
