#include "animator/LogicalScreen.h"

#include <algorithm>

#include "animator/TransparentDrawing.h"

TScreenPalette::TScreenPalette(TCanvas& Canvas, HPALETTE Palette) {
  if (Palette == nullptr) return;
  FDC = Canvas.Handle();
  FPrevious = SelectPalette(FDC, Palette, false);
  RealizePalette(FDC);
}

TScreenPalette::~TScreenPalette() {
  if (FDC != nullptr) SelectPalette(FDC, FPrevious, false);
}

TScreenBackground ChooseScreenBackground(TGIFImage& Image, TCanvas& Canvas) {
  const int Index = Image.FrameIndex() >= 0 && Image.FrameIndex() < Image.Count() ? Image.FrameIndex() : 0;
  const TGIFFrame* Deciding = Image.Frames(Index);
  TScreenBackground Background;
  if (Deciding->TransparentColor != NoColor) {
    const COLORREF Wanted = static_cast<COLORREF>(ColorToRGB(Deciding->TransparentColor)) & 0x00FFFFFFu;
    Background.Transparent = static_cast<TColor>(GetNearestColor(Canvas.Handle(), Wanted));
    Background.Brush = PaletteRelativeColor(Background.Transparent);
  } else if (Image.BackgroundColor() != NoColor && Image.Transparent()) {
    Background.Brush = PaletteRelativeColor(Image.BackgroundColor());
  } else {
    Background.Brush = PaletteRelativeColor(clWindow);
  }
  return Background;
}

TRect FrameRect(TGIFFrame& Frame) {
  return Bounds(Frame.Origin.X, Frame.Origin.Y, Frame.Width(), Frame.Height());
}

bool IsFullScreenClearing(TGIFFrame& Frame, const TGIFImage& Image) {
  return Frame.DisposalMethod == dmRestoreBackground && Frame.Width() == Image.ScreenWidth() &&
         Frame.Height() == Image.ScreenHeight();
}

int ClearingStart(TGIFImage& Image, int Last) {
  int Start = std::max(0, Last - 1);
  while (Start > 0 && !IsFullScreenClearing(*Image.Frames(Start), Image)) --Start;
  return Start;
}

void DrawScreenFrame(TCanvas& Canvas, TGIFFrame& Frame) { Frame.DrawFrame(Canvas, FrameRect(Frame), true); }

int LastComposedFrame(const TGIFImage& Image, int Index) { return std::max(0, std::min(Index, Image.Count() - 1)); }
