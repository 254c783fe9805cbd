/*
 * Decodes a GIF held in memory with giflib and copies the result into plain structures, so callers
 * need not handle giflib's own objects. giflib pulls its input through ReadFromVector, which finds
 * the bytes and the read position in the file's UserData. Everything is copied out before the file
 * is closed, since closing frees what giflib allocated. A failed open or slurp returns with Ok
 * false and a text in Error.
 */
#include "tests/gif/GifLibPeer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace test {

namespace {

struct TSource {
  const std::vector<uint8_t>* Bytes;
  size_t Position;
};

int ReadFromVector(GifFileType* File, GifByteType* Buffer, int Count) {
  auto* source = static_cast<TSource*>(File->UserData);
  // Near the end fewer bytes than asked are given: with 10 left and 16 wanted, 10 are copied, and
  // the next call returns 0.
  const size_t n = std::min<size_t>(static_cast<size_t>(Count), source->Bytes->size() - source->Position);
  std::memcpy(Buffer, source->Bytes->data() + source->Position, n);
  source->Position += n;
  return static_cast<int>(n);
}

std::vector<TPeerColor> ColorsOf(const ColorMapObject* Map) {
  std::vector<TPeerColor> colors;
  if (Map == nullptr) return colors;
  for (int i = 0; i < Map->ColorCount; ++i)
    colors.push_back({Map->Colors[i].Red, Map->Colors[i].Green, Map->Colors[i].Blue});
  return colors;
}

// giflib has no text for some of its codes.
std::string ErrorText(int Code) {
  const char* text = GifErrorString(Code);
  return text != nullptr ? text : "giflib error " + std::to_string(Code);
}

}  // namespace

TPeerGif DecodeWithGifLib(const std::vector<uint8_t>& Bytes) {
  TPeerGif result;
  TSource source{&Bytes, 0};
  int error = 0;
  GifFileType* file = DGifOpen(&source, ReadFromVector, &error);
  if (file == nullptr) {
    result.Error = ErrorText(error);
    return result;
  }
  // giflib deinterlaces when it slurps, so the rows come in picture order.
  if (DGifSlurp(file) != GIF_OK) {
    result.Error = ErrorText(file->Error);
    DGifCloseFile(file, &error);
    return result;
  }
  result.Ok = true;
  result.ScreenWidth = file->SWidth;
  result.ScreenHeight = file->SHeight;
  result.BackgroundIndex = file->SBackGroundColor;
  result.Global = ColorsOf(file->SColorMap);
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& image = file->SavedImages[i];
    TPeerFrame frame;
    frame.Left = image.ImageDesc.Left;
    frame.Top = image.ImageDesc.Top;
    frame.Width = image.ImageDesc.Width;
    frame.Height = image.ImageDesc.Height;
    frame.Interlaced = image.ImageDesc.Interlace;
    frame.LocalTable = image.ImageDesc.ColorMap != nullptr;
    frame.Colors = frame.LocalTable ? ColorsOf(image.ImageDesc.ColorMap) : result.Global;
    // RasterBits has one byte per pixel whatever the colour depth. The cast makes the product a
    // size_t, so it cannot overflow an int.
    frame.Indices.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(frame.Width) * frame.Height);
    result.Frames.push_back(std::move(frame));
  }
  DGifCloseFile(file, &error);
  return result;
}

}  // namespace test
