/*
 * Holds a picture as one image object plus a width and height of its own. Loading, assigning and
 * resizing to a real size build the new image completely before Replace swaps it in, so a failure
 * while building leaves the old picture in place; Changed follows the swap. Drawing uses a canvas
 * made on first use, whose context must let go of the bitmap before that bitmap is exchanged or
 * destroyed. Streams, length-prefixed data and the clipboard all save through SaveToBytes.
 */
#include "platform/classes/Bitmap.h"

#include <algorithm>
#include <span>

#include "platform/classes/BitmapCanvas.h"
#include "platform/classes/BitmapFile.h"
#include "platform/classes/BitmapImage.h"
#include "platform/classes/Exceptions.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiGuards.h"

namespace {

// The stream's bytes from its position on: a memory stream's own, read in
// place (every decoded GIF frame comes this way), else a copy.
std::span<const uint8_t> RestOf(TStream& Stream, std::vector<uint8_t>& Copy) {
  // The result points into the stream's memory or into Copy, so both must outlive it. Only the
  // copying branch moves the stream's position.
  const int64_t position = Stream.Position();
  const int64_t rest = std::max<int64_t>(Stream.Size() - position, 0);
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream))
    return std::span<const uint8_t>(memory->Memory() + position, static_cast<size_t>(rest));
  Copy.resize(static_cast<size_t>(rest));
  Stream.ReadBuffer(Copy.data(), rest);
  return Copy;
}

// Null for an image without pixels.
std::unique_ptr<TBitmapImage> ImageFromBytes(std::span<const uint8_t> Bytes, size_t& Consumed) {
  const TBitmapFileView file = ReadBitmapFile(Bytes, Consumed);
  if (file.Width == 0 || file.Height == 0) return nullptr;
  return TBitmapImage::FromFile(file);
}

void FillImage(const TBitmapImage& Image, TColor Color) {
  // Locals are destroyed in reverse order, so the selections end before the context they were made
  // in.
  const TMemoryDC context;
  const TObjectSelection bitmap(context.Get(), Image.Handle());
  const TPaletteSelection palette(context.Get(), Image.Palette(), true);
  const TGdiHandle<HBRUSH> brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color))));
  const TBitmapView view = Image.View();
  const RECT all{0, 0, view.Width, view.Height};
  ::FillRect(context.Get(), &all, brush.Get());
}

// Copies From onto To by the monochrome rules: colour to monochrome gives
// white where the pixel is white; monochrome to colour gives white and black.
void ConvertInto(const TBitmapImage& From, const TBitmapImage& To) {
  const TMemoryDC source;
  const TMemoryDC dest;
  const TObjectSelection sourceBitmap(source.Get(), From.Handle());
  const TObjectSelection destBitmap(dest.Get(), To.Handle());
  // GDI turns source pixels equal to the source context's background colour into white and all
  // others into black. In the other direction, white bits take the destination's background colour
  // and black bits its text colour, hence both contexts are set.
  SetBkColor(source.Get(), RGB(255, 255, 255));
  SetBkColor(dest.Get(), RGB(255, 255, 255));
  SetTextColor(dest.Get(), RGB(0, 0, 0));
  const TBitmapView view = From.View();
  BitBlt(dest.Get(), 0, 0, view.Width, view.Height, source.Get(), 0, 0, SRCCOPY);
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The context goes before the bitmap it holds.
  FCanvas.reset();
}

void TBitmap::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    Replace(nullptr, 0, 0);
    Changed();
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    // Assigning a bitmap to itself returns without a Changed call.
    if (bitmap == this) return;
    std::unique_ptr<TBitmapImage> copy = bitmap->FImage ? bitmap->FImage->Copy() : nullptr;
    // A source shrunk to 0 x 5 still holds its former image, so its own width and height are
    // passed on, not the size of that image.
    Replace(std::move(copy), bitmap->FWidth, bitmap->FHeight);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas& ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC dest = ACanvas.Handle();
  HDC source = Canvas().Handle();
  const TPaletteSelection palette(dest, Palette(), true);
  StretchBlt(dest, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), source, 0, 0, FWidth, FHeight,
             ACanvas.CopyMode());
}

bool TBitmap::Empty() const { return FImage == nullptr || FWidth == 0 || FHeight == 0; }

void TBitmap::SetHeight(int Value) { SetSize(FWidth, Value); }

void TBitmap::SetWidth(int Value) { SetSize(Value, FHeight); }

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (AWidth == FWidth && AHeight == FHeight) return;
  Resize(AWidth, AHeight);
  Changed();
}

void TBitmap::Resize(int AWidth, int AHeight) {
  if (AWidth == 0 || AHeight == 0) {
    // The format is remembered in the image until a real size comes back.
    if (FCanvas) static_cast<TBitmapCanvas&>(*FCanvas).FreeContext();
    FWidth = AWidth;
    FHeight = AHeight;
    return;
  }
  // An existing image, even one kept through a size of 0, passes its format on through Blank;
  // without one, FWantMonochrome picks the kind of bitmap.
  std::unique_ptr<TBitmapImage> image =
      FImage ? FImage->Blank(AWidth, AHeight)
             : (FWantMonochrome ? TBitmapImage::MonochromeOfSize(AWidth, AHeight)
                                : TBitmapImage::Device(AWidth, AHeight));
  FillImage(*image, FCanvas ? FCanvas->Brush().Color() : clWhite);
  // The fill covers the whole new image, then the overlap is copied over it: going from 10 x 10 to
  // 20 x 5 copies 10 x 5 pixels and leaves columns 10 to 19 in the brush colour. After a size of 0
  // the kept image serves only as a format, so its old pixels are not copied.
  if (FImage && FWidth > 0 && FHeight > 0) {
    const TBitmapView from = FImage->View();
    CopyPixels(from, image->View(), std::min(AWidth, from.Width), std::min(AHeight, from.Height));
  }
  Replace(std::move(image), AWidth, AHeight);
}

void TBitmap::ReadData(TStream& Stream) {
  const uint32_t size = Stream.ReadDWord();
  std::vector<uint8_t> bytes(size);
  Stream.ReadBuffer(bytes.data(), size);
  // A length of 0 is what WriteData stores for an empty bitmap. Assign calls Changed itself, hence
  // the early return.
  if (size == 0) {
    Assign(nullptr);
    return;
  }
  size_t consumed = 0;
  std::unique_ptr<TBitmapImage> image = ImageFromBytes(bytes, consumed);
  TakeLoaded(std::move(image));
  Changed();
}

void TBitmap::WriteData(TStream& Stream) {
  const std::vector<uint8_t> bytes = SaveToBytes();
  Stream.WriteDWord(static_cast<uint32_t>(bytes.size()));
  Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TBitmap::LoadFromStream(TStream& Stream) {
  // Taken before RestOf, which may read to the stream's end. With a start of 100 and 1078 bytes
  // consumed, the position ends at 1178 in either case.
  const int64_t start = Stream.Position();
  std::vector<uint8_t> copy;
  size_t consumed = 0;
  std::unique_ptr<TBitmapImage> image = ImageFromBytes(RestOf(Stream, copy), consumed);
  // Whatever follows the image (a clipboard block's slack) is left unread.
  Stream.SetPosition(start + static_cast<int64_t>(consumed));
  TakeLoaded(std::move(image));
  Changed();
}

void TBitmap::SaveToStream(TStream& Stream) {
  const std::vector<uint8_t> bytes = SaveToBytes();
  Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TBitmap::LoadFromClipboardFormat(uint32_t Format, const std::vector<uint8_t>& Data, HPALETTE) {
  if (Format != StandardBitmapFormat) throw EInvalidGraphic("Unsupported clipboard format");
  size_t consumed = 0;
  std::unique_ptr<TBitmapImage> image = ImageFromBytes(Data, consumed);
  TakeLoaded(std::move(image));
  Changed();
}

void TBitmap::LoadIndexedPixels(int AWidth, int AHeight, int BitCount, const RGBQUAD* Colors,
                                const std::function<void(uint8_t* Pixels)>& FillRows) {
  uint8_t* pixels = nullptr;
  std::unique_ptr<TBitmapImage> image = TBitmapImage::Indexed(AWidth, AHeight, BitCount, Colors, pixels);
  // Runs on the new image before the swap, so an exception here discards only that image.
  FillRows(pixels);
  TakeLoaded(std::move(image));
  Changed();
}

void TBitmap::SaveToClipboardFormat(uint32_t& Format, std::vector<uint8_t>& Data, HPALETTE& APalette) {
  Format = StandardBitmapFormat;
  Data = SaveToBytes();
  APalette = Palette();
}

HBITMAP TBitmap::Handle() const { return Empty() ? nullptr : FImage->Handle(); }

HPALETTE TBitmap::Palette() const { return FImage ? FImage->Palette() : nullptr; }

void TBitmap::SetPalette(HPALETTE Value) {
  // Ownership passes in even when there is no image to take the palette, so it is deleted here.
  if (!FImage) {
    if (Value != nullptr) DeleteObject(Value);
    return;
  }
  // The canvas's context has the old palette selected and must release it before the image's
  // palette changes.
  if (FCanvas) static_cast<TBitmapCanvas&>(*FCanvas).FreeContext();
  FImage->SetPalette(Value);
  Changed();
}

bool TBitmap::Monochrome() const { return FImage ? FImage->Monochrome() : FWantMonochrome; }

void TBitmap::SetMonochrome(bool Value) {
  // Remembered even while the bitmap is empty, for Resize to use when it makes the first image.
  FWantMonochrome = Value;
  if (Empty() || Monochrome() == Value) return;
  std::unique_ptr<TBitmapImage> image =
      Value ? TBitmapImage::MonochromeOfSize(FWidth, FHeight) : TBitmapImage::Device(FWidth, FHeight);
  // GDI lets a bitmap be selected into only one context at a time, so the canvas must release it
  // before ConvertInto selects it.
  if (FCanvas) static_cast<TBitmapCanvas&>(*FCanvas).FreeContext();
  ConvertInto(*FImage, *image);
  Replace(std::move(image), FWidth, FHeight);
  Changed();
}

int TBitmap::BitsPerPixel() const { return Empty() ? 0 : FImage->BitsPixel(); }

TCanvas& TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(*this);
    FCanvas->SetOnChange([this](TObject*) { Changed(); });
  }
  return *FCanvas;
}

std::vector<uint8_t> TBitmap::SaveToBytes() const {
  if (Empty()) return {};
  std::vector<uint8_t> storage;
  return WriteBitmapFile(FImage->ToFile(storage));
}

void TBitmap::TakeLoaded(std::unique_ptr<TBitmapImage> Image) {
  const TBitmapView view = Image ? Image->View() : TBitmapView{};
  Replace(std::move(Image), view.Width, view.Height);
}

// Without an image both sizes become 0, whatever was passed. Changed is left to the callers, which
// call it once the new state is complete.
void TBitmap::Replace(std::unique_ptr<TBitmapImage> Image, int AWidth, int AHeight) {
  if (FCanvas) static_cast<TBitmapCanvas&>(*FCanvas).FreeContext();
  FImage = std::move(Image);
  FWidth = FImage ? AWidth : 0;
  FHeight = FImage ? AHeight : 0;
}
