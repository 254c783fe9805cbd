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

// The first global entry of the background colour, system colours resolved;
// 0 when there is no table, no background or no match.
uint8_t BackgroundIndex(const TGIFColorTable& Global, TColor Background) {
  if (Global.Count == 0 || Background == NoColor) return 0;
  const TColor plain = ColorToRGB(Background);
  for (int i = 0; i < Global.Count; ++i)
    if (ItemToColor(Global.Colors[i]) == plain) return static_cast<uint8_t>(i);
  return 0;
}

}  // namespace

void TGIFImage::EncodeFrames() {
  for (auto& frame : FFrames) {
    TGIFItem* item = frame->Item();
    if (!item->ImageData || item->ImageData->Size() == 0) {
      item->ImageData.reset();
      frame->EncodeBitmap();
    }
    frame->UpdateExtensions();
  }
}

void TGIFImage::WriteStream(TStream& Stream, bool WriteSize) {
  if (FFrames.empty()) GIFError(LoadStr(StringId::NoGIFData));
  EncodeFrames();
  if (FData->Comment.Count() > 0) FVersion = gv89a;

  // Everything is assembled first, so a failure leaves the destination untouched.
  TMemoryStream out;
  // A picture whose version was never set is written as the older of the two.
  const char* version = FVersion == gvUnknown ? GIFVersionText(gv87a) : GIFVersionText(FVersion);
  out.WriteBuffer("GIF", GifFormat::SignatureSize);
  out.WriteBuffer(version, GifFormat::HeaderSize - GifFormat::SignatureSize);

  UpdateScreenSize();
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
  out.WriteByte(BackgroundIndex(global, FBackgroundColor));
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
