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
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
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

// The channel masks of a 16 or 32-bit picture: what BI_RGB means, or the
// three masks BI_BITFIELDS gives (in the V4/V5 header or after the info
// header). 32 bits take only blue, green, red in their bytes (what many
// 32-bit writers, ImageMagick among them, put in a V4/V5 header).
struct TChannelMasks {
  uint32_t Red = 0, Green = 0, Blue = 0;
  size_t TableOffset = 0;  // the masks' bytes before the colour table
};

TChannelMasks ReadChannelMasks(const TByteReader& In, const THeader& H) {
  TChannelMasks Masks;
  if (H.Compression != BI_BITFIELDS) {
    if (H.BitsPixel == 16) Masks = {0x7C00, 0x03E0, 0x001F, 0};
    return Masks;
  }
  if (H.BitsPixel != 32 && H.BitsPixel != 16) Invalid();
  const bool inHeader = H.Size >= 52;
  const size_t at = inHeader ? FileHeaderSize + InfoHeaderSize : FileHeaderSize + H.Size;
  Masks = {In.U32(at), In.U32(at + 4), In.U32(at + 8), inHeader ? 0u : 12u};
  if (H.BitsPixel == 32 && (Masks.Red != 0x00FF0000 || Masks.Green != 0x0000FF00 || Masks.Blue != 0x000000FF)) Invalid();
  if (H.BitsPixel == 16 && (Masks.Red == 0 || Masks.Green == 0 || Masks.Blue == 0 || Masks.Red > 0xFFFF ||
                            Masks.Green > 0xFFFF || Masks.Blue > 0xFFFF))
    Invalid();
  return Masks;
}

// One channel of a 16-bit pixel scaled to 8 bits, its top bits repeated below.
uint8_t Channel(uint32_t Pixel, uint32_t Mask) {
  int shift = 0;
  while (((Mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((Mask >> (shift + bits)) & 1) != 0) ++bits;
  uint32_t value = (Pixel & Mask) >> shift;
  if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
  uint32_t scaled = 0;
  for (int filled = 0; filled < 8; filled += bits) scaled = scaled << bits | value;
  return static_cast<uint8_t>(scaled >> (((8 + bits - 1) / bits) * bits - 8));
}

// 16-bit rows as 24-bit rows, bottom first as stored.
void Expand16Bits(const uint8_t* Rows, int64_t Width, int64_t Height, const TChannelMasks& Masks, TBitmapFileView& Image) {
  const ptrdiff_t sourceRow = BitmapRowBytes(Width * 16);
  const ptrdiff_t targetRow = BitmapRowBytes(Width * 24);
  Image.Decoded.assign(static_cast<size_t>(targetRow * Height), 0);
  for (int64_t y = 0; y < Height; ++y) {
    const uint8_t* from = Rows + y * sourceRow;
    uint8_t* to = Image.Decoded.data() + y * targetRow;
    for (int64_t x = 0; x < Width; ++x) {
      const uint32_t pixel = static_cast<uint32_t>(from[2 * x] | from[2 * x + 1] << 8);
      to[3 * x] = Channel(pixel, Masks.Blue);
      to[3 * x + 1] = Channel(pixel, Masks.Green);
      to[3 * x + 2] = Channel(pixel, Masks.Red);
    }
  }
}

// Run-length pixels (RLE8 or RLE4) into rows of their depth, bottom first as
// the file stores them. Pixels a line end, a picture end or a jump passes
// over stay index 0; so does the rest when the data ends early, as other
// readers show truncated files. Runs past the right edge are cut off.
void DecodeRunLengths(const TByteReader& In, size_t At, int64_t Width, int64_t Height, int Bits, TBitmapFileView& Image) {
  const ptrdiff_t rowBytes = BitmapRowBytes(Width * Bits);
  Image.Decoded.assign(static_cast<size_t>(rowBytes * Height), 0);
  const auto Put = [&](int64_t x, int64_t y, uint8_t value) {
    if (x >= Width || y >= Height) return;
    uint8_t* row = Image.Decoded.data() + y * rowBytes;
    if (Bits == 8)
      row[x] = value;
    else
      row[x / 2] = static_cast<uint8_t>(x % 2 == 0 ? (row[x / 2] & 0x0F) | value << 4 : (row[x / 2] & 0xF0) | (value & 0x0F));
  };
  int64_t x = 0, y = 0;
  while (y < Height && At + 1 < In.Size()) {
    const uint8_t count = In.U8(At);
    const uint8_t value = In.U8(At + 1);
    At += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i, ++x) Put(x, y, Bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (At + 1 >= In.Size()) break;
      x += In.U8(At);
      y += In.U8(At + 1);
      At += 2;
    } else {
      // A literal run of `value` pixels, padded to a 16-bit boundary.
      const size_t bytes = Bits == 8 ? value : (value + 1u) / 2;
      if (At + bytes > In.Size()) break;
      for (int i = 0; i < value; ++i, ++x) {
        const uint8_t b = In.U8(At + (Bits == 8 ? i : i / 2));
        Put(x, y, Bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      At += bytes + (bytes & 1);
    }
  }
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
  if (h.BitsPixel != 1 && h.BitsPixel != 4 && h.BitsPixel != 8 && h.BitsPixel != 16 && h.BitsPixel != 24 &&
      h.BitsPixel != 32)
    Invalid();
  // Run lengths are stored bottom row first, at their own depth only.
  const bool runLengths = h.Compression == BI_RLE8 || h.Compression == BI_RLE4;
  if (runLengths && (h.Height < 0 || h.BitsPixel != (h.Compression == BI_RLE8 ? 8u : 4u))) Invalid();
  if (!runLengths && h.Compression != BI_RGB && h.Compression != BI_BITFIELDS) Invalid();
  const TChannelMasks masks = ReadChannelMasks(in, h);
  const size_t tableStart = FileHeaderSize + h.Size + masks.TableOffset;
  int64_t rowBytes = BitmapRowBytes(h.Width * h.BitsPixel);
  // A frame without pixels (a GIF image of width 0) makes a DIB without rows.
  if (h.Width == 0 || height == 0) rowBytes = 0;
  if (rowBytes * height > MaxPixelBytes || BitmapRowBytes(h.Width * 24) * height > MaxPixelBytes) Invalid();

  TBitmapFileView image;
  image.Width = static_cast<int32_t>(h.Width);
  image.Height = static_cast<int32_t>(height);
  image.BitsPixel = static_cast<int32_t>(h.BitsPixel == 16 ? 24 : h.BitsPixel);
  ReadColorTable(in, h, tableStart, offBits, image);
  // Writers that leave the offset 0 (or point it into the headers) mean
  // "right after the table".
  const size_t entrySize = h.Core ? 3 : 4;
  const size_t pixelOffset =
      offBits >= tableStart ? offBits : tableStart + static_cast<size_t>(image.UsedColors) * entrySize;

  if (rowBytes == 0) {
    image.Width = 0;
    image.Height = 0;
    Consumed = fileSize >= pixelOffset && fileSize <= Data.size() ? fileSize : std::min(pixelOffset, Data.size());
    return image;
  }
  if (runLengths) {
    in.Require(pixelOffset);
    DecodeRunLengths(in, pixelOffset, h.Width, height, static_cast<int>(h.BitsPixel), image);
    image.Top = image.Decoded.data() + (height - 1) * rowBytes;
    image.Stride = -rowBytes;
    Consumed = fileSize >= pixelOffset && fileSize <= Data.size() ? fileSize : Data.size();
    return image;
  }
  const size_t pixelEnd = pixelOffset + static_cast<size_t>(rowBytes * height);
  in.Require(pixelEnd);
  Consumed = fileSize >= pixelEnd && fileSize <= Data.size() ? fileSize : pixelEnd;
  const uint8_t* first = in.At(pixelOffset);
  if (h.BitsPixel == 16) {
    Expand16Bits(first, h.Width, height, masks, image);
    const int64_t row24 = BitmapRowBytes(h.Width * 24);
    const uint8_t* decoded = image.Decoded.data();
    image.Top = h.Height < 0 ? decoded : decoded + (height - 1) * row24;
    image.Stride = h.Height < 0 ? row24 : -row24;
    return image;
  }
  image.Top = h.Height < 0 ? first : first + (height - 1) * rowBytes;
  image.Stride = h.Height < 0 ? rowBytes : -rowBytes;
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
