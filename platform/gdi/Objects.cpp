/*
 * Creates brushes and pens, selects objects into contexts, describes them and deletes them.
 * FindObject turns a handle into a shared object, and dynamic casts tried in turn find its kind; a
 * null or unknown handle fails them all. Creation puts one reference in the handle table and
 * selection puts another in the context's state. Brush and pen colours are stored as given and
 * resolved against a context when a pattern or stroke is built.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObjects.h"

namespace {

// Hands back the previous object's address without ownership, so that the caller can select it
// again later.
template <class T>
HGDIOBJ Exchange(std::shared_ptr<T>& Slot, std::shared_ptr<T> Object) {
  std::shared_ptr<T> Old = std::exchange(Slot, std::move(Object));
  return Old.get();
}

// A null buffer asks for the full size. A short buffer gets a truncated copy and a negative size
// copies nothing: 10 bytes offered for a 16-byte LOGPEN receive 10, and 10 is returned.
int CopyOut(const void* Source, int Size, int BufferSize, void* Buffer) {
  if (Buffer == nullptr) return Size;
  const int Copied = std::clamp(BufferSize, 0, Size);
  std::memcpy(Buffer, Source, static_cast<size_t>(Copied));
  return Copied;
}

template <class T>
bool IsStock(const std::shared_ptr<TGdiObject>& Object) {
  auto Typed = std::dynamic_pointer_cast<T>(Object);
  return Typed && Typed->FStock;
}

}  // namespace

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object) {
  TDeviceContext* Context = FindDC(DC);
  std::shared_ptr<TGdiObject> Found = FindObject(Object);
  if (Context == nullptr || !Found) return nullptr;
  TDCState& State = Context->FState;
  if (auto Bitmap = std::dynamic_pointer_cast<TBitmapObject>(Found)) {
    if (Context->FKind != dkMemory) return nullptr;
    return Exchange(State.Bitmap, std::move(Bitmap));
  }
  if (auto Brush = std::dynamic_pointer_cast<TBrushObject>(Found)) return Exchange(State.Brush, std::move(Brush));
  if (auto Pen = std::dynamic_pointer_cast<TPenObject>(Found)) return Exchange(State.Pen, std::move(Pen));
  if (auto Font = std::dynamic_pointer_cast<TFontObject>(Found)) return Exchange(State.Font, std::move(Font));
  return nullptr;  // palettes go through SelectPalette
}

bool DeleteObject(HGDIOBJ Object) {
  std::shared_ptr<TGdiObject> Found = FindObject(Object);
  if (!Found) return false;
  // Stock objects report success but stay registered, so their handles keep working for other
  // users.
  if (IsStock<TBitmapObject>(Found) || IsStock<TBrushObject>(Found) || IsStock<TPenObject>(Found) ||
      IsStock<TFontObject>(Found) || IsStock<TPaletteObject>(Found))
    return true;
  // This drops only the table's reference. An object still selected in a context lives until the
  // context lets go of it, but its handle is no longer found from here on.
  UnregisterObject(Found.get());
  return true;
}

uint32_t GetObjectType(HGDIOBJ Object) {
  std::shared_ptr<TGdiObject> Found = FindObject(Object);
  if (std::dynamic_pointer_cast<TBitmapObject>(Found)) return OBJ_BITMAP;
  if (std::dynamic_pointer_cast<TBrushObject>(Found)) return OBJ_BRUSH;
  if (std::dynamic_pointer_cast<TPenObject>(Found)) return OBJ_PEN;
  if (std::dynamic_pointer_cast<TFontObject>(Found)) return OBJ_FONT;
  if (std::dynamic_pointer_cast<TPaletteObject>(Found)) return OBJ_PAL;
  return 0;
}

HGDIOBJ GetCurrentObject(HDC DC, uint32_t Type) {
  TDeviceContext* Context = FindDC(DC);
  if (Context == nullptr) return nullptr;
  switch (Type) {
    // The bitmap comes from Target() rather than from a slot in the state, as the other kinds do.
    case OBJ_BITMAP: return Context->Target();
    case OBJ_BRUSH: return Context->FState.Brush.get();
    case OBJ_PEN: return Context->FState.Pen.get();
    case OBJ_FONT: return Context->FState.Font.get();
    case OBJ_PAL: return Context->FState.Palette.get();
    default: return nullptr;
  }
}

int GetObject(HGDIOBJ Object, int BufferSize, void* Buffer) {
  std::shared_ptr<TGdiObject> Found = FindObject(Object);
  if (auto Bitmap = std::dynamic_pointer_cast<TBitmapObject>(Found)) {
    BITMAP Info;
    Info.bmWidth = Bitmap->FWidth;
    Info.bmHeight = Bitmap->FHeight;
    Info.bmPlanes = 1;
    Info.bmBitsPixel = static_cast<uint16_t>(Bitmap->FBitsPixel);
    if (Bitmap->FDIBSection) {
      Info.bmWidthBytes = static_cast<int32_t>(Bitmap->RowBytes());
      // Points into the bitmap's own storage, so writing through it changes the bitmap, and it
      // must not be used after the bitmap is gone.
      Info.bmBits = Bitmap->FStorage.data();
    } else {
      // Rows are rounded up to whole 16-bit words: three 24-bit pixels make 72 bits, (72 + 15) /
      // 16 = 5 words, so 10 bytes.
      Info.bmWidthBytes = static_cast<int32_t>(((Bitmap->FWidth * Bitmap->FBitsPixel + 15) / 16) * 2);
    }
    return CopyOut(&Info, sizeof Info, BufferSize, Buffer);
  }
  if (auto Palette = std::dynamic_pointer_cast<TPaletteObject>(Found)) {
    const auto Count = static_cast<uint16_t>(Palette->FEntries.size());
    return CopyOut(&Count, sizeof Count, BufferSize, Buffer);
  }
  if (auto Brush = std::dynamic_pointer_cast<TBrushObject>(Found))
    return CopyOut(&Brush->FLog, sizeof Brush->FLog, BufferSize, Buffer);
  if (auto Pen = std::dynamic_pointer_cast<TPenObject>(Found))
    return CopyOut(&Pen->FLog, sizeof Pen->FLog, BufferSize, Buffer);
  if (auto Font = std::dynamic_pointer_cast<TFontObject>(Found))
    return CopyOut(&Font->FLog, sizeof Font->FLog, BufferSize, Buffer);
  return 0;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* Log) {
  if (Log == nullptr || Log->lbStyle > BS_HATCHED) return nullptr;
  // HatchRows draws any hatch it does not name as a diagonal cross, so the range is enforced here.
  if (Log->lbStyle == BS_HATCHED && (Log->lbHatch < HS_HORIZONTAL || Log->lbHatch > HS_DIAGCROSS))
    return nullptr;
  auto Brush = std::make_shared<TBrushObject>();
  Brush->FLog = *Log;
  HBRUSH Handle = Brush.get();
  RegisterObject(std::move(Brush));
  return Handle;
}

HBRUSH CreateSolidBrush(COLORREF Color) {
  LOGBRUSH Log;
  Log.lbStyle = BS_SOLID;
  Log.lbColor = Color;
  return CreateBrushIndirect(&Log);
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
  LOGBRUSH Log;
  Log.lbStyle = BS_HATCHED;
  Log.lbColor = Color;
  Log.lbHatch = Hatch;
  return CreateBrushIndirect(&Log);
}

HPEN CreatePenIndirect(const LOGPEN* Log) {
  // A negative style given to CreatePen has become a huge unsigned value by now and is refused by
  // the same test.
  if (Log == nullptr || Log->lopnStyle > static_cast<uint32_t>(PS_INSIDEFRAME)) return nullptr;
  auto Pen = std::make_shared<TPenObject>();
  Pen->FLog = *Log;
  // Negative widths are stored as 0, which TPenStroke later raises to one pixel.
  Pen->FLog.lopnWidth.x = std::max(Pen->FLog.lopnWidth.x, 0);
  HPEN Handle = Pen.get();
  RegisterObject(std::move(Pen));
  return Handle;
}

HPEN CreatePen(int Style, int Width, COLORREF Color) {
  LOGPEN Log;
  Log.lopnStyle = static_cast<uint32_t>(Style);
  Log.lopnWidth.x = Width;
  Log.lopnColor = Color;
  return CreatePenIndirect(&Log);
}
