#include "platform/classes/BitmapFile.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t CoreHeaderSize = 12;   // OS/2 1.x BITMAPCOREHEADER
constexpr uint32_t InfoHeaderSize = 40;   // BITMAPINFOHEADER
constexpr uint32_t Os2HeaderSize = 64;    // OS/2 2.x: the info header's fields, then its own
constexpr uint32_t V4HeaderSize = 108;
constexpr uint32_t V5HeaderSize = 124;
constexpr uint32_t BI_BITFIELDS = 3;
// Beyond this a picture is refused before anything is allocated.
constexpr int64_t MaxSide = 32768;
constexpr int64_t MaxPixelBytes = int64_t{1} << 30;

[[noreturn]] void Invalid() { throw EInvalidGraphic(PlatformText::SInvalidBitmap); }

// A bounds-checked little-endian view; reading past the end is an invalid bitmap.
class TByteReader {
 public:
  explicit TByteReader(std::span<const uint8_t> Data) : FData(Data) {}
  uint8_t U8(size_t At) const { return Byte(At); }
  uint16_t U16(size_t At) const { return static_cast<uint16_t>(Byte(At) | Byte(At + 1) << 8); }
  uint32_t U32(size_t At) const { return U16(At) | static_cast<uint32_t>(U16(At + 2)) << 16; }
  int32_t I32(size_t At) const { return static_cast<int32_t>(U32(At)); }
  void Require(size_t End) const {
    if (End > FData.size()) Invalid();
  }
  const uint8_t* At(size_t Offset) const { return FData.data() + Offset; }
  size_t Size() const { return FData.size(); }

 private:
  uint8_t Byte(size_t At) const {
    Require(At + 1);
    return FData[At];
  }
  std::span<const uint8_t> FData;
};

struct THeader {
  uint32_t Size = 0;
  int64_t Width = 0;
  int64_t Height = 0;  // negative: rows top first
  uint32_t BitsPixel = 0;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;
  bool Core = false;   // colour entries of 3 bytes
};

THeader ReadHeader(const TByteReader& In) {
  THeader h;
  h.Size = In.U32(FileHeaderSize);
  const size_t at = FileHeaderSize + 4;
  if (h.Size == CoreHeaderSize) {
    h.Core = true;
    h.Width = In.U16(at);
    h.Height = In.U16(at + 2);
    h.BitsPixel = In.U16(at + 6);
    return h;
  }
  if (h.Size != InfoHeaderSize && h.Size != 52 && h.Size != 56 && h.Size != Os2HeaderSize &&
      h.Size != V4HeaderSize && h.Size != V5HeaderSize)
    Invalid();
  In.Require(FileHeaderSize + h.Size);
  h.Width = In.I32(at);
  h.Height = In.I32(at + 4);
  h.BitsPixel = In.U16(at + 10);
  h.Compression = In.U32(at + 12);
  h.ColorsUsed = In.U32(at + 28);
  // OS/2 2.x numbers its compressions differently; only "none" is shared.
  if (h.Size == Os2HeaderSize && h.Compression != BI_RGB) Invalid();
  return h;
}

// BI_BITFIELDS is accepted only where it says what BI_RGB says: 32 bits in
// the order blue, green, red (what many 32-bit writers, ImageMagick among
// them, put in a V4/V5 header).
size_t CheckBitFields(const TByteReader& In, const THeader& H) {
  if (H.Compression == BI_RGB) return 0;
  if (H.Compression != BI_BITFIELDS || H.BitsPixel != 32) Invalid();
  const bool inHeader = H.Size >= 52;
  const size_t at = inHeader ? FileHeaderSize + InfoHeaderSize : FileHeaderSize + H.Size;
  if (In.U32(at) != 0x00FF0000 || In.U32(at + 4) != 0x0000FF00 || In.U32(at + 8) != 0x000000FF) Invalid();
  return inHeader ? 0 : 12;
}

void ReadColorTable(const TByteReader& In, const THeader& H, size_t TableStart, uint32_t PixelOffset,
                    TBitmapFileView& Image) {
  if (H.BitsPixel > 8) return;
  const uint32_t maxColors = 1u << H.BitsPixel;
  const size_t entrySize = H.Core ? 3 : 4;
  uint32_t count = H.ColorsUsed == 0 ? maxColors : std::min(H.ColorsUsed, maxColors);
  // Short tables: the pixel offset says where the table really ends.
  if (PixelOffset >= TableStart)
    count = std::min<uint32_t>(count, static_cast<uint32_t>((PixelOffset - TableStart) / entrySize));
  Image.Colors.assign(maxColors, RGBQUAD{0, 0, 0, 0});
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = TableStart + i * entrySize;
    Image.Colors[i] = RGBQUAD{In.U8(at), In.U8(at + 1), In.U8(at + 2), 0};
  }
  Image.UsedColors = static_cast<int32_t>(count);
}

}  // namespace

TBitmapFileView ReadBitmapFile(std::span<const uint8_t> Data, size_t& Consumed) {
  const TByteReader in(Data);
  if (in.U8(0) != 'B' || in.U8(1) != 'M') Invalid();
  const uint32_t fileSize = in.U32(2);
  const uint32_t offBits = in.U32(10);
  const THeader h = ReadHeader(in);
  const int64_t height = h.Height < 0 ? -h.Height : h.Height;
  if (h.Width < 0 || h.Width > MaxSide || height > MaxSide) Invalid();
  if (h.BitsPixel != 1 && h.BitsPixel != 4 && h.BitsPixel != 8 && h.BitsPixel != 24 && h.BitsPixel != 32)
    Invalid();
  const size_t tableStart = FileHeaderSize + h.Size + CheckBitFields(in, h);
  int64_t rowBytes = BitmapRowBytes(h.Width * h.BitsPixel);
  // A frame without pixels (a GIF image of width 0) makes a DIB without rows.
  if (h.Width == 0 || height == 0) rowBytes = 0;
  if (rowBytes * height > MaxPixelBytes) Invalid();

  TBitmapFileView image;
  image.Width = static_cast<int32_t>(h.Width);
  image.Height = static_cast<int32_t>(height);
  image.BitsPixel = static_cast<int32_t>(h.BitsPixel);
  ReadColorTable(in, h, tableStart, offBits, image);
  // Writers that leave the offset 0 (or point it into the headers) mean
  // "right after the table".
  const size_t entrySize = h.Core ? 3 : 4;
  const size_t pixelOffset =
      offBits >= tableStart ? offBits : tableStart + static_cast<size_t>(image.UsedColors) * entrySize;
  const size_t pixelEnd = pixelOffset + static_cast<size_t>(rowBytes * height);
  in.Require(pixelEnd);

  if (rowBytes == 0) {
    image.Width = 0;
    image.Height = 0;
    Consumed = fileSize >= pixelOffset && fileSize <= Data.size() ? fileSize : std::min(pixelOffset, Data.size());
    return image;
  }
  const uint8_t* first = in.At(pixelOffset);
  image.Top = h.Height < 0 ? first : first + (height - 1) * rowBytes;
  image.Stride = h.Height < 0 ? rowBytes : -rowBytes;
  Consumed = fileSize >= pixelEnd && fileSize <= Data.size() ? fileSize : pixelEnd;
  return image;
}

std::vector<uint8_t> WriteBitmapFile(const TBitmapFileView& Image) {
  const uint32_t colors = Image.BitsPixel <= 8 ? 1u << Image.BitsPixel : 0;
  const uint32_t rowBytes = static_cast<uint32_t>(Image.RowBytes());
  const size_t pixelBytes = static_cast<size_t>((int64_t{Image.Width} * Image.BitsPixel + 7) / 8);
  const uint32_t imageSize = rowBytes * static_cast<uint32_t>(Image.Height);
  const uint32_t offBits = FileHeaderSize + InfoHeaderSize + colors * 4;
  std::vector<uint8_t> out(offBits + imageSize, 0);

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfSize = offBits + imageSize;
  file.bfOffBits = offBits;
  std::memcpy(out.data(), &file, sizeof(file));

  BITMAPINFOHEADER info{};
  info.biSize = InfoHeaderSize;
  info.biWidth = Image.Width;
  info.biHeight = Image.Height;
  info.biPlanes = 1;
  info.biBitCount = static_cast<uint16_t>(Image.BitsPixel);
  info.biCompression = BI_RGB;
  info.biSizeImage = imageSize;
  std::memcpy(out.data() + FileHeaderSize, &info, sizeof(info));

  for (uint32_t i = 0; i < colors; ++i) {
    const RGBQUAD c = i < Image.Colors.size() ? Image.Colors[i] : RGBQUAD{0, 0, 0, 0};
    const uint8_t entry[4] = {c.rgbBlue, c.rgbGreen, c.rgbRed, 0};
    std::memcpy(out.data() + FileHeaderSize + InfoHeaderSize + i * 4, entry, 4);
  }
  for (int32_t y = 0; y < Image.Height; ++y)
    std::memcpy(out.data() + offBits + static_cast<size_t>(Image.Height - 1 - y) * rowBytes, Image.Row(y),
                pixelBytes);
  return out;
}
