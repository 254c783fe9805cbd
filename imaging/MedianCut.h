#pragma once
// The median-cut quantiser: boxes of a 4-bit-per-channel histogram are cut at
// the pixel median until Colors boxes exist or no box can be cut; every pixel
// takes the index of its cell's box.
#include <cstdint>

#include "platform/gdi/GdiTypes.h"

// Header describes the 24-bit picture at Source (bottom row first, rows of
// DIBRowBytes(width * 24) bytes). Destination receives one index per pixel in
// rows of DIBRowBytes(width * 8) bytes and may be Source itself: every source
// row is read before anything is written. On entry Colors is the largest
// number of colours (at most 256); on return, the number produced.
void MedianCut(const BITMAPINFOHEADER& Header, const uint8_t* Source, uint8_t* Destination, int& Colors,
               RGBQUAD* ColorTable);
