// Writing a GIF picture as a GIF stream.
#include <algorithm>
#include <cstring>
#include <string>

#include "gif/GIFImg.h"
#include "gif/GifFormat.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

namespace {

// Each string is one sub-block; an empty string writes nothing. A string
// longer than 255 bytes (a long comment line set by a program) is carried
// in as many sub-blocks as it needs rather than with a wrapped length byte.
void WriteSubBlocks(TStream& Stream, const TStringList* Strings) {
  if (Strings != nullptr) {
    for (const std::string& s : Strings->Items()) {
      for (size_t start = 0; start < s.size(); start += GifFormat::MaxSubBlockSize) {
        const size_t n = std::min<size_t>(GifFormat::MaxSubBlockSize, s.size() - start);
        Stream.WriteByte(static_cast<uint8_t>(n));
        Stream.WriteBuffer(s.data() + start, static_cast<int64_t>(n));
      }
    }
  }
  Stream.WriteByte(GifFormat::BlockTerminator);
}

// The fixed part as kept, but with the block size its kind always has (and,
// for a graphic control extension, its zero terminator): the reader keeps
// these bytes as found, and a file with a wrong block size (0xEE in some
// files in the wild) would otherwise be written out unreadable.
void WriteExtension(TStream& Stream, const TExtension& Extension) {
  Stream.WriteByte(GifFormat::ExtensionIntroducer);
  Stream.WriteByte(ExtensionLabel(Extension.Kind));
  const int fixedSize = ExtensionFixedSize(Extension.Kind);
  if (fixedSize > 0) {
    TExtensionFixedPart fixed = Extension.Fixed;
    fixed.Bytes[0] = static_cast<uint8_t>(fixedSize - (Extension.Kind == ekGraphicControl ? 2 : 1));
    if (Extension.Kind == ekGraphicControl) fixed.GraphicControl.Terminator = GifFormat::BlockTerminator;
    Stream.WriteBuffer(fixed.Bytes, fixedSize);
  }
  // A graphic control extension is its fixed part alone, terminator included.
  if (Extension.Kind != ekGraphicControl) WriteSubBlocks(Stream, Extension.Data.get());
}

// The index the file had while its entry still holds the background colour
// (a table may hold that colour more than once; the reader's index is the
// one its author chose), else the first global entry of the colour, system
// colours resolved; 0 when there is no table, no background or no match. A
// stored index beyond the table, which reads as no background, is kept too.
uint8_t BackgroundIndex(const TGIFColorTable& Global, TColor Background, uint8_t Stored) {
  if (Global.Count == 0) return 0;
  if (Background == NoColor) return Stored >= Global.Count ? Stored : 0;
  const TColor plain = ColorToRGB(Background);
  if (Stored < Global.Count && ItemToColor(Global.Colors[Stored]) == plain) return Stored;
  for (int i = 0; i < Global.Count; ++i)
    if (ItemToColor(Global.Colors[i]) == plain) return static_cast<uint8_t>(i);
  return 0;
}

// One graphic control extension per frame: the last one, which
// UpdateExtensions then fills with the frame's values. A reader that takes
// the first of several would otherwise see stale ones.
void KeepLastGraphicControl(TGIFFrame& Frame) {
  TExtensionList* extensions = Frame.Extensions();
  const TExtension* last = FindExtension(extensions, ekGraphicControl);
  if (last == nullptr) return;
  std::erase_if(*extensions, [last](const std::unique_ptr<TExtension>& E) {
    return E && E->Kind == ekGraphicControl && E.get() != last;
  });
}

constexpr int64_t MaxScreenSide = 0xFFFF;

// How far a frame reaches along one axis, from its descriptor: nothing is
// decoded, so a frame whose data cannot be decoded is still written as stored.
int64_t FrameReach(uint16_t Origin, uint16_t Size, const char* Axis, const char* Extent) {
  const int64_t reach = int64_t{Origin} + Size;
  if (reach > MaxScreenSide)
    GIFError(FormatText("A frame at %s = %u, %u %s, needs a logical screen larger than 65535", Axis, Origin, Size,
                        Extent));
  return reach;
}

}  // namespace

// The stored screen stays while it holds every frame; it grows only to take
// in a frame lying outside it. A frame that would need more than 16 bits is
// refused rather than wrapped.
void TGIFImage::FitScreenToFrames() {
  int64_t width = FScreenWidth;
  int64_t height = FScreenHeight;
  for (const auto& frame : FFrames) {
    width = std::max(width, FrameReach(frame->Origin.X, frame->Item()->Width, "x", "wide"));
    height = std::max(height, FrameReach(frame->Origin.Y, frame->Item()->Height, "y", "high"));
  }
  FScreenWidth = static_cast<uint16_t>(width);
  FScreenHeight = static_cast<uint16_t>(height);
}

void TGIFImage::EncodeFrames() {
  for (auto& frame : FFrames) {
    TGIFItem* item = frame->Item();
    if (!item->ImageData || item->ImageData->Size() == 0) {
      item->ImageData.reset();
      frame->EncodeBitmap();
    }
    KeepLastGraphicControl(*frame);
    frame->UpdateExtensions();
  }
}

void TGIFImage::WriteStream(TStream& Stream, bool WriteSize) {
  if (FFrames.empty()) GIFError(LoadStr(StringId::NoGIFData));
  EncodeFrames();
  if (FData->Comment.Count() > 0 || !FData->TrailingExtensions.empty()) FVersion = gv89a;

  // Everything is assembled first, so a failure leaves the destination untouched.
  TMemoryStream out;
  // A picture whose version was never set is written as the older of the two.
  const char* version = FVersion == gvUnknown ? GIFVersionText(gv87a) : GIFVersionText(FVersion);
  out.WriteBuffer("GIF", GifFormat::SignatureSize);
  out.WriteBuffer(version, GifFormat::HeaderSize - GifFormat::SignatureSize);

  FitScreenToFrames();
  const TGIFColorTable& global = FData->ColorMap;
  uint8_t flags = 0;
  if (global.Count > 0) {
    // The size field is taken from Count, the table that follows; for any
    // image read or encoded it equals Data's BitsPerPixel.
    const uint8_t tableBits = ColorsToBits(global.Count);
    flags = static_cast<uint8_t>(GifFormat::ScreenGlobalTableFlag + ((tableBits - 1) << GifFormat::ScreenColorResShift) +
                                 (tableBits - 1));
  }
  out.WriteWord(FScreenWidth);
  out.WriteWord(FScreenHeight);
  out.WriteByte(flags);
  out.WriteByte(BackgroundIndex(global, FBackgroundColor, FData->BackgroundIndex));
  out.WriteByte(FData->AspectRatio);
  for (int i = 0; i < global.Count; ++i) {
    const TGIFColorItem& c = global.Colors[i];
    const uint8_t rgb[3] = {c.Red, c.Green, c.Blue};
    out.WriteBuffer(rgb, 3);
  }

  for (auto& frame : FFrames) {
    if (const TExtensionList* extensions = frame->Extensions())
      for (const auto& extension : *extensions)
        if (extension) WriteExtension(out, *extension);
    out.WriteByte(GifFormat::ImageIntroducer);
    frame->WriteImageDescriptor(out);
    frame->WriteLocalColorMap(out);
    frame->WriteImageData(out);
  }

  for (const auto& extension : FData->TrailingExtensions)
    if (extension) WriteExtension(out, *extension);
  // The image comment follows the last frame.
  if (FData->Comment.Count() > 0) {
    out.WriteByte(GifFormat::ExtensionIntroducer);
    out.WriteByte(GifFormat::CommentLabel);
    WriteSubBlocks(out, &FData->Comment);
  }
  out.WriteByte(GifFormat::Trailer);

  // WriteBuffer reports a destination that takes fewer bytes (a full disk).
  if (WriteSize) Stream.WriteDWord(static_cast<uint32_t>(out.Size()));
  Stream.WriteBuffer(out.Memory(), out.Size());
}

void TGIFImage::SaveToStream(TStream& Stream) { WriteStream(Stream, false); }

void TGIFImage::WriteData(TStream& Stream) { WriteStream(Stream, true); }
