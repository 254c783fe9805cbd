#include "animator/ComposeFrame.h"

#include "animator/LogicalScreen.h"

std::unique_ptr<TBitmap> ComposeFrame(TGIFImage& Image, int Index, TColor& TransparentColor) {
  auto Screen = std::make_unique<TBitmap>();
  Screen->SetSize(Image.ScreenWidth(), Image.ScreenHeight());
  TCanvas& Canvas = Screen->Canvas();
  TScreenPalette Palette(Canvas, Image.Palette());

  const TScreenBackground Background = ChooseScreenBackground(Image, Canvas);
  if (Background.Transparent != NoColor) TransparentColor = Background.Transparent;
  Canvas.Brush().SetColor(Background.Brush);
  Canvas.FillRect(Rect(0, 0, Screen->Width(), Screen->Height()));

  const int Last = LastComposedFrame(Image, Index);
  const int Start = ClearingStart(Image, Last);
  for (int I = Start; I < Last; ++I) {
    TGIFFrame& Frame = *Image.Frames(I);
    switch (Frame.DisposalMethod) {
      case dmNone:
      case dmLeave: DrawScreenFrame(Canvas, Frame); break;
      case dmRestoreBackground:
        // At Start the screen is background already.
        if (I > Start) Canvas.FillRect(FrameRect(Frame));
        break;
      default: break;
    }
  }
  DrawScreenFrame(Canvas, *Image.Frames(Last));
  return Screen;
}
