// Copying GIF pictures to the clipboard and pasting them back.
//
// A copy offers the first frame as the standard bitmap (a BMP file image,
// X target "image/bmp") and as "image/png", which browsers, office programs
// and image editors exchange; the animated picture under "GIF Image" (size
// prefix and GIF stream) and, for other programs on Linux, the plain GIF
// stream as "image/gif". A paste takes "GIF Image", then "image/gif", then
// "image/png", then the bitmap.
#include <new>

#include "gif/GIFImg.h"
#include "imaging/DibPng.h"
#include "platform/classes/Exceptions.h"
#include "platform/classes/ClipboardAccess.h"

namespace {

uint32_t PlainGIFFormat() {
  static const uint32_t format = ClipboardFormatNumber("image/gif");
  return format;
}

uint32_t PNGFormat() {
  static const uint32_t format = ClipboardFormatNumber("image/png");
  return format;
}

// 0xRRGGBB of a colour value, for the PNG's transparent pixels.
std::optional<uint32_t> PlainRGB(TColor Color) {
  if (Color == NoColor) return std::nullopt;
  const TColor rgb = ColorToRGB(Color);
  return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Data of Format only when the owner lists it: some owners (xclip) answer a
// request for any format with whatever they hold. A format on offer whose
// data then does not come (an owner that died half-way, data beyond what a
// paste takes) or comes empty is a failure that says so, not a fall to the
// next format.
std::optional<std::vector<uint8_t>> OfferedData(uint32_t Format) {
  if (!ClipboardOffers(Format)) return std::nullopt;
  std::optional<std::vector<uint8_t>> data = FetchClipboard(Format);
  const std::string name = ClipboardFormatName(Format);
  if (!data) {
    const std::string why = ClipboardFetchFailure();
    GIFError(why.empty() ? "the clipboard's " + name + " data cannot be had" : why);
  }
  if (data->empty()) GIFError("the clipboard's " + name + " data is empty");
  return data;
}

bool EveryFrameHasData(const TGIFImage& Image) {
  for (int i = 0; i < Image.Count(); ++i) {
    const TGIFItem* item = Image.Frames(i)->Item();
    if (!item->ImageData || item->ImageData->Size() == 0) return false;
  }
  return true;
}

}  // namespace

void TGIFImage::SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data, HPALETTE& APalette) {
  if (FFrames.empty()) return;
  // A first frame without pixels has no picture to offer; the GIF formats still go.
  TGIFFrame* first = Frames(0);
  TBitmap* bitmap = first->GetBitmap();
  if (!bitmap->Empty()) {
    bitmap->SaveToClipboardFormat(Format, Data, APalette);
    OfferToClipboard(PNGFormat(), DIBFileToPNG(Data, PlainRGB(first->TransparentColor)));
  }
  // Nothing is encoded for the clipboard: a frame without stored data leaves
  // only the bitmap on offer.
  if (!EveryFrameHasData(*this)) return;
  TMemoryStream stream;
  WriteStream(stream, true);
  std::vector<uint8_t> block;
  std::vector<uint8_t> plain;
  try {
    block.assign(stream.Memory(), stream.Memory() + stream.Size());
    plain.assign(block.begin() + 4, block.end());
  } catch (const std::bad_alloc&) {
    return;  // no room for the blocks: the bitmap alone is offered, silently
  }
  OfferToClipboard(GIFClipboardFormat(), std::move(block));
  OfferToClipboard(PlainGIFFormat(), std::move(plain));
}

void TGIFImage::LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data, HPALETTE APalette) {
  if (std::optional<std::vector<uint8_t>> block = OfferedData(GIFClipboardFormat())) {
    TMemoryStream stream;
    stream.WriteBuffer(block->data(), static_cast<int64_t>(block->size()));
    stream.SetPosition(0);
    // The block may be longer than its stream; the prefix says where it ends.
    const int32_t size = static_cast<int32_t>(stream.ReadDWord());
    ReadStream(size, stream, false);
    if (Count() > 0) {
      FFrameIndex = 0;
      if (std::optional<std::vector<uint8_t>> bitmap = OfferedData(StandardBitmapFormat)) {
        TGIFFrame* first = Frames(0);
        first->NewBitmap();
        first->Bitmap()->LoadFromClipboardFormat(StandardBitmapFormat, *bitmap, APalette);
      }
    }
    return;
  }
  if (std::optional<std::vector<uint8_t>> plain = OfferedData(PlainGIFFormat())) {
    TMemoryStream stream;
    stream.WriteBuffer(plain->data(), static_cast<int64_t>(plain->size()));
    stream.SetPosition(0);
    ReadStream(static_cast<int32_t>(plain->size()), stream, true);
    return;
  }
  if (std::optional<std::vector<uint8_t>> png = OfferedData(PNGFormat())) {
    const TPNGAsDIB picture = PNGToDIBFile(*png);
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(StandardBitmapFormat, picture.DIB, nullptr);
    Assign(&bitmap);
    // The pixels the PNG left clear show what lies beneath, as a GIF's transparent colour does.
    if (picture.Transparent && Count() > 0) {
      const uint32_t rgb = *picture.Transparent;
      Frames(0)->TransparentColor = static_cast<TColor>((rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    }
    return;
  }
  TBitmap bitmap;
  bitmap.LoadFromClipboardFormat(Format, Data, APalette);
  Assign(&bitmap);
}
