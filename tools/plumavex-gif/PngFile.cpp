/*
 * Recognises, reads and writes PNG data held in memory, using libpng's simplified API. Reading
 * takes the header first, and from it chooses between palette indices and RGBA pixels; writing
 * builds an RGBA palette from a frame and stores its indices against it. In both directions a
 * guard releases libpng's state on return or throw, and a failed libpng call becomes an exception.
 */
#include "tools/plumavex-gif/PngFile.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Declared after the png_image it refers to, so it is destroyed first, while the image still
// exists.
struct TImageGuard {
  png_image& Image;
  ~TImageGuard() { png_image_free(&Image); }
};

[[noreturn]] void Fail(const png_image& Image) { throw std::runtime_error(std::string("PNG: ") + Image.message); }

}  // namespace

bool IsPng(const std::vector<uint8_t>& Bytes) {
  static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size test comes first, so input shorter than 8 bytes is refused without being compared.
  return Bytes.size() >= 8 && std::memcmp(Bytes.data(), Signature, 8) == 0;
}

TPngPicture ReadPng(const std::vector<uint8_t>& Bytes) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  const TImageGuard Guard{Image};
  if (!png_image_begin_read_from_memory(&Image, Bytes.data(), Bytes.size())) Fail(Image);
  TPngPicture Picture;
  Picture.Width = static_cast<int>(Image.width);
  Picture.Height = static_cast<int>(Image.height);
  // Checked before any pixel buffer is allocated, with the product taken in 64 bits so it cannot
  // wrap. 16384 x 16384 is exactly 2^28 and passes.
  if (static_cast<uint64_t>(Image.width) * Image.height > (uint64_t{1} << 28))
    throw std::runtime_error("PNG: the picture is too large");
  // A palette file keeps its indices; libpng's colour-mapped reading of any
  // other file would quantise it, which is the reduction methods' work.
  Picture.Indexed = (Image.format & PNG_FORMAT_FLAG_COLORMAP) != 0 && Image.colormap_entries <= 256;
  const size_t Pixels = static_cast<size_t>(Image.width) * Image.height;
  if (Picture.Indexed) {
    // Until here format described the file; from here it tells libpng what to produce, so Indexed
    // had to be worked out first.
    Image.format = PNG_FORMAT_RGBA_COLORMAP;
    // Room for the largest palette, 256 entries of four bytes, whatever number the file has.
    std::vector<uint8_t> Map(256 * 4);
    Picture.Indices.resize(Pixels);
    if (!png_image_finish_read(&Image, nullptr, Picture.Indices.data(), 0, Map.data())) Fail(Image);
    for (uint32_t K = 0; K < Image.colormap_entries; ++K) {
      Picture.Colors.push_back({Map[K * 4], Map[K * 4 + 1], Map[K * 4 + 2]});
      // The first entry with alpha below 128 wins: alphas 255, 100, 0 give Transparent = 1, and
      // pixels of entry 2 are then moved to 1.
      if (Picture.Transparent < 0 && Map[K * 4 + 3] < 128) Picture.Transparent = static_cast<int>(K);
    }
    // Other clear entries become the one transparent index.
    for (uint8_t& Index : Picture.Indices)
      if (Picture.Transparent >= 0 && Map[Index * 4u + 3] < 128) Index = static_cast<uint8_t>(Picture.Transparent);
  } else {
    // Alpha is kept as it is here; no pixel is judged clear or opaque in this branch.
    Image.format = PNG_FORMAT_RGBA;
    Picture.Rgba.resize(Pixels * 4);
    if (!png_image_finish_read(&Image, nullptr, Picture.Rgba.data(), 0, nullptr)) Fail(Image);
  }
  return Picture;
}

std::vector<uint8_t> WriteIndexedPng(const TAnimFrame& Frame) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  const TImageGuard Guard{Image};
  Image.width = Frame.Width;
  Image.height = Frame.Height;
  Image.format = PNG_FORMAT_RGBA_COLORMAP;
  std::vector<TRgb> Colors = Frame.Colors;
  // libpng refuses a colour map without entries, so an empty table gets one default colour.
  if (Colors.empty()) Colors.push_back({});
  Image.colormap_entries = static_cast<png_uint_32>(Colors.size());
  std::vector<uint8_t> Map;
  for (size_t K = 0; K < Colors.size(); ++K) {
    // Transparent = -1 matches no K, which leaves every entry opaque.
    Map.insert(Map.end(), {Colors[K].R, Colors[K].G, Colors[K].B,
                           static_cast<uint8_t>(static_cast<int>(K) == Frame.Transparent ? 0 : 255)});
  }
  // The first call only measures the encoded size; the second fills the buffer and sets Size to
  // the bytes written, to which the vector is then trimmed.
  png_alloc_size_t Size = 0;
  if (!png_image_write_get_memory_size(Image, Size, 0, Frame.Indices.data(), 0, Map.data())) Fail(Image);
  std::vector<uint8_t> Bytes(Size);
  if (!png_image_write_to_memory(&Image, Bytes.data(), &Size, 0, Frame.Indices.data(), 0, Map.data())) Fail(Image);
  Bytes.resize(Size);
  return Bytes;
}
