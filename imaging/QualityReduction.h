#pragma once
// The quality method: Wu's variance-minimising cuts of a 5- or 6-bit-per-channel
// colour histogram, refined by k-means passes over the histogram's cells,
// then every pixel mapped to its nearest colour (or, dithered, its error
// spread by Floyd and Steinberg's weights). Not one of the model's six
// methods: the tool offers it and frame encoding accepts it as a default.
#include <cstdint>

#include "platform/gdi/GdiTypes.h"

// Reads the 24-bit rows in Buffer (bottom row first, blue-green-red, rows of
// DIBRowBytes(Width * 24) bytes) and writes one index per pixel over them
// (rows of DIBRowBytes(Width * 8) bytes, same order). Fills ColorTable with
// at most Colors entries (the rest zero) and returns how many it made.
int ReduceByQuality(int32_t Width, int32_t Height, uint8_t* Buffer, RGBQUAD* ColorTable, int Colors, bool Dither);

// The same rows mapped onto a table chosen elsewhere (another method's):
// each pixel its nearest of the Colors entries, or with Dither its error
// spread by Floyd and Steinberg's weights. Writes the indices as above.
void MapToColorTable(int32_t Width, int32_t Height, uint8_t* Buffer, const RGBQUAD* ColorTable, int Colors, bool Dither);
