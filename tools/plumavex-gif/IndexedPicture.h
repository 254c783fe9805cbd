#pragma once
// Pictures as a GIF frame holds them: indices into a table of at most 256
// colours, from indexed BMP file images or by reducing a bitmap's colours.
#include <vector>

#include "imaging/ColorReduction.h"
#include "tools/plumavex-gif/Animation.h"

class TBitmap;
struct TBitmapFileView;

// The indices and table of a 1, 4 or 8-bit BMP file image.
TAnimFrame FrameFromIndexedDib(const std::vector<uint8_t>& Dib);

// The bitmap's colours reduced to at most 256 by Method, whatever its
// depth. Dithered, when asked and the method allows it, onto the table the
// method chooses (the quality method dithers within its own mapping).
TAnimFrame ReduceBitmap(TBitmap& Bitmap, TReductionMethod Method, bool Dither);
// 24-bit BMP rows (a file's, or made from a PNG's) by the quality method,
// read where they lie, whichever way up: the bitmap a file would load into
// and its capture are two copies of a large picture the method does not need.
TAnimFrame ReduceDibByQuality(const TBitmapFileView& View, bool Dither);
// The same on 24-bit rows stored bottom row first at the BMP stride, as a
// BMP file holds them.
TAnimFrame ReduceRowsByQuality(int32_t Width, int32_t Height, const uint8_t* BottomFirstRows, bool Dither);

// Whether Method's result can be dithered: not the channel mosaic (a
// pattern of its own) nor the grey levels (256 of them leave no error to
// spread).
bool DithersWith(TReductionMethod Method);

// An index no pixel uses, for transparency; when all 256 are taken, the
// least used colour gives its pixels to its nearest neighbour first.
int FreeIndex(TAnimFrame& Frame);
