/*
 * Gives the GDI tests direct access to the values stored in a bitmap and builds DIB sections and
 * palettes from colour lists. The fixture's methods take a new view of the bitmap on each call and
 * go through ReadValue or WriteValue, which handle the packing of each depth. No device context is
 * involved, so clip, origins and palettes have no effect on what is read or written. Values are
 * indices up to 8 bits and 0xRRGGBB at 24 and 32 bits.
 */
#include "GdiTestSupport.h"

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/Palettes.h"

#include <cstring>
#include <stdexcept>

namespace gditest {

namespace {

uint32_t ReadValue(const TBitmapView& View, int X, int Y) {
  const uint8_t* Row = View.Row(Y);
  switch (View.BitsPixel) {
    // The leftmost pixel is the top bit: X = 10 is in byte 1, shifted down by 5.
    case 1: return (Row[X / 8] >> (7 - X % 8)) & 1;
    case 4: return (X % 2) ? (Row[X / 2] & 0x0F) : (Row[X / 2] >> 4);
    case 8: return Row[X];
    case 24: return Row[X * 3] | (Row[X * 3 + 1] << 8) | (Row[X * 3 + 2] << 16);
    default: {
      uint32_t Value;
      std::memcpy(&Value, Row + X * 4, 4);
      // Dropping the top byte makes 32-bit values comparable with 24-bit ones.
      return Value & 0x00FFFFFF;
    }
  }
}

void WriteValue(const TBitmapView& View, int X, int Y, uint32_t Value) {
  uint8_t* Row = View.Row(Y);
  switch (View.BitsPixel) {
    case 1:
      // Clears the pixel's bit before setting it, so its seven neighbours in the byte stay as they
      // were.
      Row[X / 8] = static_cast<uint8_t>((Row[X / 8] & ~(0x80 >> X % 8)) | ((Value & 1) << (7 - X % 8)));
      return;
    case 4:
      // An even X is the high nibble; the other pixel in the byte is kept.
      Row[X / 2] = static_cast<uint8_t>((X % 2) ? ((Row[X / 2] & 0xF0) | (Value & 0x0F))
                                                : ((Row[X / 2] & 0x0F) | (Value << 4)));
      return;
    case 8: Row[X] = static_cast<uint8_t>(Value); return;
    case 24:
      Row[X * 3] = static_cast<uint8_t>(Value);
      Row[X * 3 + 1] = static_cast<uint8_t>(Value >> 8);
      Row[X * 3 + 2] = static_cast<uint8_t>(Value >> 16);
      return;
    default: std::memcpy(Row + X * 4, &Value, 4); return;
  }
}

TBitmapView ViewOf(HBITMAP Bitmap) {
  TBitmapView View;
  // Throws so that a bad handle ends the test there and does not go on with an unfilled view.
  if (!GetBitmapView(Bitmap, View)) throw std::logic_error("not a bitmap");
  return View;
}

}  // namespace

void TCanvasFixture::SetPixels(std::initializer_list<uint32_t> Values) const {
  const TBitmapView View = ViewOf(FBitmap);
  int Index = 0;
  for (uint32_t Value : Values) {
    // Values fill the rows from left to right and top to bottom: on a 4x2 canvas number 5 goes to
    // (1, 1). The list must not exceed Width * Height; a shorter one leaves the remaining pixels
    // unchanged.
    WriteValue(View, Index % View.Width, Index / View.Width, Value);
    ++Index;
  }
}

std::vector<uint32_t> TCanvasFixture::Pixels() const {
  const TBitmapView View = ViewOf(FBitmap);
  std::vector<uint32_t> Result;
  for (int Y = 0; Y < View.Height; ++Y)
    for (int X = 0; X < View.Width; ++X) Result.push_back(ReadValue(View, X, Y));
  return Result;
}

uint32_t TCanvasFixture::PixelAt(int X, int Y) const { return ReadValue(ViewOf(FBitmap), X, Y); }

void TCanvasFixture::Fill(uint32_t Value) const {
  const TBitmapView View = ViewOf(FBitmap);
  for (int Y = 0; Y < View.Height; ++Y)
    for (int X = 0; X < View.Width; ++X) WriteValue(View, X, Y, Value);
}

HBITMAP MakeDIB(int Width, int Height, int BitCount, const std::vector<COLORREF>& Colors) {
  // BITMAPINFO declares a single colour, so the storage adds room for 256, which is the most that
  // Colors may hold.
  std::vector<uint8_t> Storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* Info = reinterpret_cast<BITMAPINFO*>(Storage.data());
  // A positive Height makes a bottom-up section, and biClrUsed tells how many table entries were
  // supplied.
  Info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), Width, Height, 1, static_cast<uint16_t>(BitCount),
                                     BI_RGB, 0, 0, 0, static_cast<uint32_t>(Colors.size()), 0};
  for (size_t I = 0; I < Colors.size(); ++I)
    Info->bmiColors[I] = RGBQUAD{GetBValue(Colors[I]), GetGValue(Colors[I]), GetRValue(Colors[I]), 0};
  void* Bits = nullptr;
  return CreateDIBSection(nullptr, Info, DIB_RGB_COLORS, &Bits);
}

HPALETTE MakePalette(const std::vector<COLORREF>& Colors) {
  // LOGPALETTE already contains one entry, so this is one more than needed and an empty list still
  // has valid storage.
  std::vector<uint8_t> Storage(sizeof(LOGPALETTE) + Colors.size() * sizeof(PALETTEENTRY));
  auto* Log = reinterpret_cast<LOGPALETTE*>(Storage.data());
  Log->palVersion = 0x300;
  Log->palNumEntries = static_cast<uint16_t>(Colors.size());
  for (size_t I = 0; I < Colors.size(); ++I)
    Log->palPalEntry[I] = PALETTEENTRY{GetRValue(Colors[I]), GetGValue(Colors[I]), GetBValue(Colors[I]), 0};
  return CreatePalette(Log);
}

}  // namespace gditest
