/*
 * Moves GIFs between the TGIFImage model and files or standard streams, and reads a frame's
 * transparent index and the loop count. For "-" the whole picture passes through memory. The loop
 * count comes either from a loaded model's extensions or from a walk over the raw bytes that
 * decodes no pixels. Both accept the same two names and sub-block layout, so a change to one
 * belongs in the other.
 */
#include "tools/plumavex-gif/GifFiles.h"

#include <algorithm>

#include "gif/GIFImg.h"
#include "tools/plumavex-gif/Command.h"

void LoadGif(TGIFImage& Image, const std::string& File) {
  if (File != "-") return Image.LoadFromFile(File);
  const std::vector<uint8_t> Bytes = ReadInput(File);
  TReadOnlyMemoryStream Stream(Bytes);
  Image.LoadFromStream(Stream);
}

void SaveGif(TGIFImage& Image, const std::string& File) {
  if (File != "-") return Image.SaveToFile(File);
  TMemoryStream Stream;
  Image.SaveToStream(Stream);
  WriteOutput(File, Stream.Bytes());
}

std::optional<int> FileTransparentIndex(const TGIFFrame& Frame) {
  constexpr uint8_t TransparencyFlag = 0x01;
  const TExtension* Control = FindExtension(Frame.Extensions(), ekGraphicControl);
  // The index byte counts only when the flag is set. Index 0 is valid, so "none" needs nullopt.
  if (Control == nullptr || (Control->Fixed.GraphicControl.PackedFields & TransparencyFlag) == 0) return std::nullopt;
  return Control->Fixed.GraphicControl.TransparentIndex;
}

namespace {

// The data of a looping block: sub-block 1 of at least three bytes, the count
// in the last two.
std::optional<uint16_t> LoopCountOf(const TExtension& Extension) {
  const TApplicationBlock& Fixed = Extension.Fixed.Application;
  const std::string Name(reinterpret_cast<const char*>(Fixed.Identifier), 11);
  if (Extension.Kind != ekApplication || Fixed.BlockSize != 11 || (Name != "NETSCAPE2.0" && Name != "ANIMEXTS1.0") ||
      !Extension.Data || Extension.Data->Count() == 0)
    return std::nullopt;
  const std::string& Block = Extension.Data->Strings(0);
  if (Block.size() < 3 || Block[0] != 1) return std::nullopt;
  // Low byte first: 1, 5, 0 gives 5 and 1, 0, 1 gives 256. The casts keep bytes from 128 up from
  // turning negative where char is signed.
  return static_cast<uint16_t>(static_cast<uint8_t>(Block[1]) | static_cast<uint8_t>(Block[2]) << 8);
}

}  // namespace

std::optional<uint16_t> LoopCountOf(const TGIFImage& Image) {
  // The first looping block wins; trailing extensions are searched only if no frame has one.
  for (int Index = 0; Index < Image.Count(); ++Index)
    if (const TExtensionList* List = Image.Frames(Index)->Extensions())
      for (const auto& Extension : *List)
        if (const auto Count = LoopCountOf(*Extension)) return Count;
  for (const auto& Extension : Image.Data()->TrailingExtensions)
    if (const auto Count = LoopCountOf(*Extension)) return Count;
  return std::nullopt;
}

std::optional<uint16_t> LoopCountOf(const std::vector<uint8_t>& Gif) {
  size_t At = 13;
  // Gives -1 past the end, which stops the walk on truncated data.
  const auto Byte = [&Gif](size_t K) -> int { return K < Gif.size() ? Gif[K] : -1; };
  // Flags 0x87 give 3 << 8 = 768 bytes, 256 colours of three bytes.
  const auto TableBytes = [](int Flags) { return (Flags & 0x80) ? size_t{3} << ((Flags & 7) + 1) : size_t{0}; };
  const auto SkipSubBlocks = [&](size_t K) {
    while (Byte(K) > 0) K += static_cast<size_t>(Byte(K)) + 1;
    return K + 1;
  };
  if (Gif.size() < 13) return std::nullopt;
  At += TableBytes(Gif[10]);
  while (At < Gif.size()) {
    const int Code = Byte(At);
    if (Code == 0x21) {
      const bool Looping = Byte(At + 1) == 0xFF && Byte(At + 2) == 11 && At + 14 <= Gif.size() &&
                           (std::equal(Gif.begin() + static_cast<ptrdiff_t>(At + 3), Gif.begin() + static_cast<ptrdiff_t>(At + 14), "NETSCAPE2.0") ||
                            std::equal(Gif.begin() + static_cast<ptrdiff_t>(At + 3), Gif.begin() + static_cast<ptrdiff_t>(At + 14), "ANIMEXTS1.0"));
      if (Looping && Byte(At + 14) >= 3 && Byte(At + 15) == 1 && Byte(At + 17) >= 0)
        return static_cast<uint16_t>(Byte(At + 16) | Byte(At + 17) << 8);
      // At + 2 is the fixed part's length byte, so that part is skipped as a sub-block too.
      At = SkipSubBlocks(At + 2);
    } else if (Code == 0x2C) {
      At += 10 + TableBytes(Byte(At + 9));
      // The extra 1 passes the LZW code size byte.
      At = SkipSubBlocks(At + 1);
    } else {
      break;
    }
  }
  return std::nullopt;
}
