/*
 * Draws a bitmap with some of its pixels left out, so that the destination shows through. A
 * monochrome mask of the source rectangle marks those pixels white and the drawn ones black. GDI
 * makes it from a colour, or it is built from palette indices read straight from the bitmap's
 * bits. Both routes end in StretchBltThroughMask, which joins destination and source in memory
 * bitmaps by AND and OR. A caller can also make a mask first and draw through it later with the
 * same source rectangle.
 */
#include "gif/TransparentDrawing.h"

#include <algorithm>
#include <utility>

#include "gif/NoColor.h"
#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/GdiTypes.h"

namespace {

[[noreturn]] void CannotMake(const char* What) {
  throw EOutOfResources(std::string("Cannot create the ") + What + " for masked drawing");
}

// Masked drawing has no way around a missing context or bitmap.
HDC Made(const TMemoryDC& DC) {
  if (DC.Get() == nullptr) CannotMake("memory device context");
  return DC.Get();
}

void Made(const TSelectedBitmap& Bitmap) {
  if (Bitmap.Get() == nullptr) CannotMake("bitmap");
}

// The bitmap's canvas stays silent while it serves as a source.
class TDetachedChangeEvent {
 public:
  // The handler is taken off for the lifetime of this object and put back by the destructor, also
  // when a drawing step throws.
  explicit TDetachedChangeEvent(TCanvas& Canvas) : FCanvas(Canvas), FSaved(Canvas.OnChange()) {
    FCanvas.SetOnChange(nullptr);
  }
  ~TDetachedChangeEvent() { FCanvas.SetOnChange(std::move(FSaved)); }
  TDetachedChangeEvent(const TDetachedChangeEvent&) = delete;
  TDetachedChangeEvent& operator=(const TDetachedChangeEvent&) = delete;

 private:
  TCanvas& FCanvas;
  TNotifyEvent FSaved;
};

}  // namespace

// System colours are resolved first, then the high byte 2 asks GDI for the nearest entry of the
// selected palette. White becomes 0x02FFFFFF, the same value as NoColor, so a result of this
// function can't be told from "no colour" by DrawBitmapMasked.
TColor PaletteRelativeColor(TColor Color) {
  return static_cast<TColor>(0x02000000u | (static_cast<uint32_t>(ColorToRGB(Color)) & 0x00FFFFFFu));
}

void DrawBitmapRectMasked(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, const TRect& Source,
                          TBitmap& Bitmap, TColor TransparentColor) {
  DrawBitmapMasked(Canvas, DstX, DstY, DstW, DstH, Bitmap, TransparentColor, Source.Left, Source.Top,
                   Source.Width(), Source.Height());
}

void DrawBitmapMasked(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, TBitmap& Bitmap,
                      TColor TransparentColor, int SrcX, int SrcY, int SrcW, int SrcH) {
  if (DstW <= 0) DstW = Bitmap.Width();
  if (DstH <= 0) DstH = Bitmap.Height();
  // One non-positive source extent discards the whole rectangle, origin included, in favour of the
  // full bitmap; the destination extents above fall back separately.
  if (SrcW <= 0 || SrcH <= 0) {
    SrcX = 0;
    SrcY = 0;
    SrcW = Bitmap.Width();
    SrcH = Bitmap.Height();
  }
  const bool Monochrome = Bitmap.Monochrome();
  HDC Dest = Canvas.Handle();
  // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them, so
  // colours aren't altered by their neighbours.
  if (!Monochrome) SetStretchBltMode(Dest, COLORONCOLOR);
  TCanvas& SourceCanvas = Bitmap.Canvas();
  TDetachedChangeEvent Silence(SourceCanvas);
  // With nothing to leave out a plain stretch is enough, and this is the path that honours the
  // canvas's CopyMode; the masked path uses its own raster operations.
  if (TransparentColor == NoColor) {
    StretchBlt(Dest, DstX, DstY, DstW, DstH, SourceCanvas.Handle(), SrcX, SrcY, SrcW, SrcH, Canvas.CopyMode());
    return;
  }
  // A monochrome bitmap leaves out its white pixels whatever colour was passed. For others the
  // flag byte is stripped, leaving a plain RGB value.
  const COLORREF LeftOut =
      Monochrome ? RGB(255, 255, 255) : static_cast<COLORREF>(ColorToRGB(TransparentColor)) & 0x00FFFFFFu;
  MaskedStretchBlt(Dest, DstX, DstY, DstW, DstH, SourceCanvas.Handle(), SrcX, SrcY, SrcW, SrcH, Bitmap.Palette(),
                   LeftOut);
}

namespace {

// The leftmost pixel sits in the highest bits of a byte. At X = 5, a 4-bit row gives the low half
// of byte 2; at X = 10, a 1-bit row gives bit 5 of byte 1.
uint32_t IndexAt(const uint8_t* Row, int X, int BitsPixel) {
  switch (BitsPixel) {
    case 8: return Row[X];
    case 4: return X % 2 == 0 ? Row[X / 2] >> 4 : Row[X / 2] & 15u;
    default: return (Row[X / 8] >> (7 - X % 8)) & 1u;
  }
}

// Black means "draw", so an untouched mask leaves nothing out.
std::unique_ptr<TBitmap> BlankMask(int Width, int Height) {
  auto Mask = std::make_unique<TBitmap>();
  Mask->SetMonochrome(true);
  Mask->SetSize(Width, Height);
  Mask->Canvas().Brush().SetColor(clBlack);
  Mask->Canvas().FillRect(Rect(0, 0, Width, Height));
  return Mask;
}

// The colour-to-monochrome copy: pixels of the context's background colour
// become white in the mask, all others black.
void MakeColorMaskIn(HDC MaskDC, HDC Reference, HDC Source, int SrcX, int SrcY, int SrcW, int SrcH,
                     HPALETTE Palette, COLORREF TransparentRGB) {
  TMemoryDC CopyDC(Reference);
  TSelectedBitmap Copy(Made(CopyDC), CreateCompatibleBitmap(Reference, SrcW, SrcH));
  Made(Copy);
  TPaletteSelection CopyPalette(CopyDC.Get(), Palette, false);
  TPaletteSelection MaskPalette(MaskDC, Palette, false);
  const int MapMode = GetMapMode(Reference);
  SetMapMode(Source, MapMode);
  SetMapMode(CopyDC.Get(), MapMode);
  BitBlt(CopyDC.Get(), 0, 0, SrcW, SrcH, Source, SrcX, SrcY, SRCCOPY);
  // A colour-to-monochrome blit compares against the background colour of its source context, here
  // CopyDC. It is set after the copy above because a monochrome Source is expanded with CopyDC's
  // background, which must still be white then.
  const COLORREF OldBackground =
      SetBkColor(CopyDC.Get(), static_cast<COLORREF>(PaletteRelativeColor(static_cast<TColor>(TransparentRGB))));
  BitBlt(MaskDC, 0, 0, SrcW, SrcH, CopyDC.Get(), 0, 0, SRCCOPY);
  SetBkColor(CopyDC.Get(), OldBackground);
}

}  // namespace

// Matching by index keeps two palette entries of the same colour apart, which a colour mask can't
// do.
std::unique_ptr<TBitmap> MakeIndexMask(TBitmap& Bitmap, int Index, int SrcX, int SrcY, int SrcW, int SrcH) {
  auto Mask = BlankMask(SrcW, SrcH);
  TBitmapView Source, Target;
  if (!GetBitmapView(Bitmap.Handle(), Source) || !GetBitmapView(Mask->Handle(), Target)) return Mask;
  // An index the depth can't hold matches no pixel, such as 16 in a 4-bit bitmap, so the all-black
  // mask is returned and the bitmap is drawn whole.
  if (Source.BitsPixel > 8 || Index < 0 || static_cast<uint32_t>(Index) >= (1u << Source.BitsPixel)) return Mask;
  // Clips to the columns that exist in the bitmap; mask pixels outside them stay black. With SrcX
  // = -3, SrcW = 10 and a width of 5, X runs from 3 to 7 and reads columns 0 to 4.
  const int Left = std::max(0, -SrcX), Right = std::min(SrcW, Source.Width - SrcX);
  for (int Y = std::max(0, -SrcY); Y < std::min(SrcH, Source.Height - SrcY); ++Y) {
    const uint8_t* Row = Source.Row(SrcY + Y);
    uint8_t* Bits = Target.Row(Y);
    for (int X = Left; X < Right; ++X)
      if (IndexAt(Row, SrcX + X, Source.BitsPixel) == static_cast<uint32_t>(Index))
        Bits[X / 8] |= static_cast<uint8_t>(0x80u >> (X % 8));
  }
  return Mask;
}

std::unique_ptr<TBitmap> MakeColorMask(TCanvas& Reference, TBitmap& Bitmap, COLORREF TransparentRGB, int SrcX,
                                       int SrcY, int SrcW, int SrcH) {
  auto Mask = BlankMask(SrcW, SrcH);
  TDetachedChangeEvent Silence(Bitmap.Canvas());
  MakeColorMaskIn(Mask->Canvas().Handle(), Reference.Handle(), Bitmap.Canvas().Handle(), SrcX, SrcY, SrcW, SrcH,
                  Bitmap.Palette(), Bitmap.Monochrome() ? RGB(255, 255, 255) : TransparentRGB);
  return Mask;
}

// Mask pixel (0, 0) belongs to source pixel (SrcX, SrcY), so the mask has to be made for the same
// rectangle. If the source extents fall back to the full bitmap, the mask must cover it all.
void DrawBitmapThroughMask(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, TBitmap& Bitmap, int SrcX,
                           int SrcY, int SrcW, int SrcH, TBitmap& Mask) {
  if (DstW <= 0) DstW = Bitmap.Width();
  if (DstH <= 0) DstH = Bitmap.Height();
  if (SrcW <= 0 || SrcH <= 0) {
    SrcX = 0;
    SrcY = 0;
    SrcW = Bitmap.Width();
    SrcH = Bitmap.Height();
  }
  HDC Dest = Canvas.Handle();
  if (!Bitmap.Monochrome()) SetStretchBltMode(Dest, COLORONCOLOR);
  TCanvas& SourceCanvas = Bitmap.Canvas();
  TDetachedChangeEvent Silence(SourceCanvas);
  StretchBltThroughMask(Dest, DstX, DstY, DstW, DstH, SourceCanvas.Handle(), SrcX, SrcY, SrcW, SrcH,
                        Bitmap.Palette(), Mask.Canvas().Handle());
}

void DrawBitmapRectMaskedByIndex(TCanvas& Canvas, int DstX, int DstY, int DstW, int DstH, const TRect& Source,
                                 TBitmap& Bitmap, int Index) {
  int SrcX = Source.Left, SrcY = Source.Top, SrcW = Source.Width(), SrcH = Source.Height();
  // The fallback is settled here, before the mask is made, so that mask and drawing use the same
  // rectangle.
  if (SrcW <= 0 || SrcH <= 0) {
    SrcX = 0;
    SrcY = 0;
    SrcW = Bitmap.Width();
    SrcH = Bitmap.Height();
  }
  if (SrcW <= 0 || SrcH <= 0) return;
  const std::unique_ptr<TBitmap> Mask = MakeIndexMask(Bitmap, Index, SrcX, SrcY, SrcW, SrcH);
  DrawBitmapThroughMask(Canvas, DstX, DstY, DstW, DstH, Bitmap, SrcX, SrcY, SrcW, SrcH, *Mask);
}

// The memory contexts keep their initial white background and black text,
// which the monochrome-to-colour copies of the mask rely on.
void MaskedStretchBlt(HDC Dest, int DstX, int DstY, int DstW, int DstH, HDC Source, int SrcX, int SrcY,
                      int SrcW, int SrcH, HPALETTE Palette, COLORREF TransparentRGB) {
  if (DstW <= 0 || DstH <= 0 || SrcW <= 0 || SrcH <= 0) return;
  TMemoryDC MaskDC(Dest);
  TSelectedBitmap Mask(Made(MaskDC), CreateBitmap(SrcW, SrcH, 1, 1, nullptr));
  Made(Mask);
  // The mask is made at source size; scaling is left to the next call, which stretches mask and
  // picture alike.
  MakeColorMaskIn(MaskDC.Get(), Dest, Source, SrcX, SrcY, SrcW, SrcH, Palette, TransparentRGB);
  StretchBltThroughMask(Dest, DstX, DstY, DstW, DstH, Source, SrcX, SrcY, SrcW, SrcH, Palette, MaskDC.Get());
}

// The destination is written once, at the end.
void StretchBltThroughMask(HDC Dest, int DstX, int DstY, int DstW, int DstH, HDC Source, int SrcX, int SrcY,
                           int SrcW, int SrcH, HPALETTE Palette, HDC MaskDC) {
  if (DstW <= 0 || DstH <= 0 || SrcW <= 0 || SrcH <= 0) return;
  TMemoryDC InverseMaskDC(Dest);
  TSelectedBitmap InverseMask(Made(InverseMaskDC), CreateBitmap(SrcW, SrcH, 1, 1, nullptr));
  Made(InverseMask);
  // Work has the destination's size and collects the result, while Copy and the inverse mask keep
  // the source's size.
  TMemoryDC WorkDC(Dest);
  TSelectedBitmap Work(Made(WorkDC), CreateCompatibleBitmap(Dest, DstW, DstH));
  Made(Work);
  TMemoryDC CopyDC(Dest);
  TSelectedBitmap Copy(Made(CopyDC), CreateCompatibleBitmap(Dest, SrcW, SrcH));
  Made(Copy);

  // Declared in selection order; they put the old palettes back in reverse.
  TPaletteSelection DestPalette(Dest, Palette, true);
  TPaletteSelection CopyPalette(CopyDC.Get(), Palette, false);
  TPaletteSelection WorkPalette(WorkDC.Get(), Palette, true);

  const int MapMode = GetMapMode(Dest);
  SetMapMode(Source, MapMode);
  SetMapMode(CopyDC.Get(), MapMode);

  BitBlt(CopyDC.Get(), 0, 0, SrcW, SrcH, Source, SrcX, SrcY, SRCCOPY);
  // White now marks the pixels to draw, ready to blacken the others in Copy.
  BitBlt(InverseMaskDC.Get(), 0, 0, SrcW, SrcH, MaskDC, 0, 0, NOTSRCCOPY);
  BitBlt(WorkDC.Get(), 0, 0, DstW, DstH, Dest, DstX, DstY, SRCCOPY);
  // AND keeps the destination under white mask pixels and clears it to black where the picture
  // will go.
  StretchBlt(WorkDC.Get(), 0, 0, DstW, DstH, MaskDC, 0, 0, SrcW, SrcH, SRCAND);
  BitBlt(CopyDC.Get(), 0, 0, SrcW, SrcH, InverseMaskDC.Get(), 0, 0, SRCAND);
  // One side of the OR is black at each unscaled pixel. With destination 0x203040 and source
  // 0x0000FF, a drawn pixel gives 0 OR 0x0000FF, and a left-out one gives 0x203040 OR 0. Both ANDs
  // must therefore come first.
  StretchBlt(WorkDC.Get(), 0, 0, DstW, DstH, CopyDC.Get(), 0, 0, SrcW, SrcH, SRCPAINT);
  BitBlt(Dest, DstX, DstY, DstW, DstH, WorkDC.Get(), 0, 0, SRCCOPY);
}
