#pragma once
// The quality method: Wu's variance-minimising cuts of a 5- or 6-bit-per-channel
// colour histogram, refined by k-means passes over the histogram's cells,
// then every pixel mapped to its nearest colour (or, dithered, its error
// spread by Floyd and Steinberg's weights). Not one of the model's six
// methods: the tool offers it and frame encoding accepts it as a default.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/GdiTypes.h"

// Where the method reads and writes: row Y of 24-bit pixels (blue, green,
// red) at Source + Y * SourceStride, its indices, one byte a pixel, at
// Indices + Y * IndexStride. Rows are taken from Y = 0 on, which is the
// direction dithering spreads its error.
struct TQualityRows {
  const uint8_t* Source;
  ptrdiff_t SourceStride;
  uint8_t* Indices;
  ptrdiff_t IndexStride;
};

// Fills ColorTable with at most Colors entries (the rest zero), writes every
// pixel's index and returns how many entries it made.
int ReduceByQuality(int32_t Width, int32_t Height, const TQualityRows& Rows, RGBQUAD* ColorTable, int Colors, bool Dither);

// The same over the 24-bit rows in Buffer, in place: reads the rows in Buffer (bottom row first, blue-green-red, rows of
// DIBRowBytes(Width * 24) bytes) and writes one index per pixel over them
// (rows of DIBRowBytes(Width * 8) bytes, same order). Fills ColorTable with
// at most Colors entries (the rest zero) and returns how many it made.
int ReduceByQuality(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable, int Colors, bool Dither);

// The same rows mapped onto a table chosen elsewhere (another method's):
// each pixel its nearest of the Colors entries, or with Dither its error
// spread by Floyd and Steinberg's weights. Writes the indices as above.
void MapToColorTable(int32_t Width, int32_t Height, uint8_t* Buffer, const RGBQUAD* ColorTable, int Colors, bool Dither);
