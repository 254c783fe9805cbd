/*
 * Converts pixels and colour tables between bitmaps and DIB memory supplied by the caller.
 * GetDIBits sends pixels through a TOutputMapping, which settles the output colour table before
 * the first pixel is read; SetDIBits goes the other way, taking the DIB's table from
 * ReadDIBColorTable and then choosing one conversion for the whole image. Both check the header
 * before touching pixels and share the helpers for row size and pixel access. The two colour table
 * functions at the end work on the bitmap a context draws into. All four entry points return 0 for
 * arguments they reject.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/ColorTables.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PixelRows.h"

namespace {

bool IsDIBDepth(int BitCount) {
  return BitCount == 1 || BitCount == 4 || BitCount == 8 || BitCount == 24 || BitCount == 32;
}

// Rows are padded to 4 bytes. Five pixels at 24 bits are 120 bits; (120 + 31) / 32 gives 4 words,
// so 16 bytes for 15 bytes of data.
size_t DIBRowBytesOf(int32_t Width, int BitCount) {
  return ((static_cast<size_t>(Width) * static_cast<size_t>(BitCount) + 31) / 32) * 4;
}

RGBQUAD* ColorTableOf(BITMAPINFO& Info) {
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(&Info) + Info.bmiHeader.biSize);
}

// Counting from biSize also steps over headers longer than BITMAPINFOHEADER. The result is plain
// bytes because under DIB_PAL_COLORS the table holds 16-bit palette indices, not RGBQUADs.
const uint8_t* ColorTableOf(const BITMAPINFO& Info) {
  return reinterpret_cast<const uint8_t*>(&Info) + Info.bmiHeader.biSize;
}

// Packed pixels run from the high bits down: at 1 bit, X = 10 is bit 5 of byte 1. Depths up to 8
// give a table index, 24 and 32 give 0x00RRGGBB; the fourth byte of a 32-bit pixel is dropped.
uint32_t ReadDIBPixel(const uint8_t* Row, int BitCount, int32_t X) {
  switch (BitCount) {
    case 1: return (Row[X >> 3] >> (7 - (X & 7))) & 1;
    case 4: return (X & 1) ? (Row[X >> 1] & 0x0F) : (Row[X >> 1] >> 4);
    case 8: return Row[X];
    case 24: return Row[X * 3] | (Row[X * 3 + 1] << 8) | (Row[X * 3 + 2] << 16);
    default: return Row[X * 4] | (Row[X * 4 + 1] << 8) | (Row[X * 4 + 2] << 16);
  }
}

// At 1 and 4 bits the neighbours in the same byte are kept, so the pixels of a row can be written
// in any order.
void WriteDIBPixel(uint8_t* Row, int BitCount, int32_t X, uint32_t Value) {
  switch (BitCount) {
    case 1:
      if (Value & 1)
        Row[X >> 3] |= static_cast<uint8_t>(0x80 >> (X & 7));
      else
        Row[X >> 3] &= static_cast<uint8_t>(~(0x80 >> (X & 7)));
      return;
    case 4:
      if (X & 1)
        Row[X >> 1] = static_cast<uint8_t>((Row[X >> 1] & 0xF0) | (Value & 0x0F));
      else
        Row[X >> 1] = static_cast<uint8_t>((Row[X >> 1] & 0x0F) | ((Value & 0x0F) << 4));
      return;
    case 8: Row[X] = static_cast<uint8_t>(Value); return;
    case 24:
      Row[X * 3] = static_cast<uint8_t>(Value);
      Row[X * 3 + 1] = static_cast<uint8_t>(Value >> 8);
      Row[X * 3 + 2] = static_cast<uint8_t>(Value >> 16);
      return;
    default:
      Row[X * 4] = static_cast<uint8_t>(Value);
      Row[X * 4 + 1] = static_cast<uint8_t>(Value >> 8);
      Row[X * 4 + 2] = static_cast<uint8_t>(Value >> 16);
      Row[X * 4 + 3] = 0;
      return;
  }
}

// 0x00RRGGBB, as 24 and 32-bit DIBs and bitmaps store it.
uint32_t StoredOf(COLORREF Color) {
  // RGB(0x12, 0x34, 0x56) is 0x00563412 as a COLORREF and becomes 0x00123456.
  return ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

// How GetDIBits maps a bitmap's pixels onto an output depth (Bitmaps.h says
// which table each depth gets).
class TOutputMapping {
 public:
  TOutputMapping(const TDeviceContext& DC, const TBitmapObject& Bitmap, int BitCount)
      : FBitmap(Bitmap), FBitCount(BitCount) {
    if (BitCount > 8) return;
    // At equal depths the table and the indices pass through unchanged, so entries with the same
    // colour stay distinct and no search is made.
    if (Bitmap.IsPalettised() && Bitmap.FBitsPixel == BitCount) {
      FTable = Bitmap.FColors;
      FCopyIndices = true;
      return;
    }
    if (BitCount == 8 && DC.HasPalette()) {
      FTable = DC.FState.Palette->FQuads;
      FSearchCount = static_cast<int>(std::min<size_t>(FTable.size(), 256));
    } else {
      FTable = BitCount == 8 ? FixedTable256() : BitCount == 4 ? VgaTable() : MonochromeTable();
      FSearchCount = static_cast<int>(FTable.size());
      FLuminance = BitCount == 1;
    }
    // Black fills the table up to 2^BitCount entries, but only the first FSearchCount are offered
    // to the search: with a 20-entry palette at 8 bits, no colour is mapped to the filler entries
    // 20 to 255. The resize must come first because it can move the data whose address FNearest is
    // given.
    FTable.resize(size_t{1} << BitCount, RGBQUAD{0, 0, 0, 0});
    FNearest.emplace(FTable.data(), FSearchCount);
    // Each source colour is mapped once here, so Output needs only a lookup per pixel instead of a
    // search.
    if (Bitmap.IsPalettised())
      for (size_t I = 0; I < Bitmap.FColors.size(); ++I)
        FSourceTable.push_back(Map(ColorOfQuad(Bitmap.FColors[I])));
  }

  const std::vector<RGBQUAD>& Table() const { return FTable; }

  // Takes a raw pixel value of the source bitmap and gives a table index up to 8 bits, 0x00RRGGBB
  // above. The first two tests must stay ahead of Map, since FNearest is empty in those cases.
  uint32_t Output(uint32_t Pixel) {
    if (FBitCount > 8) return StoredOf(ColorOfPixel(FBitmap, Pixel));
    if (FCopyIndices) return Pixel;
    if (!FSourceTable.empty()) return Pixel < FSourceTable.size() ? FSourceTable[Pixel] : 0;
    return Map(ColorOfPixel(FBitmap, Pixel));
  }

 private:
  uint32_t Map(COLORREF Color) { return FLuminance ? LuminanceBit(Color) : FNearest->Find(Color); }

  const TBitmapObject& FBitmap;
  int FBitCount;
  std::vector<RGBQUAD> FTable;
  int FSearchCount = 0;
  bool FCopyIndices = false;
  bool FLuminance = false;
  std::optional<TNearestIndex> FNearest;
  std::vector<uint32_t> FSourceTable;
};

// biSize stays as the caller set it. The positive height announces bottom-up rows, and a biClrUsed
// of 0 stands for a full table.
void FillQueryHeader(BITMAPINFOHEADER& Header, const TBitmapObject& Bitmap) {
  Header.biWidth = Bitmap.FWidth;
  Header.biHeight = Bitmap.FHeight;
  Header.biPlanes = 1;
  Header.biBitCount = static_cast<uint16_t>(Bitmap.FBitsPixel);
  Header.biCompression = BI_RGB;
  Header.biSizeImage = static_cast<uint32_t>(DIBRowBytesOf(Bitmap.FWidth, Bitmap.FBitsPixel) * Bitmap.FHeight);
  Header.biXPelsPerMeter = 0;
  Header.biYPelsPerMeter = 0;
  Header.biClrUsed = 0;
  Header.biClrImportant = 0;
}

}  // namespace

// On success Colors has 2^biBitCount entries, or none above 8 bits, where Usage is not examined.
// An unknown Usage at lower depths gives false.
bool ReadDIBColorTable(const TDeviceContext* DC, const BITMAPINFO& Info, uint32_t Usage,
                       std::vector<RGBQUAD>& Colors) {
  const BITMAPINFOHEADER& Header = Info.bmiHeader;
  Colors.clear();
  if (Header.biBitCount > 8) return true;
  const size_t Count = size_t{1} << Header.biBitCount;
  // A larger biClrUsed is cut so that the copy cannot overrun Colors. At 4 bits with biClrUsed 10,
  // entries 10 to 15 stay black.
  const size_t Given = Header.biClrUsed != 0 ? std::min<size_t>(Header.biClrUsed, Count) : Count;
  Colors.assign(Count, RGBQUAD{0, 0, 0, 0});
  const uint8_t* Table = ColorTableOf(Info);
  if (Usage == DIB_RGB_COLORS) {
    std::memcpy(Colors.data(), Table, Given * sizeof(RGBQUAD));
  } else if (Usage == DIB_PAL_COLORS) {
    const TPaletteObject& Palette =
        (DC != nullptr && DC->FState.Palette) ? *DC->FState.Palette : *StockPalette();
    for (size_t I = 0; I < Given; ++I) {
      uint16_t Index;
      // The table has no guaranteed alignment for 16-bit reads, hence the copy. An index past the
      // end of the palette leaves its entry black.
      std::memcpy(&Index, Table + I * 2, 2);
      if (Index < Palette.FQuads.size()) Colors[I] = Palette.FQuads[Index];
    }
  } else {
    return false;
  }
  for (RGBQUAD& Quad : Colors) Quad.rgbReserved = 0;
  return true;
}

int GetDIBits(HDC DC, HBITMAP Handle, uint32_t Start, uint32_t Lines, void* Bits, BITMAPINFO* Info,
              uint32_t Usage) {
  TDeviceContext* Context = FindDC(DC);
  auto Bitmap = FindObjectOf<TBitmapObject>(Handle);
  if (Context == nullptr || !Bitmap || Info == nullptr || Usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& Header = Info->bmiHeader;
  if (Header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // A zero depth with null Bits asks only for the bitmap's own format. With a depth set, null Bits
  // gets the image size and colour table too, and the height is returned.
  if (Bits == nullptr && Header.biBitCount == 0) {
    FillQueryHeader(Header, *Bitmap);
    return 1;
  }
  // INT32_MIN is refused because its negation below would overflow.
  if (!IsDIBDepth(Header.biBitCount) || Header.biCompression != BI_RGB || Header.biWidth <= 0 ||
      Header.biHeight == 0 || Header.biHeight == INT32_MIN)
    return 0;
  const int BitCount = Header.biBitCount;
  const int32_t Width = Header.biWidth;
  const int32_t Height = Header.biHeight < 0 ? -Header.biHeight : Header.biHeight;
  const bool BottomUp = Header.biHeight > 0;
  const size_t RowBytes = DIBRowBytesOf(Width, BitCount);
  // Dividing the limit avoids an overflowing product; an image of at most 2^31 bytes also fits
  // biSizeImage.
  if (RowBytes > (size_t{1} << 31) / static_cast<size_t>(Height)) return 0;
  Header.biSizeImage = static_cast<uint32_t>(RowBytes * static_cast<size_t>(Height));
  Header.biClrUsed = 0;

  TOutputMapping Mapping(*Context, *Bitmap, BitCount);
  // Info must have room for all 2^BitCount entries, whatever biClrUsed said on entry.
  if (BitCount <= 8) std::memcpy(ColorTableOf(*Info), Mapping.Table().data(), Mapping.Table().size() * sizeof(RGBQUAD));
  if (Bits == nullptr) return Height;
  if (Start >= static_cast<uint32_t>(Height)) return 0;
  const uint32_t Copied = std::min(Lines, static_cast<uint32_t>(Height) - Start);
  auto* Out = static_cast<uint8_t*>(Bits);
  const int32_t Columns = std::min(Width, Bitmap->FWidth);
  for (uint32_t Line = 0; Line < Copied; ++Line) {
    uint8_t* Row = Out + RowBytes * Line;
    // Clearing first leaves zeros in the padding, in columns right of the bitmap and in rows it
    // does not have; such rows still count in the result.
    std::memset(Row, 0, RowBytes);
    const int32_t ScanLine = static_cast<int32_t>(Start + Line);
    const int32_t Y = BottomUp ? Height - 1 - ScanLine : ScanLine;
    if (Y >= Bitmap->FHeight) continue;
    for (int32_t X = 0; X < Columns; ++X) WriteDIBPixel(Row, BitCount, X, Mapping.Output(ReadPixel(*Bitmap, X, Y)));
  }
  return static_cast<int>(Copied);
}

int SetDIBits(HDC DC, HBITMAP Handle, uint32_t Start, uint32_t Lines, const void* Bits,
              const BITMAPINFO* Info, uint32_t Usage) {
  TDeviceContext* Context = FindDC(DC);
  auto Bitmap = FindObjectOf<TBitmapObject>(Handle);
  // A null DC is accepted, and DIB_PAL_COLORS then uses the stock palette; a handle that is not
  // null must name a live context.
  if ((DC != nullptr && Context == nullptr) || !Bitmap || Info == nullptr || Bits == nullptr) return 0;
  const BITMAPINFOHEADER& Header = Info->bmiHeader;
  if (Header.biSize < sizeof(BITMAPINFOHEADER) || !IsDIBDepth(Header.biBitCount) ||
      Header.biCompression != BI_RGB || Header.biWidth <= 0 || Header.biHeight == 0 ||
      Header.biHeight == INT32_MIN)
    return 0;
  std::vector<RGBQUAD> Colors;
  if (!ReadDIBColorTable(Context, *Info, Usage, Colors)) return 0;
  const int BitCount = Header.biBitCount;
  const int32_t Width = Header.biWidth;
  const int32_t Height = Header.biHeight < 0 ? -Header.biHeight : Header.biHeight;
  const bool BottomUp = Header.biHeight > 0;
  const size_t RowBytes = DIBRowBytesOf(Width, BitCount);
  if (Start >= static_cast<uint32_t>(Height)) return 0;
  const uint32_t Copied = std::min(Lines, static_cast<uint32_t>(Height) - Start);

  // When both tables show the same colours, indices are copied as they are. Searching instead
  // could merge entries that share a colour.
  const bool SameIndices = Bitmap->IsPalettised() && Bitmap->FBitsPixel == BitCount &&
                           std::equal(Colors.begin(), Colors.end(), Bitmap->FColors.begin(), Bitmap->FColors.end(),
                                      [](const RGBQUAD& A, const RGBQUAD& B) {
                                        return A.rgbRed == B.rgbRed && A.rgbGreen == B.rgbGreen &&
                                               A.rgbBlue == B.rgbBlue;
                                      });
  std::vector<uint32_t> IndexMap;
  // Every table entry is converted once, to an index or a direct colour as the bitmap needs.
  // IndexMap has 2^BitCount entries, so no value read from a row can fall outside it.
  if (!SameIndices && BitCount <= 8)
    for (const RGBQUAD& Quad : Colors) IndexMap.push_back(PixelOfColor(*Bitmap, ColorOfQuad(Quad)));
  std::optional<TNearestIndex> Nearest;
  if (BitCount > 8 && Bitmap->IsPalettised()) Nearest.emplace(Bitmap->FColors);

  const auto* In = static_cast<const uint8_t*>(Bits);
  const int32_t Columns = std::min(Width, Bitmap->FWidth);
  for (uint32_t Line = 0; Line < Copied; ++Line) {
    const uint8_t* Row = In + RowBytes * Line;
    const int32_t ScanLine = static_cast<int32_t>(Start + Line);
    const int32_t Y = BottomUp ? Height - 1 - ScanLine : ScanLine;
    // Rows and columns outside the bitmap are skipped, yet skipped rows count in the result.
    if (Y >= Bitmap->FHeight) continue;
    for (int32_t X = 0; X < Columns; ++X) {
      const uint32_t Value = ReadDIBPixel(Row, BitCount, X);
      uint32_t Pixel;
      if (SameIndices)
        Pixel = Value;
      else if (BitCount <= 8)
        Pixel = IndexMap[Value];
      else if (Nearest)
        Pixel = Nearest->Find(StoredOf(Value));  // the swap is its own inverse
      else
        Pixel = Value;
      WritePixel(*Bitmap, X, Y, Pixel);
    }
  }
  return static_cast<int>(Copied);
}

uint32_t GetDIBColorTable(HDC DC, uint32_t Start, uint32_t Count, RGBQUAD* Colors) {
  TDeviceContext* Context = FindDC(DC);
  const TBitmapObject* Bitmap = Context != nullptr ? Context->Target() : nullptr;
  if (Bitmap == nullptr || !Bitmap->IsPalettised() || Colors == nullptr) return 0;
  const auto Size = static_cast<uint32_t>(Bitmap->FColors.size());
  if (Start >= Size) return 0;
  // Subtracting avoids overflow in Start + Count. For 16 entries, Start 14 and Count 5, two are
  // copied.
  const uint32_t Copied = std::min(Count, Size - Start);
  std::copy_n(Bitmap->FColors.begin() + Start, Copied, Colors);
  return Copied;
}

// Only the table changes: stored pixel indices stay, so existing pixels take on the new colours.
// Stock bitmaps are refused because they are shared.
uint32_t SetDIBColorTable(HDC DC, uint32_t Start, uint32_t Count, const RGBQUAD* Colors) {
  TDeviceContext* Context = FindDC(DC);
  TBitmapObject* Bitmap = Context != nullptr ? Context->Target() : nullptr;
  if (Bitmap == nullptr || !Bitmap->IsPalettised() || Bitmap->FStock || Colors == nullptr) return 0;
  const auto Size = static_cast<uint32_t>(Bitmap->FColors.size());
  if (Start >= Size) return 0;
  const uint32_t Copied = std::min(Count, Size - Start);
  std::copy_n(Colors, Copied, Bitmap->FColors.begin() + Start);
  for (uint32_t I = Start; I < Start + Copied; ++I) Bitmap->FColors[I].rgbReserved = 0;
  return Copied;
}
