/*
 * Composes GIF frames onto a logical screen bitmap. A caller picks the fill with
 * ChooseScreenBackground, finds with ClearingStart the earliest frame that still matters, and
 * draws frames in order with DrawScreenFrame. An optional monochrome mask runs alongside:
 * ResetUncovered whitens it, and each frame drawn blackens the pixels it covers.
 */
#include "animator/LogicalScreen.h"

#include <algorithm>

#include "gif/TransparentDrawing.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Palettes.h"

TScreenPalette::TScreenPalette(TCanvas& Canvas, HPALETTE Palette) {
  // Without a palette FDC stays null, which is how the destructor knows there is nothing to put
  // back.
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
    // GetNearestColor gives the colour the device would really show, so the transparent colour
    // matches the pixels the brush leaves on the screen.
    Background.Transparent = static_cast<TColor>(GetNearestColor(Canvas.Handle(), Wanted));
    Background.Brush = PaletteRelativeColor(Background.Transparent);
  } else if (Image.BackgroundColor() != NoColor && Image.Transparent()) {
    Background.Brush = PaletteRelativeColor(Image.BackgroundColor());
  } else {
    Background.Brush = PaletteRelativeColor(clWindow);
  }
  Background.SeeThrough = Deciding->HasTransparency();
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
  // For Last = 5 the frames 4, 3, 2 and 1 are tested in turn and the first that clears wins. For
  // Last = 0 or 1 the loop does not run and the result is 0.
  int Start = std::max(0, Last - 1);
  while (Start > 0 && !IsFullScreenClearing(*Image.Frames(Start), Image)) --Start;
  return Start;
}

namespace {

TRect ClippedTo(const TRect& R, int Width, int Height) {
  const TRect Clipped{std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Width), std::min(R.Bottom, Height)};
  // A frame at x = 120 on a screen 100 wide gives Left 120 and Right 100; such reversed or empty
  // results become the zero rectangle, so callers need to test only the width.
  if (Clipped.Right <= Clipped.Left || Clipped.Bottom <= Clipped.Top) return TRect{};
  return Clipped;
}

void Cover(TBitmap* Uncovered, const TRect& R) {
  if (Uncovered != nullptr) PatBlt(Uncovered->Canvas().Handle(), R.Left, R.Top, R.Width(), R.Height(), BLACKNESS);
}

}  // namespace

// Only the part inside the screen is masked: a frame far larger than the
// screen costs what the screen holds.
void DrawScreenFrame(TBitmap& Screen, TBitmap* Uncovered, TGIFFrame& Frame) {
  const TRect Whole = FrameRect(Frame);
  const TRect Part = ClippedTo(Whole, Screen.Width(), Screen.Height());
  if (Part.Width() <= 0) return;
  TCanvas& Canvas = Screen.Canvas();
  TBitmap& Picture = *Frame.GetBitmap();
  const bool ByIndex = Frame.MasksByIndex();
  if (!ByIndex && Frame.TransparentColor == NoColor) {
    Canvas.StretchDraw(Whole, &Picture);
    Cover(Uncovered, Part);
    return;
  }
  // A frame whose origin is -10, 5 has its visible part at 0, 5, so reading starts at column 10,
  // row 0 of the picture.
  const int SrcX = Part.Left - Whole.Left, SrcY = Part.Top - Whole.Top;
  const std::unique_ptr<TBitmap> Mask =
      ByIndex ? MakeIndexMask(Picture, Frame.TransparentIndex(), SrcX, SrcY, Part.Width(), Part.Height())
              : MakeColorMask(Canvas, Picture, static_cast<COLORREF>(ColorToRGB(Frame.TransparentColor)) & 0x00FFFFFFu,
                              SrcX, SrcY, Part.Width(), Part.Height());
  DrawBitmapThroughMask(Canvas, Part.Left, Part.Top, Part.Width(), Part.Height(), Picture, SrcX, SrcY,
                        Part.Width(), Part.Height(), *Mask);
  // The mask is white at transparent pixels and black at drawn ones. ANDing it in leaves white
  // only where neither this frame nor an earlier one has drawn.
  if (Uncovered != nullptr)
    BitBlt(Uncovered->Canvas().Handle(), Part.Left, Part.Top, Part.Width(), Part.Height(), Mask->Canvas().Handle(), 0,
           0, SRCAND);
}

void ResetUncovered(TBitmap& Mask, int Width, int Height) {
  if (!Mask.Monochrome() || Mask.Width() != Width || Mask.Height() != Height) {
    Mask.Assign(nullptr);
    Mask.SetMonochrome(true);
    Mask.SetSize(Width, Height);
  }
  PatBlt(Mask.Canvas().Handle(), 0, 0, Width, Height, WHITENESS);
}

int LastComposedFrame(const TGIFImage& Image, int Index) { return std::max(0, std::min(Index, Image.Count() - 1)); }
