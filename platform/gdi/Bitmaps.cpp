/*
 * Creates bitmaps, registers them as handles and gives out views of their pixels. The creators
 * check their arguments, build a TBitmapObject, mostly through MakeBitmap, and finish in Publish,
 * which returns the object's address as the handle. Row order is settled once, in FTop and
 * FStride, so code that goes through Row needs no case for it. A creator that fails returns null
 * and registers nothing.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/ColorTables.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PixelRows.h"

namespace {

// Refuses what no caller of this system could want and what the 32-bit
// sizes of the DIB headers cannot describe.
constexpr size_t MaxBitmapBytes = size_t{1} << 30;

bool IsSupportedDepth(int32_t BitsPixel) {
  return BitsPixel == 1 || BitsPixel == 4 || BitsPixel == 8 || BitsPixel == 24 || BitsPixel == 32;
}

HBITMAP Publish(std::shared_ptr<TBitmapObject> Bitmap) {
  if (!Bitmap) return nullptr;
  // The address is taken before the move, which leaves Bitmap empty.
  HBITMAP Handle = Bitmap.get();
  RegisterObject(std::move(Bitmap));
  return Handle;
}

std::shared_ptr<TBitmapObject> OneByOneMonochrome() {
  auto Bitmap = MakeBitmap(1, 1, 1, false);
  // Depth 1 alone does not make a bitmap monochrome: MakeBitmap leaves this flag alone, and
  // CreateDIBSection never sets it.
  if (Bitmap) Bitmap->FMonochrome = true;
  return Bitmap;
}

// The format a new bitmap compatible with DC gets: its selected bitmap's
// for a memory context, 32-bit true colour for the display.
std::shared_ptr<TBitmapObject> MakeCompatible(const TDeviceContext* DC, int32_t Width,
                                              int32_t Height) {
  if (Width == 0 || Height == 0) return OneByOneMonochrome();
  const TBitmapObject* Model = (DC != nullptr && DC->FKind == dkMemory) ? DC->Target() : nullptr;
  if (Model == nullptr) return MakeBitmap(Width, Height, 32, false);
  // The last argument is the row order: a model that is a DIB section gives a bottom-up bitmap,
  // any other a top-down one.
  auto Bitmap = MakeBitmap(Width, Height, Model->FBitsPixel, Model->FDIBSection);
  if (!Bitmap) return nullptr;
  Bitmap->FMonochrome = Model->FMonochrome;
  Bitmap->FDIBSection = Model->FDIBSection;
  // Replaces the default table from MakeBitmap, so that an index means the same colour in both
  // bitmaps.
  if (Model->IsPalettised()) Bitmap->FColors = Model->FColors;
  return Bitmap;
}

}  // namespace

std::shared_ptr<TBitmapObject> MakeBitmap(int32_t Width, int32_t Height, int32_t BitsPixel,
                                          bool BottomUp) {
  if (Width <= 0 || Height <= 0 || !IsSupportedDepth(BitsPixel)) return nullptr;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, rounded up to 128, or 16 bytes.
  const size_t RowBytes = ((static_cast<size_t>(Width) * BitsPixel + 31) / 32) * 4;
  // Dividing the limit instead of multiplying the size keeps the test itself from overflowing.
  if (RowBytes > MaxBitmapBytes / static_cast<size_t>(Height)) return nullptr;
  try {
    auto Bitmap = std::make_shared<TBitmapObject>();
    Bitmap->FWidth = Width;
    Bitmap->FHeight = Height;
    Bitmap->FBitsPixel = BitsPixel;
    Bitmap->FStorage.assign(RowBytes * static_cast<size_t>(Height), 0);
    if (BottomUp) {
      Bitmap->FStride = -static_cast<ptrdiff_t>(RowBytes);
      // The last stored row is the top one. With 3 rows of 16 bytes FTop is at offset 32, and the
      // negative stride brings Row(2) to offset 0.
      Bitmap->FTop = Bitmap->FStorage.data() + RowBytes * static_cast<size_t>(Height - 1);
    } else {
      Bitmap->FStride = static_cast<ptrdiff_t>(RowBytes);
      Bitmap->FTop = Bitmap->FStorage.data();
    }
    if (BitsPixel <= 8) Bitmap->FColors = DefaultTableForDepth(BitsPixel);
    return Bitmap;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HBITMAP CreateBitmap(int32_t Width, int32_t Height, uint32_t Planes, uint32_t BitsPixel,
                     const void* Bits) {
  // With both factors at most 32 the product below cannot overflow; MakeBitmap then checks it as a
  // depth, so 1 plane of 24 bits passes and 3 planes of 5 do not.
  if (Width < 0 || Height < 0 || Planes == 0 || Planes > 32 || BitsPixel > 32) return nullptr;
  if (Width == 0 || Height == 0) return Publish(OneByOneMonochrome());
  auto Bitmap = MakeBitmap(Width, Height, static_cast<int32_t>(Planes * BitsPixel), false);
  if (!Bitmap) return nullptr;
  Bitmap->FMonochrome = Bitmap->FBitsPixel == 1;
  if (Bits != nullptr) {
    // The caller's rows are padded to 2 bytes, the stored ones to 4, so they are copied one by
    // one. At 9 pixels of 1 bit a source row has 2 bytes and a stored row 4.
    const size_t SourceRowBytes = ((static_cast<size_t>(Width) * Bitmap->FBitsPixel + 15) / 16) * 2;
    const auto* Source = static_cast<const uint8_t*>(Bits);
    for (int32_t Y = 0; Y < Height; ++Y)
      std::memcpy(Bitmap->Row(Y), Source + SourceRowBytes * static_cast<size_t>(Y), SourceRowBytes);
  }
  return Publish(std::move(Bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC DC, int32_t Width, int32_t Height) {
  if (Width < 0 || Height < 0) return nullptr;
  const TDeviceContext* Context = FindDC(DC);
  if (DC != nullptr && Context == nullptr) return nullptr;
  return Publish(MakeCompatible(Context, Width, Height));
}

HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, uint32_t Init, const void* Bits,
                       const BITMAPINFO* Info, uint32_t Usage) {
  if (Header == nullptr || Header->biWidth < 0) return nullptr;
  const TDeviceContext* Context = FindDC(DC);
  if (DC != nullptr && Context == nullptr) return nullptr;
  const int32_t Height = Header->biHeight < 0 ? -Header->biHeight : Header->biHeight;
  // Header gives only the size here; the format comes from DC, and Info describes the incoming
  // bits.
  HBITMAP Bitmap = Publish(MakeCompatible(Context, Header->biWidth, Height));
  if (Bitmap != nullptr && (Init & CBM_INIT) != 0 && Bits != nullptr && Info != nullptr)
    SetDIBits(DC, Bitmap, 0, static_cast<uint32_t>(Height), Bits, Info, Usage);
  return Bitmap;
}

// Defined with the DIB transfers, which read the same colour tables.
bool ReadDIBColorTable(const TDeviceContext* DC, const BITMAPINFO& Info, uint32_t Usage,
                       std::vector<RGBQUAD>& Colors);

HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, uint32_t Usage, void** Bits, void* Section,
                         uint32_t Offset) {
  // Cleared first, so that each failure below leaves the caller a null pointer.
  if (Bits != nullptr) *Bits = nullptr;
  if (Info == nullptr || Section != nullptr || Offset != 0) return nullptr;
  const BITMAPINFOHEADER& Header = Info->bmiHeader;
  // INT32_MIN has no positive counterpart, so it must be refused before the height is negated
  // below.
  if (Header.biSize < sizeof(BITMAPINFOHEADER) || Header.biWidth <= 0 || Header.biHeight == 0 ||
      Header.biHeight == INT32_MIN || Header.biCompression != BI_RGB)
    return nullptr;
  const TDeviceContext* Context = FindDC(DC);
  if (DC != nullptr && Context == nullptr) return nullptr;
  const bool BottomUp = Header.biHeight > 0;
  auto Bitmap = MakeBitmap(Header.biWidth, BottomUp ? Header.biHeight : -Header.biHeight,
                           Header.biBitCount, BottomUp);
  if (!Bitmap) return nullptr;
  Bitmap->FDIBSection = true;
  // Runs before Publish: if the table cannot be read, the unregistered bitmap is simply released.
  if (Bitmap->IsPalettised() && !ReadDIBColorTable(Context, *Info, Usage, Bitmap->FColors))
    return nullptr;
  // The start of the storage, not FTop: in a bottom-up section the first stored row is the bottom
  // one. The caller keeps this pointer, so FStorage must not be reallocated while the bitmap
  // lives.
  if (Bits != nullptr) *Bits = Bitmap->FStorage.data();
  return Publish(std::move(Bitmap));
}

HBITMAP CreateBitmapOverPixels(int32_t Width, int32_t Height, void* Bits, ptrdiff_t Stride,
                               std::shared_ptr<void> Keeper) {
  if (Width <= 0 || Height <= 0 || Bits == nullptr || Stride % 4 != 0) return nullptr;
  // This also turns away negative strides, so these bitmaps have their top row first.
  if (Stride < static_cast<ptrdiff_t>(Width) * 4) return nullptr;
  if (static_cast<size_t>(Stride) > MaxBitmapBytes / static_cast<size_t>(Height)) return nullptr;
  try {
    auto Bitmap = std::make_shared<TBitmapObject>();
    Bitmap->FWidth = Width;
    Bitmap->FHeight = Height;
    Bitmap->FBitsPixel = 32;
    Bitmap->FStride = Stride;
    // FStorage stays empty here, so code that handles any bitmap must reach the pixels through
    // FTop and FStride.
    Bitmap->FTop = static_cast<uint8_t*>(Bits);
    Bitmap->FForeignPixels = std::move(Keeper);
    return Publish(std::move(Bitmap));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool SetBitmapAccessHook(HBITMAP Handle, std::function<void(const RECT& Area)> Hook) {
  auto Bitmap = FindObjectOf<TBitmapObject>(Handle);
  if (!Bitmap) return false;
  Bitmap->FAccessHook = std::move(Hook);
  return true;
}

bool GetBitmapView(HBITMAP Handle, TBitmapView& View) {
  View = TBitmapView{};
  auto Bitmap = FindObjectOf<TBitmapObject>(Handle);
  if (!Bitmap) return false;
  View.Width = Bitmap->FWidth;
  View.Height = Bitmap->FHeight;
  View.BitsPixel = Bitmap->FBitsPixel;
  View.Stride = Bitmap->FStride;
  View.Bits = Bitmap->FTop;
  // The view borrows the bitmap's pixels and table and does not keep them alive; it must not be
  // used once the bitmap is gone.
  View.Colors = Bitmap->FColors.empty() ? nullptr : Bitmap->FColors.data();
  View.ColorCount = static_cast<int32_t>(Bitmap->FColors.size());
  View.Monochrome = Bitmap->FMonochrome;
  return true;
}
