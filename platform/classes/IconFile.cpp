/*
 * Turns the bytes of an icon or cursor file into one image of colour pixels and a mask.
 * ReadIconFile gathers the directory entries, drops the PNG ones, sorts the rest with Better and
 * hands them to DecodeImage in that order until one decodes. File bytes are read through
 * TByteReader, whose bounds check throws the same EInvalidGraphic as the format checks, so a
 * truncated image ends in the catch that moves on to the next entry.
 */
#include "platform/classes/IconFile.h"

#include <algorithm>

#include "platform/classes/Exceptions.h"

namespace {

constexpr size_t DirectorySize = 6;
constexpr size_t EntrySize = 16;
constexpr int32_t MaxSide = 1024;

[[noreturn]] void Invalid() { throw EInvalidGraphic("Icon image is not valid"); }

class TByteReader {
 public:
  explicit TByteReader(std::span<const uint8_t> Data) : FData(Data) {}
  uint8_t U8(size_t At) const {
    if (At >= FData.size()) Invalid();
    return FData[At];
  }
  // Low byte first: the bytes 20 01 (hex) give 0x0120.
  uint16_t U16(size_t At) const { return static_cast<uint16_t>(U8(At) | U8(At + 1) << 8); }
  uint32_t U32(size_t At) const { return U16(At) | static_cast<uint32_t>(U16(At + 2)) << 16; }
  int32_t I32(size_t At) const { return static_cast<int32_t>(U32(At)); }
  size_t Size() const { return FData.size(); }

 private:
  std::span<const uint8_t> FData;
};

// Used to rank the images and find their data; DecodeImage takes size and depth from the image's
// own header instead.
struct TEntry {
  int32_t Width;      // from the directory: 0 stands for 256
  int32_t Height;
  int32_t BitCount;
  uint32_t Offset;
};

bool IsPng(const TByteReader& In, uint32_t Offset) {
  return Offset + 4 <= In.Size() && In.U8(Offset) == 0x89 && In.U8(Offset + 1) == 'P' &&
         In.U8(Offset + 2) == 'N' && In.U8(Offset + 3) == 'G';
}

// The 32x32 image of the most colours; else the largest, then the deepest.
bool Better(const TEntry& A, const TEntry& B) {
  // 32x32 beats other sizes whatever the depth, so a 32x32 image of 8 bits goes before a 48x48 one
  // of 32. Areas are compared when neither side is 32x32.
  const bool a32 = A.Width == 32 && A.Height == 32;
  const bool b32 = B.Width == 32 && B.Height == 32;
  if (a32 != b32) return a32;
  const int64_t areaA = int64_t{A.Width} * A.Height;
  const int64_t areaB = int64_t{B.Width} * B.Height;
  if (!a32 && areaA != areaB) return areaA > areaB;
  return A.BitCount > B.BitCount;
}

// Pixels fill a byte from its high bits down. For Bits 4 and X 3, perByte is 2, the byte is Row +
// 1 and the shift is 8 - 4 * 2 = 0, the low half.
uint32_t IndexAt(const TByteReader& In, size_t Row, int32_t X, int32_t Bits) {
  const int32_t perByte = 8 / Bits;
  const uint8_t byte = In.U8(Row + static_cast<size_t>(X / perByte));
  const int shift = 8 - Bits * (X % perByte + 1);
  return (byte >> shift) & ((1u << Bits) - 1);
}

TIconFileImage DecodeImage(const TByteReader& In, uint32_t Offset) {
  const uint32_t headerSize = In.U32(Offset);
  if (headerSize < 40) Invalid();
  const int32_t width = In.I32(Offset + 4);
  const int32_t doubledHeight = In.I32(Offset + 8);
  const int32_t bits = In.U16(Offset + 14);
  const uint32_t compression = In.U32(Offset + 16);
  const uint32_t colorsUsed = In.U32(Offset + 32);
  // The stored height covers the colour rows and the mask rows.
  const int32_t height = doubledHeight / 2;
  // The limits come before the size sums below: they keep the products small and the pixel buffers
  // at 1024 x 1024 entries or fewer.
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || compression != 0) Invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Invalid();

  const uint32_t maxColors = bits <= 8 ? 1u << bits : 0;
  // Zero means a full table: 256 colours at 8 bits. Depths of 24 and 32 have no table, so the
  // count is forced to 0 there.
  const uint32_t colors = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
  const size_t table = Offset + headerSize;
  const size_t xorStart = table + colors * 4;
  // Rows are padded to 4 bytes: 33 pixels of 24 bits are 792 bits, rounded up to 25 * 4 = 100
  // bytes.
  const size_t xorRow = static_cast<size_t>(((int64_t{width} * bits + 31) / 32) * 4);
  const size_t andStart = xorStart + xorRow * static_cast<size_t>(height);
  const size_t andRow = static_cast<size_t>(((width + 31) / 32) * 4);
  const size_t end = andStart + andRow * static_cast<size_t>(height);
  // Some writers leave the mask out of 32-bit images, whose alpha says it all.
  const bool hasMask = end <= In.Size();
  if (!hasMask && (bits != 32 || andStart > In.Size())) Invalid();

  TIconFileImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  image.Mask.resize(image.Pixels.size());
  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom first, so y = 0 reads the last one.
    const size_t row = xorStart + xorRow * static_cast<size_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      if (bits <= 8) {
        const size_t entry = table + IndexAt(In, row, x, bits) * 4;
        pixel = In.U8(entry) | In.U8(entry + 1) << 8 | static_cast<uint32_t>(In.U8(entry + 2)) << 16;
      } else {
        const size_t at = row + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
        pixel = In.U8(at) | In.U8(at + 1) << 8 | static_cast<uint32_t>(In.U8(at + 2)) << 16;
        if (bits == 32) {
          const uint8_t alpha = In.U8(at + 3);
          anyAlpha = anyAlpha || alpha != 0;
          // The alpha decides below if the image has one; kept here meanwhile.
          pixel |= static_cast<uint32_t>(alpha) << 24;
        }
      }
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      image.Pixels[i] = pixel;
      if (hasMask) image.Mask[i] = static_cast<uint8_t>(IndexAt(In, andStart + andRow * static_cast<size_t>(height - 1 - y), x, 1));
    }
  }
  // A second pass, since anyAlpha is settled only after the last pixel. One non-zero alpha makes
  // alpha replace the file's mask, 127 being transparent and 128 opaque; if alpha is zero
  // throughout, the mask read above stands.
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    if (anyAlpha) image.Mask[i] = (image.Pixels[i] >> 24) < 128;
    image.Pixels[i] &= 0x00FFFFFF;
    if (image.Mask[i] != 0) image.Pixels[i] = 0;
  }
  return image;
}

}  // namespace

TIconFileImage ReadIconFile(std::span<const uint8_t> Data) {
  const TByteReader in(Data);
  const uint16_t type = in.U16(2);
  const uint16_t count = in.U16(4);
  // Type 2 is a cursor file: the same layout with a hot spot in the directory.
  if (in.U16(0) != 0 || (type != 1 && type != 2) || count == 0) Invalid();
  std::vector<TEntry> entries;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = DirectorySize + i * EntrySize;
    TEntry entry{in.U8(at) == 0 ? 256 : in.U8(at), in.U8(at + 1) == 0 ? 256 : in.U8(at + 1), in.U16(at + 6),
                 in.U32(at + 12)};
    if (IsPng(in, entry.Offset)) continue;
    entries.push_back(entry);
  }
  // Stable, so equally good images keep their directory order.
  std::stable_sort(entries.begin(), entries.end(), Better);
  for (const TEntry& entry : entries) {
    try {
      return DecodeImage(in, entry.Offset);
    } catch (const EInvalidGraphic&) {
      // A damaged image among several: the next best one will do.
    }
  }
  Invalid();
}
