/*
 * Reduces three colour planes to an indexed frame with a palette, and writes an indexed frame as a
 * complete GIF in memory. The first result can go straight into the second step; both throw
 * std::runtime_error when giflib reports a failure.
 */
#include "bench/writer/GiflibWriter.h"

#include <gif_lib.h>

#include <stdexcept>

namespace {

// giflib hands over its output here in pieces; returning Count tells it the whole piece was taken.
int AppendToVector(GifFileType* File, const GifByteType* Bytes, int Count) {
  auto* out = static_cast<std::vector<uint8_t>*>(File->UserData);
  out->insert(out->end(), Bytes, Bytes + Count);
  return Count;
}

}  // namespace

TGiflibFrame GiflibQuantize(int Width, int Height, const std::vector<uint8_t>& Red, const std::vector<uint8_t>& Green,
                            const std::vector<uint8_t>& Blue) {
  // The palette starts as 768 zero bytes, so entries the quantiser leaves unused stay black and
  // GiflibEncode can still read all 256.
  TGiflibFrame frame{Width, Height, std::vector<uint8_t>(static_cast<size_t>(Width) * Height),
                     std::vector<uint8_t>(256 * 3)};
  // Goes in as the palette's capacity and comes back as the number of entries filled, which ends
  // the copy below.
  int colors = 256;
  GifColorType map[256];
  if (GifQuantizeBuffer(static_cast<unsigned>(Width), static_cast<unsigned>(Height), &colors,
                        const_cast<GifByteType*>(Red.data()), const_cast<GifByteType*>(Green.data()),
                        const_cast<GifByteType*>(Blue.data()), frame.Indices.data(), map) != GIF_OK)
    throw std::runtime_error("GifQuantizeBuffer failed");
  for (int i = 0; i < colors; ++i) {
    frame.Colors[3 * i] = map[i].Red;
    frame.Colors[3 * i + 1] = map[i].Green;
    frame.Colors[3 * i + 2] = map[i].Blue;
  }
  return frame;
}

std::vector<uint8_t> GiflibEncode(const TGiflibFrame& Frame) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* file = EGifOpen(&out, AppendToVector, &error);
  if (file == nullptr) throw std::runtime_error("EGifOpen failed");
  GifColorType colors[256];
  for (int i = 0; i < 256; ++i) colors[i] = {Frame.Colors[3 * i], Frame.Colors[3 * i + 1], Frame.Colors[3 * i + 2]};
  ColorMapObject* map = GifMakeMapObject(256, colors);
  // The first failure skips the remaining steps but not the cleanup. The null map makes the image
  // use the screen's palette.
  bool ok = EGifPutScreenDesc(file, Frame.Width, Frame.Height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(file, 0, 0, Frame.Width, Frame.Height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < Frame.Height; ++y)
    ok = EGifPutLine(file, const_cast<GifByteType*>(Frame.Indices.data()) + static_cast<size_t>(y) * Frame.Width,
                     Frame.Width) == GIF_OK;
  // Closing writes the GIF trailer through the callback, so out is complete only after this.
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  if (!ok) throw std::runtime_error("giflib encoding failed");
  return out;
}
