/*
 * Feeds a byte vector to giflib through a read callback, lets it decode the whole file at once,
 * then copies the sizes and indices into frames that outlive giflib's own memory.
 */
#include "Giflib.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace lzwtest {
namespace {

struct TMemorySource {
  const std::vector<uint8_t>* Bytes;
  size_t At;
};

int ReadMemory(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* source = static_cast<TMemorySource*>(Gif->UserData);
  // At never passes the end, so the subtraction cannot wrap. At the end n is 0, and the short
  // count tells giflib that the data has run out.
  const size_t n = std::min<size_t>(static_cast<size_t>(Count), source->Bytes->size() - source->At);
  std::memcpy(Buffer, source->Bytes->data() + source->At, n);
  source->At += n;
  return static_cast<int>(n);
}

struct TGifCloser {
  void operator()(GifFileType* Gif) const {
    int error;
    DGifCloseFile(Gif, &error);
  }
};

}  // namespace

std::optional<std::vector<TGiflibFrame>> GiflibDecode(const std::vector<uint8_t>& File) {
  TMemorySource source{&File, 0};
  int error = 0;
  // Declared after source, so giflib is closed while its UserData is still valid.
  std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&source, ReadMemory, &error));
  if (!gif || DGifSlurp(gif.get()) != GIF_OK) return std::nullopt;
  std::vector<TGiflibFrame> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    TGiflibFrame frame;
    frame.Width = image.ImageDesc.Width;
    frame.Height = image.ImageDesc.Height;
    const size_t count = static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height);
    if (image.RasterBits) frame.Indices.assign(image.RasterBits, image.RasterBits + count);
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace lzwtest
