/*
 * Creates display, memory and surface contexts and keeps their drawing state. A logical point
 * becomes a device point through ToDevice, then a bitmap position through ToTarget; TargetClip
 * yields the drawable rectangles in those same bitmap coordinates. Only surface contexts have a
 * shift between the last two. SaveDC and RestoreDC copy the whole state as one value, so origins,
 * clip, colours and selected objects travel together, while the surface and its bounds stay with
 * the context.
 */
#include <algorithm>
#include <utility>

#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObjects.h"

namespace {

// Shared by all contexts: display extents and the device capabilities read it on each call, so a
// new size takes effect at once for existing contexts too.
SIZE& ScreenSize() {
  static SIZE Size{1024, 768};
  return Size;
}

TDCState FreshState() {
  TDCState State;
  State.Brush = StockBrush(WHITE_BRUSH);
  State.Pen = StockPen(BLACK_PEN);
  State.Font = StockFont(SYSTEM_FONT);
  State.Palette = StockPalette();
  return State;
}

HDC MakeDC(TDCKind Kind, std::shared_ptr<TBitmapObject> Surface, const RECT& Bounds) {
  auto DC = std::make_unique<TDeviceContext>();
  DC->FKind = Kind;
  DC->FState = FreshState();
  // A memory context starts with a bitmap already selected, so it has a target before the caller
  // selects one.
  if (Kind == dkMemory) DC->FState.Bitmap = DefaultBitmap();
  DC->FSurface = std::move(Surface);
  DC->FSurfaceBounds = Bounds;
  DC->FSurfaceLimit = Bounds;
  return RegisterDC(std::move(DC));
}

}  // namespace

TBitmapObject* TDeviceContext::Target() const {
  TBitmapObject* Bitmap = Pixels();
  if (Bitmap != nullptr && Bitmap->FAccessHook) {
    // Taken out first: the hook may draw into the bitmap itself.
    const auto Hook = std::move(Bitmap->FAccessHook);
    // Moving from the hook need not leave it empty, so it is cleared explicitly. A nested Target
    // call made by the hook then finds nothing to run, which prevents endless recursion.
    Bitmap->FAccessHook = nullptr;
    // A surface context announces only the part it may touch; a memory context announces the whole
    // bitmap.
    Hook(FKind == dkSurface ? FSurfaceLimit : Bitmap->Bounds());
  }
  return Bitmap;
}

// Finds the bitmap without running its access hook, for callers that only need its size or
// identity. Display contexts have no bitmap and give null.
TBitmapObject* TDeviceContext::Pixels() const {
  switch (FKind) {
    case dkMemory: return FState.Bitmap.get();
    case dkSurface: return FSurface.get();
    default: return nullptr;
  }
}

POINT TDeviceContext::DeviceOrigin() const {
  if (FKind != dkSurface) return POINT{};
  return POINT{FSurfaceBounds.left, FSurfaceBounds.top};
}

RECT TDeviceContext::DeviceRect() const {
  switch (FKind) {
    case dkMemory: return FState.Bitmap ? FState.Bitmap->Bounds() : RECT{};
    case dkSurface:
      return MakeRect(0, 0, FSurfaceBounds.right - FSurfaceBounds.left,
                      FSurfaceBounds.bottom - FSurfaceBounds.top);
    default: return MakeRect(0, 0, ScreenSize().cx, ScreenSize().cy);
  }
}

bool TDeviceContext::HasPalette() const {
  // A fresh context has the stock palette selected, and that counts as having none. The test
  // compares identity, so another palette with equal entries does count.
  return FState.Palette && FState.Palette != StockPalette();
}

// Coordinates stay within +-2^29, far beyond any bitmap, so sums of a
// coordinate and an extent never overflow.
int32_t ClampCoordinate(int64_t Value) {
  constexpr int64_t Limit = int64_t{1} << 29;
  return static_cast<int32_t>(std::clamp(Value, -Limit, Limit));
}

POINT TDeviceContext::ToDevice(int X, int Y) const {
  // Widening to 64 bits comes before the subtraction, so extreme inputs are clamped rather than
  // wrapped.
  return POINT{ClampCoordinate(int64_t{X} - FState.WindowOrg.x + FState.ViewportOrg.x),
               ClampCoordinate(int64_t{Y} - FState.WindowOrg.y + FState.ViewportOrg.y)};
}

POINT TDeviceContext::ToTarget(POINT Device) const {
  const POINT Origin = DeviceOrigin();
  return POINT{ClampCoordinate(int64_t{Device.x} + Origin.x), ClampCoordinate(int64_t{Device.y} + Origin.y)};
}

std::vector<RECT> TDeviceContext::TargetClip() const {
  const TBitmapObject* Bitmap = Pixels();
  if (Bitmap == nullptr) return {};
  RECT Universe = Bitmap->Bounds();
  if (FKind == dkSurface) Universe = IntersectRects(Universe, FSurfaceLimit);
  // Works on a copy because Offset changes the region in place, and the context's own clip must
  // stay in device coordinates.
  TClipRegion Clip = FState.Clip;
  const POINT Origin = DeviceOrigin();
  Clip.Offset(Origin.x, Origin.y);
  return Clip.ClippedTo(Universe);
}

void SetScreenSize(int32_t Width, int32_t Height) {
  // Keeps both extents at least 1, so the display rectangle is never empty.
  ScreenSize() = SIZE{std::max(Width, 1), std::max(Height, 1)};
}

HDC CreateCompatibleDC(HDC Reference) {
  // A null reference is accepted, but a handle that is not registered is refused.
  if (Reference != nullptr && FindDC(Reference) == nullptr) return nullptr;
  return MakeDC(dkMemory, nullptr, RECT{});
}

namespace {

RECT ClampedRect(const RECT& R) {
  return NormalizedRect(MakeRect(ClampCoordinate(R.left), ClampCoordinate(R.top), ClampCoordinate(R.right),
                                 ClampCoordinate(R.bottom)));
}

}  // namespace

HDC CreateSurfaceDC(HBITMAP Surface, const RECT* Bounds, const RECT* Limit) {
  auto Bitmap = FindObjectOf<TBitmapObject>(Surface);
  if (!Bitmap || Bitmap->FBitsPixel != 32) return nullptr;
  // Must be worked out before the next line, which moves Bitmap away. Bounds may reach beyond the
  // bitmap; TargetClip cuts drawing back to its real extent.
  const RECT Area = Bounds != nullptr ? ClampedRect(*Bounds) : Bitmap->Bounds();
  HDC DC = MakeDC(dkSurface, std::move(Bitmap), Area);
  // Limit is in surface coordinates, like Bounds, and can only narrow the area. With bounds
  // (10,10,50,50) and limit (0,0,30,30) drawing is confined to (10,10,30,30).
  if (Limit != nullptr) FindDC(DC)->FSurfaceLimit = IntersectRects(Area, ClampedRect(*Limit));
  return DC;
}

// Succeeds only if the visible part of the rectangle is a single piece, so one rectangle describes
// it fully. The outputs are optional and are written only on success. An inverted rectangle is not
// normalized and yields false.
bool GetDrawnRect(HDC DC, const RECT& Logical, HBITMAP* Target, RECT* Drawn, POINT* Corner) {
  const TDeviceContext* Context = FindDC(DC);
  // ToDevice only shifts and ignores the map mode, so its result is accepted here for MM_TEXT
  // alone.
  if (Context == nullptr || Context->Pixels() == nullptr || Context->FState.MapMode != MM_TEXT) return false;
  const POINT TopLeft = Context->ToTarget(Context->ToDevice(Logical.left, Logical.top));
  const POINT BottomRight = Context->ToTarget(Context->ToDevice(Logical.right, Logical.bottom));
  const RECT Wanted = MakeRect(TopLeft.x, TopLeft.y, BottomRight.x, BottomRight.y);
  RECT Found{};
  for (const RECT& Piece : Context->TargetClip()) {
    const RECT Part = IntersectRects(Piece, Wanted);
    if (IsEmptyRect(Part)) continue;
    // A second visible piece means the answer would no longer be one rectangle.
    if (!IsEmptyRect(Found)) return false;
    Found = Part;
  }
  if (IsEmptyRect(Found)) return false;
  if (Target != nullptr) *Target = Context->Pixels();
  if (Drawn != nullptr) *Drawn = Found;
  // This is the corner before clipping; comparing it with Drawn tells how much was cut off at the
  // left and top.
  if (Corner != nullptr) *Corner = TopLeft;
  return true;
}

HDC CreateDisplayDC() { return MakeDC(dkDisplay, nullptr, RECT{}); }

bool DeleteDC(HDC DC) {
  if (FindDC(DC) == nullptr) return false;
  UnregisterDC(DC);
  return true;
}

int SaveDC(HDC DC) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return 0;
  Context->FSaved.push_back(Context->FState);
  // The depth after the push doubles as the 1-based level to pass to RestoreDC.
  return static_cast<int>(Context->FSaved.size());
}

bool RestoreDC(HDC DC, int Level) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr || Level == 0) return false;
  const int Depth = static_cast<int>(Context->FSaved.size());
  // Negative levels count back from the newest save: at depth 3, -1 means level 3 and -3 means
  // level 1. Anything outside 1 to Depth is refused before the state is touched.
  const int Target = Level > 0 ? Level : Depth + Level + 1;
  if (Target < 1 || Target > Depth) return false;
  Context->FState = std::move(Context->FSaved[static_cast<size_t>(Target - 1)]);
  // Drops the restored level and all newer ones. Restoring level 2 of 3 leaves one saved state.
  Context->FSaved.resize(static_cast<size_t>(Target - 1));
  return true;
}

int GetDeviceCaps(HDC DC, int Index) {
  if (FindDC(DC) == nullptr) return 0;
  // Every context describes the true-colour display, as memory contexts
  // always did: their selected bitmap is not the device.
  switch (Index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return ScreenSize().cx;
    case VERTRES: return ScreenSize().cy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
  }
}

COLORREF SetBkColor(HDC DC, COLORREF Color) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return CLR_INVALID;
  // The colour is stored as given, with any tag in its top byte, so the getter returns the same
  // value.
  return std::exchange(Context->FState.BkColor, Color);
}

COLORREF GetBkColor(HDC DC) {
  TDeviceContext* Context = FindDC(DC);
  return Context == nullptr ? CLR_INVALID : Context->FState.BkColor;
}

COLORREF SetTextColor(HDC DC, COLORREF Color) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return CLR_INVALID;
  return std::exchange(Context->FState.TextColor, Color);
}

COLORREF GetTextColor(HDC DC) {
  TDeviceContext* Context = FindDC(DC);
  return Context == nullptr ? CLR_INVALID : Context->FState.TextColor;
}

namespace {

// Sets an integer attribute within [Low, High]; 0 for a bad context or value.
int ExchangeMode(HDC DC, int TDCState::*Field, int Value, int Low, int High) {
  TDeviceContext* Context = FindDC(DC);
  // The ranges passed in all start at 1, so a return of 0 cannot be mistaken for a previous mode.
  if (Context == nullptr || Value < Low || Value > High) return 0;
  return std::exchange(Context->FState.*Field, Value);
}

int ReadMode(HDC DC, int TDCState::*Field) {
  TDeviceContext* Context = FindDC(DC);
  return Context == nullptr ? 0 : Context->FState.*Field;
}

}  // namespace

int SetBkMode(HDC DC, int Mode) { return ExchangeMode(DC, &TDCState::BkMode, Mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC DC) { return ReadMode(DC, &TDCState::BkMode); }
int SetROP2(HDC DC, int Mode) { return ExchangeMode(DC, &TDCState::Rop2, Mode, R2_BLACK, R2_WHITE); }
int GetROP2(HDC DC) { return ReadMode(DC, &TDCState::Rop2); }
int SetStretchBltMode(HDC DC, int Mode) {
  return ExchangeMode(DC, &TDCState::StretchMode, Mode, BLACKONWHITE, HALFTONE);
}
int GetStretchBltMode(HDC DC) { return ReadMode(DC, &TDCState::StretchMode); }
int SetMapMode(HDC DC, int Mode) { return ExchangeMode(DC, &TDCState::MapMode, Mode, MM_TEXT, MM_ANISOTROPIC); }
int GetMapMode(HDC DC) { return ReadMode(DC, &TDCState::MapMode); }

uint32_t SetTextAlign(HDC DC, uint32_t Align) {
  TDeviceContext* Context = FindDC(DC);
  // Zero is a valid alignment (left and top), so failure is reported as all ones instead.
  if (Context == nullptr) return 0xFFFFFFFFu;
  return std::exchange(Context->FState.TextAlign, Align);
}

uint32_t GetTextAlign(HDC DC) {
  TDeviceContext* Context = FindDC(DC);
  return Context == nullptr ? 0xFFFFFFFFu : Context->FState.TextAlign;
}
