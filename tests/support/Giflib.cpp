/*
 * Wraps giflib behind plain structs, so tests can decode, quantise and encode without touching its
 * types. Both decoding entry points open a handle, from memory or from a path, and pass it to one
 * routine that takes ownership, reads the whole file and copies out what it needs before closing.
 * Encoding runs the other way, with giflib writing through a callback into a vector. Decoding
 * reports failure in the result, since a refused file is an outcome to compare, while quantising
 * and encoding throw.
 */
#include "tests/support/Giflib.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace support {

namespace {

// Borrows the vector, which must outlive the decoder. Position stays at or below its size.
struct TSource {
  const std::vector<uint8_t>* Bytes;
  size_t Position;
};

// Near the end it returns fewer bytes than asked: with 8 left and 10 wanted it returns 8. giflib
// takes the short count as a read error, which is how truncated data is noticed.
int ReadFromVector(GifFileType* File, GifByteType* Buffer, int Count) {
  auto* Source = static_cast<TSource*>(File->UserData);
  const size_t N = std::min<size_t>(static_cast<size_t>(Count), Source->Bytes->size() - Source->Position);
  std::memcpy(Buffer, Source->Bytes->data() + Source->Position, N);
  Source->Position += N;
  return static_cast<int>(N);
}

// Returning the full Count tells giflib that the write succeeded.
int AppendToVector(GifFileType* File, const GifByteType* Bytes, int Count) {
  auto* Out = static_cast<std::vector<uint8_t>*>(File->UserData);
  Out->insert(Out->end(), Bytes, Bytes + Count);
  return Count;
}

// The close error is dropped, as a deleter has no way to report it. unique_ptr does not call this
// for a null handle.
struct TDecoderCloser {
  void operator()(GifFileType* File) const {
    int Error = 0;
    DGifCloseFile(File, &Error);
  }
};
using TDecoder = std::unique_ptr<GifFileType, TDecoderCloser>;

struct TMapFree {
  void operator()(ColorMapObject* Map) const { GifFreeMapObject(Map); }
};

std::vector<TPeerColor> ColorsOf(const ColorMapObject* Map) {
  std::vector<TPeerColor> Colors;
  // giflib uses a null map for an absent table, which becomes an empty list here.
  if (Map == nullptr) return Colors;
  for (int I = 0; I < Map->ColorCount; ++I)
    Colors.push_back({Map->Colors[I].Red, Map->Colors[I].Green, Map->Colors[I].Blue});
  return Colors;
}

std::vector<TPeerControl> ControlsOf(const SavedImage& Image) {
  std::vector<TPeerControl> Controls;
  for (int I = 0; I < Image.ExtensionBlockCount; ++I) {
    const ExtensionBlock& Block = Image.ExtensionBlocks[I];
    // A control needs four data bytes, so shorter blocks are left out. Several controls before one
    // image are all kept, in order.
    if (Block.Function != GRAPHICS_EXT_FUNC_CODE || Block.ByteCount < 4) continue;
    GraphicsControlBlock Control{};
    DGifExtensionToGCB(Block.ByteCount, Block.Bytes, &Control);
    Controls.push_back({Control.DisposalMode, Control.DelayTime, Control.TransparentColor});
  }
  return Controls;
}

// giflib stores the identifier and the data after it as separate blocks, so the count is looked up
// in block K + 1 and the loop stops one short of the end. Data bytes 1, 0x2C, 0x01 give 0x2C |
// 0x01 << 8 = 300. A stored count of 0 is returned as 0, distinct from having no loop block.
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

// giflib has no text for some of its codes.
std::string ErrorText(int Code) {
  const char* Text = GifErrorString(Code);
  return Text != nullptr ? Text : "giflib error " + std::to_string(Code);
}

// Takes ownership of Opened, so the handle is closed on each return path. OpenError matters just
// when Opened is null; later errors are read from the handle itself.
TPeerGif Slurp(GifFileType* Opened, int OpenError) {
  TPeerGif Result;
  TDecoder File(Opened);
  if (!File) {
    Result.Error = ErrorText(OpenError);
    return Result;
  }
  // giflib deinterlaces when it slurps, so the rows come in picture order.
  if (DGifSlurp(File.get()) != GIF_OK) {
    Result.Error = ErrorText(File->Error);
    return Result;
  }
  Result.Ok = true;
  Result.ScreenWidth = File->SWidth;
  Result.ScreenHeight = File->SHeight;
  Result.BackgroundIndex = File->SBackGroundColor;
  Result.GlobalTable = File->SColorMap != nullptr;
  Result.Global = ColorsOf(File->SColorMap);
  for (int I = 0; I < File->ImageCount; ++I) {
    const SavedImage& Image = File->SavedImages[I];
    // giflib attaches extensions to the image that follows them, so a loop block at the head of
    // the file is found with the first image.
    if (I == 0) Result.LoopCount = LoopCountOf(Image);
    TPeerFrame Frame;
    Frame.Left = Image.ImageDesc.Left;
    Frame.Top = Image.ImageDesc.Top;
    Frame.Width = Image.ImageDesc.Width;
    Frame.Height = Image.ImageDesc.Height;
    Frame.Interlaced = Image.ImageDesc.Interlace;
    Frame.LocalTable = Image.ImageDesc.ColorMap != nullptr;
    // Without a local table the frame gets a copy of the global colours, which is empty if the
    // file has neither.
    Frame.Colors = Frame.LocalTable ? ColorsOf(Image.ImageDesc.ColorMap) : Result.Global;
    // RasterBits holds one byte per pixel whatever the colour depth, hence Width * Height bytes.
    if (Image.RasterBits != nullptr)
      Frame.Indices.assign(Image.RasterBits, Image.RasterBits + static_cast<size_t>(Frame.Width) * Frame.Height);
    Frame.Controls = ControlsOf(Image);
    Result.Frames.push_back(std::move(Frame));
  }
  return Result;
}

}  // namespace

TPeerGif DecodeWithGifLib(const std::vector<uint8_t>& Bytes) {
  // A local is enough here, because Slurp finishes reading and closes the decoder before this
  // function returns.
  TSource Source{&Bytes, 0};
  int Error = 0;
  GifFileType* File = DGifOpen(&Source, ReadFromVector, &Error);
  return Slurp(File, Error);
}

TPeerGif DecodeFileWithGifLib(const std::string& Path) {
  int Error = 0;
  GifFileType* File = DGifOpenFileName(Path.c_str(), &Error);
  return Slurp(File, Error);
}

TPeerImage QuantizeWithGifLib(int Width, int Height, const std::vector<uint8_t>& Red,
                              const std::vector<uint8_t>& Green, const std::vector<uint8_t>& Blue) {
  TPeerImage Image{Width, Height, std::vector<uint8_t>(static_cast<size_t>(Width) * Height),
                   std::vector<TPeerColor>(256, TPeerColor{0, 0, 0})};
  // Count goes in as the largest number of colours allowed and comes back as the number produced.
  // Entries from there up to 255 keep the black they were created with.
  int Count = 256;
  GifColorType Map[256];
  if (GifQuantizeBuffer(static_cast<unsigned>(Width), static_cast<unsigned>(Height), &Count,
                        const_cast<GifByteType*>(Red.data()), const_cast<GifByteType*>(Green.data()),
                        const_cast<GifByteType*>(Blue.data()), Image.Indices.data(), Map) != GIF_OK)
    throw std::runtime_error("GifQuantizeBuffer failed");
  for (int I = 0; I < Count; ++I) Image.Colors[I] = {Map[I].Red, Map[I].Green, Map[I].Blue};
  return Image;
}

std::vector<uint8_t> EncodeWithGifLib(const TPeerImage& Image) {
  std::vector<uint8_t> Out;
  int Error = 0;
  GifFileType* File = EGifOpen(&Out, AppendToVector, &Error);
  if (File == nullptr) throw std::runtime_error("EGifOpen failed");
  // giflib accepts only a power of two as map size, so the table is fixed at 256: missing colours
  // stay black and extra ones are ignored.
  GifColorType Colors[256] = {};
  for (size_t I = 0; I < 256 && I < Image.Colors.size(); ++I)
    Colors[I] = {Image.Colors[I].R, Image.Colors[I].G, Image.Colors[I].B};
  // giflib copies the map into the file's own state, so this one is freed separately.
  const std::unique_ptr<ColorMapObject, TMapFree> Map(GifMakeMapObject(256, Colors));
  // After the first failure the remaining steps are skipped, but control still reaches the close
  // below.
  bool Ok = EGifPutScreenDesc(File, Image.Width, Image.Height, 8, 0, Map.get()) == GIF_OK &&
            EGifPutImageDesc(File, 0, 0, Image.Width, Image.Height, false, nullptr) == GIF_OK;
  for (int Y = 0; Ok && Y < Image.Height; ++Y)
    Ok = EGifPutLine(File, const_cast<GifByteType*>(Image.Indices.data()) + static_cast<size_t>(Y) * Image.Width,
                     Image.Width) == GIF_OK;
  // Closing writes the trailer and frees the handle, so it must run after a failure too, and Out
  // is complete only once it has succeeded.
  if (EGifCloseFile(File, &Error) != GIF_OK) Ok = false;
  if (!Ok) throw std::runtime_error("giflib encoding failed");
  return Out;
}

std::vector<uint8_t> EncodeWithGifLib(const std::vector<uint8_t>& Indices, int Width, int Height) {
  TPeerImage Image{Width, Height, Indices, {}};
  // Each grey level equals its index, so the decoded colours show the indices directly.
  for (int I = 0; I < 256; ++I) {
    const auto Level = static_cast<uint8_t>(I);
    Image.Colors.push_back({Level, Level, Level});
  }
  return EncodeWithGifLib(Image);
}

}  // namespace support
