#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "gif/DecodeBound.h"
#include "gif/GifByteReader.h"
#include "gif/GifFormat.h"
#include "gif/GIFImg.h"
#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"
#include "platform/kernel/AsciiCase.h"
#include "platform/kernel/ScopeGuards.h"

using namespace GifFormat;

namespace {

// The next Size bytes of Stream. A regular file larger than the reader's
// window is read from where it lies, a window at a time, and its frames'
// data stays there, read again when needed; a smaller one, or any other
// stream, is read into one block that the frames' data then point into: it
// costs no more than the window would, and holds no descriptor (a program
// that keeps many small pictures does not run out of them). A source
// shorter than Size is refused before anything is allocated for it. Stream
// is left after the Size bytes.
TGifByteReader ReaderOf(TStream& Stream, int32_t Size) {
  const int64_t Start = Stream.Position();
  if (Stream.Size() - Start < Size) throw EReadError(PlatformText::SReadError);
  auto* File = static_cast<size_t>(Size) > TGifByteReader::TakeLimit ? dynamic_cast<TFileStream*>(&Stream) : nullptr;
  if (auto Shared = File != nullptr ? TSharedFile::Open(File->Handle()) : nullptr;
      Shared && Start + Size <= Shared->Size()) {
    Stream.SetPosition(Start + Size);
    return TGifByteReader(std::move(Shared), Start, static_cast<size_t>(Size));
  }
  auto Block = std::make_shared<TByteBlock>(static_cast<size_t>(Size));
  Stream.ReadBuffer(Block->Data(), Size);
  return TGifByteReader(std::move(Block));
}

bool SameTextNoCase(const uint8_t* Bytes, const char* Text, size_t Length) {
  return SameIgnoringAsciiCase(std::string_view(reinterpret_cast<const char*>(Bytes), Length),
                               std::string_view(Text, Length));
}

// The version's three bytes against "", "87a", "89a" in table order; an
// empty entry never equals three bytes, so only the real versions match.
TGIFVersion VersionOf(const uint8_t (&Bytes)[3]) {
  for (TGIFVersion Version : {gvUnknown, gv87a, gv89a}) {
    const char* Text = GIFVersionText(Version);
    if (std::char_traits<char>::length(Text) == 3 && SameTextNoCase(Bytes, Text, 3)) return Version;
  }
  return gvUnknown;
}

[[noreturn]] void UnrecognizedExtension(uint8_t Label) {
  std::string Text = LoadStr(StringId::UnrecognizedExtension);
  char Hex[8];
  std::snprintf(Hex, sizeof Hex, "%.2X", Label);
  const auto At = Text.find("%.2x");
  if (At != std::string::npos) Text.replace(At, 4, Hex);
  GIFError(Text);
}

// A data sub-block chain, one string per sub-block. A length byte missing at
// the end of the data ends the chain; a sub-block cut short is a read error.
std::unique_ptr<TStringList> ReadDataBlocks(TGifByteReader& Reader) {
  auto Strings = std::make_unique<TStringList>();
  for (;;) {
    const uint8_t Length = Reader.ReadByteOrZero();
    if (Length > 0) {
      const auto Bytes = Reader.Take(Length);
      Strings->Add(std::string(Bytes.begin(), Bytes.end()));
    }
    if (Length == 0 || Reader.AtEnd()) break;
  }
  return Strings;
}

// One extension after its introducer. Fixed parts are read without checking
// their block size byte, as files in the wild get it wrong.
std::unique_ptr<TExtension> ReadExtension(TGifByteReader& Reader) {
  auto Extension = std::make_unique<TExtension>();
  const uint8_t Label = Reader.ReadByteOrZero();
  switch (Label) {
    case GraphicControlLabel:
      Extension->Kind = ekGraphicControl;
      break;
    case CommentLabel:
      Extension->Kind = ekComment;
      break;
    case PlainTextLabel:
      Extension->Kind = ekPlainText;
      break;
    case ApplicationLabel:
      Extension->Kind = ekApplication;
      break;
    default:
      UnrecognizedExtension(Label);
  }
  Reader.ReadOrZero(Extension->Fixed.Bytes, static_cast<size_t>(ExtensionFixedSize(Extension->Kind)));
  if (Extension->Kind != ekGraphicControl) Extension->Data = ReadDataBlocks(Reader);
  return Extension;
}

// A plain text extension drops the graphic control and comment extensions
// before it (that control data was meant for the text, not for the next
// image); application extensions (looping, XMP) belong to the picture and stay.
void DropTextControls(std::unique_ptr<TExtensionList>& List) {
  if (!List) return;
  std::erase_if(*List, [](const std::unique_ptr<TExtension>& E) { return E->Kind != ekApplication; });
}

// A run of extensions while Code is the extension introducer; Code is left
// holding the byte after the run. Graphic control, comment and application
// extensions are kept in stream order; plain text extensions are not.
std::unique_ptr<TExtensionList> ReadExtensionBlocks(TGifByteReader& Reader, uint8_t& Code) {
  std::unique_ptr<TExtensionList> List;
  while (Code == ExtensionIntroducer) {
    auto Extension = ReadExtension(Reader);
    if (Extension->Kind == ekPlainText) DropTextControls(List);
    if (Extension->Kind != ekPlainText) {
      if (!List) List = std::make_unique<TExtensionList>();
      List->push_back(std::move(Extension));
    }
    Code = Reader.AtEnd() ? Trailer : Reader.ReadByte();
  }
  if (List && List->empty()) List.reset();
  return List;
}

}  // namespace

void TGIFImage::ReadStream(int32_t Size, TStream& Stream, bool DecodeFirst) {
  NewImage();
  if (Size > 0) {
    TGifByteReader Reader = ReaderOf(Stream, Size);
    ReadHeaderAndScreen(Reader);
    ReadBlocks(Reader);
  }
  if (!FFrames.empty()) {
    FFrameIndex = 0;
    if (DecodeFirst) DecodeFirstFrame();
  }
  Changed();
}

void TGIFImage::ReadHeaderAndScreen(TGifByteReader& Reader) {
  uint8_t Signature[SignatureSize];
  Reader.ReadOrZero(Signature, sizeof Signature);
  if (!SameTextNoCase(Signature, "GIF", SignatureSize)) GIFError(LoadStr(StringId::UnknownVersion));
  uint8_t VersionBytes[3];
  Reader.ReadOrZero(VersionBytes, sizeof VersionBytes);
  FVersion = VersionOf(VersionBytes);
  if (FVersion == gvUnknown) GIFError(LoadStr(StringId::UnknownVersion));

  uint8_t Bytes[ScreenDescriptorSize];
  Reader.ReadOrZero(Bytes, sizeof Bytes);
  TScreenDescriptor Screen;
  Screen.Width = static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8));
  Screen.Height = static_cast<uint16_t>(Bytes[2] | (Bytes[3] << 8));
  Screen.Flags = Bytes[4];
  Screen.BackgroundIndex = Bytes[5];
  Screen.AspectRatio = Bytes[6];
  FData->BackgroundIndex = Screen.BackgroundIndex;
  FScreenWidth = Screen.Width;
  FScreenHeight = Screen.Height;
  FData->BitsPerPixel = Screen.TableBits();
  FData->ColorResBits = Screen.ColorResBits();
  FData->AspectRatio = Screen.AspectRatio;

  if (Screen.HasGlobalTable()) {
    TGIFColorTable& Table = FData->ColorMap;
    Table.Count = static_cast<uint16_t>(1u << FData->BitsPerPixel);
    Reader.ReadOrZero(Table.Colors, Table.Count * sizeof(TGIFColorItem));
    if (Screen.BackgroundIndex < Table.Count) FBackgroundColor = ItemToColor(Table.Colors[Screen.BackgroundIndex]);
  }
}

// The block loop. A stray byte after a run that gave the image its comment
// is forgiven only when it is the very last byte of the data.
void TGIFImage::ReadBlocks(TGifByteReader& Reader) {
  uint8_t Code = Reader.ReadByteOrZero();
  bool StrayAfterComment = false;
  for (;;) {
    if (Code == BlockTerminator || Code == Trailer) break;
    if (Reader.AtEnd()) break;
    if (StrayAfterComment) GIFError(LoadStr(StringId::StreamReadError));
    auto Extensions = ReadExtensionBlocks(Reader, Code);
    if (Code == ImageIntroducer) {
      Code = ReadImage(Reader, std::move(Extensions));
      continue;
    }
    const bool TookComment = TakeImageComment(Extensions.get());
    KeepTrailingApplications(Extensions.get());
    FreeExtensionList(Extensions);
    if (Code != BlockTerminator && Code != Trailer) {
      if (!TookComment) GIFError(LoadStr(StringId::StreamReadError));
      StrayAfterComment = true;
    }
  }
}

// Comments after the last image become the image's comment; the last
// comment of the run wins, and a comment once taken stays.
bool TGIFImage::TakeImageComment(const TExtensionList* Extensions) {
  if (FData->Comment.Count() > 0 || Extensions == nullptr) return false;
  bool Took = false;
  for (const auto& Extension : *Extensions) {
    if (Extension->Kind != ekComment) continue;
    FData->Comment.Clear();
    if (Extension->Data) FData->Comment.AddStrings(*Extension->Data);
    Took = true;
  }
  return Took;
}

// Application extensions of a run that no image follows are kept for the
// writer to put back after the last frame.
void TGIFImage::KeepTrailingApplications(TExtensionList* Extensions) {
  if (Extensions == nullptr) return;
  for (auto& Extension : *Extensions)
    if (Extension->Kind == ekApplication) FData->TrailingExtensions.push_back(std::move(Extension));
  std::erase(*Extensions, nullptr);
}

uint8_t TGIFImage::ReadImage(TGifByteReader& Reader, std::unique_ptr<TExtensionList> Extensions) {
  auto Frame = std::make_unique<TGIFFrame>(this);
  if (FData->ColorMap.Count > 0) Frame->FItem->BitsPerPixel = ColorsToBits(FData->ColorMap.Count);
  Frame->SetExtensions(std::move(Extensions));
  Frame->ReadFrame(Reader);
  FFrames.push_back(std::move(Frame));

  uint8_t Code = Trailer;
  if (!Reader.AtEnd()) {
    Code = Reader.ReadByte();
    while (Code == BlockTerminator && !Reader.AtEnd()) Code = Reader.ReadByte();
  }
  if (Code != ExtensionIntroducer && Code != ImageIntroducer && Code != Trailer)
    GIFError(LoadStr(StringId::CorruptData));
  return Code;
}

// A first frame that cannot be decoded is refused at load time, and only it
// is dropped: the frames after it stay.
// A first frame past the memory bound is left undecoded: the file's
// structure reads, and the bound refuses the frame where its bitmap is needed.
void TGIFImage::DecodeFirstFrame() {
  TGIFFrame& First = *FFrames[static_cast<size_t>(FFrameIndex)];
  if (!WithinGIFPixelBound(First.Item()->Width, First.Item()->Height)) return;
  TUndoOnFailure dropFirst([this] {
    FFrames.erase(FFrames.begin());
    if (FFrames.empty()) FFrameIndex = -1;
  });
  First.GetBitmap();
}

void TGIFFrame::ReadFrame(TGifByteReader& Reader) {
  FItem->ImageData.reset();
  const TImageDescriptor Descriptor = ReadImageData(Reader);
  Origin = TGIFOrigin{Descriptor.Left, Descriptor.Top};
  FItem->Width = Descriptor.Width;
  FItem->Height = Descriptor.Height;
  FItem->PackedFields = Descriptor.Flags;
  if (!LocalColors && FOwner != nullptr) FItem->ColorMap = FOwner->Data()->ColorMap;
  AnimateInterval = 0;
  ApplyGraphicControlExtensions();
}

// Descriptor, local colour table and code stream; the item's data is the
// minimum code size and the chain as they lie in the source, once the
// chain's end is found.
TImageDescriptor TGIFFrame::ReadImageData(TGifByteReader& Reader) {
  TImageDescriptor Descriptor;
  const auto Bytes = Reader.Take(ImageDescriptorSize);
  Descriptor.Left = static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8));
  Descriptor.Top = static_cast<uint16_t>(Bytes[2] | (Bytes[3] << 8));
  Descriptor.Width = static_cast<uint16_t>(Bytes[4] | (Bytes[5] << 8));
  Descriptor.Height = static_cast<uint16_t>(Bytes[6] | (Bytes[7] << 8));
  Descriptor.Flags = Bytes[8];

  Interlaced = Descriptor.Interlaced();
  if (Descriptor.HasLocalTable()) {
    FItem->BitsPerPixel = Descriptor.TableBits();
    LocalColors = true;
    FItem->ColorMap.Count = static_cast<uint16_t>(1u << FItem->BitsPerPixel);
    Reader.Read(FItem->ColorMap.Colors, FItem->ColorMap.Count * sizeof(TGIFColorItem));
  } else {
    LocalColors = false;
    FItem->ColorMap = TGIFColorTable{};
  }

  const size_t Start = Reader.Position();
  Reader.ReadByte();  // the minimum code size
  while (!Reader.AtEnd()) {
    const uint8_t Length = Reader.ReadByte();
    if (Length == 0) break;
    Reader.Skip(Length);
  }
  FItem->ImageData = Reader.ImageDataSince(Start);
  return Descriptor;
}

// With several graphic control extensions the transparency and disposal of
// the last one win and the longest delay wins.
void TGIFFrame::ApplyGraphicControlExtensions() {
  if (!FExtensions) return;
  for (const auto& Extension : *FExtensions) {
    if (Extension->Kind != ekGraphicControl) continue;
    const TGraphicControlBlock& Control = Extension->Fixed.GraphicControl;
    // The index is kept as the file gives it, also past the end of the table.
    if ((Control.PackedFields & ControlTransparentFlag) != 0) {
      if (Control.TransparentIndex < FItem->ColorMap.Count)
        TransparentColor = ItemToColor(FItem->ColorMap.Colors[Control.TransparentIndex]);
      SetTransparentIndex(Control.TransparentIndex);
    } else {
      TransparentColor = NoColor;
      SetTransparentIndex(-1);
    }
    const uint16_t Interval = static_cast<uint16_t>(Control.DelayTime * 10);
    AnimateInterval = std::max(AnimateInterval, Interval);
    DisposalMethod = static_cast<TDisposalMethod>((Control.PackedFields & ControlDisposalMask) >> ControlDisposalShift);
  }
}
