#include "animator/ComposeFrame.h"

#include "animator/FrameComposer.h"

// The composer's own from-scratch path, its screen handed over.
std::unique_ptr<TBitmap> ComposeFrame(TGIFImage& Image, int Index, TColor& TransparentColor) {
  TFrameComposer Composer;
  Composer.Compose(Image, Index, 0, TransparentColor);
  return Composer.TakeScreen();
}
