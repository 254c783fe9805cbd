/*
 * Runs giflib on memory alone: its read and write callbacks find their vector through UserData, so
 * disk access stays out of the timings. Both decoding functions share one routine that expands the
 * whole file and hands the saved images in order to a visitor. The encoder builds a complete GIF
 * and returns just its length. A failed open, read or encode becomes a runtime_error.
 */
#include "GiflibPeer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Bytes is borrowed and must outlive the giflib handle. At is the next unread byte and never
// passes the end, so the subtraction in ReadMemory cannot wrap.
struct TMemorySource {
  const std::vector<uint8_t>* Bytes;
  size_t At;
};

int ReadMemory(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* source = static_cast<TMemorySource*>(Gif->UserData);
  // With 10 bytes left and 16 asked for, 10 are copied and the next call returns 0.
  const size_t n = std::min<size_t>(static_cast<size_t>(Count), source->Bytes->size() - source->At);
  std::memcpy(Buffer, source->Bytes->data() + source->At, n);
  source->At += n;
  return static_cast<int>(n);
}

int WriteMemory(GifFileType* Gif, const GifByteType* Bytes, int Count) {
  auto* out = static_cast<std::vector<uint8_t>*>(Gif->UserData);
  out->insert(out->end(), Bytes, Bytes + Count);
  return Count;
}

// The images belong to giflib and are freed by DGifCloseFile, so Visit must copy whatever it
// keeps.
template <typename TVisit>
void Slurp(const std::vector<uint8_t>& File, TVisit Visit) {
  TMemorySource source{&File, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadMemory, &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) throw std::runtime_error("giflib cannot read the file");
  for (int i = 0; i < gif->ImageCount; ++i) Visit(gif->SavedImages[i]);
  DGifCloseFile(gif, &error);
}

}  // namespace

uint64_t GiflibDecodeAll(const std::vector<uint8_t>& File) {
  uint64_t pixels = 0;
  Slurp(File, [&](const SavedImage& Image) {
    pixels += static_cast<uint64_t>(Image.ImageDesc.Width) * Image.ImageDesc.Height;
  });
  return pixels;
}

std::vector<TGiflibPicture> GiflibFrames(const std::vector<uint8_t>& File) {
  std::vector<TGiflibPicture> frames;
  Slurp(File, [&](const SavedImage& Image) {
    TGiflibPicture frame{Image.ImageDesc.Width, Image.ImageDesc.Height, {}};
    frame.Indices.assign(Image.RasterBits, Image.RasterBits + static_cast<size_t>(frame.Width) * frame.Height);
    frames.push_back(std::move(frame));
  });
  return frames;
}

// Colors must be a power of two from 2 to 256, as GifMakeMapObject refuses other counts.
size_t GiflibEncode(const TGiflibPicture& Picture, int Colors) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteMemory, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  GifColorType colors[256];
  for (int i = 0; i < Colors; ++i) colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                                                static_cast<GifByteType>(i)};
  ColorMapObject* map = GifMakeMapObject(Colors, colors);
  bool ok = EGifPutScreenDesc(gif, Picture.Width, Picture.Height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, Picture.Width, Picture.Height, false, nullptr) == GIF_OK;
  auto* rows = const_cast<GifByteType*>(Picture.Indices.data());
  for (int y = 0; ok && y < Picture.Height; ++y)
    ok = EGifPutLine(gif, rows + static_cast<size_t>(y) * Picture.Width, Picture.Width) == GIF_OK;
  GifFreeMapObject(map);
  // Closing writes the trailer, so the size is taken afterwards.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) throw std::runtime_error("giflib encoding failed");
  return out.size();
}
