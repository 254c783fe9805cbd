/*
 * Encodes one frame with giflib into a byte vector: giflib hands its output to a callback, which
 * appends it to the vector passed as user data.
 */
#include "GiflibEncode.h"

#include <gif_lib.h>

#include <stdexcept>

namespace {

int WriteMemory(GifFileType* Gif, const GifByteType* Bytes, int Count) {
  auto* out = static_cast<std::vector<uint8_t>*>(Gif->UserData);
  out->insert(out->end(), Bytes, Bytes + Count);
  // giflib takes any other count as a failed write.
  return Count;
}

}  // namespace

std::vector<uint8_t> GiflibEncodeFrame(const std::vector<uint8_t>& Indices, int Width, int Height) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteMemory, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  GifColorType colors[256];
  // A grey ramp; the indices are what gets coded, so the colours only fill the table.
  for (int i = 0; i < 256; ++i) colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                                             static_cast<GifByteType>(i)};
  ColorMapObject* map = GifMakeMapObject(256, colors);
  bool ok = EGifPutScreenDesc(gif, Width, Height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, Width, Height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < Height; ++y)
    ok = EGifPutLine(gif, const_cast<GifByteType*>(Indices.data() + static_cast<size_t>(y) * Width), Width) == GIF_OK;
  GifFreeMapObject(map);
  // Closing writes the trailer, so it must come before out is returned, and it runs even after a
  // failed step so that the encoder is released before the throw.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) throw std::runtime_error("giflib encoding failed");
  return out;
}
