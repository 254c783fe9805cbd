/*
 * Converts between DIB file images and PNG data, both held in memory, using libpng's simplified
 * interface. Towards PNG, PixelsOf checks the DIB and unpacks it to plain colours, top row first,
 * and one colour may become transparent. Towards DIB, the PNG is read as BGRA and written as
 * 24-bit rows from the bottom up. As such a DIB has no alpha, FreeColour finds a colour that can
 * stand for the clear pixels without hiding an opaque one.
 */
#include "imaging/DibPng.h"

#include <png.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/classes/Exceptions.h"
#include "platform/kernel/StringTable.h"

namespace {

// The top byte is widened to unsigned first, so that shifting it by 24 cannot run into the sign
// bit of an int.
uint32_t Read32(const uint8_t* P) { return P[0] | P[1] << 8 | P[2] << 16 | static_cast<uint32_t>(P[3]) << 24; }
uint16_t Read16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
void Put32(std::vector<uint8_t>& Out, size_t At, uint32_t V) {
  for (int i = 0; i < 4; ++i) Out[At + i] = static_cast<uint8_t>(V >> (8 * i));
}

[[noreturn]] void NotValid() { throw EInvalidGraphic(PlatformText::SInvalidBitmap); }

// The DIB's pixels as 0xRRGGBB, top row first.
std::vector<uint32_t> PixelsOf(const std::vector<uint8_t>& DIB, uint32_t& Width, uint32_t& Height) {
  constexpr size_t FileHeader = 14;
  // 14 + 40 bytes cover every fixed field read below, so those reads need no checks of their own.
  if (DIB.size() < FileHeader + 40 || DIB[0] != 'B' || DIB[1] != 'M') NotValid();
  const uint8_t* info = DIB.data() + FileHeader;
  const uint32_t infoSize = Read32(info);
  const int32_t width = static_cast<int32_t>(Read32(info + 4));
  const int32_t height = static_cast<int32_t>(Read32(info + 8));
  const uint16_t bits = Read16(info + 14);
  const uint32_t compression = Read32(info + 16);
  uint32_t used = Read32(info + 32);
  // INT32_MIN is refused because it has no positive counterpart and negating it below would
  // overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN || compression != 0 || infoSize < 40) NotValid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) NotValid();
  Width = static_cast<uint32_t>(width);
  Height = static_cast<uint32_t>(height < 0 ? -height : height);
  // A count of 0, or one too large for the depth, means the full table: at 4 bits, 0 and 20 both
  // give 16 colours, while 10 stays 10.
  const size_t colors = bits <= 8 ? (used != 0 && used <= (1u << bits) ? used : (1u << bits)) : 0;
  const size_t tableAt = FileHeader + infoSize;
  const size_t pixelsAt = Read32(DIB.data() + 10);
  // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 4 units or
  // 16 bytes.
  const size_t rowBytes = ((size_t{Width} * bits + 31) / 32) * 4;
  // pixelsAt is compared with the size before it is subtracted, as the unsigned difference would
  // otherwise wrap round.
  if (tableAt + colors * 4 > DIB.size() || pixelsAt > DIB.size() || rowBytes * Height > DIB.size() - pixelsAt)
    NotValid();
  std::vector<uint32_t> pixels(size_t{Width} * Height);
  for (uint32_t y = 0; y < Height; ++y) {
    // A negative height marks rows stored from the top down; with a positive one the last stored
    // row is the top of the picture.
    const uint8_t* row = DIB.data() + pixelsAt + rowBytes * (height < 0 ? y : Height - 1 - y);
    for (uint32_t x = 0; x < Width; ++x) {
      uint32_t rgb = 0;
      if (bits <= 8) {
        // The leftmost pixel sits in the highest bits: at 4 bits a byte 0xA3 holds index 10, then
        // index 3.
        const uint32_t index = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                               : (row[x / 8] >> (7 - x % 8)) & 1;
        // An index beyond the table leaves the pixel black.
        if (index < colors) {
          const uint8_t* q = DIB.data() + tableAt + index * 4;
          rgb = q[2] << 16 | q[1] << 8 | q[0];
        }
      } else {
        // At 32 bits the fourth byte of each pixel is ignored.
        const uint8_t* p = row + x * (bits / 8);
        rgb = p[2] << 16 | p[1] << 8 | p[0];
      }
      pixels[size_t{y} * Width + x] = rgb;
    }
  }
  return pixels;
}

// A colour no opaque pixel has: magenta when it is free.
uint32_t FreeColour(const std::vector<uint8_t>& BGRA) {
  std::set<uint32_t> used;
  for (size_t i = 0; i + 3 < BGRA.size(); i += 4)
    if (BGRA[i + 3] >= 128) used.insert(BGRA[i + 2] << 16 | BGRA[i + 1] << 8 | BGRA[i]);
  // The step is odd, so the walk passes through all 24-bit values before repeating. If magenta is
  // taken, the next candidate is 0x000302.
  for (uint32_t candidate = 0xFF00FF;; candidate = (candidate + 0x010203) & 0xFFFFFF)
    if (!used.count(candidate)) return candidate;
}

}  // namespace

std::vector<uint8_t> DIBFileToPNG(const std::vector<uint8_t>& DIB, std::optional<uint32_t> Transparent) {
  uint32_t width = 0, height = 0;
  const std::vector<uint32_t> pixels = PixelsOf(DIB, width, height);
  const int channels = Transparent ? 4 : 3;
  std::vector<uint8_t> samples;
  samples.reserve(pixels.size() * static_cast<size_t>(channels));
  for (uint32_t rgb : pixels) {
    samples.insert(samples.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
    if (Transparent) samples.push_back(rgb == *Transparent ? 0 : 255);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = Transparent ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer given, this call only works out the size needed. The row stride of 0 tells
  // libpng that the rows are packed without padding, as samples holds them.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr)) NotValid();
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, nullptr)) NotValid();
  // The second call sets size to the bytes really written, which may be fewer than were reserved.
  png.resize(size);
  return png;
}

TPNGAsDIB PNGToDIBFile(const std::vector<uint8_t>& PNG) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, PNG.data(), PNG.size()))
    throw EInvalidGraphic(std::string("PNG image is not valid: ") + image.message);
  // Makes libpng convert any PNG to 8-bit samples in blue, green, red, alpha order, the colour
  // order a DIB uses.
  image.format = PNG_FORMAT_BGRA;
  // Checked before allocating: a 24-bit DIB of this size must fit a 32-bit file size.
  const uint64_t rowBytes = ((uint64_t{image.width} * 24 + 31) / 32) * 4;
  if (uint64_t{image.width} * image.height > (uint64_t{1} << 28) || rowBytes * image.height > 0x7FFFFFFF) {
    // The reading state has to be released here, since png_image_finish_read, which otherwise does
    // it, is not reached. A picture of 16384 x 16384 is exactly 2^28 pixels and still passes the
    // first limit.
    png_image_free(&image);
    throw EInvalidGraphic("PNG image is too large: " + std::to_string(image.width) + " x " +
                          std::to_string(image.height));
  }
  std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG image is not valid: ") + image.message);

  TPNGAsDIB result;
  bool anyClear = false;
  // Alpha 127 counts as clear and 128 as opaque. FreeColour and the pixel loop below use the same
  // limit and must change with it, because Transparent is set only when a clear pixel was found
  // here.
  for (size_t i = 3; i < bgra.size(); i += 4) anyClear |= bgra[i] < 128;
  if (anyClear) result.Transparent = FreeColour(bgra);
  const size_t headerBytes = 14 + 40;
  // The zero fill also supplies the row padding and the header fields not set below, among them
  // compression 0 for plain pixels.
  result.DIB.assign(headerBytes + rowBytes * image.height, 0);
  std::vector<uint8_t>& dib = result.DIB;
  dib[0] = 'B';
  dib[1] = 'M';
  Put32(dib, 2, static_cast<uint32_t>(dib.size()));
  Put32(dib, 10, headerBytes);
  Put32(dib, 14, 40);
  Put32(dib, 18, image.width);
  Put32(dib, 22, image.height);
  dib[26] = 1;   // planes
  dib[28] = 24;  // bits
  for (uint32_t y = 0; y < image.height; ++y) {
    // The height written above is positive, so the top row of the PNG goes to the end of the file.
    uint8_t* out = dib.data() + headerBytes + rowBytes * (image.height - 1 - y);
    const uint8_t* in = bgra.data() + size_t{y} * image.width * 4;
    for (uint32_t x = 0; x < image.width; ++x, in += 4, out += 3) {
      uint32_t colour = in[2] << 16 | in[1] << 8 | in[0];
      if (in[3] < 128) colour = *result.Transparent;
      out[0] = static_cast<uint8_t>(colour);
      out[1] = static_cast<uint8_t>(colour >> 8);
      out[2] = static_cast<uint8_t>(colour >> 16);
    }
  }
  return result;
}
