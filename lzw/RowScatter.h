#pragma once
// Moves decoded indices, produced as one linear stream in the order the rows
// are coded, into the rows of a bottom-up DIB: row by row or in the four-pass
// interlace order, 8-bit rows copied, 1- and 4-bit rows packed with the same
// bit arithmetic as storing each pixel into its byte in turn.
#include <cstdint>

#include "lzw/DibTypes.h"

// Stores the first Count indices of Stream; a last, partial row keeps its
// other pixels as they were.
void ScatterRows(const uint8_t* Stream, int64_t Count, const BITMAPINFOHEADER& Header, bool Interlaced,
                 void* Pixels);
