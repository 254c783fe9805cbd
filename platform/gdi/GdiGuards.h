#pragma once
// Owners of raster-layer resources made inside one operation: a memory
// context, a context's saved state, an object or palette selected for the
// length of a scope, an object deleted at its end.
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Palettes.h"

class TMemoryDC {
 public:
  explicit TMemoryDC(HDC Reference = nullptr) : FDC(CreateCompatibleDC(Reference)) {}
  ~TMemoryDC() {
    if (FDC != nullptr) DeleteDC(FDC);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC Get() const { return FDC; }

 private:
  HDC FDC;
};

class TDisplayDC {
 public:
  TDisplayDC() : FDC(CreateDisplayDC()) {}
  ~TDisplayDC() {
    if (FDC != nullptr) DeleteDC(FDC);
  }
  TDisplayDC(const TDisplayDC&) = delete;
  TDisplayDC& operator=(const TDisplayDC&) = delete;
  HDC Get() const { return FDC; }

 private:
  HDC FDC;
};

// The context's state saved for the guard's life (SaveDC), restored also
// when the scope ends by an exception.
class TSavedDC {
 public:
  explicit TSavedDC(HDC DC) : FDC(DC), FLevel(SaveDC(DC)) {}
  ~TSavedDC() { RestoreDC(FDC, FLevel); }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

 private:
  HDC FDC;
  int FLevel;
};

// Selects Object into DC and selects the previous object back at the end.
class TObjectSelection {
 public:
  TObjectSelection(HDC DC, HGDIOBJ Object) : FDC(DC), FOld(Object != nullptr ? SelectObject(DC, Object) : nullptr) {}
  ~TObjectSelection() {
    if (FOld != nullptr) SelectObject(FDC, FOld);
  }
  TObjectSelection(const TObjectSelection&) = delete;
  TObjectSelection& operator=(const TObjectSelection&) = delete;

 private:
  HDC FDC;
  HGDIOBJ FOld;
};

// A bitmap of our own selected into DC for the guard's life: on the way out
// the context gets its previous bitmap back and ours is deleted. Get() is
// null when there was no bitmap to select.
class TSelectedBitmap {
 public:
  TSelectedBitmap(HDC DC, HBITMAP Bitmap)
      : FDC(DC), FBitmap(Bitmap), FPrevious(Bitmap != nullptr ? SelectObject(DC, Bitmap) : nullptr) {}
  ~TSelectedBitmap() {
    if (FPrevious != nullptr) SelectObject(FDC, FPrevious);
    if (FBitmap != nullptr) DeleteObject(FBitmap);
  }
  TSelectedBitmap(const TSelectedBitmap&) = delete;
  TSelectedBitmap& operator=(const TSelectedBitmap&) = delete;
  HBITMAP Get() const { return FBitmap; }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FPrevious;
};

// Selects and realises Palette (when not null) and selects the previous one back at the end.
class TPaletteSelection {
 public:
  TPaletteSelection(HDC DC, HPALETTE Palette, bool ForceBackground)
      : FDC(DC), FForceBackground(ForceBackground) {
    if (Palette == nullptr) return;
    FOld = SelectPalette(DC, Palette, ForceBackground);
    RealizePalette(DC);
  }
  ~TPaletteSelection() {
    if (FOld != nullptr) SelectPalette(FDC, FOld, FForceBackground);
  }
  TPaletteSelection(const TPaletteSelection&) = delete;
  TPaletteSelection& operator=(const TPaletteSelection&) = delete;

 private:
  HDC FDC;
  bool FForceBackground;
  HPALETTE FOld = nullptr;
};

// Owns one raster-layer object: deleted at the end of the scope (after any
// TSavedDC declared later has selected it out again).
template <class THandle>
class TGdiHandle {
 public:
  TGdiHandle() = default;
  explicit TGdiHandle(THandle Handle) : FHandle(Handle) {}
  ~TGdiHandle() { Reset(); }
  TGdiHandle(TGdiHandle&& Other) noexcept : FHandle(Other.Release()) {}
  TGdiHandle& operator=(TGdiHandle&& Other) noexcept {
    if (this != &Other) {
      Reset();
      FHandle = Other.Release();
    }
    return *this;
  }
  TGdiHandle(const TGdiHandle&) = delete;
  TGdiHandle& operator=(const TGdiHandle&) = delete;

  THandle Get() const { return FHandle; }
  THandle Release() {
    THandle h = FHandle;
    FHandle = nullptr;
    return h;
  }
  void Reset(THandle Handle = nullptr) {
    if (FHandle != nullptr) DeleteObject(FHandle);
    FHandle = Handle;
  }

 private:
  THandle FHandle = nullptr;
};
