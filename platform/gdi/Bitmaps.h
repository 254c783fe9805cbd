#pragma once
// Bitmaps: device bitmaps, DIB sections, GetDIBits and direct pixel access.
#include <functional>
#include <memory>

#include "platform/gdi/GdiTypes.h"

// ---------------------------------------------------------------------------
// Direct pixel access for the layers that move whole images (the picture
// framework, the window system's image transfer). Row(0) is the top row;
// Stride is negative when the rows are stored bottom row first.

struct TBitmapView {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPixel = 0;     // 1, 4, 8, 24 or 32
  ptrdiff_t Stride = 0;      // bytes from one row to the row below it
  uint8_t* Bits = nullptr;   // first byte of the top row
  const RGBQUAD* Colors = nullptr;  // 2^BitsPixel entries for 1, 4 and 8 bits
  int32_t ColorCount = 0;
  bool Monochrome = false;   // a device monochrome bitmap (mask rules apply)

  uint8_t* Row(int32_t Y) const { return Bits + Y * Stride; }
};

// False (and an empty view) for a handle that is not a live bitmap.
bool GetBitmapView(HBITMAP Bitmap, TBitmapView& View);

// ---------------------------------------------------------------------------
// Bitmaps.

// Hook runs once, before the next drawing into or reading from Bitmap
// through a device context, with the part of the bitmap that context may
// reach; it is cleared as it runs. For pixels that another layer owes the
// bitmap (a window surface whose picture the display shows from a copy of
// its own). A null Hook clears it. False for a handle that is no bitmap.
bool SetBitmapAccessHook(HBITMAP Bitmap, std::function<void(const RECT& Area)> Hook);

// A device bitmap: bits (may be null) are rows top first, each padded to a
// multiple of 2 bytes. 1 bit is monochrome; 4 and 8 bits get the default
// tables of GetDIBits; 24 and 32 bits are true colour.
HBITMAP CreateBitmap(int32_t Width, int32_t Height, uint32_t Planes, uint32_t BitsPixel,
                     const void* Bits);
// A 32-bit bitmap, rows top first, over pixels the caller provides: Stride
// bytes from one row to the next (at least Width * 4, a multiple of 4). The
// bitmap keeps Keeper, the owner of that memory, until the bitmap itself is
// gone, so the memory outlives every context that draws into it. For window
// surfaces that live in memory shared with a display server. Null for an
// impossible size or stride.
HBITMAP CreateBitmapOverPixels(int32_t Width, int32_t Height, void* Bits, ptrdiff_t Stride,
                               std::shared_ptr<void> Keeper);
// 32 bits for display contexts; for a memory context the format of its
// selected bitmap (monochrome stays monochrome, a DIB section's depth and
// table are kept). A zero size gives a 1x1 monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC DC, int32_t Width, int32_t Height);
// A bitmap compatible with DC (as above), filled from the DIB when Init has
// CBM_INIT.
HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, uint32_t Init, const void* Bits,
                       const BITMAPINFO* Info, uint32_t Usage);
// A bitmap of the DIB's own depth (1, 4, 8, 24 or 32) and colour table;
// *Bits receives its pixel rows in DIB order. Section and Offset must be
// null and 0.
HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, uint32_t Usage, void** Bits,
                         void* Section = nullptr, uint32_t Offset = 0);

// Lines counts rows from scan line Start (the bottom row for a positive
// biHeight). Output depths 1, 4, 8, 24 and 32:
// - a request at the bitmap's own depth of 1, 4 or 8 bits copies the
//   indices and the colour table exactly;
// - 8 bits: nearest entry of the DC's selected palette when it has one, else
//   the fixed table (6x6x6 cube, index 36r+6g+b of levels 0, 51, ..., 255,
//   then 40 greys i*255/41 for i = 1..40, rounded);
// - 4 bits: nearest of the 16 classic VGA colours;
// - 1 bit: black, or white when the luminance (299R + 587G + 114B) / 1000
//   is 128 or more;
// - nearest is the least squared RGB distance, the lower index on a tie.
// With null Bits only the header (biBitCount 0: from the bitmap) and the
// colour table are filled. Returns the lines copied, 0 on failure.
int GetDIBits(HDC DC, HBITMAP Bitmap, uint32_t Start, uint32_t Lines, void* Bits, BITMAPINFO* Info,
              uint32_t Usage);
int SetDIBits(HDC DC, HBITMAP Bitmap, uint32_t Start, uint32_t Lines, const void* Bits,
              const BITMAPINFO* Info, uint32_t Usage);
uint32_t GetDIBColorTable(HDC DC, uint32_t Start, uint32_t Count, RGBQUAD* Colors);
uint32_t SetDIBColorTable(HDC DC, uint32_t Start, uint32_t Count, const RGBQUAD* Colors);
