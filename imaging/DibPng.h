#pragma once
// A DIB file image (a BMP file in memory) as a PNG and back, for the
// clipboard: browsers, office programs and image editors exchange image/png.
#include <cstdint>
#include <optional>
#include <vector>

// Any uncompressed DIB file image of 1, 4, 8, 24 or 32 bits as an RGB PNG,
// or an RGBA one in which the pixels of Transparent (0xRRGGBB) are fully
// transparent. EInvalidGraphic ("Bitmap image is not valid") for a DIB it
// cannot read.
std::vector<uint8_t> DIBFileToPNG(const std::vector<uint8_t>& DIB, std::optional<uint32_t> Transparent = {});

struct TPNGAsDIB {
  std::vector<uint8_t> DIB;                // a 24-bit DIB file image, bottom row first
  std::optional<uint32_t> Transparent;     // 0xRRGGBB given to the pixels less than half opaque, if any
};

// A PNG of any kind as a 24-bit DIB file image. Pixels less than half
// opaque take one colour that no opaque pixel has, named in the result.
// EInvalidGraphic with libpng's message for data it cannot read.
TPNGAsDIB PNGToDIBFile(const std::vector<uint8_t>& PNG);
