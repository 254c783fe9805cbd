/*
 * Makes GDI bitmaps of a requested format and moves pixels between them and BMP file views. File
 * and indexed pictures become DIB sections whose rows are reached directly in memory; Device and
 * MonochromeOfSize make device bitmaps instead. Going back, ToFile hands out the bitmap's own rows
 * when a file could hold them, and otherwise has GetDIBits convert them into the caller's buffer.
 * An image owns its bitmap and palette, so Blank and Copy duplicate the palette rather than share
 * its handle, and a bitmap that cannot be created throws EOutOfResources.
 */
#include "platform/classes/BitmapImage.h"

#include <cstring>
#include <vector>

#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Palettes.h"
#include "platform/kernel/StringTable.h"

namespace {

[[noreturn]] void OutOfResources() { throw EOutOfResources("Out of system resources"); }

HBITMAP Checked(HBITMAP Bitmap) {
  if (Bitmap == nullptr) OutOfResources();
  return Bitmap;
}

// A BITMAPINFO with room for a full colour table.
struct TInfoWithTable {
  BITMAPINFOHEADER Header{};
  RGBQUAD Colors[256]{};
  // The casts rely on Colors directly following Header, as the colour table does in a BITMAPINFO,
  // so GDI can read or write up to 256 entries through them.
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// The positive height makes a bottom-up DIB, so Bits receives the address of the bottom row. Table
// entries past ColorCount stay black, and above 8 bits Colors is not looked at.
HBITMAP CreateDibOfFormat(int Width, int Height, int BitsPixel, const RGBQUAD* Colors, int ColorCount,
                          void** Bits = nullptr) {
  TInfoWithTable info;
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = Width;
  info.Header.biHeight = Height;
  info.Header.biPlanes = 1;
  info.Header.biBitCount = static_cast<uint16_t>(BitsPixel);
  info.Header.biCompression = BI_RGB;
  if (BitsPixel <= 8) {
    info.Header.biClrUsed = 1u << BitsPixel;
    for (int i = 0; i < ColorCount && i < 256; ++i) info.Colors[i] = Colors[i];
  }
  const TDisplayDC display;
  void* bits = nullptr;
  HBITMAP bitmap = Checked(CreateDIBSection(display.Get(), info.Info(), DIB_RGB_COLORS, &bits));
  if (Bits != nullptr) *Bits = bits;
  return bitmap;
}

// The leftmost pixel sits in a byte's highest bits. With Bits 4 and X 5 there are 2 pixels per
// byte, so byte 2 is read with shift 8 - 4 * 2 = 0, its low half.
uint32_t GetIndex(const uint8_t* Row, int X, int Bits) {
  const int perByte = 8 / Bits;
  const int shift = 8 - Bits * (X % perByte + 1);
  return (Row[X / perByte] >> shift) & ((1u << Bits) - 1);
}

void SetIndex(uint8_t* Row, int X, int Bits, uint32_t Value) {
  const int perByte = 8 / Bits;
  const int shift = 8 - Bits * (X % perByte + 1);
  // Covers this pixel's bits alone, so its neighbours in the byte keep theirs and a too large
  // Value is cut. At 4 bits and an even X it is 0xF0.
  const uint8_t mask = static_cast<uint8_t>(((1u << Bits) - 1) << shift);
  Row[X / perByte] = static_cast<uint8_t>((Row[X / perByte] & ~mask) | ((Value << shift) & mask));
}

// Through the raster layer, for bitmaps whose memory we cannot read as a file would.
TBitmapFileView ReadWithGetDIBits(HBITMAP Bitmap, const TBitmapView& View, int BitsPixel,
                                  std::vector<uint8_t>& Storage) {
  TBitmapFileView file;
  file.Width = View.Width;
  file.Height = View.Height;
  file.BitsPixel = BitsPixel;
  file.Stride = file.RowBytes();
  Storage.assign(static_cast<size_t>(file.Stride * file.Height), 0);
  // The view points into Storage, so Storage must outlive it and keep its size.
  file.Top = Storage.data();
  TInfoWithTable info;
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = View.Width;
  // A negative height asks for the top row first, which is what the positive Stride and a Top at
  // the start of Storage expect.
  info.Header.biHeight = -View.Height;
  info.Header.biPlanes = 1;
  info.Header.biBitCount = static_cast<uint16_t>(BitsPixel);
  info.Header.biCompression = BI_RGB;
  const TDisplayDC display;
  GetDIBits(display.Get(), Bitmap, 0, static_cast<uint32_t>(View.Height), Storage.data(), info.Info(),
            DIB_RGB_COLORS);
  if (BitsPixel <= 8) {
    file.Colors.assign(info.Colors, info.Colors + (1 << BitsPixel));
    file.UsedColors = 1 << BitsPixel;
  }
  return file;
}

}  // namespace

TBitmapImage::TBitmapImage(TGdiHandle<HBITMAP> Bitmap, TGdiHandle<HPALETTE> Palette)
    : FBitmap(std::move(Bitmap)), FPalette(std::move(Palette)) {}

std::unique_ptr<TBitmapImage> TBitmapImage::FromFile(const TBitmapFileView& File) {
  TGdiHandle<HBITMAP> bitmap(
      CreateDibOfFormat(File.Width, File.Height, File.BitsPixel, File.Colors.data(),
                        static_cast<int>(File.Colors.size())));
  TBitmapView view;
  if (!GetBitmapView(bitmap.Get(), view)) OutOfResources();
  const auto rowBytes = static_cast<size_t>(File.RowBytes());
  for (int32_t y = 0; y < File.Height; ++y) {
    uint8_t* row = view.Row(y);
    const uint8_t* source = File.Row(y);
    if (File.BitsPixel != 32) {
      std::memcpy(row, source, rowBytes);
      continue;
    }
    // 32-bit pixels are 0x00RRGGBB here; a file's fourth byte (alpha or junk) is dropped.
    for (int32_t x = 0; x < File.Width; ++x) {
      uint32_t pixel;
      // Goes through memcpy because a file's rows can start at any byte offset, without the
      // alignment a uint32_t needs.
      std::memcpy(&pixel, source + x * 4, 4);
      pixel &= 0x00FFFFFFu;
      std::memcpy(row + x * 4, &pixel, 4);
    }
  }
  TGdiHandle<HPALETTE> palette;
  // Only the used colours enter the palette, though the bitmap's table is full size. With none
  // used it still gets one entry, as CreatePalette takes no empty palette.
  if (File.BitsPixel <= 8) palette.Reset(PaletteFromColors(File.Colors.data(), File.UsedColors > 0 ? File.UsedColors : 1));
  return std::make_unique<TBitmapImage>(std::move(bitmap), std::move(palette));
}

std::unique_ptr<TBitmapImage> TBitmapImage::Indexed(int Width, int Height, int BitCount, const RGBQUAD* Colors,
                                                    uint8_t*& Pixels) {
  void* bits = nullptr;
  TGdiHandle<HBITMAP> bitmap(CreateDibOfFormat(Width, Height, BitCount, Colors, 1 << BitCount, &bits));
  // Points into the bitmap's own memory, so it is valid only while the returned image lives.
  Pixels = static_cast<uint8_t*>(bits);
  TGdiHandle<HPALETTE> palette(PaletteFromColors(Colors, 1 << BitCount));
  return std::make_unique<TBitmapImage>(std::move(bitmap), std::move(palette));
}

std::unique_ptr<TBitmapImage> TBitmapImage::Device(int Width, int Height) {
  const TDisplayDC display;
  TGdiHandle<HBITMAP> bitmap(Checked(CreateCompatibleBitmap(display.Get(), Width, Height)));
  return std::make_unique<TBitmapImage>(std::move(bitmap), TGdiHandle<HPALETTE>());
}

std::unique_ptr<TBitmapImage> TBitmapImage::MonochromeOfSize(int Width, int Height) {
  TGdiHandle<HBITMAP> bitmap(Checked(CreateBitmap(Width, Height, 1, 1, nullptr)));
  return std::make_unique<TBitmapImage>(std::move(bitmap), TGdiHandle<HPALETTE>());
}

std::unique_ptr<TBitmapImage> TBitmapImage::Blank(int Width, int Height) const {
  const TBitmapView view = View();
  std::unique_ptr<TBitmapImage> blank;
  if (view.Monochrome)
    blank = MonochromeOfSize(Width, Height);
  else if (view.BitsPixel == 32)
    blank = Device(Width, Height);
  else
    blank = std::make_unique<TBitmapImage>(
        TGdiHandle<HBITMAP>(CreateDibOfFormat(Width, Height, view.BitsPixel, view.Colors, view.ColorCount)),
        TGdiHandle<HPALETTE>());
  if (Palette() != nullptr) blank->SetPalette(CopyPalette(Palette()));
  return blank;
}

std::unique_ptr<TBitmapImage> TBitmapImage::Copy() const {
  const TBitmapView from = View();
  std::unique_ptr<TBitmapImage> copy = Blank(from.Width, from.Height);
  // Blank gives the same depth, which CopyPixels needs because it takes the depth from the source
  // view alone.
  CopyPixels(from, copy->View(), from.Width, from.Height);
  return copy;
}

TBitmapFileView TBitmapImage::ToFile(std::vector<uint8_t>& Storage) const {
  const TBitmapView view = View();
  const int bits = BitsPixel();
  const bool fileDepth = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
  // Without memory to read in place, or at a depth such as 16 bits, GDI does the conversion; the
  // unsupported depth comes out as 24 bits.
  if (!fileDepth || view.Bits == nullptr) return ReadWithGetDIBits(Handle(), view, fileDepth ? bits : 24, Storage);
  TBitmapFileView file;
  file.Width = view.Width;
  file.Height = view.Height;
  file.BitsPixel = bits;
  file.Top = view.Bits;
  file.Stride = view.Stride;
  if (bits <= 8) {
    file.Colors.assign(static_cast<size_t>(1) << bits, RGBQUAD{0, 0, 0, 0});
    if (view.Colors != nullptr) {
      for (int i = 0; i < view.ColorCount && i < (1 << bits); ++i) file.Colors[static_cast<size_t>(i)] = view.Colors[i];
    } else if (view.Monochrome) {
      // Without a table a monochrome bitmap gets the usual pair: index 0 stays black and index 1
      // is white.
      file.Colors[1] = RGBQUAD{255, 255, 255, 0};
    } else {
      return ReadWithGetDIBits(Handle(), view, bits, Storage);
    }
    file.UsedColors = 1 << bits;
  }
  return file;
}

TBitmapView TBitmapImage::View() const {
  TBitmapView view;
  GetBitmapView(Handle(), view);
  return view;
}

int TBitmapImage::BitsPixel() const {
  BITMAP info{};
  if (GetObject(Handle(), sizeof(info), &info) == 0) return 0;
  return info.bmPlanes * info.bmBitsPixel;
}

void CopyPixels(const TBitmapView& From, const TBitmapView& To, int Width, int Height) {
  const int bits = From.BitsPixel;
  for (int y = 0; y < Height; ++y) {
    const uint8_t* source = From.Row(y);
    uint8_t* dest = To.Row(y);
    if (bits >= 8) {
      std::memcpy(dest, source, static_cast<size_t>(Width) * static_cast<size_t>(bits / 8));
      continue;
    }
    // Below 8 bits the pixels go one by one, so destination bits beyond Width stay untouched: 5
    // pixels at 1 bit leave the last 3 bits of the byte alone.
    for (int x = 0; x < Width; ++x) SetIndex(dest, x, bits, GetIndex(source, x, bits));
  }
}

HPALETTE PaletteFromColors(const RGBQUAD* Colors, int Count) {
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(Count));
  auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<uint16_t>(Count);
  for (int i = 0; i < Count; ++i)
    palette->palPalEntry[i] = PALETTEENTRY{Colors[i].rgbRed, Colors[i].rgbGreen, Colors[i].rgbBlue, 0};
  return CreatePalette(palette);
}

HPALETTE CopyPalette(HPALETTE Palette) {
  uint16_t count = 0;
  // For a palette GetObject gives its 16-bit entry count. A failure or an empty palette yields no
  // copy.
  if (GetObject(Palette, sizeof(count), &count) == 0 || count == 0) return nullptr;
  std::vector<PALETTEENTRY> entries(count);
  GetPaletteEntries(Palette, 0, count, entries.data());
  std::vector<RGBQUAD> colors(count);
  for (size_t i = 0; i < count; ++i)
    colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  return PaletteFromColors(colors.data(), count);
}
