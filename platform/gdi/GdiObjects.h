#pragma once
// The objects behind the handles of GdiTypes.h. Only the raster layer's own
// sources include this.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/ClipRegion.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/GlyphSource.h"
#include "platform/gdi/Text.h"

class TBitmapObject final : public TGdiBitmap {
 public:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FBitsPixel = 0;
  ptrdiff_t FStride = 0;
  uint8_t* FTop = nullptr;
  std::vector<uint8_t> FStorage;
  std::shared_ptr<void> FForeignPixels;  // holds memory another layer provided, instead of FStorage
  std::vector<RGBQUAD> FColors;  // 2^bits entries for 1, 4 and 8 bits
  bool FMonochrome = false;      // a device monochrome bitmap
  bool FDIBSection = false;
  bool FStock = false;
  // Run once before the next access through a context (SetBitmapAccessHook).
  std::function<void(const RECT& Area)> FAccessHook;

  uint8_t* Row(int32_t Y) const { return FTop + Y * FStride; }
  bool IsPalettised() const { return FBitsPixel <= 8; }
  RECT Bounds() const { return MakeRect(0, 0, FWidth, FHeight); }
  size_t RowBytes() const { return static_cast<size_t>(FStride < 0 ? -FStride : FStride); }
};

class TPaletteObject final : public TGdiPalette {
 public:
  std::vector<PALETTEENTRY> FEntries;
  std::vector<RGBQUAD> FQuads;  // the entries as a colour table, for searches
  bool FStock = false;

  void SetEntries(std::vector<PALETTEENTRY> Entries);
};

class TBrushObject final : public TGdiBrush {
 public:
  LOGBRUSH FLog;
  bool FStock = false;
};

class TPenObject final : public TGdiPen {
 public:
  LOGPEN FLog;
  bool FStock = false;
};

class TFontObject final : public TGdiFont {
 public:
  LOGFONT FLog;
  bool FStock = false;

  // The face, reopened when the glyph source has changed since.
  TGlyphFace& Face();
  const TFaceMetrics& Metrics();
  const TGlyphBitmap& Glyph(char32_t Code);

 private:
  void Open();

  std::unique_ptr<TGlyphFace> FFace;
  uint64_t FSourceGeneration = 0;
  TFaceMetrics FMetrics;
  std::unordered_map<char32_t, TGlyphBitmap> FGlyphs;
};

enum TDCKind { dkMemory, dkSurface, dkDisplay };

struct TDCState {
  std::shared_ptr<TBitmapObject> Bitmap;  // memory contexts only
  std::shared_ptr<TBrushObject> Brush;
  std::shared_ptr<TPenObject> Pen;
  std::shared_ptr<TFontObject> Font;
  std::shared_ptr<TPaletteObject> Palette;
  COLORREF BkColor = RGB(255, 255, 255);
  COLORREF TextColor = RGB(0, 0, 0);
  int BkMode = OPAQUE;
  int Rop2 = R2_COPYPEN;
  int StretchMode = BLACKONWHITE;
  int MapMode = MM_TEXT;
  uint32_t TextAlign = TA_TOP | TA_LEFT;
  POINT ViewportOrg;
  POINT WindowOrg;
  POINT CurrentPosition;
  TClipRegion Clip;  // device coordinates
};

class TDeviceContext final : public TGdiDC {
 public:
  TDCKind FKind = dkMemory;
  std::shared_ptr<TBitmapObject> FSurface;  // surface contexts
  RECT FSurfaceBounds;                      // in the surface's pixels
  RECT FSurfaceLimit;                       // likewise; within FSurfaceBounds
  TDCState FState;
  std::vector<TDCState> FSaved;

  // The bitmap drawn into, or null for a display context without pixels.
  // Runs the bitmap's access hook first, so its pixels are the ones owed.
  TBitmapObject* Target() const;
  // The same bitmap, its hook left alone: for questions about where pixels go.
  TBitmapObject* Pixels() const;
  // Where device (0, 0) lies in the target's pixels.
  POINT DeviceOrigin() const;
  // The device's extent in device coordinates.
  RECT DeviceRect() const;
  bool HasPalette() const;

  POINT ToDevice(int X, int Y) const;
  // Device point -> target pixel.
  POINT ToTarget(POINT Device) const;
  // The pixels of the target that may be drawn, as target rectangles.
  std::vector<RECT> TargetClip() const;
};

// A coordinate limited to +-2^29.
int32_t ClampCoordinate(int64_t Value);

// The handle table. Every entry point looks its handles up here, so dead or
// foreign handles make calls fail instead of reaching freed memory.
void RegisterObject(std::shared_ptr<TGdiObject> Object);
void UnregisterObject(TGdiObject* Object);
std::shared_ptr<TGdiObject> FindObject(const void* Handle);
template <class T>
std::shared_ptr<T> FindObjectOf(const void* Handle) {
  return std::dynamic_pointer_cast<T>(FindObject(Handle));
}

HDC RegisterDC(std::unique_ptr<TDeviceContext> DC);
TDeviceContext* FindDC(HDC DC);
void UnregisterDC(HDC DC);

std::shared_ptr<TBitmapObject> DefaultBitmap();
std::shared_ptr<TBrushObject> StockBrush(int Index);
std::shared_ptr<TPenObject> StockPen(int Index);
std::shared_ptr<TFontObject> StockFont(int Index);
std::shared_ptr<TPaletteObject> StockPalette();

// A new bitmap of the given format with zeroed pixels; null when the size
// is impossible or memory runs out. Rows top first unless BottomUp.
std::shared_ptr<TBitmapObject> MakeBitmap(int32_t Width, int32_t Height, int32_t BitsPixel,
                                          bool BottomUp);

// A colour value made plain through DC's palette: system colours,
// PALETTEINDEX and PALETTERGB resolved (0x00BBGGRR).
COLORREF ResolveDCColor(const TDeviceContext& DC, COLORREF Color);
// The pixel value the target stores for a plain colour.
uint32_t PixelOfColor(const TBitmapObject& Bitmap, COLORREF Plain);
// The plain colour of a stored pixel value.
COLORREF ColorOfPixel(const TBitmapObject& Bitmap, uint32_t Pixel);
// The colour the target would really show for a plain colour.
COLORREF RepresentableColor(const TBitmapObject& Bitmap, COLORREF Plain);
