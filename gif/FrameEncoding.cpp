// Encoding a frame from its bitmap, and writing its image block.
#include <algorithm>
#include <cstring>
#include <memory>

#include "gif/GIFImg.h"
#include "gif/GifFormat.h"
#include "imaging/ColorReduction.h"
#include "imaging/PixelFormats.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/ScopeGuards.h"
#include "platform/kernel/StringTable.h"

namespace {

constexpr int64_t PixelOffsetField = 10;

// The smallest b >= 1 with 2^b >= Count.
uint8_t BitsForCount(uint16_t Count) {
  uint8_t bits = 1;
  while (bits < 8 && (1u << bits) < Count) ++bits;
  return bits;
}

void QuadsToColorMap(TGIFColorTable& ColorMap, const RGBQUAD* Quads, int Count) {
  ColorMap = TGIFColorTable{};
  ColorMap.Count = static_cast<uint16_t>(std::min(Count, 256));
  for (int i = 0; i < ColorMap.Count; ++i)
    ColorMap.Colors[i] = {Quads[i].rgbRed, Quads[i].rgbGreen, Quads[i].rgbBlue};
}

uint32_t DWordAt(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) | (static_cast<uint32_t>(P[2]) << 16) |
         (static_cast<uint32_t>(P[3]) << 24);
}

// Where the parts of a DIB file image lie in a memory stream. The stream
// comes from a bitmap's own save or from colour reduction, but its fields are
// still checked against its size before any pixel is read.
struct TDIBLayout {
  BITMAPINFOHEADER Header;
  const RGBQUAD* Palette;
  const uint8_t* Pixels;
  int Colors;
};

TDIBLayout LocateDIB(TMemoryStream& Stream) {
  const int64_t size = Stream.Size();
  const uint8_t* base = Stream.Memory();
  if (size < 14 + 40) GIFError(LoadStr(StringId::EncodeError));
  TDIBLayout layout{};
  std::memcpy(&layout.Header, base + 14, sizeof(layout.Header));
  switch (layout.Header.biBitCount) {
    case 1: layout.Colors = 2; break;
    case 4: layout.Colors = 16; break;
    case 8: layout.Colors = 256; break;
    default: GIFError(LoadStr(StringId::EncodeError));
  }
  const int64_t pixelOffset = DWordAt(base + PixelOffsetField);
  const int64_t width = layout.Header.biWidth;
  const int64_t height = layout.Header.biHeight;
  const int64_t rowBytes = ((width * layout.Header.biBitCount + 31) / 32) * 4;
  if (width < 0 || height < 0 || 54 + 4 * int64_t{layout.Colors} > size || pixelOffset > size ||
      rowBytes * height > size - pixelOffset)
    GIFError(LoadStr(StringId::EncodeError));
  layout.Palette = reinterpret_cast<const RGBQUAD*>(base + 54);
  layout.Pixels = base + pixelOffset;
  return layout;
}

}  // namespace

void TGIFFrame::EncodeBitmap() {
  if (!FBitmap || FBitmap->Empty()) GIFError(LoadStr(StringId::NoGIFData));
  std::unique_ptr<TMemoryStream> stream;
  const TBitmapDepth depth = GetBitmapDepth(*FBitmap);
  if (depth == bd1Bit || depth == bd4Bit || depth == bd8Bit) {
    stream = std::make_unique<TMemoryStream>();
  } else {
    const TReductionMethod method = GrayScale ? rmGrey : DefaultReductionMethod;
    // The transparent colour keeps an entry of its own through the reduction.
    std::optional<uint32_t> keep;
    if (TransparentColor != NoColor) {
      const TColor rgb = ColorToRGB(TransparentColor);
      keep = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    stream = BitmapToDIBStream(*FBitmap, bd8Bit, method, keep);
    if (method == rmGrey) GrayScale = true;
  }
  if (stream->Size() == 0) FBitmap->SaveToStream(*stream);
  EncodeFromDIBStream(*stream);
}

void TGIFFrame::EncodeFromDIBStream(TMemoryStream& Stream) {
  Stream.SetPosition(0);
  const TDIBLayout dib = LocateDIB(Stream);
  Interlaced = false;
  QuadsToColorMap(FItem->ColorMap, dib.Palette, dib.Colors);
  FItem->ImageData.reset();
  auto encoded = std::make_unique<TMemoryStream>();
  {
    TUndoOnFailure dropHalfEncoded([this] { NewImage(); });
    LZWEncode(*encoded, dib.Header, Interlaced, dib.Pixels,
              FOwner != nullptr ? FOwner->CodecProgressHandler() : TCodecProgress{});
  }
  FItem->ImageData = std::make_unique<TImageData>(std::move(encoded));
  FItem->BitsPerPixel = BitsForCount(FItem->ColorMap.Count);
  if (FOwner != nullptr && FOwner->FData->ColorMap.Count == 0) {
    FOwner->FData->ColorMap = FItem->ColorMap;
    FOwner->FData->BitsPerPixel = FItem->BitsPerPixel;
    LocalColors = false;
  } else {
    // Even a table equal to the global one stays local.
    LocalColors = true;
  }
  FItem->Width = static_cast<uint16_t>(dib.Header.biWidth);
  FItem->Height = static_cast<uint16_t>(dib.Header.biHeight);
  if (FOwner != nullptr) {
    FOwner->FScreenWidth = static_cast<uint16_t>(
        std::max<int32_t>(FOwner->FScreenWidth, int32_t{FItem->Width} + Origin.X));
    FOwner->FScreenHeight = static_cast<uint16_t>(
        std::max<int32_t>(FOwner->FScreenHeight, int32_t{FItem->Height} + Origin.Y));
  }
}

void TGIFFrame::WriteImageDescriptor(TStream& Stream) {
  uint8_t packed = 0;
  if (LocalColors) {
    FItem->BitsPerPixel = BitsForCount(FItem->ColorMap.Count);
    packed = static_cast<uint8_t>(GifFormat::ImageLocalTableFlag + (FItem->BitsPerPixel - 1));
  }
  if (Interlaced) packed = static_cast<uint8_t>(packed + GifFormat::ImageInterlacedFlag);
  Stream.WriteWord(Origin.X);
  Stream.WriteWord(Origin.Y);
  Stream.WriteWord(FItem->Width);
  Stream.WriteWord(FItem->Height);
  Stream.WriteByte(packed);
}

// The descriptor announces 2^BitsPerPixel entries; a table whose Count is
// not a power of two (none that this system makes) is padded with the zero
// entries beyond Count, so the stream never loses step with its own header.
void TGIFFrame::WriteLocalColorMap(TStream& Stream) {
  if (!LocalColors) return;
  const int entries = std::max<int>(FItem->ColorMap.Count, 1 << BitsForCount(FItem->ColorMap.Count));
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(entries) * 3);
  for (int i = 0; i < entries; ++i) {
    const TGIFColorItem& item = i < FItem->ColorMap.Count ? FItem->ColorMap.Colors[i] : TGIFColorItem{};
    bytes.insert(bytes.end(), {item.Red, item.Green, item.Blue});
  }
  Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TGIFFrame::WriteImageData(TStream& Stream) {
  if (!FItem->ImageData) return;
  const TImageDataBuffer Buffer;
  const auto Bytes = FItem->ImageData->Bytes(Buffer->Bytes);
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}
