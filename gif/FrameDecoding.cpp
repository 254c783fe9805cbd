#include "gif/FrameDecoding.h"

#include <cstring>
#include <new>

#include "gif/DecodeBound.h"
#include "gif/LzwStreams.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"
#include "platform/kernel/ScopeGuards.h"

namespace {

constexpr int FileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr int InfoHeaderSize = sizeof(BITMAPINFOHEADER);

struct TDIBLayout {
  uint8_t BitCount = 0;
  int QuadCount = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int64_t PixelOffset = 0;
  int64_t ImageSize = 0;
};

// The descriptor's size is taken unsigned: a sign-extended width or height
// above 32767 would make an invalid (or upside-down, top-down) DIB.
TDIBLayout LayoutOf(const TGIFItem& Item) {
  TDIBLayout Layout;
  Layout.BitCount = DIBBitCountOf(Item.BitsPerPixel);
  Layout.QuadCount = 1 << Layout.BitCount;
  Layout.Width = Item.Width;
  Layout.Height = Item.Height;
  Layout.PixelOffset = FileHeaderSize + InfoHeaderSize + 4 * Layout.QuadCount;
  Layout.ImageSize = DIBRowSize(Layout.Width, Layout.BitCount) * Layout.Height;
  CheckGIFPixelBound(static_cast<uint64_t>(Layout.Width), static_cast<uint64_t>(Layout.Height));
  return Layout;
}

BITMAPINFOHEADER InfoHeaderOf(const TDIBLayout& Layout) {
  BITMAPINFOHEADER Info{};
  Info.biSize = InfoHeaderSize;
  Info.biWidth = Layout.Width;
  Info.biHeight = Layout.Height;
  Info.biPlanes = 1;
  Info.biBitCount = Layout.BitCount;
  Info.biCompression = BI_RGB;
  Info.biSizeImage = static_cast<uint32_t>(Layout.ImageSize);
  return Info;
}

TCodecProgress ProgressOf(TGIFImage* Owner) {
  return Owner != nullptr ? Owner->CodecProgressHandler() : TCodecProgress{};
}

void WriteHeaders(TMemoryStream& Stream, const TDIBLayout& Layout, const BITMAPINFOHEADER& Info,
                  const TGIFColorTable& ColorMap) {
  BITMAPFILEHEADER File{};
  File.bfType = 0x4D42;  // "BM"
  File.bfSize = static_cast<uint32_t>(Layout.PixelOffset + Layout.ImageSize);
  File.bfOffBits = static_cast<uint32_t>(Layout.PixelOffset);
  RGBQUAD Quads[256];
  ColorMapToQuads(ColorMap, Quads, Layout.QuadCount);
  Stream.WriteBuffer(&File, FileHeaderSize);
  Stream.WriteBuffer(&Info, InfoHeaderSize);
  Stream.WriteBuffer(Quads, 4 * Layout.QuadCount);
}

}  // namespace

uint8_t DIBBitCountOf(uint8_t BitsPerPixel) {
  if (BitsPerPixel == 1) return 1;
  if (BitsPerPixel >= 2 && BitsPerPixel <= 4) return 4;
  if (BitsPerPixel >= 5 && BitsPerPixel <= 8) return 8;
  GIFError(LoadStr(StringId::WrongColorCount));
}

void ColorMapToQuads(const TGIFColorTable& ColorMap, RGBQUAD* Quads, int QuadCount) {
  const int Used = ColorMap.Count < QuadCount ? ColorMap.Count : QuadCount;
  for (int I = 0; I < QuadCount; ++I) {
    if (I < Used) {
      const TGIFColorItem& Item = ColorMap.Colors[I];
      Quads[I] = RGBQUAD{Item.Blue, Item.Green, Item.Red, 0};
    } else {
      Quads[I] = RGBQUAD{128, 128, 128, 0};
    }
  }
}

// The pixels are decoded straight into the stream's memory behind the
// headers: the stream's zero-filled growth is the zeroed pixel buffer, or the
// decoder zeroes what it does not reach, so the DIB is written once and never
// copied. Indices are kept as wide as the DIB
// holds them, not cut to the colour table's depth: an index past the end of
// the table (a transparent one, as optimisers write) stays itself.
void TGIFFrame::DecodeToDIBStream(TMemoryStream& Stream) {
  const TDIBLayout Layout = LayoutOf(*FItem);
  const BITMAPINFOHEADER Info = InfoHeaderOf(Layout);
  const int64_t Size = Layout.PixelOffset + Layout.ImageSize;
  // The decoder writes every byte of the pixels: a stream already as large
  // (one reused frame after frame) is cut to size, not cleared and zeroed.
  const bool Overwrite = FItem->ImageData && Stream.Size() >= Size;
  if (!Overwrite) Stream.SetSize(0);
  Stream.SetPosition(0);
  WriteHeaders(Stream, Layout, Info, FItem->ColorMap);
  try {
    Stream.SetSize(Size);
  } catch (const std::bad_alloc&) {
    Stream.SetSize(Layout.PixelOffset);
    throw EOutOfMemory(PlatformText::SOutOfMemory);
  }
  if (FItem->ImageData) {
    const TImageDataBuffer Buffer;
    TReadOnlyMemoryStream Source(FItem->ImageData->Bytes(Buffer->Bytes));
    uint8_t* const Pixels = Stream.Memory() + Layout.PixelOffset;
    TUndoOnFailure dropPixels([&Stream, &Layout] {
      Stream.SetSize(Layout.PixelOffset);
      Stream.SetPosition(Layout.PixelOffset);
    });
    if (Overwrite)
      LZWDecodeOverwriting(Source, Info, Interlaced, Layout.BitCount, Pixels, ProgressOf(FOwner));
    else
      LZWDecode(Source, Info, Interlaced, Layout.BitCount, Pixels, ProgressOf(FOwner));
  }
  Stream.SetPosition(0);
}

// The same pixels as the DIB stream holds, decoded straight into the
// bitmap's own rows: decoding costs the bitmap and nothing of its size more.
// A frame without pixels is still decoded, for its errors.
void TGIFFrame::DecodeIntoBitmap(TBitmap& Bitmap) {
  const TDIBLayout Layout = LayoutOf(*FItem);
  const BITMAPINFOHEADER Info = InfoHeaderOf(Layout);
  const TImageDataBuffer Buffer;
  if (Layout.Width == 0 || Layout.Height == 0) {
    TReadOnlyMemoryStream Source(FItem->ImageData->Bytes(Buffer->Bytes));
    LZWDecode(Source, Info, Interlaced, Layout.BitCount, nullptr, ProgressOf(FOwner));
    return;
  }
  if (FOwner != nullptr) FOwner->MakeRoomForDecoded(*this, static_cast<uint64_t>(Layout.Width) * Layout.Height);
  TReadOnlyMemoryStream Source(FItem->ImageData->Bytes(Buffer->Bytes));
  RGBQUAD Quads[256];
  ColorMapToQuads(FItem->ColorMap, Quads, Layout.QuadCount);
  Bitmap.LoadIndexedPixels(Layout.Width, Layout.Height, Layout.BitCount, Quads, [&](uint8_t* Pixels) {
    LZWDecode(Source, Info, Interlaced, Layout.BitCount, Pixels, ProgressOf(FOwner));
  });
}
