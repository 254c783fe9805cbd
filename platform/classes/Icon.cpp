/*
 * Loads an icon file into a colour bitmap and a one-bit mask, draws the pair with two raster
 * operations, and keeps the original bytes. Those bytes serve both saving and assignment, so
 * neither has to encode the bitmaps again. Loading decodes everything before it replaces the
 * current picture, and resizing and clipboard transfer are refused with exceptions.
 */
#include "platform/classes/Icon.h"

#include <cstring>

#include "platform/classes/Canvas.h"
#include "platform/classes/Exceptions.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/classes/IconFile.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Drawing.h"

namespace {

struct TIconBitmaps {
  TGdiHandle<HBITMAP> Image;
  TGdiHandle<HBITMAP> Mask;
};

// The guards own both bitmaps until the caller releases them, so a throw on the way leaks neither.
TIconBitmaps MakeBitmaps(const TIconFileImage& File) {
  TIconBitmaps made;
  const TDisplayDC display;
  made.Image.Reset(CreateCompatibleBitmap(display.Get(), File.Width, File.Height));
  made.Mask.Reset(CreateBitmap(File.Width, File.Height, 1, 1, nullptr));
  TBitmapView image;
  TBitmapView mask;
  if (!GetBitmapView(made.Image.Get(), image) || !GetBitmapView(made.Mask.Get(), mask))
    throw EOutOfResources("Out of system resources");
  for (int32_t y = 0; y < File.Height; ++y) {
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(File.Width);
    std::memcpy(image.Row(y), File.Pixels.data() + first, static_cast<size_t>(File.Width) * 4);
    uint8_t* maskRow = mask.Row(y);
    // The bits are only ORed in below, so the row must start at zero. Widths round up to whole
    // bytes: 33 pixels need 5.
    std::memset(maskRow, 0, static_cast<size_t>((File.Width + 7) / 8));
    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
    for (int32_t x = 0; x < File.Width; ++x)
      if (File.Mask[first + static_cast<size_t>(x)] != 0) maskRow[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return made;
}

}  // namespace

TIcon::TIcon() = default;

TIcon::~TIcon() { Clear(); }

// Does not call Changed: callers notify once the new state is complete, and the destructor not at
// all.
void TIcon::Clear() {
  if (FImage != nullptr) DeleteObject(FImage);
  if (FMask != nullptr) DeleteObject(FMask);
  FImage = nullptr;
  FMask = nullptr;
  FWidth = 0;
  FHeight = 0;
  FFile.clear();
}

void TIcon::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    Clear();
    Changed();
    return;
  }
  if (auto* icon = dynamic_cast<TIcon*>(Source)) {
    if (icon == this) return;
    if (icon->Empty()) {
      Clear();
    } else {
      // The file is the icon: reading it again gives an equal copy.
      const std::vector<uint8_t> file = icon->FFile;
      TMemoryStream stream;
      stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
      // Back to the start, since LoadFromStream reads from the current position to the end.
      stream.SetPosition(0);
      LoadFromStream(stream);
      // LoadFromStream has already called Changed, so returning here avoids a second notification.
      return;
    }
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// The mask clears the opaque part (AND), the image, black where
// transparent, is then laid in (XOR): the canvas stays where the mask is set.
void TIcon::Draw(TCanvas& ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC dest = ACanvas.Handle();
  const TMemoryDC source(dest);
  const int saved = SaveDC(dest);
  // Blitting the one-bit mask to a colour context turns set bits into the background colour and
  // clear bits into the text colour. With SRCAND, white keeps the canvas and black clears it.
  SetBkColor(dest, RGB(255, 255, 255));
  SetTextColor(dest, RGB(0, 0, 0));
  {
    const TObjectSelection mask(source.Get(), FMask);
    StretchBlt(dest, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), source.Get(), 0, 0, FWidth, FHeight, SRCAND);
  }
  {
    const TObjectSelection image(source.Get(), FImage);
    StretchBlt(dest, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), source.Get(), 0, 0, FWidth, FHeight,
               SRCINVERT);
  }
  // Gives the canvas context back its earlier colours.
  RestoreDC(dest, saved);
}

void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(TStream& Stream) {
  // Takes all that is left in the stream, so an icon must be the last item in it.
  const int64_t rest = Stream.Size() - Stream.Position();
  std::vector<uint8_t> file(static_cast<size_t>(rest > 0 ? rest : 0));
  Stream.ReadBuffer(file.data(), static_cast<int64_t>(file.size()));
  const TIconFileImage decoded = ReadIconFile(file);
  // Reading, decoding and bitmap creation may throw, so they come before Clear; a failed load
  // keeps the old icon.
  TIconBitmaps made = MakeBitmaps(decoded);
  Clear();
  // Ownership passes from the guards to the fields, which Clear later deletes.
  FImage = made.Image.Release();
  FMask = made.Mask.Release();
  FWidth = decoded.Width;
  FHeight = decoded.Height;
  FFile = std::move(file);
  Changed();
}

// Writes the loaded bytes unchanged; an empty icon writes none.
void TIcon::SaveToStream(TStream& Stream) { Stream.WriteBuffer(FFile.data(), static_cast<int64_t>(FFile.size())); }

void TIcon::LoadFromClipboardFormat(uint32_t, const std::vector<uint8_t>&, HPALETTE) {
  throw EInvalidGraphic("Icons cannot be pasted from the clipboard");
}

void TIcon::SaveToClipboardFormat(uint32_t&, std::vector<uint8_t>&, HPALETTE&) {
  throw EInvalidGraphic("Icons cannot be copied to the clipboard");
}
