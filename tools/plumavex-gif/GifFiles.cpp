#include "tools/plumavex-gif/GifFiles.h"

#include "gif/GIFImg.h"
#include "tools/plumavex-gif/Command.h"

void LoadGif(TGIFImage& Image, const std::string& File) {
  if (File != "-") return Image.LoadFromFile(File);
  const std::vector<uint8_t> Bytes = ReadInput(File);
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Stream.SetPosition(0);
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
  if (Control == nullptr || (Control->Fixed.GraphicControl.PackedFields & TransparencyFlag) == 0) return std::nullopt;
  return Control->Fixed.GraphicControl.TransparentIndex;
}
