/*
 * Draws a bitmap while leaving out the pixels of one colour. DrawBitmapMasked fills in default
 * sizes and either stretches directly, when no colour is to be left out, or hands over to
 * MaskedStretchBlt. That builds a mask from the colour, combines destination and picture in
 * memory, and copies the finished result back once. Guards own the contexts, bitmaps and palette
 * selections, so an exception midway still releases what was already made.
 */
#include "animator/TransparentDrawing.h"

#include <utility>

#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"

namespace {

[[noreturn]] void CannotMake(const char* What) {
  throw EOutOfResources(std::string("Cannot create the ") + What + " for masked drawing");
}

// A memory context of our own, deleted with its guard.
class TMemoryDC {
 public:
  explicit TMemoryDC(HDC Reference) : FDC(CreateCompatibleDC(Reference)) {
    // Throwing from the constructor means the destructor does not run for this object, so DeleteDC
    // never sees a null handle.
    if (FDC == nullptr) CannotMake("memory device context");
  }
  ~TMemoryDC() { DeleteDC(FDC); }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC Get() const { return FDC; }

 private:
  HDC FDC;
};

// A bitmap selected into a context for the guard's life: on the way out the
// context gets its previous bitmap back and ours is deleted.
class TSelectedBitmap {
 public:
  TSelectedBitmap(HDC DC, HBITMAP Bitmap) : FDC(DC), FBitmap(Bitmap) {
    if (FBitmap == nullptr) CannotMake("bitmap");
    FPrevious = SelectObject(FDC, FBitmap);
  }
  ~TSelectedBitmap() {
    // The previous bitmap goes back first because GDI does not delete a bitmap that is still
    // selected into a context.
    if (FPrevious != nullptr) SelectObject(FDC, FPrevious);
    DeleteObject(FBitmap);
  }
  TSelectedBitmap(const TSelectedBitmap&) = delete;
  TSelectedBitmap& operator=(const TSelectedBitmap&) = delete;

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FPrevious = nullptr;
};

// A palette selected and realised for the guard's life.
class TSelectedPalette {
 public:
  TSelectedPalette(HDC DC, HPALETTE Palette, bool Background, bool RestoreAsBackground)
      : FDC(DC), FRestoreAsBackground(RestoreAsBackground) {
    if (Palette == nullptr) return;
    FPrevious = SelectPalette(FDC, Palette, Background);
    RealizePalette(FDC);
    // Records that a selection took place, so a null palette makes the whole guard do nothing.
    FSelected = true;
  }
  ~TSelectedPalette() {
    if (FSelected) SelectPalette(FDC, FPrevious, FRestoreAsBackground);
  }
  TSelectedPalette(const TSelectedPalette&) = delete;
  TSelectedPalette& operator=(const TSelectedPalette&) = delete;

 private:
  HDC FDC;
  bool FRestoreAsBackground;
  HPALETTE FPrevious = nullptr;
  bool FSelected = false;
};

// The bitmap's canvas stays silent while it serves as a source.
class TDetachedChangeEvent {
 public:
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

TColor PaletteRelativeColor(TColor Color) {
  // System colours are resolved to RGB first, then the top byte is set to 2: 0x00FF8000 becomes
  // 0x02FF8000, which GDI matches against the logical palette.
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
  // One missing source dimension is enough to discard the whole source rectangle, its origin
  // included, and use the full bitmap.
  if (SrcW <= 0 || SrcH <= 0) {
    SrcX = 0;
    SrcY = 0;
    SrcW = Bitmap.Width();
    SrcH = Bitmap.Height();
  }
  const bool Monochrome = Bitmap.Monochrome();
  HDC Dest = Canvas.Handle();
  // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode would AND them
  // together and darken a colour picture.
  if (!Monochrome) SetStretchBltMode(Dest, COLORONCOLOR);
  TCanvas& SourceCanvas = Bitmap.Canvas();
  TDetachedChangeEvent Silence(SourceCanvas);
  if (TransparentColor == NoColor) {
    StretchBlt(Dest, DstX, DstY, DstW, DstH, SourceCanvas.Handle(), SrcX, SrcY, SrcW, SrcH, Canvas.CopyMode());
    return;
  }
  // In a monochrome bitmap white is what gets left out, whichever colour was passed; NoColor has
  // already returned above.
  const COLORREF LeftOut =
      Monochrome ? RGB(255, 255, 255) : static_cast<COLORREF>(ColorToRGB(TransparentColor)) & 0x00FFFFFFu;
  MaskedStretchBlt(Dest, DstX, DstY, DstW, DstH, SourceCanvas.Handle(), SrcX, SrcY, SrcW, SrcH, Bitmap.Palette(),
                   LeftOut);
}

// The memory contexts keep their initial white background and black text,
// which the monochrome-to-colour copies of the mask rely on.
void MaskedStretchBlt(HDC Dest, int DstX, int DstY, int DstW, int DstH, HDC Source, int SrcX, int SrcY,
                      int SrcW, int SrcH, HPALETTE Palette, COLORREF TransparentRGB) {
  if (DstW <= 0 || DstH <= 0 || SrcW <= 0 || SrcH <= 0) return;
  // The contexts are declared before the bitmaps, so they are destroyed after them and each bitmap
  // can still be deselected from a live context.
  TMemoryDC InverseMaskDC(Dest), MaskDC(Dest), WorkDC(Dest), CopyDC(Dest);
  TSelectedBitmap InverseMask(InverseMaskDC.Get(), CreateBitmap(SrcW, SrcH, 1, 1, nullptr));
  TSelectedBitmap Mask(MaskDC.Get(), CreateBitmap(SrcW, SrcH, 1, 1, nullptr));
  TSelectedBitmap Work(WorkDC.Get(), CreateCompatibleBitmap(Dest, DstW, DstH));
  TSelectedBitmap Copy(CopyDC.Get(), CreateCompatibleBitmap(Dest, SrcW, SrcH));

  // Declared in selection order; they put the old palettes back in reverse:
  // work, mask, copy, then the destination.
  TSelectedPalette DestPalette(Dest, Palette, true, true);
  TSelectedPalette CopyPalette(CopyDC.Get(), Palette, false, false);
  TSelectedPalette MaskPalette(MaskDC.Get(), Palette, false, false);
  TSelectedPalette WorkPalette(WorkDC.Get(), Palette, true, true);

  const int MapMode = GetMapMode(Dest);
  SetMapMode(Source, MapMode);
  SetMapMode(CopyDC.Get(), MapMode);

  BitBlt(CopyDC.Get(), 0, 0, SrcW, SrcH, Source, SrcX, SrcY, SRCCOPY);
  // A copy from colour to monochrome turns pixels equal to the source's background colour white
  // and all others black. Setting that background to the transparent colour makes the next BitBlt
  // produce the mask.
  const COLORREF OldBackground =
      SetBkColor(CopyDC.Get(), static_cast<COLORREF>(PaletteRelativeColor(static_cast<TColor>(TransparentRGB))));
  BitBlt(MaskDC.Get(), 0, 0, SrcW, SrcH, CopyDC.Get(), 0, 0, SRCCOPY);
  // Needed before the inverse mask is ANDed into this context: there its white bits take the
  // context's background colour, and any colour but white would tint the picture.
  SetBkColor(CopyDC.Get(), OldBackground);
  BitBlt(InverseMaskDC.Get(), 0, 0, SrcW, SrcH, MaskDC.Get(), 0, 0, NOTSRCCOPY);
  BitBlt(WorkDC.Get(), 0, 0, DstW, DstH, Dest, DstX, DstY, SRCCOPY);
  // White mask bits keep the destination and black ones clear it to 0, opening a hole where the
  // picture will go.
  StretchBlt(WorkDC.Get(), 0, 0, DstW, DstH, MaskDC.Get(), 0, 0, SrcW, SrcH, SRCAND);
  BitBlt(CopyDC.Get(), 0, 0, SrcW, SrcH, InverseMaskDC.Get(), 0, 0, SRCAND);
  // With destination D and picture S, a transparent pixel gives (D AND white) OR (S AND 0) = D,
  // and an opaque one gives (D AND 0) OR (S AND white) = S.
  StretchBlt(WorkDC.Get(), 0, 0, DstW, DstH, CopyDC.Get(), 0, 0, SrcW, SrcH, SRCPAINT);
  // The destination is written in this single copy, so the half-combined steps do not show on it.
  BitBlt(Dest, DstX, DstY, DstW, DstH, WorkDC.Get(), 0, 0, SRCCOPY);
}
