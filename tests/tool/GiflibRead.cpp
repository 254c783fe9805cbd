/*
 * Decodes a GIF held in memory with giflib and copies the result into plain structs, so nothing
 * returned points into giflib's own storage. DGifOpen receives a TSource as its user data and
 * pulls bytes through ReadFromMemory, and DGifSlurp must finish before the image fields are read.
 * A failure in either step returns early with Ok still false and Error filled.
 */
#include "tests/tool/GiflibRead.h"

#include <gif_lib.h>

#include <cstring>

namespace tool_test {

namespace {

struct TSource {
  const std::vector<uint8_t>* Bytes;
  size_t At = 0;
};

// Near the end it hands over fewer bytes than asked, which giflib takes as a failed read. With 10
// bytes, At 8 and Count 4, it copies 2 and returns 2.
int ReadFromMemory(GifFileType* File, GifByteType* Into, int Count) {
  auto* Source = static_cast<TSource*>(File->UserData);
  const size_t Left = Source->Bytes->size() - Source->At;
  const size_t Take = std::min(Left, static_cast<size_t>(Count));
  std::memcpy(Into, Source->Bytes->data() + Source->At, Take);
  Source->At += Take;
  return static_cast<int>(Take);
}

// The count sits in the block after the NETSCAPE2.0 identifier, low byte first: 1, 0x2C, 0x01
// gives 44 + 256 = 300. Stopping one block early keeps K + 1 in range.
std::optional<int> LoopCountOf(const SavedImage& Image) {
  for (int K = 0; K + 1 < Image.ExtensionBlockCount; ++K) {
    const ExtensionBlock& Block = Image.ExtensionBlocks[K];
    if (Block.Function != APPLICATION_EXT_FUNC_CODE || Block.ByteCount != 11) continue;
    if (std::memcmp(Block.Bytes, "NETSCAPE2.0", 11) != 0) continue;
    const ExtensionBlock& Data = Image.ExtensionBlocks[K + 1];
    if (Data.ByteCount >= 3 && Data.Bytes[0] == 1) return Data.Bytes[1] | Data.Bytes[2] << 8;
  }
  return std::nullopt;
}

}  // namespace

TGiflibGif ReadWithGiflib(const std::vector<uint8_t>& Bytes) {
  TGiflibGif Gif;
  TSource Source{&Bytes};
  int Error = 0;
  GifFileType* File = DGifOpen(&Source, ReadFromMemory, &Error);
  if (File == nullptr) {
    Gif.Error = GifErrorString(Error);
    return Gif;
  }
  if (DGifSlurp(File) != GIF_OK) {
    Gif.Error = GifErrorString(File->Error);
    DGifCloseFile(File, &Error);
    return Gif;
  }
  Gif.ScreenWidth = File->SWidth;
  Gif.ScreenHeight = File->SHeight;
  Gif.GlobalColors = File->SColorMap != nullptr ? File->SColorMap->ColorCount : 0;
  for (int I = 0; I < File->ImageCount; ++I) {
    const SavedImage& Image = File->SavedImages[I];
    // giflib stores extensions with the image that follows them, so a loop block ahead of the
    // first frame is found on image 0.
    if (I == 0) Gif.LoopCount = LoopCountOf(Image);
    TGiflibFrame Frame;
    Frame.Left = Image.ImageDesc.Left;
    Frame.Top = Image.ImageDesc.Top;
    Frame.Width = Image.ImageDesc.Width;
    Frame.Height = Image.ImageDesc.Height;
    Frame.Interlaced = Image.ImageDesc.Interlace;
    const size_t Count = static_cast<size_t>(Frame.Width) * static_cast<size_t>(Frame.Height);
    Frame.Indices.assign(Image.RasterBits, Image.RasterBits + Count);
    const ColorMapObject* Map = Image.ImageDesc.ColorMap != nullptr ? Image.ImageDesc.ColorMap : File->SColorMap;
    Frame.LocalTable = Image.ImageDesc.ColorMap != nullptr;
    if (Map != nullptr)
      for (int C = 0; C < Map->ColorCount; ++C)
        Frame.Colors.push_back(static_cast<uint32_t>(Map->Colors[C].Red) << 16 |
                               static_cast<uint32_t>(Map->Colors[C].Green) << 8 | Map->Colors[C].Blue);
    GraphicsControlBlock Control;
    // A frame without a graphic control fails here and keeps the defaults: no delay, disposal 0,
    // transparent index -1.
    if (DGifSavedExtensionToGCB(File, I, &Control) == GIF_OK) {
      Frame.Delay = Control.DelayTime;
      Frame.Disposal = Control.DisposalMode;
      Frame.TransparentIndex = Control.TransparentColor;
    }
    Gif.Frames.push_back(std::move(Frame));
  }
  Gif.Ok = true;
  DGifCloseFile(File, &Error);
  return Gif;
}

}  // namespace tool_test
